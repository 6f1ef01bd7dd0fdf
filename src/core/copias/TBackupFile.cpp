/*
 * Shared state and format helpers for the backup archive writer and reader. Creating a tOperacion
 * marks the component busy and resets errors, counters and the volume; destroying it clears the
 * busy flag. While an operation runs, Anotar keeps only the first error and stops the work, Avance
 * reports progress and lets the handler cancel, and Terminar closes it with a final report. Static
 * helpers pack MS-DOS dates and name volumes, a decoder reads legacy LZRW1-KH blocks, and an
 * extended attribute holding modification time and size stands in for the archive bit.
 */
#include "core/copias/TBackupFile.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include <QFile>

#include "core/comun/Avisos.h"

namespace velquin {

namespace {
// Extended attribute name in the "user" namespace.
const char *const kAtributoArchivo = "user.velquin.archivado";
} // namespace

// ======================================================================== Operación

TBackupFile::tOperacion::tOperacion(TBackupFile &componente, quint16 volumen) : m_c(componente)
{
    m_c.m_ocupado = true;
    m_c.m_error = 0;
    m_c.m_errorSistema = 0;
    m_c.m_detalle.clear();
    m_c.m_continuar = true;
    m_c.m_total = m_c.m_procesados = 0;
    m_c.m_ficheros = 0;
    m_c.m_actual.clear();
    m_c.m_volumen = volumen;
}

// Later errors keep the first code and detail but still stop the operation.
void TBackupFile::Anotar(qint32 codigo, const QString &detalle)
{
    if (m_error == 0) {
        m_error = codigo;
        m_detalle = detalle;
    }
    m_continuar = false;
}

void TBackupFile::AnotarEscritura(const QString &archivo, int numeroError)
{
    // m_error is tested before Anotar sets it, so the errno kept belongs to the first error.
    if (m_error == 0)
        m_errorSistema = numeroError;
    Anotar(ErrorEscritura, archivo);
}

// Percent capped at 100, e.g. 3000 of 12000 bytes gives 25; with no total it is 0. The handler
// cancels by setting its flag to false.
void TBackupFile::Avance(const QString &fichero)
{
    bool seguir = true;
    if (OnProgress)
        OnProgress(*this, fichero, m_total > 0 ? int(std::min<qint64>(100, m_procesados * 100 / m_total)) : 0, seguir);
    if (!seguir)
        m_continuar = false;
}

bool TBackupFile::Terminar()
{
    m_actual.clear();
    bool seguir = true;
    if (OnProgress)
        OnProgress(*this, QString(), 100, seguir);
    // Cancelling without an error returns false and reports nothing; the flag from this final
    // progress call is ignored.
    const bool bien = m_error == 0 && m_continuar;
    if (m_error != 0) {
        if (OnError)
            OnError(*this, m_error, TextoError(m_error));
        else
            MostrarAviso(QString(), TextoError(m_error), AvisoError);
    }
    return bien;
}

// ======================================================================== Formato

QString TBackupFile::TextoError(qint32 codigo)
{
    switch (codigo) {
    case ErrorLectura: return QStringLiteral("No se puede leer el fichero");
    case ErrorEscritura: return QStringLiteral("No se puede escribir en el archivo");
    case ErrorCompresion: return QStringLiteral("Error de compresión");
    case ErrorTemporal:
        return QStringLiteral("No se puede crear un fichero temporal para salvar las IDs de los ficheros");
    default: return QString();
    }
}

// Bits: seconds/2 in 0-4, minute 5-10, hour 11-15, day 16-20, month 21-24, year-1980 25-31, so
// 2107 is the last year that fits. E.g. 1980-01-01 00:00:00 gives 65536 + 2097152 = 2162688. Odd
// seconds lose one.
qint32 TBackupFile::FechaDos(const QDateTime &fecha)
{
    QDateTime local = fecha.toLocalTime();
    if (local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    else if (local.date().year() > 2107)
        local = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate d = local.date();
    const QTime t = local.time();
    const quint32 v = quint32(t.second() / 2) | (quint32(t.minute()) << 5) | (quint32(t.hour()) << 11) |
                      (quint32(d.day()) << 16) | (quint32(d.month()) << 21) | (quint32(d.year() - 1980) << 25);
    return qint32(v);
}

QDateTime TBackupFile::DesdeFechaDos(qint32 fecha)
{
    const quint32 v = quint32(fecha);
    const QDate d(int(v >> 25) + 1980, int((v >> 21) & 15), int((v >> 16) & 31));
    const QTime t(int((v >> 11) & 31), int((v >> 5) & 63), int(v & 31) * 2);
    // Fields out of range, such as month 0 in a zero value, give a null QDateTime.
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

QString TBackupFile::NombreVolumen(const QString &archivo, int volumen)
{
    // E.g. "/c/copia.bck" and 2 give "/c/copia.002"; a dot before the last slash is ignored, so
    // "/a.b/copia" gives "/a.b/copia.002".
    const QString cifras = QStringLiteral("%1").arg(volumen, 3, 10, QLatin1Char('0'));
    const int barra = int(archivo.lastIndexOf(QLatin1Char('/')));
    const int punto = int(archivo.lastIndexOf(QLatin1Char('.')));
    if (punto > barra)
        return archivo.left(punto + 1) + cifras;
    return archivo + QLatin1Char('.') + cifras;
}

// ======================================================================== LZRW1-KH

bool DescomprimirLzrw1kh(const unsigned char *entrada, qint64 longitud, QByteArray &salida, qint64 maximo)
{
    salida.clear();
    if (longitud <= 0)
        return true;
    // A first byte of 128 means the block is stored uncompressed; any other value there is not
    // read.
    if (entrada[0] == 128) {
        if (longitud - 1 > maximo)
            return false;
        salida = QByteArray(reinterpret_cast<const char *>(entrada + 1), longitud - 1);
        return true;
    }
    if (longitud < 3)
        return false;
    std::vector<unsigned char> s;
    // Bytes 1-2 form a control word read from its top bit: 0 takes one literal byte, 1 a copy or a
    // run. After 16 items a new word follows.
    quint16 control = quint16((entrada[1] << 8) | entrada[2]);
    int usados = 0;
    qint64 x = 3;
    while (x < longitud) {
        if (usados == 16) {
            if (x + 2 > longitud)
                return false;
            control = quint16((entrada[x] << 8) | entrada[x + 1]);
            x += 2;
            usados = 0;
            if (x >= longitud)
                break;
        }
        const bool copia = (control & 0x8000) != 0;
        control = quint16(control << 1);
        ++usados;
        if (!copia) {
            if (qint64(s.size()) >= maximo)
                return false;
            s.push_back(entrada[x++]);
            continue;
        }
        if (x + 2 > longitud)
            return false;
        const int b0 = entrada[x], b1 = entrada[x + 1];
        // Offset is b0*16 plus the high nibble of b1, length the low nibble plus 3; e.g. b0=0x01,
        // b1=0x25 copy 8 bytes from 18 back. Copying byte by byte lets an overlapping copy repeat
        // a pattern.
        const qint64 desplazamiento = qint64(b0) * 16 + (b1 >> 4);
        if (desplazamiento != 0) {
            const qint64 cuenta = (b1 & 15) + 3;
            if (desplazamiento > qint64(s.size()) || qint64(s.size()) + cuenta > maximo)
                return false;
            for (qint64 i = 0; i < cuenta; ++i)
                s.push_back(s[s.size() - size_t(desplazamiento)]);
            x += 2;
        } else {
            // Offset 0 is a run of b1*256 + third byte + 16 copies of the fourth byte; every
            // branch checks maximo before growing.
            if (x + 4 > longitud)
                return false;
            const qint64 cuenta = qint64(b1) * 256 + entrada[x + 2] + 16;
            if (qint64(s.size()) + cuenta > maximo)
                return false;
            s.insert(s.end(), size_t(cuenta), entrada[x + 3]);
            x += 4;
        }
    }
    salida = QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size()));
    return true;
}

// ======================================================================== Atributo de archivo

namespace {

QByteArray FirmaFichero(const QString &ruta, bool &existe)
{
    struct stat st {};
    existe = ::stat(QFile::encodeName(ruta).constData(), &st) == 0;
    if (!existe)
        return QByteArray();
    // "seconds.nanoseconds:size" of the file's modification time and size; stat follows symlinks.
    return QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qint64(st.st_size));
}

} // namespace

bool TieneAtributoArchivo(const QString &ruta)
{
    bool existe = false;
    const QByteArray firma = FirmaFichero(ruta, existe);
    if (!existe)
        return false;
    char guardada[128];
    const ssize_t n = ::getxattr(QFile::encodeName(ruta).constData(), kAtributoArchivo, guardada, sizeof guardada);
    // With no attribute, or one too big for the buffer or unreadable, the file counts as changed.
    if (n <= 0)
        return true;
    return QByteArray(guardada, int(n)) != firma;
}

bool QuitarAtributoArchivo(const QString &ruta)
{
    bool existe = false;
    const QByteArray firma = FirmaFichero(ruta, existe);
    if (!existe)
        return false;
    // Stores the current signature, so any later change of modification time or size makes
    // TieneAtributoArchivo true again.
    return ::setxattr(QFile::encodeName(ruta).constData(), kAtributoArchivo, firma.constData(), size_t(firma.size()),
                      0) == 0;
}

} // namespace velquin
