#include "cloud/nimbrauploadrecord.h"

#include "base/wzboundedjson.h"
#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"
#include "cloud/nimbralog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr int recordVersion = 1;

const QLatin1String versionKey("version");
const QLatin1String filesKey("files");
const QLatin1String digestKey("digest");
const QLatin1String sizeKey("size");
const QLatin1String modifiedKey("modified");

} // namespace

QString NimbraUploadRecord::fileFor(const QUrl &apiBase, const QString &projectId)
{
    const QByteArray key =
        apiBase.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash).toUtf8() + '\n' + projectId.toUtf8();
    // The upload records already on disk are named by this digest: another would lose them.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("cloud-uploads/") + name + QStringLiteral(".json"));
}

NimbraUploadRecord::NimbraUploadRecord(const QString &fileName)
    : m_fileName(fileName)
{
}

NimbraUploadRecord::~NimbraUploadRecord() = default;

bool NimbraUploadRecord::lock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    // file-gate: the program's record of what it uploaded, in its data folder
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // file-gate: the program's record of what it uploaded, in its data folder
    m_lock = std::make_unique<QLockFile>(m_fileName + QStringLiteral(".lock"));
    // Only a lock whose process has gone is stale: a publish may run for hours.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void NimbraUploadRecord::load()
{
    m_entries.clear();
    QFile file(m_fileName); // file-gate: the program's record of what it uploaded, in its data folder
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > UploadRecordBounds.maxBytes) {
        qCWarning(lcCloud).noquote() << "Upload record too large, ignored:" << m_fileName;
        return;
    }
    const QJsonObject record = parseBoundedJson(file.read(UploadRecordBounds.maxBytes), UploadRecordBounds).object();
    if (record.value(versionKey).toInt() != recordVersion)
        return;
    const QJsonObject files = record.value(filesKey).toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QJsonObject stored = it.value().toObject();
        Entry entry{QByteArray::fromHex(stored.value(digestKey).toString().toLatin1()),
                    qint64(stored.value(sizeKey).toDouble(-1)), stored.value(modifiedKey).toString()};
        if (!entry.digest.isEmpty() && entry.size >= 0 && !entry.remoteModified.isEmpty())
            m_entries.insert(it.key(), entry);
    }
}

bool NimbraUploadRecord::save(QString *error)
{
    QJsonObject files;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        files.insert(it.key(), QJsonObject{{digestKey, QString::fromLatin1(it->digest.toHex())},
                                           {sizeKey, double(it->size)},
                                           {modifiedKey, it->remoteModified}});
    }
    const QByteArray data =
        QJsonDocument(QJsonObject{{versionKey, recordVersion}, {filesKey, files}}).toJson(QJsonDocument::Compact);
    // file-gate: the program's record of what it uploaded, in its data folder
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    WzSaveFile file(m_fileName); // file-gate: the program's record of what it uploaded, in its data folder
    if (!file.open() || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.writeError().isEmpty() ? file.errorString() : file.writeError();
        return false;
    }
    return true;
}

void NimbraUploadRecord::retain(const QSet<QString> &remoteNames)
{
    m_entries.removeIf([&remoteNames](const auto &entry) { return !remoteNames.contains(entry.key()); });
}
