// Serves one folder as the item "out" on 127.0.0.1 and prints the folder's address, for wrk.
#include "webserver/wzhttpserver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_webserver <folder>\n";
        return 2;
    }
    WzHttpServer server;
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).canonicalFilePath();
    const quint16 port = server.listen(QHostAddress::LocalHost, 0)
                             ? server.serveItem(QStringLiteral("out"), folder, false, WzHttpServer::newToken())
                             : 0;
    if (port == 0) {
        QTextStream(stderr) << server.errorString() << '\n';
        return 1;
    }
    // Without its last "/": the benchmark appends the files' paths.
    QTextStream(stdout) << "http://127.0.0.1:" << port << server.itemPath(QStringLiteral("out")).chopped(1) << Qt::endl;
    return app.exec();
}
