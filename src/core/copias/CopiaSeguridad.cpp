/*
 * Backs up the fourteen table files of the data folder into one archive, checks such an archive,
 * and restores it. RealizarCopia writes the archive under a hidden temporary name beside the
 * destination, flushes it to disk and renames it over the destination; it can read the tables
 * through a tInstantanea, which keeps SQLite read transactions open so the files cannot change
 * during the copy. ComprobarCopia and tRestauracion both use ExtraerTablas, which keeps only the
 * table entries, and then PrepararTablasCopia. A restore runs in order: an optional
 * FijarClaveCifrado, then LeerConfiguracionCopia to learn the copy's access key, then Restaurar,
 * which extracts, checks, writes the current key and only then replaces the data files.
 */
#include "core/copias/CopiaSeguridad.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "core/acceso/Cifrado.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/copias/ComprobacionCopia.h"
#include "core/copias/RecuperacionDatos.h"
#include "core/copias/TBackupFileReader.h"
#include "core/copias/TBackupFileWriter.h"
#include "core/datos/EstructuraBd.h"
#include "core/mantenimiento/Mantenimiento.h"

namespace velquin {

namespace {

// Both the stored plain-text key and the typed key are cut to this many characters before hashing
// or comparing, so the two sides are always cut the same way.
constexpr int kLongitudClave = 50;

// Diarios de SQLite: nunca se guardan ni se restauran (un diario junto a un
// fichero restaurado lo desharía).
bool EsDiario(const QString &nombre)
{
    // Lowercased so "-Journal" also matches. "contains" is used for "-journal" and "-mj" so names
    // with extra characters after those markers are still caught; "-wal" and "-shm" count only at
    // the end of the name.
    const QString n = nombre.toLower();
    return n.contains(QStringLiteral("-journal")) || n.contains(QStringLiteral("-mj")) ||
           n.endsWith(QStringLiteral("-wal")) || n.endsWith(QStringLiteral("-shm"));
}

// Prefers the program's own message over what(); what() is read as UTF-8 bytes.
QString MensajeDe(const std::exception &e)
{
    if (const auto *v = dynamic_cast<const ErrorVelquin *>(&e))
        return v->Mensaje();
    return QString::fromUtf8(e.what());
}

// Joins the code's fixed text and the detail with "\r". If the code has no text (0 or unknown),
// the detail is returned alone. For example, ErrorLectura with detail "No se encuentra…" gives "No
// se puede leer el fichero copia de seguridad.\rNo se encuentra…".
QString TextoConDetalle(int codigo, const QString &detalle, bool alRestaurar = false)
{
    QString t = TextoErrorCopia(codigo, alRestaurar);
    if (!detalle.isEmpty())
        t += (t.isEmpty() ? QString() : QStringLiteral("\r")) + detalle;
    return t;
}

// Opens the file read-only only to fsync it. Returns false if either the open or the fsync fails,
// and RealizarCopia reads errno right after a false result.
bool SincronizarFichero(const QString &ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bien = ::fsync(fd) == 0;
    ::close(fd);
    return bien;
}

// POSIX rename replaces an existing destination in one step when both paths are on the same
// filesystem, which is why the temporary file is kept in the destination folder.
bool Renombrar(const QString &de, const QString &a)
{
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) == 0;
}

// Texto de un error del sistema al escribir.
QString CausaSistema(int numeroError)
{
    // When the system has no text for the errno value, the raw number is shown so the cause is
    // never empty.
    const QString t = TextoErrorSistema(CodigoSistemaDesdeErrno(numeroError));
    return t.isEmpty() ? QStringLiteral("error del sistema %1").arg(numeroError) : t;
}

// Extrae de la copia solo los ficheros de las tablas (con su nombre propio); lo
// demás se anota en `omitidos` y no se escribe. Un volumen que falta detiene la
// extracción con su nombre (o lo pide `pedirDisco`).
tResultadoCopia ExtraerTablas(const QString &archivo, const QString &destino, bool soloConfiguracion,
                              const ProgresoCopia &progreso, const std::function<bool(int)> &pedirDisco,
                              const std::shared_ptr<tClaveCopia> &clave)
{
    // The result starts with bien false; each early return below leaves it false.
    tResultadoCopia r;
    if (!QFileInfo(archivo).isFile()) {
        r.codigo = TBackupFile::ErrorLectura;
        r.error = TextoConDetalle(r.codigo, QStringLiteral("No se encuentra el fichero \"%1\".").arg(archivo), true);
        return r;
    }
    TBackupFileReader b;
    b.ClaveCifrado = clave;
    QSet<QString> vistas;
    QString repetida, faltaVolumen;
    // Runs once per archive entry. Entries that are not one of the tables are skipped, and they
    // are listed in omitidos only during a full extraction. The target name is rewritten to the
    // canonical table name, so "bdapuntes.dat" is written as "BdApuntes.dat". Because names are
    // made canonical before the duplicate check, "bdapuntes.dat" and "BDAPUNTES.DAT" count as the
    // same table. Once a duplicate is seen, every later entry is skipped as well.
    b.OnRestoreFile = [&](TBackupFile &, QString &fichero, qint32, bool &restaurar) {
        const QFileInfo fi(fichero);
        const QString tabla = TablaDeNombreGuardado(fi.fileName());
        if (tabla.isEmpty()) {
            restaurar = false;
            if (!soloConfiguracion)
                r.omitidos << fi.fileName();
            return;
        }
        if (vistas.contains(tabla))
            repetida = tabla;
        vistas.insert(tabla);
        if (!repetida.isEmpty() || (soloConfiguracion && tabla != QStringLiteral("BdInformes.dat"))) {
            restaurar = false;
            return;
        }
        fichero = fi.absolutePath() + QLatin1Char('/') + tabla;
    };
    // With pedirDisco, the caller decides whether to go on. Without it, extraction goes on only if
    // the volume file exists beside the archive, and the missing name is kept for the error
    // message.
    b.OnNeedDisk = [&](TBackupFile &, quint16 disco, bool &seguir) {
        if (pedirDisco) {
            seguir = pedirDisco(disco);
            return;
        }
        const QString volumen = TBackupFile::NombreVolumen(archivo, disco);
        seguir = QFileInfo::exists(volumen);
        if (!seguir)
            faltaVolumen = volumen;
    };
    // A false return from the progress function asks the reader to stop; this is reported later as
    // a cancellation.
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (progreso && !progreso(porcentaje))
            seguir = false;
    };
    // Only the last code reported is kept.
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    // An exception leaves bien false and cancelada false, with its message as the error.
    try {
        r.bien = b.ExtractArchive(archivo, destino);
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
        return r;
    }
    if (!r.bien) {
        if (!faltaVolumen.isEmpty())
            r.error = QStringLiteral("La copia de seguridad sigue en otro volumen que no se encuentra: \"%1\".")
                          .arg(QDir::toNativeSeparators(faltaVolumen));
        else
            r.error = TextoConDetalle(r.codigo, b.DetalleError(), true);
        // A failure with no error code and no text can only come from the progress function
        // stopping the work, so it is treated as the user cancelling.
        r.cancelada = r.codigo == 0 && r.error.isEmpty();
        return r;
    }
    // A duplicate table is checked only after extraction has finished; the files already written
    // stay in the destination folder.
    if (!repetida.isEmpty()) {
        r.bien = false;
        r.error = QStringLiteral("La copia de seguridad contiene dos veces el fichero %1.").arg(repetida);
    }
    return r;
}

} // namespace

// ======================================================================== Nombres

const QStringList &TablasCopia()
{
    // Names without extension, built once on first call. Other functions add ".dat" or ".*" to
    // them.
    static const QStringList t = {
        QStringLiteral("BdContas"),       QStringLiteral("BdCuentas"),         QStringLiteral("BdApuntes"),
        QStringLiteral("BdGrupos"),       QStringLiteral("BdInformes"),        QStringLiteral("BdTiposOperacion"),
        QStringLiteral("BdClases"),       QStringLiteral("BdPeriodicos"),      QStringLiteral("BdPeriodicosDet"),
        QStringLiteral("BdTraspasosPer"), QStringLiteral("BdTraspasosPerDet"), QStringLiteral("BdTiposPeriodicos"),
        QStringLiteral("BdAgenda"),       QStringLiteral("BdGruposAgenda")};
    return t;
}

// For example, "/d" gives "/d/BdContas.*" and thirteen more patterns. A pattern can match files
// other than the .dat file, such as SQLite journals, which RealizarCopia drops with
// ExcluirFichero.
QStringList PatronesCopia(const QString &carpetaDatos)
{
    QStringList p;
    for (const QString &t : TablasCopia())
        p << UnirRuta(carpetaDatos, t + QStringLiteral(".*"));
    return p;
}

// A slash is added only when missing. For example, "/home/u" without a date gives "/home/u/" +
// program name + " Datos.bck".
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
    // The check is case-sensitive: "copia.BCK" becomes "copia.BCK.bck".
    return nombre.endsWith(QStringLiteral(".bck")) ? nombre : nombre + QStringLiteral(".bck");
}

bool DestinoDentroDeDatos(const QString &fichero, const QString &carpetaDatos)
{
    // canonicalFilePath resolves symbolic links but is empty for paths that do not exist yet, so
    // those fall back to the cleaned absolute path.
    const auto real = [](const QString &ruta) {
        const QFileInfo fi(ruta);
        const QString canonica = fi.canonicalFilePath();
        return canonica.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonica;
    };
    const QString datos = real(carpetaDatos);
    const QString carpeta = real(QFileInfo(fichero).absolutePath());
    // The trailing "/" in the prefix test keeps "/datos2" from counting as inside "/datos".
    return carpeta == datos || carpeta.startsWith(datos + QLatin1Char('/'));
}

QString TextoErrorCopia(int codigo, bool alRestaurar)
{
    // When restoring, a compression error can only mean the archive data is damaged, so it gets
    // its own text.
    if (alRestaurar && codigo == TBackupFile::ErrorCompresion)
        return QStringLiteral("Error al descomprimir la copia de seguridad: sus datos están dañados.");
    switch (codigo) {
    case TBackupFile::ErrorLectura: return QStringLiteral("No se puede leer el fichero copia de seguridad.");
    case TBackupFile::ErrorEscritura: return QStringLiteral("No se puede crear el archivo copia de seguridad.");
    case TBackupFile::ErrorCompresion: return QStringLiteral("Error al realizar la compresión de la copia de seguridad.");
    case TBackupFile::ErrorTemporal: return QStringLiteral("No se puede crear fichero temporal para los IDs.");
    // An unknown code, or 0, gives empty text, so TextoConDetalle shows only the detail.
    default: return QString();
    }
}

QString NombreFicheroRestaurado(const QString &nombre)
{
    // A case-insensitive match returns the canonical name, so "BDCUENTAS.DAT" gives
    // "BdCuentas.dat". Any other name is returned unchanged.
    for (const QString &t : TablasCopia())
        if (nombre.compare(t + QStringLiteral(".dat"), Qt::CaseInsensitive) == 0)
            return t + QStringLiteral(".dat");
    return nombre;
}

QString TablaDeNombreGuardado(const QString &guardado)
{
    // The last separator of either kind wins. When there is none, both searches give -1, so mid(0)
    // keeps the whole name. For example, "x\\bdgrupos.DAT" gives "bdgrupos.DAT", which matches
    // "BdGrupos.dat".
    const qsizetype corte = std::max(guardado.lastIndexOf(QLatin1Char('/')), guardado.lastIndexOf(QLatin1Char('\\')));
    const QString nombre = guardado.mid(corte + 1);
    for (const QString &t : TablasCopia())
        if (nombre.compare(t + QStringLiteral(".dat"), Qt::CaseInsensitive) == 0)
            return t + QStringLiteral(".dat");
    return QString();
}

QString TextoOmitidosCopia(const tResultadoCopia &r)
{
    // Each section is a heading followed by one name per "\r"; sections are separated by a blank
    // line. With nothing to report, the result is empty.
    QStringList partes;
    if (!r.omitidos.isEmpty())
        partes << QStringLiteral("No se han recuperado estos ficheros de la copia, que no son tablas del programa:\r") +
                      r.omitidos.join(QStringLiteral("\r"));
    if (!r.quitados.isEmpty())
        partes << QStringLiteral("Se ha quitado de las tablas de la copia lo que no es del programa:\r") +
                      r.quitados.join(QStringLiteral("\r"));
    return partes.join(QStringLiteral("\r\r"));
}

bool CrearCarpetaCopiasPorDefecto(const QString &destino)
{
    const QString carpeta = QFileInfo(destino).absolutePath();
    // Nothing is created if the folder already exists or is not the default backup folder
    // (compared after cleanPath). mkpath also creates any missing parent folders.
    if (QFileInfo::exists(carpeta) || QDir::cleanPath(carpeta) != QDir::cleanPath(tOpciones::CarpetaCopiasPorDefecto()))
        return false;
    return QDir().mkpath(carpeta);
}

void TomarFechaCopiaDelFichero(tOpciones &opciones)
{
    if (!QFileInfo(tOpciones::FicheroOpciones()).isFile())
        return;
    // Loaded into a separate object so a failed load cannot change the options in memory.
    tOpciones enDisco;
    try {
        enDisco.Cargar();
    } catch (const std::exception &) {
        return;
    }
    // The disk date is taken only if it exists and either memory has no date or the disk date is
    // later.
    if (enDisco.HayFechaUltimaCopia() &&
        (!opciones.HayFechaUltimaCopia() || enDisco.FechaUltimaCopia() > opciones.FechaUltimaCopia())) {
        opciones.FijarFechaUltimaCopia(enDisco.FechaUltimaCopia());
        opciones.FijarHayFechaUltimaCopia(true);
    }
}

// ======================================================================== Instantánea

struct tInstantanea::Conexiones {
    // The destructor rolls back each read transaction before closing its connection. This releases
    // the locks, and it always happens before the file descriptors are closed.
    QList<sqlite3 *> bases;
    ~Conexiones()
    {
        for (sqlite3 *db : std::as_const(bases)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }
};

// m_conexiones is built before the body runs, so if the body throws, its destructor still closes
// every connection added so far.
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
        // The handle is stored before its result is checked, because a failed open can still
        // return a handle that must be closed.
        m_conexiones->bases << db;
        if (r != SQLITE_OK)
            fallo(db, principal);
        // Waits up to 10 s for a writer's lock instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        for (int i = 1; i < grupo.size(); ++i) {
            const QString ruta = UnirRuta(carpetaDatos, grupo[i] + QStringLiteral(".dat"));
            sqlite3_stmt *st = nullptr;
            // Only the path is bound as a parameter; the schema name cannot be a parameter, so it
            // is put into the SQL text.
            const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(Identificador(grupo[i])).toUtf8();
            const QByteArray r8 = ruta.toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                fallo(db, ruta);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the path bytes.
            sqlite3_bind_text(st, 1, r8.constData(), int(r8.size()), SQLITE_TRANSIENT);
            const int paso = sqlite3_step(st);
            sqlite3_finalize(st);
            if (paso != SQLITE_DONE)
                fallo(db, ruta);
        }
        // BEGIN is deferred and takes no lock by itself; the reads of sqlite_master in every
        // schema are what give the transaction its snapshot of each file.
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
        // Opened here so that every later read of a table goes through a descriptor opened while
        // the files are locked.
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            LanzarErrorES(errno, QStringLiteral("No se puede leer el fichero de datos"), ruta);
        m_ficheros.insert(ruta, fd);
    }
}

tInstantanea::~tInstantanea()
{
    // Connections go first: under POSIX record locks, closing any descriptor of a file drops this
    // process's locks on it, so the descriptors must outlive the transactions.
    m_conexiones.reset();
    for (int fd : std::as_const(m_ficheros))
        ::close(fd);
}

// Returns -1 with errno set when the file cannot be opened.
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
                              tInstantanea *instantanea, std::shared_ptr<tClaveCopia> clave)
{
    tResultadoCopia r;
    // A relative destination is resolved against the current directory.
    const QFileInfo fi(QDir::current().absoluteFilePath(destino));
    if (DestinoDentroDeDatos(fi.absoluteFilePath(), carpetaDatos)) {
        r.error = QStringLiteral("La copia no se puede guardar dentro de la carpeta de datos: se perdería con los "
                                 "datos que protege. Elija otra carpeta.");
        return r;
    }
    // A hidden name in the same folder keeps the final rename on one filesystem, and the process
    // id keeps two processes apart. For example, "/c/copia.bck" with pid 4321 gives
    // "/c/.copia.bck.4321.tmp".
    const QString temporal = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                             QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    // Lo que dejaron copias interrumpidas en esta carpeta.
    LimpiarCopiasInterrumpidas(fi.absolutePath());
    TBackupFileWriter b;
    b.MaxSize = 0;
    b.SetBackupMode(bmAll);
    b.SaveFileID = true;
    b.ClaveCifrado = std::move(clave);
    // Journals beside a table are never archived; restoring one next to a restored table would
    // undo its contents.
    b.ExcluirFichero = [](const QString &ruta) { return EsDiario(QFileInfo(ruta).fileName()); };
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (progreso && !progreso(porcentaje))
            seguir = false;
    };
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    // Reads go through the snapshot's descriptors. Closing does nothing because the snapshot owns
    // them and must keep them open until it is destroyed.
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
    int errorSistema = b.ErrorSistema();
    // The file is fsynced before the rename so the destination is never replaced by an archive
    // that is not fully on disk. errno is read at once so the cause named is the one from the
    // failing call.
    if (bien && (!SincronizarFichero(temporal) || !Renombrar(temporal, fi.absoluteFilePath()))) {
        errorSistema = errno;
        bien = false;
        r.codigo = TBackupFile::ErrorEscritura;
    }
    if (!bien) {
        // The destination is untouched on failure; only the temporary file is removed.
        QFile::remove(temporal);
        // El fichero temporal no le dice nada al usuario: se nombra el destino y la causa.
        QString detalle = b.DetalleError();
        if (r.codigo == TBackupFile::ErrorEscritura)
            detalle = QStringLiteral("No se puede escribir \"%1\"").arg(QDir::toNativeSeparators(fi.absoluteFilePath())) +
                      (errorSistema ? QStringLiteral(": ") + CausaSistema(errorSistema) : QString()) + QLatin1Char('.');
        // An exception's message takes precedence over the code's text.
        if (r.error.isEmpty())
            r.error = TextoConDetalle(r.codigo, detalle);
        r.cancelada = r.codigo == 0 && r.error.isEmpty();
        return r;
    }
    // Flushes the folder so the rename itself survives a crash.
    SincronizarCarpeta(fi.absolutePath());
    r.bien = true;
    return r;
}

tResultadoCopia ComprobarCopia(const QString &archivo, QList<tFicheroCopia> *ficheros, const ProgresoCopia &progreso,
                               std::shared_ptr<tClaveCopia> clave)
{
    tResultadoCopia r;
    if (!QFileInfo(archivo).isFile()) {
        r.error = QStringLiteral("No se encuentra el fichero \"%1\".").arg(archivo);
        return r;
    }
    TBackupFileReader b;
    b.ClaveCifrado = clave;
    QString faltaVolumen;
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    b.OnProgress = [&](TBackupFile &, const QString &, int porcentaje, bool &seguir) {
        if (progreso && !progreso(porcentaje))
            seguir = false;
    };
    // Nothing is prompted here; a volume counts only if its file is beside the archive.
    b.OnNeedDisk = [&](TBackupFile &, quint16 disco, bool &seguir) {
        const QString volumen = TBackupFile::NombreVolumen(archivo, disco);
        seguir = QFileInfo::exists(volumen);
        if (!seguir)
            faltaVolumen = volumen;
    };
    QList<tEntradaArchivo> entradas;
    try {
        r.bien = b.CheckArchive(archivo, &entradas);
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
    }
    // The list is filled even when the check fails, with whatever entries were read. The archive's
    // own file-list entry is left out, and table names are shown in canonical form.
    if (ficheros) {
        ficheros->clear();
        for (const tEntradaArchivo &e : std::as_const(entradas)) {
            if (e.listaFicheros)
                continue;
            const QString tabla = TablaDeNombreGuardado(e.nombre);
            ficheros->append({tabla.isEmpty() ? e.nombre : tabla, e.bytes, e.fecha, !tabla.isEmpty()});
        }
    }
    if (!r.bien) {
        if (r.error.isEmpty())
            r.error = !faltaVolumen.isEmpty()
                          ? QStringLiteral("La copia de seguridad sigue en otro volumen que no se encuentra: \"%1\".")
                                .arg(QDir::toNativeSeparators(faltaVolumen))
                          : TextoConDetalle(r.codigo, b.DetalleError(), true);
        return r;
    }
    // Las mismas comprobaciones de las tablas que una restauración, en una carpeta propia.
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/velquin-comprobar-XXXXXX"));
    if (!carpeta.isValid()) {
        r.bien = false;
        r.error = QStringLiteral("No se puede crear una carpeta temporal para comprobar la copia.");
        return r;
    }
    // No progress or disk prompt is used on this pass; QTemporaryDir deletes the folder when it
    // goes out of scope.
    const tResultadoCopia e = ExtraerTablas(archivo, carpeta.path(), false, {}, {}, clave);
    r.omitidos = e.omitidos;
    if (!e.bien) {
        r.bien = false;
        r.error = e.error;
        return r;
    }
    // Objects that are removed are reported in quitados and are not treated as errors.
    const QString error = PrepararTablasCopia(carpeta.path(), &r.quitados);
    if (!error.isEmpty()) {
        r.bien = false;
        r.error = error;
    }
    return r;
}

// ======================================================================== Restauración

tRestauracion::tRestauracion(const QString &archivo, const QString &carpetaDatos)
    : m_archivo(QDir::current().absoluteFilePath(archivo)), m_carpetaDatos(carpetaDatos),
      m_cifrada(EsCopiaCifrada(m_archivo))
{
}

bool tRestauracion::FijarClaveCifrado(std::shared_ptr<tClaveCopia> clave)
{
    m_claveCifrado = std::move(clave);
    // The key is kept even when it is wrong. A null key returns false without reading the file.
    return m_claveCifrado && ProbarClaveCopia(m_archivo, *m_claveCifrado);
}

tRestauracion::~tRestauracion()
{
    // The destructor always removes the Temp folder, whether the restore succeeded or not.
    QDir(CarpetaTemp()).removeRecursively();
}

void tRestauracion::FijarClaveEnVigor(const QString &resumen)
{
    m_claveEnVigor = resumen;
    m_hayClaveEnVigor = true;
}

tResultadoCopia tRestauracion::Extraer(bool soloConfiguracion, bool conProgreso)
{
    // The Temp folder is restricted to the owner before any table is written into it.
    if (!PrepararCarpetaTemp() || !QFile::setPermissions(CarpetaTemp(), QFile::ReadOwner | QFile::WriteOwner |
                                                                            QFile::ExeOwner)) {
        tResultadoCopia r;
        r.error = QStringLiteral("No se puede preparar la carpeta temporal \"%1\".").arg(CarpetaTemp());
        return r;
    }
    AnotarTempEnUso(CarpetaTemp());
    ProgresoCopia progreso;
    if (conProgreso)
        progreso = Progreso;
    return ExtraerTablas(m_archivo, CarpetaTemp(), soloConfiguracion, progreso, PedirDisco, m_claveCifrado);
}

tResultadoCopia tRestauracion::LeerConfiguracionCopia()
{
    // Cleared first, so after any failure below TieneClave is false and ClaveCorrecta accepts any
    // text; callers must stop when this result is not bien.
    m_clave.clear();
    tResultadoCopia r = Extraer(true, false);
    if (!r.bien)
        return r;
    r.bien = false;
    const QString carpeta = CarpetaTemp();
    // Missing here means the archive had no BdInformes.dat entry, or it was skipped as a
    // duplicate.
    if (!QFileInfo::exists(carpeta + QStringLiteral("/BdInformes.dat"))) {
        r.error = QStringLiteral("La copia de seguridad no contiene el fichero BdInformes.dat.");
        return r;
    }
    const QString problema = ComprobarFicheroTabla(carpeta + QStringLiteral("/BdInformes.dat"));
    if (!problema.isEmpty()) {
        r.error = QStringLiteral("El fichero BdInformes.dat de la copia de seguridad está dañado:\r%1").arg(problema);
        return r;
    }
    try {
        // The structure is updated first so the query below runs against the program's current
        // layout.
        ActualizarFormatoTablas(carpeta);
        ActualizarConfiguracion(carpeta);
        tConexion c(QStringLiteral("ConfiguracionCopia"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdInformes")});
        tUsoConexion uso(c);
        // Reads the key from the first row by IdRegistro.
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
    // With no stored key, any typed text is accepted.
    return m_clave.isEmpty() || ClaveCoincide(tecleada.left(kLongitudClave), m_clave);
}

tResultadoCopia tRestauracion::Restaurar()
{
    // This is a fresh full extraction into the same Temp folder; it is not built on the
    // configuration-only pass.
    tResultadoCopia r = Extraer(false, true);
    if (!r.bien)
        return r;
    r.bien = false;
    const QString carpeta = CarpetaTemp();
    // Tablas completas, sin daños, con la estructura del programa y solo lo suyo,
    // antes de tocar nada.
    r.error = PrepararTablasCopia(carpeta, &r.quitados);
    if (!r.error.isEmpty())
        return r;
    // The current key is written into the extracted copies, so the files put into the data folder
    // already carry it.
    if (m_hayClaveEnVigor) {
        try {
            EscribirClaveEnVigor(carpeta, m_claveEnVigor);
        } catch (const std::exception &e) {
            r.error = QStringLiteral("No se puede conservar la clave de acceso en vigor:\r") + MensajeDe(e);
            return r;
        }
    }
    QStringList nombres;
    // Only the fourteen canonical ".dat" names are passed, so nothing else in Temp reaches the
    // data folder.
    for (const QString &t : TablasCopia())
        nombres << t + QStringLiteral(".dat");
    try {
        SustituirFicheros(carpeta, m_carpetaDatos, nombres);
    } catch (const std::exception &e) {
        r.error = MensajeDe(e);
        return r;
    }
    r.bien = true;
    return r;
}

} // namespace velquin
