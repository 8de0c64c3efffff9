#pragma once

// A small HTTP server on 127.0.0.1 in the test's own thread: it records the target of every
// GET it receives and answers with the body its handler gives, or holds the request open.
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

class FakeHttpServer : public QObject
{
public:
    // The body for a target ("/ij?beep=1"); nothing holds the request open.
    using Handler = std::function<std::optional<QByteArray>(const QString &target)>;

    explicit FakeHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                if (socket->bytesAvailable() > 0)
                    serve(socket);
            }
        });
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString &target) const { return QStringLiteral("http://%1%2").arg(address(), target); }
    const QStringList &targets() const { return m_targets; }
    // Targets answered "500 Internal Server Error", with the handler's body.
    QStringList failingTargets;
    QStringList takeTargets() { return std::exchange(m_targets, {}); }
    // Answers every request still held open with this body.
    void release(const QByteArray &body)
    {
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
            if (socket)
                answer(socket, body);
        }
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request.append(socket->readAll());
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QString target = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
        m_requests.remove(socket);
        m_targets.append(target);
        const std::optional<QByteArray> body = m_handler(target);
        if (body)
            answer(socket, *body, failingTargets.contains(target) ? "500 Internal Server Error" : "200 OK");
        else
            m_held.append(socket);
    }

    static void answer(QTcpSocket *socket, const QByteArray &body, const QByteArray &status = "200 OK")
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    Handler m_handler;
    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    QStringList m_targets;
};
