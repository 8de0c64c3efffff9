#pragma once
// Where the cloud client keeps its refresh tokens between runs: the desktop's secret store
// (Secret Service or KWallet, through QtKeychain), and where no such service runs, a file that
// only its owner may read. Never the plain settings.
//
// The desktop's store may take long to answer (a locked keyring waits for the user), so the
// stores answer through a callback: at once, or later from the event loop; nothing waits in a
// nested event loop.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class NimbraSecretStore
{
public:
    enum class Result {
        Ok,
        NotFound,
        Unavailable, // no secret service here: the caller may use another store
        Failed,      // the service refused (the user denied access, for instance)
    };
    using ReadDone = std::function<void(Result result, const QString &secret)>;
    using Done = std::function<void(Result result)>;

    virtual ~NimbraSecretStore() = default;
    // done is called exactly once, unless the store is deleted first.
    virtual void readAsync(const QString &key, const ReadDone &done) = 0;
    virtual void writeAsync(const QString &key, const QString &secret, const Done &done) = 0;
    virtual void removeAsync(const QString &key, const Done &done) = 0;

    // The desktop's secret store with the owner-only file behind it.
    static std::unique_ptr<NimbraSecretStore> createDefault();
};

// A store that answers at once: the blocking calls give the answers.
class NimbraImmediateSecretStore : public NimbraSecretStore
{
public:
    virtual Result read(const QString &key, QString *secret) = 0;
    virtual Result write(const QString &key, const QString &secret) = 0;
    virtual Result remove(const QString &key) = 0;

    void readAsync(const QString &key, const ReadDone &done) final;
    void writeAsync(const QString &key, const QString &secret, const Done &done) final;
    void removeAsync(const QString &key, const Done &done) final;
};

// The desktop's secret store through QtKeychain: each call starts a job, whose answer comes from
// the event loop; a store that does not answer within the time-out counts as unavailable.
class NimbraKeychainStore : public NimbraSecretStore
{
public:
    explicit NimbraKeychainStore(const QString &service);
    void readAsync(const QString &key, const ReadDone &done) override;
    void writeAsync(const QString &key, const QString &secret, const Done &done) override;
    void removeAsync(const QString &key, const Done &done) override;

private:
    QString m_service;
    // The answers of jobs still running go nowhere once the store has gone.
    QObject m_answers;
};

// A JSON object of keys and secrets in one file with the permissions 0600 in a folder with
// 0700, replaced as a whole on every change through a file that is 0600 from its creation.
class NimbraFileSecretStore : public NimbraImmediateSecretStore
{
public:
    explicit NimbraFileSecretStore(const QString &fileName);
    // "secrets" in the application's configuration folder.
    static QString defaultFileName();

    QString fileName() const { return m_fileName; }
    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

private:
    QString m_fileName;
};

// The first store, and the second where the first is unavailable. A secret written to the first
// is removed from the second, so no copy stays behind in the file once the desktop's store works.
class NimbraLayeredSecretStore : public NimbraSecretStore
{
public:
    NimbraLayeredSecretStore(std::unique_ptr<NimbraSecretStore> preferred, std::unique_ptr<NimbraSecretStore> fallback);
    void readAsync(const QString &key, const ReadDone &done) override;
    void writeAsync(const QString &key, const QString &secret, const Done &done) override;
    void removeAsync(const QString &key, const Done &done) override;

private:
    std::unique_ptr<NimbraSecretStore> m_preferred;
    std::unique_ptr<NimbraSecretStore> m_fallback;
};
