#include "base/wzoutputfolder.h"

#include "base/wzdigest.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A lookup that a rename elsewhere disturbed (EAGAIN) is tried again this often; a save's name
// taken meanwhile, this often under another.
constexpr int maxAttempts = 8;

// Opens the folder at relative beneath the folder of the descriptor as the kernel confines the
// lookup: "..", an absolute path or a link that leaves the folder fail with EXDEV.
int openFolderBeneath(int folder, const QByteArray &relative)
{
    open_how how{};
    how.flags = quint64(O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 1;; ++attempt) {
        // file-gate: a folder of the output the export checked, looked up beneath it as the kernel confines it
        const long descriptor = ::syscall(SYS_openat2, folder, relative.constData(), &how, sizeof how);
        if (descriptor >= 0)
            return int(descriptor);
        if ((errno != EINTR && errno != EAGAIN) || attempt == maxAttempts)
            return -1;
    }
}

bool writeAll(int descriptor, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

// A folder below the output's folder, held open for the run.
struct WzOutputFolder::Folder
{
    int descriptor = -1;
    // As the run names it, absolute.
    QString path;
    // The names of the links it held when it was swept.
    QSet<QByteArray> links;

    ~Folder()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

WzOutputFolder::WzOutputFolder(const QString &folder, WzWriteJournal *journal)
    : m_path(folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_journal(journal)
{
}

WzOutputFolder::~WzOutputFolder()
{
    m_folders.clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QStringList WzOutputFolder::foldersWritten() const
{
    QMutexLocker locker(&m_mutex);
    QStringList folders;
    for (const std::shared_ptr<Folder> &folder : m_folders)
        folders << folder->path;
    return folders;
}

int WzOutputFolder::openFolder(const QString &relative, int *error) const
{
    const int descriptor =
        m_path.isEmpty()
            // file-gate: an absolute folder the caller named to write into without a folder to
            // stay in
            ? ::open(QFile::encodeName(relative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : openFolderBeneath(m_descriptor, relative.isEmpty() ? QByteArray(".") : QFile::encodeName(relative));
    *error = descriptor < 0 ? errno : 0;
    return descriptor;
}

std::shared_ptr<WzOutputFolder::Folder> WzOutputFolder::folderFor(const QString &relative, Refusal *refusal,
                                                                  QString *reason)
{
    QMutexLocker locker(&m_mutex);
    if (const auto known = m_folders.constFind(relative); known != m_folders.cend())
        return known.value();
    const QString absolute = m_path.isEmpty() ? relative : QDir::cleanPath(m_path + QLatin1Char('/') + relative);
    const auto made = [&](const QString &folder) {
        return m_journal ? m_journal->makeFolder(folder, reason)
                         // file-gate: the output's own folders, which the export checked, made where missing
                         : makeFolders(folder, reason);
    };
    if (!m_path.isEmpty() && m_descriptor < 0) {
        // file-gate: the output's folder, which the export resolved and checked
        m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_descriptor < 0 && errno == ENOENT && made(m_path))
            // file-gate: the output's folder, which the export resolved and checked, just made
            m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_descriptor < 0) {
            *refusal = Refusal::Failed;
            if (reason->isEmpty())
                *reason = systemReason(errno);
            return {};
        }
    }
    int error = 0;
    auto folder = std::make_shared<Folder>();
    folder->path = absolute;
    folder->descriptor = openFolder(relative, &error);
    if (folder->descriptor < 0 && error == ENOENT && made(absolute))
        folder->descriptor = openFolder(relative, &error);
    if (folder->descriptor < 0) {
        *refusal = error == EXDEV || error == ELOOP ? Refusal::Outside : Refusal::Failed;
        if (reason->isEmpty())
            *reason = systemReason(error);
        return {};
    }
    sweepAbandonedSaves(folder->descriptor, {}, &folder->links);
    m_folders.insert(relative, folder);
    return folder;
}

bool WzOutputFolder::write(const QString &path, QByteArrayView bytes, QString *reason, Refusal *refusal)
{
    Refusal ignored = Refusal::None;
    Refusal &refused = refusal ? *refusal : ignored;
    refused = Refusal::None;
    reason->clear();
    const QString absolute =
        m_path.isEmpty() ? QDir::cleanPath(path) : QDir::cleanPath(QDir(m_path).absoluteFilePath(path));
    const QFileInfo info(absolute);
    const QString name = info.fileName();
    QString relative = info.path();
    if (!m_path.isEmpty()) {
        if (relative != m_path && !relative.startsWith(m_path == QLatin1String("/") ? m_path : m_path + u'/')) {
            refused = Refusal::Outside;
            return false;
        }
        relative = relative.mid(m_path.size()).section(u'/', 0, -1, QString::SectionSkipEmpty);
    }
    const std::shared_ptr<Folder> folder = folderFor(relative, &refused, reason);
    if (!folder)
        return false;
    const QByteArray native = QFile::encodeName(name);
    if (folder->links.contains(native)) {
        refused = Refusal::Link;
        return false;
    }
    // What the run leaves there is noted before it is there, so that taking the run back restores
    // over its own files only.
    const QByteArray digest = m_journal || m_digesting ? WzDigest::hexOf(bytes) : QByteArray();
    if (m_journal
        && (!m_journal->aboutToWrite(absolute, reason) || !m_journal->placingDigest(absolute, digest, reason))) {
        refused = Refusal::Failed;
        return false;
    }
    const auto failed = [&](int error) {
        refused = Refusal::Failed;
        *reason = systemReason(error);
        return false;
    };
    // Made without a name where the file system can: nothing ever shows part of it, and a killed
    // run leaves nothing behind.
    // file-gate: a file of the output, made without a name beneath the output's folder held open
    int unnamed = m_unnamedFiles ? ::openat(folder->descriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (unnamed < 0 && m_unnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(errno);
    bool placed = false;
    if (unnamed >= 0) {
        if (!writeAll(unnamed, bytes)) {
            const int error = errno;
            ::close(unnamed);
            return failed(error);
        }
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(unnamed);
        // file-gate: the file this write made, given its name beneath the output's folder held open
        placed = ::linkat(AT_FDCWD, opened.constData(), folder->descriptor, native.constData(), AT_SYMLINK_FOLLOW) == 0;
        if (!placed && errno == EEXIST) {
            // A file stands under the name: the new one takes a save's hidden name, and is renamed
            // over it. Held before it has that name, so that no sweep takes it.
            ::flock(unnamed, LOCK_EX | LOCK_NB);
            QByteArray temporary;
            for (int attempt = 0; attempt < maxAttempts && temporary.isEmpty(); ++attempt) {
                const quint32 unique = attempt == 0 ? saveTag() : QRandomGenerator::global()->generate();
                const QByteArray saveName =
                    QFile::encodeName(QFileInfo(temporarySaveFile(absolute, unique)).fileName());
                // file-gate: the file this write made, given a save's name beneath the output's folder held open
                if (::linkat(AT_FDCWD, opened.constData(), folder->descriptor, saveName.constData(), AT_SYMLINK_FOLLOW)
                    == 0)
                    temporary = saveName;
                else if (errno != EEXIST)
                    break;
            }
            const int error = errno;
            placed = !temporary.isEmpty() && replace(*folder, temporary, native, unnamed, reason, refused);
            if (temporary.isEmpty()) {
                ::close(unnamed);
                return failed(error);
            }
        } else if (!placed) {
            // No way to name it (no /proc): files are made under a save's name from now on.
            ::close(unnamed);
            unnamed = -1;
        }
    }
    int descriptor = unnamed;
    if (descriptor < 0) {
        m_unnamedFiles = false;
        descriptor = writeUnderSaveName(*folder, absolute, native, bytes, reason, refused, &placed);
        if (descriptor < 0)
            return false;
    }
    if (placed && m_digesting)
        noteWritten(absolute, descriptor, digest);
    ::close(descriptor);
    return placed;
}

int WzOutputFolder::writeUnderSaveName(Folder &folder, const QString &absolute, const QByteArray &native,
                                       QByteArrayView bytes, QString *reason, Refusal &refused, bool *placed)
{
    const auto failed = [&](int error) {
        refused = Refusal::Failed;
        *reason = systemReason(error);
        return -1;
    };
    // The process's own name first, which a journal knows; another, should a save of the same
    // file be under way here, or a sweep have taken the file before it was held.
    int descriptor = -1;
    QByteArray temporary;
    for (int attempt = 0; attempt < maxAttempts && descriptor < 0; ++attempt) {
        const quint32 unique = attempt == 0 ? saveTag() : QRandomGenerator::global()->generate();
        temporary = QFile::encodeName(QFileInfo(temporarySaveFile(absolute, unique)).fileName());
        // O_EXCL makes the file anew: a link in its place is never written through.
        // file-gate: a file of the output, made beneath the output's folder held open
        descriptor = ::openat(folder.descriptor, temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return failed(errno);
        if (descriptor < 0)
            continue;
        // Held while it is written, so that no sweep takes it: a sweep that took it between the
        // making and the lock holds it, or has left it without a name. (A file system without
        // locks leaves it unheld.)
        struct stat status
        {
        };
        const bool taken = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || (::fstat(descriptor, &status) == 0 && status.st_nlink == 0)) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    if (descriptor < 0)
        return failed(EEXIST);
    if (!writeAll(descriptor, bytes)) {
        const int error = errno;
        // file-gate: the unfinished file of this write, beneath the output's folder held open
        ::unlinkat(folder.descriptor, temporary.constData(), 0);
        ::close(descriptor);
        return failed(error);
    }
    // Put in place where no file stands; over one that does, as replace() allows.
    const int at = folder.descriptor;
    // file-gate: a file of the output, renamed into its place beneath the output's folder held open
    const int renamed = ::renameat2(at, temporary.constData(), at, native.constData(), RENAME_NOREPLACE);
    *placed = renamed == 0 || replace(folder, temporary, native, descriptor, reason, refused);
    return descriptor;
}

void WzOutputFolder::noteWritten(const QString &absolute, int descriptor, const QByteArray &digest)
{
    Written written{digest, {}};
    ::fstat(descriptor, &written.status);
    QMutexLocker locker(&m_mutex);
    m_written.insert(absolute, written);
}

QHash<QString, WzOutputFolder::Written> WzOutputFolder::writtenFiles() const
{
    QMutexLocker locker(&m_mutex);
    return m_written;
}

bool WzOutputFolder::replace(Folder &folder, const QByteArray &temporary, const QByteArray &native, int descriptor,
                             QString *reason, Refusal &refused)
{
    const auto discard = [&](Refusal refusal, int error) {
        // file-gate: the unfinished file of this write, beneath the output's folder held open
        ::unlinkat(folder.descriptor, temporary.constData(), 0);
        refused = refusal;
        *reason = systemReason(error);
        return false;
    };
    struct stat present
    {
    };
    // A link is not replaced; a file keeps its permissions, and one without write permission is
    // not replaced.
    // file-gate: the file a write replaces, looked at beneath the output's folder held open
    if (::fstatat(folder.descriptor, native.constData(), &present, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(present.st_mode))
            return discard(Refusal::Link, ELOOP);
        if (S_ISREG(present.st_mode)
            && ((present.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
                // file-gate: the file a write replaces, looked at beneath the output's folder held open
                || ::faccessat(folder.descriptor, native.constData(), W_OK, AT_EACCESS) != 0))
            return discard(Refusal::ReadOnly, EACCES);
        if (S_ISREG(present.st_mode))
            ::fchmod(descriptor, present.st_mode & 07777);
    }
    // file-gate: a file of the output, renamed into its place beneath the output's folder held open
    if (::renameat(folder.descriptor, temporary.constData(), folder.descriptor, native.constData()) != 0)
        return discard(Refusal::Failed, errno);
    return true;
}
