// Serves one folder under the prefix "out" on 127.0.0.1 and prints the port, for wrk.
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
    server.setBasePath(QStringLiteral("out"), QFileInfo(QString::fromLocal8Bit(argv[1])).canonicalFilePath());
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        QTextStream(stderr) << server.errorString() << '\n';
        return 1;
    }
    QTextStream(stdout) << server.serverPort() << Qt::endl;
    return app.exec();
}
