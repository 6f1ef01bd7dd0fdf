/*
 * Writes an archive the reader can restore. The specifications are expanded into a file list, and
 * a generated list of those files is optionally archived first; then come a header (empty title,
 * total bytes, file count) and one entry per file. Each entry holds a length-prefixed name, a DOS
 * date, the EC2 signature and a run of chunks ending in zero; LeerAdelantado feeds the chunks to
 * the tTaller worker threads while EscribirContenido writes the finished ones in order. All output
 * goes through tSalida, which buffers it, seals it into frames once encryption starts, and keeps
 * the first failure sticky. With MaxSize set, chunks continue into further volumes through a link
 * entry; an encrypted archive refuses to be split.
 */
#include "core/copias/TBackupFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/comun/Cp1252.h"
#include "core/comun/Excepcion.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/ArchivoTrozos.h"
#include "core/copias/CifradoCopia.h"

namespace velquin {

using namespace archivo;

namespace {

// Salida del archivo: escribe por bloques y guarda el errno del primer fallo.
class tSalida {
public:
    ~tSalida() { Cerrar(); }

    bool AbrirFichero(const QString &ruta)
    {
        Cerrar();
        // Truncates an existing file and creates new ones with mode 0600; the position restarts at
        // zero for each volume.
        m_fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pos = 0;
        // After a failed open, every later write does nothing until Cerrar.
        m_fallo = m_fd < 0;
        if (m_fallo)
            m_errno = errno;
        return !m_fallo;
    }
    // Desde aquí todo lo que se escribe va sellado en tramas.
    void Cifrar(std::unique_ptr<tSelladorTramas> sellador) { m_sellador = std::move(sellador); }
    // Sella la última trama (el archivo cifrado queda completo).
    void TerminarCifrado()
    {
        // Does nothing after a failure, so the archive is left without its final frame.
        if (!m_sellador || m_fallo)
            return;
        QByteArray tramas;
        m_sellador->Terminar(tramas);
        m_sellador.reset();
        // The sealed output bypasses Escribir so it is not sealed a second time.
        EscribirCrudo(tramas.constData(), tramas.size());
    }
    void Escribir(const char *datos, qint64 n)
    {
        if (m_fallo)
            return;
        // Posicion counts bytes before sealing, so with encryption it is the plaintext size, not
        // the file size.
        m_pos += n;
        if (m_sellador) {
            m_tramas.resize(0);
            m_sellador->Anadir(datos, n, m_tramas);
            // Anadir may hold data back until a frame is full, so a given call may write nothing.
            if (!m_tramas.isEmpty())
                EscribirCrudo(m_tramas.constData(), m_tramas.size());
            return;
        }
        EscribirCrudo(datos, n);
    }
    // Bytes tal cual al fichero (la cabecera cifrada y las tramas).
    void EscribirCrudo(const char *datos, qint64 n)
    {
        if (m_fallo)
            return;
        // Flushes the buffer first when the new data would overflow it, which keeps the bytes in
        // order.
        if (m_buf.size() + n > kBuffer && !Vaciar())
            return;
        // Data at least as large as the buffer goes straight to the file after that flush.
        if (n >= kBuffer) {
            EscribirDirecto(datos, n);
            return;
        }
        m_buf.append(datos, n);
    }
    void Escribir(const QByteArray &b) { Escribir(b.constData(), b.size()); }
    void Entero(qint32 v)
    {
        char b[4];
        PonerEntero(b, v);
        Escribir(b, 4);
    }
    void Texto(const QByteArray &t)
    {
        Entero(qint32(t.size()));
        Escribir(t);
    }
    bool Vaciar()
    {
        if (!m_buf.isEmpty() && !m_fallo)
            EscribirDirecto(m_buf.constData(), m_buf.size());
        m_buf.clear();
        return !m_fallo;
    }
    // Cierra y devuelve false si algo no llegó a escribirse.
    bool Cerrar()
    {
        // Flushes before closing; a close error counts as a failure even if every write succeeded.
        const bool bien = Vaciar();
        if (m_fd >= 0) {
            if (::close(m_fd) != 0) {
                if (!m_fallo)
                    m_errno = errno;
                m_fallo = true;
            }
            m_fd = -1;
        }
        const bool resultado = bien && !m_fallo;
        // Clears the failure and the sealer so the same object can open the next volume; m_errno
        // is kept for the caller.
        m_fallo = false;
        m_sellador.reset();
        return resultado;
    }
    qint64 Posicion() const { return m_pos; }
    bool Fallo() const { return m_fallo; }
    // errno del primer fallo del sistema (0 si no lo hubo).
    int Errno() const { return m_errno; }

private:
    static constexpr qint64 kBuffer = 256 * 1024;

    void EscribirDirecto(const char *datos, qint64 n)
    {
        while (n > 0) {
            const ssize_t r = ::write(m_fd, datos, size_t(n));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                // A write that returns zero is reported as ENOSPC.
                m_errno = r < 0 ? errno : ENOSPC;
                m_fallo = true;
                return;
            }
            datos += r;
            n -= r;
        }
    }

    int m_fd = -1;
    QByteArray m_buf;
    QByteArray m_tramas;
    std::unique_ptr<tSelladorTramas> m_sellador;
    qint64 m_pos = 0;
    bool m_fallo = false;
    int m_errno = 0;
};

qint64 TamanoFichero(const QString &ruta)
{
    struct stat st {};
    // Returns -1 when stat fails; callers add only positive sizes.
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0)
        return -1;
    return st.st_size;
}

qint32 FechaDeFichero(int fd)
{
    struct stat st {};
    // Falls back to the current time if fstat fails.
    if (::fstat(fd, &st) != 0)
        return TBackupFile::FechaDos(QDateTime::currentDateTime());
    // Only whole seconds are kept before FechaDos converts them.
    return TBackupFile::FechaDos(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec));
}

// Lee del fichero lo que pida n (menos solo al final); -1 si falla.
qint64 LeerFichero(int fd, char *destino, qint64 n)
{
    qint64 total = 0;
    // Stops early only at end of file; EINTR is retried.
    while (total < n) {
        const ssize_t r = ::read(fd, destino + total, size_t(n - total));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        total += r;
    }
    return total;
}

} // namespace

// Lo que dura una escritura: el volumen abierto y los hilos de compresión.
struct TBackupFileWriter::tEscritura {
    // A pool is built for each write with Hilos threads.
    tEscritura(const QString &nombre, int hilos) : archivo(nombre), taller(hilos, 9, true) {}
    QString archivo;
    tSalida salida;
    tTaller taller;
    // Lets CreateArchive skip reporting a failure that SiguienteVolumen has already recorded.
    bool salidaCerrada = false; // un volumen se cerró y el siguiente no llegó a abrirse
};

void TBackupFileWriter::SetBackupMode(TBackupMode modo)
{
    m_modo = modo;
    // Incremental mode always clears the archive attribute of archived files, because in that mode
    // Admitir only takes files that still have it.
    if (modo == bmIncremental)
        SetArchiveFlag = true;
}

bool TBackupFileWriter::CreateArchive(const QStringList &especificaciones, const QString &archivo)
{
    tOperacion operacion(*this, 0);

    tListado listado;
    // The archive's own path, lowercased, so it is never included even when it matches a
    // specification.
    listado.propio = QFileInfo(archivo).absoluteFilePath().toLower();
    for (const QString &e : especificaciones)
        Expandir(e, listado);
    QList<tFicheroLista> &lista = listado.ficheros;
    Avance(QString());

    for (const tFicheroLista &f : std::as_const(lista)) {
        const qint64 t = TamanoFichero(f.ruta);
        // Files that cannot be stat'ed add nothing to the total.
        if (t > 0)
            m_total += t;
    }
    // Counted before the list file is prepended, so the header's count excludes it.
    const qint32 numeroFicheros = qint32(lista.size());
    std::unique_ptr<QTemporaryFile> temporal;
    if (SaveFileID && m_continuar)
        temporal = GuardarListaFicheros(lista);

    tEscritura e(archivo, Hilos);
    if (m_continuar && !e.salida.AbrirFichero(archivo))
        AnotarEscritura(archivo, e.salida.Errno());
    m_volumen = 1;
    // Encryption starts before the header, so the header itself travels inside the frames; the
    // reader likewise calls Descifrar before reading it.
    if (m_continuar && ClaveCifrado)
        EmpezarCifrado(e);
    if (m_continuar) {
        e.salida.Texto(QByteArray()); // título
        // The total is clamped to fit the 32-bit field.
        e.salida.Entero(qint32(std::min<qint64>(m_total, 0x7fffffff)));
        e.salida.Entero(numeroFicheros);
    }
    for (const tFicheroLista &f : std::as_const(lista)) {
        if (!m_continuar)
            break;
        ArchivarFichero(e, f);
    }

    // Marca final y cierre.
    if (m_continuar && m_error == 0) {
        e.salida.Entero(0);
        e.salida.TerminarCifrado();
    }
    if (!e.salida.Cerrar() && m_error == 0 && !e.salidaCerrada)
        AnotarEscritura(archivo, e.salida.Errno());
    // The temporary list file is deleted only now, after it has been archived.
    temporal.reset();
    return Terminar();
}

// Cabecera cifrada y, desde ella, todo en tramas selladas. Un archivo cifrado
// es siempre de un solo volumen.
void TBackupFileWriter::EmpezarCifrado(tEscritura &e)
{
    if (MaxSize > 0) {
        Anotar(ErrorEscritura, QStringLiteral("Una copia cifrada no se puede repartir en volúmenes."));
        return;
    }
    try {
        tCabeceraCifrada c = NuevaCabeceraCifrada(ParametrosCifrado);
        ClaveCifrado->Sellar(c);
        // The header bytes and the authentication tag are written raw, before the sealer takes
        // over.
        e.salida.EscribirCrudo(c.bytes.constData(), c.bytes.size());
        e.salida.EscribirCrudo(c.etiqueta.constData(), c.etiqueta.size());
        e.salida.Cifrar(std::make_unique<tSelladorTramas>(ClaveCifrado->Llave(c), c));
    } catch (const ErrorVelquin &error) {
        // Failures while building or sealing the header are recorded as write errors, not
        // propagated.
        Anotar(ErrorEscritura, error.Mensaje());
    }
}

// ------------------------------------------------------------ Lista de ficheros

void TBackupFileWriter::Expandir(const QString &especificacion, tListado &listado) const
{
    QString e = especificacion;
    bool recursiva = false;
    const QString recortada = e.trimmed();
    // A trailing " /s", in any case, asks for recursion; it is removed before the path is
    // resolved.
    if (recortada.size() >= 3 && recortada.right(3).compare(QStringLiteral(" /s"), Qt::CaseInsensitive) == 0) {
        recursiva = true;
        e = recortada.left(recortada.size() - 3);
    }
    e = e.trimmed();
    if (e.isEmpty())
        return;
    // The last component is the mask; the rest is the folder to list, taken relative to the
    // working directory.
    const QFileInfo fi(QDir::current().absoluteFilePath(e));
    const QString mascara = fi.fileName();
    const QDir dir(fi.absolutePath());
    if (mascara.isEmpty() || !dir.exists())
        return;
    const QFileInfoList entradas = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : entradas) {
        // The mask is tested on folder names too, so recursion only enters subfolders whose names
        // match it.
        if (!CoincideMascara(f.fileName(), mascara))
            continue;
        if (f.isDir()) {
            // Symbolic links to folders are not followed; the recursive call carries the same mask
            // and " /s".
            if (recursiva && !f.isSymLink())
                Expandir(f.absoluteFilePath() + QLatin1Char('/') + mascara + QStringLiteral(" /s"), listado);
            continue;
        }
        if (!f.isFile() || !Admitir(f.absoluteFilePath(), listado))
            continue; // tuberías, dispositivos, repetidos, excluidos...
        const QString nombre = f.absoluteFilePath().toLower();
        // Lowercased paths make the duplicate check case-insensitive.
        listado.vistos.insert(nombre);
        listado.ficheros.append({f.absoluteFilePath(), nombre});
    }
}

bool TBackupFileWriter::Admitir(const QString &ruta, const tListado &listado) const
{
    const QString nombre = ruta.toLower();
    if (listado.vistos.contains(nombre) || nombre == listado.propio)
        return false;
    if (ExcluirFichero && ExcluirFichero(ruta))
        return false;
    // In incremental mode, only files whose archive attribute is set are taken.
    return m_modo != bmIncremental || TieneAtributoArchivo(ruta);
}

// La lista va en un fichero temporal que se archiva el primero.
std::unique_ptr<QTemporaryFile> TBackupFileWriter::GuardarListaFicheros(QList<tFicheroLista> &lista)
{
    QByteArray texto;
    for (const tFicheroLista &f : std::as_const(lista)) {
        const QFileInfo fi(f.ruta);
        if (!fi.exists())
            continue;
        // One line per file: its name in CP1252, a tab, its DOS date, "=" and its size, ended by
        // CRLF. Files that have vanished since listing are left out.
        texto += ACp1252(f.nombre) + '\t' + QByteArray::number(FechaDos(fi.lastModified())) + '=' +
                 QByteArray::number(fi.size()) + "\r\n";
    }
    auto temporal = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FIDXXXXXX"));
    // On failure the error is recorded and the list is not added, but the temporary file is still
    // returned so it can be removed.
    if (!temporal->open() || temporal->write(texto) != texto.size() || !temporal->flush()) {
        Anotar(ErrorTemporal, temporal->fileName());
        return temporal;
    }
    temporal->close();
    // Prepended so it becomes the archive's first entry, under the kListaFicheros name the reader
    // recognises.
    lista.prepend({temporal->fileName(), kListaFicheros});
    m_total += texto.size();
    return temporal;
}

// ------------------------------------------------------------ Ficheros

int TBackupFileWriter::AbrirFichero(const QString &ruta) const
{
    // AbrirEntrada and CerrarEntrada replace open and close as a pair; a descriptor from one must
    // be closed by the other.
    return AbrirEntrada ? AbrirEntrada(ruta) : ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
}

void TBackupFileWriter::CerrarFichero(int fd) const
{
    if (CerrarEntrada)
        CerrarEntrada(fd);
    else
        ::close(fd);
}

// Entrada de un fichero: nombre, fecha y su sección de datos.
void TBackupFileWriter::ArchivarFichero(tEscritura &e, const tFicheroLista &f)
{
    const bool esLista = f.nombre == kListaFicheros;
    // Files deleted since listing are skipped without writing an entry.
    if (!esLista && !QFileInfo::exists(f.ruta))
        return;
    m_actual = f.ruta;
    // The name is written before the file is opened.
    e.salida.Texto(ACp1252(f.nombre.trimmed()));
    const int fd = AbrirFichero(f.ruta);
    if (fd < 0) {
        Anotar(ErrorLectura, f.ruta);
        return;
    }
    struct stat st {};
    // The size at open time bounds how much is read, so data added after fstat is not archived.
    const qint64 tamano = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    e.salida.Entero(FechaDeFichero(fd));
    e.salida.Escribir(kFirmaEc2);
    EscribirContenido(e, fd, tamano, f.ruta);
    e.taller.Descartar();
    // The section's zero terminator is written only if nothing failed and a volume is open.
    if (m_error == 0 && !e.salidaCerrada)
        e.salida.Entero(0);
    CerrarFichero(fd);
    // The archive attribute is cleared and the file counted only after a clean, uncancelled write;
    // the list file is never counted.
    if (m_error == 0 && m_continuar && !esLista) {
        if (SetArchiveFlag)
            QuitarAtributoArchivo(f.ruta);
        ++m_ficheros;
    }
}

void TBackupFileWriter::EscribirContenido(tEscritura &e, int fd, qint64 quedan, const QString &ruta)
{
    // Each turn tops up the pool, then writes the oldest finished chunk; the loop ends when
    // nothing is queued.
    while (m_continuar) {
        // Lectura adelantada: los hilos comprimen mientras se escribe lo anterior.
        LeerAdelantado(e, fd, quedan, ruta);
        if (!m_continuar || e.taller.Vacio())
            break;
        std::unique_ptr<tTrozo> t = e.taller.Recoger();
        const bool escrito = EscribirTrozo(e, *t, ruta);
        e.taller.Devolver(std::move(t));
        if (!escrito)
            break;
        Avance(ruta);
    }
}

void TBackupFileWriter::LeerAdelantado(tEscritura &e, int fd, qint64 &quedan, const QString &ruta)
{
    while (m_continuar && quedan > 0 && !e.taller.Lleno()) {
        std::unique_ptr<tTrozo> t = e.taller.Nuevo();
        // Example: a file of 2.5 × kTrozo bytes yields chunks of kTrozo, kTrozo and 0.5 × kTrozo.
        const qint64 pedir = std::min<qint64>(quedan, kTrozo);
        t->entrada.resize(pedir);
        const qint64 leidos = LeerFichero(fd, t->entrada.data(), pedir);
        if (leidos < 0)
            Anotar(ErrorLectura, ruta);
        // A short read means the file shrank, so reading it stops there; a failed read records the
        // error and also stops.
        quedan = leidos < pedir ? 0 : quedan - leidos;
        if (leidos <= 0) {
            e.taller.Devolver(std::move(t));
            return;
        }
        t->entrada.resize(leidos);
        t->bytes = leidos;
        e.taller.Enviar(std::move(t));
    }
}

bool TBackupFileWriter::EscribirTrozo(tEscritura &e, const tTrozo &t, const QString &ruta)
{
    if (t.error) {
        Anotar(t.error, ruta);
        return false;
    }
    // Volumen lleno: se cierra la sección y se sigue en el siguiente.
    if (MaxSize > 0 && e.salida.Posicion() >= qint64(MaxSize) - kMargenVolumen) {
        e.salida.Entero(0);
        if (!SiguienteVolumen(e))
            return false;
        e.salida.Escribir(kFirmaEc2);
    }
    // The worker's k is positive for compressed output; otherwise the raw input is stored, and the
    // reader tells the two apart by the sign.
    e.salida.Entero(t.k);
    e.salida.Escribir(t.k > 0 ? t.salida : t.entrada);
    m_procesados += t.bytes;
    if (e.salida.Fallo()) {
        AnotarEscritura(e.archivo, e.salida.Errno());
        return false;
    }
    return true;
}

// Enlace al volumen siguiente, cierre de este y apertura de aquel.
bool TBackupFileWriter::SiguienteVolumen(tEscritura &e)
{
    ++m_volumen;
    // Example: moving to volume 2 writes kSiguienteDisco followed by "002" as a length-prefixed
    // name, the entry the reader takes as a volume link.
    e.salida.Texto(ACp1252(kSiguienteDisco + QStringLiteral("%1").arg(m_volumen, 3, 10, QLatin1Char('0'))));
    // Set before closing so that a failure here, or in the open below, is not reported again by
    // CreateArchive.
    e.salidaCerrada = true;
    if (!e.salida.Cerrar()) {
        AnotarEscritura(e.archivo, e.salida.Errno());
        return false;
    }
    const QString nombre = NombreVolumen(e.archivo, m_volumen);
    if (!e.salida.AbrirFichero(nombre)) {
        AnotarEscritura(nombre, e.salida.Errno());
        return false;
    }
    e.salidaCerrada = false;
    return true;
}

} // namespace velquin
