/*
 * Lets only one copy of the program run per user and channel. The constructor derives a
 * local-socket name and first tries to reach a server already listening on it. If one answers, it
 * sends the show request and marks the copy as already running. Otherwise it becomes that server,
 * and each later copy's request makes it emit MostrarPedido. HayOtraEnMarcha probes the same
 * channel without sending anything, and the destructor closes the server.
 */
#include "gui/app/InstanciaUnica.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

#include "core/Entorno.h"

namespace velquin {

namespace {
const QByteArray kPeticion("mostrar\n");

// Un canal por programa y usuario; con otra carpeta del programa ($VELQUIN_HOME:
// pruebas, uso portátil), uno por carpeta.
QString NombreDelCanal(const QString &nombre)
{
    QString limpio;
    for (QChar c : nombre)
        limpio.append(c.isLetterOrNumber() ? c : QLatin1Char('_'));
    // The user id suffix gives two users on one machine separate channels, so one user's copy
    // never answers another's.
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
    // Half a second with no connection is taken as no other copy listening.
    if (!s.waitForConnected(500))
        return false;
    s.disconnectFromServer();
    return true;
}

tInstanciaUnica::tInstanciaUnica(const QString &nombre, QObject *padre) : QObject(padre)
{
    m_nombre = NombreDelCanal(nombre);

    if (AvisarOtra()) {
        m_yaEnMarcha = true;
        return;
    }
    m_servidor = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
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
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Trimming drops the newline the sender appends, so any message beginning with the
                // bare word counts as a request. Each connection is closed after its first read.
                if (s->readAll().startsWith(kPeticion.trimmed()))
                    Q_EMIT MostrarPedido();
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

bool tInstanciaUnica::AvisarOtra()
{
    QLocalSocket s;
    s.connectToServer(m_nombre);
    if (!s.waitForConnected(500))
        return false;
    s.write(kPeticion);
    s.waitForBytesWritten(500);
    s.disconnectFromServer();
    return true;
}

} // namespace velquin
