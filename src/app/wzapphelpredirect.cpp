/*
 * Redirects help addresses of the local web server to the online manual. handleRequest takes only
 * paths under redirectPrefix, gets the address from targetFor and writes the complete response
 * itself; targetFor also serves callers that need the address without the server.
 */
#include "app/wzapphelpredirect.h"

#include "app/wzwebsites.h"
#include "webserver/wzhttprequest.h"

#include <QAbstractSocket>
#include <QCoreApplication>

namespace {

const QString redirectPrefix = QStringLiteral("/doc_redir/");

// A null character counts as well as CR and LF.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

} // namespace

QString WzAppHelpRedirect::documentationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.contains(QLatin1String("beta")) ? QStringLiteral("beta") : version.section(QLatin1Char('.'), 0, 0);
}

QUrl WzAppHelpRedirect::targetFor(const QString &path)
{
    if (!path.startsWith(redirectPrefix))
        return {};
    QUrl target = WzWebSites::documentationSite();
    // Each segment is encoded on its own, so a decoded "/", "?" or "#" stays part of its segment.
    QString targetPath = target.path(QUrl::FullyEncoded) + QStringLiteral("/doc/")
                         + QCoreApplication::applicationName().toLower() + QLatin1Char('/') + documentationVersion()
                         + QLatin1Char('/');
    const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // Splitting "/doc_redir/render/quality" gives "", "doc_redir", "render" and "quality", so the
    // page begins at index 2. For version 4.1 the path then ends in "/4/render/quality/"; empty
    // segments from doubled slashes are dropped.
    for (qsizetype i = 2; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        targetPath += QString::fromLatin1(QUrl::toPercentEncoding(parts.at(i))) + QLatin1Char('/');
    }
    // The path is already percent-encoded; the default DecodedMode would encode its percent signs
    // again and turn %2F into %252F.
    target.setPath(targetPath, QUrl::StrictMode);
    return target;
}

// False means that nothing was written to the socket; true means that a response went out, be it
// the redirect or the 400.
bool WzAppHelpRedirect::handleRequest(QAbstractSocket *socket, QString path, QMap<QString, QString>)
{
    if (!path.startsWith(redirectPrefix))
        return false;
    if (!socket || !socket->isOpen())
        return false;
    QByteArray response;
    const QUrl target = targetFor(path);
    if (hasLineBreak(path) || !target.isValid()) {
        // A line break in a header would let the request write headers of its own.
        response = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n"
                   "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\nBad request\n";
    } else {
        const QByteArray location = target.toEncoded();
        // The address stands in an attribute and in text, so it is escaped for HTML, unlike in the
        // header.
        const QByteArray shown = WzHttpText::html(QString::fromUtf8(location));
        response = "HTTP/1.1 307 Temporary Redirect\r\n"
                   "Location: "
                   + location
                   + "\r\n"
                     "Connection: close\r\n"
                     "Content-Type: text/html; charset=\"utf-8\"\r\n"
                     "\r\n"
                     "<html><body><pre>\n"
                     "307 Temporary Redirect\n"
                     "<a href='"
                   + shown + "'>" + shown
                   + "</a>\n"
                     "</pre></body></html>\n";
    }
    socket->write(response);
    socket->flush();
    return true;
}
