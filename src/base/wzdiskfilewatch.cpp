#include "base/wzdiskfilewatch.h"

#include "base/wzdigest.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>

#include <sys/stat.h>

namespace {

// Long enough for a writer that writes in place to finish, short enough to seem at once.
constexpr int SettleMs = 300;

} // namespace

WzDiskFileWatch::WzDiskFileWatch(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &WzDiskFileWatch::check);
}

WzDiskFileWatch::~WzDiskFileWatch() = default;

void WzDiskFileWatch::setKnownFile(const QString &path)
{
    if (path != m_path) {
        m_watcher.reset();
        m_path = path;
    }
    m_settle.stop();
    // file-gate: the document's own file as the window opened or saved it, watched for changes by others
    m_knownStamp = path.isEmpty() ? Stamp() : stampOf(path);
    // file-gate: the document's own file as the window opened or saved it, watched for changes by others
    m_knownDigest = path.isEmpty() ? QByteArray() : digestOf(path);
    m_toldDigest.clear();
    watchAgain();
}

bool WzDiskFileWatch::isChangedOnDisk()
{
    return !changedDigest().isEmpty();
}

QByteArray WzDiskFileWatch::changedDigest()
{
    if (m_path.isEmpty() || m_knownStamp.size < 0)
        return {};
    // file-gate: the document's own file as the window opened or saved it, watched for changes by others
    const Stamp now = stampOf(m_path);
    if (now.size < 0 || now == m_knownStamp)
        return {};
    // file-gate: the document's own file as the window opened or saved it, watched for changes by others
    const QByteArray digest = digestOf(m_path);
    // A changed file that cannot be read may hold anything: another version, known by its stamp.
    if (digest.isEmpty())
        return QByteArray::number(now.size) + ':' + QByteArray::number(now.modifiedNs) + ':'
               + QByteArray::number(now.changedNs) + ':' + QByteArray::number(now.inode);
    if (digest != m_knownDigest)
        return digest;
    // The same bytes written again: no need to read them at the next look.
    m_knownStamp = now;
    return {};
}

WzDiskFileWatch::Stamp WzDiskFileWatch::stampOf(const QString &path)
{
    struct stat info
    {
    };
    // Nothing for a path that is no file on disk (a folder, a resource).
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return {qint64(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), quint64(info.st_ino),
            quint64(info.st_dev)};
}

QByteArray WzDiskFileWatch::digestOf(const QString &path)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    QFile file(path);
    WzDigest::Stream digest;
    if (!file.open(QIODevice::ReadOnly) || !digest.add(&file))
        return {};
    return digest.result();
}

void WzDiskFileWatch::watchAgain()
{
    // file-gate: the document's own file as the window opened or saved it, watched for changes by others
    if (m_path.isEmpty() || stampOf(m_path).size < 0)
        return;
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
        // The folder too: a file that was removed and written anew is watched again from there.
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
        // file-gate: the document's own file as the window opened or saved it, watched for changes by others
        m_watcher->addPath(QFileInfo(m_path).absolutePath());
    }
    // The watch ends with the file it was made on: a save that renames a new file into place
    // leaves a file that must be watched anew.
    if (!m_watcher->files().contains(m_path))
        // file-gate: the document's own file as the window opened or saved it, watched for changes by others
        m_watcher->addPath(m_path);
}

void WzDiskFileWatch::check()
{
    watchAgain();
    if (m_telling) {
        m_settle.start();
        return;
    }
    const QByteArray digest = changedDigest();
    if (digest.isEmpty() || digest == m_toldDigest)
        return;
    m_toldDigest = digest;
    const QScopedValueRollback telling(m_telling, true);
    emit changedOnDisk(m_path);
}
