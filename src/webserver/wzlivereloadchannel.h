#pragma once
// The WebSocket side of live reload: pages served from a folder register under its prefix,
// and the program can tell all pages of one prefix to reload or to go to another address.
#include "base/wzreaderkinds.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

// Every socket is bounded in what it leaves waiting: what it sends is read from the system only
// as fast as it is handled (readBufferSize), and one that leaves more than maxUnsent of the
// channel's answers unread (the pongs to its pings, echoes, commands) is closed. A full channel
// makes room for a newcomer rather than refusing it.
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

    // Sockets at once, and of one origin. A socket that has not registered within the
    // registration time is closed. When every place is taken, a newcomer takes the place of the
    // oldest socket that has not registered, else of the oldest of the origin that holds the most
    // places: neither sockets that never register nor the pages of one item lock others out.
    static constexpr int maxClients = 256;
    static constexpr int maxClientsPerOrigin = 32;
    // Connections whose handshake is under way; the oldest makes room for a newcomer.
    static constexpr int maxHandshakes = 64;
    static constexpr int handshakeMs = 5000;
    static constexpr int defaultRegistrationMs = 10000;
    void setRegistrationTimeout(int milliseconds) { m_registrationMs = milliseconds; }
    // Largest frame and message a page may send: pages send a few short texts. Qt would buffer a
    // whole frame before the message cap applies.
    static constexpr qint64 maxIncomingSize = LiveReloadMessageBounds.maxBytes;
    // What a socket's sender may have waiting in the program before it is read.
    static constexpr qint64 readBufferSize = 2 * maxIncomingSize;
    // The channel's answers a socket may leave unread before it is closed.
    static constexpr qint64 maxUnsent = 256 * 1024;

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
    // A connection, bounded before its handshake is read (see the class).
    void acceptConnection();
    int sendText(const QString &prefix, const QString &text);
    // Whether the socket's Host header names this channel (see WzHttpHost).
    bool namesThisChannel(QWebSocket *socket) const;
    // The port of a page's origin; -1 for none.
    static int originPort(const QString &origin);
    // Makes a place for a newcomer of that origin port, when none is free.
    void makeRoom(int port);
    // Forgets the socket and closes it with that close code (QWebSocketProtocol::CloseCode).
    void drop(QWebSocket *socket, int closeCode);

    QTcpServer *m_listener = nullptr;
    QWebSocketServer *webSocketServer = nullptr;
    QList<QTcpSocket *> m_handshaking; // in the order they connected
    QList<QWebSocket *> wsClients;     // in the order they connected
    QHash<QWebSocket *, QString> wsPrefixes;
    QHash<QWebSocket *, int> m_originPorts;
    QHash<int, QString> m_prefixByPort;
    int m_registrationMs = defaultRegistrationMs;
};
