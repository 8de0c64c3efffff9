#include "cloud/nimbracloud.h"

#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbraendpoints.h"
#include "cloud/nimbrasecretstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QSettings>

const QString NimbraCloud::tallowmereTokenKey = QStringLiteral("nimbra/refresh_token");
const QString NimbraCloud::nimbraTokenKey = QStringLiteral("nimbra/refresh_token_nimbra");

namespace {

NimbraCloudHost *installedHost = nullptr;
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
    secretStore() = std::move(store);
}

NimbraCloud *NimbraCloud::instance()
{
    return theCloud;
}

NimbraCloud *NimbraCloud::ensure()
{
    if (theCloud || !installedHost)
        return theCloud;
    if (!secretStore())
        secretStore() = NimbraSecretStore::createDefault();
    theCloud = new NimbraCloud(installedHost, secretStore());
    return theCloud;
}

void NimbraCloud::shutdown()
{
    delete theCloud;
}

NimbraCloud::NimbraCloud(NimbraCloudHost *host, std::shared_ptr<NimbraSecretStore> store)
    : QObject(QCoreApplication::instance()), m_store(std::move(store))
{
    // The preview server must run before the sign-in registers its handler with it.
    host->previewServer();
    m_auth = new NimbraAuth(host, NimbraEndpoints::fromSettings(), this);
    m_api = new NimbraApi(m_auth, this);
    connect(m_auth, &NimbraAuth::tallowmereAuthenticated, this, &NimbraCloud::tallowmereConnected);
    connect(m_auth, &NimbraAuth::refreshed, this, &NimbraCloud::tallowmereConnected);
    connect(m_auth, &NimbraAuth::nimbraAuthenticated, this, &NimbraCloud::nimbraConnected);
    connect(m_auth, &NimbraAuth::nimbraRefreshed, this, &NimbraCloud::nimbraConnected);
    connect(m_auth, &NimbraAuth::revoked, this, &NimbraCloud::tallowmereRevoked);
    connect(m_auth, &NimbraAuth::nimbraRevoked, this, &NimbraCloud::nimbraRevoked);
    connect(m_auth, &NimbraAuth::subscriptionChanged, m_api, &NimbraApi::updateSub);
    for (const QString &key : {tallowmereTokenKey, nimbraTokenKey})
        migrateScrambledSetting(key);
    restoreRefreshToken(tallowmereTokenKey, false);
    restoreRefreshToken(nimbraTokenKey, true);
}

void NimbraCloud::migrateScrambledSetting(const QString &key)
{
    QSettings settings;
    if (!settings.contains(key))
        return;
    const QString token = NimbraAuth::tokenFromScrambled(settings.value(key).toString());
    if (!token.isEmpty() && m_store->write(key, token) != NimbraSecretStore::Result::Ok)
        qWarning() << "A stored cloud sign-in could not be moved to the secret store:" << key;
    settings.remove(key);
}

void NimbraCloud::restoreRefreshToken(const QString &key, bool nimbra)
{
    QString token;
    if (m_store->read(key, &token) == NimbraSecretStore::Result::Ok && !token.isEmpty())
        m_auth->setRefreshToken(token, nimbra);
}

void NimbraCloud::storeRefreshToken(const QString &key, bool nimbra)
{
    const QString token = m_auth->refreshToken(nimbra);
    if (!token.isEmpty() && m_store->write(key, token) != NimbraSecretStore::Result::Ok)
        qWarning() << "The cloud sign-in could not be kept for the next start:" << key;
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
    m_store->remove(tallowmereTokenKey);
}

void NimbraCloud::nimbraRevoked()
{
    m_store->remove(nimbraTokenKey);
}

WzAsyncProgressSPtr NimbraCloud::requestNimbraToken()
{
    WzAsyncProgressSPtr result = WzAsyncProgress::create();
    const WzAsyncProgressSPtr request = m_auth->requestNimbraToken();
    // The request's own connection must not keep it alive: it is reached through a plain pointer.
    WzAsyncProgress *answer = request.data();
    connect(answer, &WzAsyncProgress::finished, this, [this, result, answer](bool success) {
        const QJsonObject reply = success ? answer->jsonVariantResult().object() : QJsonObject();
        const QString token = reply.value(QLatin1String("token")).toString();
        const QString refreshToken = reply.value(QLatin1String("refreshToken")).toString();
        if (!refreshToken.isEmpty())
            m_auth->setRefreshToken(refreshToken, true);
        if (token.isEmpty()) {
            result->finish(false);
            return;
        }
        m_auth->setAccessToken(token, true);
        emit m_auth->nimbraAuthenticated();
        result->finish(true);
    });
    return result;
}
