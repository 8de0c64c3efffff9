#pragma once
// The program's cloud client: the one NimbraAuth and the one NimbraApi, created on the first
// cloud action and kept for the rest of the run. It keeps the user signed in across runs by
// writing each new refresh token to the secret store and handing the stored ones back when it
// is created; earlier versions' scrambled settings are moved into the store once.
#include "image/wzasyncprogress.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NimbraApi;
class NimbraAuth;
class NimbraCloudHost;
class NimbraSecretStore;

class NimbraCloud : public QObject
{
    Q_OBJECT
public:
    // Names of the two refresh tokens in the secret store, and of the old settings keys.
    static const QString tallowmereTokenKey;  // "nimbra/refresh_token"
    static const QString nimbraTokenKey;      // "nimbra/refresh_token_nimbra"

    // The application's side; installed once at start, before any cloud action.
    static void setHost(NimbraCloudHost *host);
    static NimbraCloudHost *host();
    // Where refresh tokens are kept; the desktop's store with the file behind it unless set.
    static void setSecretStore(std::shared_ptr<NimbraSecretStore> store);

    // The client, or null before the first cloud action.
    static NimbraCloud *instance();
    // Creates the client when it does not exist yet (needs the host).
    static NimbraCloud *ensure();
    // Ends the client, as the end of the run does.
    static void shutdown();

    NimbraAuth *auth() const { return m_auth; }
    NimbraApi *api() const { return m_api; }

    // Cloud tokens for the maker sign-in: stores them and announces nimbraAuthenticated.
    WzAsyncProgressSPtr requestNimbraToken();

public slots:
    void tallowmereConnected();
    void nimbraConnected();
    void tallowmereRevoked();
    void nimbraRevoked();

private:
    NimbraCloud(NimbraCloudHost *host, std::shared_ptr<NimbraSecretStore> store);
    void migrateScrambledSetting(const QString &key);
    void restoreRefreshToken(const QString &key, bool nimbra);
    void storeRefreshToken(const QString &key, bool nimbra);

    std::shared_ptr<NimbraSecretStore> m_store;
    NimbraApi *m_api;
    NimbraAuth *m_auth;
};
