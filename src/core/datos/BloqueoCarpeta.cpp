#include "core/datos/BloqueoCarpeta.h"

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include "core/comun/Excepcion.h"
#include "core/comun/TextosFijos.h"

namespace velquin {

namespace {

tBloqueoCarpeta::FuncionFlock &Flock()
{
    static tBloqueoCarpeta::FuncionFlock funcion = ::flock;
    return funcion;
}

int AbrirCarpeta(const QString &carpeta)
{
    // O_CLOEXEC: un programa arrancado desde aquí (calculadora, visor) no se queda el bloqueo.
    return ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Argumentos de un proceso según /proc (vacío si no se pueden leer).
QStringList ArgumentosProceso(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray &a : f.readAll().split('\0'))
        if (!a.isEmpty())
            args << QFile::decodeName(a);
    return args;
}

QString DescribirProceso(qint64 pid)
{
    const QStringList args = ArgumentosProceso(pid);
    if (args.isEmpty())
        return QStringLiteral("otro programa (proceso %1)").arg(pid);
    const QString programa = QFileInfo(args.first()).fileName();
    if (programa.compare(QStringLiteral("velquin"), Qt::CaseInsensitive) == 0) {
        // Con una orden, el primer argumento es su nombre; sin ella, son las ventanas.
        if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-')))
            return QStringLiteral("la orden «velquin %1» (proceso %2)").arg(args.at(1)).arg(pid);
        return QStringLiteral("las ventanas de %1 (proceso %2)").arg(NombrePrograma().trimmed()).arg(pid);
    }
    return QStringLiteral("el programa «%1» (proceso %2)").arg(programa).arg(pid);
}

} // namespace

tBloqueoCarpeta::FuncionFlock tBloqueoCarpeta::FijarFuncionFlock(FuncionFlock funcion)
{
    const FuncionFlock anterior = Flock();
    Flock() = funcion ? funcion : ::flock;
    return anterior;
}

tBloqueoCarpeta::~tBloqueoCarpeta()
{
    Soltar();
}

void tBloqueoCarpeta::Soltar()
{
    if (m_fd >= 0)
        ::close(m_fd); // cerrar el descriptor suelta el bloqueo
    m_fd = -1;
    m_carpeta.clear();
}

void tBloqueoCarpeta::Intercambiar(tBloqueoCarpeta &otro) noexcept
{
    std::swap(m_fd, otro.m_fd);
    std::swap(m_carpeta, otro.m_carpeta);
}

tBloqueoCarpeta::Resultado tBloqueoCarpeta::Tomar(const QString &carpeta)
{
    m_titular.clear();
    const int fd = AbrirCarpeta(carpeta);
    if (fd < 0)
        return Resultado::SinBloqueo;
    // La misma carpeta (con este u otro nombre): ya es nuestra.
    struct stat nueva {}, actual {};
    if (m_fd >= 0 && ::fstat(fd, &nueva) == 0 && ::fstat(m_fd, &actual) == 0 && nueva.st_dev == actual.st_dev &&
        nueva.st_ino == actual.st_ino) {
        ::close(fd);
        m_carpeta = carpeta;
        return Resultado::Tomado;
    }
    int r;
    do {
        r = Flock()(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            m_titular = TitularBloqueo(carpeta);
            return Resultado::Ocupada;
        }
        // Un disco sin bloqueos (ENOLCK, EOPNOTSUPP...) no deja el programa inservible.
        return Resultado::SinBloqueo;
    }
    Soltar();
    m_fd = fd;
    m_carpeta = carpeta;
    return Resultado::Tomado;
}

QString TitularBloqueo(const QString &carpeta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(carpeta).constData(), &st) != 0)
        return QStringLiteral("otro programa");
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF" (dispositivo en hexadecimal).
    const QString dispositivo = QStringLiteral("%1:%2:%3")
                                    .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                                    .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                                    .arg(quint64(st.st_ino));
    QFile f(QStringLiteral("/proc/locks"));
    if (f.open(QIODevice::ReadOnly)) {
        // El dispositivo de /proc/locks puede no ser el de stat (overlayfs, btrfs): si no
        // coincide ninguno, vale el único bloqueo de ese número de fichero.
        const QString inodo = QStringLiteral(":%1").arg(quint64(st.st_ino));
        QList<qint64> exactos, porInodo;
        for (const QByteArray &linea : f.readAll().split('\n')) {
            const QStringList c = QString::fromLatin1(linea).simplified().split(QLatin1Char(' '));
            if (c.size() < 6 || c.at(1) != QLatin1String("FLOCK") || !c.at(5).endsWith(inodo))
                continue;
            bool ok = false;
            const qint64 pid = c.at(4).toLongLong(&ok);
            if (!ok || pid <= 0)
                continue;
            (c.at(5) == dispositivo ? exactos : porInodo).append(pid);
        }
        if (!exactos.isEmpty())
            return DescribirProceso(exactos.first());
        if (porInodo.size() == 1)
            return DescribirProceso(porInodo.first());
    }
    // Un bloqueo que no se ve aquí: otro ordenador (carpeta compartida) u otro sistema.
    return QStringLiteral("otro programa");
}

QString TextoCarpetaOcupada(const QString &carpeta, const QString &titular)
{
    return QStringLiteral("La carpeta de datos \"%1\" está en uso por %2.\r\r"
                          "Dos programas no pueden trabajar a la vez con la misma carpeta de datos.")
        .arg(carpeta, titular);
}

tBloqueoCarpeta &BloqueoDatos()
{
    static tBloqueoCarpeta bloqueo;
    return bloqueo;
}

void BloquearCarpetaDatos(const QString &carpeta, const QString &consecuencia)
{
    tBloqueoCarpeta &b = BloqueoDatos();
    if (b.Tomar(carpeta) == tBloqueoCarpeta::Resultado::Ocupada)
        throw ErrorVelquin(TextoCarpetaOcupada(carpeta, b.Titular()) +
                           (consecuencia.isEmpty() ? QString() : QStringLiteral("\r\r") + consecuencia));
}

} // namespace velquin
