#pragma once
// Un disco pequeño (tmpfs) montado para una prueba, que se puede llenar o dejar
// de solo lectura. Montarlo exige ser administrador: si no se puede, Montado()
// es false y la prueba se salta diciéndolo.
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace velquin::pruebas {

class DiscoPequeno {
public:
    explicit DiscoPequeno(int kib = 512)
    {
        if (!m_tmp.isValid())
            return;
        const QByteArray opciones = "size=" + QByteArray::number(kib) + "k,mode=0700";
        m_montado = ::mount("tmpfs", QFile::encodeName(m_tmp.path()).constData(), "tmpfs", 0, opciones.constData()) == 0;
    }
    ~DiscoPequeno()
    {
        if (m_montado)
            ::umount2(QFile::encodeName(m_tmp.path()).constData(), MNT_DETACH);
    }
    DiscoPequeno(const DiscoPequeno &) = delete;
    DiscoPequeno &operator=(const DiscoPequeno &) = delete;

    bool Montado() const { return m_montado; }
    QString Ruta() const { return m_tmp.path(); }
    QString Fichero(const QString &nombre) const { return m_tmp.filePath(nombre); }

    // Escribe un fichero de relleno hasta que no cabe ni un byte más.
    void Llenar()
    {
        const int fd = ::open(QFile::encodeName(Fichero(QStringLiteral(".relleno"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray bloque(4096, 'r');
        while (::write(fd, bloque.constData(), size_t(bloque.size())) > 0) {
        }
        while (::write(fd, "r", 1) > 0) {
        }
        ::close(fd);
    }
    void Vaciar() { QFile::remove(Fichero(QStringLiteral(".relleno"))); }

    // Monta de nuevo el disco de solo lectura (o de lectura y escritura).
    bool SoloLectura(bool si)
    {
        return ::mount(nullptr, QFile::encodeName(m_tmp.path()).constData(), nullptr,
                       MS_REMOUNT | (si ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    QTemporaryDir m_tmp;
    bool m_montado = false;
};

} // namespace velquin::pruebas
