#pragma once
// Base of the URL handlers plugged into the preview server (sign-in callbacks, help redirect).
#include <QAbstractSocket>
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

struct WzHttpRequest;

class WzHttpServerHandler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A GET or HEAD request with its headers (a handler that checks the Host header needs them);
    // the base passes path and query on to handleRequest.
    virtual bool handleGet(QAbstractSocket *socket, const WzHttpRequest &request);

public slots:
    // Called in a connection thread, for requests from this machine only. A handler that
    // takes the request writes its whole response to the socket, flushes it and returns true.
    virtual bool handlePost(QAbstractSocket *socket, QString path, QMap<QString, QString> fields);
    virtual bool handleRequest(QAbstractSocket *socket, QString path, QMap<QString, QString> query);
    // A complete 200 response whose page posts the fields to the target as soon as it loads.
    virtual QByteArray postRedirectPage(QUrl target, QMap<QString, QString> fields);
    // Status line and headers in front of a handler's own body.
    virtual QByteArray responseHeader(int status, QByteArray contentType);
};
