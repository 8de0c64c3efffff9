#pragma once
// A raw HTTP client for the server tests: sends the request bytes exactly as given (so
// that encoded and malformed paths reach the server untouched) and reads until the server
// closes the connection, while the test's event loop keeps the server accepting.
#include <QByteArray>
#include <QEventLoop>
#include <QMap>
#include <QTcpSocket>
#include <QTimer>

struct RawResponse
{
    bool complete = false; // the server answered and closed the connection
    QByteArray statusLine;
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray raw;
};

inline RawResponse parseRawResponse(const QByteArray &raw)
{
    RawResponse r;
    r.raw = raw;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    r.statusLine = lines.first().trimmed();
    r.status = r.statusLine.split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            r.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    r.body = raw.mid(end + 4);
    return r;
}

// A request without a Host header gets this server's, as a browser sends it: the server answers
// no other. Pass withHost false to send one without.
inline RawResponse rawExchange(quint16 port, QByteArray request, int timeoutMs = 20000, bool withHost = true)
{
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    const qsizetype lineEnd = request.indexOf("\r\n");
    if (withHost && lineEnd >= 0 && !request.left(headEnd).toLower().contains("\r\nhost:"))
        request.insert(lineEnd + 2, "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n");
    QTcpSocket socket;
    QByteArray raw;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { raw += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    timer.start(timeoutMs);
    loop.exec();
    raw += socket.readAll();
    RawResponse r = parseRawResponse(raw);
    r.complete = timer.isActive() && socket.state() == QAbstractSocket::UnconnectedState;
    return r;
}

inline QByteArray getRequest(const QByteArray &path, const QByteArray &extraHeaders = {},
                             const QByteArray &method = "GET")
{
    return method + ' ' + path + " HTTP/1.1\r\n" + extraHeaders + "\r\n";
}
