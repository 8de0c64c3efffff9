// What requests cost the preview server beside another item's page, in one run, both sides as
// ratios:
// - unread live-reload requests: 200 connections ask for a 16 MB page that the live-reload script
//   goes into, and read nothing. Prints the process's resident memory before and with them (the
//   kernel's VmRSS), and another item's page's median and worst time without and with them.
//   Goal: the memory grows by a bounded amount per connection, whatever the page's size, and the
//   other page answers as before.
// - listings of a folder of 100,000 entries: 8 at once, asked again as each is answered, while
//   another item's page is asked for again and again. Prints how long a listing took and the
//   other page's median and worst time without and with them. Goal: the other page answers as
//   before; a listing costs what its bound allows, not what the folder holds.
// The load average is printed before and after: read the times with it.
#include "webserver/wzhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The process's resident memory in MiB, as the kernel counts it.
qint64 residentMiB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One request on its own connection; done gets the milliseconds until the server closed it.
void request(quint16 port, const QByteArray &path, std::function<void(qint64)> done)
{
    auto *socket = new QTcpSocket;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(socket, &QTcpSocket::connected, socket, [=] {
        socket->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] { socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [=] {
        done(clock->elapsed());
        socket->deleteLater();
    });
    socket->connectToHost(QHostAddress::LocalHost, port);
}

struct Times
{
    qint64 median = 0;
    qint64 worst = 0;
};

// The page asked for count times, one after the other, while the event loop runs the rest.
Times pageTimes(quint16 port, const QByteArray &path, int count)
{
    QList<qint64> times;
    QEventLoop loop;
    std::function<void()> ask = [&] {
        request(port, path, [&](qint64 ms) {
            times << ms;
            if (times.size() < count)
                ask();
            else
                loop.quit();
        });
    };
    ask();
    loop.exec();
    std::sort(times.begin(), times.end());
    return {times.value(times.size() / 2), times.isEmpty() ? 0 : times.last()};
}

QString ratio(qint64 with, qint64 without)
{
    return QString::number(double(with) / double(std::max<qint64>(without, 1)), 'f', 2);
}

bool writeFile(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray head = "<!DOCTYPE html><html><head><title>x</title></head><body>";
    file.write(head);
    const QByteArray chunk(1 << 20, fill);
    for (qint64 left = size - head.size(); left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "load average before: " << loadAverage() << Qt::endl;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("site"));
    QDir(dir.path()).mkpath(QStringLiteral("pages"));
    QDir(dir.path()).mkpath(QStringLiteral("many"));
    if (!writeFile(dir.filePath(QStringLiteral("site/index.html")), 2048, 'a')
        || !writeFile(dir.filePath(QStringLiteral("pages/page.html")), qint64(16) << 20, 'b'))
        return 1;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("many/tile_%1.jpg").arg(i)));
        const int made = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made < 0)
            return 1;
        ::close(made);
    }

    WzHttpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    // Pages carry the live-reload script as the program's window serves them.
    server.setLiveReloadPort(9);
    const auto serve = [&](const QString &name) {
        return server.serveItem(name, dir.filePath(name), false, WzHttpServer::newToken());
    };
    const quint16 sitePort = serve(QStringLiteral("site"));
    const quint16 pagesPort = serve(QStringLiteral("pages"));
    const quint16 manyPort = serve(QStringLiteral("many"));
    const QByteArray sitePage = server.itemPath(QStringLiteral("site")).toLatin1() + "index.html";
    const QByteArray bigPage = server.itemPath(QStringLiteral("pages")).toLatin1() + "page.html";
    const QByteArray listing = server.itemPath(QStringLiteral("many")).toLatin1();

    // Unread live-reload requests.
    const Times alone = pageTimes(sitePort, sitePage, 50);
    const qint64 before = residentMiB();
    constexpr int unreadCount = 200;
    QList<QTcpSocket *> unread;
    for (int i = 0; i < unreadCount; ++i) {
        auto *socket = new QTcpSocket;
        socket->setReadBufferSize(1); // takes one byte, then leaves the rest with the system
        QObject::connect(socket, &QTcpSocket::connected, socket, [=] {
            socket->write("GET " + bigPage + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(pagesPort)
                          + "\r\n\r\n");
        });
        socket->connectToHost(QHostAddress::LocalHost, pagesPort);
        unread << socket;
    }
    pause(3000);
    const qint64 with = residentMiB();
    const Times beside = pageTimes(sitePort, sitePage, 50);
    out << "unread live-reload requests: " << unreadCount << " for a 16 MB page; resident " << before << " MiB -> "
        << with << " MiB (" << QString::number(double(with - before) * 1024 / unreadCount, 'f', 0) << " KiB each)\n"
        << "  other item's page alone: median " << alone.median << " ms, worst " << alone.worst
        << " ms; beside them: median " << beside.median << " ms, worst " << beside.worst << " ms; ratio of worst "
        << ratio(beside.worst, alone.worst) << Qt::endl;
    qDeleteAll(unread);
    pause(500);

    // Listings of 100,000 entries.
    const Times quiet = pageTimes(sitePort, sitePage, 50);
    constexpr int listingsAtOnce = 8;
    QList<qint64> listingTimes;
    bool listingOn = true;
    std::function<void()> list = [&] {
        request(manyPort, listing, [&](qint64 ms) {
            listingTimes << ms;
            if (listingOn)
                list();
        });
    };
    for (int i = 0; i < listingsAtOnce; ++i)
        list();
    pause(200);
    const Times busy = pageTimes(sitePort, sitePage, 100);
    listingOn = false;
    pause(2000);
    std::sort(listingTimes.begin(), listingTimes.end());
    out << "listings of 100,000 entries, " << listingsAtOnce << " at once: " << listingTimes.size()
        << " answered, median " << listingTimes.value(listingTimes.size() / 2) << " ms\n"
        << "  other item's page alone: median " << quiet.median << " ms, worst " << quiet.worst
        << " ms; beside them: median " << busy.median << " ms, worst " << busy.worst << " ms; ratio of worst "
        << ratio(busy.worst, quiet.worst) << Qt::endl;
    out << "load average after: " << loadAverage() << Qt::endl;
    return 0;
}
