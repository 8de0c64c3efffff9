#pragma once
// The cloud client's credentials: the maker account's OAuth tokens ("Tallowmere") and the cloud
// service's own tokens ("Nimbra"); every operation on one set takes the bool nimbra (true: the
// cloud set). It signs in through the system browser (authorisation code with PKCE, answered on
// its sign-in listener) or with a password, refreshes and revokes tokens, and carries every cloud
// request of the program on its one network access manager.
//
// The browser's answer comes to a listener of its own on 127.0.0.1, whatever address the preview
// server listens on. One refresh of each set runs at a time: a second request for one waits for
// the running one's result, so a rotating refresh token is never sent twice. Every answer is
// capped in size.
//
// The program is a public OAuth client: no client secret is built in. Tokens never reach the
// settings, the log or an error text; the application keeps the refresh tokens in the desktop's
// secret store.
#include "cloud/nimbraendpoints.h"
#include "image/wzasyncprogress.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class NimbraAuthServerHandler;
class NimbraCloudHost;
class QNetworkAccessManager;
class WzHttpServer;

class NimbraAuth : public QObject
{
    Q_OBJECT
public:
    // A browser sign-in must come back within this time; its state is then forgotten.
    static constexpr int signInLifetimeSecs = 600;
    // Browser sign-ins started at most this many at a time (older ones are dropped).
    static constexpr int maxPendingSignIns = 8;
    // The dashboard's one-time sign-in address is valid this long.
    static constexpr int dashboardCodeLifetimeSecs = 120;

    // Lives as long as the program.
    NimbraAuth(NimbraCloudHost *host, const NimbraEndpoints &endpoints, QObject *parent = nullptr);
    ~NimbraAuth() override;

    const NimbraEndpoints &endpoints() const { return m_endpoints; }
    QNetworkAccessManager *network() const { return m_network; }
    static QString clientId();
    // The listener of the browser's answers and the dashboard address, on 127.0.0.1 only;
    // started when it is not running, null when it cannot listen.
    WzHttpServer *signInServer();
    // What went wrong with a finished reply: the network's error, or that its answer was too large.
    static QString replyErrorText(QNetworkReply *reply);
    // What a failed sign-in or token request tells the user: the service's own reason when its
    // answer gives one ("error_description", else "error"), else the network's error; no secret.
    QString failureText(QNetworkReply *reply, const QByteArray &body, const QStringList &extraSecrets = {}) const;
    // The members of a failed answer that give the service's own reason, the first one present
    // taken and shown as written.
    static constexpr std::array<const char *, 2> kReasonMembers{"error_description", "error"};
    // The service's own reason in a failed answer; empty when it gave none.
    static QString serviceReason(const QJsonObject &answer);
    // What a refresh the service refused tells the user.
    static QString storedSignInRefused();

    // Opens the maker's sign-in page in the system browser; the answer comes to "/wzoa".
    void authorizeInBrowser();
    // A failure leaves in the handle's result what to tell the user: the service's reason.
    WzAsyncProgressSPtr requestTokenWithPassword(const QString &username, const QString &password);
    // quiet: failures raise no requestError (an "invalid_grant" still gives revoked).
    WzAsyncProgressSPtr refreshTallowmereToken(bool quiet);
    // Cloud tokens for the maker sign-in; the reply body (with "token" and "refreshToken") is the result.
    WzAsyncProgressSPtr requestNimbraToken();
    // A refresh token the service refuses ("invalid_grant", or 401) is forgotten, here and in the
    // store (nimbraRevoked); the handle's error text says why the refresh failed.
    WzAsyncProgressSPtr refreshNimbraToken();
    void revokeTallowmereToken();
    // Drops both refresh tokens and announces both as revoked, so no stored copy stays.
    void forgetRefreshTokens();
    // Signs the system browser in to the cloud dashboard through a one-time local address.
    void openDashboard();

    bool isAuthenticated(bool nimbra) const;
    QString refreshToken(bool nimbra) const;
    QString accessToken(bool nimbra) const;
    void setAccessToken(const QString &token, bool nimbra);
    void setRefreshToken(const QString &token, bool nimbra);
    QDateTime tallowmereExpiry() const;

    // The scrambled form in which earlier versions kept refresh tokens in the settings; read
    // once to move them into the secret store. XOR with a fixed key, so no protection at all.
    static QByteArray scrambleToken(const QByteArray &data);
    static QString tokenFromScrambled(const QString &stored);

    // A maker token reply: needs "token_type" "Bearer"; keeps the refresh token when none comes.
    bool parseTokenReply(const QByteArray &body);

    // An authorised request of the chosen set.
    QNetworkRequest createRequest(const QUrl &url, bool nimbra) const;
    QNetworkReply *postRequest(const QUrl &url, const QByteArray &body, bool nimbra);

    // REST transport on the cloud set; paths are appended to the API base, already encoded.
    WzAsyncProgressSPtr apiGet(const QString &path);
    WzAsyncProgressSPtr apiPost(const QString &path, const QByteArray &body);
    WzAsyncProgressSPtr apiPut(const QString &path, const QByteArray &body);
    WzAsyncProgressSPtr apiDelete(const QString &path);
    // Completes a cloud reply into its handle: status, body or error, requestError unless the
    // caller handles client errors itself.
    void handleApiReply(QNetworkReply *reply, const WzAsyncProgressSPtr &handle);
    // The status of a cloud reply to a request sent with this Bearer header. A 401 for the token
    // still held clears it and starts a refresh (or joins the running one); a 401 for a token
    // that a refresh has replaced meanwhile changes nothing.
    void noteHttpStatus(int status, const QByteArray &sentAuthorization);

    // The text with every token this object holds, and the extra secrets, replaced: for logs
    // and for whatever an error shows.
    QString redacted(const QString &text, const QStringList &extraSecrets = {}) const;

    // For the sign-in handler, on the sign-in listener's connection threads.
    QString runKey() const { return m_runKey; }
    // Takes a pending browser sign-in by its state and exchanges the code; false for an unknown,
    // used or expired state.
    bool acceptAuthorizationCode(const QString &state, const QString &code);
    // Drops a pending sign-in that the browser reported as failed.
    void dropSignIn(const QString &state);
    bool takeDashboardCode(const QString &code);
    void signInCompleted();
    void subscriptionCallback();

signals:
    void tallowmereAuthenticated();
    void nimbraAuthenticated();
    void refreshed();
    void nimbraRefreshed();
    void revoked();
    void nimbraRevoked();
    void requestError(QNetworkReply::NetworkError code, QString message, QString details = QString());
    // The cloud's web pages said the subscription changed (emitted on a connection thread).
    void subscriptionChanged();

private:
    struct PendingSignIn
    {
        QString verifier;
        QString redirectUri;
        QDateTime issued;
    };

    QString redirectUri();
    // A handle that finishes with the running refresh, or null when none runs; the running one is
    // kept in slot until it has finished.
    WzAsyncProgressSPtr joinRefresh(const WzAsyncProgressSPtr &running);
    void trackRefresh(WzAsyncProgressSPtr *slot, const WzAsyncProgressSPtr &handle);
    QNetworkRequest formRequest(const QUrl &url) const;
    QNetworkReply *postForm(const QUrl &url, const QList<QPair<QString, QString>> &form);
    void requestTokenWithCode(const QString &code, const PendingSignIn &signIn);
    void clearTallowmereTokens();
    // Logs a failed request; the error text without any secret.
    QString logFailure(const char *logLine, QNetworkReply *reply, const QStringList &extraSecrets);
    // Reports a failed token request with the service's description, never the request's form.
    void reportTokenFailure(QNetworkReply *reply, const QString &errorText, const QByteArray &body,
                            const QStringList &extraSecrets);
    WzAsyncProgressSPtr apiRequest(const QByteArray &verb, const QString &path, const QByteArray &body);

    NimbraCloudHost *m_host;
    NimbraEndpoints m_endpoints;
    QNetworkAccessManager *m_network;
    QPointer<NimbraAuthServerHandler> m_handler;
    QPointer<WzHttpServer> m_signInServer;
    WzAsyncProgressSPtr m_tallowmereRefresh;
    WzAsyncProgressSPtr m_nimbraRefresh;
    const QString m_runKey;

    mutable QMutex m_mutex; // everything below: the connection threads read and write it too
    QString m_tallowmereRefreshToken;
    QString m_nimbraRefreshToken;
    QString m_tallowmereAccessToken;
    QString m_nimbraAccessToken;
    QDateTime m_tallowmereExpiry;
    QMap<QString, PendingSignIn> m_pendingSignIns; // by state
    QString m_dashboardCode;
    QDateTime m_dashboardCodeIssued;
    // An accepted code whose done page has not raised the window yet: a browser may ask for that
    // page again (a reload, or a client repeating the request after the connection closed).
    bool m_raiseOnDonePage = false;
};
