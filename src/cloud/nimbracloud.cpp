/*
 * Owns the run's single cloud client and moves its two refresh tokens between NimbraAuth, the
 * secret store and old settings. The static part holds the installed host, the store and a guarded
 * pointer to the client, so setHost has to come before ensure. The constructor wires the sign-in
 * signals first and then starts one restore per token. Signals for a new or refreshed sign-in lead
 * to a write into the store, signals for a revoked one to a removal. Callers that depend on the
 * restored tokens queue up through whenReady.
 */
#include "cloud/nimbracloud.h"

#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbraendpoints.h"
#include "cloud/nimbralog.h"
#include "cloud/nimbrasecretstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

// Each text names both the old setting and the store entry, so changing one would leave sign-ins
// already kept under it unfound.
const QString NimbraCloud::tallowmereTokenKey = QStringLiteral("nimbra/refresh_token");
const QString NimbraCloud::nimbraTokenKey = QStringLiteral("nimbra/refresh_token_nimbra");

namespace {

NimbraCloudHost *installedHost = nullptr;
// A QPointer, because the client is a child of the application object and may be deleted with it;
// the pointer then reads as null instead of dangling.
QPointer<NimbraCloud> theCloud;

std::shared_ptr<NimbraSecretStore> &secretStore()
{
    static std::shared_ptr<NimbraSecretStore> store;
    return store;
}

} // namespace

void NimbraCloud::setHost(NimbraCloudHost *host)
{
    installedHost = host;
}

NimbraCloudHost *NimbraCloud::host()
{
    return installedHost;
}

void NimbraCloud::setSecretStore(std::shared_ptr<NimbraSecretStore> store)
{
    // A client copies this pointer when it is created, so a store set later reaches only the next
    // client.
    secretStore() = std::move(store);
}

NimbraCloud *NimbraCloud::instance()
{
    return theCloud;
}

NimbraCloud *NimbraCloud::ensure()
{
    // Without a host the result is null, so callers have to check it even here.
    if (theCloud || !installedHost)
        return theCloud;
    if (!secretStore())
        secretStore() = NimbraSecretStore::createDefault();
    theCloud = new NimbraCloud(installedHost, secretStore());
    return theCloud;
}

void NimbraCloud::shutdown()
{
    // Deleting clears the guarded pointer, so a second call does nothing and a later ensure builds
    // a new client with the same store.
    delete theCloud;
}

NimbraAuth *NimbraCloud::signIn()
{
    return theCloud ? theCloud->m_auth : nullptr;
}

NimbraApi *NimbraCloud::restClient()
{
    return theCloud ? theCloud->m_api : nullptr;
}

bool NimbraCloud::openServiceAddress(const QUrl &url)
{
    NimbraCloudHost *cloudHost = host();
    if (!cloudHost || !NimbraEndpoints::isWebAddress(url)) {
        qCWarning(lcCloud).noquote() << "Not opened, not a web address:" << url.scheme();
        return false;
    }
    cloudHost->openUrl(url);
    return true;
}

NimbraCloud::NimbraCloud(NimbraCloudHost *host, std::shared_ptr<NimbraSecretStore> store)
    : QObject(QCoreApplication::instance())
    , m_store(std::move(store))
{
    m_auth = new NimbraAuth(host, NimbraEndpoints::fromSettings(), this);
    m_api = new NimbraApi(m_auth, this);
    connect(m_auth, &NimbraAuth::tallowmereAuthenticated, this, &NimbraCloud::tallowmereConnected);
    connect(m_auth, &NimbraAuth::refreshed, this, &NimbraCloud::tallowmereConnected);
    connect(m_auth, &NimbraAuth::nimbraAuthenticated, this, &NimbraCloud::nimbraConnected);
    connect(m_auth, &NimbraAuth::nimbraRefreshed, this, &NimbraCloud::nimbraConnected);
    connect(m_auth, &NimbraAuth::revoked, this, &NimbraCloud::tallowmereRevoked);
    connect(m_auth, &NimbraAuth::nimbraRevoked, this, &NimbraCloud::nimbraRevoked);
    connect(m_auth, &NimbraAuth::subscriptionChanged, m_api, &NimbraApi::updateSub);
    // Set before the first restore, because a token found in the settings counts as read at once,
    // still inside this constructor. With both migrated, ready is emitted before anyone can
    // connect to it, which is why whenReady checks isReady first.
    m_pendingReads = 2;
    restoreRefreshToken(tallowmereTokenKey, false);
    restoreRefreshToken(nimbraTokenKey, true);
}

bool NimbraCloud::migrateScrambledSetting(const QString &key, bool nimbra)
{
    QSettings settings;
    if (!settings.contains(key))
        return false;
    const QString token = NimbraAuth::tokenFromScrambled(settings.value(key).toString());
    // An old value that yields no token is dropped, and false sends the caller on to read the
    // store instead.
    if (token.isEmpty()) {
        settings.remove(key);
        return false;
    }
    // The token is usable from here on, whatever becomes of the write to the store.
    m_auth->setRefreshToken(token, nimbra);
    // The old copy goes only once the store holds the token; until then it stays for the next start.
    m_store->writeAsync(key, token, [key](NimbraSecretStore::Result result) {
        if (result == NimbraSecretStore::Result::Ok)
            QSettings().remove(key);
        else
            qCWarning(lcCloud) << "A stored cloud sign-in could not be moved to the secret store:" << key;
    });
    return true;
}

void NimbraCloud::restoreRefreshToken(const QString &key, bool nimbra)
{
    // The key and the flag belong together: nimbraTokenKey goes with true, tallowmereTokenKey with
    // false. A migrated token makes the store read unnecessary, but it still has to be counted.
    if (migrateScrambledSetting(key, nimbra)) {
        readFinished();
        return;
    }
    // The store may answer after shutdown, so the callback checks a guarded pointer instead of
    // relying on this.
    const QPointer<NimbraCloud> self(this);
    m_store->readAsync(key, [self, nimbra](NimbraSecretStore::Result result, const QString &token) {
        if (!self)
            return;
        // A sign-in made while the store was answering is newer than the stored one.
        if (result == NimbraSecretStore::Result::Ok && !token.isEmpty() && self->m_auth->refreshToken(nimbra).isEmpty())
            self->m_auth->setRefreshToken(token, nimbra);
        else if (result == NimbraSecretStore::Result::Unavailable)
            self->m_storeError =
                tr("The desktop's secret store is not available: the sign-in of an earlier start cannot be used.");
        else if (result == NimbraSecretStore::Result::Failed)
            self->m_storeError = tr("The desktop's secret store refused to give out the sign-in of an earlier start.");
        // Reached for every result, an empty token and a refused read included; otherwise actions
        // waiting for ready would never run.
        self->readFinished();
    });
}

void NimbraCloud::readFinished()
{
    // Goes from 2 to 1 to 0, one step per token, so ready is emitted once in the client's life.
    if (--m_pendingReads == 0)
        emit ready();
}

void NimbraCloud::whenReady(QObject *context, const std::function<void()> &action)
{
    if (isReady()) {
        // Deferred even though nothing is left to wait for, so the action does not run inside the
        // caller's own call.
        QTimer::singleShot(0, context, action);
        return;
    }
    // The handle is shared with the lambda because it gets its value only when connect returns,
    // after the lambda was made. Disconnecting first keeps the action to a single run.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &NimbraCloud::ready, context, [connection, action] {
        QObject::disconnect(*connection);
        action();
    });
}

void NimbraCloud::storeRefreshToken(const QString &key, bool nimbra)
{
    const QString token = m_auth->refreshToken(nimbra);
    // An empty token leaves the stored one as it is; removal is left to the revoked signals.
    if (token.isEmpty())
        return;
    // The callback holds only the key, so it may run after the client is gone.
    m_store->writeAsync(key, token, [key](NimbraSecretStore::Result result) {
        if (result != NimbraSecretStore::Result::Ok)
            qCWarning(lcCloud) << "The cloud sign-in could not be kept for the next start:" << key;
    });
}

void NimbraCloud::tallowmereConnected()
{
    storeRefreshToken(tallowmereTokenKey, false);
}

void NimbraCloud::nimbraConnected()
{
    storeRefreshToken(nimbraTokenKey, true);
}

void NimbraCloud::tallowmereRevoked()
{
    forgetStoredToken(tallowmereTokenKey);
}

void NimbraCloud::nimbraRevoked()
{
    forgetStoredToken(nimbraTokenKey);
}

void NimbraCloud::forgetStoredToken(const QString &key)
{
    m_store->removeAsync(key, [key](NimbraSecretStore::Result result) {
        if (result != NimbraSecretStore::Result::Ok)
            qCWarning(lcCloud) << "A stored cloud sign-in could not be deleted:" << key;
    });
}

WzAsyncProgressSPtr NimbraCloud::requestNimbraToken(bool quiet)
{
    WzAsyncProgressSPtr result = WzAsyncProgress::create();
    const WzAsyncProgressSPtr request = m_auth->requestNimbraToken();
    request->setQuietErrors(quiet);
    // The request's own connection must not keep it alive: it is reached through a plain pointer.
    WzAsyncProgress *answer = request.data();
    connect(answer, &WzAsyncProgress::finished, this, [this, result, answer](bool success) {
        const QJsonObject reply = success ? answer->jsonVariantResult().object() : QJsonObject();
        const QString token = reply.value(QLatin1String("token")).toString();
        const QString refreshToken = reply.value(QLatin1String("refreshToken")).toString();
        // Set before nimbraAuthenticated is emitted, since nimbraConnected answers that signal by
        // storing the refresh token held at that moment.
        if (!refreshToken.isEmpty())
            m_auth->setRefreshToken(refreshToken, true);
        if (token.isEmpty()) {
            result->setErrorText(success ? tr("The service gave no cloud sign-in.") : answer->errorText());
            result->finish(false);
            return;
        }
        m_auth->setAccessToken(token, true);
        emit m_auth->nimbraAuthenticated();
        // Finished last, so whoever waits on the handle finds the access token already set.
        result->finish(true);
    });
    return result;
}
