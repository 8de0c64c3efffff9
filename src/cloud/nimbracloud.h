#pragma once
// The program's cloud client: the one NimbraAuth and the one NimbraApi, created on the first
// cloud action and kept for the rest of the run. It keeps the user signed in across runs by
// writing each new refresh token to the secret store and handing the stored ones back when it
// is created; earlier versions' scrambled settings are moved into the store once. The store
// answers when it can (a locked keyring waits for the user): actions that need the stored
// sign-in wait for it with whenReady, the window goes on meanwhile.
#include "image/wzasyncprogress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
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
    static const QString tallowmereTokenKey; // "nimbra/refresh_token"
    static const QString nimbraTokenKey;     // "nimbra/refresh_token_nimbra"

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
    // The client's parts, or null before the first cloud action.
    static NimbraAuth *signIn();
    static NimbraApi *restClient();
    // Hands an address the service sent (a project's page) to the system's browser; anything
    // but a web address is refused, so the service cannot make the desktop open a local file
    // or another program. False when nothing was opened.
    static bool openServiceAddress(const QUrl &url);

    NimbraAuth *auth() const { return m_auth; }
    NimbraApi *api() const { return m_api; }

    // Cloud tokens for the maker sign-in: stores them and announces nimbraAuthenticated. Quiet: a
    // failure raises no general error report, the caller tells it (the handle's error text).
    WzAsyncProgressSPtr requestNimbraToken(bool quiet = false);

    // Whether the stored sign-in has been read (or could not be).
    bool isReady() const { return m_pendingReads == 0; }
    // Runs action from the event loop once the stored sign-in has been read, unless context has
    // gone by then.
    void whenReady(QObject *context, const std::function<void()> &action);
    // Why the stored sign-in could not be read; empty when it could, or there was none.
    QString storeError() const { return m_storeError; }

signals:
    void ready();

public slots:
    void tallowmereConnected();
    void nimbraConnected();
    void tallowmereRevoked();
    void nimbraRevoked();

private:
    NimbraCloud(NimbraCloudHost *host, std::shared_ptr<NimbraSecretStore> store);
    // Takes an earlier version's token from the settings and moves it into the store; false
    // when there is none.
    bool migrateScrambledSetting(const QString &key, bool nimbra);
    void readFinished();
    void restoreRefreshToken(const QString &key, bool nimbra);
    void storeRefreshToken(const QString &key, bool nimbra);
    void forgetStoredToken(const QString &key);

    std::shared_ptr<NimbraSecretStore> m_store;
    NimbraApi *m_api;
    NimbraAuth *m_auth;
    int m_pendingReads = 0;
    QString m_storeError;
};
