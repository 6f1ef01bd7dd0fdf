#include "gui/principal/InstanciaUnica.h"

#include <memory>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

#include "core/comun/Entorno.h"

namespace velquin {

namespace {
const QByteArray kPeticion("mostrar\n");
// "restaurar", fin de línea, la ruta en UTF-8 y fin de línea.
const QByteArray kPeticionCopia("restaurar\n");

// Un canal por programa y usuario; con otra carpeta del programa ($VELQUIN_HOME:
// pruebas, uso portátil), uno por carpeta.
QString NombreDelCanal(const QString &nombre)
{
    QString limpio;
    for (QChar c : nombre)
        limpio.append(c.isLetterOrNumber() ? c : QLatin1Char('_'));
    limpio += QStringLiteral("-") + QString::number(getuid());
    if (qEnvironmentVariableIsSet("VELQUIN_HOME"))
        limpio += QStringLiteral("-") +
                  QString::fromLatin1(QCryptographicHash::hash(CarpetaPrograma().toUtf8(), QCryptographicHash::Sha1)
                                          .toHex()
                                          .left(12));
    return limpio;
}
} // namespace

bool tInstanciaUnica::HayOtraEnMarcha(const QString &nombre)
{
    QLocalSocket s;
    s.connectToServer(NombreDelCanal(nombre));
    if (!s.waitForConnected(500))
        return false;
    s.disconnectFromServer();
    return true;
}

tInstanciaUnica::tInstanciaUnica(const QString &nombre, const QString &copia, QObject *padre) : QObject(padre)
{
    m_nombre = NombreDelCanal(nombre);

    if (AvisarOtra(copia)) {
        m_yaEnMarcha = true;
        return;
    }
    m_servidor = new QLocalServer(this);
    m_servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_servidor->listen(m_nombre)) {
        // Un canal que quedó de una copia que terminó mal: se quita y se vuelve a escuchar.
        QLocalServer::removeServer(m_nombre);
        if (!m_servidor->listen(m_nombre)) {
            m_yaEnMarcha = true;
            return;
        }
    }
    connect(m_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_servidor->nextPendingConnection()) {
            auto recibido = std::make_shared<QByteArray>();
            connect(s, &QLocalSocket::readyRead, this, [this, s, recibido] {
                *recibido += s->readAll();
                if (recibido->startsWith(kPeticionCopia)) {
                    // La ruta llega entera cuando termina en fin de línea.
                    if (!recibido->endsWith('\n') || recibido->size() <= kPeticionCopia.size())
                        return;
                    // Quien la recibe decide qué ventana se pone delante.
                    const QString archivo = QString::fromUtf8(recibido->mid(kPeticionCopia.size()).chopped(1));
                    if (!archivo.isEmpty() && !archivo.contains(QLatin1Char('\n')))
                        Q_EMIT RecuperarPedido(archivo);
                    else
                        Q_EMIT MostrarPedido();
                } else if (recibido->startsWith(kPeticion.trimmed())) {
                    Q_EMIT MostrarPedido();
                }
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

tInstanciaUnica::~tInstanciaUnica()
{
    if (m_servidor)
        m_servidor->close();
}

bool tInstanciaUnica::AvisarOtra(const QString &copia)
{
    QLocalSocket s;
    s.connectToServer(m_nombre);
    if (!s.waitForConnected(500))
        return false;
    s.write(copia.isEmpty() ? kPeticion : kPeticionCopia + copia.toUtf8() + '\n');
    s.waitForBytesWritten(500);
    s.disconnectFromServer();
    return true;
}

} // namespace velquin
