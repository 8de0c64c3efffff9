#include "cloud/nimbrasecretstore.h"

#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// A secret service that does not answer within this time counts as unavailable.
constexpr int keychainTimeoutMs = 30000;
// Far more than a few tokens (its kind's in the readers' table): a larger file is not ours.
constexpr qint64 maxSecretsFileSize = SecretsFileBounds.maxBytes;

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
    case QKeychain::OtherError: // also a session bus that cannot be reached
        return NimbraSecretStore::Result::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        break;
    }
    return NimbraSecretStore::Result::Failed;
}

// Starts the job; done gets its answer, or Unavailable when the time-out comes first. The job
// deletes itself once it has finished.
void runJob(QKeychain::Job *job, QObject *context, const NimbraSecretStore::ReadDone &done)
{
    auto answered = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, context, [answered, done](QKeychain::Job *finished) {
        if (std::exchange(*answered, true))
            return;
        const NimbraSecretStore::Result result = keychainResult(finished->error());
        const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
        done(result, read && result == NimbraSecretStore::Result::Ok ? read->textData() : QString());
    });
    QTimer::singleShot(keychainTimeoutMs, context, [answered, done] {
        if (!std::exchange(*answered, true))
            done(NimbraSecretStore::Result::Unavailable, QString());
    });
    job->setAutoDelete(true);
    job->start();
}

NimbraSecretStore::ReadDone withoutSecret(const NimbraSecretStore::Done &done)
{
    return [done](NimbraSecretStore::Result result, const QString &) { done(result); };
}

} // namespace

std::unique_ptr<NimbraSecretStore> NimbraSecretStore::createDefault()
{
    return std::make_unique<NimbraLayeredSecretStore>(
        std::make_unique<NimbraKeychainStore>(QCoreApplication::applicationName()),
        std::make_unique<NimbraFileSecretStore>(NimbraFileSecretStore::defaultFileName()));
}

void NimbraImmediateSecretStore::readAsync(const QString &key, const ReadDone &done)
{
    QString secret;
    const Result result = read(key, &secret);
    done(result, secret);
}

void NimbraImmediateSecretStore::writeAsync(const QString &key, const QString &secret, const Done &done)
{
    done(write(key, secret));
}

void NimbraImmediateSecretStore::removeAsync(const QString &key, const Done &done)
{
    done(remove(key));
}

NimbraKeychainStore::NimbraKeychainStore(const QString &service)
    : m_service(service)
{
}

void NimbraKeychainStore::readAsync(const QString &key, const ReadDone &done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    runJob(job, &m_answers, done);
}

void NimbraKeychainStore::writeAsync(const QString &key, const QString &secret, const Done &done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    runJob(job, &m_answers, withoutSecret(done));
}

void NimbraKeychainStore::removeAsync(const QString &key, const Done &done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    runJob(job, &m_answers,
           withoutSecret([done](Result result) { done(result == Result::NotFound ? Result::Ok : result); }));
}

NimbraFileSecretStore::NimbraFileSecretStore(const QString &fileName)
    : m_fileName(fileName)
{
}

QString NimbraFileSecretStore::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/secrets");
}

namespace {

bool readSecrets(const QString &fileName, QJsonObject *secrets)
{
    QFile file(fileName); // file-gate: the cloud sign-in's own file in the program's data folder, owner only
    if (!file.exists())
        return true;
    // Tightened before reading: a copy that others could read is closed at once.
    if ((file.permissions() & ~(ownerOnlyFile | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(ownerOnlyFile);
    if (file.size() > maxSecretsFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    // Bounded: the program's own store, read within maxSecretsFileSize.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxSecretsFileSize));
    if (!document.isObject())
        return false;
    *secrets = document.object();
    return true;
}

bool writeSecrets(const QString &fileName, const QJsonObject &secrets)
{
    const QFileInfo info(fileName);
    // file-gate: the cloud sign-in's own file in the program's data folder, owner only
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // file-gate: the cloud sign-in's own file in the program's data folder, owner only
    QFile::setPermissions(info.absolutePath(), ownerOnlyFolder);
    // The replacement takes the permissions of the file it replaces, so that file is made
    // owner-only first; a new one is created owner-only.
    QFile target(fileName); // file-gate: the cloud sign-in's own file in the program's data folder, owner only
    if (target.exists()) {
        if (!target.setPermissions(ownerOnlyFile))
            return false;
    } else if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile)) {
        return false;
    }
    target.close();
    WzSaveFile save(fileName); // file-gate: the cloud sign-in's own file in the program's data folder, owner only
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
    readSecrets(m_fileName, &secrets); // an unreadable file is replaced
    secrets.insert(key, secret);
    return writeSecrets(m_fileName, secrets) ? Result::Ok : Result::Failed;
}

NimbraSecretStore::Result NimbraFileSecretStore::remove(const QString &key)
{
    QJsonObject secrets;
    if (!QFile::exists(m_fileName)) // file-gate: the cloud sign-in's own file in the program's data folder, owner only
        return Result::Ok;
    if (!readSecrets(m_fileName, &secrets))
        return Result::Failed;
    if (!secrets.contains(key))
        return Result::Ok;
    secrets.remove(key);
    if (secrets.isEmpty())
        // file-gate: the cloud sign-in's own file in the program's data folder, owner only
        return QFile::remove(m_fileName) ? Result::Ok : Result::Failed;
    return writeSecrets(m_fileName, secrets) ? Result::Ok : Result::Failed;
}

NimbraLayeredSecretStore::NimbraLayeredSecretStore(std::unique_ptr<NimbraSecretStore> preferred,
                                                   std::unique_ptr<NimbraSecretStore> fallback)
    : m_preferred(std::move(preferred))
    , m_fallback(std::move(fallback))
{
}

// The fallback lives as long as the preferred store, whose answers end with it: these callbacks
// never outlive this object.
void NimbraLayeredSecretStore::readAsync(const QString &key, const ReadDone &done)
{
    m_preferred->readAsync(key, [this, key, done](Result result, const QString &secret) {
        if (result == Result::Ok || result == Result::Failed)
            done(result, secret);
        else // not found there: it may have been written to the file while the service was away
            m_fallback->readAsync(key, done);
    });
}

void NimbraLayeredSecretStore::writeAsync(const QString &key, const QString &secret, const Done &done)
{
    m_preferred->writeAsync(key, secret, [this, key, secret, done](Result result) {
        if (result == Result::Ok)
            m_fallback->removeAsync(key, [done](Result) { done(Result::Ok); });
        else if (result == Result::Unavailable)
            m_fallback->writeAsync(key, secret, done);
        else
            done(result);
    });
}

void NimbraLayeredSecretStore::removeAsync(const QString &key, const Done &done)
{
    m_preferred->removeAsync(key, [this, key, done](Result preferred) {
        m_fallback->removeAsync(
            key, [preferred, done](Result fallback) { done(preferred == Result::Failed ? preferred : fallback); });
    });
}
