#include "core/copias/CopiaSeguridad.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Cifrado.h"
#include "core/Excepcion.h"
#include "core/Opciones.h"
#include "core/TextosFijos.h"
#include "core/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/copias/TBackupFile.h"
#include "core/datos/EstructuraBd.h"
#include "core/datos/Mantenimiento.h"

namespace velquin {

namespace {

constexpr int kLongitudClave = 50;

// Diarios de SQLite: nunca se guardan ni se restauran (un diario junto a un
// fichero restaurado lo desharía).
bool EsDiario(const QString &nombre)
{
    const QString n = nombre.toLower();
    return n.contains(QStringLiteral("-journal")) || n.contains(QStringLiteral("-mj")) ||
           n.endsWith(QStringLiteral("-wal")) || n.endsWith(QStringLiteral("-shm"));
}

QString MensajeDe(const std::exception &e)
{
    if (const auto *v = dynamic_cast<const ErrorVelquin *>(&e))
        return v->Mensaje();
    return QString::fromUtf8(e.what());
}

QString TextoConDetalle(int codigo, const QString &detalle)
{
    QString t = TextoErrorCopia(codigo);
    if (!detalle.isEmpty())
        t += (t.isEmpty() ? QString() : QStringLiteral("\r")) + detalle;
    return t;
}

bool SincronizarFichero(const QString &ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bien = ::fsync(fd) == 0;
    ::close(fd);
    return bien;
}

bool Renombrar(const QString &de, const QString &a)
{
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) == 0;
}

// Copia un fichero (a otro sistema de ficheros) y lo vuelca al disco.
bool CopiarVolcando(const QString &de, const QString &a)
{
    QFile::remove(a);
    if (!QFile::copy(de, a))
        return false;
    QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner);
    return SincronizarFichero(a);
}

// Pone los ficheros de la carpeta de origen en la carpeta de datos: primero se
// preparan junto a ella, luego se apartan los anteriores y se ponen los nuevos;
// si algo falla, se vuelve a dejar todo como estaba.
void SustituirFicheros(const QString &origen, const QString &carpeta, const QStringList &nombres)
{
    const QString sufijo = QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
    const QString preparada = carpeta + QStringLiteral("/.restaurando") + sufijo;
    const QString anteriores = carpeta + QStringLiteral("/.anteriores") + sufijo;
    QDir(preparada).removeRecursively();
    QDir(anteriores).removeRecursively();
    struct tLimpieza {
        QStringList carpetas;
        ~tLimpieza()
        {
            for (const QString &c : carpetas)
                QDir(c).removeRecursively();
        }
    } limpieza{{preparada}};
    if (!QDir().mkpath(preparada) || !QDir().mkpath(anteriores))
        throw ErrorVelquin(QStringLiteral("No se puede escribir en la carpeta de datos \"%1\".").arg(carpeta));

    for (const QString &n : nombres) {
        const QString de = origen + QLatin1Char('/') + n;
        const QString a = preparada + QLatin1Char('/') + n;
        if (Renombrar(de, a) ? !SincronizarFichero(a) : !CopiarVolcando(de, a))
            throw ErrorVelquin(QStringLiteral("No se puede escribir el fichero \"%1\" en la carpeta de datos.").arg(n));
    }
    SincronizarCarpeta(preparada);

    QStringList apartados, puestos;
    try {
        for (const QString &n : nombres)
            for (const QString &f : QStringList{n, n + QStringLiteral("-journal")}) {
                if (!QFileInfo::exists(carpeta + QLatin1Char('/') + f))
                    continue;
                if (!Renombrar(carpeta + QLatin1Char('/') + f, anteriores + QLatin1Char('/') + f))
                    throw ErrorVelquin(QStringLiteral("No se puede apartar el fichero \"%1\".").arg(f));
                apartados << f;
            }
        for (const QString &n : nombres) {
            if (!Renombrar(preparada + QLatin1Char('/') + n, carpeta + QLatin1Char('/') + n))
                throw ErrorVelquin(QStringLiteral("No se puede poner el fichero \"%1\" en la carpeta de datos.").arg(n));
            puestos << n;
        }
        SincronizarCarpeta(carpeta);
    } catch (...) {
        for (const QString &n : std::as_const(puestos))
            QFile::remove(carpeta + QLatin1Char('/') + n);
        for (const QString &f : std::as_const(apartados))
            Renombrar(anteriores + QLatin1Char('/') + f, carpeta + QLatin1Char('/') + f);
        SincronizarCarpeta(carpeta);
        limpieza.carpetas << anteriores;
        throw;
    }
    limpieza.carpetas << anteriores;
}

} // namespace

// ======================================================================== Nombres

const QStringList &TablasCopia()
{
    static const QStringList t = {
        QStringLiteral("BdContas"),       QStringLiteral("BdCuentas"),         QStringLiteral("BdApuntes"),
        QStringLiteral("BdGrupos"),       QStringLiteral("BdInformes"),        QStringLiteral("BdTiposOperacion"),
        QStringLiteral("BdClases"),       QStringLiteral("BdPeriodicos"),      QStringLiteral("BdPeriodicosDet"),
        QStringLiteral("BdTraspasosPer"), QStringLiteral("BdTraspasosPerDet"), QStringLiteral("BdTiposPeriodicos"),
        QStringLiteral("BdAgenda"),       QStringLiteral("BdGruposAgenda")};
    return t;
}

QStringList PatronesCopia(const QString &carpetaDatos)
{
    QStringList p;
    for (const QString &t : TablasCopia())
        p << UnirRuta(carpetaDatos, t + QStringLiteral(".*"));
    return p;
}

QString NombreCopiaPorDefecto(const QString &carpeta, bool conFecha, const QDate &fecha)
{
    QString c = carpeta;
    if (!c.endsWith(QLatin1Char('/')))
        c += QLatin1Char('/');
    return c + NombrePrograma() +
           (conFecha ? QStringLiteral(" Datos ") + FechaAbreviada(fecha) + QStringLiteral(".bck")
                     : QStringLiteral(" Datos.bck"));
}

QString ConExtensionCopia(const QString &nombre)
{
    return nombre.endsWith(QStringLiteral(".bck")) ? nombre : nombre + QStringLiteral(".bck");
}

bool DestinoDentroDeDatos(const QString &fichero, const QString &carpetaDatos)
{
    const auto real = [](const QString &ruta) {
        const QFileInfo fi(ruta);
        const QString canonica = fi.canonicalFilePath();
        return canonica.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonica;
    };
    const QString datos = real(carpetaDatos);
    const QString carpeta = real(QFileInfo(fichero).absolutePath());
    return carpeta == datos || carpeta.startsWith(datos + QLatin1Char('/'));
}

QString TextoErrorCopia(int codigo)
{
    switch (codigo) {
    case TBackupFile::ErrorLectura: return QStringLiteral("No se puede leer el fichero copia de seguridad.");
    case TBackupFile::ErrorEscritura: return QStringLiteral("No se puede crear el archivo copia de seguridad.");
    case TBackupFile::ErrorCompresion: return QStringLiteral("Error al realizar la compresión de la copia de seguridad.");
    case TBackupFile::ErrorTemporal: return QStringLiteral("No se puede crear fichero temporal para los IDs.");
    default: return QString();
    }
}

QString NombreFicheroRestaurado(const QString &nombre)
{
    for (const QString &t : TablasCopia())
        if (nombre.compare(t + QStringLiteral(".dat"), Qt::CaseInsensitive) == 0)
            return t + QStringLiteral(".dat");
    return nombre;
}

bool CrearCarpetaCopiasPorDefecto(const QString &destino)
{
    const QString carpeta = QFileInfo(destino).absolutePath();
    if (QFileInfo::exists(carpeta) || QDir::cleanPath(carpeta) != QDir::cleanPath(tOpciones::CarpetaCopiasPorDefecto()))
        return false;
    return QDir().mkpath(carpeta);
}

void TomarFechaCopiaDelFichero(tOpciones &opciones)
{
    if (!QFileInfo(tOpciones::FicheroOpciones()).isFile())
        return;
    tOpciones enDisco;
    try {
        enDisco.Cargar();
    } catch (const std::exception &) {
        return;
    }
    if (enDisco.HayFechaUltimaCopia() &&
        (!opciones.HayFechaUltimaCopia() || enDisco.FechaUltimaCopia() > opciones.FechaUltimaCopia())) {
        opciones.FijarFechaUltimaCopia(enDisco.FechaUltimaCopia());
        opciones.FijarHayFechaUltimaCopia(true);
    }
}

// ======================================================================== Instantánea

struct tInstantanea::Conexiones {
    QList<sqlite3 *> bases;
    ~Conexiones()
    {
        for (sqlite3 *db : std::as_const(bases)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }
};

tInstantanea::tInstantanea(const QString &carpetaDatos) : m_conexiones(std::make_unique<Conexiones>())
{
    const auto fallo = [](sqlite3 *db, const QString &ruta) {
        throw ErrorVelquin(QStringLiteral("No se pueden leer los datos de \"%1\":\r%2")
                               .arg(ruta, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin memoria")));
    };
    // Las mismas tablas por conexión que usa el programa: una transacción de
    // lectura en cada fichero, que nadie puede cambiar mientras dure.
    for (const QStringList &grupo : {TablasConexionPrincipal(), TablasConexionConfiguracion(), TablasConexionAgenda()}) {
        const QString principal = UnirRuta(carpetaDatos, grupo.first() + QStringLiteral(".dat"));
        sqlite3 *db = nullptr;
        const int r = sqlite3_open_v2(QFile::encodeName(principal).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        m_conexiones->bases << db;
        if (r != SQLITE_OK)
            fallo(db, principal);
        sqlite3_busy_timeout(db, 10000);
        for (int i = 1; i < grupo.size(); ++i) {
            const QString ruta = UnirRuta(carpetaDatos, grupo[i] + QStringLiteral(".dat"));
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(Identificador(grupo[i])).toUtf8();
            const QByteArray r8 = ruta.toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                fallo(db, ruta);
            sqlite3_bind_text(st, 1, r8.constData(), int(r8.size()), SQLITE_TRANSIENT);
            const int paso = sqlite3_step(st);
            sqlite3_finalize(st);
            if (paso != SQLITE_DONE)
                fallo(db, ruta);
        }
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            fallo(db, principal);
        for (int i = 0; i < grupo.size(); ++i) {
            const QString esquema = i == 0 ? QStringLiteral("main") : Identificador(grupo[i]);
            const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(esquema).toUtf8();
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                fallo(db, UnirRuta(carpetaDatos, grupo[i] + QStringLiteral(".dat")));
        }
    }
    // Ficheros abiertos ya bajo los bloqueos; se cierran después de soltarlos.
    for (const QString &t : TablasCopia()) {
        const QString ruta = UnirRuta(carpetaDatos, t + QStringLiteral(".dat"));
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            LanzarErrorES(errno, QStringLiteral("No se puede leer el fichero de datos"), ruta);
        m_ficheros.insert(ruta, fd);
    }
}

tInstantanea::~tInstantanea()
{
    m_conexiones.reset();
    for (int fd : std::as_const(m_ficheros))
        ::close(fd);
}

int tInstantanea::Abrir(const QString &ruta)
{
    const QString r = QFileInfo(ruta).absoluteFilePath();
    auto it = m_ficheros.constFind(r);
    if (it != m_ficheros.constEnd()) {
        ::lseek(*it, 0, SEEK_SET);
        return *it;
    }
    // Otros ficheros (la lista de ficheros): se cierran también al final.
    const int fd = ::open(QFile::encodeName(r).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        m_ficheros.insert(r + QStringLiteral("#%1").arg(fd), fd);
    return fd;
}

// ======================================================================== Copia

tResultadoCopia RealizarCopia(const QString &carpetaDatos, const QString &destino, const ProgresoCopia &progreso,
                              tInstantanea *instantanea)
{
    tResultadoCopia r;
    const QFileInfo fi(QDir::current().absoluteFilePath(destino));
    if (DestinoDentroDeDatos(fi.absoluteFilePath(), carpetaDatos)) {
        r.error = QStringLiteral("La copia no se puede guardar dentro de la carpeta de datos: se perdería con los "
                                 "datos que protege. Elija otra carpeta.");
        return r;
    }
    const QString temporal = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                             QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    TBackupFile b;
    b.MaxSize = 0;
    b.SetBackupMode(bmAll);
    b.CompressionLevel = clMax;
    b.SaveFileID = true;
    b.ExcluirFichero = [](const QString &ruta) { return EsDiario(QFileInfo(ruta).fileName()); };
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (progreso && !progreso(porcentaje))
            seguir = false;
    };
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    if (instantanea) {
        b.AbrirEntrada = [instantanea](const QString &ruta) { return instantanea->Abrir(ruta); };
        b.CerrarEntrada = [](int) {};
    }
    bool bien = false;
    try {
        bien = b.CreateArchive(PatronesCopia(carpetaDatos), temporal);
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
    }
    if (bien && (!SincronizarFichero(temporal) || !Renombrar(temporal, fi.absoluteFilePath()))) {
        bien = false;
        r.codigo = TBackupFile::ErrorEscritura;
    }
    if (!bien) {
        QFile::remove(temporal);
        if (r.error.isEmpty())
            r.error = TextoConDetalle(r.codigo, b.DetalleError());
        r.cancelada = r.codigo == 0 && r.error.isEmpty();
        return r;
    }
    SincronizarCarpeta(fi.absolutePath());
    r.bien = true;
    return r;
}

tResultadoCopia ComprobarCopia(const QString &archivo, QList<tFicheroCopia> *ficheros, const ProgresoCopia &progreso)
{
    tResultadoCopia r;
    if (!QFileInfo(archivo).isFile()) {
        r.error = QStringLiteral("No se encuentra el fichero \"%1\".").arg(archivo);
        return r;
    }
    TBackupFile b;
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (progreso && !progreso(porcentaje))
            seguir = false;
    };
    QList<tEntradaArchivo> entradas;
    try {
        r.bien = b.CheckArchive(archivo, &entradas);
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
    }
    if (ficheros) {
        ficheros->clear();
        for (const tEntradaArchivo &e : std::as_const(entradas))
            if (!e.listaFicheros)
                ficheros->append({e.nombre, e.bytes, e.fecha});
    }
    if (!r.bien && r.error.isEmpty())
        r.error = TextoConDetalle(r.codigo, b.DetalleError());
    return r;
}

// ======================================================================== Restauración

tRestauracion::tRestauracion(const QString &archivo, const QString &carpetaDatos)
    : m_archivo(QDir::current().absoluteFilePath(archivo)), m_carpetaDatos(carpetaDatos)
{
}

tRestauracion::~tRestauracion()
{
    EliminarCarpetaTemp();
}

tResultadoCopia tRestauracion::Extraer(bool soloConfiguracion, bool conProgreso)
{
    tResultadoCopia r;
    if (!QFileInfo(m_archivo).isFile()) {
        r.codigo = TBackupFile::ErrorLectura;
        r.error = TextoConDetalle(r.codigo, QStringLiteral("No se encuentra el fichero \"%1\".").arg(m_archivo));
        return r;
    }
    if (!PrepararCarpetaTemp()) {
        r.error = QStringLiteral("No se puede preparar la carpeta temporal \"%1\".").arg(CarpetaTemp());
        return r;
    }
    TBackupFile b;
    b.RestoreMode = rmAll;
    b.RestoreFullPath = false;
    b.OnRestoreFile = [soloConfiguracion](TBackupFile &, QString &fichero, qint32, bool &restaurar) {
        const QFileInfo fi(fichero);
        if (EsDiario(fi.fileName()))
            restaurar = false;
        else if (soloConfiguracion)
            restaurar = fi.completeBaseName().toLower() == QStringLiteral("bdinformes");
        if (restaurar)
            fichero = fi.absolutePath() + QLatin1Char('/') + NombreFicheroRestaurado(fi.fileName());
    };
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (conProgreso && Progreso && !Progreso(porcentaje))
            seguir = false;
    };
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    try {
        r.bien = b.ExtractArchive(m_archivo, CarpetaTemp());
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
        return r;
    }
    if (!r.bien) {
        r.error = TextoConDetalle(r.codigo, b.DetalleError());
        r.cancelada = r.codigo == 0 && r.error.isEmpty();
    }
    return r;
}

tResultadoCopia tRestauracion::LeerConfiguracionCopia()
{
    m_clave.clear();
    tResultadoCopia r = Extraer(true, false);
    if (!r.bien)
        return r;
    r.bien = false;
    const QString carpeta = CarpetaTemp();
    if (!QFileInfo::exists(carpeta + QStringLiteral("/BdInformes.dat"))) {
        r.error = QStringLiteral("La copia de seguridad no contiene el fichero BdInformes.dat.");
        return r;
    }
    try {
        ActualizarFormatoTablas(carpeta);
        ActualizarConfiguracion(carpeta);
        tConexion c(QStringLiteral("ConfiguracionCopia"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdInformes")});
        tUsoConexion uso(c);
        const QString guardada =
            c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes ORDER BY IdRegistro LIMIT 1")).toString();
        // La clave se compara con su resumen; una clave antigua en claro se resume aquí.
        if (!guardada.isEmpty())
            m_clave = EsResumenClave(guardada) ? guardada : velquin::ResumenClave(guardada.left(kLongitudClave));
    } catch (const std::exception &e) {
        r.error = QStringLiteral("No se puede leer la configuración de la copia de seguridad:\r") + MensajeDe(e);
        return r;
    }
    r.bien = true;
    return r;
}

bool tRestauracion::ClaveCorrecta(const QString &tecleada) const
{
    return m_clave.isEmpty() || ClaveCoincide(tecleada.left(kLongitudClave), m_clave);
}

tResultadoCopia tRestauracion::Restaurar()
{
    tResultadoCopia r = Extraer(false, true);
    if (!r.bien)
        return r;
    r.bien = false;
    const QString carpeta = CarpetaTemp();
    // Cada tabla debe estar en la copia y abrirse sin daños antes de tocar nada.
    for (const QString &t : TablasCopia()) {
        const QString ruta = carpeta + QLatin1Char('/') + t + QStringLiteral(".dat");
        if (!QFileInfo::exists(ruta)) {
            r.error = QStringLiteral("La copia de seguridad no contiene el fichero %1.dat.").arg(t);
            return r;
        }
        const QString problema = ComprobarFicheroTabla(ruta);
        if (!problema.isEmpty()) {
            r.error = QStringLiteral("El fichero %1.dat de la copia de seguridad está dañado:\r%2").arg(t, problema);
            return r;
        }
    }
    try {
        SustituirFicheros(carpeta, m_carpetaDatos, QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name));
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
        return r;
    }
    r.bien = true;
    return r;
}

} // namespace velquin
