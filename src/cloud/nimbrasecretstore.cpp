#include "cloud/nimbrasecretstore.h"

#include "image/wzsavefile.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A secret service that does not answer within this time counts as unavailable.
constexpr int keychainTimeoutMs = 30000;
// Far more than a few tokens: a larger file is not ours.
constexpr qint64 maxSecretsFileSize = 1024 * 1024;

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

NimbraSecretStore::Result keychainResult(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return NimbraSecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return NimbraSecretStore::Result::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:  // also a session bus that cannot be reached
        return NimbraSecretStore::Result::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        break;
    }
    return NimbraSecretStore::Result::Failed;
}

// Starts the job and waits for it; the job deletes itself once it has finished, also after a timeout.
NimbraSecretStore::Result runJob(QKeychain::Job *job, QString *readSecret)
{
    QEventLoop loop;
    bool done = false;
    NimbraSecretStore::Result result = NimbraSecretStore::Result::Unavailable;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
        done = true;
        result = keychainResult(finished->error());
        if (readSecret && result == NimbraSecretStore::Result::Ok)
            *readSecret = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        loop.quit();
    });
    QTimer::singleShot(keychainTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!done)
        loop.exec();
    return result;
}

} // namespace

std::unique_ptr<NimbraSecretStore> NimbraSecretStore::createDefault()
{
    return std::make_unique<NimbraLayeredSecretStore>(
        std::make_unique<NimbraKeychainStore>(QCoreApplication::applicationName()),
        std::make_unique<NimbraFileSecretStore>(NimbraFileSecretStore::defaultFileName()));
}

NimbraKeychainStore::NimbraKeychainStore(const QString &service) : m_service(service) {}

NimbraSecretStore::Result NimbraKeychainStore::read(const QString &key, QString *secret)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return runJob(job, secret);
}

NimbraSecretStore::Result NimbraKeychainStore::write(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, nullptr);
}

NimbraSecretStore::Result NimbraKeychainStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Result result = runJob(job, nullptr);
    return result == Result::NotFound ? Result::Ok : result;
}

NimbraFileSecretStore::NimbraFileSecretStore(const QString &fileName) : m_fileName(fileName) {}

QString NimbraFileSecretStore::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/secrets");
}

namespace {

bool readSecrets(const QString &fileName, QJsonObject *secrets)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    // Tightened before reading: a copy that others could read is closed at once.
    if ((file.permissions() & ~(ownerOnlyFile | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(ownerOnlyFile);
    if (file.size() > maxSecretsFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxSecretsFileSize));
    if (!document.isObject())
        return false;
    *secrets = document.object();
    return true;
}

bool writeSecrets(const QString &fileName, const QJsonObject &secrets)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile::setPermissions(info.absolutePath(), ownerOnlyFolder);
    // The replacement takes the permissions of the file it replaces, so that file is made
    // owner-only first; a new one is created owner-only.
    QFile target(fileName);
    if (target.exists()) {
        if (!target.setPermissions(ownerOnlyFile))
            return false;
    } else if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile)) {
        return false;
    }
    target.close();
    WzSaveFile save(fileName);
    if (!save.open())
        return false;
    save.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    return save.commit();
}

} // namespace

NimbraSecretStore::Result NimbraFileSecretStore::read(const QString &key, QString *secret)
{
    QJsonObject secrets;
    if (!readSecrets(m_fileName, &secrets))
        return Result::Failed;
    const QJsonValue value = secrets.value(key);
    if (!value.isString())
        return Result::NotFound;
    *secret = value.toString();
    return Result::Ok;
}

NimbraSecretStore::Result NimbraFileSecretStore::write(const QString &key, const QString &secret)
{
    QJsonObject secrets;
    readSecrets(m_fileName, &secrets);  // an unreadable file is replaced
    secrets.insert(key, secret);
    return writeSecrets(m_fileName, secrets) ? Result::Ok : Result::Failed;
}

NimbraSecretStore::Result NimbraFileSecretStore::remove(const QString &key)
{
    QJsonObject secrets;
    if (!QFile::exists(m_fileName))
        return Result::Ok;
    if (!readSecrets(m_fileName, &secrets))
        return Result::Failed;
    if (!secrets.contains(key))
        return Result::Ok;
    secrets.remove(key);
    if (secrets.isEmpty())
        return QFile::remove(m_fileName) ? Result::Ok : Result::Failed;
    return writeSecrets(m_fileName, secrets) ? Result::Ok : Result::Failed;
}

NimbraLayeredSecretStore::NimbraLayeredSecretStore(std::unique_ptr<NimbraSecretStore> preferred,
                                                   std::unique_ptr<NimbraSecretStore> fallback)
    : m_preferred(std::move(preferred)), m_fallback(std::move(fallback))
{
}

NimbraSecretStore::Result NimbraLayeredSecretStore::read(const QString &key, QString *secret)
{
    const Result result = m_preferred->read(key, secret);
    if (result == Result::Ok || result == Result::Failed)
        return result;
    // Not found there: it may have been written to the file while the service was away.
    return m_fallback->read(key, secret);
}

NimbraSecretStore::Result NimbraLayeredSecretStore::write(const QString &key, const QString &secret)
{
    const Result result = m_preferred->write(key, secret);
    if (result == Result::Ok) {
        m_fallback->remove(key);
        return result;
    }
    if (result == Result::Unavailable)
        return m_fallback->write(key, secret);
    return result;
}

NimbraSecretStore::Result NimbraLayeredSecretStore::remove(const QString &key)
{
    const Result preferred = m_preferred->remove(key);
    const Result fallback = m_fallback->remove(key);
    if (preferred == Result::Failed)
        return preferred;
    return fallback;
}
