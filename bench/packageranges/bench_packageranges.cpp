// Serves a package with two compressed entries of zeros, one small enough to be kept inflated
// (24 MiB) and one far larger (512 MiB), and a folder beside it. Sends 16 ranges deep into each
// entry at once, and meanwhile asks for the folder's page again and again: prints how long the
// ranges took and how long the page took at the median and at worst.
// Goal: the folder's page answers within 100 ms at worst while the ranges run.
#include "webserver/wzhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <functional>

namespace {

bool writeZeros(QuaZip &zip, const QString &name, qint64 size)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const QByteArray chunk(1 << 20, '\0');
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    file.close();
    return file.getZipError() == ZIP_OK;
}

// One request on its own connection; done gets the milliseconds until the server closed it.
void request(quint16 port, const QByteArray &path, const QByteArray &range, std::function<void(qint64)> done)
{
    auto *socket = new QTcpSocket;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(socket, &QTcpSocket::connected, socket, [=] {
        socket->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n"
                      + (range.isEmpty() ? QByteArray() : "Range: bytes=" + range + "\r\n") + "\r\n");
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] { socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [=] {
        done(clock->elapsed());
        delete clock;
        socket->deleteLater();
    });
    socket->connectToHost(QHostAddress::LocalHost, port);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("ranges.wzpkg"));
    {
        QuaZip zip(package);
        if (!zip.open(QuaZip::mdCreate) || !writeZeros(zip, QStringLiteral("kept.bin"), qint64(24) << 20)
            || !writeZeros(zip, QStringLiteral("large.bin"), qint64(512) << 20))
            return 1;
        zip.close();
    }
    QDir(dir.path()).mkdir(QStringLiteral("site"));
    QFile page(dir.filePath(QStringLiteral("site/index.txt")));
    if (!page.open(QIODevice::WriteOnly) || page.write("the page") != 8)
        return 1;
    page.close();

    WzHttpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 packagePort = server.serveItem(QStringLiteral("pkg"), package, true, WzHttpServer::newToken());
    const quint16 sitePort =
        server.serveItem(QStringLiteral("site"), dir.filePath(QStringLiteral("site")), false, WzHttpServer::newToken());
    const QByteArray packagePath = server.itemPath(QStringLiteral("pkg")).toLatin1();
    const QByteArray sitePath = server.itemPath(QStringLiteral("site")).toLatin1() + "index.txt";

    constexpr int ranges = 16;
    int rangesLeft = 2 * ranges;
    QElapsedTimer all;
    all.start();
    qint64 rangesMs = 0;
    QList<qint64> pageMs;
    for (int i = 0; i < ranges; ++i) {
        for (const QByteArray entry : {QByteArray("kept.bin"), QByteArray("large.bin")}) {
            request(packagePort, packagePath + entry, QByteArray::number(qint64(20) << 20) + "-", [&](qint64) {
                if (--rangesLeft == 0) {
                    rangesMs = all.elapsed();
                    app.quit();
                }
            });
        }
    }
    std::function<void()> askPage = [&] {
        request(sitePort, sitePath, {}, [&](qint64 ms) {
            pageMs << ms;
            if (rangesLeft > 0)
                askPage();
        });
    };
    askPage();
    app.exec();
    std::sort(pageMs.begin(), pageMs.end());
    out << "ranges: " << 2 * ranges << " in " << rangesMs << " ms\n"
        << "other item's page: " << pageMs.size() << " answers, median " << pageMs.value(pageMs.size() / 2)
        << " ms, worst " << (pageMs.isEmpty() ? 0 : pageMs.last()) << " ms\n";
    return 0;
}
