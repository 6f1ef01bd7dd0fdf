/*
 * Reads an archive made by the matching writer, either restoring its files into a destination
 * folder or only decompressing everything to check it. Leer opens the file, unlocks it with the
 * key when it is encrypted, reads the header, then calls LeerEntrada once per entry until the zero
 * end marker. Each entry's data section goes through Seccion: EC2 blocks go to the tTaller worker
 * threads and their results are written back in order, while old ECS blocks are decoded in place.
 * tLectura carries the state these steps share, including the destination descriptor, which stays
 * open across a volume link so one file can span volumes. CerrarDestino must run before each new
 * entry and at the end to set dates, record sizes and count files.
 */
#include "core/copias/TBackupFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/comun/Cp1252.h"
#include "core/comun/Excepcion.h"
#include "core/copias/ArchivoTrozos.h"
#include "core/copias/CifradoCopia.h"

namespace velquin {

using namespace archivo;

namespace {

const QString kIncompleto = QStringLiteral("El archivo está incompleto.");
const QString kDanado = QStringLiteral("El archivo está dañado.");
const QString kTramaAlterada = QStringLiteral("El archivo está dañado o ha sido modificado: una parte cifrada no "
                                              "supera la comprobación de autenticidad.");
const QString kTramasCortadas = QStringLiteral("El archivo cifrado está incompleto: falta su final.");

// Lectura del archivo por bloques; en un archivo cifrado, trama a trama.
class tLector {
public:
    ~tLector()
    {
        Cerrar();
        // The buffer is wiped on destruction because, for an encrypted archive, it holds decrypted
        // plaintext.
        BorrarMemoria(m_buf.data(), m_buf.size());
    }

    // Lee la cabecera cifrada y abre las tramas que siguen con la clave. Lanza
    // ErrorVelquin si la cabecera no vale o la clave no es la suya.
    void Descifrar(tClaveCopia *clave)
    {
        // Fails before any frame is read, so a missing or empty key never produces partial output.
        if (!clave || clave->Vacia())
            throw ErrorVelquin(QStringLiteral("La copia de seguridad está cifrada: hace falta su clave de cifrado."));
        // The header is read with LeerCrudo, bypassing m_buf; this only works because Descifrar
        // runs right after AbrirFichero, while the buffer is still empty.
        const auto leer = [this](char *d, qint64 n) { return LeerCrudo(d, n); };
        const tCabeceraCifrada c = LeerCabeceraCifrada(leer, clave->Limites);
        if (!clave->Abre(c))
            throw ErrorVelquin(TextoClaveCopiaIncorrecta());
        // From here on Llenar pulls decrypted frames through m_abridor instead of plain blocks.
        m_abridor = std::make_unique<tAbridorTramas>(clave->Llave(c), c);
    }
    bool Cifrado() const { return m_abridor != nullptr; }
    // Motivo del último fallo de lectura de las tramas (vacío: se acabó el fichero).
    QString Problema() const { return m_problema; }
    // Archivo cifrado: todo lo leído, la última trama abierta y nada detrás.
    bool AlFinal()
    {
        if (!m_abridor)
            return true;
        // Plaintext still unread in the buffer means data follows the end marker.
        if (m_ini != m_fin)
            return false;
        std::vector<char> resto;
        const auto leer = [this](char *d, qint64 n) { return LeerCrudo(d, n); };
        // Any result other than Fin counts as not at the end, including one more valid frame.
        return m_abridor->Siguiente(leer, resto) == tAbridorTramas::Resultado::Fin;
    }

    bool AbrirFichero(const QString &ruta)
    {
        // Cerrar also drops the frame opener, so reopening for another volume starts in plain
        // mode.
        Cerrar();
        m_fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        return m_fd >= 0;
    }
    void Cerrar()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_ini = m_fin = 0;
        m_abridor.reset();
    }
    // Lee exactamente n bytes; false si el archivo se acaba antes.
    bool Leer(char *destino, qint64 n)
    {
        // Refills the buffer as often as needed, so n may exceed the buffer size; on a false
        // return, part of destino may already be written.
        while (n > 0) {
            if (m_ini == m_fin && !Llenar())
                return false;
            const qint64 t = std::min<qint64>(n, m_fin - m_ini);
            std::memcpy(destino, m_buf.data() + m_ini, size_t(t));
            m_ini += t;
            destino += t;
            n -= t;
        }
        return true;
    }
    bool Leer(QByteArray &b, qint64 n)
    {
        // The array is sized to n before reading, so callers bound n first: title, name and block
        // lengths are all checked against a maximum before reaching here.
        b.resize(n);
        return Leer(b.data(), n);
    }
    bool Entero(qint32 &v)
    {
        char b[4];
        if (!Leer(b, 4))
            return false;
        v = LeerEntero(b);
        return true;
    }
    // Consumes the buffer without copying; used for sections that are skipped rather than
    // decompressed.
    bool Saltar(qint64 n)
    {
        while (n > 0) {
            if (m_ini == m_fin && !Llenar())
                return false;
            const qint64 t = std::min<qint64>(n, m_fin - m_ini);
            m_ini += t;
            n -= t;
        }
        return true;
    }

private:
    static constexpr qint64 kBuffer = 256 * 1024;

    // Exactamente n bytes del fichero, sin pasar por el búfer.
    bool LeerCrudo(char *destino, qint64 n)
    {
        while (n > 0) {
            // Retries on EINTR; end of file or any other error returns false.
            const ssize_t r = ::read(m_fd, destino, size_t(n));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            destino += r;
            n -= r;
        }
        return true;
    }

    bool LlenarCifrado()
    {
        const auto leer = [this](char *d, qint64 n) { return LeerCrudo(d, n); };
        // The buffer is emptied first so that a failed frame leaves nothing readable.
        m_ini = m_fin = 0;
        // Siguiente replaces m_buf with the plaintext of the next frame.
        switch (m_abridor->Siguiente(leer, m_buf)) {
        case tAbridorTramas::Resultado::Bien:
            m_fin = qint64(m_buf.size());
            return true;
        // A frame that fails authentication gets its own message, kept in m_problema for
        // Incompleto and Leer to report.
        case tAbridorTramas::Resultado::Danado: m_problema = kTramaAlterada; break;
        case tAbridorTramas::Resultado::Incompleto:
        // Needing more data after the last frame, or meeting a truncated one, both mean the
        // encrypted file was cut short.
        case tAbridorTramas::Resultado::Fin: m_problema = kTramasCortadas; break;
        }
        m_buf.clear();
        return false;
    }

    bool Llenar()
    {
        if (m_abridor)
            return LlenarCifrado();
        // Grows the buffer to kBuffer once; later plain fills reuse it.
        if (m_buf.size() < size_t(kBuffer))
            m_buf.resize(size_t(kBuffer));
        m_ini = m_fin = 0;
        qint64 r;
        do
            r = ::read(m_fd, m_buf.data(), size_t(kBuffer));
        while (r < 0 && errno == EINTR);
        // End of file or a read error returns false without setting m_problema, so Incompleto
        // falls back to kIncompleto.
        if (r <= 0)
            return false;
        m_fin = r;
        return true;
    }

    int m_fd = -1;
    std::vector<char> m_buf;
    qint64 m_ini = 0;
    qint64 m_fin = 0;
    std::unique_ptr<tAbridorTramas> m_abridor;
    QString m_problema;
};

// C0 control characters and DEL; a stored name containing any of them is rejected by RutaDestino.
bool EsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Ruta de destino de un nombre guardado: su último componente dentro de la
// carpeta; vacía (con el motivo) si el nombre no vale o llevaría fuera.
QString RutaDestino(const QString &nombre, const QString &carpeta, QString &motivo)
{
    if (std::any_of(nombre.begin(), nombre.end(), EsControl)) {
        motivo = QStringLiteral("contiene caracteres de control");
        return QString();
    }
    QString normal = nombre;
    // Backslashes count as separators too, so names stored in either style split into the same
    // components.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList partes = normal.split(QLatin1Char('/'));
    // Any ".." component is refused outright, even though only the last component is used.
    if (partes.contains(QStringLiteral(".."))) {
        motivo = QStringLiteral("contiene \"..\"");
        return QString();
    }
    // Only the last component is kept, so "docs/a.txt" restores as carpeta + "/a.txt".
    const QString fichero = partes.last();
    if (fichero.isEmpty() || fichero == QStringLiteral(".")) {
        motivo = QStringLiteral("no tiene nombre de fichero");
        return QString();
    }
    // The prefix test after cleanPath is a second guard; with carpeta "/home/u" and fichero
    // "a.txt", the result "/home/u/a.txt" starts with "/home/u/".
    const QString ruta = QDir::cleanPath(carpeta + QLatin1Char('/') + fichero);
    if (!ruta.startsWith(carpeta + QLatin1Char('/'))) {
        motivo = QStringLiteral("queda fuera de la carpeta de destino");
        return QString();
    }
    return ruta;
}

// true cuando la ruta queda dentro de la carpeta (sin salir por "..").
bool DentroDe(const QString &ruta, const QString &carpeta)
{
    // carpeta is already clean, and empty for the root folder, so in that case the prefix tested
    // is just "/".
    return QDir::cleanPath(ruta).startsWith(carpeta + QLatin1Char('/'));
}

void FijarFecha(int fd, qint32 fa)
{
    // Converts the stored DOS date; an invalid one leaves the file's times as the system set them.
    const QDateTime f = TBackupFile::DesdeFechaDos(fa);
    if (!f.isValid())
        return;
    timespec tiempos[2];
    // Access and modification times get the same whole-second value; the result of futimens is not
    // checked.
    tiempos[0].tv_sec = tiempos[1].tv_sec = time_t(f.toSecsSinceEpoch());
    tiempos[0].tv_nsec = tiempos[1].tv_nsec = 0;
    ::futimens(fd, tiempos);
}

bool EscribirTodo(int fd, const char *datos, qint64 n)
{
    // Loops over partial writes and EINTR; a zero-byte write counts as failure so the loop cannot
    // spin.
    while (n > 0) {
        const ssize_t r = ::write(fd, datos, size_t(n));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        datos += r;
        n -= r;
    }
    return true;
}

} // namespace

// Lo que dura una lectura: el volumen abierto, los hilos y el fichero en curso,
// que sigue abierto si continúa en otro volumen.
struct TBackupFileReader::tLectura {
    // A worker pool is built for each read with the configured thread count.
    tLectura(const QString &nombre, int hilos) : archivo(nombre), taller(hilos, 0, false) {}
    QString archivo;
    QString carpeta; // destino (vacía al comprobar)
    bool soloComprobar = false;
    QList<tEntradaArchivo> *entradas = nullptr;
    tLector lector;
    tTaller taller;
    // -1 while no destination is open: when checking, for a skipped file, or for the list file.
    int fdDestino = -1;
    // DOS date that CerrarDestino applies once the file completes.
    qint32 fechaDestino = 0;
    bool enCurso = false;  // hay un fichero a medias (restaurado, comprobado o saltado)
    bool restaura = false; // ese fichero se está escribiendo (o comprobando)
    bool esLista = false;
    // Decompressed bytes of the current entry, stored into its tEntradaArchivo by CerrarDestino.
    qint64 bytesEntrada = 0;
    // Counts entries so that kMaxEntradas can be enforced.
    int numeroEntradas = 0;

    // El archivo se acabó antes de tiempo; en uno cifrado, también una trama alterada.
    QString Incompleto() const { return lector.Problema().isEmpty() ? kIncompleto : lector.Problema(); }
};

bool TBackupFileReader::ExtractArchive(const QString &archivo, const QString &destino)
{
    return Leer(archivo, destino, false, nullptr);
}

bool TBackupFileReader::CheckArchive(const QString &archivo, QList<tEntradaArchivo> *entradas)
{
    return Leer(archivo, QString(), true, entradas);
}

bool TBackupFileReader::Leer(const QString &archivo, const QString &destino, bool soloComprobar,
                             QList<tEntradaArchivo> *entradas)
{
    // A missing path or a directory returns false without throwing.
    if (!QFileInfo(archivo).isFile())
        return false;
    tOperacion operacion(*this, 1);
    if (entradas)
        entradas->clear();

    tLectura l(archivo, Hilos);
    l.soloComprobar = soloComprobar;
    l.entradas = entradas;
    if (!soloComprobar) {
        // The destination is resolved against the working directory and cleaned, so RutaDestino
        // and DentroDe compare against a normalised absolute prefix.
        l.carpeta =
            QDir::cleanPath(QDir::current().absoluteFilePath(destino.isEmpty() ? QStringLiteral(".") : destino));
        // For the root folder, carpeta + "/" + name would give "//name"; cleanPath turns that into
        // "/name", and the prefix test against "//" would then reject every file.
        if (l.carpeta == QStringLiteral("/"))
            l.carpeta.clear(); // "/" + "/" + nombre
    }

    // Cabecera: título, total de bytes y número de ficheros.
    qint32 longitud = 0, total = 0, numero = 0;
    QByteArray titulo;
    if (!l.lector.AbrirFichero(archivo))
        throw ErrorVelquin(QStringLiteral("No se puede leer del archivo"));
    // Un archivo cifrado se abre con su clave antes de leer nada de él.
    if (EsCopiaCifrada(archivo))
        l.lector.Descifrar(ClaveCifrado.get());
    // The title length is checked against kMaxTitulo before allocating; a negative or larger value
    // is treated as unreadable.
    if (!l.lector.Entero(longitud) || longitud < 0 || longitud > kMaxTitulo || !l.lector.Leer(titulo, longitud) ||
        !l.lector.Entero(total) || !l.lector.Entero(numero)) {
        // A plain archive, or an encrypted one that failed without a frame problem, throws; a
        // frame problem is recorded as a read error and the read ends normally through Terminar.
        if (!l.lector.Cifrado() || l.lector.Problema().isEmpty())
            throw ErrorVelquin(QStringLiteral("No se puede leer del archivo"));
        // Una trama alterada o que falta: un error de lectura como los demás.
        Anotar(ErrorLectura, l.lector.Problema());
        l.lector.Cerrar();
        return Terminar();
    }
    // A negative total in the header is clamped to zero.
    m_total = std::max<qint32>(0, total);

    try {
        // LeerEntrada returns false at the end marker, on any recorded error, or on cancellation.
        while (m_continuar && LeerEntrada(l)) {
        }
        // Del archivo cifrado se comprueba también que nada sigue a la marca final.
        if (m_continuar && m_error == 0 && !l.lector.AlFinal())
            Anotar(ErrorLectura, l.lector.Problema().isEmpty() ? kTramaAlterada : l.lector.Problema());
        // The last entry is closed as complete only if nothing failed; otherwise its date is not
        // set and it is not counted.
        CerrarDestino(l, m_continuar && m_error == 0);
    } catch (...) {
        // Closes the destination descriptor before the exception propagates.
        CerrarDestino(l, false);
        throw;
    }
    l.lector.Cerrar();
    return Terminar();
}

// Una entrada del archivo; false cuando se acaba (marca final o error).
bool TBackupFileReader::LeerEntrada(tLectura &l)
{
    qint32 n = 0;
    QByteArray bytesNombre;
    if (!l.lector.Entero(n)) {
        Anotar(ErrorLectura, l.Incompleto());
        return false;
    }
    // A zero name length is the end marker the writer emits after the last entry.
    if (n == 0)
        return false;
    if (n < 0 || n > kMaxNombre) {
        Anotar(ErrorLectura, kDanado);
        return false;
    }
    if (!l.lector.Leer(bytesNombre, n)) {
        Anotar(ErrorLectura, l.Incompleto());
        return false;
    }
    const QString nombre = DesdeCp1252(bytesNombre);
    // Enlace con el volumen siguiente: el fichero a medias sigue allí.
    if (n == 12 && nombre.startsWith(kSiguienteDisco))
        return CambiarVolumen(l, nombre);

    // Ends the previous entry, whose section finished just before this name; for the first entry
    // this does nothing.
    CerrarDestino(l, true);
    qint32 fa = 0;
    if (!m_continuar)
        return false;
    if (++l.numeroEntradas > kMaxEntradas) {
        Anotar(ErrorLectura, QStringLiteral("El archivo está dañado: tiene más de %1 entradas.").arg(kMaxEntradas));
        return false;
    }
    if (!l.lector.Entero(fa)) {
        Anotar(ErrorLectura, l.Incompleto());
        return false;
    }
    l.bytesEntrada = 0;
    // The writer's file list is recognised by its name; it is never written to disk on restore.
    const bool esLista = nombre == kListaFicheros;
    // bytes starts at 0 and is filled in by CerrarDestino.
    if (l.entradas)
        l.entradas->append({nombre, fa, 0, esLista});
    // When checking, every entry is decompressed, the list included. When restoring, the list's
    // section is only skipped (restaura false), so it is neither written nor counted.
    if (l.soloComprobar || esLista) {
        m_actual = nombre;
        l.enCurso = true;
        l.restaura = l.soloComprobar;
        l.esLista = esLista;
        Seccion(l, l.soloComprobar);
        return true;
    }
    bool restaurar = true;
    // An invalid name stops the whole read, not just this entry.
    if (!PrepararDestino(l, nombre, fa, restaurar))
        return false;
    // If OnRestoreFile declined the file, its section is skipped without decompressing.
    Seccion(l, restaurar);
    return true;
}

bool TBackupFileReader::CambiarVolumen(tLectura &l, const QString &enlace)
{
    bool esNumero = false;
    // Example: a link ending in "002" parses as 2; the first file is volume 1, so anything below 2
    // means damage.
    const int numeroDisco = enlace.mid(kSiguienteDisco.size()).toInt(&esNumero);
    // El archivo cifrado es de un solo volumen.
    if (!esNumero || numeroDisco < 2 || l.lector.Cifrado()) {
        Anotar(ErrorLectura, kDanado);
        return false;
    }
    l.lector.Cerrar();
    m_volumen = quint16(numeroDisco);
    const QString volumen = NombreVolumen(l.archivo, numeroDisco);
    bool seguir = true;
    // With OnNeedDisk, the handler is asked repeatedly until the file appears or it clears seguir.
    // Without a handler, a missing volume is a read error at once.
    do {
        if (OnNeedDisk)
            OnNeedDisk(*this, m_volumen, seguir);
        else if (!QFileInfo::exists(volumen)) {
            Anotar(ErrorLectura, volumen);
            return false;
        }
    } while (seguir && !QFileInfo::exists(volumen));
    if (!seguir) {
        // A cleared seguir counts as cancellation, not as an error.
        m_continuar = false;
        return false;
    }
    if (!l.lector.AbrirFichero(volumen)) {
        Anotar(ErrorLectura, volumen);
        return false;
    }
    // The writer repeats the section signature after the link, so a new section starts here. It is
    // decompressed only if the interrupted file was being restored or checked.
    Seccion(l, l.enCurso && l.restaura);
    return true;
}

// Destino del fichero: OnRestoreFile decide; si se restaura, se abre.
bool TBackupFileReader::PrepararDestino(tLectura &l, const QString &nombre, qint32 fecha, bool &restaurar)
{
    QString motivo;
    QString ruta = RutaDestino(nombre, l.carpeta, motivo);
    if (ruta.isEmpty()) {
        Anotar(ErrorLectura, QStringLiteral("El nombre \"%1\" del archivo no es válido: %2.").arg(nombre, motivo));
        return false;
    }
    restaurar = true;
    // The handler may replace ruta and clear restaurar.
    if (OnRestoreFile)
        OnRestoreFile(*this, ruta, fecha, restaurar);
    m_actual = ruta;
    l.enCurso = true;
    // restaura is set only once AbrirDestino succeeds, so a declined file is not counted.
    l.restaura = false;
    // A declined file returns true with no descriptor open, and its data is then skipped.
    return !restaurar || AbrirDestino(l, ruta, fecha);
}

bool TBackupFileReader::AbrirDestino(tLectura &l, const QString &ruta, qint32 fecha)
{
    const QString limpia = QDir::cleanPath(ruta);
    // Checked again because OnRestoreFile may have changed the path; the replacement must still
    // lie inside carpeta.
    if (!DentroDe(limpia, l.carpeta)) {
        Anotar(ErrorLectura, QStringLiteral("El fichero \"%1\" queda fuera de la carpeta de destino.").arg(limpia));
        return false;
    }
    const QString padre = QFileInfo(limpia).absolutePath();
    // Creates any missing parent folders; the isDir test rejects a parent path that exists as
    // something other than a folder.
    if (!QDir().mkpath(padre) || !QFileInfo(padre).isDir()) {
        Anotar(ErrorLectura, limpia);
        return false;
    }
    l.fdDestino =
        ::open(QFile::encodeName(limpia).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (l.fdDestino < 0) {
        Anotar(ErrorLectura, limpia);
        return false;
    }
    l.fechaDestino = fecha;
    l.restaura = true;
    return true;
}

void TBackupFileReader::CerrarDestino(tLectura &l, bool completo)
{
    bool bien = completo;
    if (l.fdDestino >= 0) {
        // The date is applied only to files that completed, and a close error is reported only for
        // them too.
        if (completo)
            FijarFecha(l.fdDestino, l.fechaDestino);
        if (::close(l.fdDestino) != 0 && completo) {
            Anotar(ErrorLectura, m_actual);
            bien = false;
        }
    }
    // Stores the byte count into the entry LeerEntrada appended, which is always the last one.
    if (l.entradas && l.enCurso && !l.entradas->isEmpty())
        l.entradas->last().bytes = l.bytesEntrada;
    // Counts only real files that were restored or checked; declined files and the list file are
    // not counted.
    if (bien && l.enCurso && l.restaura && !l.esLista)
        ++m_ficheros;
    // Resetting every field makes a second call harmless, as happens at the end of Leer.
    l.fdDestino = -1;
    l.enCurso = l.restaura = l.esLista = false;
}

// ------------------------------------------------------------ Secciones de datos

// Al restaurar (o comprobar) se descomprime; si no, se pasa por encima.
void TBackupFileReader::Seccion(tLectura &l, bool descomprimir)
{
    QByteArray firma;
    if (!l.lector.Leer(firma, 4)) {
        Anotar(ErrorLectura, l.Incompleto());
        return;
    }
    // Each iteration reads one EC2 block and then writes whatever results are ready; the final
    // iteration drains everything.
    if (firma == kFirmaEc2) {
        for (;;) {
            const bool fin = !m_continuar || !BloqueEc2(l, descomprimir);
            VolcarListos(l, fin);
            if (fin)
                return;
        }
    }
    if (firma == kFirmaEcs) {
        SeccionEcs(l, descomprimir);
        return;
    }
    // An unknown signature is recorded as damage when decompressing; when only skipping, it throws
    // ErrorVelquin instead.
    if (descomprimir) {
        Anotar(ErrorLectura, kDanado);
        return;
    }
    throw ErrorVelquin(QStringLiteral("Tipo de archivo no válido"));
}

// Un bloque EC2 camino de los hilos; false al acabar la sección (marca final o error).
bool TBackupFileReader::BloqueEc2(tLectura &l, bool descomprimir)
{
    qint32 k = 0;
    if (!l.lector.Entero(k)) {
        Anotar(ErrorLectura, l.Incompleto());
        return false;
    }
    // Zero closes the section; the writer emits it after the last chunk and before a volume link.
    if (k == 0)
        return false;
    // A stored length beyond kTrozo, of either sign, means damage.
    if (k < -kTrozo || k > kTrozo) {
        Anotar(ErrorLectura, kDanado);
        return false;
    }
    // The sign says how the chunk was stored: positive is compressed data for the workers,
    // negative is raw data. Example: k = -4096 reads 4096 bytes and passes them through unchanged.
    const qint64 n = k > 0 ? k : -qint64(k);
    if (!descomprimir) {
        if (!l.lector.Saltar(n))
            Anotar(ErrorLectura, l.Incompleto());
        return true;
    }
    std::unique_ptr<tTrozo> t = l.taller.Nuevo();
    if (!l.lector.Leer(t->entrada, n)) {
        Anotar(ErrorLectura, l.Incompleto());
        // The chunk goes back to the pool so it is not lost.
        l.taller.Devolver(std::move(t));
        return false;
    }
    if (k < 0) {
        // Raw chunks skip the worker step; moving their data into salida lets VolcarListos write
        // it like any decompressed result.
        t->procesar = false;
        std::swap(t->entrada, t->salida);
        t->bytes = n;
    }
    l.taller.Enviar(std::move(t));
    return true;
}

// Escribe en orden lo que ya está listo (todo, al acabar la sección).
void TBackupFileReader::VolcarListos(tLectura &l, bool todo)
{
    while (!l.taller.Vacio() && (todo || l.taller.Lleno())) {
        std::unique_ptr<tTrozo> t = l.taller.Recoger();
        // After cancellation, chunks are still collected and returned, but nothing more is written
        // or reported.
        if (m_continuar) {
            if (t->error)
                Anotar(t->error, m_actual);
            else
                Escribir(l, t->salida);
        }
        l.taller.Devolver(std::move(t));
    }
}

// Sección antigua: longitud total y bloques LZRW1-KH con su longitud.
void TBackupFileReader::SeccionEcs(tLectura &l, bool descomprimir)
{
    // An ECS section starts with the byte length of all its blocks.
    qint32 resto = 0;
    if (!l.lector.Entero(resto)) {
        Anotar(ErrorLectura, l.Incompleto());
        return;
    }
    QByteArray bloque, salidaBloque;
    while (m_continuar && resto > 0) {
        qint32 n = 0;
        // Each block is a 4-byte length plus its data, so n + 4 must fit in resto. Example: resto
        // 100 and n 60 leave 36, so the next n can be at most 32. The 64-bit sum avoids overflow
        // near the qint32 limit.
        if (!l.lector.Entero(n) || n <= 0 || n > kMaxBloqueEcs || qint64(n) + 4 > resto) {
            Anotar(ErrorLectura, kDanado);
            return;
        }
        resto -= n + 4;
        if (!descomprimir) {
            if (!l.lector.Saltar(n))
                Anotar(ErrorLectura, l.Incompleto());
            continue;
        }
        // ECS blocks are decompressed here on this thread, one at a time.
        if (!l.lector.Leer(bloque, n) ||
            !DescomprimirLzrw1kh(reinterpret_cast<const unsigned char *>(bloque.constData()), n, salidaBloque)) {
            Anotar(ErrorLectura, kDanado);
            return;
        }
        Escribir(l, salidaBloque);
    }
}

void TBackupFileReader::Escribir(tLectura &l, const QByteArray &datos)
{
    // The count grows even with no descriptor open, so checking also records each entry's size.
    l.bytesEntrada += datos.size();
    if (l.fdDestino >= 0 && !EscribirTodo(l.fdDestino, datos.constData(), datos.size())) {
        Anotar(ErrorLectura, QStringLiteral("No se puede escribir el fichero \"%1\".").arg(m_actual));
        return;
    }
    // Progress counts only data that was written or checked without error.
    m_procesados += datos.size();
    Avance(m_actual);
}

} // namespace velquin
