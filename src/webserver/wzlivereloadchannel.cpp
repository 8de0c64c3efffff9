#include "webserver/wzlivereloadchannel.h"

#include "webserver/wzhttprequest.h"
#include "webserver/wzwebserverlog.h"

#include <QDebug>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>

WzLiveReloadChannel::WzLiveReloadChannel(QObject *parent)
    : QObject(parent)
    , webSocketServer(
          new QWebSocketServer(QStringLiteral("Tallowmere Preview Server"), QWebSocketServer::NonSecureMode, this))
{
    webSocketServer->setMaxPendingConnections(32);
    connect(webSocketServer, &QWebSocketServer::originAuthenticationRequired, this, &WzLiveReloadChannel::checkOrigin,
            Qt::DirectConnection);
}

WzLiveReloadChannel::~WzLiveReloadChannel()
{
    webSocketServer->close();
}

bool WzLiveReloadChannel::listen(const QHostAddress &address, quint16 port)
{
    if (!webSocketServer->listen(address, port))
        return false;
    qCDebug(lcWebServer) << "WebSocket listening on port" << port;
    connect(webSocketServer, &QWebSocketServer::newConnection, this, &WzLiveReloadChannel::wsNewConnection);
    connect(webSocketServer, &QWebSocketServer::closed, this, &WzLiveReloadChannel::wsClosed);
    return true;
}

QHostAddress WzLiveReloadChannel::address() const
{
    return webSocketServer->serverAddress();
}

int WzLiveReloadChannel::originPort(const QString &origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return -1;
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool WzLiveReloadChannel::isAllowedOrigin(const QString &origin) const
{
    if (!m_prefixByPort.contains(originPort(origin)))
        return false;
    // A page opened from another device comes through one of this machine's own addresses.
    return WzHttpHost::isThisMachine(QUrl(origin).host().toLower(), !webSocketServer->serverAddress().isLoopback());
}

bool WzLiveReloadChannel::namesThisChannel(QWebSocket *socket) const
{
    return WzHttpHost::namesServer(socket->request().rawHeader("Host"), socket->localPort(), false,
                                   !webSocketServer->serverAddress().isLoopback(), socket->localAddress());
}

void WzLiveReloadChannel::checkOrigin(QWebSocketCorsAuthenticator *authenticator)
{
    authenticator->setAllowed(isAllowedOrigin(authenticator->origin()));
}

int WzLiveReloadChannel::wsPort()
{
    return webSocketServer->isListening() ? webSocketServer->serverPort() : 0;
}

bool WzLiveReloadChannel::wsIsPrefixOpen(QString prefix)
{
    for (auto it = wsPrefixes.cbegin(); it != wsPrefixes.cend(); ++it) {
        if (it.value() == prefix)
            return true;
    }
    return false;
}

int WzLiveReloadChannel::wsSendAction(QString prefix, QString action, QString url)
{
    // QJsonObject keeps its members sorted: action, prefix, url, the order pages expect.
    QJsonObject object{{QStringLiteral("action"), action}, {QStringLiteral("prefix"), prefix}};
    if (!url.isEmpty())
        object.insert(QStringLiteral("url"), url);
    return wsSendJsonMessage(prefix, QJsonDocument(object));
}

int WzLiveReloadChannel::wsSendAction(QString prefix, QString action)
{
    return wsSendAction(prefix, action, QString());
}

int WzLiveReloadChannel::wsSendJsonMessage(QString prefix, QJsonDocument json)
{
    return sendText(prefix, QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
}

int WzLiveReloadChannel::sendText(const QString &prefix, const QString &text)
{
    int count = 0;
    for (auto it = wsPrefixes.cbegin(); it != wsPrefixes.cend(); ++it) {
        if (it.value() == prefix) {
            it.key()->sendTextMessage(text);
            ++count;
        }
    }
    return count;
}

void WzLiveReloadChannel::wsNewConnection()
{
    while (QWebSocket *socket = webSocketServer->nextPendingConnection()) {
        // Bounded before anything is read from it: Qt buffers a whole frame, whatever it announces.
        socket->setMaxAllowedIncomingFrameSize(maxIncomingSize);
        socket->setMaxAllowedIncomingMessageSize(maxIncomingSize);
        socket->setParent(this);
        const int port = originPort(socket->origin());
        if (!namesThisChannel(socket) || !m_prefixByPort.contains(port)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        if (wsClients.size() >= maxClients && !dropOldestUnregistered()) {
            socket->close(QWebSocketProtocol::CloseCodeTooMuchData);
            socket->deleteLater();
            continue;
        }
        connect(socket, &QWebSocket::textMessageReceived, this, &WzLiveReloadChannel::wsProcessTextMessage);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WzLiveReloadChannel::wsProcessBinaryMessage);
        connect(socket, &QWebSocket::disconnected, this, &WzLiveReloadChannel::wsSocketDisconnected);
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 written) {
            auto it = m_unsentEcho.find(socket);
            if (it != m_unsentEcho.end())
                it.value() = std::max<qint64>(0, it.value() - written);
        });
        // A page registers as soon as its socket opens.
        QTimer::singleShot(m_registrationMs, socket, [this, socket] {
            if (!wsPrefixes.contains(socket))
                drop(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        });
        wsClients.append(socket);
        m_originPorts.insert(socket, port);
    }
}

bool WzLiveReloadChannel::dropOldestUnregistered()
{
    for (QWebSocket *socket : std::as_const(wsClients)) {
        if (!wsPrefixes.contains(socket)) {
            drop(socket, QWebSocketProtocol::CloseCodeGoingAway);
            return true;
        }
    }
    return false;
}

void WzLiveReloadChannel::drop(QWebSocket *socket, int closeCode)
{
    wsClients.removeAll(socket);
    wsPrefixes.remove(socket);
    m_unsentEcho.remove(socket);
    m_originPorts.remove(socket);
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCode(closeCode));
    socket->deleteLater();
}

void WzLiveReloadChannel::wsProcessTextMessage(QString message)
{
    qCDebug(lcWebServer) << "Message received:" << message;
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (object.value(QLatin1String("action")) != QLatin1String("register"))
        return;
    // A page registers under its own item only: another's commands are not its to receive.
    const QString folder = object.value(QLatin1String("folder")).toVariant().toString();
    if (folder == m_prefixByPort.value(m_originPorts.value(socket)))
        wsPrefixes.insert(socket, folder);
}

void WzLiveReloadChannel::wsProcessBinaryMessage(QByteArray message)
{
    qCDebug(lcWebServer) << "Binary Message received:" << message.left(256);
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    // A client that sends and never reads would have its echoes pile up here.
    qint64 &unsent = m_unsentEcho[socket];
    if (unsent + message.size() > maxUnsentEcho) {
        drop(socket, QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    unsent += message.size();
    socket->sendBinaryMessage(message);
}

void WzLiveReloadChannel::wsSocketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    qCDebug(lcWebServer) << "socketDisconnected:" << socket;
    if (!socket)
        return;
    wsClients.removeAll(socket);
    wsPrefixes.remove(socket);
    m_unsentEcho.remove(socket);
    m_originPorts.remove(socket);
    socket->deleteLater();
}

void WzLiveReloadChannel::wsClosed()
{
    qCDebug(lcWebServer) << "WS closed";
}
