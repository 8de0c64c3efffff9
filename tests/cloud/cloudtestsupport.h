#pragma once
// What the cloud tests share: the application's side of the client (a browser that records what
// it is given, beside the real preview server window), a secret store in memory, and a browser
// stand-in that follows an address with its redirects.
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbrasecretstore.h"
#include "webserver/window/wzwebserverdialog.h"

#include "fakecloudservice.h"

#include <QEventLoop>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestCloudHost : public NimbraCloudHost
{
public:
    TestCloudHost()
        : window(new WzWebServerDialog)
    {
    }
    ~TestCloudHost() override { delete window; }

    WzHttpServer *previewServer() { return window ? window->plainServer() : nullptr; }
    void openUrl(const QUrl &url) override { opened.append(url); }
    void bringToFront() override { ++raised; }
    bool connectDialog() override
    {
        ++dialogs;
        return connectAnswer;
    }
    // The port of the client's sign-in listener.
    quint16 port() { return NimbraCloud::signIn()->signInServer()->serverPort(); }

    QPointer<WzWebServerDialog> window;
    QList<QUrl> opened;
    int raised = 0;
    int dialogs = 0;
    bool connectAnswer = false;
};

class MemorySecretStore : public NimbraImmediateSecretStore
{
public:
    Result read(const QString &key, QString *secret) override
    {
        if (!secrets.contains(key))
            return Result::NotFound;
        *secret = secrets.value(key);
        return Result::Ok;
    }
    Result write(const QString &key, const QString &secret) override
    {
        if (writeResult == Result::Ok)
            secrets.insert(key, secret);
        return writeResult;
    }
    Result remove(const QString &key) override
    {
        secrets.remove(key);
        return Result::Ok;
    }
    QMap<QString, QString> secrets;
    // What every write answers; anything but Ok writes nothing.
    Result writeResult = Result::Ok;
};

// A store that answers reads only when the test releases them, as a locked keyring does.
class HeldSecretStore : public NimbraSecretStore
{
public:
    void readAsync(const QString &key, const ReadDone &done) override { m_reads.append({key, done}); }
    void writeAsync(const QString &key, const QString &secret, const Done &done) override
    {
        secrets.insert(key, secret);
        done(Result::Ok);
    }
    void removeAsync(const QString &key, const Done &done) override
    {
        secrets.remove(key);
        done(Result::Ok);
    }
    int waitingReads() const { return int(m_reads.size()); }
    // Answers the waiting reads: from the secrets, or with the result when it is not Ok.
    void release(Result result = Result::Ok)
    {
        for (const auto &[key, done] : std::exchange(m_reads, {})) {
            if (result != Result::Ok)
                done(result, QString());
            else
                done(secrets.contains(key) ? Result::Ok : Result::NotFound, secrets.value(key));
        }
    }
    QMap<QString, QString> secrets;

private:
    QList<QPair<QString, ReadDone>> m_reads;
};

struct BrowserVisit
{
    int status = 0;
    QUrl finalUrl;
    QByteArray body;
};

// Opens the address as a browser would, following every redirect (the service's to the sign-in
// listener, the listener's to its own page).
inline BrowserVisit visit(const QUrl &url)
{
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = browser.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(20000);
    BrowserVisit result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->url(),
                        reply->readAll()};
    delete reply;
    return result;
}

// Waits for a handle to finish; whether it succeeded.
inline bool await(const WzAsyncProgressSPtr &handle)
{
    if (!handle)
        return false;
    if (!handle->isFinished()) {
        QSignalSpy finished(handle.data(), &WzAsyncProgress::finished);
        if (!finished.wait(20000))
            return false;
    }
    return handle->isSuccess();
}

// A cloud client on the fake service, recreated for each test.
struct CloudFixture
{
    explicit CloudFixture(std::shared_ptr<NimbraSecretStore> secretStore = std::make_shared<MemorySecretStore>())
        : store(std::move(secretStore))
    {
        service.expectedClientId = NimbraAuth::clientId();
        service.writeSettings();
        NimbraCloud::setHost(&host);
        NimbraCloud::setSecretStore(store);
        NimbraCloud::ensure();
        if (auth()->endpoints().apiBase.host() != QLatin1String("127.0.0.1")
            || auth()->endpoints().accountSite.host() != QLatin1String("127.0.0.1"))
            qFatal("the cloud client is not pointed at the fake service");
    }
    ~CloudFixture()
    {
        NimbraCloud::shutdown();
        NimbraCloud::setHost(nullptr);
        NimbraCloud::setSecretStore(nullptr);
    }
    NimbraAuth *auth() const { return NimbraCloud::instance()->auth(); }

    // Signs in with the maker password and exchanges it for cloud tokens.
    bool signIn()
    {
        if (!await(auth()->requestTokenWithPassword(service.makerUser, service.makerPassword)))
            return false;
        return await(NimbraCloud::instance()->requestNimbraToken());
    }

    FakeCloudService service;
    TestCloudHost host;
    std::shared_ptr<NimbraSecretStore> store;
};
