// Serves one folder (an exported output) through the preview server on 127.0.0.1 and prints
// the address of the given page in it, until the process is stopped. The address carries the
// folder's token: other users of the machine cannot read it.
#include "base/wzsystemutils.h"
#include "webserver/wzhttpserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rotavista-serve"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves an output folder on 127.0.0.1."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to serve."));
    parser.addPositionalArgument(
        QStringLiteral("page"),
        QStringLiteral("A page in the folder whose address is printed (optional: else the folder's own)."),
        QStringLiteral("[page]"));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty() || args.size() > 2) {
        err << "rotavista-serve: give the folder to serve, and, if you like, a page in it: rotavista-serve [--port "
               "port] folder [page]\n";
        return 2;
    }
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!QFileInfo(args.first()).isDir()) {
        err << "rotavista-serve: not a folder: " << args.first() << "\n";
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "rotavista-serve: not a port: " << parser.value(portOption) << "\n";
        return 2;
    }
    const QString folder = QFileInfo(args.first()).absoluteFilePath();
    if (holdsHomeOrIsRoot(folder)) {
        err << "rotavista-serve: the root or a folder that holds a home folder is never served: " << folder << "\n";
        return 2;
    }
    WzHttpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        err << "rotavista-serve: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    // The folder on a port of its own, under an address only the caller learns.
    const QString prefix = WzHttpServer::prefixForPath(folder);
    const quint16 folderPort = server.serveItem(prefix, folder, false, WzHttpServer::newToken());
    if (folderPort == 0) {
        err << "rotavista-serve: no port for the folder on 127.0.0.1: " << server.errorString() << "\n";
        return 1;
    }
    QTextStream(stdout)
        << QStringLiteral("http://127.0.0.1:%1%2%3").arg(folderPort).arg(server.itemPath(prefix), args.value(1))
        << Qt::endl;
    return app.exec();
}
