#pragma once
// The WebSocket side of live reload: pages served from a folder register under its prefix,
// and the program can tell all pages of one prefix to reload or to go to another address.
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QObject>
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
    QHostAddress address() const;
    // The ports of the served items' pages, each with its item's prefix: a page of any other
    // origin is refused, and a page registers under its own item's prefix only.
    void setPageOrigins(const QHash<int, QString> &prefixByPort) { m_prefixByPort = prefixByPort; }
    bool isAllowedOrigin(const QString &origin) const;

    // Sockets at once. A socket that has not registered within the registration time is closed,
    // and when all places are taken a newcomer takes the place of the oldest such socket: sockets
    // that never register cannot lock pages out.
    static constexpr int maxClients = 256;
    static constexpr int defaultRegistrationMs = 10000;
    void setRegistrationTimeout(int milliseconds) { m_registrationMs = milliseconds; }
    // Largest frame and message a page may send: pages send a few short texts. Qt would buffer a
    // whole frame before the message cap applies.
    static constexpr qint64 maxIncomingSize = 64 * 1024;
    // Echoed bytes a socket may leave unread before it is closed.
    static constexpr qint64 maxUnsentEcho = 1024 * 1024;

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
    // Whether the socket's Host header names this channel (see WzHttpHost).
    bool namesThisChannel(QWebSocket *socket) const;
    // The port of a page's origin; -1 for none.
    static int originPort(const QString &origin);
    // Closes the socket that has waited longest without registering; false when there is none.
    bool dropOldestUnregistered();
    // Forgets the socket and closes it with that close code (QWebSocketProtocol::CloseCode).
    void drop(QWebSocket *socket, int closeCode);

    QWebSocketServer *webSocketServer = nullptr;
    QList<QWebSocket *> wsClients; // in the order they connected
    QHash<QWebSocket *, QString> wsPrefixes;
    QHash<QWebSocket *, qint64> m_unsentEcho;
    QHash<QWebSocket *, int> m_originPorts;
    QHash<int, QString> m_prefixByPort;
    int m_registrationMs = defaultRegistrationMs;
};
