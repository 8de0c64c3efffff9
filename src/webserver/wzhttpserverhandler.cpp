/*
 * Gives URL handlers their default behaviour and two helpers that write HTTP responses as raw
 * bytes. Both request hooks return false, which declines the request, and a GET ends in
 * handleRequest, so a subclass overrides only the hook it needs.
 */
#include "webserver/wzhttpserverhandler.h"

#include "webserver/wzhttprequest.h"

#include <QCoreApplication>

bool WzHttpServerHandler::handlePost(QAbstractSocket *, QString, QMap<QString, QString>)
{
    return false;
}

bool WzHttpServerHandler::handleRequest(QAbstractSocket *, QString, QMap<QString, QString>)
{
    return false;
}

bool WzHttpServerHandler::handleGet(QAbstractSocket *socket, const WzHttpRequest &request)
{
    return handleRequest(socket, request.path, request.fields);
}

QByteArray WzHttpServerHandler::postRedirectPage(QUrl target, QMap<QString, QString> fields)
{
    QByteArray page = "HTTP/1.1 200 Ok\r\nConnection: close\r\n"
                      "Content-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                      "<html><body><pre>\n";
    // The target and the fields land inside single-quoted attributes, so each is escaped first.
    // The encoded URL is plain ASCII, so fromLatin1 loses nothing.
    page += "<form action='" + WzHttpText::html(QString::fromLatin1(target.toEncoded()))
            + "' method='POST' id='redir' name='redir'>";
    auto field = [&page](const QString &key, const QString &value) {
        page += "<input type='hidden' name='" + WzHttpText::html(key) + "' value='" + WzHttpText::html(value) + "'>";
    };
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        field(it.key(), it.value());
    // Added after the caller's fields, which go out in key order.
    field(QStringLiteral("wz_app_version"), QCoreApplication::applicationVersion());
    page += "</form></pre></body></html>\n"
            "<script type='text/javascript'>document.redir.submit();</script>\n";
    return page;
}

QByteArray WzHttpServerHandler::responseHeader(int status, QByteArray contentType)
{
    QByteArray head;
    if (status == 200)
        head = "HTTP/1.1 200 OK\r\n";
    else if (status == 403)
        head = "HTTP/1.1 403 Not Allowed\r\n";
    else
        head = "HTTP/1.1 " + QByteArray::number(status) + " Unknown\r\n";
    head += "Connection: close\r\n";
    // A type that fails the check is left out, and the blank line still ends the headers.
    if (WzHttpText::isSafeHeaderValue(contentType))
        head += "Content-Type: " + contentType + "; charset=\"utf-8\"\r\n";
    head += "\r\n";
    return head;
}
