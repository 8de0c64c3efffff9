#pragma once
// Answers the preview server's "/doc_redir/<page>/<anchor>" addresses with a redirect to that
// page of the manual for this program and version, so that help commands never build manual
// addresses themselves. Runs on the server's connection threads and keeps no state.
#include "webserver/wzhttpserverhandler.h"

class WzAppHelpRedirect : public WzHttpServerHandler
{
    Q_OBJECT
public:
    using WzHttpServerHandler::WzHttpServerHandler;

    // The manual address for a request path under "/doc_redir/"; invalid for other paths.
    static QUrl targetFor(const QString &path);
    // "beta" for a beta version of the program, else its major version.
    static QString documentationVersion();

public slots:
    bool handleRequest(QAbstractSocket *socket, QString path, QMap<QString, QString> query) override;
};
