#include "base/wzwritejournal.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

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
// Opening starts again when a run that was finishing took the journal away meanwhile.
constexpr int openAttempts = 16;
constexpr qsizetype readBlock = 1 << 16;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString journalText(const char *text)
{
    return QCoreApplication::translate("WzWriteJournal", text);
}

QString anotherRunText(const QString &folder)
{
    return journalText("Another export is writing into '%1' now.").arg(QDir::toNativeSeparators(folder));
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
    const QString resolved = resolvedForWriting(path);
    return resolved.isEmpty() ? clean(path) : resolved;
}

constexpr qsizetype journalKeyBytes = 32;
constexpr qsizetype journalSealHexDigits = 32;

QByteArray readJournalKey(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.read(journalKeyBytes + 1);
    return key.size() == journalKeyBytes ? key : QByteArray();
}

// The user's own key that seals each line of a journal. A log in an output folder may come from
// anyone who can put files there (a received project holds its output folder): only lines this
// user's runs wrote are undone. Made once, owner-only, and put in place whole, so that runs that
// start together agree on it; where it cannot be kept, this process's own key still lets each
// run undo itself.
QByteArray journalKey()
{
    static const QByteArray key = [] {
        const QDir folder = appDataDir();
        const QString path = folder.path().isEmpty() ? QString() : folder.filePath(QStringLiteral("journal.key"));
        QByteArray made(journalKeyBytes, Qt::Uninitialized);
        QRandomGenerator::system()->generate(made.begin(), made.end());
        if (path.isEmpty())
            return made;
        if (const QByteArray kept = readJournalKey(path); !kept.isEmpty())
            return kept;
        QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
        if (!QDir().mkpath(folder.path()) || !file.open() || file.write(made) != made.size() || !file.flush())
            return made;
        // Whichever run links its key first, the others read that one.
        if (::link(native(file.fileName()).constData(), native(path).constData()) == 0)
            return made;
        const QByteArray kept = readJournalKey(path);
        return kept.isEmpty() ? made : kept;
    }();
    return key;
}

QByteArray journalSeal(const QByteArray &line)
{
    return QMessageAuthenticationCode::hash(line, journalKey(), QCryptographicHash::Sha256)
        .toHex()
        .left(journalSealHexDigits);
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray readAll(int descriptor)
{
    QByteArray text;
    QByteArray block(readBlock, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(descriptor, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(block.constData(), got);
    }
}

// The names the journal gives the files it keeps.
QString keptName(int number)
{
    return QStringLiteral("k%1").arg(number);
}

bool isKeptName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^k[0-9]+$"));
    return pattern.match(name).hasMatch();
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

QString WzWriteJournal::keptPath(const Entry &entry) const
{
    return childPath(journalFolder(), entry.kept);
}

bool WzWriteJournal::open(QString *reason)
{
    if (!makeFolderLocked(m_folder, reason))
        return false;
    m_folder = resolvedFolder(m_folder);
    Taken taken = Taken::TakenAway;
    for (int attempt = 0; attempt < openAttempts && taken == Taken::TakenAway; ++attempt)
        taken = takeLog(reason);
    if (taken == Taken::TakenAway)
        *reason = anotherRunText(m_folder);
    if (taken != Taken::Locked)
        return false;
    if (!undoEarlierRun(reason)) {
        // What it kept stays in its journal, for the next run to put back.
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
        return false;
    }
    // The folders made on the way to the journal.
    for (const Entry &entry : m_entries) {
        if (!writeEntry(entry)) {
            *reason = systemReason(logPath(), errno);
            removeJournal();
            ::close(m_logDescriptor);
            m_logDescriptor = -1;
            return false;
        }
    }
    return true;
}

WzWriteJournal::Taken WzWriteJournal::takeLog(QString *reason)
{
    const QByteArray folder = native(journalFolder());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = systemReason(journalFolder(), errno);
        return Taken::Failed;
    }
    struct stat status
    {
    };
    if (::lstat(folder.constData(), &status) != 0) {
        if (errno == ENOENT)
            return Taken::TakenAway;
        *reason = systemReason(journalFolder(), errno);
        return Taken::Failed;
    }
    // Something else under the journal's name is not the program's to use or remove.
    if (!S_ISDIR(status.st_mode)) {
        *reason = systemReason(journalFolder(), EEXIST);
        return Taken::Failed;
    }
    const QByteArray log = native(logPath());
    const int descriptor = ::open(log.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return Taken::TakenAway;
        *reason = systemReason(logPath(), errno);
        // Only while it is empty: it may be another run's by now.
        ::rmdir(folder.constData());
        return Taken::Failed;
    }
    // Something else under the log's name is not the program's either: a pipe, read, would hold
    // the run for good.
    struct stat held
    {
    };
    if (::fstat(descriptor, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(descriptor);
        *reason = systemReason(logPath(), EEXIST);
        return Taken::Failed;
    }
    // Held while the run lasts: a second run into the folder must not take this journal for one
    // that was left behind. The system lets go of it when the process ends, however.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        *reason = error == EWOULDBLOCK ? anotherRunText(m_folder) : systemReason(logPath(), error);
        return Taken::Failed;
    }
    // A run that finished meanwhile removed the log it held: the one locked here is no longer
    // the journal's.
    struct stat named
    {
    };
    if (::stat(log.constData(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(descriptor);
        return Taken::TakenAway;
    }
    m_logDescriptor = descriptor;
    return Taken::Locked;
}

bool WzWriteJournal::undoEarlierRun(QString *reason)
{
    std::vector<Entry> entries;
    for (const QByteArray &line : readAll(m_logDescriptor).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4 || fields.at(0).size() != 1)
            continue;
        const QByteArray sealed = line.left(line.lastIndexOf(' '));
        if (fields.at(3) != journalSeal(sealed))
            continue;
        const Kind kind = Kind(fields.at(0).at(0));
        if (kind != Kind::CreatedFile && kind != Kind::CreatedFolder && kind != Kind::KeptFile)
            continue;
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(fields.at(2)));
        const QString kept = QString::fromLatin1(fields.at(1));
        if (mayUndo(path) && (kind != Kind::KeptFile || isKeptName(kept)))
            entries.push_back({kind, path, kept});
    }
    if (!undoFiles(entries, true, reason))
        return false;
    // Files it kept but had not logged yet when it was stopped.
    for (const QString &name : QDir(journalFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isKeptName(name))
            ::unlink(native(childPath(journalFolder(), name)).constData());
    }
    // The folders it made, but for the one that holds the journal: that one is this run's now.
    std::vector<Entry> folders;
    for (const Entry &entry : entries) {
        if (entry.kind != Kind::CreatedFolder)
            continue;
        if (entry.path == m_folder) {
            m_entries.insert(m_entries.begin(), entry);
            m_recorded.insert(entry.path);
        } else {
            folders.push_back(entry);
        }
    }
    removeFolders(folders);
    if (::ftruncate(m_logDescriptor, 0) != 0) {
        *reason = systemReason(logPath(), errno);
        return false;
    }
    m_undidEarlierRun = !entries.empty();
    return true;
}

bool WzWriteJournal::mayUndo(const QString &path) const
{
    const QString cleaned = QDir::cleanPath(path);
    if (!QFileInfo(cleaned).isAbsolute() || isJournalPath(cleaned))
        return false;
    // A run logs each path with its links resolved: a link on the way now leads somewhere else.
    const QString parent = QFileInfo(cleaned).absolutePath();
    if (resolvedFolder(parent) != parent)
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
    return makeFolders(path, reason, [this](const QString &made) {
        const QFileInfo info(made);
        if (record({Kind::CreatedFolder, childPath(resolvedFolder(info.absolutePath()), info.fileName()), {}}))
            return true;
        const int error = errno;
        ::rmdir(native(made).constData());
        errno = error;
        return false;
    });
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
        if (errno != ENOENT || !record({Kind::CreatedFile, target, {}})) {
            *reason = systemReason(target, errno);
            return false;
        }
        return true;
    }
    // A folder in the file's place makes the write fail: nothing to keep. A pipe or another
    // special file is replaced as a file is, and kept as one: a link holds any of them.
    if (S_ISDIR(status.st_mode))
        return true;
    return keep(target, reason);
}

QStringList WzWriteJournal::writtenFiles()
{
    QMutexLocker locker(&m_mutex);
    QStringList files;
    for (const Entry &entry : m_entries) {
        if (entry.kind != Kind::CreatedFolder)
            files << entry.path;
    }
    return files;
}

bool WzWriteJournal::keep(const QString &path, QString *reason)
{
    const Entry entry{Kind::KeptFile, path, keptName(++m_keptCount)};
    const QByteArray kept = native(keptPath(entry));
    if (::link(native(path).constData(), kept.constData()) != 0) {
        int error = errno;
        if (error == ENOSPC || error == EDQUOT || !copyKept(path, keptPath(entry), &error)) {
            ::unlink(kept.constData());
            *reason = systemReason(path, error);
            return false;
        }
    }
    if (!record(entry)) {
        *reason = systemReason(path, errno);
        ::unlink(kept.constData());
        return false;
    }
    return true;
}

bool WzWriteJournal::record(const Entry &entry)
{
    // Logged before the write it records: a run stopped at any point is undone in full.
    if (isOpen() && !writeEntry(entry))
        return false;
    m_entries.push_back(entry);
    m_recorded.insert(entry.path);
    return true;
}

bool WzWriteJournal::writeEntry(const Entry &entry)
{
    // One line each, the path percent-encoded: a name may hold blanks and line breaks.
    const QByteArray line = QByteArray(1, char(entry.kind)) + ' '
                            + (entry.kept.isEmpty() ? QByteArray("-") : entry.kept.toLatin1()) + ' '
                            + native(entry.path).toPercentEncoding("/");
    return writeAll(m_logDescriptor, line + ' ' + journalSeal(line) + '\n');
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
    // A journal this run could not open is another run's, or one to undo later: it stays.
    if (isOpen()) {
        QString reason;
        if (undoRun && !undoFiles(m_entries, false, &reason)) {
            // What could not be put back stays kept, for the next run into the folder.
            qCWarning(lcJournal, "%s", qPrintable(reason));
        } else {
            removeJournal();
        }
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
    }
    if (undoRun)
        removeFolders(m_entries);
}

void WzWriteJournal::removeJournal()
{
    // An empty log first: from then on nothing is undone, wherever the removal is cut short. The
    // log is still this run's while the kept files go, so no other run's can be taken for them.
    if (::ftruncate(m_logDescriptor, 0) != 0)
        qCWarning(lcJournal, "The journal '%s' could not be emptied: %s", qPrintable(logPath()), std::strerror(errno));
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::KeptFile)
            ::unlink(native(keptPath(entry)).constData());
    }
    ::unlink(native(logPath()).constData());
    // Another run may have begun its journal here since: then it stays.
    ::rmdir(native(journalFolder()).constData());
}

bool WzWriteJournal::undoFiles(const std::vector<Entry> &entries, bool killedRun, QString *reason)
{
    bool complete = true;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // A killed run's saves under way left their temporary files.
        if (killedRun && entry->kind != Kind::CreatedFolder) {
            for (const QString &unfinished : unfinishedSaves(entry->path))
                ::unlink(native(unfinished).constData());
        }
        const QByteArray path = native(entry->path);
        if (entry->kind == Kind::KeptFile) {
            const QByteArray kept = native(keptPath(*entry));
            struct stat status
            {
            };
            // Put back already, by a run that was stopped while it undid this one.
            if (::lstat(kept.constData(), &status) != 0 || ::rename(kept.constData(), path.constData()) == 0)
                continue;
            int error = errno;
            if (error == EXDEV && copyKept(keptPath(*entry), entry->path, &error)) {
                ::unlink(kept.constData());
                continue;
            }
            *reason = journalText("The earlier file '%1' could not be put back: %2")
                          .arg(QDir::toNativeSeparators(entry->path), QString::fromLocal8Bit(std::strerror(error)));
            complete = false;
        } else if (entry->kind == Kind::CreatedFile) {
            struct stat status
            {
            };
            if (::lstat(path.constData(), &status) == 0 && !S_ISDIR(status.st_mode))
                ::unlink(path.constData());
        }
    }
    return complete;
}

void WzWriteJournal::removeFolders(const std::vector<Entry> &entries)
{
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // A folder the user put something into meanwhile stays, with what is in it.
        if (entry->kind == Kind::CreatedFolder)
            ::rmdir(native(entry->path).constData());
    }
}
