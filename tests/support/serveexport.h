#pragma once
// Serves an exported output (a folder, or a package file) as the item "object" of the program's
// web server on 127.0.0.1 (its own port, its token in the address), prints "URL <address>" once
// serving, and runs until standard input closes: the browser tests' helper programs end that way
// when the test is done with them.
#include "webserver/wzhttpserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

inline int serveExportUntilInputCloses(QCoreApplication &app, const QString &output, bool package = false)
{
    WzHttpServer server;
    const QString prefix = QStringLiteral("object");
    const quint16 port = server.listen(QHostAddress::LocalHost, 0)
                             ? server.serveItem(prefix, output, package, WzHttpServer::newToken())
                             : 0;
    if (port == 0) {
        QTextStream(stderr) << "cannot listen: " << server.errorString() << '\n';
        return 1;
    }
    QTextStream(stdout) << "URL http://127.0.0.1:" << port << server.itemPath(prefix) << "\n" << Qt::flush;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
