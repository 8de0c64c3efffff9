/*
 * Records each HTTP request and replies with the canned answer stored for its path, closing the
 * connection after each reply. A test fills in the answers, points its client at the address and
 * then looks at the recorded requests. Everything runs on socket signals, so the event loop must
 * turn meanwhile.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// Answers as the two video platforms' interfaces do, on a free port of 127.0.0.1.
class FakeVideoApi : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    FakeVideoApi()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeVideoApi::accept);
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen on 127.0.0.1");
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QHash<QByteArray, Answer> answers; // by path
    QList<QUrl> requests;              // every request target, in the order they came
    // While true, requests are recorded but get no reply and their connections stay open; clearing
    // it does not answer those already held.
    bool holdAnswers = false;
    int endedConnections = 0; // by either side

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++endedConnections; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    }

    void readRequest(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request may arrive in pieces, so it waits in the buffer until the blank line ending
        // its headers is there.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.remove(0, end + 4);
        const QUrl target = QUrl::fromEncoded(requestLine.value(1));
        requests.append(target);
        if (holdAnswers)
            return;
        // The query plays no part: "/a?b=1" looks up "/a", and a path without an entry gets 404
        // with "{}".
        const Answer answer = answers.value(target.path().toUtf8(), Answer{404, "{}"});
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
                      + " X\r\nContent-Type: application/json\r\n"
                        "Content-Length: "
                      + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
        // Pending bytes of the reply are still sent before the socket closes.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
