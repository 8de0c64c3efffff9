#include "base/wzwritejournal.h"

#include "base/wzcontentdigests.h"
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
#include <QRandomGenerator>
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

// The log's own file in the journal's folder, as the versions before kept it.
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

// Something of another's where the journal keeps its own folder or record: left as it is.
QString notOursText(const QString &path)
{
    return journalText("'%1' is no folder or file of the program's: move it away to export into the folder.")
        .arg(QDir::toNativeSeparators(path));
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

// The kept files' names: the run's id and their number; the versions before named them by their
// number alone.
bool isKeptName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9a-f]{16}\\.)?k[0-9]+$"));
    return pattern.match(name).hasMatch();
}

bool isKeptNameOf(const QString &name, const QString &run)
{
    static const QRegularExpression number(QStringLiteral("^k[0-9]+$"));
    return !run.isEmpty() && name.startsWith(run + QLatin1Char('.'))
           && number.match(name.mid(run.size() + 1)).hasMatch();
}

bool isRunId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(id).hasMatch();
}

// The kinds of the lines of a log, and the one line of a record the journal knows: its last.
bool isLogKind(const QByteArray &kind)
{
    return kind.size() == 1 && QByteArrayLiteral("SNCWFDKROL").contains(kind.at(0));
}

// The journals open in this process, which a save about to take its place tells what it leaves.
QMutex &openJournalsMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<WzWriteJournal *> &openJournals()
{
    static QList<WzWriteJournal *> journals;
    return journals;
}

// Whether a file a run made is one of its temporary files, made anew and never put in a file's
// place: a save under way, or the test of whether a folder can be written.
bool isTemporaryName(const QString &path)
{
    static const QRegularExpression temporary(
        QStringLiteral("^\\.(?:.+\\.[0-9a-f]{8}\\.part|rotavista-write-test-[0-9a-f]{8})$"));
    return temporary.match(QFileInfo(path).fileName()).hasMatch();
}

bool isRecordEnd(const QByteArray &kind)
{
    return kind == "E";
}

bool syncDescriptor(int descriptor)
{
    return ::fsync(descriptor) == 0;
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
    return childPath(journalFolder(), QLatin1String(m_logForm == LogForm::InRecord ? recordName : logName));
}

QString WzWriteJournal::keptPath(const Entry &entry) const
{
    return childPath(journalFolder(), entry.kept);
}

QString WzWriteJournal::keptName(int number) const
{
    return QStringLiteral("%1.k%2").arg(m_runId).arg(number);
}

bool WzWriteJournal::open(QString *reason)
{
    if (!makeFolderLocked(m_folder, reason))
        return false;
    m_folder = resolvedFolder(m_folder);
    if (!takeOverEarlierLog(earlierFolderName, reason))
        return false;
    Taken taken = Taken::TakenAway;
    for (int attempt = 0; attempt < openAttempts && taken == Taken::TakenAway; ++attempt)
        taken = lockFolder(reason);
    if (taken == Taken::TakenAway)
        *reason = anotherRunText(m_folder);
    if (taken != Taken::Locked)
        return false;
    m_runId = QString::number(QRandomGenerator::system()->generate64() | (quint64(1) << 63), 16);
    // A record made here holds nothing but this run's first line: no run to take back.
    if (!takeOverEarlierLog(folderName, reason) || !openRecord(reason)
        || (!m_recordMade && !takeBackEarlierRun(reason))) {
        // What it kept stays in its journal, for a run that can take it back; what this run made
        // on the way goes.
        if (m_recordMade)
            // file-gate: the journal's own record, reached through the records' folder it holds locked
            ::unlinkat(m_folderDescriptor, recordName, 0);
        if (m_folderMade)
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            ::rmdir(native(journalFolder()).constData());
        closeLog();
        return false;
    }
    // Who writes the log (unless the record was made with that line) and where it may write, then
    // the folders made on the way to the journal.
    std::vector<Entry> first;
    if (!m_sessionWritten)
        first.push_back(sessionEntry());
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
            cutLog();
            closeLog();
            return false;
        }
    }
    QMutexLocker registry(&openJournalsMutex());
    openJournals().append(this);
    return true;
}

WzWriteJournal::Entry WzWriteJournal::sessionEntry() const
{
    return {Kind::SessionNotingLeft, m_runId, QString::number(saveTag(), 16)};
}

bool WzWriteJournal::createRecord(QString *reason)
{
    // Made whole with the run's first line, and only then named: a record that is empty, or ends
    // inside its first line, is never a run's, and is left as it is. Where the file system makes
    // no unnamed files, the file is made in its place and the line written after.
    const QByteArray first = entryLine(sessionEntry());
    // file-gate: the journal's own record, reached through the records' folder it holds locked
    int descriptor = ::openat(m_folderDescriptor, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    bool named = false;
    if (descriptor >= 0) {
        const QByteArray held = "/proc/self/fd/" + QByteArray::number(descriptor);
        named = writeAll(descriptor, first)
                // file-gate: the journal's own record, reached through the records' folder it holds locked
                && ::linkat(AT_FDCWD, held.constData(), m_folderDescriptor, recordName, AT_SYMLINK_FOLLOW) == 0;
        if (!named) {
            const int error = errno;
            ::close(descriptor);
            *reason = error == EEXIST ? notOursText(logPath()) : systemReason(logPath(), error);
            return false;
        }
        // Appended to from here on.
        const int flags = ::fcntl(descriptor, F_GETFL);
        ::fcntl(descriptor, F_SETFL, flags | O_APPEND);
    } else {
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        descriptor = ::openat(m_folderDescriptor, recordName,
                              O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (descriptor < 0 || !writeAll(descriptor, first)) {
            const int error = errno;
            if (descriptor >= 0) {
                ::close(descriptor);
                // file-gate: the journal's own record, reached through the records' folder it holds locked
                ::unlinkat(m_folderDescriptor, recordName, 0);
            }
            *reason = error == EEXIST ? notOursText(logPath()) : systemReason(logPath(), error);
            return false;
        }
    }
    m_logDescriptor = descriptor;
    m_recordMade = true;
    m_sessionWritten = true;
    m_recordEnd = m_logStart = 0;
    m_logLength = first.size();
    return true;
}

bool WzWriteJournal::takeOverEarlierLog(const char *folder, QString *reason)
{
    m_journalName = folder;
    m_logForm = LogForm::OwnFile;
    struct stat status
    {
    };
    // The versions before kept the log in a file of its own: in the records' folder, or in a
    // folder of the journal's own.
    const bool ownFolder = folder == earlierFolderName;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool there = ::lstat(native(ownFolder ? journalFolder() : logPath()).constData(), &status) == 0
                       && (!ownFolder || S_ISDIR(status.st_mode));
    bool done = true;
    if (there) {
        const Taken taken = takeLog(reason);
        // Taken away: a run that was finishing there removed it meanwhile.
        done = taken != Taken::Failed;
        if (taken == Taken::Locked) {
            done = takeBackEarlierRun(reason);
            // Left as it was when it cannot be taken back, for a run that can.
            if (done)
                removeEarlierLog({});
            closeLog();
        }
    }
    m_journalName = folderName;
    m_logForm = LogForm::InRecord;
    return done;
}

WzWriteJournal::Taken WzWriteJournal::lockFolder(QString *reason)
{
    const QByteArray folder = native(journalFolder());
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    m_folderMade = ::mkdir(folder.constData(), 0700) == 0;
    if (!m_folderMade && errno != EEXIST) {
        *reason = systemReason(journalFolder(), errno);
        return Taken::Failed;
    }
    // Something else under the folder's name (a link, a pipe, a file) is not the program's to use.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return Taken::TakenAway;
        *reason =
            errno == ENOTDIR || errno == ELOOP ? notOursText(journalFolder()) : systemReason(journalFolder(), errno);
        return Taken::Failed;
    }
    // Held while the run lasts: a second run into the folder must not take this journal for one
    // that was left behind. The system lets go of it when the process ends, however.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        *reason = error == EWOULDBLOCK ? anotherRunText(m_folder) : systemReason(journalFolder(), error);
        return Taken::Failed;
    }
    // A run that finished meanwhile removed the folder it held: the one locked here is no longer
    // the journal's.
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat(descriptor, &held) != 0
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        || ::lstat(folder.constData(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(descriptor);
        return Taken::TakenAway;
    }
    m_folderDescriptor = descriptor;
    return Taken::Locked;
}

bool WzWriteJournal::openRecord(QString *reason)
{
    // Made here when missing; a link, a pipe or anything but a file in its place is not the
    // program's, and is left as it is.
    constexpr int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // file-gate: the journal's own record, reached through the records' folder it holds locked
    int descriptor = ::openat(m_folderDescriptor, recordName, flags);
    if (descriptor < 0 && errno == ENOENT)
        return createRecord(reason);
    struct stat status
    {
    };
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = descriptor < 0 ? errno : 0;
        if (descriptor >= 0)
            ::close(descriptor);
        *reason = error == 0 || error == ELOOP ? notOursText(logPath()) : systemReason(logPath(), error);
        return false;
    }
    m_logDescriptor = descriptor;
    return true;
}

void WzWriteJournal::closeLog()
{
    if (m_logDescriptor >= 0)
        ::close(m_logDescriptor);
    m_logDescriptor = -1;
    // The folder's lock is the run's until here; it is not while a log of before is taken over.
    if (m_logForm == LogForm::InRecord && m_folderDescriptor >= 0) {
        ::close(m_folderDescriptor);
        m_folderDescriptor = -1;
    }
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
    // Where the reading is: in the record (its lines are its owner's, the journal knows only its
    // end), just after its end, or in the log.
    enum class Part { Record, RecordEnded, Log };
    Part part = m_logForm == LogForm::InRecord ? Part::Record : Part::Log;
    bool recordLines = false;
    // Whether the log begins after the line just read: the line naming the run that committed
    // the record, which stays with it.
    bool logBeginsAfter = false;
    bool logLines = false;
    qsizetype lineNumber = 0;
    const auto damaged = [&](qsizetype number) {
        run.problem = journalText("its line %1 is damaged").arg(number);
        run.advice =
            part == Part::Record ? journalText("Move '%1' away to export into the folder.") : movedAwayAdvice();
        run.inRecord = part == Part::Record;
        return false;
    };
    const auto notSealed = [&] {
        const QString keyProblem = WzUserSeal::problem();
        run.inRecord = part == Part::Record;
        if (keyProblem.isEmpty()) {
            run.problem = journalText("it was not written by this user's exports (it comes from another "
                                      "account or machine, or the key that sealed it was lost)");
            run.advice = run.inRecord ? journalText("Export as the user who wrote it, or move '%1' away to export "
                                                    "into the folder.")
                                      : journalText("Export as the user who ran that export to take it back, or "
                                                    "move '%1' away to keep the folder as it is.");
        } else {
            run.problem = journalText("it cannot be checked, since %1").arg(keyProblem);
            run.advice = journalText("Once the key can be read again, the next export takes it back; or move "
                                     "'%1' away to keep the folder as it is.");
        }
    };
    WzSealedLineReader *reading = nullptr;
    // One line of the log; false, with the problem noted, ends the reading.
    const auto take = [&](const QList<QByteArray> &fields) {
        ++lineNumber;
        if (part == Part::Record) {
            // A log with no record before it begins at once.
            if (recordLines || !isLogKind(fields.at(0))) {
                recordLines = true;
                if (isRecordEnd(fields.at(0)))
                    part = Part::RecordEnded;
                return true;
            }
            part = Part::Log;
        } else if (part == Part::RecordEnded) {
            run.recordEnd = run.logStart = reading->bytesTaken();
            part = Part::Log;
        }
        if (logBeginsAfter) {
            run.logStart = reading->bytesTaken();
            logBeginsAfter = false;
        }
        const bool firstOfLog = !logLines;
        logLines = true;
        if (fields.at(0) == QByteArray(1, char(Kind::Note)))
            return true;
        if (fields.size() != 3 || fields.at(0).size() != 1)
            return damaged(lineNumber);
        const Kind kind = Kind(fields.at(0).at(0));
        const QString kept = QString::fromLatin1(WzSealedLines::unfield(fields.at(1)));
        const QString path = WzSealedLines::pathOf(fields.at(2));
        bool tagRead = false;
        switch (kind) {
        case Kind::SessionNotingLeft:
            run.notesLeft = true;
            [[fallthrough]];
        case Kind::Session:
            run.saveTags.insert(kept.toUInt(&tagRead, 16));
            // A run begun after the one that committed the record.
            if (m_logForm == LogForm::InRecord)
                run.committed = false;
            break;
        case Kind::Committed:
            // The versions before named no run, and marked the end of the log they kept: what
            // it kept is what goes. Now the record names the run that committed it, and the log
            // of the next run follows.
            if (m_logForm == LogForm::InRecord) {
                if (!firstOfLog || !isRunId(kept))
                    return damaged(lineNumber);
                logBeginsAfter = true;
            }
            run.committed = true;
            run.committedRun = kept;
            return true;
        case Kind::Folder:
            if (!QFileInfo(path).isAbsolute())
                break;
            run.folders << QDir::cleanPath(path);
            return true;
        case Kind::CreatedFile:
        case Kind::CreatedFolder:
        case Kind::KeptFile:
        case Kind::RemovedFolder:
        case Kind::Left:
            if (kind == Kind::KeptFile && !isKeptName(kept))
                break;
            run.entries.push_back({kind, path, kept});
            return true;
        case Kind::Note:
            return true;
        }
        return tagRead || damaged(lineNumber);
    };
    WzSealedLineReader reader(take);
    reading = &reader;
    QByteArray block(readBlock, Qt::Uninitialized);
    qint64 readTotal = 0;
    for (;;) {
        const ssize_t got = ::read(m_logDescriptor, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        readTotal += std::max<ssize_t>(got, 0);
        if (got < 0) {
            run.problem = systemReason(logPath(), errno);
            run.advice = movedAwayAdvice();
            return run;
        }
        // A line cut short by the end of the run that wrote it: what it announced never happened.
        if (got == 0) {
            if (part == Part::RecordEnded)
                run.recordEnd = run.logStart = reader.bytesTaken();
            if (logBeginsAfter)
                run.logStart = reader.bytesTaken();
            // The record is written whole, by a rename: one without its end is no record of ours;
            // nor is one that is empty or ends inside its first line, as a run makes its log whole
            // with its first line.
            if (part == Part::Record && (recordLines || lineNumber == 0)) {
                run.problem = recordLines      ? journalText("it ends before its last line")
                              : readTotal == 0 ? journalText("it is empty")
                                               : journalText("it ends inside its first line");
                run.advice = journalText("Move '%1' away to export into the folder.");
                run.inRecord = true;
            } else {
                checkEarlierEntries(run);
            }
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

QStringList WzWriteJournal::folderNames() const
{
    QStringList names;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    DIR *folder = ::opendir(native(journalFolder()).constData());
    if (!folder)
        return {QString()};
    while (const dirent *item = ::readdir(folder)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(folder);
    return names;
}

QString WzWriteJournal::unrecordedFile(const EarlierRun &run) const
{
    // The journal's folder holds no more than the record (or a log of its own), a file for each
    // kept one, those of the committed run, and the saves to the record the run had under way.
    QSet<QString> known{QLatin1String(logName)};
    if (journalFolder() == childPath(m_folder, QLatin1String(folderName)))
        known.insert(QLatin1String(recordName));
    const QString recordPath = childPath(childPath(m_folder, QLatin1String(folderName)), QLatin1String(recordName));
    for (const quint32 tag : run.saveTags)
        known.insert(QFileInfo(temporarySaveFile(recordPath, tag)).fileName());
    for (const Entry &entry : run.entries) {
        if (entry.kind == Kind::KeptFile)
            known.insert(entry.kept);
        else if (isRecordInJournal(entry.path))
            known.insert(QFileInfo(entry.path).fileName());
    }
    for (const QString &name : folderNames()) {
        if (!known.contains(name) && !isKeptNameOf(name, run.committedRun))
            return name.isEmpty() ? journalFolder() : childPath(journalFolder(), name);
    }
    return {};
}

QString WzWriteJournal::cannotTakeBack(const EarlierRun &run) const
{
    if (run.inRecord)
        return journalText("The record of the exports into '%1' cannot be read here: %2. It was left as it was in "
                           "'%3'.")
                   .arg(QDir::toNativeSeparators(m_folder), run.problem, QDir::toNativeSeparators(logPath()))
               + QLatin1Char(' ') + run.advice.arg(QDir::toNativeSeparators(journalFolder()));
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
    // The versions before noted nothing of what their run left: elsewhere, the files it would take
    // back cannot be told from those that were there already.
    if (home != m_folder && !run.notesLeft && !run.committed && !run.entries.empty()) {
        run.problem = journalText("it was written in '%1' by an earlier version, which did not note what it wrote, "
                                  "so the files it names here cannot be told from yours")
                          .arg(QDir::toNativeSeparators(home));
        run.advice = movedAwayAdvice();
        return;
    }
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
        if (const QString unknown = unrecordedFile(earlier); !unknown.isEmpty())
            earlier.problem =
                journalText("it holds '%1', which it did not record").arg(QDir::toNativeSeparators(unknown));
    }
    if (!earlier.problem.isEmpty()) {
        if (earlier.advice.isEmpty())
            earlier.advice = movedAwayAdvice();
        *reason = cannotTakeBack(earlier);
        return false;
    }
    // A run that was complete, stopped while it removed what it kept, is finished: what it kept
    // goes. Any other is undone.
    if (!earlier.committed) {
        if (!undoFiles(earlier.entries, earlier.saveTags, earlier.notesLeft, Work::TakingBackEarlierRun, reason))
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
    removeKept(earlier.entries, earlier.committedRun,
               earlier.committed ? std::optional(Work::FinishingEarlierRun) : std::nullopt);
    if (m_logForm == LogForm::InRecord) {
        // The record it was writing when it was stopped, before it took the record's place.
        for (const quint32 tag : std::as_const(earlier.saveTags))
            // file-gate: the journal's own record, reached through the records' folder it holds locked
            ::unlinkat(m_folderDescriptor, QFile::encodeName(QFileInfo(temporarySaveFile(logPath(), tag)).fileName()),
                       0);
    }
    // A log with no record before it gives way to this run's, made whole: the file is never empty.
    if (m_logForm == LogForm::InRecord && earlier.logStart == 0) {
        ::close(m_logDescriptor);
        m_logDescriptor = -1;
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        if (::unlinkat(m_folderDescriptor, recordName, 0) != 0 && errno != ENOENT) {
            *reason = systemReason(logPath(), errno);
            return false;
        }
        m_undidEarlierRun = m_undidEarlierRun || (!earlier.committed && !earlier.entries.empty());
        return createRecord(reason);
    }
    // Cut back to the record it followed, as it was before that run.
    if (::ftruncate(m_logDescriptor, earlier.logStart) != 0
        || (m_logForm == LogForm::InRecord && !syncDescriptor(m_logDescriptor))) {
        *reason = systemReason(logPath(), errno);
        return false;
    }
    m_logStart = m_logLength = earlier.logStart;
    m_recordEnd = earlier.recordEnd;
    m_undidEarlierRun = m_undidEarlierRun || (!earlier.committed && !earlier.entries.empty());
    return true;
}

void WzWriteJournal::removeKept(const std::vector<Entry> &entries, const QString &committedRun,
                                std::optional<Work> work)
{
    QStringList kept;
    for (const Entry &entry : entries) {
        if (entry.kind == Kind::KeptFile)
            kept << entry.kept;
    }
    // A committed run's kept files are named by its id; the log that named them one by one is gone.
    if (!committedRun.isEmpty()) {
        for (const QString &name : folderNames()) {
            if (isKeptNameOf(name, committedRun))
                kept << name;
        }
    }
    const qsizetype total = kept.size();
    // Nothing to show when nothing was kept.
    if (total == 0)
        work.reset();
    if (work)
        report(*work, 0, total);
    qsizetype done = 0;
    for (const QString &name : std::as_const(kept)) {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        ::unlink(native(childPath(journalFolder(), name)).constData());
        if (work && ++done % progressEvery == 0)
            report(*work, done, total);
    }
    if (work)
        report(*work, total, total);
}

bool WzWriteJournal::isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(childPath(folder, QString()));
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
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&](const QString &folder) { return isInside(cleaned, folder); });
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

void WzWriteJournal::forget()
{
    QMutexLocker registry(&openJournalsMutex());
    openJournals().removeAll(this);
}

bool WzWriteJournal::placing(const QString &written, const QString &target, QString *reason)
{
    {
        QMutexLocker registry(&openJournalsMutex());
        if (std::none_of(openJournals().cbegin(), openJournals().cend(),
                         [&](WzWriteJournal *journal) { return !journal->recordedAs(target).isEmpty(); }))
            return true;
    }
    // Read outside every lock: the writers of a run save on several threads at once.
    const QByteArray digest = WzContentDigests::of(written);
    QMutexLocker registry(&openJournalsMutex());
    for (WzWriteJournal *journal : std::as_const(openJournals())) {
        if (const std::optional<bool> noted = journal->noteLeft(target, digest, reason))
            return *noted;
    }
    return true;
}

bool WzWriteJournal::placingDigest(const QString &target, const QByteArray &digest, QString *reason)
{
    return noteLeft(target, digest, reason).value_or(true);
}

QString WzWriteJournal::recordedAs(const QString &target)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen())
        return {};
    if (const QString path = clean(target); m_recorded.contains(path))
        return path;
    const QString path = writtenPath(target);
    return m_recorded.contains(path) ? path : QString();
}

std::optional<bool> WzWriteJournal::noteLeft(const QString &target, const QByteArray &digest, QString *reason)
{
    const QString path = recordedAs(target);
    if (path.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen())
        return std::nullopt;
    // Unread, it could not be told from another's file when the run is taken back: not placed.
    if (digest.isEmpty() || !record({Kind::Left, path, QString::fromLatin1(digest)})) {
        *reason = systemReason(target, digest.isEmpty() ? EIO : errno);
        return false;
    }
    return true;
}

bool WzWriteJournal::aboutToRemove(const QString &path, QString *reason)
{
    // What is removed is what stands there, a link itself.
    if (!aboutToChange(path, true, reason))
        return false;
    QMutexLocker locker(&m_mutex);
    const QString target =
        childPath(resolvedFolder(QFileInfo(clean(path)).absolutePath()), QFileInfo(clean(path)).fileName());
    // Nothing left there: taken back, the file comes back only where nothing stands.
    if (!record({Kind::Left, target, {}})) {
        *reason = systemReason(path, errno);
        return false;
    }
    return true;
}

QString WzWriteJournal::keptCopyOf(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    const QString target = writtenPath(path);
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::KeptFile && (entry.path == target || entry.path == clean(path)))
            return keptPath(entry);
    }
    return {};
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
    // The journal's own folder is written by the journal alone.
    if (QFileInfo(target).absolutePath() == journalFolder()) {
        *reason = systemReason(target, EPERM);
        return false;
    }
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
        if (entry.kind != Kind::CreatedFolder && entry.kind != Kind::Left)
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

QByteArray WzWriteJournal::entryLine(const Entry &entry)
{
    return WzSealedLines::line({QByteArray(1, char(entry.kind)), WzSealedLines::field(entry.kept.toLatin1()),
                                WzSealedLines::pathField(entry.path)});
}

bool WzWriteJournal::writeEntry(const Entry &entry)
{
    return appendLine(entryLine(entry));
}

bool WzWriteJournal::appendLine(const QByteArray &line)
{
    if (writeAll(m_logDescriptor, line)) {
        m_logLength += line.size();
        return true;
    }
    // A line cut short (a full disk) would spoil the next one: it goes, or the log takes no more.
    const int error = errno;
    if (::ftruncate(m_logDescriptor, m_logLength) != 0)
        closeLog();
    errno = error;
    return false;
}

bool WzWriteJournal::note(const QList<QByteArray> &fields, QString *reason)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen()) {
        *reason = m_error.isEmpty() ? journalText("The export's journal is closed.") : m_error;
        return false;
    }
    if (appendLine(WzSealedLines::line(QList<QByteArray>{QByteArray(1, char(Kind::Note))} + fields)))
        return true;
    *reason = systemReason(logPath(), errno);
    return false;
}

bool WzWriteJournal::setRecord(const QByteArray &sealedLines, QString *reason)
{
    bool ended = false;
    WzSealedLineReader reader([&ended](const QList<QByteArray> &fields) {
        if (ended || isLogKind(fields.at(0)))
            return false;
        ended = isRecordEnd(fields.at(0));
        return true;
    });
    if (!reader.add(sealedLines.constData(), sealedLines.size()) || !ended
        || reader.bytesTaken() != sealedLines.size()) {
        *reason = systemReason(logPath(), EINVAL);
        return false;
    }
    QMutexLocker locker(&m_mutex);
    m_newRecord = sealedLines;
    return true;
}

bool WzWriteJournal::commit()
{
    forget();
    QMutexLocker locker(&m_mutex);
    if (m_finished || !isOpen()) {
        if (m_error.isEmpty())
            m_error = journalText("The export's journal is closed.");
        return false;
    }
    QString reason;
    if (!writeCommittedRecord(&reason)) {
        m_error =
            journalText("The record '%1' could not be written: %2").arg(QDir::toNativeSeparators(logPath()), reason);
        finish();
        return false;
    }
    // The run counts from the rename on: a run stopped while its kept files go is finished by the
    // next one, by its id.
    m_finished = true;
    ::close(m_logDescriptor);
    m_logDescriptor = -1;
    removeKept(m_entries, {}, Work::FinishingThisRun);
    // No record to keep (a journal with no record's owner): nothing of the run stays.
    if (!m_newRecord && m_recordEnd == 0) {
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        ::unlinkat(m_folderDescriptor, recordName, 0);
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        ::rmdir(native(journalFolder()).constData());
    }
    closeLog();
    return true;
}

bool WzWriteJournal::writeCommittedRecord(QString *reason)
{
    const QString savePath = temporarySaveFile(logPath(), saveTag());
    const QByteArray saveName = QFile::encodeName(QFileInfo(savePath).fileName());
    // Made anew: whatever stands in its place is not the program's.
    const int save =
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        ::openat(m_folderDescriptor, saveName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (save < 0) {
        *reason = systemReason(savePath, errno);
        return false;
    }
    // The record as given, or as it was before the log; then the committed run's id.
    bool written = true;
    if (m_newRecord) {
        written = writeAll(save, *m_newRecord);
    } else {
        QByteArray block(readBlock, Qt::Uninitialized);
        for (qint64 at = 0; written && at < m_recordEnd;) {
            const ssize_t got =
                ::pread(m_logDescriptor, block.data(), size_t(std::min<qint64>(readBlock, m_recordEnd - at)), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                errno = EIO;
            written = got > 0 && writeAll(save, block.left(got));
            at += std::max<ssize_t>(got, 0);
        }
    }
    written = written
              && writeAll(save, WzSealedLines::line({QByteArray(1, char(Kind::Committed)), m_runId.toLatin1(), "-"}))
              && ::fdatasync(save) == 0;
    const int error = errno;
    ::close(save);
    // The rename is the commit: the record before, with the log, or the new one, never a part.
    // file-gate: the journal's own record, reached through the records' folder it holds locked
    if (!written || ::renameat(m_folderDescriptor, saveName.constData(), m_folderDescriptor, recordName) != 0) {
        *reason = systemReason(savePath, written ? errno : error);
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        ::unlinkat(m_folderDescriptor, saveName.constData(), 0);
        return false;
    }
    if (!syncDescriptor(m_folderDescriptor))
        qCWarning(lcJournal, "The folder '%s' could not be synced: %s", qPrintable(journalFolder()),
                  std::strerror(errno));
    return true;
}

void WzWriteJournal::rollBack()
{
    forget();
    QMutexLocker locker(&m_mutex);
    finish();
}

void WzWriteJournal::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A journal this run could not open is another run's, or one to undo later: it stays.
    if (isOpen()) {
        QString reason;
        if (!undoFiles(m_entries, {saveTag()}, true, Work::TakingBackThisRun, &reason)) {
            // What could not be put back stays kept, for the next run into the folder.
            qCWarning(lcJournal, "%s", qPrintable(reason));
        } else {
            removeKept(m_entries, {}, std::nullopt);
            cutLog();
        }
        closeLog();
    }
    removeFolders(m_entries);
}

void WzWriteJournal::cutLog()
{
    // With no record before the log, the file goes whole: cut to nothing first, a run stopped in
    // between would leave an empty record, which is no run's.
    if (m_recordEnd == 0) {
        // file-gate: the journal's own record, reached through the records' folder it holds locked
        if (::unlinkat(m_folderDescriptor, recordName, 0) != 0)
            qCWarning(lcJournal, "The journal '%s' could not be removed: %s", qPrintable(logPath()),
                      std::strerror(errno));
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        ::rmdir(native(journalFolder()).constData());
        return;
    }
    if (::ftruncate(m_logDescriptor, m_logStart) != 0 || !syncDescriptor(m_logDescriptor)) {
        qCWarning(lcJournal, "The journal '%s' could not be cut back: %s", qPrintable(logPath()), std::strerror(errno));
        return;
    }
    m_logLength = m_logStart;
}

void WzWriteJournal::removeEarlierLog(const std::vector<Entry> &entries)
{
    // The log is still this run's while the kept files go, so no other run's can be taken for
    // them; it goes last, once it names nothing that is still there.
    removeKept(entries, {}, std::nullopt);
    if (m_logDescriptor >= 0 && ::ftruncate(m_logDescriptor, 0) != 0)
        qCWarning(lcJournal, "The journal '%s' could not be emptied: %s", qPrintable(logPath()), std::strerror(errno));
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    ::unlink(native(logPath()).constData());
    // Its own folder goes with it, unless another run has begun its journal there since.
    if (m_journalName == earlierFolderName)
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        ::rmdir(native(journalFolder()).constData());
}

bool WzWriteJournal::undoFiles(const std::vector<Entry> &entries, const QSet<quint32> &saveTags, bool bytesKnown,
                               Work work, QString *reason)
{
    // What the run left at each path: the digests of the files it put there.
    QHash<QString, QSet<QByteArray>> left;
    for (const Entry &entry : entries) {
        if (entry.kind == Kind::Left)
            left[entry.path].insert(entry.kept.toLatin1());
    }
    // A log of the versions before noted none of it: what is there is taken for the run's.
    const auto leftByTheRun = [&](const QByteArray &path, bool there) {
        if (!bytesKnown)
            return true;
        const auto found = left.constFind(QFile::decodeName(path));
        return found != left.cend()
               && found->contains(there ? WzContentDigests::of(QFile::decodeName(path)) : QByteArray());
    };
    bool complete = true;
    const qsizetype total = qsizetype(entries.size());
    qsizetype done = 0;
    report(work, 0, total);
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (++done % progressEvery == 0)
            report(work, done, total);
        if (entry->kind == Kind::Left)
            continue;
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
        struct stat current
        {
        };
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        const bool there = ::lstat(path.constData(), &current) == 0;
        if (entry->kind == Kind::KeptFile) {
            const QByteArray kept = native(keptPath(*entry));
            struct stat status
            {
            };
            // Put back already, by a run that was stopped while it undid this one, or never made.
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            if (::lstat(kept.constData(), &status) != 0)
                continue;
            // Only over what the run left there, nothing where it removed the file, or the very file
            // it kept, never replaced: a file someone put there since, or took away, is theirs, and
            // the copy goes with the journal.
            const bool untouched = there && current.st_dev == status.st_dev && current.st_ino == status.st_ino;
            if (!untouched && !leftByTheRun(path, there))
                continue;
            // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it
            // calls it
            if (::rename(kept.constData(), path.constData()) == 0)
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
        } else if (entry->kind == Kind::CreatedFile && there && !S_ISDIR(current.st_mode)
                   && (leftByTheRun(path, true) || isTemporaryName(entry->path))) {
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
