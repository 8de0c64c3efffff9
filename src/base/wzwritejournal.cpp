#include "base/wzwritejournal.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJournal, "rotavista.journal")

namespace {

namespace fs = std::filesystem;

constexpr char logName[] = "log";
// Links of links are followed this far; the system itself gives up at 40.
constexpr int maxLinkHops = 40;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString journalText(const char *text)
{
    return QCoreApplication::translate("WzWriteJournal", text);
}

QString systemReason(const QString &path, int error)
{
    return QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

QString clean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder's path with its links resolved as far as it exists.
QString resolvedFolder(const QString &path)
{
    const QString cleaned = clean(path);
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    return canonical.isEmpty() ? cleaned : canonical;
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The file a write to path replaces: its folder resolved, and a link in the last place followed
// as save files follow it.
QString writtenPath(const QString &path)
{
    QString current = clean(path);
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        const QFileInfo info(current);
        current = childPath(resolvedFolder(info.absolutePath()), info.fileName());
        const QFileInfo resolved(current);
        if (!resolved.isSymLink())
            return current;
        current = resolved.symLinkTarget();
    }
    return current;
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A copy of the file where no link can be made (another file system, one without links), with
// its time and permissions, so that it comes back as it was.
bool copyKept(const QString &from, const QString &to, int *error)
{
    std::error_code code;
    const fs::path source(native(from).toStdString());
    const fs::path target(native(to).toStdString());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, code);
    if (!code)
        fs::last_write_time(target, fs::last_write_time(source, code), code);
    if (code)
        *error = code.value();
    return !code;
}

} // namespace

WzWriteJournal::WzWriteJournal(const QString &folder, const QStringList &otherFolders)
{
    QMutexLocker locker(&m_mutex);
    m_folder = clean(folder);
    for (const QString &other : otherFolders)
        m_otherFolders << resolvedFolder(other);
    open(&m_error);
}

WzWriteJournal::~WzWriteJournal()
{
    rollBack();
}

bool WzWriteJournal::isJournalPath(const QString &path)
{
    const QStringList names = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return names.contains(QLatin1String(folderName));
}

QString WzWriteJournal::journalFolder() const
{
    return childPath(m_folder, QLatin1String(folderName));
}

QString WzWriteJournal::logPath() const
{
    return childPath(journalFolder(), QLatin1String(logName));
}

bool WzWriteJournal::open(QString *reason)
{
    if (!makeFolderLocked(m_folder, reason))
        return false;
    m_folder = resolvedFolder(m_folder);
    struct stat status
    {
    };
    if (::lstat(native(journalFolder()).constData(), &status) == 0) {
        // Something else under the journal's name is not the program's to remove.
        if (!S_ISDIR(status.st_mode)) {
            *reason = systemReason(journalFolder(), EEXIST);
            return false;
        }
        if (!undoEarlierRun(reason))
            return false;
    }
    if (::mkdir(native(journalFolder()).constData(), 0700) != 0) {
        *reason = errno == EEXIST
                      ? journalText("Another export is writing into '%1' now.").arg(QDir::toNativeSeparators(m_folder))
                      : systemReason(journalFolder(), errno);
        return false;
    }
    const int descriptor =
        ::open(native(logPath()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    // Held while the run lasts: a second run into the folder must not take this journal for
    // one that was left behind. The system lets go of it when the process ends, however.
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *reason = systemReason(logPath(), errno);
        if (descriptor >= 0)
            ::close(descriptor);
        removeDirectoryRecursively(journalFolder());
        return false;
    }
    m_logDescriptor = descriptor;
    // The folders made on the way to the journal.
    for (const Entry &entry : m_entries) {
        if (!writeEntry(entry)) {
            *reason = systemReason(logPath(), errno);
            finish(true);
            return false;
        }
    }
    return true;
}

bool WzWriteJournal::undoEarlierRun(QString *reason)
{
    const int descriptor = ::open(native(logPath()).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        *reason = journalText("Another export is writing into '%1' now.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    std::vector<Entry> entries;
    if (descriptor >= 0) {
        QFile log;
        if (log.open(descriptor, QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() != 3 || fields.at(0).size() != 1)
                    continue;
                const Kind kind = Kind(fields.at(0).at(0));
                if (kind != Kind::CreatedFile && kind != Kind::CreatedFolder && kind != Kind::KeptFile)
                    continue;
                const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(fields.at(2)));
                const QString kept = QString::fromLatin1(fields.at(1));
                if (mayUndo(path) && !kept.contains(QLatin1Char('/')))
                    entries.push_back({kind, path, kept});
            }
        }
        ::close(descriptor);
    }
    // Without a log the run ended before it wrote anything, or while its journal went after it
    // had been committed: only the journal's folder is left.
    undo(entries);
    m_undidEarlierRun = !entries.empty();
    return true;
}

bool WzWriteJournal::mayUndo(const QString &path) const
{
    const QString cleaned = QDir::cleanPath(path);
    if (!QFileInfo(cleaned).isAbsolute() || isJournalPath(cleaned))
        return false;
    return cleaned == m_folder || m_otherFolders.contains(cleaned)
           || std::any_of(m_otherFolders.cbegin(), m_otherFolders.cend(),
                          [&](const QString &folder) { return cleaned.startsWith(childPath(folder, QString())); })
           || cleaned.startsWith(childPath(m_folder, QString()));
}

bool WzWriteJournal::makeFolder(const QString &path, QString *reason)
{
    QMutexLocker locker(&m_mutex);
    return makeFolderLocked(path, reason);
}

bool WzWriteJournal::makeFolderLocked(const QString &path, QString *reason)
{
    // Each missing folder from the top down, so that the one that cannot be made is named.
    QString current = QStringLiteral("/");
    for (const QString &part : clean(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current = childPath(current, part);
        struct stat status
        {
        };
        if (::stat(native(current).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                *reason = systemReason(current, ENOTDIR);
                return false;
            }
            continue;
        }
        if (errno != ENOENT || ::mkdir(native(current).constData(), 0777) != 0) {
            *reason = systemReason(current, errno);
            return false;
        }
        const QFileInfo made(current);
        record({Kind::CreatedFolder, childPath(resolvedFolder(made.absolutePath()), made.fileName()), {}});
    }
    return true;
}

bool WzWriteJournal::aboutToWrite(const QString &path, QString *reason)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen()) {
        *reason = m_error.isEmpty() ? journalText("The export's journal is closed.") : m_error;
        return false;
    }
    if (!makeFolderLocked(QFileInfo(clean(path)).absolutePath(), reason))
        return false;
    const QString target = writtenPath(path);
    if (m_recorded.contains(target))
        return true;
    struct stat status
    {
    };
    if (::lstat(native(target).constData(), &status) != 0) {
        if (errno != ENOENT) {
            *reason = systemReason(target, errno);
            return false;
        }
        record({Kind::CreatedFile, target, {}});
        return true;
    }
    // A folder in the file's place makes the write fail: nothing to keep.
    if (!S_ISREG(status.st_mode))
        return true;
    return keep(target, reason);
}

bool WzWriteJournal::keep(const QString &path, QString *reason)
{
    const QString name = QStringLiteral("k%1").arg(++m_keptCount);
    const QString kept = childPath(journalFolder(), name);
    if (::link(native(path).constData(), native(kept).constData()) != 0) {
        int error = errno;
        if (error == ENOSPC || error == EDQUOT || !copyKept(path, kept, &error)) {
            ::unlink(native(kept).constData());
            *reason = systemReason(path, error);
            return false;
        }
    }
    record({Kind::KeptFile, path, name});
    return true;
}

void WzWriteJournal::record(const Entry &entry)
{
    m_entries.push_back(entry);
    m_recorded.insert(entry.path);
    if (isOpen() && !writeEntry(entry))
        qCWarning(lcJournal, "The journal '%s' could not be written: %s", qPrintable(logPath()), std::strerror(errno));
}

bool WzWriteJournal::writeEntry(const Entry &entry)
{
    // One line each, the path percent-encoded: a name may hold blanks and line breaks.
    const QByteArray line = QByteArray(1, char(entry.kind)) + ' '
                            + (entry.kept.isEmpty() ? QByteArray("-") : entry.kept.toLatin1()) + ' '
                            + native(entry.path).toPercentEncoding("/") + '\n';
    return writeAll(m_logDescriptor, line);
}

void WzWriteJournal::commit()
{
    QMutexLocker locker(&m_mutex);
    finish(false);
}

void WzWriteJournal::rollBack()
{
    QMutexLocker locker(&m_mutex);
    finish(true);
}

void WzWriteJournal::finish(bool undoRun)
{
    if (m_finished)
        return;
    m_finished = true;
    if (undoRun) {
        undo(m_entries);
    } else if (isOpen()) {
        // The log goes first: a journal whose removal was cut short is never undone.
        ::unlink(native(logPath()).constData());
        removeDirectoryRecursively(journalFolder());
    }
    if (m_logDescriptor >= 0)
        ::close(m_logDescriptor);
    m_logDescriptor = -1;
}

void WzWriteJournal::undo(const std::vector<Entry> &entries)
{
    // Newest first: the files in a folder the run made go before the folder.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const QByteArray path = native(entry->path);
        if (entry->kind == Kind::KeptFile) {
            const QString kept = childPath(journalFolder(), entry->kept);
            struct stat status
            {
            };
            if (::lstat(native(kept).constData(), &status) != 0)
                continue;
            if (::rename(native(kept).constData(), path.constData()) == 0)
                continue;
            int error = errno;
            if (error != EXDEV || !copyKept(kept, entry->path, &error))
                qCWarning(lcJournal, "The earlier file '%s' could not be put back: %s", path.constData(),
                          std::strerror(error));
        } else if (entry->kind == Kind::CreatedFile) {
            struct stat status
            {
            };
            if (::lstat(path.constData(), &status) == 0 && !S_ISDIR(status.st_mode))
                ::unlink(path.constData());
        }
    }
    // The log goes only now: a run stopped while it was being undone is undone again.
    struct stat status
    {
    };
    if (::lstat(native(journalFolder()).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
        ::unlink(native(logPath()).constData());
        removeDirectoryRecursively(journalFolder());
    }
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // A folder the user put something into meanwhile stays, with what is in it.
        if (entry->kind == Kind::CreatedFolder)
            ::rmdir(native(entry->path).constData());
    }
}
