#include "webserver/wzlivereloadchannel.h"

#include "webserver/wzwebserverlog.h"

#include <QDebug>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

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

bool WzLiveReloadChannel::isAllowedOrigin(const QString &origin) const
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (!m_pagePorts.contains(url.port(defaultPort)))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress hostAddress(host);
    if (hostAddress.isNull())
        return false;
    if (hostAddress.isLoopback())
        return true;
    // A page opened from another device through one of this machine's own addresses.
    const QHostAddress listening = webSocketServer->serverAddress();
    if (listening.isLoopback())
        return false;
    return QNetworkInterface::allAddresses().contains(hostAddress);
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
        if (wsClients.size() >= maxClients) {
            socket->close(QWebSocketProtocol::CloseCodeTooMuchData);
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        // Pages send a few short texts: anything large is not one of ours.
        socket->setMaxAllowedIncomingMessageSize(64 * 1024);
        connect(socket, &QWebSocket::textMessageReceived, this, &WzLiveReloadChannel::wsProcessTextMessage);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WzLiveReloadChannel::wsProcessBinaryMessage);
        connect(socket, &QWebSocket::disconnected, this, &WzLiveReloadChannel::wsSocketDisconnected);
        wsClients.append(socket);
    }
}

void WzLiveReloadChannel::wsProcessTextMessage(QString message)
{
    qCDebug(lcWebServer) << "Message received:" << message;
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (object.value(QLatin1String("action")) == QLatin1String("register"))
        wsPrefixes.insert(socket, object.value(QLatin1String("folder")).toVariant().toString());
}

void WzLiveReloadChannel::wsProcessBinaryMessage(QByteArray message)
{
    qCDebug(lcWebServer) << "Binary Message received:" << message;
    if (auto *socket = qobject_cast<QWebSocket *>(sender()))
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
    socket->deleteLater();
}

void WzLiveReloadChannel::wsClosed()
{
    qCDebug(lcWebServer) << "WS closed";
}
