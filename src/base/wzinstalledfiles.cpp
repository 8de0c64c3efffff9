#include "base/wzinstalledfiles.h"

#include "base/wzdigest.h"
#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString FilesKey = QStringLiteral("files");
// The digest the record's entries were made with; a record without it was written with SHA-256,
// before the program took one digest for all it keeps.
const QString DigestKey = QStringLiteral("digest");
const QString DigestName = QStringLiteral("blake2b-256");
// An entry of such a record, kept as it was until the file is installed again: compared by its own
// digest, it still tells the user's changes from the program's file.
const QByteArray LegacyPrefix = QByteArrayLiteral("sha256:");
constexpr auto LegacyAlgorithm = QCryptographicHash::Sha256;

} // namespace

WzInstalledFiles::WzInstalledFiles(const QString &recordFile)
    : m_recordFile(recordFile)
{
    QFile file(recordFile); // file-gate: the program's record of the files it installed into its data folder
    if (file.size() > InstalledFilesRecordBounds.maxBytes || !file.open(QIODevice::ReadOnly))
        return;
    // Bounded: the program's own record of the files it installed.
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    const bool legacy = record.value(DigestKey).toString() != DigestName;
    const QJsonObject files = record.value(FilesKey).toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QByteArray digest = it.value().toString().toLatin1();
        m_digests.insert(it.key(), legacy && !digest.isEmpty() ? LegacyPrefix + digest : digest);
    }
}

QString WzInstalledFiles::defaultRecordFile()
{
    return appDataDir().absoluteFilePath(QStringLiteral("TallowmereSoftware/Rotavista4/installed-content.json"));
}

QByteArray WzInstalledFiles::digestOf(const QString &path)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return digestOf(path, WzDigest::algorithm);
}

bool WzInstalledFiles::holdsInstalled(const QString &path, const QString &file) const
{
    const QByteArray installed = m_digests.value(key(path));
    if (installed.isEmpty())
        return false;
    if (installed.startsWith(LegacyPrefix)) {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        return installed.mid(LegacyPrefix.size()) == digestOf(file, LegacyAlgorithm);
    }
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return installed == digestOf(file);
}

QByteArray WzInstalledFiles::digestOf(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    WzDigest::Stream digest(algorithm);
    return digest.add(&file) ? digest.hexResult() : QByteArray();
}

bool WzInstalledFiles::isInstalled(const QString &path)
{
    return !path.isEmpty() && WzInstalledFiles().contains(path);
}

void WzInstalledFiles::setDigest(const QString &path, const QByteArray &digest)
{
    const QString name = key(path);
    if (m_digests.value(name) == digest)
        return;
    m_digests.insert(name, digest);
    m_changed = true;
}

bool WzInstalledFiles::save()
{
    if (!m_changed)
        return true;
    QJsonObject files;
    for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it)
        files.insert(it.key(), QString::fromLatin1(it.value()));
    // file-gate: the program's record of the files it installed into its data folder
    if (!QDir().mkpath(QFileInfo(m_recordFile).absolutePath()))
        return false;
    WzSaveFile file(m_recordFile); // file-gate: the program's record of the files it installed into its data folder
    if (!file.open())
        return false;
    file.write(QJsonDocument(QJsonObject{{DigestKey, DigestName}, {FilesKey, files}}).toJson());
    if (!file.commit())
        return false;
    m_changed = false;
    return true;
}

QString WzInstalledFiles::key(const QString &path)
{
    return filePathKey(path);
}
