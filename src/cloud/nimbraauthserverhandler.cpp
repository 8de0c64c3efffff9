/*
 * Answers the browser's GET requests on the sign-in listener: the OAuth redirect, the page that
 * follows it, the one-time dashboard address and the subscription notice. handleGet checks the
 * Host header, picks a branch by path and writes the complete response that branch returns.
 * Pending states, the run key and the dashboard code are held by NimbraAuth, which decides whether
 * each is accepted. A successful browser sign-in takes two requests: the redirect with code and
 * state, then the done page with the run key.
 */
#include "cloud/nimbraauthserverhandler.h"

#include "cloud/nimbraauth.h"
#include "webserver/wzhttprequest.h"

#include <QAbstractSocket>

namespace {

const QString redirectPath = QStringLiteral("/wzoa");
const QString donePath = QStringLiteral("/wzoa/done");
const QString dashboardPrefix = QStringLiteral("/nimbra/settoken_");
const QString subscriptionPrefix = QStringLiteral("/nimbra/updatesub");

// Both arguments go into the HTML as they are, so a caller must escape request text first, as
// signInAnswer does with the error.
QByteArray page(const QByteArray &title, const QByteArray &line)
{
    return "<html><head>\n<title>" + title + "</title>\n</head>\n<body><pre>\n" + line + "</pre></body></html>\n";
}

} // namespace

NimbraAuthServerHandler::NimbraAuthServerHandler(NimbraAuth *auth)
    : WzHttpServerHandler(auth)
    , m_auth(auth)
{
}

bool NimbraAuthServerHandler::isLocalHost(const QByteArray &host, quint16 localPort)
{
    const QByteArray port = ':' + QByteArray::number(localPort);
    const QByteArray lower = host.trimmed().toLower();
    return lower == "127.0.0.1" + port || lower == "localhost" + port;
}

bool NimbraAuthServerHandler::handleGet(QAbstractSocket *socket, const WzHttpRequest &request)
{
    const QString &path = request.path;
    const bool ours = path == redirectPath || path == donePath || path.startsWith(dashboardPrefix)
                      || path.startsWith(subscriptionPrefix);
    if (!ours || !socket || !socket->isOpen())
        return false;
    QByteArray response;
    // Checked before any branch, so a request with the wrong Host cannot use up a state or a
    // dashboard code.
    if (!isLocalHost(request.header("host"), socket->localPort())) {
        response = notAllowed();
    } else if (path == donePath) {
        response = donePage(request.fields);
    } else if (path == redirectPath) {
        response = signInAnswer(request.fields);
    } else if (path.startsWith(dashboardPrefix)) {
        response = dashboardAnswer(path);
    } else {
        m_auth->subscriptionCallback();
        response = responseHeader(200, "text/plain") + "ok\r\n";
    }
    socket->write(response);
    socket->flush();
    return true;
}

QByteArray NimbraAuthServerHandler::signInAnswer(const QMap<QString, QString> &query)
{
    const QString code = query.value(QStringLiteral("code"));
    const QString state = query.value(QStringLiteral("state"));
    const QString error = query.value(QStringLiteral("error"));
    // The accepting call comes last because it consumes the pending state.
    if (!code.isEmpty() && error.isEmpty() && m_auth->acceptAuthorizationCode(state, code)) {
        // Percent-encoding keeps quotes and line breaks in the key out of both the Location header
        // and the quoted link.
        const QByteArray done = donePath.toLatin1() + "?key=" + QUrl::toPercentEncoding(m_auth->runKey());
        return "HTTP/1.1 303 See Other\r\n"
               "Location: "
               + done
               + "\r\n"
                 "Connection: close\r\n"
                 "Content-Type: text/html; charset=\"utf-8\"\r\n"
                 "\r\n"
                 "<html><body><pre>\n"
                 "Redirect\n"
                 "<a href='"
               + done + "'>" + donePath.toLatin1()
               + "</a>\n"
                 "</pre></body></html>\n";
    }
    QByteArray line;
    if (!error.isEmpty()) {
        // The sign-in was refused in the browser: its state is of no further use.
        m_auth->dropSignIn(state);
        line = "Error: " + WzHttpText::html(error) + "\n";
    } else if (!code.isEmpty()) {
        // The code came without an error, but its state was unknown, used or expired.
        line = "Wronge state!\n";
    } else {
        line = "No code!\n";
    }
    return responseHeader(200, "text/html") + page("OAuth Error", line);
}

QByteArray NimbraAuthServerHandler::donePage(const QMap<QString, QString> &query)
{
    if (query.value(QStringLiteral("key")) != m_auth->runKey())
        return notAllowed();
    m_auth->signInCompleted();
    return responseHeader(200, "text/html")
           + page("OAuth Success", "Success! You can now close this window, and continue in the application!\n");
}

QByteArray NimbraAuthServerHandler::dashboardAnswer(const QString &path)
{
    // What follows the prefix is the code: "/nimbra/settoken_ab12" gives "ab12".
    if (!m_auth->takeDashboardCode(path.mid(dashboardPrefix.size())))
        return notAllowed();
    // The dashboard takes the cloud access token as its sign-in: posted, never in an address.
    return postRedirectPage(m_auth->endpoints().dashboardSignInUrl(),
                            {{QStringLiteral("wz_token"), m_auth->accessToken(true)}});
}

QByteArray NimbraAuthServerHandler::notAllowed()
{
    return responseHeader(403, "text/plain") + "Not Allowed\r\n";
}
