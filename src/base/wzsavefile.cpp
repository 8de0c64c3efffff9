#include "base/wzsavefile.h"

#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString saveText(const char *text)
{
    return QCoreApplication::translate("WzSaveFile", text);
}

// Where a save to fileName really writes: the end of a chain of links (also a link to a file
// not there yet), so that the links stay links.
QString finalTarget(const QString &fileName)
{
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(path);
        // file-gate: the checked writer's own resolving of a link at the target the caller already checked
        if (!info.isSymLink())
            return path;
        // file-gate: the checked writer's own resolving of a link at the target the caller already checked
        path = info.symLinkTarget();
    }
    return path; // a loop of links: the open fails with the system's reason
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts a complete file in its target's place: its data on disk first (unless sync is off), so
// that a power cut after the rename never leaves the new name on an empty file, then closed and
// renamed over the target in one step (readers see the old file or the new one; a link in the
// target's place is replaced itself, not followed). The system's reason when a step fails.
QString syncAndRename(QFile &file, const QString &target, bool sync)
{
    QString reason;
    if (sync && ::fdatasync(file.handle()) != 0)
        reason = lastSystemError();
    file.close();
    if (reason.isEmpty() && file.error() != QFileDevice::NoError)
        reason = file.errorString();
    // The name written under: a save file names its target as its own file name.
    const QString written = file.QFile::fileName();
    // A run's journal notes what it leaves at the target before it is there.
    if (reason.isEmpty())
        WzWriteJournal::placing(written, target, &reason);
    if (reason.isEmpty()
        // file-gate: the checked writer's own rename of its finished temporary file over the target its caller checked
        && std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        reason = lastSystemError();
    return reason;
}

// Marks a temporary file as written by a living process: the lock ends with the process however it
// ends, so a file under a save's name that nobody holds was left by a killed save. False when a
// sweep for such files took it between its making and the lock: the sweep holds it, or has left
// it without a name. (A file system without locks leaves it unheld.)
bool holdWhileWriting(const QFile &file)
{
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat status
    {
    };
    return ::fstat(file.handle(), &status) != 0 || status.st_nlink > 0;
}

// The folders swept while runs of saves live (WzSaveRun).
struct SweptFolders
{
    QMutex mutex;
    int runs = 0;
    QSet<QString> folders;
};

SweptFolders &sweptFolders()
{
    static SweptFolders swept;
    return swept;
}

// Removes the temporary files that killed saves of target left beside it: hidden files named as
// saves name them (any unique part) that no living process holds. While a run of saves lives, the
// first save into a folder removes those of every file instead, and the next ones look no more.
void removeAbandonedSaves(const QString &target)
{
    const QFileInfo info(target);
    const QString folderPath = info.absolutePath();
    bool wholeFolder = false;
    {
        SweptFolders &swept = sweptFolders();
        QMutexLocker locker(&swept.mutex);
        if (swept.runs > 0) {
            if (swept.folders.contains(folderPath))
                return;
            swept.folders.insert(folderPath);
            wholeFolder = true;
        }
    }
    // file-gate: the checked writer's own removal of the temporary files that killed saves left beside the target its
    // caller checked
    const int folder = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    sweepAbandonedSaves(folder, wholeFolder ? QByteArray() : QFile::encodeName(info.fileName()));
    ::close(folder);
}

} // namespace

void sweepAbandonedSaves(int folder, const QByteArray &fileName, QSet<QByteArray> *links)
{
    // file-gate: a folder a save writes into, listed through the descriptor its caller holds
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    static const QRegularExpression saveName(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.part$"));
    const QByteArray prefix = fileName.isEmpty() ? QByteArray() : '.' + fileName + '.';
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        unsigned char type = entry->d_type;
        struct stat named
        {
        };
        // file-gate: a name the folder held open lists, looked at without following a link
        if (type == DT_UNKNOWN && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISLNK(named.st_mode) ? DT_LNK : S_ISREG(named.st_mode) ? DT_REG : DT_UNKNOWN;
        if (type == DT_LNK && links)
            links->insert(QByteArray(name));
        // The unique part alone after the prefix: a save of "a.jpg.old" is not one of "a.jpg".
        if (type != DT_REG || name[0] != '.' || !QByteArrayView(name).startsWith(prefix)
            || (!prefix.isEmpty() && std::strlen(name) != size_t(prefix.size()) + 13)
            || !saveName.match(QFile::decodeName(name)).hasMatch())
            continue;
        // A save that nobody holds was left by a process that ended before its rename. Only the
        // very file looked at goes, should another take its name meanwhile.
        // file-gate: a save a killed process left beside its target, opened without following a link
        const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat held
        {
        };
        if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode)
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            // file-gate: a save a killed process left beside its target, looked at without following a link
            && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            // file-gate: a save a killed process left beside its target, removed through its folder
            ::unlinkat(folder, name, 0);
        ::close(descriptor);
    }
    ::closedir(entries);
}

WzSaveRun::WzSaveRun()
{
    SweptFolders &swept = sweptFolders();
    QMutexLocker locker(&swept.mutex);
    ++swept.runs;
}

WzSaveRun::~WzSaveRun()
{
    SweptFolders &swept = sweptFolders();
    QMutexLocker locker(&swept.mutex);
    if (--swept.runs == 0)
        swept.folders.clear();
}

WzRenamedIntoPlace::~WzRenamedIntoPlace()
{
    discard();
}

bool WzRenamedIntoPlace::renameIntoPlace(QString reason, const QString &target, bool sync)
{
    if (reason.isEmpty())
        reason = syncAndRename(*this, target, sync);
    if (!reason.isEmpty()) {
        discard();
        setErrorString(reason);
        return false;
    }
    m_created = false;
    return true;
}

void WzRenamedIntoPlace::discard()
{
    // Only ever remove the file this object created.
    if (!m_created)
        return;
    close();
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::unlink(QFile::encodeName(QFile::fileName()).constData());
    m_created = false;
}

WzSaveFile::WzSaveFile(const QString &fileName)
    : m_fileName(fileName)
{
}

QString WzSaveFile::fileName() const
{
    return m_fileName;
}

bool WzSaveFile::open(OpenMode mode)
{
    if (isOpen() || m_fileName.isEmpty() || !(mode & QIODevice::WriteOnly))
        return false;
    clearWriteError();
    m_canceled = false;
    m_target = finalTarget(m_fileName);
    const QByteArray native = QFile::encodeName(m_target);
    struct stat status
    {
    };
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool present = ::stat(native.constData(), &status) == 0;
    // Nothing is written that could never take a folder's place.
    if (present && S_ISDIR(status.st_mode)) {
        setErrorString(QCoreApplication::translate("QSaveFile", "Filename refers to a directory"));
        return false;
    }
    // The rename would replace a file that must not be written, and root may write anything:
    // a file without any write permission is refused as well as one the user cannot write.
    if (present
        && S_ISREG(status.st_mode)
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        && ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)) {
        setErrorString(saveText("The file '%1' is read-only.").arg(QDir::toNativeSeparators(m_target)));
        return false;
    }
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool exists = QFileInfo::exists(m_target);
    removeAbandonedSaves(m_target);
    // The process's own name first; another, should a save of the same file be under way here.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const quint32 unique = attempt == 0 ? saveTag() : QRandomGenerator::global()->generate();
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        setFileName(temporarySaveFile(m_target, unique));
        if (QFile::open((mode & (QIODevice::ReadWrite | QIODevice::Text)) | QIODevice::NewOnly
                        | QIODevice::Unbuffered)) {
            if (!holdWhileWriting(*this)) {
                close();
                continue;
            }
            setCreated(true);
            if (exists)
                // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
                // calls it
                setPermissions(QFile::permissions(m_target));
            return true;
        }
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        if (error() != QFileDevice::OpenError || !QFile::exists(QFile::fileName()))
            break;
    }
    const QString reason = errorString();
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    setFileName(QString());
    setErrorString(reason);
    return false;
}

bool WzSaveFile::commit()
{
    if (!isOpen() || !isCreated())
        return false;
    // The first reason wins: a write that failed earlier, the flush, or the sync to disk.
    // close() forgets an earlier error, so it is taken before.
    QString reason = writeError();
    if (reason.isEmpty() && m_canceled)
        reason = saveText("Writing was canceled.");
    if (reason.isEmpty() && (error() != QFileDevice::NoError || !flush()))
        reason = errorString();
    return renameIntoPlace(reason, m_target, m_syncOnCommit);
}

void WzSaveFile::cancelWriting()
{
    m_canceled = true;
}

bool WzSaveFile::syncFileSystems(const QStringList &folders, QString *error)
{
    QList<dev_t> synced;
    for (const QString &folder : folders) {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status
        {
        };
        bool ok = fd >= 0 && ::fstat(fd, &status) == 0;
        // syncfs flushes data and names alike, so the files and their renames are durable.
        if (ok && !synced.contains(status.st_dev)) {
            ok = ::syncfs(fd) == 0;
            if (ok)
                synced.append(status.st_dev);
        }
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(reason));
            return false;
        }
    }
    return true;
}

WzReplacingFile::WzReplacingFile(const QString &target)
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    : WzRenamedIntoPlace(temporarySaveFile(target, QRandomGenerator::global()->generate()))
    , m_target(QFileInfo(target).absoluteFilePath())
{
}

bool WzReplacingFile::open()
{
    clearWriteError();
    // NewOnly creates with O_EXCL, which refuses a link in the name's place, even one to nothing.
    // A sweep that took the file before it was held leaves the name free for another try.
    for (int attempt = 0; attempt < 2 && !isCreated(); ++attempt) {
        if (!QFile::open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        setCreated(holdWhileWriting(*this));
        if (!isCreated())
            close();
    }
    return isCreated();
}

bool WzReplacingFile::commit()
{
    if (!isCreated()) {
        setErrorString(QCoreApplication::translate("WzReplacingFile", "The file is not open."));
        return false;
    }
    QString reason = writeError();
    if (reason.isEmpty() && error() != QFileDevice::NoError)
        reason = errorString();
    return renameIntoPlace(reason, m_target, true);
}
