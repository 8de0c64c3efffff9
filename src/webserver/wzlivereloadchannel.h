#pragma once
// The WebSocket side of live reload: pages served from a folder register under its prefix,
// and the program can tell all pages of one prefix to reload or to go to another address.
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

class WzLiveReloadChannel : public QObject
{
    Q_OBJECT
public:
    explicit WzLiveReloadChannel(QObject *parent = nullptr);
    ~WzLiveReloadChannel() override;

    // Listens on the address of the HTTP servers; port 0 lets the system choose.
    bool listen(const QHostAddress &address, quint16 port);
    // Ports of the HTTP servers whose pages may connect; any other origin is refused.
    void setPagePorts(const QSet<int> &ports) { m_pagePorts = ports; }
    bool isAllowedOrigin(const QString &origin) const;

    static constexpr int maxClients = 256;

public slots:
    int wsPort();
    bool wsIsPrefixOpen(QString prefix);
    int wsSendAction(QString prefix, QString action, QString url);
    int wsSendAction(QString prefix, QString action);
    int wsSendJsonMessage(QString prefix, QJsonDocument json);
    void wsNewConnection();
    void wsProcessTextMessage(QString message);
    void wsProcessBinaryMessage(QByteArray message);
    void wsSocketDisconnected();
    void wsClosed();

private:
    void checkOrigin(QWebSocketCorsAuthenticator *authenticator);
    int sendText(const QString &prefix, const QString &text);

    QWebSocketServer *webSocketServer = nullptr;
    QList<QWebSocket *> wsClients;
    QHash<QWebSocket *, QString> wsPrefixes;
    QSet<int> m_pagePorts;
};
