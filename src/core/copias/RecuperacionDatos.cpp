/*
 * Replaces files in the data folder with those from a backup so that an interruption leaves either
 * the old set or the new one, and puts the folder back in order at startup. SustituirFicheros
 * first places the new files in a hidden per-process staging folder. It then writes a marker
 * naming that folder, a set-aside folder and the files, and holds an exclusive flock on the marker
 * while it runs. Only then does it move the old files and their "-journal" companions aside, put
 * the new ones in, and undo everything if a step fails. RecuperarCarpetaDatos takes the lock of a
 * leftover marker, which succeeds once the writing process has gone, tries Completar and falls
 * back to Deshacer. It then removes leftovers tagged with dead pids and calls
 * RecuperarDiarioPendiente for each table file.
 */
#include "core/copias/RecuperacionDatos.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Esquema.h"
#include "core/datos/EstructuraBd.h"

namespace velquin {

namespace {

// Name of the marker in the data folder; while it exists, a replacement was started and has
// neither finished nor been undone.
const QString kMarca = QStringLiteral(".velquin-restauracion");
// File in the Temp folder holding the pid of the restore that uses it, written by AnotarTempEnUso
// and read by QuitarTempAbandonada.
const QString kMarcaTemp = QStringLiteral(".velquin-restauracion-temp");
// Prefixes of the staging and set-aside folders; the pid is appended, so PidDe can read it back,
// e.g. ".restaurando-4312" gives 4312.
const QString kPreparada = QStringLiteral(".restaurando-");
const QString kAnteriores = QStringLiteral(".anteriores-");
// Leer rejects any marker whose first line is not exactly this text.
const QByteArray kCabeceraMarca = "velquin-restauracion 1";
// Bigger markers are reported as damaged instead of being read.
constexpr qint64 kMaxMarca = 64 * 1024;

QByteArray Ruta8(const QString &ruta)
{
    return QFile::encodeName(ruta);
}

// lstat, so a symlink counts as existing without being followed, even when its target is missing.
bool Existe(const QString &ruta)
{
    struct stat st {};
    return ::lstat(Ruta8(ruta).constData(), &st) == 0;
}

// rename replaces the target in one step and only works within one filesystem; the callers fall
// back to copying when it fails.
bool Renombrar(const QString &de, const QString &a)
{
    return ::rename(Ruta8(de).constData(), Ruta8(a).constData()) == 0;
}

// false if the file cannot be opened or flushed.
bool SincronizarFichero(const QString &ruta)
{
    const int fd = ::open(Ruta8(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bien = ::fsync(fd) == 0;
    ::close(fd);
    return bien;
}

// Copia un fichero (a otro sistema de ficheros), solo para el usuario, y lo vuelca al disco.
bool CopiarVolcando(const QString &de, const QString &a)
{
    // QFile::copy does not overwrite an existing target, so any old copy is removed first.
    QFile::remove(a);
    if (!QFile::copy(de, a))
        return false;
    QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner);
    return SincronizarFichero(a);
}

// Un nombre de fichero suelto (sin carpetas ni "..").
bool NombreSuelto(const QString &n)
{
    // Names read back from the marker must stay a single entry inside the data folder.
    return !n.isEmpty() && n != QStringLiteral(".") && n != QStringLiteral("..") && !n.contains(QLatin1Char('/')) &&
           !n.contains(QLatin1Char('\0'));
}

// -1 when the prefix is missing, the rest is not an integer, or it is not positive; e.g.
// ".anteriores-0" gives -1.
qint64 PidDe(const QString &nombre, const QString &prefijo)
{
    if (!nombre.startsWith(prefijo))
        return -1;
    bool bien = false;
    const qint64 pid = nombre.mid(prefijo.size()).toLongLong(&bien);
    return bien && pid > 0 ? pid : -1;
}

// Lo que dice la marca: carpetas de los nuevos y de los anteriores, y los ficheros.
struct tMarca {
    // Staging and set-aside folder names, relative to the data folder.
    QString preparada;
    QString anteriores;
    QStringList nombres;

    // Header, staging folder, set-aside folder, then one line per file, each line ending in '\n'.
    QByteArray Texto() const
    {
        QByteArray t = kCabeceraMarca + '\n' + QFile::encodeName(preparada) + '\n' + QFile::encodeName(anteriores) + '\n';
        for (const QString &n : nombres)
            t += QFile::encodeName(n) + '\n';
        return t;
    }
    bool Leer(const QByteArray &texto)
    {
        // The final '\n' makes split end in an empty element, so requiring it rejects a truncated
        // last line; a marker for one file splits into 5 parts.
        const QList<QByteArray> lineas = texto.split('\n');
        if (lineas.size() < 4 || lineas[0] != kCabeceraMarca || !lineas.last().isEmpty())
            return false;
        preparada = QFile::decodeName(lineas[1]);
        anteriores = QFile::decodeName(lineas[2]);
        nombres.clear();
        // i + 1 < size skips that trailing empty element.
        for (int i = 3; i + 1 < lineas.size(); ++i)
            nombres << QFile::decodeName(lineas[i]);
        if (!preparada.startsWith(kPreparada) || !anteriores.startsWith(kAnteriores) || !NombreSuelto(preparada) ||
            !NombreSuelto(anteriores) || nombres.isEmpty())
            return false;
        // File names may not start with '.', so none can clash with the marker or with the staging
        // and set-aside folders.
        for (const QString &n : std::as_const(nombres))
            if (!NombreSuelto(n) || n.startsWith(QLatin1Char('.')))
                return false;
        return true;
    }
};

// Termina la sustitución: cada fichero nuevo que aún espera en la carpeta
// preparada pasa a la de datos y el anterior (con su diario) se aparta. false si
// falta algún fichero nuevo (no se puede completar) o un cambio de nombre falla.
bool Completar(const QString &carpeta, const tMarca &m)
{
    // Nothing is moved unless every file is found either still staged or already in the data
    // folder; otherwise the caller undoes instead.
    const QString p = carpeta + QLatin1Char('/') + m.preparada;
    const QString a = carpeta + QLatin1Char('/') + m.anteriores;
    for (const QString &n : m.nombres)
        if (!Existe(p + QLatin1Char('/') + n) && !Existe(carpeta + QLatin1Char('/') + n))
            return false;
    if (!QDir().mkpath(a))
        return false;
    for (const QString &n : m.nombres) {
        const QString nuevo = p + QLatin1Char('/') + n;
        // A file that is no longer staged was already moved by the interrupted run.
        if (!Existe(nuevo))
            continue; // ya está en su sitio
        // The old file and its journal are set aside before the new file arrives, so the old
        // journal is never left beside the new file.
        for (const QString &f : QStringList{n, n + QStringLiteral("-journal")}) {
            const QString enDatos = carpeta + QLatin1Char('/') + f;
            if (Existe(enDatos) && !Renombrar(enDatos, a + QLatin1Char('/') + f))
                return false;
        }
        if (!Renombrar(nuevo, carpeta + QLatin1Char('/') + n))
            return false;
    }
    SincronizarCarpeta(carpeta);
    return true;
}

// Vuelve a poner los ficheros anteriores (también desde una sustitución completada
// en parte). false si un cambio de nombre falla.
bool Deshacer(const QString &carpeta, const tMarca &m)
{
    const QString p = carpeta + QLatin1Char('/') + m.preparada;
    const QString a = carpeta + QLatin1Char('/') + m.anteriores;
    // Recreated so that new files already in the data folder can be moved back into it.
    QDir().mkpath(p);
    for (const QString &n : m.nombres) {
        const QString enDatos = carpeta + QLatin1Char('/') + n;
        const QString nuevo = p + QLatin1Char('/') + n;
        // El de la carpeta de datos es el nuevo si ya no espera en la preparada.
        if (Existe(enDatos) && !Existe(nuevo) && !Renombrar(enDatos, nuevo))
            return false;
        // A file with no earlier version has nothing set aside, so after its new copy is moved
        // back to staging the folder lacks it again, as before.
        for (const QString &f : QStringList{n, n + QStringLiteral("-journal")}) {
            const QString apartado = a + QLatin1Char('/') + f;
            if (Existe(apartado) && !Renombrar(apartado, carpeta + QLatin1Char('/') + f))
                return false;
        }
    }
    SincronizarCarpeta(carpeta);
    return true;
}

// Marca escrita y volcada antes de tocar nada; mientras el proceso la tiene
// abierta, su bloqueo dice que la sustitución sigue viva.
class tMarcaEscrita {
public:
    tMarcaEscrita(const QString &carpeta, const tMarca &m) : m_carpeta(carpeta)
    {
        // The pid in the temporary name lets QuitarRestos remove it if this process dies before
        // the rename.
        const QString temporal = carpeta + QLatin1Char('/') + kMarca +
                                 QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
        m_fd = ::open(Ruta8(temporal).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            LanzarErrorES(errno, QStringLiteral("No se puede escribir la marca de la restauración"), temporal);
        const QByteArray texto = m.Texto();
        // The lock is taken, the text written and flushed before the rename, so the final name
        // only ever shows a complete marker that is already locked.
        if (::flock(m_fd, LOCK_EX) != 0 || ::write(m_fd, texto.constData(), size_t(texto.size())) != texto.size() ||
            ::fsync(m_fd) != 0 || !Renombrar(temporal, Ruta())) {
            // errno is saved before close and unlink can change it.
            const int e = errno;
            ::close(m_fd);
            m_fd = -1;
            ::unlink(Ruta8(temporal).constData());
            LanzarErrorES(e, QStringLiteral("No se puede escribir la marca de la restauración"), temporal);
        }
        SincronizarCarpeta(carpeta);
    }
    // Closing releases the flock. If SustituirFicheros exits through an exception without Quitar,
    // the file stays and only the lock goes, so a later RecuperarCarpetaDatos can take it.
    ~tMarcaEscrita()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // La sustitución terminó (o se deshizo): la marca se quita.
    void Quitar()
    {
        ::unlink(Ruta8(Ruta()).constData());
        // The file is unlinked before the descriptor is closed, so the lock is held until the
        // marker is gone.
        SincronizarCarpeta(m_carpeta);
        ::close(m_fd);
        m_fd = -1;
    }
    QString Ruta() const { return m_carpeta + QLatin1Char('/') + kMarca; }

private:
    QString m_carpeta;
    int m_fd = -1;
};

void QuitarCarpetas(const QString &carpeta, const tMarca &m)
{
    QDir(carpeta + QLatin1Char('/') + m.anteriores).removeRecursively();
    QDir(carpeta + QLatin1Char('/') + m.preparada).removeRecursively();
}

// Restos de restauraciones cuyo proceso ya no existe (sin marca pendiente).
void QuitarRestos(const QString &carpeta)
{
    const QDir d(carpeta);
    // Only names that carry a pid are considered: staging and set-aside folders and marker
    // temporaries such as ".velquin-restauracion.77.tmp", which gives 77.
    for (const QString &n : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        qint64 pid = PidDe(n, kPreparada);
        if (pid < 0)
            pid = PidDe(n, kAnteriores);
        if (pid < 0 && n.startsWith(kMarca + QLatin1Char('.')) && n.endsWith(QStringLiteral(".tmp")))
            pid = n.mid(kMarca.size() + 1).chopped(4).toLongLong();
        // A pid that does not parse gives 0 and is skipped, as are entries of living processes,
        // including this one.
        if (pid <= 0 || ProcesoVivo(pid))
            continue;
        const QString ruta = d.filePath(n);
        // A symlink to a folder is removed as a link, without touching its target.
        if (QFileInfo(ruta).isDir() && !QFileInfo(ruta).isSymLink())
            QDir(ruta).removeRecursively();
        else
            QFile::remove(ruta);
    }
}

// La carpeta Temp de una restauración muerta (tablas extraídas, resumen de la clave).
void QuitarTempAbandonada()
{
    const QString temp = CarpetaTemp();
    QFile f(temp + QLatin1Char('/') + kMarcaTemp);
    // Without the pid file nothing in Temp is removed.
    if (!f.open(QIODevice::ReadOnly))
        return;
    bool bien = false;
    const qint64 pid = f.read(32).trimmed().toLongLong(&bien);
    f.close();
    // Content that is not a number is treated like a dead process, and the folder is emptied and
    // removed.
    if (bien && ProcesoVivo(pid))
        return;
    QDir(temp).removeRecursively();
}

} // namespace

bool ProcesoVivo(qint64 pid)
{
    if (pid <= 0)
        return false;
    // This process counts as alive without sending anything.
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 only checks that the process exists; EPERM means it exists but belongs to another
    // user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void AnotarTempEnUso(const QString &carpetaTemp)
{
    QFile f(carpetaTemp + QLatin1Char('/') + kMarcaTemp);
    // If the file cannot be opened, nothing is recorded and no error is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    }
}

void SustituirFicheros(const QString &origen, const QString &carpeta, const QStringList &nombres)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // Folder names carry this pid, so a live replacement's folders are never taken for leftovers.
    tMarca m{kPreparada + QString::number(pid), kAnteriores + QString::number(pid), nombres};
    const QString preparada = carpeta + QLatin1Char('/') + m.preparada;
    const QString anteriores = carpeta + QLatin1Char('/') + m.anteriores;
    if (!QFileInfo(carpeta).isDir()) {
        // Restauración en un ordenador nuevo: la carpeta, solo para el usuario.
        if (!QDir().mkpath(carpeta))
            throw ErrorVelquin(QStringLiteral("No se puede crear la carpeta de datos \"%1\".").arg(carpeta));
        QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Clears folders left by an earlier process that had the same pid.
    QDir(preparada).removeRecursively();
    QDir(anteriores).removeRecursively();
    // Removes the listed folders on every exit, including exceptions. After a successful run the
    // set-aside folder holds the old files, so they are deleted here.
    struct tLimpieza {
        QStringList carpetas;
        ~tLimpieza()
        {
            for (const QString &c : carpetas)
                QDir(c).removeRecursively();
        }
    } limpieza{{preparada}};
    if (::mkdir(Ruta8(preparada).constData(), 0700) != 0 || ::mkdir(Ruta8(anteriores).constData(), 0700) != 0) {
        limpieza.carpetas << anteriores;
        throw ErrorVelquin(QStringLiteral("No se puede escribir en la carpeta de datos \"%1\".").arg(carpeta));
    }
    limpieza.carpetas << anteriores;

    // 1. Los nuevos, completos y en el disco, junto a la carpeta de datos.
    for (const QString &n : nombres) {
        const QString de = origen + QLatin1Char('/') + n;
        const QString a = preparada + QLatin1Char('/') + n;
        // Moved when the source is on the same filesystem, otherwise copied; either way each
        // staged file is flushed to disk before the marker exists.
        if (Renombrar(de, a) ? !SincronizarFichero(a) : !CopiarVolcando(de, a))
            throw ErrorVelquin(QStringLiteral("No se puede escribir el fichero \"%1\" en la carpeta de datos.").arg(n));
    }
    SincronizarCarpeta(preparada);

    // 2. La marca: desde aquí, una interrupción se completa al volver a empezar.
    tMarcaEscrita marca(carpeta, m);

    // 3. Se apartan los anteriores (con sus diarios) y se ponen los nuevos.
    QString fallo;
    // Every old file is moved aside before any new one is put in; the first failure stops both
    // loops.
    for (const QString &n : nombres) {
        for (const QString &f : QStringList{n, n + QStringLiteral("-journal")}) {
            if (Existe(carpeta + QLatin1Char('/') + f) &&
                !Renombrar(carpeta + QLatin1Char('/') + f, anteriores + QLatin1Char('/') + f)) {
                fallo = QStringLiteral("No se puede apartar el fichero \"%1\".").arg(f);
                break;
            }
        }
        if (!fallo.isEmpty())
            break;
    }
    if (fallo.isEmpty())
        for (const QString &n : nombres)
            if (!Renombrar(preparada + QLatin1Char('/') + n, carpeta + QLatin1Char('/') + n)) {
                fallo = QStringLiteral("No se puede poner el fichero \"%1\" en la carpeta de datos.").arg(n);
                break;
            }
    SincronizarCarpeta(carpeta);
    if (!fallo.isEmpty()) {
        // If undoing fails, both folders and the marker are kept so the next start can finish the
        // job from them.
        if (!Deshacer(carpeta, m)) {
            // La marca se queda: la próxima apertura lo deja en orden.
            limpieza.carpetas.clear();
            throw ErrorVelquin(fallo + QStringLiteral("\rLos datos anteriores se pondrán de nuevo en su sitio la "
                                                      "próxima vez que se abra el programa."));
        }
        // The undo succeeded, so the marker goes and tLimpieza removes the now-empty folders.
        marca.Quitar();
        throw ErrorVelquin(fallo);
    }
    marca.Quitar();
}

tRecuperacionDatos RecuperarCarpetaDatos(const QString &carpeta)
{
    tRecuperacionDatos r;
    // No folder, e.g. a first run on a new computer, means nothing to recover and no error.
    if (!QFileInfo(carpeta).isDir())
        return r;
    const QString ruta = carpeta + QLatin1Char('/') + kMarca;
    if (Existe(ruta)) {
        const int fd = ::open(Ruta8(ruta).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            r.error = QStringLiteral("No se puede leer la marca de la recuperación de copia interrumpida \"%1\".")
                          .arg(QDir::toNativeSeparators(ruta));
            return r;
        }
        struct tCierre {
            int fd;
            ~tCierre() { ::close(fd); }
        } cierre{fd};
        // LOCK_NB: a live replacement holds the lock, so this reports it instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            r.error = QStringLiteral("Se está recuperando una copia de seguridad en la carpeta de datos \"%1\": "
                                     "espere a que termine.")
                          .arg(QDir::toNativeSeparators(carpeta));
            return r;
        }
        // Si la restauración terminó mientras se esperaba el bloqueo, ya no hay nada que hacer.
        struct stat abierta {}, enCarpeta {};
        // The inode comparison detects a marker removed or replaced after open; the lock would
        // then belong to a stale file and it is ignored.
        if (::fstat(fd, &abierta) == 0 && ::lstat(Ruta8(ruta).constData(), &enCarpeta) == 0 &&
            abierta.st_ino == enCarpeta.st_ino && abierta.st_dev == enCarpeta.st_dev) {
            QByteArray texto(int(std::min<qint64>(abierta.st_size, kMaxMarca)), '\0');
            const bool leida = abierta.st_size <= kMaxMarca && ::pread(fd, texto.data(), size_t(texto.size()), 0) ==
                                                                     ssize_t(texto.size());
            tMarca m;
            if (!leida || !m.Leer(texto)) {
                r.error = QStringLiteral("La marca de la recuperación de copia interrumpida \"%1\" está dañada: "
                                         "revise la carpeta de datos antes de usarla.")
                              .arg(QDir::toNativeSeparators(ruta));
                return r;
            }
            const QString donde = QDir::toNativeSeparators(carpeta);
            // Completing is tried first, so after an interruption the backup's data is kept
            // whenever all its files are still there.
            if (Completar(carpeta, m)) {
                r.avisos << QStringLiteral("La recuperación de una copia de seguridad en \"%1\" se interrumpió y se "
                                           "ha completado ahora: la carpeta tiene los datos de la copia.")
                                .arg(donde);
            } else if (Deshacer(carpeta, m)) {
                r.avisos << QStringLiteral("La recuperación de una copia de seguridad en \"%1\" se interrumpió y se "
                                           "ha deshecho: la carpeta tiene los datos que tenía antes.")
                                .arg(donde);
            } else {
                r.error = QStringLiteral("La recuperación de una copia de seguridad en \"%1\" se interrumpió y no "
                                         "se puede completar ni deshacer: revise los permisos de la carpeta.")
                              .arg(donde);
                return r;
            }
            ::unlink(Ruta8(ruta).constData());
            SincronizarCarpeta(carpeta);
            QuitarCarpetas(carpeta, m);
        }
    }
    // Runs whether or not a marker was found.
    QuitarRestos(carpeta);
    QuitarTempAbandonada();
    // Diarios que dejó un programa interrumpido: se deshacen antes de leer nada.
    for (const DefTabla &def : EsquemaTablas())
        RecuperarDiarioPendiente(carpeta + QLatin1Char('/') + def.Fichero());
    return r;
}

void LimpiarCopiasInterrumpidas(const QString &carpeta)
{
    // E.g. ".datos.bck.512.tmp" captures 512; files of living processes are kept.
    static const QRegularExpression patron(QStringLiteral("^\\..+\\.bck\\.(\\d+)\\.tmp$"));
    const QDir d(carpeta);
    for (const QString &n : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch c = patron.match(n);
        if (c.hasMatch() && !ProcesoVivo(c.captured(1).toLongLong()))
            QFile::remove(d.filePath(n));
    }
}

} // namespace velquin
