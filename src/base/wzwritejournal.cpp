#include "base/wzwritejournal.h"

#include "base/wzsealedlines.h"
#include "base/wzsystemutils.h"
#include "base/wzuserseal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>

#include <dirent.h>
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
// Progress is told this often while a run is undone.
constexpr qsizetype progressEvery = 256;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString journalText(const char *text)
{
    return QCoreApplication::translate("WzWriteJournal", text);
}

// What the user can do with a journal that cannot be taken back; %1 is its folder.
QString movedAwayAdvice()
{
    return journalText("Move '%1' away to keep the folder as it is.");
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
    // file-gate: the journal of an output's writes, kept in the output's folder the export checked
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
    // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
    const fs::path source(native(from).toStdString());
    // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
    const fs::path target(native(to).toStdString());
    // A link is kept and put back as a link: what it leads to is no part of the run.
    // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
    if (fs::is_symlink(fs::symlink_status(source, code))) {
        // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
        const fs::path leadsTo = fs::read_symlink(source, code);
        if (!code)
            // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked
            // folder
            fs::remove(target, code);
        if (!code)
            // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked
            // folder
            fs::create_symlink(leadsTo, target, code);
        if (code)
            *error = code.value();
        return !code;
    }
    // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, code);
    if (!code)
        // file-gate: keeps the earlier version of a file the journal's export is about to replace in its checked folder
        fs::last_write_time(target, fs::last_write_time(source, code), code);
    if (code)
        *error = code.value();
    return !code;
}

} // namespace

WzWriteJournal::WzWriteJournal(const QString &folder, const QStringList &otherFolders, Progress progress)
    : m_progress(std::move(progress))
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
    return names.contains(QLatin1String(folderName)) || names.contains(QLatin1String(earlierFolderName));
}

QString WzWriteJournal::journalFolder() const
{
    return childPath(m_folder, QLatin1String(m_journalName));
}

bool WzWriteJournal::isRecordInJournal(const QString &path) const
{
    static const QRegularExpression saveUnderWay(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.part$").arg(QLatin1String(writtenRecordFileName)));
    const QFileInfo info(path);
    const QString name = info.fileName();
    return info.absolutePath() == childPath(m_folder, QLatin1String(folderName))
           && (name == QLatin1String(writtenRecordFileName) || saveUnderWay.match(name).hasMatch());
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
    if (!takeOverEarlierJournal(reason))
        return false;
    Taken taken = Taken::TakenAway;
    for (int attempt = 0; attempt < openAttempts && taken == Taken::TakenAway; ++attempt)
        taken = takeLog(reason);
    if (taken == Taken::TakenAway)
        *reason = anotherRunText(m_folder);
    if (taken != Taken::Locked)
        return false;
    if (!takeBackEarlierRun(reason)) {
        // What it kept stays in its journal, for a run that can take it back.
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
        return false;
    }
    // Who writes the log and where it may write, then the folders made on the way to the journal.
    std::vector<Entry> first{{Kind::Session, QString(), QString::number(saveTag(), 16)}};
    QStringList folders{m_folder};
    for (const QString &other : std::as_const(m_otherFolders)) {
        if (!folders.contains(other))
            folders << other;
    }
    for (const QString &folder : std::as_const(folders))
        first.push_back({Kind::Folder, folder, {}});
    first.insert(first.end(), m_entries.cbegin(), m_entries.cend());
    for (const Entry &entry : first) {
        if (!writeEntry(entry)) {
            *reason = systemReason(logPath(), errno);
            removeJournal({});
            ::close(m_logDescriptor);
            m_logDescriptor = -1;
            return false;
        }
    }
    return true;
}

bool WzWriteJournal::takeOverEarlierJournal(QString *reason)
{
    struct stat status
    {
    };
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::lstat(native(childPath(m_folder, QLatin1String(earlierFolderName))).constData(), &status) != 0
        || !S_ISDIR(status.st_mode))
        return true;
    m_journalName = earlierFolderName;
    const Taken taken = takeLog(reason);
    // Taken away: a run that was finishing there removed it meanwhile.
    bool done = taken != Taken::Failed;
    if (taken == Taken::Locked) {
        done = takeBackEarlierRun(reason);
        // Left as it was when it cannot be taken back, for a run that can.
        if (done)
            removeJournal({});
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
    }
    m_journalName = folderName;
    return done;
}

WzWriteJournal::Taken WzWriteJournal::takeLog(QString *reason)
{
    const QByteArray folder = native(journalFolder());
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = systemReason(journalFolder(), errno);
        return Taken::Failed;
    }
    struct stat status
    {
    };
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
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
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const int descriptor = ::open(log.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return Taken::TakenAway;
        *reason = systemReason(logPath(), errno);
        // Only while it is empty: it may be another run's by now.
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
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
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::stat(log.constData(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(descriptor);
        return Taken::TakenAway;
    }
    m_logDescriptor = descriptor;
    return Taken::Locked;
}

WzWriteJournal::EarlierRun WzWriteJournal::readEarlierRun()
{
    EarlierRun run;
    qsizetype lineNumber = 0;
    const auto damaged = [&run](qsizetype number) {
        run.problem = journalText("its line %1 is damaged").arg(number);
        run.advice = movedAwayAdvice();
        return false;
    };
    const auto notSealed = [&run] {
        const QString keyProblem = WzUserSeal::problem();
        if (keyProblem.isEmpty()) {
            run.problem = journalText("it was not written by this user's exports (it comes from another "
                                      "account or machine, or the key that sealed it was lost)");
            run.advice = journalText("Export as the user who ran that export to take it back, or move '%1' "
                                     "away to keep the folder as it is.");
        } else {
            run.problem = journalText("it cannot be checked, since %1").arg(keyProblem);
            run.advice = journalText("Once the key can be read again, the next export takes it back; or move "
                                     "'%1' away to keep the folder as it is.");
        }
    };
    // One line of the log; false, with the problem noted, ends the reading.
    const auto take = [&](const QList<QByteArray> &fields) {
        ++lineNumber;
        if (fields.size() != 3 || fields.at(0).size() != 1)
            return damaged(lineNumber);
        const Kind kind = Kind(fields.at(0).at(0));
        const QString kept = QString::fromLatin1(WzSealedLines::unfield(fields.at(1)));
        const QString path = WzSealedLines::pathOf(fields.at(2));
        bool tagRead = false;
        switch (kind) {
        case Kind::Session:
            run.saveTags.insert(kept.toUInt(&tagRead, 16));
            break;
        case Kind::Committed:
            run.committed = true;
            break;
        case Kind::Folder:
            if (!QFileInfo(path).isAbsolute())
                break;
            run.folders << QDir::cleanPath(path);
            return true;
        case Kind::CreatedFile:
        case Kind::CreatedFolder:
        case Kind::KeptFile:
        case Kind::RemovedFolder:
            if (kind == Kind::KeptFile && !isKeptName(kept))
                break;
            run.entries.push_back({kind, path, kept});
            return true;
        }
        return kind == Kind::Committed || tagRead || damaged(lineNumber);
    };
    WzSealedLineReader reader(take);
    QByteArray block(readBlock, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(m_logDescriptor, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            run.problem = systemReason(logPath(), errno);
            run.advice = movedAwayAdvice();
            return run;
        }
        // A line cut short by the end of the run that wrote it: what it announced never happened.
        if (got == 0) {
            checkEarlierEntries(run);
            return run;
        }
        if (reader.add(block.constData(), got))
            continue;
        if (reader.status() == WzSealedLineReader::Status::Unsealed)
            notSealed();
        else if (reader.status() == WzSealedLineReader::Status::TooLong)
            damaged(lineNumber + 1);
        return run;
    }
}

QString WzWriteJournal::unrecordedFile(const std::vector<Entry> &entries) const
{
    QSet<QString> known{QLatin1String(logName)};
    if (journalFolder() == childPath(m_folder, QLatin1String(folderName)))
        known.insert(QLatin1String(writtenRecordFileName));
    for (const Entry &entry : entries) {
        if (entry.kind == Kind::KeptFile)
            known.insert(entry.kept);
        else if (isRecordInJournal(entry.path))
            known.insert(QFileInfo(entry.path).fileName());
    }
    // The journal's folder holds no more than the log, a file for each kept one and the record
    // with the saves to it the run had under way.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    DIR *folder = ::opendir(native(journalFolder()).constData());
    if (!folder)
        return journalFolder();
    QString unknown;
    while (const dirent *item = ::readdir(folder)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..") && !known.contains(name)) {
            unknown = childPath(journalFolder(), name);
            break;
        }
    }
    ::closedir(folder);
    return unknown;
}

QString WzWriteJournal::cannotTakeBack(const EarlierRun &run) const
{
    return journalText("An earlier export into '%1' was stopped before it finished, and its journal cannot be taken "
                       "back here: %2. The journal and the copies of earlier files it kept were left as they were in "
                       "'%3'.")
               .arg(QDir::toNativeSeparators(m_folder), run.problem, QDir::toNativeSeparators(journalFolder()))
           + QLatin1Char(' ') + run.advice.arg(QDir::toNativeSeparators(journalFolder()));
}

void WzWriteJournal::report(Work work, qsizetype done, qsizetype total) const
{
    if (m_progress)
        m_progress(work, done, total);
}

void WzWriteJournal::checkEarlierEntries(EarlierRun &run) const
{
    // A journal moved or copied along with its folder speaks of where that folder was: its paths
    // are taken where the folder is now, never where it was (the files there are another's now).
    const QString home = run.folders.isEmpty() ? m_folder : run.folders.first();
    const auto here = [&](const QString &path) {
        return home == m_folder ? path : QDir::cleanPath(childPath(m_folder, QDir(home).relativeFilePath(path)));
    };
    QStringList folders{m_folder};
    folders += m_otherFolders;
    for (const QString &folder : std::as_const(run.folders))
        folders << here(folder);
    QHash<QString, bool> parentsChecked;
    for (Entry &entry : run.entries) {
        entry.path = here(entry.path);
        if (!isRecordInJournal(entry.path) && !mayUndo(entry.path, folders, parentsChecked)) {
            run.problem = journalText("it names '%1', which lies outside the folders its export wrote into")
                              .arg(QDir::toNativeSeparators(entry.path));
            run.advice = movedAwayAdvice();
            return;
        }
    }
}

bool WzWriteJournal::takeBackEarlierRun(QString *reason)
{
    EarlierRun earlier = readEarlierRun();
    if (earlier.problem.isEmpty()) {
        if (const QString unknown = unrecordedFile(earlier.entries); !unknown.isEmpty())
            earlier.problem =
                journalText("it holds '%1', which it did not record").arg(QDir::toNativeSeparators(unknown));
    }
    if (!earlier.problem.isEmpty()) {
        if (earlier.advice.isEmpty())
            earlier.advice = movedAwayAdvice();
        *reason = cannotTakeBack(earlier);
        return false;
    }
    // A run that was complete, stopped while it removed its journal, is finished: what it kept
    // goes. Any other is undone.
    if (!earlier.committed) {
        if (!undoFiles(earlier.entries, earlier.saveTags, Work::TakingBackEarlierRun, reason))
            return false;
        // The folders it made, but for the one that holds the journal: that one is this run's now.
        std::vector<Entry> folders;
        for (const Entry &entry : earlier.entries) {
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
    }
    // What it kept goes; for a run that was complete, that is all there is to do, and it is shown.
    const qsizetype total = qsizetype(earlier.entries.size());
    qsizetype done = 0;
    if (earlier.committed)
        report(Work::FinishingEarlierRun, 0, total);
    for (const Entry &entry : earlier.entries) {
        if (entry.kind == Kind::KeptFile)
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::unlink(native(keptPath(entry)).constData());
        if (earlier.committed && ++done % progressEvery == 0)
            report(Work::FinishingEarlierRun, done, total);
    }
    if (earlier.committed)
        report(Work::FinishingEarlierRun, total, total);
    if (::ftruncate(m_logDescriptor, 0) != 0) {
        *reason = systemReason(logPath(), errno);
        return false;
    }
    m_logLength = 0;
    m_undidEarlierRun = m_undidEarlierRun || (!earlier.committed && !earlier.entries.empty());
    return true;
}

bool WzWriteJournal::mayUndo(const QString &path, const QStringList &folders, QHash<QString, bool> &parentsChecked)
{
    const QString cleaned = QDir::cleanPath(path);
    if (!QFileInfo(cleaned).isAbsolute() || isJournalPath(cleaned))
        return false;
    // A run logs each path with its links resolved: a link on the way now leads somewhere else.
    const QString parent = QFileInfo(cleaned).absolutePath();
    auto checked = parentsChecked.constFind(parent);
    if (checked == parentsChecked.cend())
        checked = parentsChecked.insert(parent, resolvedFolder(parent) == parent);
    if (!checked.value())
        return false;
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
        return cleaned == folder || cleaned.startsWith(childPath(folder, QString()));
    });
}

bool WzWriteJournal::removeEmptyFolder(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen())
        return false;
    const QFileInfo info(clean(path));
    const QString folder = childPath(resolvedFolder(info.absolutePath()), info.fileName());
    struct stat status
    {
    };
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::lstat(native(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || !record({Kind::RemovedFolder, folder, {}}))
        return false;
    // Not empty, it stays; undone, the record makes nothing that is not there already.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return ::rmdir(native(folder).constData()) == 0;
}

bool WzWriteJournal::makeFolder(const QString &path, QString *reason)
{
    QMutexLocker locker(&m_mutex);
    return makeFolderLocked(path, reason);
}

bool WzWriteJournal::makeFolderLocked(const QString &path, QString *reason)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return makeFolders(path, reason, [this](const QString &made) {
        const QFileInfo info(made);
        if (record({Kind::CreatedFolder, childPath(resolvedFolder(info.absolutePath()), info.fileName()), {}}))
            return true;
        const int error = errno;
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        ::rmdir(native(made).constData());
        errno = error;
        return false;
    });
}

void WzWriteJournal::setGuard(Guard guard)
{
    QMutexLocker locker(&m_mutex);
    m_guard = std::move(guard);
}

bool WzWriteJournal::aboutToWrite(const QString &path, QString *reason)
{
    return aboutToChange(path, false, reason);
}

bool WzWriteJournal::aboutToReplace(const QString &path, QString *reason)
{
    return aboutToChange(path, true, reason);
}

bool WzWriteJournal::aboutToChange(const QString &path, bool replacingLink, QString *reason)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen()) {
        *reason = m_error.isEmpty() ? journalText("The export's journal is closed.") : m_error;
        return false;
    }
    const QString folder = QFileInfo(clean(path)).absolutePath();
    if (!makeFolderLocked(folder, reason))
        return false;
    const QString target =
        replacingLink ? childPath(resolvedFolder(folder), QFileInfo(clean(path)).fileName()) : writtenPath(path);
    if (m_recorded.contains(target))
        return true;
    struct stat status
    {
    };
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool exists = ::lstat(native(target).constData(), &status) == 0;
    const int lookedUp = errno;
    if (m_guard) {
        if (QString refused = m_guard(target, exists); !refused.isEmpty()) {
            *reason = std::move(refused);
            return false;
        }
    }
    if (!exists) {
        if (lookedUp != ENOENT || !record({Kind::CreatedFile, target, {}})) {
            *reason = systemReason(target, lookedUp == ENOENT ? errno : lookedUp);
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
    // Logged before the copy is made: the journal's folder never holds a copy its log does not name.
    const Entry entry{Kind::KeptFile, path, keptName(++m_keptCount)};
    if (!record(entry)) {
        *reason = systemReason(path, errno);
        return false;
    }
    const QByteArray kept = native(keptPath(entry));
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (::link(native(path).constData(), kept.constData()) != 0) {
        int error = errno;
        if (error == ENOSPC || error == EDQUOT || !copyKept(path, keptPath(entry), &error)) {
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::unlink(kept.constData());
            unrecord();
            *reason = systemReason(path, error);
            return false;
        }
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

void WzWriteJournal::unrecord()
{
    // Its line stays in the log: undone, it finds nothing kept and leaves the file alone.
    m_recorded.remove(m_entries.back().path);
    m_entries.pop_back();
}

bool WzWriteJournal::writeEntry(const Entry &entry)
{
    const QByteArray sealed =
        WzSealedLines::line({QByteArray(1, char(entry.kind)), WzSealedLines::field(entry.kept.toLatin1()),
                             WzSealedLines::pathField(entry.path)});
    if (writeAll(m_logDescriptor, sealed)) {
        m_logLength += sealed.size();
        return true;
    }
    // A line cut short (a full disk) would spoil the next one: it goes, or the log takes no more.
    const int error = errno;
    if (::ftruncate(m_logDescriptor, m_logLength) != 0) {
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
    }
    errno = error;
    return false;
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
        if (undoRun && !undoFiles(m_entries, {}, Work::TakingBackThisRun, &reason)) {
            // What could not be put back stays kept, for the next run into the folder.
            qCWarning(lcJournal, "%s", qPrintable(reason));
        } else {
            // Complete from the mark on: a run stopped while the kept files go is finished by the
            // next one, not undone. Undone, it has nothing left to undo.
            if (!undoRun && !writeEntry({Kind::Committed, {}, {}}) && ::ftruncate(m_logDescriptor, 0) != 0)
                qCWarning(lcJournal, "The journal '%s' could not be closed: %s", qPrintable(logPath()),
                          std::strerror(errno));
            removeJournal(m_entries);
        }
        if (m_logDescriptor >= 0)
            ::close(m_logDescriptor);
        m_logDescriptor = -1;
    }
    if (undoRun)
        removeFolders(m_entries);
}

void WzWriteJournal::removeJournal(const std::vector<Entry> &entries)
{
    // The log is still this run's while the kept files go, so no other run's can be taken for
    // them; it goes last, once it names nothing that is still there.
    for (const Entry &entry : entries) {
        if (entry.kind == Kind::KeptFile)
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::unlink(native(keptPath(entry)).constData());
    }
    if (m_logDescriptor >= 0 && ::ftruncate(m_logDescriptor, 0) != 0)
        qCWarning(lcJournal, "The journal '%s' could not be emptied: %s", qPrintable(logPath()), std::strerror(errno));
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::unlink(native(logPath()).constData());
    // Another run may have begun its journal here since: then it stays.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::rmdir(native(journalFolder()).constData());
}

bool WzWriteJournal::undoFiles(const std::vector<Entry> &entries, const QSet<quint32> &saveTags, Work work,
                               QString *reason)
{
    bool complete = true;
    const qsizetype total = qsizetype(entries.size());
    qsizetype done = 0;
    report(work, 0, total);
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (++done % progressEvery == 0)
            report(work, done, total);
        // The files it kept from there come back into it.
        if (entry->kind == Kind::RemovedFolder) {
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::mkdir(native(entry->path).constData(), 0777);
            continue;
        }
        // The saves a killed run had under way left their temporary files.
        if (entry->kind != Kind::CreatedFolder) {
            for (const quint32 tag : saveTags)
                // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
                // calls it
                ::unlink(native(temporarySaveFile(entry->path, tag)).constData());
        }
        const QByteArray path = native(entry->path);
        if (entry->kind == Kind::KeptFile) {
            const QByteArray kept = native(keptPath(*entry));
            struct stat status
            {
            };
            // Put back already, by a run that was stopped while it undid this one, or never made.
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            if (::lstat(kept.constData(), &status) != 0 || ::rename(kept.constData(), path.constData()) == 0)
                continue;
            int error = errno;
            if (error == EXDEV && copyKept(keptPath(*entry), entry->path, &error)) {
                // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
                // calls it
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
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            if (::lstat(path.constData(), &status) == 0 && !S_ISDIR(status.st_mode))
                // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
                // calls it
                ::unlink(path.constData());
        }
    }
    report(work, total, total);
    return complete;
}

void WzWriteJournal::removeFolders(const std::vector<Entry> &entries)
{
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // A folder the user put something into meanwhile stays, with what is in it.
        if (entry->kind == Kind::CreatedFolder)
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::rmdir(native(entry->path).constData());
    }
}
