/*
 * Signs the user in to two services, keeps an access and a refresh token for each, and sends the
 * REST requests that carry them. A browser sign-in stores a pending entry under a random state,
 * opens the authorize page, and trades the code that comes back through the local listener for
 * tokens. Tokens, pending sign-ins and the dashboard code are shared with the listener's
 * connection threads, so they are touched under m_mutex, while network work runs on this object's
 * thread. A request refused with 401 drops the access token it was sent with and starts a refresh,
 * and concurrent refreshes of one kind join the running one.
 */
#include "cloud/nimbraauth.h"

#include "base/rotavistaversion.h"
#include "base/wzreplycap.h"
#include "cloud/nimbraauthserverhandler.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbralog.h"
#include "webserver/wzhttpserver.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTimer>

#include <utility>

namespace {

// This program's registration with the maker's account site: a public client, identified only.
const QString clientIdentifier = QStringLiteral("Rtv4DesktopQ7m2Kx9Lp3Wn8Zc5Vb1Hs6Jt0Gf4Dy");
// Key of the scrambled form that earlier versions kept in the settings (read for migration only).
constexpr char legacyScrambleKey[] = "Tm7qPz2XcV9bN4kLw8Rj3Hs6Gd1Fa5Ye0Uo2Ii7Ck4Bx9";
// The key is walked modulo this length. sizeof also counts the terminating null, hence the minus
// one in the check, which stops the build when key and length no longer agree.
constexpr int legacyScrambleKeyLength = 45;
static_assert(sizeof(legacyScrambleKey) - 1 == legacyScrambleKeyLength);

// 128 bits for the OAuth state and the run's key; 256 bits for the PKCE verifier.
constexpr int stateBytes = 16;
constexpr int verifierBytes = 32;
// Texts from the service shown in an error are cut to this length.
constexpr qsizetype maxDetailsLength = 2000;
// For the refresh of the Nimbra token this status means that the refresh token is refused; for an
// API request it means that the access token is.
constexpr int unauthorizedStatus = 401;

// Returns URL-safe Base64 of `bytes` random bytes from the system generator. The generator fills
// whole 32-bit words, so the count is rounded up and the surplus left out: 5 bytes take 2 words,
// of which the first 5 bytes are used. 16 bytes give 22 characters and 32 bytes give 43, the
// shortest verifier that PKCE allows.
QString randomText(int bytes)
{
    QList<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray data(reinterpret_cast<const char *>(words.constData()), bytes);
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The verifier is plain ASCII from randomText, so toLatin1 loses nothing. The 32-byte digest
// becomes 43 characters without padding, the form that S256 prescribes; padded or standard Base64
// would not match what the service computes.
QString codeChallenge(const QString &verifier)
{
    // The sign-in's code challenge method S256: the service checks it with SHA-256.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives an empty string when the body is not a JSON object or its "error" is missing or not a
// string, so callers can compare the result without checking first.
QString jsonError(const QByteArray &body)
{
    // Bounded: an answer of the service within its reply cap.
    return QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toString();
}

// What a failed token request may show: the service's own description, never the request.
QString tokenFailureDetails(const QByteArray &body)
{
    // Bounded: an answer of the service within its reply cap.
    QString details = NimbraAuth::serviceReason(QJsonDocument::fromJson(body).object());
    // Bounded: an answer of the service within its reply cap.
    if (details.isEmpty() && !QJsonDocument::fromJson(body).isObject())
        details = QString::fromUtf8(body);
    // Plain text or HTML bodies arrive here whole and are cut. A JSON object without a known
    // reason gives an empty text instead of its raw content.
    return details.left(maxDetailsLength);
}

// Form and query encoding: everything but the unreserved characters is percent-encoded.
QByteArray encodeForm(const QList<QPair<QString, QString>> &items)
{
    // Because '&' and '=' inside keys and values are encoded too, the separators added here stay
    // unambiguous: the value "a b&c" becomes "a%20b%26c", with a space as %20 and not as '+'.
    QByteArrayList parts;
    for (const auto &[key, value] : items)
        parts.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return parts.join('&');
}

// Every reply of the cloud client is cut off beyond the cap; replyErrorText then says so.
class CappedNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    // The get, post and custom requests of the base class all pass through this virtual method, so
    // the cap is set before a caller sees the reply and no call site has to remember it.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, data);
        WzReplyCap::limit(reply, CloudReplyBounds);
        return reply;
    }
};

// The lambda's copy of the handle keeps it alive until the timer fires, even when the caller drops
// its own. Finishing directly would emit the signal before anyone could be connected, and the
// failure would go unnoticed.
void failLater(const WzAsyncProgressSPtr &handle)
{
    // Finished after the caller has connected to the handle, never before.
    QTimer::singleShot(0, handle.data(), [handle] { handle->finish(false); });
}

} // namespace

// The listener is not started here; signInServer creates it when a sign-in or the dashboard first
// needs it.
NimbraAuth::NimbraAuth(NimbraCloudHost *host, const NimbraEndpoints &endpoints, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_endpoints(endpoints)
    , m_network(new CappedNetworkAccessManager(this))
    , m_handler(new NimbraAuthServerHandler(this))
    , m_runKey(randomText(stateBytes))
{
}

NimbraAuth::~NimbraAuth()
{
    // A refresh still running finishes when its last holder, a reply's handler, goes with this
    // object's connections; by then its slot member is gone, so it must no longer reset it.
    for (const WzAsyncProgressSPtr &running : {m_tallowmereRefresh, m_nimbraRefresh}) {
        if (running)
            disconnect(running.data(), nullptr, this, nullptr);
    }
}

QString NimbraAuth::clientId()
{
    return clientIdentifier;
}

// Creates the listener on first use and tries again to listen on each later call if it is not
// listening, so a failed start is not final. Port 0 lets the system choose a free port, which
// callers must therefore read from serverPort. Returns null when listening fails, which every
// caller has to check.
WzHttpServer *NimbraAuth::signInServer()
{
    // Not the preview server: that one may listen on the network, and these pages hand out tokens.
    if (!m_signInServer) {
        m_signInServer = new WzHttpServer(this);
        m_signInServer->addHandler(m_handler);
    }
    if (!m_signInServer->isListening() && !m_signInServer->listen(QHostAddress::LocalHost, 0))
        qCWarning(lcCloud).noquote() << "The sign-in listener cannot start:" << m_signInServer->errorString();
    return m_signInServer->isListening() ? m_signInServer.data() : nullptr;
}

// The cap is asked first, so that an answer cut off for its size is reported as such and not by
// the network's general error text. The size is shown in whole units of 1024 * 1024 bytes: a cap
// of 8388608 would read as 8 MB.
QString NimbraAuth::replyErrorText(QNetworkReply *reply)
{
    if (WzReplyCap::exceeded(reply))
        return tr("The answer from %1 is larger than %2 MB and was not read.")
            .arg(reply->url().host())
            .arg(CloudReplyBounds.maxBytes / (1024 * 1024));
    return reply->errorString();
}

// Empty when there is no listener. The port may differ from one start of the listener to the next,
// so a sign-in keeps the address it was begun with instead of asking here again.
QString NimbraAuth::redirectUri()
{
    WzHttpServer *server = signInServer();
    if (!server)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/wzoa").arg(server->serverPort());
}

// Starts one browser sign-in. Several may be pending at once, each under its own state, so opening
// a second page does not spoil the first. The answer comes back through acceptAuthorizationCode.
void NimbraAuth::authorizeInBrowser()
{
    const QString redirect = redirectUri();
    if (redirect.isEmpty()) {
        qCWarning(lcCloud) << "No listener for the browser sign-in";
        return;
    }
    PendingSignIn signIn{randomText(verifierBytes), redirect, QDateTime::currentDateTimeUtc()};
    const QString state = randomText(stateBytes);
    {
        QMutexLocker locker(&m_mutex);
        // Entries past their lifetime go first, so that abandoned sign-ins do not push out live
        // ones. An entry of exactly the lifetime's age stays, which agrees with the check in
        // acceptAuthorizationCode.
        const QDateTime oldest = signIn.issued.addSecs(-signInLifetimeSecs);
        for (auto it = m_pendingSignIns.begin(); it != m_pendingSignIns.end();) {
            if (it->issued < oldest)
                it = m_pendingSignIns.erase(it);
            else
                ++it;
        }
        // Makes room for the entry about to be inserted: the loop runs until the count is below
        // the limit, so the limit still holds after the insert. The entry issued longest ago goes
        // first, and its late answer is then refused as an unknown state.
        while (m_pendingSignIns.size() >= maxPendingSignIns) {
            auto oldestEntry = m_pendingSignIns.begin();
            for (auto it = m_pendingSignIns.begin(); it != m_pendingSignIns.end(); ++it) {
                if (it->issued < oldestEntry->issued)
                    oldestEntry = it;
            }
            m_pendingSignIns.erase(oldestEntry);
        }
        // Stored before the browser is opened, because the answer can arrive on another thread at
        // any moment afterwards.
        m_pendingSignIns.insert(state, signIn);
    }
    // The query is already percent-encoded by encodeForm, and StrictMode has it taken as encoded
    // text. Only the hash of the verifier is sent here; the verifier itself stays in the pending
    // entry until the code is exchanged.
    QUrl url = m_endpoints.authorizeUrl();
    url.setQuery(QString::fromLatin1(encodeForm({{QStringLiteral("client_id"), clientIdentifier},
                                                 {QStringLiteral("redirect_uri"), redirect},
                                                 {QStringLiteral("response_type"), QStringLiteral("code")},
                                                 {QStringLiteral("scope"), QStringLiteral("email")},
                                                 {QStringLiteral("state"), state},
                                                 {QStringLiteral("code_challenge"), codeChallenge(signIn.verifier)},
                                                 {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}})),
                 QUrl::StrictMode);
    m_host->openUrl(url);
}

// Matches an answer from the browser to a pending sign-in and may run on a connection thread. True
// means that the exchange has been queued, not that it succeeded; its outcome shows later as
// tallowmereAuthenticated or requestError.
bool NimbraAuth::acceptAuthorizationCode(const QString &state, const QString &code)
{
    PendingSignIn signIn;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_pendingSignIns.find(state);
        if (it == m_pendingSignIns.end())
            return false;
        // The entry is copied before it is erased, since the exchange needs its verifier and
        // redirect address. It is erased before its age is checked, so an expired state is used up
        // as well.
        signIn = it.value();
        m_pendingSignIns.erase(it); // a state is good for one answer
        if (signIn.issued.secsTo(QDateTime::currentDateTimeUtc()) > signInLifetimeSecs)
            return false;
        // Read and cleared by signInCompleted, so the window is raised for a done page that
        // follows an accepted code and not for one that is loaded by itself.
        m_raiseOnDonePage = true;
    }
    // The network manager belongs to this object's thread, so the request is queued to it instead
    // of being sent from the calling thread.
    QMetaObject::invokeMethod(
        this, [this, code, signIn] { requestTokenWithCode(code, signIn); }, Qt::QueuedConnection);
    return true;
}

void NimbraAuth::dropSignIn(const QString &state)
{
    QMutexLocker locker(&m_mutex);
    m_pendingSignIns.remove(state);
}

// Carries no Authorization header, unlike createRequest: the token endpoints identify the caller
// by what is in the body.
QNetworkRequest NimbraAuth::formRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, productVersionString());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QNetworkReply *NimbraAuth::postForm(const QUrl &url, const QList<QPair<QString, QString>> &form)
{
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    return m_network->post(formRequest(url), encodeForm(form));
}

// Exchanges the code for tokens. The redirect address must equal the one sent to the authorize
// page, which is why it comes from the pending entry. The verifier proves that the exchange comes
// from the program that began the sign-in.
void NimbraAuth::requestTokenWithCode(const QString &code, const PendingSignIn &signIn)
{
    QNetworkReply *reply =
        postForm(m_endpoints.tokenUrl(), {{QStringLiteral("client_id"), clientIdentifier},
                                          {QStringLiteral("code"), code},
                                          {QStringLiteral("redirect_uri"), signIn.redirectUri},
                                          {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                          {QStringLiteral("code_verifier"), signIn.verifier}});
    connect(reply, &QNetworkReply::finished, this, [this, reply, code, verifier = signIn.verifier] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        if (WzReplyCap::succeeded(reply)) {
            if (parseTokenReply(body))
                emit tallowmereAuthenticated();
            return;
        }
        // Neither value is kept in a member, so redacted would not know them; they are passed
        // along to keep them out of the log and the error signal.
        const QStringList secrets{code, verifier};
        reportTokenFailure(reply, logFailure("Nimbra error tokens:", reply, secrets), body, secrets);
    });
}

// The returned handle belongs jointly to the caller and the reply's handler, so it lives until the
// request ends. On failure the text for the user is placed in the handle's result.
WzAsyncProgressSPtr NimbraAuth::requestTokenWithPassword(const QString &username, const QString &password)
{
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    QNetworkReply *reply =
        postForm(m_endpoints.tokenUrl(), {{QStringLiteral("client_id"), clientIdentifier},
                                          {QStringLiteral("username"), username},
                                          {QStringLiteral("password"), password},
                                          {QStringLiteral("grant_type"), QStringLiteral("password")}});
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, password] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        if (WzReplyCap::succeeded(reply)) {
            if (parseTokenReply(body))
                emit tallowmereAuthenticated();
            handle->finish(true);
            return;
        }
        const QString errorText = logFailure("WZ error:", reply, {password});
        // quietErrors is read when the reply arrives, not when the request is sent, so the caller
        // can still set it on the returned handle.
        if (!handle->quietErrors())
            reportTokenFailure(reply, errorText, body, {password});
        // For this grant the service's "invalid_grant" means the user name or password.
        handle->setResult(jsonError(body) == QLatin1String("invalid_grant")
                              ? tr("The user name or the password is wrong.")
                              : failureText(reply, body, {password}));
        handle->finish(false);
    });
    return handle;
}

// Stores the tokens of a successful answer, for a sign-in as well as for a refresh. An answer that
// is not a JSON object, or whose type is not exactly "Bearer", returns false and leaves the held
// tokens as they were. The checks come before the lock, and all members change under one lock, so
// no other thread sees a new token with an old expiry.
bool NimbraAuth::parseTokenReply(const QByteArray &body)
{
    // Bounded: an answer of the service within its reply cap.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return false;
    const QJsonObject reply = document.object();
    if (reply.value(QLatin1String("token_type")).toString() != QLatin1String("Bearer"))
        return false;
    QMutexLocker locker(&m_mutex);
    m_tallowmereAccessToken = reply.value(QLatin1String("access_token")).toString();
    // A refresh may answer without a new refresh token, in which case the held one stays valid and
    // must not be overwritten with an empty string.
    if (reply.contains(QLatin1String("refresh_token")))
        m_tallowmereRefreshToken = reply.value(QLatin1String("refresh_token")).toString();
    // The service gives a lifetime in seconds, turned here into a point in time: 3600 means one
    // hour from now. A missing or non-numeric value counts as 0, so the token is due at once.
    m_tallowmereExpiry = QDateTime::currentDateTime().addSecs(reply.value(QLatin1String("expires_in")).toInt());
    return true;
}

void NimbraAuth::clearTallowmereTokens()
{
    QMutexLocker locker(&m_mutex);
    m_tallowmereAccessToken.clear();
    m_tallowmereRefreshToken.clear();
    m_tallowmereExpiry = QDateTime();
}

// Returns the same redacted text that it logs, so callers can pass it on to the user without
// hiding the secrets again.
QString NimbraAuth::logFailure(const char *logLine, QNetworkReply *reply, const QStringList &extraSecrets)
{
    const QString errorText = redacted(replyErrorText(reply), extraSecrets);
    qCCritical(lcCloud).noquote() << logLine << errorText;
    return errorText;
}

void NimbraAuth::reportTokenFailure(QNetworkReply *reply, const QString &errorText, const QByteArray &body,
                                    const QStringList &extraSecrets)
{
    emit requestError(reply->error(), errorText, redacted(tokenFailureDetails(body), extraSecrets));
}

QString NimbraAuth::storedSignInRefused()
{
    return tr("The stored sign-in is no longer valid. Please sign in again.");
}

// The order of kReasonMembers decides: the first member holding a non-empty string wins. A member
// that is an object or a number reads as empty and is passed over.
QString NimbraAuth::serviceReason(const QJsonObject &answer)
{
    for (const char *member : kReasonMembers) {
        const QString reason = answer.value(QLatin1String(member)).toString();
        if (!reason.isEmpty())
            return reason;
    }
    return {};
}

// Prefers the service's own words to the network's error text. A reply cut off for its size falls
// back to replyErrorText, because its body is incomplete and the size is the real reason.
QString NimbraAuth::failureText(QNetworkReply *reply, const QByteArray &body, const QStringList &extraSecrets) const
{
    // Bounded: an answer of the service within its reply cap.
    const QString reason = serviceReason(QJsonDocument::fromJson(body).object());
    if (reason.isEmpty() || WzReplyCap::exceeded(reply))
        return redacted(replyErrorText(reply), extraSecrets);
    return redacted(reason.left(maxDetailsLength), extraSecrets);
}

// Null when nothing is running, which tells the caller to start a refresh itself. Otherwise each
// caller gets a handle of its own that finishes with the same success flag as the running one. One
// shared refresh matters where the service replaces the refresh token with each use: a second
// request would offer a token already spent.
WzAsyncProgressSPtr NimbraAuth::joinRefresh(const WzAsyncProgressSPtr &running)
{
    if (!running)
        return {};
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    connect(running.data(), &WzAsyncProgress::finished, handle.data(),
            [handle](bool success) { handle->finish(success); });
    return handle;
}

void NimbraAuth::trackRefresh(WzAsyncProgressSPtr *slot, const WzAsyncProgressSPtr &handle)
{
    *slot = handle;
    // Connected before the handle is returned, and Qt calls slots in the order of connection, so
    // the slot is already empty when the caller's handler runs and a new refresh started there
    // does not join the finished one. `slot` points at a member of this object, which is why the
    // destructor cuts this connection.
    connect(handle.data(), &WzAsyncProgress::finished, this, [slot] { slot->reset(); });
}

// `quiet` holds back requestError but not `revoked`, since a refused token changes the sign-in
// state whatever the caller wants shown. A call that joins a running refresh leaves that one's
// quietness as it is.
WzAsyncProgressSPtr NimbraAuth::refreshTallowmereToken(bool quiet)
{
    if (WzAsyncProgressSPtr joined = joinRefresh(m_tallowmereRefresh))
        return joined;
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    const QString token = refreshToken(false);
    // With nothing to send, the handle fails without being tracked, so later calls do not join a
    // refresh that was never sent.
    if (token.isEmpty()) {
        failLater(handle);
        return handle;
    }
    trackRefresh(&m_tallowmereRefresh, handle);
    QNetworkReply *reply =
        postForm(m_endpoints.tokenUrl(), {{QStringLiteral("client_id"), clientIdentifier},
                                          {QStringLiteral("refresh_token"), token},
                                          {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}});
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, token, quiet] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        if (WzReplyCap::succeeded(reply)) {
            // Bounded: an answer of the service within its reply cap.
            const bool parsed = QJsonDocument::fromJson(body).isObject() && parseTokenReply(body);
            // parseTokenReply has stored the tokens by now, so receivers of these signals read the
            // new ones. The handle finishes last, after the signals have gone out.
            if (parsed) {
                emit refreshed();
                emit tallowmereAuthenticated();
            }
            handle->finish(parsed);
            return;
        }
        // The token is passed as an extra secret because the next step clears the member from
        // which redacted would otherwise know it, and more texts are built after that.
        const QString errorText = logFailure("Nimbra error refresh:", reply, {token});
        clearTallowmereTokens();
        const bool refused = jsonError(body) == QLatin1String("invalid_grant");
        if (refused)
            emit revoked();
        else if (!quiet && !handle->quietErrors())
            reportTokenFailure(reply, errorText, body, {token});
        handle->setErrorText(refused ? storedSignInRefused() : failureText(reply, body, {token}));
        handle->finish(false);
    });
    return handle;
}

// Trades the Tallowmere access token for Nimbra tokens: the request carries the former in its
// header and has an empty body. Nothing is stored here; the raw answer is the handle's result, and
// whoever asked has to take the tokens from it.
WzAsyncProgressSPtr NimbraAuth::requestNimbraToken()
{
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    QNetworkReply *reply = postRequest(m_endpoints.apiUrl(QStringLiteral("/api/auth/tallowmere")), QByteArray(), false);
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        if (WzReplyCap::succeeded(reply)) {
            handle->setResult(body);
            handle->finish(true);
            return;
        }
        const QString errorText = logFailure("WZ error:", reply, {});
        if (!handle->quietErrors())
            emit requestError(reply->error(), errorText, redacted(QString::fromUtf8(body.left(maxDetailsLength))));
        handle->setErrorText(failureText(reply, body));
        handle->finish(false);
    });
    return handle;
}

// Works like refreshTallowmereToken but for the other service, with its own slot, so the two kinds
// can run side by side. A refusal forgets the refresh token; any other failure, such as a lost
// connection, keeps it for a later try.
WzAsyncProgressSPtr NimbraAuth::refreshNimbraToken()
{
    if (WzAsyncProgressSPtr joined = joinRefresh(m_nimbraRefresh))
        return joined;
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    const QString token = refreshToken(true);
    if (token.isEmpty()) {
        failLater(handle);
        return handle;
    }
    trackRefresh(&m_nimbraRefresh, handle);
    // createRequest has already written the access token into the Authorization header; setting
    // the header again replaces it.
    QNetworkRequest request = createRequest(m_endpoints.apiUrl(QStringLiteral("/api/auth/refreshtoken")), true);
    // This one call is authorised with the refresh token, not the access token.
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    QNetworkReply *reply = m_network->post(request, QByteArrayLiteral("{}"));
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, token] {
        reply->deleteLater();
        const QByteArray body = WzReplyCap::read(reply);
        if (!WzReplyCap::succeeded(reply)) {
            const QString errorText = logFailure("Nimbra error refresh:", reply, {token});
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Both count as a final refusal: the OAuth error name in the body, or a plain 401
            // whatever the body says.
            const bool refused = jsonError(body) == QLatin1String("invalid_grant") || status == unauthorizedStatus;
            if (refused) {
                // Refused for good: neither this run nor the next start may offer it again. A
                // newer token that came meanwhile stays.
                if (refreshToken(true) == token) {
                    setRefreshToken(QString(), true);
                    emit nimbraRevoked();
                }
            } else if (!handle->quietErrors()) {
                reportTokenFailure(reply, errorText, body, {token});
            }
            handle->setErrorText(refused ? storedSignInRefused() : failureText(reply, body, {token}));
            handle->finish(false);
            return;
        }
        // Bounded: an answer of the service within its reply cap.
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // A missing or non-string "token" reads as empty and fails the refresh before any member
        // is changed, so an odd answer cannot wipe the tokens held.
        const QString access = document.object().value(QLatin1String("token")).toString();
        if (!document.isObject() || access.isEmpty()) {
            handle->finish(false);
            return;
        }
        {
            QMutexLocker locker(&m_mutex);
            m_nimbraAccessToken = access;
            if (document.object().contains(QLatin1String("refreshToken")))
                m_nimbraRefreshToken = document.object().value(QLatin1String("refreshToken")).toString();
        }
        emit nimbraRefreshed();
        emit nimbraAuthenticated();
        handle->finish(true);
    });
    return handle;
}

// Reads the token when called, so it has to run before forgetRefreshTokens; afterwards it would
// find nothing and return without a request or a signal.
void NimbraAuth::revokeTallowmereToken()
{
    const QString token = refreshToken(false);
    if (token.isEmpty())
        return;
    // formRequest supplies the agent and redirect settings without an Authorization header; its
    // form content type is then replaced, as this endpoint is sent JSON.
    QNetworkRequest request = formRequest(m_endpoints.revokeUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // In the body only: an address ends up in logs and proxies.
    const QJsonObject body{{QStringLiteral("token"), token}, {QStringLiteral("client_id"), clientIdentifier}};
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    QNetworkReply *reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply, token] {
        reply->deleteLater();
        const QByteArray answer = WzReplyCap::read(reply);
        // The tokens are dropped whatever the service answers, while `revoked` is emitted on
        // success alone. The copy captured as `token` still lets the failure texts be redacted
        // after the clearing.
        clearTallowmereTokens();
        if (!WzReplyCap::succeeded(reply)) {
            reportTokenFailure(reply, logFailure("NIMBRA error revoke:", reply, {token}), answer, {token});
            return;
        }
        emit revoked();
    });
}

// Needs no network, so it takes effect at once. The access tokens are left alone, and the setters
// emit nothing themselves, hence the two signals here.
void NimbraAuth::forgetRefreshTokens()
{
    setRefreshToken(QString(), false);
    setRefreshToken(QString(), true);
    emit revoked();
    emit nimbraRevoked();
}

void NimbraAuth::openDashboard()
{
    WzHttpServer *server = signInServer();
    if (!server)
        return;
    // Three random 32-bit numbers in base 36, at most 7 characters each, joined by underscores: 23
    // characters at the longest, with nothing that needs encoding in an address.
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts.append(QString::number(QRandomGenerator::system()->generate(), 36));
    const QString code = parts.join(QLatin1Char('_'));
    {
        // A new code replaces the one before, so of several dashboard pages opened quickly only
        // the latest can still redeem its code. It is stored before the browser opens and can ask
        // for it.
        QMutexLocker locker(&m_mutex);
        m_dashboardCode = code;
        m_dashboardCodeIssued = QDateTime::currentDateTimeUtc();
    }
    m_host->openUrl(QUrl(QStringLiteral("http://localhost:%1/nimbra/settoken_%2").arg(server->serverPort()).arg(code)));
}

// True once for the code of the last openDashboard, within its lifetime. An expired code is
// cleared on the next attempt; one that does not match leaves the pending code in place.
bool NimbraAuth::takeDashboardCode(const QString &code)
{
    QMutexLocker locker(&m_mutex);
    // Must come before the comparison: with no code pending, an empty `code` would otherwise equal
    // the empty member and be accepted.
    if (m_dashboardCode.isEmpty())
        return false;
    if (m_dashboardCodeIssued.secsTo(QDateTime::currentDateTimeUtc()) > dashboardCodeLifetimeSecs) {
        m_dashboardCode.clear();
        return false;
    }
    if (code != m_dashboardCode)
        return false;
    m_dashboardCode.clear();
    return true;
}

void NimbraAuth::signInCompleted()
{
    // Called on a connection thread: the window is raised from the GUI thread, a moment after
    // the browser has shown the page.
    constexpr int raiseDelayMs = 10;
    {
        QMutexLocker locker(&m_mutex);
        // Reading and resetting in one step under the lock means that reloading the done page does
        // not raise the window again.
        if (!std::exchange(m_raiseOnDonePage, false))
            return;
    }
    // The timer needs the event loop of this object's thread, so the call is queued there first
    // and the short delay starts afterwards.
    QMetaObject::invokeMethod(
        this, [this] { QTimer::singleShot(raiseDelayMs, this, [this] { m_host->bringToFront(); }); },
        Qt::QueuedConnection);
}

void NimbraAuth::subscriptionCallback()
{
    emit subscriptionChanged();
}

// Tells whether an access token is held, not whether the service still accepts it: the expiry is
// not looked at.
bool NimbraAuth::isAuthenticated(bool nimbra) const
{
    QMutexLocker locker(&m_mutex);
    return !(nimbra ? m_nimbraAccessToken : m_tallowmereAccessToken).isEmpty();
}

// Returns a copy made under the lock, so the caller may use it while another thread replaces the
// member. The same holds for the getters below.
QString NimbraAuth::refreshToken(bool nimbra) const
{
    QMutexLocker locker(&m_mutex);
    return nimbra ? m_nimbraRefreshToken : m_tallowmereRefreshToken;
}

QString NimbraAuth::accessToken(bool nimbra) const
{
    QMutexLocker locker(&m_mutex);
    return nimbra ? m_nimbraAccessToken : m_tallowmereAccessToken;
}

void NimbraAuth::setAccessToken(const QString &token, bool nimbra)
{
    QMutexLocker locker(&m_mutex);
    (nimbra ? m_nimbraAccessToken : m_tallowmereAccessToken) = token;
}

// An empty token forgets the held one. No signal is emitted, so a caller that must tell others
// does so itself.
void NimbraAuth::setRefreshToken(const QString &token, bool nimbra)
{
    QMutexLocker locker(&m_mutex);
    (nimbra ? m_nimbraRefreshToken : m_tallowmereRefreshToken) = token;
}

// Written by parseTokenReply and invalid after clearTallowmereTokens; setAccessToken does not
// touch it, so a token set that way has no expiry of its own here.
QDateTime NimbraAuth::tallowmereExpiry() const
{
    QMutexLocker locker(&m_mutex);
    return m_tallowmereExpiry;
}

// XOR with a repeating key is its own inverse, so the same call scrambles and restores. The key
// starts over after 45 bytes: byte 44 uses its last character and byte 45 its first again.
QByteArray NimbraAuth::scrambleToken(const QByteArray &data)
{
    QByteArray result(data.size(), 'x');
    for (qsizetype i = 0; i < data.size(); ++i)
        result[i] = char(data.at(i) ^ legacyScrambleKey[i % legacyScrambleKeyLength]);
    return result;
}

// Undoes the stored form in reverse order, first the Base64 and then the XOR. Swapping the two
// would decode nonsense.
QString NimbraAuth::tokenFromScrambled(const QString &stored)
{
    return QString::fromLatin1(scrambleToken(QByteArray::fromBase64(stored.toLatin1())));
}

QNetworkRequest NimbraAuth::createRequest(const QUrl &url, bool nimbra) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, productVersionString());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A token is for the service that issued it: redirects elsewhere are not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QString token;
    {
        QMutexLocker locker(&m_mutex);
        token = nimbra ? m_nimbraAccessToken : m_tallowmereAccessToken;
    }
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

QNetworkReply *NimbraAuth::postRequest(const QUrl &url, const QByteArray &body, bool nimbra)
{
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    return m_network->post(createRequest(url, nimbra), body);
}

// The common path of the four verbs below, sent with the Nimbra access token. handleApiReply
// finishes the handle in every case, also after a cancel, because aborting a reply makes it emit
// `finished` too.
WzAsyncProgressSPtr NimbraAuth::apiRequest(const QByteArray &verb, const QString &path, const QByteArray &body)
{
    WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    const QNetworkRequest request = createRequest(m_endpoints.apiUrl(path), true);
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    // file-gate: a request to the cloud service's https address, or its sign-in page in the user's browser; never a
    // file
    QNetworkReply *reply = verb == "GET" ? m_network->get(request) : m_network->sendCustomRequest(request, verb, body);
    // A cancel ends the request at once instead of waiting for the service's answer.
    connect(handle.data(), &WzAsyncProgress::canceled, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle] { handleApiReply(reply, handle); });
    return handle;
}

WzAsyncProgressSPtr NimbraAuth::apiGet(const QString &path)
{
    return apiRequest("GET", path, QByteArray());
}

WzAsyncProgressSPtr NimbraAuth::apiPost(const QString &path, const QByteArray &body)
{
    return apiRequest("POST", path, body);
}

WzAsyncProgressSPtr NimbraAuth::apiPut(const QString &path, const QByteArray &body)
{
    return apiRequest("PUT", path, body);
}

WzAsyncProgressSPtr NimbraAuth::apiDelete(const QString &path)
{
    return apiRequest("DELETE", path, QByteArray());
}

// Fills the handle completely before finishing it, since the caller's handler reads status, result
// and texts at that moment. The status is 0 when no HTTP answer came, for instance without a
// connection.
void NimbraAuth::handleApiReply(QNetworkReply *reply, const WzAsyncProgressSPtr &handle)
{
    reply->deleteLater();
    const QByteArray body = WzReplyCap::read(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    handle->setHttpStatus(status);
    if (WzReplyCap::succeeded(reply)) {
        handle->setResult(body);
        handle->finish(true);
        return;
    }
    const QString errorText = logFailure("WZ error:", reply, {});
    // Of an answer cut off for its size only the size is told.
    const QString bodyText =
        WzReplyCap::exceeded(reply) ? QString() : redacted(QString::fromUtf8(body.left(maxDetailsLength)));
    QString details = bodyText;
    if (!body.isEmpty())
        handle->setReplyData(bodyText.toUtf8());
    // The service's own "error" text is shorter and clearer than the whole body, so it takes its
    // place in the signal; the handle's reply data keeps the body text.
    const QString error = redacted(jsonError(body));
    if (!error.isEmpty())
        details = error;
    // Lets a caller expect refusals without silencing real trouble: with quietClientErrors set, a
    // 404 emits no signal, while a 503 or a lost connection still does.
    const bool clientError = status >= 400 && status <= 499;
    // Whoever cancelled knows why the request ended.
    if (!(handle->quietClientErrors() && clientError) && !handle->quietErrors() && !handle->isCanceled())
        emit requestError(reply->error(), errorText, details);
    // Comes after the texts are built, because it may clear the access token that redacted has to
    // recognise in them. It comes before finish, so a caller that asks for a refresh in its
    // handler joins the one started here. The failed request is not sent again.
    noteHttpStatus(status, reply->request().rawHeader("Authorization"));
    handle->setErrorText(errorText);
    handle->finish(false);
}

// Compares the header that was sent with the token now held. If request A goes out with an old
// token and its 401 arrives after a refresh, the two differ and the new token stays. Several
// refusals of the same token clear it together, and their refreshes are joined into one.
void NimbraAuth::noteHttpStatus(int status, const QByteArray &sentAuthorization)
{
    if (status != unauthorizedStatus)
        return;
    {
        QMutexLocker locker(&m_mutex);
        if (sentAuthorization != "Bearer " + m_nimbraAccessToken.toUtf8())
            return;
        m_nimbraAccessToken.clear();
    }
    // Runs outside the locked block, because refreshToken takes the same mutex itself.
    if (!refreshToken(true).isEmpty())
        refreshNimbraToken();
}

// Replaces each held token, and each extra secret, wherever it occurs in the text. The extras are
// for values that no member holds, such as a password, or that may have been cleared or replaced
// since the request was sent.
QString NimbraAuth::redacted(const QString &text, const QStringList &extraSecrets) const
{
    QStringList secrets = extraSecrets;
    {
        QMutexLocker locker(&m_mutex);
        secrets << m_tallowmereAccessToken << m_tallowmereRefreshToken << m_nimbraAccessToken << m_nimbraRefreshToken;
    }
    QString result = text;
    for (const QString &secret : std::as_const(secrets)) {
        // Replacing an empty string would put the mark between all characters of the text, and
        // tokens are empty whenever the user is signed out.
        if (!secret.isEmpty())
            result.replace(secret, QStringLiteral("[hidden]"));
    }
    return result;
}
