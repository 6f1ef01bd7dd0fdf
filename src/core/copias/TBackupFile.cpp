#include "core/copias/TBackupFile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QTemporaryFile>

#include "core/comun/Avisos.h"
#include "core/comun/Cp1252.h"
#include "core/comun/Excepcion.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

constexpr int kTrozo = TBackupFile::kTamanoTrozo;
// Margen que se deja al final de un volumen antes de empezar otro trozo.
constexpr qint32 kMargenVolumen = 16484;
// Límites de lectura: nada en un archivo válido se acerca a ellos.
constexpr qint32 kMaxTitulo = 1 << 20;
constexpr qint32 kMaxNombre = 4096;
constexpr qint32 kMaxBloqueEcs = 1 << 20;

const QByteArray kFirmaEc2("EC2\0", 4);
const QByteArray kFirmaEcs("ECS\0", 4);
const QString kListaFicheros = QStringLiteral("FILE:LIST");
const QString kSiguienteDisco = QStringLiteral("NEXT:DISK");
const char *const kAtributoArchivo = "user.velquin.archivado";

void PonerEntero(char *p, qint32 v)
{
    const quint32 u = quint32(v);
    p[0] = char(u & 0xff);
    p[1] = char((u >> 8) & 0xff);
    p[2] = char((u >> 16) & 0xff);
    p[3] = char((u >> 24) & 0xff);
}

qint32 LeerEntero(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return qint32(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
}

int NivelZlib(TCompressionLevel nivel)
{
    switch (nivel) {
    case clFastest: return 1;
    case clNone: return 0;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
    }
    return 1;
}

// ------------------------------------------------------------ Salida del archivo

class tSalida {
public:
    ~tSalida() { Cerrar(); }

    bool AbrirFichero(const QString &ruta)
    {
        Cerrar();
        m_fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pos = 0;
        m_fallo = m_fd < 0;
        if (m_fallo)
            m_errno = errno;
        return !m_fallo;
    }
    bool AbrirSecuencia(QIODevice *d)
    {
        Cerrar();
        m_dev = d;
        m_pos = 0;
        m_fallo = !d || !d->isWritable();
        return !m_fallo;
    }
    void Escribir(const char *datos, qint64 n)
    {
        if (m_fallo)
            return;
        m_pos += n;
        if (m_buf.size() + n > kBuffer && !Vaciar())
            return;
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
        const bool bien = Vaciar();
        if (m_fd >= 0) {
            if (::close(m_fd) != 0) {
                if (!m_fallo)
                    m_errno = errno;
                m_fallo = true;
            }
            m_fd = -1;
        }
        m_dev = nullptr;
        const bool resultado = bien && !m_fallo;
        m_fallo = false;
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
        if (m_dev) {
            if (m_dev->write(datos, n) != n)
                m_fallo = true;
            return;
        }
        while (n > 0) {
            const ssize_t r = ::write(m_fd, datos, size_t(n));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                m_errno = r < 0 ? errno : ENOSPC;
                m_fallo = true;
                return;
            }
            datos += r;
            n -= r;
        }
    }

    int m_fd = -1;
    QIODevice *m_dev = nullptr;
    QByteArray m_buf;
    qint64 m_pos = 0;
    bool m_fallo = false;
    int m_errno = 0;
};

// ------------------------------------------------------------ Lectura del archivo

class tLector {
public:
    ~tLector() { Cerrar(); }

    bool AbrirFichero(const QString &ruta)
    {
        Cerrar();
        m_fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        return m_fd >= 0;
    }
    bool AbrirSecuencia(QIODevice *d)
    {
        Cerrar();
        m_dev = d;
        return d && d->isReadable();
    }
    void Cerrar()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_dev = nullptr;
        m_ini = m_fin = 0;
    }
    // Lee exactamente n bytes; false si el archivo se acaba antes.
    bool Leer(char *destino, qint64 n)
    {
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

    bool Llenar()
    {
        if (m_buf.size() < size_t(kBuffer))
            m_buf.resize(size_t(kBuffer));
        m_ini = m_fin = 0;
        qint64 r;
        if (m_dev) {
            r = m_dev->read(m_buf.data(), kBuffer);
        } else {
            do
                r = ::read(m_fd, m_buf.data(), size_t(kBuffer));
            while (r < 0 && errno == EINTR);
        }
        if (r <= 0)
            return false;
        m_fin = r;
        return true;
    }

    int m_fd = -1;
    QIODevice *m_dev = nullptr;
    std::vector<char> m_buf;
    qint64 m_ini = 0;
    qint64 m_fin = 0;
};

// ------------------------------------------------------------ Trozos en varios hilos

struct tTrozo {
    QByteArray entrada;   // trozo del fichero, o bloque del archivo
    QByteArray salida;    // bloque comprimido, o trozo descomprimido
    qint32 k = 0;         // tamaño del bloque (negativo: guardado tal cual)
    qint64 bytes = 0;     // bytes del fichero que representa
    bool comprimido = false;
    bool procesar = true; // false: ya está listo (bloque guardado tal cual)
    int error = 0;
    bool listo = false;
};

// Estado de zlib de un hilo: se prepara una vez y se reinicia en cada trozo.
class tZlib {
public:
    explicit tZlib(int nivel) : m_nivel(nivel) {}
    ~tZlib()
    {
        if (m_deflate)
            deflateEnd(&m_zd);
        if (m_inflate)
            inflateEnd(&m_zi);
    }

    void Comprimir(tTrozo &t)
    {
        const auto iniciar = [this](z_streamp z) {
            return deflateInit2(z, m_nivel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        };
        if (!Preparar(m_zd, m_deflate, iniciar, deflateReset, t))
            return;
        const int r = deflate(&m_zd, Z_FINISH);
        if (r == Z_STREAM_END) {
            t.k = qint32(kTrozo - m_zd.avail_out);
            t.salida.resize(t.k);
            t.comprimido = true;
        } else if (r == Z_OK || r == Z_BUF_ERROR) {
            // No cabe: el trozo va tal cual.
            t.k = -qint32(t.entrada.size());
            t.comprimido = false;
        } else {
            t.error = TBackupFile::ErrorCompresion;
        }
    }

    void Descomprimir(tTrozo &t)
    {
        const auto iniciar = [](z_streamp z) { return inflateInit(z); };
        if (!Preparar(m_zi, m_inflate, iniciar, inflateReset, t))
            return;
        const int r = inflate(&m_zi, Z_FINISH);
        if (r != Z_STREAM_END) {
            t.error = TBackupFile::ErrorCompresion;
            return;
        }
        t.salida.resize(kTrozo - m_zi.avail_out);
        t.bytes = t.salida.size();
    }

private:
    // Deja `z` listo para el trozo: la primera vez lo inicia, después lo
    // reinicia; la entrada es el trozo y la salida, kTrozo bytes.
    template <class Iniciar>
    static bool Preparar(z_stream &z, bool &iniciado, Iniciar iniciar, int (*reiniciar)(z_streamp), tTrozo &t)
    {
        if (!iniciado) {
            std::memset(&z, 0, sizeof z);
            if (iniciar(&z) != Z_OK) {
                t.error = TBackupFile::ErrorCompresion;
                return false;
            }
            iniciado = true;
        } else if (reiniciar(&z) != Z_OK) {
            t.error = TBackupFile::ErrorCompresion;
            return false;
        }
        t.salida.resize(kTrozo);
        z.next_in = reinterpret_cast<Bytef *>(t.entrada.data());
        z.avail_in = uInt(t.entrada.size());
        z.next_out = reinterpret_cast<Bytef *>(t.salida.data());
        z.avail_out = uInt(kTrozo);
        return true;
    }

    int m_nivel;
    z_stream m_zd{};
    z_stream m_zi{};
    bool m_deflate = false;
    bool m_inflate = false;
};

// Cola ordenada: los trozos se reparten entre los hilos y se recogen en el
// orden en que se enviaron. Con un hilo todo se hace en el que llama.
class tTaller {
public:
    tTaller(int hilos, int nivel, bool comprimir) : m_comprimir(comprimir), m_nivel(nivel)
    {
        if (hilos <= 0)
            hilos = int(std::max(1u, std::thread::hardware_concurrency()));
        m_limite = hilos * 4;
        if (hilos == 1) {
            m_local = std::make_unique<tZlib>(nivel);
            return;
        }
        for (int i = 0; i < hilos; ++i)
            m_hilos.emplace_back([this] { Trabajar(); });
    }
    ~tTaller()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_parar = true;
        }
        m_cvTrabajo.notify_all();
        for (std::thread &h : m_hilos)
            h.join();
    }

    bool Lleno() const { return int(m_enCurso.size()) >= m_limite; }
    bool Vacio() const { return m_enCurso.empty(); }

    std::unique_ptr<tTrozo> Nuevo()
    {
        std::unique_ptr<tTrozo> t;
        if (!m_libres.empty()) {
            t = std::move(m_libres.back());
            m_libres.pop_back();
        } else {
            t = std::make_unique<tTrozo>();
        }
        t->k = 0;
        t->bytes = 0;
        t->comprimido = false;
        t->procesar = true;
        t->error = 0;
        t->listo = false;
        return t;
    }

    void Enviar(std::unique_ptr<tTrozo> t)
    {
        tTrozo *p = t.get();
        if (!p->procesar || m_local) {
            if (p->procesar)
                Procesar(*m_local, *p);
            p->listo = true;
            m_enCurso.push_back(std::move(t));
            return;
        }
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_enCurso.push_back(std::move(t));
            m_cola.push_back(p);
        }
        m_cvTrabajo.notify_one();
    }

    // El trozo más antiguo, cuando está listo.
    std::unique_ptr<tTrozo> Recoger()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cvListo.wait(l, [this] { return m_enCurso.front()->listo; });
        std::unique_ptr<tTrozo> t = std::move(m_enCurso.front());
        m_enCurso.pop_front();
        return t;
    }

    void Devolver(std::unique_ptr<tTrozo> t)
    {
        if (t)
            m_libres.push_back(std::move(t));
    }

    // Abandona lo pendiente (cancelación o error).
    void Descartar()
    {
        while (!m_enCurso.empty())
            Devolver(Recoger());
    }

private:
    void Procesar(tZlib &z, tTrozo &t)
    {
        if (m_comprimir)
            z.Comprimir(t);
        else
            z.Descomprimir(t);
    }

    void Trabajar()
    {
        tZlib z(m_nivel);
        for (;;) {
            tTrozo *t = nullptr;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_cvTrabajo.wait(l, [this] { return m_parar || !m_cola.empty(); });
                if (m_cola.empty())
                    return;
                t = m_cola.front();
                m_cola.pop_front();
            }
            Procesar(z, *t);
            {
                std::lock_guard<std::mutex> l(m_mutex);
                t->listo = true;
            }
            m_cvListo.notify_all();
        }
    }

    bool m_comprimir;
    int m_nivel;
    int m_limite = 4;
    std::unique_ptr<tZlib> m_local;
    std::vector<std::thread> m_hilos;
    std::mutex m_mutex;
    std::condition_variable m_cvTrabajo;
    std::condition_variable m_cvListo;
    std::deque<tTrozo *> m_cola;
    std::deque<std::unique_ptr<tTrozo>> m_enCurso;
    std::vector<std::unique_ptr<tTrozo>> m_libres;
    bool m_parar = false;
};

// ------------------------------------------------------------ Ficheros

struct tFicheroLista {
    QString ruta;    // ruta real para abrirlo
    QString nombre;  // nombre guardado: ruta completa en minúsculas
};

bool EsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Ruta de destino de un nombre guardado; vacía (con el motivo) si el nombre
// llevaría fuera de la carpeta.
QString RutaDestino(const QString &nombre, const QString &carpeta, bool rutaCompleta, QString &motivo)
{
    for (QChar c : nombre)
        if (EsControl(c)) {
            motivo = QStringLiteral("contiene caracteres de control");
            return QString();
        }
    QString normal = nombre;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList partes = normal.split(QLatin1Char('/'));
    if (partes.contains(QStringLiteral(".."))) {
        motivo = QStringLiteral("contiene \"..\"");
        return QString();
    }
    QStringList relativa;
    if (rutaCompleta) {
        QString resto = nombre.mid(3);
        resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (const QString &p : resto.split(QLatin1Char('/')))
            if (!p.isEmpty() && p != QStringLiteral("."))
                relativa << p;
        if (relativa.isEmpty() || normal.endsWith(QLatin1Char('/'))) {
            motivo = QStringLiteral("no tiene nombre de fichero");
            return QString();
        }
    } else {
        const QString fichero = partes.last();
        if (fichero.isEmpty() || fichero == QStringLiteral(".")) {
            motivo = QStringLiteral("no tiene nombre de fichero");
            return QString();
        }
        relativa << fichero;
    }
    const QString ruta = QDir::cleanPath(carpeta + QLatin1Char('/') + relativa.join(QLatin1Char('/')));
    if (!ruta.startsWith(carpeta + QLatin1Char('/'))) {
        motivo = QStringLiteral("queda fuera de la carpeta de destino");
        return QString();
    }
    return ruta;
}

// true cuando la ruta queda dentro de la carpeta (sin salir por "..").
bool DentroDe(const QString &ruta, const QString &carpeta)
{
    return QDir::cleanPath(ruta).startsWith(carpeta + QLatin1Char('/'));
}

qint64 TamanoFichero(const QString &ruta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0)
        return -1;
    return st.st_size;
}

qint32 FechaDeFichero(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return TBackupFile::FechaDos(QDateTime::currentDateTime());
    return TBackupFile::FechaDos(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec));
}

qint32 FechaDeRuta(const QString &ruta, bool &existe)
{
    struct stat st {};
    existe = ::stat(QFile::encodeName(ruta).constData(), &st) == 0;
    return existe ? TBackupFile::FechaDos(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)) : 0;
}

void FijarFecha(int fd, qint32 fa)
{
    const QDateTime f = TBackupFile::DesdeFechaDos(fa);
    if (!f.isValid())
        return;
    timespec tiempos[2];
    tiempos[0].tv_sec = tiempos[1].tv_sec = time_t(f.toSecsSinceEpoch());
    tiempos[0].tv_nsec = tiempos[1].tv_nsec = 0;
    ::futimens(fd, tiempos);
}

bool EscribirTodo(int fd, const char *datos, qint64 n)
{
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

// Lee del fichero lo que pida n (menos solo al final); -1 si falla.
qint64 LeerFichero(int fd, char *destino, qint64 n)
{
    qint64 total = 0;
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

// ======================================================================== Estado

// Una operación en curso: el componente queda ocupado y empieza sin error, sin
// contadores y en el volumen dado.
struct TBackupFile::Estado {
    TBackupFile &c;
    Estado(TBackupFile &componente, quint16 volumen) : c(componente)
    {
        c.m_ocupado = true;
        c.m_error = 0;
        c.m_errorSistema = 0;
        c.m_detalle.clear();
        c.m_continuar = true;
        c.m_total = c.m_procesados = 0;
        c.m_ficheros = 0;
        c.m_actual.clear();
        c.m_volumen = volumen;
    }
    ~Estado() { c.m_ocupado = false; }
};

void TBackupFile::SetBackupMode(TBackupMode modo)
{
    m_modo = modo;
    if (modo == bmIncremental)
        SetArchiveFlag = true;
}

QString TBackupFile::TextoError(qint32 codigo)
{
    switch (codigo) {
    case ErrorLectura: return QStringLiteral("No se puede leer el fichero");
    case ErrorEscritura: return QStringLiteral("No se puede escribir en el archivo");
    case ErrorCompresion: return QStringLiteral("Error de compresión");
    case ErrorTemporal: return QStringLiteral("No se puede crear un fichero temporal para salvar las IDs de los ficheros");
    default: return QString();
    }
}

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
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

QString TBackupFile::NombreVolumen(const QString &archivo, int volumen)
{
    const QString cifras = QStringLiteral("%1").arg(volumen, 3, 10, QLatin1Char('0'));
    const int barra = int(archivo.lastIndexOf(QLatin1Char('/')));
    const int punto = int(archivo.lastIndexOf(QLatin1Char('.')));
    if (punto > barra)
        return archivo.left(punto + 1) + cifras;
    return archivo + QLatin1Char('.') + cifras;
}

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
    if (m_error == 0)
        m_errorSistema = numeroError;
    Anotar(ErrorEscritura, archivo);
}

void TBackupFile::Informar()
{
    if (m_error == 0)
        return;
    if (OnError)
        OnError(*this, m_error, TextoError(m_error));
    else
        MostrarAviso(QString(), TextoError(m_error), AvisoError);
}

// ======================================================================== Escritura

bool TBackupFile::CreateArchive(const QStringList &especificaciones, const QString &archivo)
{
    Estado estado(*this, 0);

    const bool secuencia = archivo == kNombreStream;
    const QString propio = secuencia ? QString() : QFileInfo(archivo).absoluteFilePath().toLower();

    // 1. Lista de ficheros.
    QList<tFicheroLista> lista;
    QSet<QString> vistos;
    std::function<void(const QString &)> expandir = [&](const QString &especificacion) {
        QString e = especificacion;
        bool recursiva = false;
        const QString recortada = e.trimmed();
        if (recortada.size() >= 3 && recortada.right(3).compare(QStringLiteral(" /s"), Qt::CaseInsensitive) == 0) {
            recursiva = true;
            e = recortada.left(recortada.size() - 3);
        }
        e = e.trimmed();
        if (e.isEmpty())
            return;
        const QFileInfo fi(QDir::current().absoluteFilePath(e));
        const QString mascara = fi.fileName();
        const QDir dir(fi.absolutePath());
        if (mascara.isEmpty() || !dir.exists())
            return;
        const QFileInfoList entradas =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &f : entradas) {
            if (!CoincideMascara(f.fileName(), mascara))
                continue;
            if (f.isDir()) {
                if (recursiva && !f.isSymLink())
                    expandir(f.absoluteFilePath() + QLatin1Char('/') + mascara + QStringLiteral(" /s"));
                continue;
            }
            if (!f.isFile())
                continue; // tuberías, dispositivos...
            const QString nombre = f.absoluteFilePath().toLower();
            if (vistos.contains(nombre) || nombre == propio)
                continue;
            if (ExcluirFichero && ExcluirFichero(f.absoluteFilePath()))
                continue;
            if (m_modo == bmIncremental && !TieneAtributoArchivo(f.absoluteFilePath()))
                continue;
            vistos.insert(nombre);
            lista.append({f.absoluteFilePath(), nombre});
        }
    };
    for (const QString &e : especificaciones)
        expandir(e);

    bool continuar = true;
    if (OnProgress)
        OnProgress(*this, QString(), 0, continuar);
    if (!continuar)
        m_continuar = false;

    // 2. Total y lista de ficheros con fechas y tamaños.
    for (const tFicheroLista &f : std::as_const(lista)) {
        const qint64 t = TamanoFichero(f.ruta);
        if (t > 0)
            m_total += t;
    }
    std::unique_ptr<QTemporaryFile> temporal;
    if (SaveFileID && m_continuar) {
        QByteArray texto;
        for (const tFicheroLista &f : std::as_const(lista)) {
            const QFileInfo fi(f.ruta);
            if (!fi.exists())
                continue;
            texto += ACp1252(f.nombre) + '\t' +
                     QByteArray::number(FechaDos(fi.lastModified())) + '=' + QByteArray::number(fi.size()) + "\r\n";
        }
        temporal = std::make_unique<QTemporaryFile>(
            (CarpetaTemporal.isEmpty() ? QDir::tempPath() : CarpetaTemporal) + QStringLiteral("/FIDXXXXXX"));
        if (!temporal->open() || temporal->write(texto) != texto.size() || !temporal->flush()) {
            Anotar(ErrorTemporal, temporal->fileName());
        } else {
            temporal->close();
            lista.prepend({temporal->fileName(), kListaFicheros});
            m_total += texto.size();
        }
    }

    // 3. Archivo y cabecera.
    tSalida salida;
    if (m_continuar) {
        const bool abierto = secuencia ? salida.AbrirSecuencia(StreamEscritura) : salida.AbrirFichero(archivo);
        if (!abierto)
            AnotarEscritura(archivo, salida.Errno());
    }
    m_volumen = 1;
    if (m_continuar) {
        salida.Texto(ACp1252(BackupTitle));
        salida.Entero(qint32(std::min<qint64>(m_total, 0x7fffffff)));
        salida.Entero(qint32(lista.size() - (temporal && !lista.isEmpty() && lista.first().nombre == kListaFicheros)));
    }

    // 4. Ficheros.
    tTaller taller(Hilos, NivelZlib(CompressionLevel), true);
    const auto abrir = [this](const QString &ruta) {
        return AbrirEntrada ? AbrirEntrada(ruta)
                            : ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    };
    const auto cerrar = [this](int fd) {
        if (CerrarEntrada)
            CerrarEntrada(fd);
        else
            ::close(fd);
    };
    // Pasa al volumen siguiente: enlace, cierre, disco nuevo y volumen abierto.
    bool salidaCerrada = false;
    const auto siguienteVolumen = [&]() {
        ++m_volumen;
        salida.Texto(ACp1252(kSiguienteDisco + QStringLiteral("%1").arg(m_volumen, 3, 10, QLatin1Char('0'))));
        salidaCerrada = true;
        if (!salida.Cerrar()) {
            AnotarEscritura(archivo, salida.Errno());
            return false;
        }
        bool seguir = true;
        if (OnNeedDisk)
            OnNeedDisk(*this, m_volumen, seguir);
        else
            seguir = PedirConfirmacion(QString(),
                                       QStringLiteral("Por favor, inserte el disco %1 y pulse OK para continuar.")
                                           .arg(m_volumen),
                                       false, BotonesAceptarCancelar, AvisoInformacion);
        if (!seguir) {
            m_continuar = false;
            return false;
        }
        const QString nombre = NombreVolumen(archivo, m_volumen);
        if (secuencia || !salida.AbrirFichero(nombre)) {
            AnotarEscritura(nombre, salida.Errno());
            return false;
        }
        salidaCerrada = false;
        return true;
    };

    for (const tFicheroLista &f : std::as_const(lista)) {
        if (!m_continuar)
            break;
        const bool esLista = f.nombre == kListaFicheros;
        if (!esLista && !QFileInfo::exists(f.ruta))
            continue;
        m_actual = f.ruta;
        salida.Texto(ACp1252(f.nombre.trimmed()));
        const int fd = abrir(f.ruta);
        if (fd < 0) {
            Anotar(ErrorLectura, f.ruta);
            break;
        }
        struct stat st {};
        qint64 quedan = ::fstat(fd, &st) == 0 ? st.st_size : 0;
        salida.Entero(FechaDeFichero(fd));
        salida.Escribir(kFirmaEc2);
        while (m_continuar) {
            // Lectura adelantada: los hilos comprimen mientras se escribe lo anterior.
            while (m_continuar && quedan > 0 && !taller.Lleno()) {
                std::unique_ptr<tTrozo> t = taller.Nuevo();
                const qint64 pedir = std::min<qint64>(quedan, kTrozo);
                t->entrada.resize(pedir);
                const qint64 leidos = LeerFichero(fd, t->entrada.data(), pedir);
                if (leidos < 0)
                    Anotar(ErrorLectura, f.ruta);
                quedan = leidos < pedir ? 0 : quedan - leidos;
                if (leidos <= 0) {
                    taller.Devolver(std::move(t));
                    break;
                }
                t->entrada.resize(leidos);
                t->bytes = leidos;
                taller.Enviar(std::move(t));
            }
            if (!m_continuar || taller.Vacio())
                break;
            std::unique_ptr<tTrozo> t = taller.Recoger();
            if (t->error) {
                Anotar(t->error, f.ruta);
                taller.Devolver(std::move(t));
                break;
            }
            // Volumen lleno: se cierra la sección y se sigue en el siguiente.
            if (MaxSize > 0 && salida.Posicion() >= qint64(MaxSize) - kMargenVolumen) {
                salida.Entero(0);
                if (!siguienteVolumen()) {
                    taller.Devolver(std::move(t));
                    break;
                }
                salida.Escribir(kFirmaEc2);
            }
            salida.Entero(t->k);
            salida.Escribir(t->k > 0 ? t->salida : t->entrada);
            m_procesados += t->bytes;
            taller.Devolver(std::move(t));
            if (salida.Fallo()) {
                AnotarEscritura(archivo, salida.Errno());
                break;
            }
            bool seguir = true;
            if (OnProgress)
                OnProgress(*this, f.ruta,
                           m_total > 0 ? int(std::min<qint64>(100, m_procesados * 100 / m_total)) : 0, seguir);
            if (!seguir)
                m_continuar = false;
        }
        taller.Descartar();
        if (m_error == 0 && !salidaCerrada)
            salida.Entero(0);
        cerrar(fd);
        if (m_error == 0 && m_continuar && !esLista) {
            if (SetArchiveFlag)
                QuitarAtributoArchivo(f.ruta);
            ++m_ficheros;
        }
    }

    // 6-7. Marca final, cierre y fin.
    if (m_continuar && m_error == 0)
        salida.Entero(0);
    if (!salida.Cerrar() && m_error == 0 && !salidaCerrada)
        AnotarEscritura(archivo, salida.Errno());
    temporal.reset();
    m_actual.clear();
    bool seguir = true;
    if (OnProgress)
        OnProgress(*this, QString(), 100, seguir);
    const bool bien = m_error == 0 && m_continuar;
    Informar();
    return bien;
}

// ======================================================================== Lectura

bool TBackupFile::ExtractArchive(const QString &archivo, const QString &destino)
{
    return Leer(archivo, destino, false, nullptr);
}

bool TBackupFile::CheckArchive(const QString &archivo, QList<tEntradaArchivo> *entradas)
{
    return Leer(archivo, QString(), true, entradas);
}

bool TBackupFile::Leer(const QString &archivo, const QString &destino, bool soloComprobar,
                       QList<tEntradaArchivo> *entradas)
{
    const bool secuencia = archivo == kNombreStream;
    if (!secuencia && !QFileInfo(archivo).isFile())
        return false;
    Estado estado(*this, 1);
    if (entradas)
        entradas->clear();

    QString carpeta;
    if (!soloComprobar) {
        carpeta = QDir::cleanPath(QDir::current().absoluteFilePath(destino.isEmpty() ? QStringLiteral(".") : destino));
        if (carpeta == QStringLiteral("/"))
            carpeta.clear(); // "/" + "/" + nombre
    }

    tLector lector;
    const bool abierto = secuencia ? lector.AbrirSecuencia(StreamLectura) : lector.AbrirFichero(archivo);
    qint32 longitud = 0;
    QByteArray titulo;
    qint32 total = 0, numero = 0;
    if (!abierto || !lector.Entero(longitud) || longitud < 0 || longitud > kMaxTitulo || !lector.Leer(titulo, longitud) ||
        !lector.Entero(total) || !lector.Entero(numero))
        throw ErrorVelquin(QStringLiteral("No se puede leer del archivo"));
    m_total = std::max<qint32>(0, total);

    tTaller taller(Hilos, 0, false);
    QString nombreArchivo = archivo;

    // Destino en curso: sigue abierto si el fichero continúa en otro volumen.
    int fdDestino = -1;
    qint32 fechaDestino = 0;
    bool destinoEnCurso = false;   // hay un fichero a medias (restaurado, comprobado o saltado)
    bool destinoRestaura = false;  // ese fichero se está escribiendo (o comprobando)
    bool destinoEsLista = false;
    qint64 bytesEntrada = 0;
    const auto cerrarDestino = [&](bool completo) {
        bool bien = completo;
        if (fdDestino >= 0) {
            if (completo)
                FijarFecha(fdDestino, fechaDestino);
            if (::close(fdDestino) != 0 && completo) {
                Anotar(ErrorLectura, m_actual);
                bien = false;
            }
        }
        if (entradas && destinoEnCurso && !entradas->isEmpty())
            entradas->last().bytes = bytesEntrada;
        if (bien && destinoEnCurso && destinoRestaura && !destinoEsLista)
            ++m_ficheros;
        fdDestino = -1;
        destinoEnCurso = destinoRestaura = destinoEsLista = false;
    };
    const auto progreso = [&](const QString &nombre) {
        bool seguir = true;
        if (OnProgress)
            OnProgress(*this, nombre, m_total > 0 ? int(std::min<qint64>(100, m_procesados * 100 / m_total)) : 0, seguir);
        if (!seguir)
            m_continuar = false;
    };
    const auto escribir = [&](const QByteArray &datos) {
        bytesEntrada += datos.size();
        if (fdDestino >= 0 && !EscribirTodo(fdDestino, datos.constData(), datos.size())) {
            Anotar(ErrorLectura, QStringLiteral("No se puede escribir el fichero \"%1\".").arg(m_actual));
            return;
        }
        m_procesados += datos.size();
        progreso(m_actual);
    };

    // Una sección de datos: al restaurar (o comprobar) se descomprime; si no, se pasa por encima.
    const auto seccion = [&](bool descomprimir) {
        QByteArray firma;
        if (!lector.Leer(firma, 4)) {
            Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
            return;
        }
        if (firma == kFirmaEc2) {
            for (;;) {
                bool fin = !m_continuar;
                qint32 k = 0;
                if (!fin) {
                    if (!lector.Entero(k)) {
                        Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                        fin = true;
                    } else if (k == 0) {
                        fin = true;
                    } else if (k < -kTrozo || k > kTrozo) {
                        Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
                        fin = true;
                    }
                }
                if (!fin) {
                    const qint64 n = k > 0 ? k : -qint64(k);
                    if (!descomprimir) {
                        if (!lector.Saltar(n))
                            Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                        continue;
                    }
                    std::unique_ptr<tTrozo> t = taller.Nuevo();
                    if (!lector.Leer(t->entrada, n)) {
                        Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                        taller.Devolver(std::move(t));
                        fin = true;
                    } else {
                        if (k < 0) {
                            t->procesar = false;
                            std::swap(t->entrada, t->salida);
                            t->bytes = n;
                        }
                        taller.Enviar(std::move(t));
                    }
                }
                // Se escribe en orden lo que ya está listo (todo al acabar la sección).
                while (!taller.Vacio() && (fin || taller.Lleno())) {
                    std::unique_ptr<tTrozo> t = taller.Recoger();
                    if (m_continuar) {
                        if (t->error)
                            Anotar(t->error, m_actual);
                        else
                            escribir(t->salida);
                    }
                    taller.Devolver(std::move(t));
                }
                if (fin)
                    break;
            }
            return;
        }
        if (firma == kFirmaEcs) {
            qint32 resto = 0;
            if (!lector.Entero(resto)) {
                Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                return;
            }
            QByteArray bloque, salidaBloque;
            while (m_continuar && resto > 0) {
                qint32 l = 0;
                if (!lector.Entero(l) || l <= 0 || l > kMaxBloqueEcs || qint64(l) + 4 > resto) {
                    Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
                    return;
                }
                resto -= l + 4;
                if (!descomprimir) {
                    if (!lector.Saltar(l))
                        Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                    continue;
                }
                if (!lector.Leer(bloque, l) ||
                    !DescomprimirLzrw1kh(reinterpret_cast<const unsigned char *>(bloque.constData()), l, salidaBloque)) {
                    Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
                    return;
                }
                escribir(salidaBloque);
            }
            return;
        }
        if (descomprimir) {
            Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
            return;
        }
        throw ErrorVelquin(QStringLiteral("Tipo de archivo no válido"));
    };

    try {
        while (m_continuar) {
            qint32 n = 0;
            if (!lector.Entero(n)) {
                Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                break;
            }
            if (n == 0)
                break;
            if (n < 0 || n > kMaxNombre) {
                Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
                break;
            }
            QByteArray bytesNombre;
            if (!lector.Leer(bytesNombre, n)) {
                Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                break;
            }
            const QString nombre = DesdeCp1252(bytesNombre);

            // Enlace con el volumen siguiente: el fichero a medias sigue allí.
            if (n == 12 && nombre.startsWith(kSiguienteDisco)) {
                bool esNumero = false;
                const int numeroDisco = nombre.mid(kSiguienteDisco.size()).toInt(&esNumero);
                if (!esNumero || numeroDisco < 2 || secuencia) {
                    Anotar(ErrorLectura, QStringLiteral("El archivo está dañado."));
                    break;
                }
                lector.Cerrar();
                m_volumen = quint16(numeroDisco);
                nombreArchivo = NombreVolumen(archivo, numeroDisco);
                bool seguir = true;
                do {
                    if (OnNeedDisk)
                        OnNeedDisk(*this, m_volumen, seguir);
                    else
                        seguir = PedirConfirmacion(
                            QString(),
                            QStringLiteral("Por favor, inserte el disco %1 y pulse OK para continuar.").arg(numeroDisco),
                            false, BotonesAceptarCancelar, AvisoInformacion);
                } while (seguir && !QFileInfo::exists(nombreArchivo));
                if (!seguir) {
                    m_continuar = false;
                    break;
                }
                if (!lector.AbrirFichero(nombreArchivo)) {
                    Anotar(ErrorLectura, nombreArchivo);
                    break;
                }
                seccion(destinoEnCurso && destinoRestaura);
                continue;
            }

            cerrarDestino(true);
            if (!m_continuar)
                break;
            qint32 fa = 0;
            if (!lector.Entero(fa)) {
                Anotar(ErrorLectura, QStringLiteral("El archivo está incompleto."));
                break;
            }
            bytesEntrada = 0;
            const bool esLista = nombre == kListaFicheros;
            if (entradas)
                entradas->append({nombre, fa, 0, esLista});
            if (soloComprobar || esLista) {
                m_actual = nombre;
                destinoEnCurso = true;
                destinoRestaura = soloComprobar;
                destinoEsLista = esLista;
                seccion(soloComprobar);
                continue;
            }
            QString motivo;
            QString destinoFichero = RutaDestino(nombre, carpeta, RestoreFullPath, motivo);
            if (destinoFichero.isEmpty()) {
                Anotar(ErrorLectura, QStringLiteral("El nombre \"%1\" del archivo no es válido: %2.").arg(nombre, motivo));
                break;
            }
            bool existe = false;
            const qint32 faDestino = FechaDeRuta(destinoFichero, existe);
            bool restaurar = true;
            switch (RestoreMode) {
            case rmAll: restaurar = true; break;
            case rmNoOverwrite: restaurar = !existe; break;
            case rmNewer: restaurar = !existe || quint32(faDestino) < quint32(fa); break;
            case rmExisting: restaurar = existe; break;
            case rmExistingNewer: restaurar = existe && quint32(faDestino) < quint32(fa); break;
            }
            if (OnRestoreFile)
                OnRestoreFile(*this, destinoFichero, fa, restaurar);
            m_actual = destinoFichero;
            destinoEnCurso = true;
            destinoRestaura = false;
            if (restaurar) {
                destinoFichero = QDir::cleanPath(destinoFichero);
                if (!DentroDe(destinoFichero, carpeta)) {
                    Anotar(ErrorLectura,
                           QStringLiteral("El fichero \"%1\" queda fuera de la carpeta de destino.").arg(destinoFichero));
                    break;
                }
                const QString padre = QFileInfo(destinoFichero).absolutePath();
                if (!QDir().mkpath(padre) || !QFileInfo(padre).isDir()) {
                    Anotar(ErrorLectura, destinoFichero);
                    break;
                }
                fdDestino = ::open(QFile::encodeName(destinoFichero).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fdDestino < 0) {
                    Anotar(ErrorLectura, destinoFichero);
                    break;
                }
                fechaDestino = fa;
                destinoRestaura = true;
            }
            seccion(restaurar);
        }
        cerrarDestino(m_continuar && m_error == 0);
    } catch (...) {
        cerrarDestino(false);
        throw;
    }

    lector.Cerrar();
    m_actual.clear();
    bool seguir = true;
    if (OnProgress)
        OnProgress(*this, QString(), 100, seguir);
    const bool bien = m_error == 0 && m_continuar;
    Informar();
    return bien;
}

// ======================================================================== LZRW1-KH

bool DescomprimirLzrw1kh(const unsigned char *entrada, qint64 longitud, QByteArray &salida, qint64 maximo)
{
    salida.clear();
    if (longitud <= 0)
        return true;
    if (entrada[0] == 128) {
        if (longitud - 1 > maximo)
            return false;
        salida = QByteArray(reinterpret_cast<const char *>(entrada + 1), longitud - 1);
        return true;
    }
    if (longitud < 3)
        return false;
    std::vector<unsigned char> s;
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
        const qint64 desplazamiento = qint64(b0) * 16 + (b1 >> 4);
        if (desplazamiento != 0) {
            const qint64 cuenta = (b1 & 15) + 3;
            if (desplazamiento > qint64(s.size()) || qint64(s.size()) + cuenta > maximo)
                return false;
            for (qint64 i = 0; i < cuenta; ++i)
                s.push_back(s[s.size() - size_t(desplazamiento)]);
            x += 2;
        } else {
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
    return ::setxattr(QFile::encodeName(ruta).constData(), kAtributoArchivo, firma.constData(), size_t(firma.size()),
                      0) == 0;
}

} // namespace velquin
