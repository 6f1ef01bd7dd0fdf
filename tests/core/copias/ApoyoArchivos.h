/*
 * Helpers for the backup-archive tests: seeded generators of known file contents, small file
 * utilities, a guard that caps file size, and a reader and a builder for the unencrypted archive
 * layout that work apart from the component under test. LectorCrudo and ArchivoAMano share one
 * encoding: 32-bit little-endian integers, length-prefixed names, and sections made of a 4-byte
 * signature followed by length-prefixed blocks and ended by a zero length. LeerArchivoCrudo drives
 * LectorCrudo over a whole buffer and fills ArchivoLeido, while ArchivoAMano emits such buffers
 * byte by byte.
 */
#pragma once
// Apoyo de las pruebas del archivo de copias: ficheros de contenido conocido,
// un lector independiente del formato y un constructor de archivos a mano.
#include <csignal>
#include <sys/resource.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <ostream>
#include <zlib.h>

// Textos legibles en los mensajes de GoogleTest.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}
// Shows a list as its items joined with commas inside brackets, e.g. [azar.dat, texto.dat].
inline void PrintTo(const QStringList &lista, std::ostream *os)
{
    *os << '[' << lista.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace velquin::pruebas {

// Mientras vive, ningún fichero del proceso puede pasar de `bytes` (el intento
// falla con EFBIG en vez de la señal SIGXFSZ).
class LimiteTamanoFicheros {
public:
    // SIGXFSZ is set to ignored before the cap is lowered, and the old handler is kept in m_senal;
    // only the soft limit rlim_cur changes, while the hard limit stays as read.
    explicit LimiteTamanoFicheros(rlim_t bytes) : m_senal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_antes);
        rlimit poco = m_antes;
        poco.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &poco);
    }
    // Undoes the constructor in reverse order: the limit comes back before the handler, so the
    // signal is never restored while the cap is still low.
    ~LimiteTamanoFicheros()
    {
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_senal);
    }
    LimiteTamanoFicheros(const LimiteTamanoFicheros &) = delete;
    LimiteTamanoFicheros &operator=(const LimiteTamanoFicheros &) = delete;

private:
    rlimit m_antes{};
    void (*m_senal)(int);
};

// The same n and seed always give the same bytes, each from 0 to 255, so tests regenerate expected
// contents instead of storing them.
inline QByteArray BytesAleatorios(qint64 n, quint32 semilla)
{
    QRandomGenerator g(semilla);
    QByteArray b(n, '\0');
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// Texto repetitivo con algo de variación: se comprime bien, pero no a nada.
inline QByteArray TextoComprimible(qint64 n, quint32 semilla)
{
    QRandomGenerator g(semilla);
    QByteArray b;
    b.reserve(n);
    // Whole records are appended until at least n bytes exist, and truncate then cuts the last
    // one; n of 0 returns an empty array.
    while (b.size() < n)
        b += QByteArray("Apunte ") + QByteArray::number(g.bounded(100000)) + " de la cuenta " +
             QByteArray::number(g.bounded(40)) + ";";
    b.truncate(n);
    return b;
}

inline bool EscribirFichero(const QString &ruta, const QByteArray &datos)
{
    // Parent folders are created first so nested paths work inside a fresh temporary folder; the
    // result is true only if the file opened and every byte was written.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

inline QByteArray LeerFichero(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ficheros (rutas relativas) que hay bajo una carpeta.
inline QStringList FicherosBajo(const QString &carpeta)
{
    QStringList r;
    QDir raiz(carpeta);
    // The std::function lets the lambda call itself; folders are descended rather than listed, so
    // empty ones leave no trace, and each level is sorted by name, giving paths like sub/x.dat.
    std::function<void(const QString &)> recorrer = [&](const QString &c) {
        for (const QFileInfo &f : QDir(c).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            if (f.isDir())
                recorrer(f.absoluteFilePath());
            else
                r << raiz.relativeFilePath(f.absoluteFilePath());
        }
    };
    recorrer(carpeta);
    return r;
}

// Lectura del formato hecha aparte del componente.
struct BloqueLeido {
    // Positive k is the compressed length, and negative k marks a block stored as is with length
    // -k; zero is never kept, because it ends a section.
    qint32 k = 0;
    QByteArray datos; // tal como está en el archivo
    QByteArray Trozo() const
    {
        if (k < 0)
            return datos;
        // Inflates into a fixed 65536-byte buffer; any zlib failure, including output larger than
        // that buffer, yields the marker <mal>, so a comparison fails instead of throwing.
        QByteArray s(65536, '\0');
        uLongf n = uLongf(s.size());
        if (uncompress(reinterpret_cast<Bytef *>(s.data()), &n, reinterpret_cast<const Bytef *>(datos.constData()),
                       uLong(datos.size())) != Z_OK)
            return QByteArray("<mal>");
        s.truncate(qsizetype(n));
        return s;
    }
};

struct EntradaLeida {
    QByteArray nombre;
    qint32 fecha = 0;
    bool enlace = false;          // "NEXT:DISKnnn" (sin fecha ni datos)
    QByteArray firma;
    QList<BloqueLeido> bloques;
};

struct ArchivoLeido {
    bool bien = false;
    bool cabecera = true;         // el primer volumen lleva cabecera
    QByteArray titulo;
    qint32 total = 0;
    qint32 ficheros = 0;
    QList<EntradaLeida> entradas;
    bool marcaFinal = false;
    QByteArray continuacion;      // volúmenes siguientes: su primera sección
    QList<BloqueLeido> bloquesContinuacion;
};

class LectorCrudo {
public:
    explicit LectorCrudo(const QByteArray &b) : m_b(b) {}
    // Little-endian: bytes 10 27 00 00 give 0x2710, i.e. 10000; on short input it returns false
    // without moving.
    bool Entero(qint32 &v)
    {
        if (m_p + 4 > m_b.size())
            return false;
        const auto *u = reinterpret_cast<const unsigned char *>(m_b.constData() + m_p);
        v = qint32(quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24);
        m_p += 4;
        return true;
    }
    bool Bytes(QByteArray &d, qint64 n)
    {
        if (n < 0 || m_p + n > m_b.size())
            return false;
        d = m_b.mid(m_p, n);
        m_p += n;
        return true;
    }
    // Reads the signature, then blocks until a zero length; the negation is widened to qint64 so
    // that negating the most negative qint32 cannot overflow. A failure leaves the position
    // wherever reading stopped.
    bool Seccion(QByteArray &firma, QList<BloqueLeido> &bloques)
    {
        if (!Bytes(firma, 4))
            return false;
        for (;;) {
            qint32 k;
            if (!Entero(k))
                return false;
            if (k == 0)
                return true;
            BloqueLeido b;
            b.k = k;
            if (!Bytes(b.datos, k > 0 ? k : -qint64(k)))
                return false;
            bloques << b;
        }
    }
    bool Fin() const { return m_p == m_b.size(); }

private:
    QByteArray m_b;
    qint64 m_p = 0;
};

// A first volume opens with title length, title, total and file count, while later volumes open
// with a section kept in continuacion. Each entry is a name length (zero is the end mark), the
// name, then date and section, except a name starting NEXT:DISK, which ends the list. Any short
// read returns early with bien false and the entries read so far. Bytes left after the end mark or
// link also leave bien false.
inline ArchivoLeido LeerArchivoCrudo(const QByteArray &b, bool primerVolumen = true)
{
    ArchivoLeido a;
    LectorCrudo l(b);
    a.cabecera = primerVolumen;
    if (primerVolumen) {
        qint32 t;
        if (!l.Entero(t) || !l.Bytes(a.titulo, t) || !l.Entero(a.total) || !l.Entero(a.ficheros))
            return a;
    } else if (!l.Seccion(a.continuacion, a.bloquesContinuacion)) {
        return a;
    }
    for (;;) {
        qint32 n;
        if (!l.Entero(n))
            return a;
        if (n == 0) {
            a.marcaFinal = true;
            break;
        }
        EntradaLeida e;
        if (!l.Bytes(e.nombre, n))
            return a;
        if (e.nombre.startsWith("NEXT:DISK")) {
            e.enlace = true;
            a.entradas << e;
            break;
        }
        if (!l.Entero(e.fecha) || !l.Seccion(e.firma, e.bloques))
            return a;
        a.entradas << e;
    }
    a.bien = l.Fin();
    return a;
}

// Contenido partido en trozos de 16 384 bytes, como los escribe el programa.
inline QList<QByteArray> Trozos(const QByteArray &contenido)
{
    QList<QByteArray> t;
    // For example, 40000 bytes give chunks of 16384, 16384 and 7232; empty content gives an empty
    // list.
    for (qsizetype i = 0; i < contenido.size(); i += 16384)
        t << contenido.mid(i, 16384);
    return t;
}

// Construcción de archivos a mano (nombres y secciones tal cual).
class ArchivoAMano {
public:
    // Always writes the first-volume header, so a default object starts with 12 bytes: zero title
    // length, total 0 and file count 0.
    explicit ArchivoAMano(const QByteArray &titulo = QByteArray(), qint32 total = 0, qint32 ficheros = 0)
    {
        Entero(qint32(titulo.size()));
        m_b += titulo;
        Entero(total);
        Entero(ficheros);
    }
    ArchivoAMano &Entero(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_b += char((quint32(v) >> (8 * i)) & 0xff);
        return *this;
    }
    ArchivoAMano &Bytes(const QByteArray &d)
    {
        m_b += d;
        return *this;
    }
    // Writes length, name and date; a link entry, which has no date, must be built with Entero and
    // Bytes instead.
    ArchivoAMano &Nombre(const QByteArray &n, qint32 fecha = 0x58a50000)
    {
        Entero(qint32(n.size()));
        m_b += n;
        return Entero(fecha);
    }
    // Sección "EC2" con los trozos dados, comprimidos o tal cual.
    ArchivoAMano &Ec2(const QList<QByteArray> &trozos, bool comprimir = true)
    {
        m_b += QByteArray("EC2\0", 4);
        for (const QByteArray &t : trozos) {
            if (comprimir) {
                // compressBound gives the worst-case size, and the buffer is then cut to what
                // level-9 compression produced; raw chunks get the negated length instead.
                QByteArray c(int(compressBound(uLong(t.size()))), '\0');
                uLongf n = uLongf(c.size());
                compress2(reinterpret_cast<Bytef *>(c.data()), &n, reinterpret_cast<const Bytef *>(t.constData()),
                          uLong(t.size()), 9);
                c.truncate(qsizetype(n));
                Entero(qint32(c.size()));
                m_b += c;
            } else {
                Entero(-qint32(t.size()));
                m_b += t;
            }
        }
        return Entero(0);
    }
    ArchivoAMano &Fin() { return Entero(0); }
    const QByteArray &Datos() const { return m_b; }

private:
    QByteArray m_b;
};

} // namespace velquin::pruebas
