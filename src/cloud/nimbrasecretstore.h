#pragma once
// Where the cloud client keeps its refresh tokens between runs: the desktop's secret store
// (Secret Service or KWallet, through QtKeychain), and where no such service runs, a file that
// only its owner may read. Never the plain settings.
#include <QString>

#include <memory>

class NimbraSecretStore
{
public:
    enum class Result {
        Ok,
        NotFound,
        Unavailable,  // no secret service here: the caller may use another store
        Failed,       // the service refused (the user denied access, for instance)
    };

    virtual ~NimbraSecretStore() = default;
    virtual Result read(const QString &key, QString *secret) = 0;
    virtual Result write(const QString &key, const QString &secret) = 0;
    virtual Result remove(const QString &key) = 0;

    // The desktop's secret store with the owner-only file behind it.
    static std::unique_ptr<NimbraSecretStore> createDefault();
};

// The desktop's secret store through QtKeychain. Each call waits for its job in a local event
// loop, as a modal dialog would; the jobs are short.
class NimbraKeychainStore : public NimbraSecretStore
{
public:
    explicit NimbraKeychainStore(const QString &service);
    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

private:
    QString m_service;
};

// A JSON object of keys and secrets in one file with the permissions 0600 in a folder with
// 0700, replaced as a whole on every change through a file that is 0600 from its creation.
class NimbraFileSecretStore : public NimbraSecretStore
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
    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

private:
    std::unique_ptr<NimbraSecretStore> m_preferred;
    std::unique_ptr<NimbraSecretStore> m_fallback;
};
