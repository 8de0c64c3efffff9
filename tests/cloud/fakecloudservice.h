/*
 * A small HTTP/1.1 server that lives in the test's own thread, so it moves only while the test's
 * event loop runs. Bytes arriving on a socket collect in a buffer per connection until a whole
 * request is there; the request is recorded and then routed, with scripted failures consulted
 * before the real endpoints. Handlers work directly on the public maps and token sets, which tests
 * may also read or change between requests. Replies pass through one gate that either writes them
 * or keeps them until released. The constructor must have the port before addresses or project
 * links can be built.
 */
#pragma once
// The cloud service and the maker's account site as the tests see them, on a free port of
// 127.0.0.1: the OAuth endpoints (authorisation code with PKCE, password and refresh grants,
// revocation) and the REST interface (profile, accounts, limits, projects, file lists, uploads,
// previews), with the paths, JSON members and statuses the client relies on. Uploads are kept
// byte for byte. Tokens are checked on every request; every request is recorded; answers can be
// made to fail (also by a dropped connection, or after storing all or half of an upload) or be
// held.
#include "webserver/wzhttprequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

class FakeCloudService : public QObject
{
public:
    struct Request
    {
        // Header lookups need the name in lower case. A body that is not a JSON object gives an
        // empty object from json(), so handlers then see missing members rather than an error.
        QByteArray method;
        QByteArray target;                    // as sent, still encoded
        QString path;                         // decoded
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const char *name) const { return headers.value(QByteArray(name)); }
        QMap<QString, QString> form() const { return WzHttpRequest::parseForm(body); }
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    struct RemoteFile
    {
        qint64 size = 0;
        QDateTime lastModified;
        QByteArray bytes;
    };

    // One scripted fault. It serves `times` matching requests and is then removed from the list.
    // The two storing kinds act only on upload paths; on other paths StoreThenAnswer behaves like
    // Answer and StoreHalfThenDrop like Drop.
    struct Failure
    {
        enum Kind {
            Answer,            // the status, nothing stored
            Drop,              // the connection closes without an answer, nothing stored
            StoreThenAnswer,   // an upload is stored, then the status answers
            // The half is rounded down: of a 5 byte body, 2 bytes are stored.
            StoreHalfThenDrop, // the first half of an upload is stored, then the connection closes
        };
        QRegularExpression path;
        int status = 500;
        int times = 1;
        QByteArray body = "{\"error\":\"scripted failure\"}";
        Kind kind = Answer;
    };

    FakeCloudService()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeCloudService::accept);
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide. Without a listener no test could mean anything, hence the fatal end.
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen on 127.0.0.1");
        // The id matches the initial profileDefaultAccount, so a fresh service has a default
        // account that is in its account list.
        addAccount(QStringLiteral("acc1"), QStringLiteral("Studio"));
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The service cannot be reached: every connection is closed before a request is read. (The
    // port stays taken, so that no other server of a parallel test can answer in its place.)
    bool unreachable = false;

    // The client's endpoints, all pointing here.
    void writeSettings() const
    {
        // A default QSettings is found through the application's organisation and name, so these
        // have to be set first. The client must be created after this call; CloudFixture keeps
        // that order and then stops the run unless the API and account hosts are 127.0.0.1.
        QSettings settings;
        for (const char *key : {"nimbra/accountsite", "nimbra/apibase", "nimbra/dashboard", "nimbra/terms"})
            settings.setValue(QLatin1String(key), address());
    }

    // Accounts and their projects.
    void addAccount(const QString &id, const QString &label, qint64 usage = 1000, qint64 limit = 1000000000)
    {
        // The storage limit is written twice, once in the account itself and once in the separate
        // limits answer, and both come from the same argument. Calling again with a known id adds
        // a second list entry but replaces the limits.
        QJsonObject account{{QStringLiteral("_id"), id},
                            {QStringLiteral("accountName"), id},
                            {QStringLiteral("accountLabel"), label},
                            {QStringLiteral("folder"), id + QStringLiteral("-folder")},
                            {QStringLiteral("created"), QStringLiteral("2023-04-05T06:07:08.123Z")},
                            {QStringLiteral("limits"),
                             QJsonObject{{QStringLiteral("storage"), limit}, {QStringLiteral("projectLimit"), 10}}}};
        accounts.append(account);
        limits.insert(id, QJsonObject{{QStringLiteral("storage"),
                                       QJsonObject{{QStringLiteral("usage"), usage}, {QStringLiteral("limit"), limit}}},
                                      {QStringLiteral("projects"),
                                       QJsonObject{{QStringLiteral("usage"), 0}, {QStringLiteral("limit"), 10}}},
                                      {QStringLiteral("user"),
                                       QJsonObject{{QStringLiteral("usage"), 1}, {QStringLiteral("limit"), 3}}}});
    }
    QString addProject(const QString &account, const QString &name, const QString &folder = QString())
    {
        // The counter is raised before use and never lowered, so the first project is p1 and a
        // deleted project's id is not given out again. The same number names the folder when none
        // is given: p1 gets auto-1.
        const QString id = QStringLiteral("p%1").arg(++m_projectCounter);
        QJsonObject project{
            {QStringLiteral("_id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("folder"), folder.isEmpty() ? QStringLiteral("auto-%1").arg(m_projectCounter) : folder},
            {QStringLiteral("publicUrl"), address() + QStringLiteral("/pub/") + id + QLatin1Char('/')},
            {QStringLiteral("privateUrl"), address() + QStringLiteral("/priv/") + id + QLatin1Char('/')},
            {QStringLiteral("account"), account},
            {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {QStringLiteral("size"), 0},
            {QStringLiteral("fileCount"), 0}};
        projects.insert(id, project);
        return id;
    }

    // Recorded traffic.
    QList<Request> requests;
    QList<Request> requestsTo(const QString &pathPattern) const
    {
        // The pattern has to cover the whole decoded path. One with alternatives needs its own
        // parentheses, because ^a|b$ would anchor only one end of each alternative.
        const QRegularExpression pattern(QLatin1Char('^') + pathPattern + QLatin1Char('$'));
        QList<Request> found;
        for (const Request &request : requests) {
            if (pattern.match(request.path).hasMatch())
                found.append(request);
        }
        return found;
    }

    // Scripted answers: the next requests whose path matches fail with the status.
    void failNext(const QString &pathPattern, int status, int times = 1, const QByteArray &body = {},
                  Failure::Kind kind = Failure::Answer)
    {
        // Entries are used in the order they were added. After failNext(p, 500, 2) and failNext(p,
        // 401), three requests to p get 500, 500 and 401, and the fourth reaches the real handler.
        Failure failure{QRegularExpression(QLatin1Char('^') + pathPattern + QLatin1Char('$')), status, times};
        if (!body.isEmpty())
            failure.body = body;
        // An empty body argument keeps the default error text of Failure.
        failure.kind = kind;
        failures.append(failure);
    }
    QList<Failure> failures;

    // A file as an upload stores it; every store gets a later time than the one before, as a
    // service's time of a file changes with each store.
    void store(const QString &projectId, const QString &name, const QByteArray &bytes)
    {
        // Times have millisecond steps, so two quick stores could otherwise share one. If the last
        // store was at .100 and the clock still says .100, or has gone back, this one gets .101.
        // The last time is shared by all projects.
        QDateTime now = QDateTime::currentDateTimeUtc();
        if (m_lastStore.isValid() && now <= m_lastStore)
            now = m_lastStore.addMSecs(1);
        m_lastStore = now;
        // A file of the same name is replaced, and a project without files gets its map here.
        // Whether the project exists is not checked at this point.
        files[projectId].insert(name, {bytes.size(), now, bytes});
    }

    // Credentials and issued tokens.
    QString makerUser = QStringLiteral("ada");
    // The plus, space, slash and ampersand test the client's form encoding: sent raw, a plus would
    // be read as a space and an ampersand would end the field, so the password comparison in
    // token() would fail.
    QString makerPassword = QStringLiteral("p+ss w/rd&1");
    QString cloudUser = QStringLiteral("grace");
    QString cloudPassword = QStringLiteral("cl0ud pass");
    // Has to be set before the first sign-in, since authorize() and token() both compare against
    // it. CloudFixture takes it from NimbraAuth::clientId().
    QString expectedClientId;
    // Being in its set is what makes a token valid; there is no clock, and the announced
    // expires_in is not enforced. Clearing the cloud access set leaves the refresh tokens usable,
    // so a client can recover by refreshing.
    QSet<QString> makerAccessTokens, makerRefreshTokens, cloudAccessTokens, cloudRefreshTokens;
    // Nothing is taken out here when a token is used up or revoked, so a leak check also finds old
    // ones.
    QStringList issuedSecrets; // every token and code handed out, for the leak checks
    // When on, a refresh token works once and a second use gets 400. When off, the old token stays
    // valid beside the new one that every refresh still issues.
    bool rotateRefreshTokens = true;
    // The refresh token is still issued and recorded in this case; only the reply leaves it out.
    bool cloudTokenWithoutRefresh = false;

    // Every token of a kind becomes invalid, as an expiry on the service would make them.
    void expireCloudAccessTokens() { cloudAccessTokens.clear(); }

    QJsonArray accounts;
    QMap<QString, QJsonObject> limits;
    QMap<QString, QJsonObject> projects;
    QMap<QString, QMap<QString, RemoteFile>> files; // by project id, then remote name
    QMap<QString, QByteArray> previews;             // by project id
    QString profileDefaultAccount = QStringLiteral("acc1");
    // Off: answers end with the connection instead of announcing their length.
    bool announceLength = true;

    // Answers to requests whose path matches are kept until release() sends them.
    void hold(const QString &pathPattern)
    {
        // There is one pattern at a time, and a new call replaces it. Only the reply is delayed:
        // by then the request has been recorded and its effects, such as a stored upload or a new
        // token, have already happened.
        m_hold = QRegularExpression(QLatin1Char('^') + pathPattern + QLatin1Char('$'));
    }
    int heldAnswers() const { return int(m_held.size()); }
    void release()
    {
        // Dropping the pattern first ends the hold for later requests too, not just for the
        // answers already waiting.
        m_hold = QRegularExpression();
        // The loop walks its own copy while m_held is already empty. Answers go out in the order
        // they were held, and through send(), which does not look at the hold pattern.
        const auto held = m_held;
        m_held.clear();
        for (const Held &entry : held) {
            // The pointer is null when the client hung up while waiting, because a disconnected
            // socket deletes itself.
            if (entry.socket)
                send(entry.socket, entry.status, entry.body, entry.extraHeaders);
        }
    }

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        int status;
        QByteArray body;
        QByteArray extraHeaders;
    };

    // Makes a token that is unique within this service, since one counter serves all kinds. The
    // first cloud access token reads cloud-access-1- followed by 12 hex digits of the MD5 of
    // "1cloud-access". The same order of calls gives the same tokens in each run.
    QString issue(const char *kind)
    {
        const QString token =
            QStringLiteral("%1-%2-%3")
                .arg(QLatin1String(kind))
                .arg(++m_tokenCounter)
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray::number(m_tokenCounter) + kind, QCryptographicHash::Md5)
                        .toHex()
                        .left(12)));
        issuedSecrets.append(token);
        return token;
    }

    void accept()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (unreachable) {
                // The socket is closed before readyRead is connected, so nothing is parsed or
                // recorded. A second deleteLater on the same object does no harm.
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // A connection may get the address of one that has gone: it starts with an empty buffer.
            m_buffers.remove(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        }
    }

    // Runs for each arrival of data, which may hold part of a request, exactly one, or several.
    // Incomplete bytes stay in the map until the next arrival.
    void readRequests(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const WzHttpRequest head = WzHttpRequest::parseHead(buffer.left(end));
            // Without a Content-Length header the conversion gives 0, so the request counts as
            // having no body.
            const qint64 length = head.header("content-length").toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With the head ending at 120 and a body of 10
            // bytes, nothing is handled until the buffer holds 134.
            if (buffer.size() < end + 4 + length)
                return;
            Request request;
            request.method = head.method;
            // Taken from the raw request line, because the parsed path is already decoded: "GET
            // /a%20b HTTP/1.1" gives /a%20b here.
            request.target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
            request.path = head.path;
            request.headers = head.headers;
            request.body = buffer.mid(end + 4, length);
            // The request is cut off before it is answered, so the buffer then starts with the
            // next request on the same connection.
            buffer.remove(0, end + 4 + length);
            // Recording comes before the failures and token checks, so refused, failed and dropped
            // requests are counted as well.
            requests.append(request);
            // answer() does not receive the request, so the path is left here for its hold check.
            // One member is enough because respond() finishes before the next request is read.
            m_answering = request.path;
            respond(socket, request, QUrlQuery(head.url));
            // A dropped connection reads nothing more.
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void answer(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        // The empty pattern needs its own test: a default QRegularExpression is valid and matches
        // every path, which would hold all answers when no hold is set.
        if (m_hold.isValid() && !m_hold.pattern().isEmpty() && m_hold.match(m_answering).hasMatch()) {
            m_held.append({socket, status, body, extraHeaders});
            return;
        }
        send(socket, status, body, extraHeaders);
    }

    void send(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders)
    {
        // Head and body in one write, so that a fast client may have the whole answer at once.
        const QByteArray length = announceLength ? "Content-Length: " + QByteArray::number(body.size())
                                                 : QByteArrayLiteral("Connection: close");
        // Each extra header must bring its own "\r\n", as the Location line in authorize() does;
        // the blank line before the body is added here.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" + length
                      + "\r\n" + extraHeaders + "\r\n" + body);
        // With no length given, the client knows the body's end by the close. disconnectFromHost()
        // first writes out what is pending, where abort() would discard it.
        if (!announceLength)
            socket->disconnectFromHost();
    }

    static QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
    static QByteArray json(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }
    static QByteArray error(const char *code) { return "{\"error\":\"" + QByteArray(code) + "\"}"; }

    static QString bearer(const Request &request)
    {
        // The prefix is 7 characters and case-sensitive. A missing header or another scheme gives
        // an empty string, which issue() never produces, so the callers refuse it.
        const QByteArray value = request.header("authorization");
        return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
    }

    // Issues and registers both tokens before building the reply. The two services differ in
    // member names: the cloud uses token and refreshToken, the maker's site the OAuth names.
    QJsonObject tokenPair(bool cloud)
    {
        const QString access = issue(cloud ? "cloud-access" : "maker-access");
        const QString refresh = issue(cloud ? "cloud-refresh" : "maker-refresh");
        (cloud ? cloudAccessTokens : makerAccessTokens).insert(access);
        (cloud ? cloudRefreshTokens : makerRefreshTokens).insert(refresh);
        if (cloud) {
            QJsonObject reply{{QStringLiteral("token"), access}};
            if (!cloudTokenWithoutRefresh)
                reply.insert(QStringLiteral("refreshToken"), refresh);
            return reply;
        }
        return {{QStringLiteral("token_type"), QStringLiteral("Bearer")},
                {QStringLiteral("access_token"), access},
                {QStringLiteral("refresh_token"), refresh},
                {QStringLiteral("expires_in"), 3600}};
    }

    // The order of the checks matters. Scripted failures win over everything, then come the
    // endpoints that bring their own credentials, then the public previews, and last the routes
    // that need a cloud access token. A sign-in route placed after that token check could never be
    // reached by a client without a token.
    void respond(QTcpSocket *socket, const Request &request, const QUrlQuery &query)
    {
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (it->times > 0 && it->path.match(request.path).hasMatch()) {
                --it->times;
                // Copied because erase() destroys the entry and invalidates the iterator; the loop
                // is left right after.
                const Failure failure = *it;
                if (it->times == 0)
                    failures.erase(it);
                fail(socket, request, failure);
                return;
            }
        }
        if (request.path == QLatin1String("/oauth/authorize"))
            return authorize(socket, query);
        if (request.path == QLatin1String("/oauth/token"))
            return token(socket, request);
        if (request.path == QLatin1String("/oauth/revoke")) {
            const QString revokedToken = request.json().value(QLatin1String("token")).toString();
            // An unknown token also gets 200. Only the refresh token goes; maker access tokens
            // already issued stay valid.
            makerRefreshTokens.remove(revokedToken);
            return answer(socket, 200, "{}");
        }
        if (request.path == QLatin1String("/api/auth/tallowmere")) {
            // The maker token is only checked, not used up, so it can be exchanged for cloud
            // tokens more than once.
            if (!makerAccessTokens.contains(bearer(request)))
                return answer(socket, 401, error("unauthorized"));
            return answer(socket, 200, json(tokenPair(true)));
        }
        if (request.path == QLatin1String("/api/auth/refreshtoken")) {
            // Here the refresh token travels in the Authorization header, not in the body. An
            // unknown one gets 400, while a bad access token elsewhere gets 401.
            const QString refresh = bearer(request);
            if (!cloudRefreshTokens.contains(refresh))
                return answer(socket, 400, error("invalid_grant"));
            if (rotateRefreshTokens)
                cloudRefreshTokens.remove(refresh);
            return answer(socket, 200, json(tokenPair(true)));
        }
        if (request.path == QLatin1String("/api/login")) {
            const QJsonObject credentials = request.json();
            if (credentials.value(QLatin1String("username")).toString() != cloudUser
                || credentials.value(QLatin1String("password")).toString() != cloudPassword)
                return answer(socket, 401, error("wrong user or password"));
            // A direct login gives an access token alone, so such a session has nothing to refresh
            // with.
            const QString access = issue("cloud-access");
            cloudAccessTokens.insert(access);
            return answer(socket, 200, json(QJsonObject{{QStringLiteral("token"), access}}));
        }
        if (request.path.startsWith(QLatin1String("/pub/")) && request.path.endsWith(QLatin1String("/preview.jpg"))) {
            // Section 0 is the empty text before the first slash, so /pub/p1/preview.jpg gives p1.
            const QString id = request.path.section(QLatin1Char('/'), 2, 2);
            if (!previews.contains(id))
                return answer(socket, 404, "");
            return answer(socket, 200, previews.value(id));
        }
        if (!request.path.startsWith(QLatin1String("/api/")))
            return answer(socket, 404, error("not found"));
        if (!cloudAccessTokens.contains(bearer(request)))
            return answer(socket, 401, error("unauthorized"));
        api(socket, request);
    }

    void fail(QTcpSocket *socket, const Request &request, const Failure &failure)
    {
        // For /api/project/p1/upload/img/a.png, part 3 is p1 and everything from part 5 on is
        // joined again to img/a.png, so names may contain folders.
        const QStringList parts = request.path.split(QLatin1Char('/')); // "", "api", "project", id, "upload", ...
        const bool upload = parts.value(2) == QLatin1String("project") && parts.value(4) == QLatin1String("upload");
        const QString name = parts.mid(5).join(QLatin1Char('/'));
        // This runs ahead of the token and project checks in respond() and api(), so a scripted
        // failure stores the upload whatever those would have said.
        if (upload && failure.kind == Failure::StoreThenAnswer)
            store(parts.value(3), name, request.body);
        if (upload && failure.kind == Failure::StoreHalfThenDrop)
            store(parts.value(3), name, request.body.left(request.body.size() / 2));
        if (failure.kind == Failure::Drop || failure.kind == Failure::StoreHalfThenDrop) {
            socket->abort();
            return;
        }
        // Goes through answer(), so a scripted failure can be held as well.
        answer(socket, failure.status, failure.body);
    }

    // Stands for a user who agrees at once: a valid request is redirected straight back with a
    // code and no page is shown.
    void authorize(QTcpSocket *socket, const QUrlQuery &query)
    {
        const QString redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        if (query.queryItemValue(QStringLiteral("client_id")) != expectedClientId
            || query.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code")
            || query.queryItemValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256")
            || query.queryItemValue(QStringLiteral("code_challenge")).isEmpty()
            || !redirect.startsWith(QLatin1String("http://127.0.0.1:")))
            return answer(socket, 400, error("invalid_request"));
        const QString code = issue("code");
        // The challenge and redirect address are kept with the code, because token() must later
        // see the matching verifier and the very same address.
        m_codes.insert(code, {query.queryItemValue(QStringLiteral("code_challenge")), redirect});
        QUrl target(redirect);
        QUrlQuery back;
        back.addQueryItem(QStringLiteral("code"), code);
        // The state goes back unchanged, which lets the client tie the redirect to the sign-in it
        // started.
        back.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        target.setQuery(back);
        answer(socket, 302, "", "Location: " + target.toEncoded() + "\r\n");
    }

    void token(QTcpSocket *socket, const Request &request)
    {
        const QMap<QString, QString> form = request.form();
        // The client is a public one: it names itself in the form, and sending a secret or an
        // Authorization header is refused.
        if (form.value(QStringLiteral("client_id")) != expectedClientId
            || form.contains(QStringLiteral("client_secret")) || !request.header("authorization").isEmpty())
            return answer(socket, 401, error("invalid_client"));
        const QString grant = form.value(QStringLiteral("grant_type"));
        if (grant == QLatin1String("authorization_code")) {
            // take() removes the code, so it works once, even when the checks below fail. An
            // unknown code gives an empty entry, which the empty challenge test catches.
            const auto code = m_codes.take(form.value(QStringLiteral("code")));
            const QString verifier = form.value(QStringLiteral("code_verifier"));
            // The S256 rule of PKCE: the SHA-256 of the verifier in URL-safe Base64 without
            // padding, so 32 bytes become 43 characters.
            const QString challenge =
                QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (code.challenge.isEmpty() || challenge != code.challenge
                || form.value(QStringLiteral("redirect_uri")) != code.redirect)
                return answer(socket, 400, error("invalid_grant"));
            return answer(socket, 200, json(tokenPair(false)));
        }
        if (grant == QLatin1String("password")) {
            if (form.value(QStringLiteral("username")) != makerUser
                || form.value(QStringLiteral("password")) != makerPassword)
                return answer(socket, 400, error("invalid_grant"));
            return answer(socket, 200, json(tokenPair(false)));
        }
        if (grant == QLatin1String("refresh_token")) {
            const QString refresh = form.value(QStringLiteral("refresh_token"));
            if (!makerRefreshTokens.contains(refresh))
                return answer(socket, 400, error("invalid_grant"));
            // The old token is removed before the new pair is issued, so only the new one can be
            // used next.
            if (rotateRefreshTokens)
                makerRefreshTokens.remove(refresh);
            return answer(socket, 200, json(tokenPair(false)));
        }
        answer(socket, 400, error("unsupported_grant_type"));
    }

    // The access token has been checked by the caller. Only addproject, update and delete look at
    // the HTTP method; the other routes answer any method.
    void api(QTcpSocket *socket, const Request &request)
    {
        const QStringList parts = request.path.split(QLatin1Char('/')); // "", "api", ...
        const QString area = parts.value(2);
        if (request.path == QLatin1String("/api/user/me"))
            return answer(socket, 200,
                          json(QJsonObject{{QStringLiteral("username"), cloudUser},
                                           {QStringLiteral("defaultAccount"), profileDefaultAccount},
                                           {QStringLiteral("config"), QJsonObject{{QStringLiteral("theme"), 1}}}}));
        if (request.path == QLatin1String("/api/logout"))
            return answer(socket, 200, "{}");
        if (request.path == QLatin1String("/api/account/list"))
            return answer(socket, 200, json(accounts));
        if (area == QLatin1String("account")) {
            const QString id = parts.value(3);
            const QString what = parts.value(4);
            if (what == QLatin1String("limits"))
                return answer(socket, limits.contains(id) ? 200 : 404, json(limits.value(id)));
            if (what == QLatin1String("updatesub"))
                return answer(socket, 200, "{}");
            if (what == QLatin1String("projects")) {
                QJsonArray list;
                // QMap goes through its keys as text, so with ten projects p10 is listed before
                // p2. An unknown account gets an empty list, not 404.
                for (const QJsonObject &project : std::as_const(projects)) {
                    if (project.value(QLatin1String("account")).toString() == id)
                        list.append(project);
                }
                return answer(socket, 200, json(list));
            }
            if (what == QLatin1String("addproject") && request.method == "POST") {
                const QJsonObject description = request.json();
                const QString project = addProject(id, description.value(QLatin1String("name")).toString(),
                                                   description.value(QLatin1String("folder")).toString());
                return answer(socket, 200, json(projects.value(project)));
            }
        }
        if (area == QLatin1String("project")) {
            const QString id = parts.value(3);
            const QString what = parts.value(4);
            // Covers every project route below, so they can use the id without checking again.
            if (!projects.contains(id))
                return answer(socket, 404, error("unknown project"));
            if (what == QLatin1String("update") && request.method == "PUT") {
                projects[id].insert(QStringLiteral("name"), request.json().value(QLatin1String("name")));
                return answer(socket, 200, json(projects.value(id)));
            }
            if (what == QLatin1String("delete") && request.method == "DELETE") {
                projects.remove(id);
                files.remove(id);
                return answer(socket, 200, "{}");
            }
            if (what == QLatin1String("fileinfo")) {
                QJsonArray result;
                const QMap<QString, RemoteFile> stored = files.value(id);
                for (const QJsonValue &name : request.json().value(QLatin1String("files")).toArray()) {
                    const auto found = stored.constFind(name.toString());
                    // Names that are not stored are left out of the result instead of failing the
                    // request, so the answer can be shorter than the question.
                    if (found == stored.constEnd())
                        continue;
                    // The time keeps its milliseconds; without them the 1 ms step that store()
                    // guarantees would not be visible to the client.
                    result.append(
                        QJsonObject{{QStringLiteral("file"), name.toString()},
                                    {QStringLiteral("size"), found->size},
                                    {QStringLiteral("lastModified"), found->lastModified.toString(Qt::ISODateWithMs)}});
                }
                return answer(socket, 200, json(QJsonObject{{QStringLiteral("result"), result}}));
            }
            if (what == QLatin1String("upload")) {
                const QString name = parts.mid(5).join(QLatin1Char('/'));
                store(id, name, request.body);
                return answer(socket, 200, "{}");
            }
            // Accepted without effect: a project's size and fileCount stay as addProject() set
            // them.
            if (what == QLatin1String("invalidate") || what == QLatin1String("update_stats"))
                return answer(socket, 200, "{}");
        }
        // Also reached when a known route is called with the wrong method, such as GET on
        // addproject.
        answer(socket, 404, error("not found"));
    }

    struct IssuedCode
    {
        QString challenge;
        QString redirect;
    };

    QTcpServer m_server;
    // Keyed by the socket's address, which is only a key here; accept() clears an entry left by an
    // earlier socket at that address.
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QMap<QString, IssuedCode> m_codes;
    QList<Held> m_held;
    QRegularExpression m_hold;
    QString m_answering;
    QDateTime m_lastStore;
    int m_tokenCounter = 0;
    int m_projectCounter = 0;
};
