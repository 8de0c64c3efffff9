/*
 * Takes in TCP connections, lets a WebSocket server do their handshake and sends text commands to
 * the pages registered under a prefix. A connection passes through acceptConnection, checkOrigin
 * and wsNewConnection, and its page then registers through wsProcessTextMessage, after which
 * sendText can reach it. wsClients and m_originPorts hold the same admitted sockets and wsPrefixes
 * the registered ones among them, so a socket that goes must leave all three. setPageOrigins has
 * to come before the pages connect: with an empty map no origin is accepted.
 */
#include "webserver/wzlivereloadchannel.h"

#include "webserver/wzhttprequest.h"
#include "webserver/wzwebserverlog.h"

#include <QDebug>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <functional>

WzLiveReloadChannel::WzLiveReloadChannel(QObject *parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , webSocketServer(
          new QWebSocketServer(QStringLiteral("Tallowmere Preview Server"), QWebSocketServer::NonSecureMode, this))
{
    webSocketServer->setMaxPendingConnections(32);
    webSocketServer->setHandshakeTimeout(handshakeMs);
    // The server reads the verdict as soon as the signal returns, so the slot must run inside the
    // emit. A queued call would come too late.
    connect(webSocketServer, &QWebSocketServer::originAuthenticationRequired, this, &WzLiveReloadChannel::checkOrigin,
            Qt::DirectConnection);
    connect(m_listener, &QTcpServer::newConnection, this, &WzLiveReloadChannel::acceptConnection);
}

WzLiveReloadChannel::~WzLiveReloadChannel()
{
    m_listener->close();
}

bool WzLiveReloadChannel::listen(const QHostAddress &address, quint16 port)
{
    // Connections come through a listener of our own, which bounds each before the WebSocket
    // server reads its handshake.
    if (!m_listener->listen(address, port))
        return false;
    qCDebug(lcWebServer) << "WebSocket listening on port" << port;
    connect(webSocketServer, &QWebSocketServer::newConnection, this, &WzLiveReloadChannel::wsNewConnection);
    connect(webSocketServer, &QWebSocketServer::closed, this, &WzLiveReloadChannel::wsClosed);
    return true;
}

QHostAddress WzLiveReloadChannel::address() const
{
    return m_listener->serverAddress();
}

void WzLiveReloadChannel::acceptConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *connection = m_listener->nextPendingConnection()) {
        if (m_handshaking.size() >= maxHandshakes)
            m_handshaking.takeFirst()->abort();
        m_handshaking.append(connection);
        // Keeps no pointer to a deleted connection in the list. For one already taken out,
        // removeOne does nothing.
        connect(connection, &QObject::destroyed, this, [this, connection] { m_handshaking.removeOne(connection); });
        connection->setReadBufferSize(readBufferSize);
        // Looked at before each pass over what it sent: the answers to the last pass (the pongs
        // to its pings, echoes) must have gone out, else it reads nothing and waits without end.
        connect(connection, &QTcpSocket::readyRead, this, [connection] {
            if (connection->bytesToWrite() > maxUnsent)
                connection->abort();
        });
        // Handed over last: slots run in the order they were connected, so the check above sees
        // readyRead before the server's own slots do.
        webSocketServer->handleConnection(connection);
    }
}

int WzLiveReloadChannel::originPort(const QString &origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return -1;
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Both parts must match: the port has to belong to a served item and the host to this machine. An
// unusable origin fails at the port, as -1 is not a page's port.
bool WzLiveReloadChannel::isAllowedOrigin(const QString &origin) const
{
    if (!m_prefixByPort.contains(originPort(origin)))
        return false;
    // A page opened from another device comes through one of this machine's own addresses.
    return WzHttpHost::isThisMachine(QUrl(origin).host().toLower(), !m_listener->serverAddress().isLoopback());
}

bool WzLiveReloadChannel::namesThisChannel(QWebSocket *socket) const
{
    return WzHttpHost::namesServer(socket->request().rawHeader("Host"), socket->localPort(), false,
                                   !m_listener->serverAddress().isLoopback(), socket->localAddress());
}

void WzLiveReloadChannel::checkOrigin(QWebSocketCorsAuthenticator *authenticator)
{
    authenticator->setAllowed(isAllowedOrigin(authenticator->origin()));
}

// Asks the listener, so after listening on port 0 this is the port the system chose. It is 0 while
// nothing listens.
int WzLiveReloadChannel::wsPort()
{
    return m_listener->isListening() ? m_listener->serverPort() : 0;
}

// The hash is keyed by socket, as several pages may share one prefix, so finding a prefix means a
// scan of the values.
bool WzLiveReloadChannel::wsIsPrefixOpen(QString prefix)
{
    for (auto it = wsPrefixes.cbegin(); it != wsPrefixes.cend(); ++it) {
        if (it.value() == prefix)
            return true;
    }
    return false;
}

// Action "reload" for prefix "docs" without an address is sent as
// {"action":"reload","prefix":"docs"}. Returns the number of sockets it was sent to.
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

// The prefix argument alone selects the receivers; a prefix inside the JSON is not compared with
// it.
int WzLiveReloadChannel::wsSendJsonMessage(QString prefix, QJsonDocument json)
{
    return sendText(prefix, QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
}

// Counts the sockets the text was handed to, not the pages that acted on it; 0 means none is
// registered under the prefix.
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
        // The handshake is over, so acceptConnection must no longer abort this connection as its
        // oldest. The two socket objects are matched by the peer's address and port, which they
        // share.
        m_handshaking.removeIf([socket](QTcpSocket *connection) {
            return connection->peerPort() == socket->peerPort() && connection->peerAddress() == socket->peerAddress();
        });
        // Qt buffers a whole frame, whatever it announces, before the message cap applies.
        socket->setMaxAllowedIncomingFrameSize(maxIncomingSize);
        socket->setMaxAllowedIncomingMessageSize(maxIncomingSize);
        socket->setReadBufferSize(readBufferSize);
        socket->setParent(this);
        const int port = originPort(socket->origin());
        // The port is looked up again because the page origins may have been replaced since the
        // handshake. A refused socket is in none of the lists yet, so aborting and deleting it is
        // enough.
        if (!namesThisChannel(socket) || !m_prefixByPort.contains(port)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Comes before the socket is listed, so that the newcomer cannot be picked to give up its
        // own place.
        makeRoom(port);
        connect(socket, &QWebSocket::textMessageReceived, this, &WzLiveReloadChannel::wsProcessTextMessage);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WzLiveReloadChannel::wsProcessBinaryMessage);
        connect(socket, &QWebSocket::disconnected, this, &WzLiveReloadChannel::wsSocketDisconnected);
        // A page registers as soon as its socket opens.
        QTimer::singleShot(m_registrationMs, socket, [this, socket] {
            // The socket is the timer's context, so this does not run once the socket is deleted.
            if (!wsPrefixes.contains(socket))
                drop(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        });
        // Appending keeps the list in order of connection, which makeRoom relies on to find the
        // oldest.
        wsClients.append(socket);
        m_originPorts.insert(socket, port);
    }
}

// Works in two steps: first the origin's own share, then the channel's total. If port 8081 already
// has 32 sockets, one of them goes and the newcomer brings it back to 32.
void WzLiveReloadChannel::makeRoom(int port)
{
    // Picks the first match in wsClients that has not registered, else the first match of any
    // kind, or null when nothing matches.
    const auto oldest = [this](const std::function<bool(QWebSocket *)> &among) -> QWebSocket * {
        const auto unregistered = std::find_if(wsClients.cbegin(), wsClients.cend(), [&](QWebSocket *socket) {
            return among(socket) && !wsPrefixes.contains(socket);
        });
        if (unregistered != wsClients.cend())
            return *unregistered;
        const auto any = std::find_if(wsClients.cbegin(), wsClients.cend(), among);
        return any == wsClients.cend() ? nullptr : *any;
    };
    const auto ofPort = [this](int of) {
        return [this, of](QWebSocket *socket) { return m_originPorts.value(socket) == of; };
    };
    // One item's pages hold at most their share.
    while (std::count(m_originPorts.cbegin(), m_originPorts.cend(), port) >= maxClientsPerOrigin)
        drop(oldest(ofPort(port)), QWebSocketProtocol::CloseCodeGoingAway);
    // Dropping a socket for the origin's share has also freed a place in the total, so this often
    // ends the work.
    if (wsClients.size() < maxClients)
        return;
    if (QWebSocket *unregistered = oldest([this](QWebSocket *socket) { return !wsPrefixes.contains(socket); })) {
        drop(unregistered, QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    // The origin that holds the most places gives one up.
    QHash<int, int> counts;
    for (const int each : std::as_const(m_originPorts))
        ++counts[each];
    // Not empty here: the channel is full, and every listed socket has its port in m_originPorts.
    // With 200 sockets on port 8081 and 56 on 8082, the oldest of 8081 goes.
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    if (QWebSocket *socket = oldest(ofPort(most.key())))
        drop(socket, QWebSocketProtocol::CloseCodeGoingAway);
}

void WzLiveReloadChannel::drop(QWebSocket *socket, int closeCode)
{
    wsClients.removeAll(socket);
    wsPrefixes.remove(socket);
    m_originPorts.remove(socket);
    // Must come before the close, or its disconnected signal would run wsSocketDisconnected for a
    // socket already forgotten here.
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCode(closeCode));
    // Whether or not it reads the close frame, it holds nothing more of the program's.
    socket->abort();
    socket->deleteLater();
}

void WzLiveReloadChannel::wsProcessTextMessage(QString message)
{
    qCDebug(lcWebServer) << "Message received:" << message.left(256);
    // Set only while a socket's signal is being delivered; a direct call of this slot finds no
    // sender and does nothing.
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    // Bounded: a message of the page within the channel's frame and message caps.
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    // Text that is not a JSON object parses to an empty one, which has no action and is ignored
    // here.
    if (object.value(QLatin1String("action")) != QLatin1String("register"))
        return;
    // A page registers under its own item only: another's commands are not its to receive.
    const QString folder = object.value(QLatin1String("folder")).toVariant().toString();
    // A socket from the port mapped to "docs" has to send folder "docs". Any other folder is
    // ignored without an answer, and the registration timer still closes the socket if no valid
    // one follows.
    if (folder == m_prefixByPort.value(m_originPorts.value(socket)))
        wsPrefixes.insert(socket, folder);
}

// Echoes the message back while the unsent bytes stay within 262144. With 262000 waiting, 100 more
// bytes are sent, but 200 more would make 262200 and the socket is dropped.
void WzLiveReloadChannel::wsProcessBinaryMessage(QByteArray message)
{
    qCDebug(lcWebServer) << "Binary Message received:" << message.left(256);
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    // A client that sends and never reads would have its echoes pile up here.
    if (socket->bytesToWrite() + message.size() > maxUnsent) {
        drop(socket, QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    socket->sendBinaryMessage(message);
}

// Handles sockets that close without drop, which cuts this connection first.
void WzLiveReloadChannel::wsSocketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    qCDebug(lcWebServer) << "socketDisconnected:" << socket;
    if (!socket)
        return;
    wsClients.removeAll(socket);
    wsPrefixes.remove(socket);
    m_originPorts.remove(socket);
    // Deleted later because the socket is still emitting the signal that led here.
    socket->deleteLater();
}

void WzLiveReloadChannel::wsClosed()
{
    qCDebug(lcWebServer) << "WS closed";
}
