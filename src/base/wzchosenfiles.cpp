#include "base/wzchosenfiles.h"

#include "base/wzdigest.h"
#include "base/wzfileplace.h"
#include "base/wzreaderkinds.h"
#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of the record: a record without it (another program's, an earlier version's
// whose identities named no place or were made with another digest) is read as none: the user
// is asked again.
constexpr char recordHeader[] = "rotavista-chosen-files 4\n";
// A record beyond its kind's bound is read no further: whatever put it there, the program starts
// on time.
constexpr qint64 maxRecordBytes = ChosenFilesRecordBounds.maxBytes;
// A document's identity: the digest of its place and bytes, in hexadecimal.
constexpr qsizetype identityLength = 64;

using Use = WzChosenFiles::Use;

// What a line of the record keeps: a choice to read, one to write, a photograph folder told of.
enum class Kind { Read, Write, Told };
constexpr int kindCount = 3;
constexpr std::array<char, kindCount> kindLetters{'r', 'w', 't'};

Kind kindOf(Use use)
{
    return use == Use::Write ? Kind::Write : Kind::Read;
}

int kindIndex(Kind kind)
{
    return int(kind);
}

// Where a document lies: its file with the links on the way resolved, or as named when it is not
// there (yet).
QString documentPlace(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QByteArray identityOf(const QByteArray &bytes, const QString &file)
{
    WzDigest::Stream digest;
    // The place first, ended by a byte no path holds: no place and bytes run into another's.
    digest.add(QFile::encodeName(documentPlace(file)));
    digest.add(QByteArrayView("\0", 1));
    digest.add(bytes);
    return digest.hexResult();
}

// One line of the record: one choice for one document.
struct ChoiceLine
{
    Kind kind;
    QByteArray identity;
    QString path;

    bool operator==(const ChoiceLine &other) const = default;
};

// The kind's letter, the document's identity and the path percent-encoded (a path may hold a
// space or a line break), each line ended by its line break.
QByteArray recordLine(const ChoiceLine &line)
{
    return kindLetters.at(size_t(kindIndex(line.kind))) + (' ' + line.identity) + ' '
           + QFile::encodeName(line.path).toPercentEncoding("/") + '\n';
}

bool isIdentity(const QByteArray &text)
{
    if (text.size() != identityLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<Kind> kindOfLetter(const QByteArray &letter)
{
    for (int index = 0; index < kindCount; ++index) {
        if (letter.size() == 1 && letter.at(0) == kindLetters.at(size_t(index)))
            return Kind(index);
    }
    return std::nullopt;
}

// A line as written, its line break already taken off; nothing when it is not one in every part
// (a line cut short by a full disk or by anyone's hand must not name a shorter path).
std::optional<ChoiceLine> parseLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isIdentity(parts.at(1)))
        return std::nullopt;
    const std::optional<Kind> kind = kindOfLetter(parts.at(0));
    if (!kind)
        return std::nullopt;
    const QByteArray encoded = QByteArray::fromPercentEncoding(parts.at(2));
    if (encoded.isEmpty() || encoded.contains('\0') || encoded.toPercentEncoding("/") != parts.at(2))
        return std::nullopt;
    const QString path = QFile::decodeName(encoded);
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return std::nullopt;
    return ChoiceLine{*kind, parts.at(1), path};
}

// The record's lines, oldest first. Only whole lines count: every one ends with its line break.
std::vector<ChoiceLine> parseRecord(const QByteArray &bytes)
{
    std::vector<ChoiceLine> lines;
    if (!bytes.startsWith(recordHeader))
        return lines;
    qsizetype start = qsizetype(sizeof recordHeader) - 1;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        if (const std::optional<ChoiceLine> line = parseLine(bytes.mid(start, end - start)))
            lines.push_back(*line);
        start = end + 1;
    }
    return lines;
}

QByteArray recordText(const std::vector<ChoiceLine> &lines)
{
    QByteArray text = recordHeader;
    for (const ChoiceLine &line : lines)
        text += recordLine(line);
    return text;
}

QByteArray readRecordFile()
{
    const int descriptor = ::open(QFile::encodeName(WzChosenFiles::recordPath()).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return {};
    struct stat info
    {
    };
    QByteArray bytes;
    QFile file;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
        && file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        bytes = file.read(maxRecordBytes);
    ::close(descriptor);
    return bytes;
}

QString recordText(const char *text)
{
    return QCoreApplication::translate("WzChosenFiles", text);
}

std::atomic<bool> recording{true};

QMutex failureReportMutex;

std::function<void(const QString &)> &failureReport()
{
    static std::function<void(const QString &)> report;
    return report;
}

void tell(const QString &text)
{
    std::function<void(const QString &)> report;
    {
        const QMutexLocker locker(&failureReportMutex);
        report = failureReport();
    }
    if (report)
        report(text);
    else
        qWarning().noquote() << text;
}

void tellFailure(const QString &reason)
{
    tell(recordText("What you chose could not be kept in '%1': %2. It lasts until the program ends.")
             .arg(QDir::toNativeSeparators(WzChosenFiles::recordPath()), reason));
}

// The document's own lines of kind, beyond maxPerDocument, go, oldest first; whether some went.
bool keepWithinDocumentBound(std::vector<ChoiceLine> &lines, const QByteArray &identity, Kind kind)
{
    qsizetype own = std::count_if(lines.begin(), lines.end(), [&](const ChoiceLine &line) {
        return line.kind == kind && line.identity == identity;
    });
    const qsizetype beyond = own - WzChosenFiles::maxPerDocument;
    if (beyond <= 0)
        return false;
    qsizetype dropped = 0;
    std::erase_if(lines, [&](const ChoiceLine &line) {
        if (dropped >= beyond || line.kind != kind || line.identity != identity)
            return false;
        ++dropped;
        return true;
    });
    return true;
}

void tellDocumentBound(const QString &document, Kind kind)
{
    const QString name = QDir::toNativeSeparators(document);
    tell(kind == Kind::Told ? recordText("More than %1 photograph folders were told of for '%2': the program keeps the "
                                         "newest %1, and tells of the others again at the next export.")
                                  .arg(WzChosenFiles::maxPerDocument)
                                  .arg(name)
                            : recordText("More than %1 files and folders were chosen for '%2': the program keeps the "
                                         "newest %1, and asks again for the others.")
                                  .arg(WzChosenFiles::maxPerDocument)
                                  .arg(name));
}

// The record of this user, shared by the instances of the program: each change is made under a
// lock on the whole record, from the record as it is on disk, and written whole.
class ChoiceRecord
{
public:
    std::vector<ChoiceLine> linesOf(const QByteArray &identity)
    {
        const QMutexLocker locker(&m_mutex);
        refresh();
        std::vector<ChoiceLine> found;
        for (const ChoiceLine &line : m_lines) {
            if (line.identity == identity)
                found.push_back(line);
        }
        return found;
    }

    // Changes the record: change gets its lines, oldest first, to add to, drop or reorder, and
    // tells whether it changed them. False, and told, when the record could not be written.
    bool change(const std::function<bool(std::vector<ChoiceLine> &)> &change)
    {
        QString reason;
        const bool written = changeLocked(change, &reason);
        // Told once the record is free again: the message may wait for the user, who may choose
        // more meanwhile.
        if (!written)
            tellFailure(reason);
        return written;
    }

private:
    bool changeLocked(const std::function<bool(std::vector<ChoiceLine> &)> &change, QString *reason)
    {
        const QMutexLocker locker(&m_mutex);
        const int lock = lockRecord(reason);
        if (lock < 0)
            return false;
        bool written = true;
        std::vector<ChoiceLine> lines = parseRecord(readRecordFile());
        if (!isPlainFile(reason)) {
            written = false;
        } else if (const size_t before = lines.size(); change(lines)) {
            // Full: nobody's choices make room for these, which last for the run.
            if (lines.size() > size_t(WzChosenFiles::maxRemembered) && lines.size() > before) {
                *reason = recordText("it holds the most choices it keeps, %1").arg(WzChosenFiles::maxRemembered);
                written = false;
            } else {
                written = write(recordText(lines), reason);
            }
        }
        ::close(lock); // releases the lock
        m_loaded = false;
        return written;
    }

    // Another instance of the program may have changed the record since it was read.
    void refresh()
    {
        struct stat now
        {
        };
        const bool exists = ::stat(QFile::encodeName(WzChosenFiles::recordPath()).constData(), &now) == 0;
        if (m_loaded && exists == m_existed && (!exists || sameFile(now, m_seen)))
            return;
        m_loaded = true;
        m_existed = exists;
        m_seen = now;
        m_lines = exists ? parseRecord(readRecordFile()) : std::vector<ChoiceLine>();
    }

    static bool sameFile(const struct stat &a, const struct stat &b)
    {
        return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size
               && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    // Whether the record is missing or a regular file of one name: a link in its place (or a
    // second name) would have the program write over whatever it leads to, and read it as none.
    static bool isPlainFile(QString *reason)
    {
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(WzChosenFiles::recordPath()).constData(), &status) != 0)
            return errno == ENOENT;
        if (S_ISREG(status.st_mode) && status.st_nlink == 1)
            return true;
        *reason = recordText("it is a link or not a regular file, which the program does not write through");
        return false;
    }

    // Makes the record's folder (the user's alone) and takes the lock that orders the writers of
    // all instances; the descriptor to close, -1 when there is none to take.
    static int lockRecord(QString *reason)
    {
        const QString folder = QFileInfo(WzChosenFiles::recordPath()).absolutePath();
        const bool madeNow = !QFileInfo(folder).isDir();
        if (!makeFolders(folder, reason))
            return -1;
        if (madeNow)
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        const int lock = ::open(QFile::encodeName(WzChosenFiles::recordPath() + QStringLiteral(".lock")).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        while (::flock(lock, LOCK_EX) != 0) {
            if (errno != EINTR) {
                *reason = QString::fromLocal8Bit(std::strerror(errno));
                ::close(lock);
                return -1;
            }
        }
        return lock;
    }

    // The record written whole, or not at all: the writer replaces it only once every byte
    // reached the disk, so that a full disk never leaves a line cut short.
    static bool write(const QByteArray &text, QString *reason)
    {
        const QString path = WzChosenFiles::recordPath();
        // The user's own: a save takes the permissions of the file it replaces.
        const int created =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (created >= 0)
            ::close(created);
        return writeFileInside(path, text, QFileInfo(path).absolutePath(), reason) == WzConfinedWrite::Written;
    }

    QMutex m_mutex;
    std::vector<ChoiceLine> m_lines;
    bool m_loaded = false;
    bool m_existed = false;
    struct stat m_seen
    {
    };
};

ChoiceRecord &choiceRecord()
{
    static ChoiceRecord record;
    return record;
}

// The key a choice is kept under: the canonical path, or the clean absolute one of a folder
// not made yet.
QString choiceKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// path and the folders above it, nearest first; a ".." ends the walk up.
QStringList pathAndFoldersAbove(const QString &path)
{
    QStringList found;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            break;
        if (part == QLatin1String("."))
            continue;
        prefix += QLatin1Char('/') + part;
        found.prepend(prefix);
    }
    return found;
}

// The path made absolute against the working folder, its ".." parts kept: what they mean
// depends on the links on the way.
QString absoluteAsWritten(const QString &path)
{
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

} // namespace

struct WzChosenFiles::Document
{
    mutable QMutex mutex;
    // Empty while the document was never read from or written to a file.
    QByteArray identity;
    // The file it was read from or last written to, as the user is told of it.
    QString file;
    // By kind: what the user chose (or was told of) for good; by use, what for this run.
    std::array<QSet<QString>, kindCount> chosen;
    std::array<QSet<QString>, 2> forThisRun;

    void take(const ChoiceLine &line) { chosen.at(size_t(kindIndex(line.kind))).insert(line.path); }

    std::vector<ChoiceLine> lines() const
    {
        std::vector<ChoiceLine> found;
        for (int index = 0; index < kindCount; ++index) {
            for (const QString &path : chosen.at(size_t(index)))
                found.push_back({Kind(index), identity, path});
        }
        return found;
    }

    bool holds(Use use, const QString &key) const
    {
        return chosen.at(size_t(kindIndex(kindOf(use)))).contains(key)
               || forThisRun.at(size_t(kindIndex(kindOf(use)))).contains(key);
    }

    // Keeps paths of kind for good: in the record too, once the document has an identity.
    bool keep(const QStringList &paths, Kind kind)
    {
        std::vector<ChoiceLine> added;
        QSet<QString> addedPaths;
        QByteArray owner;
        QString ownerFile;
        {
            const QMutexLocker locker(&mutex);
            for (const QString &path : paths) {
                if (path.isEmpty())
                    continue;
                const QString key = choiceKey(path);
                chosen.at(size_t(kindIndex(kind))).insert(key);
                if (!addedPaths.contains(key)) {
                    addedPaths.insert(key);
                    added.push_back({kind, identity, key});
                }
            }
            // A document never written: the record takes its choices with its first save.
            // Without the user nothing is chosen; what was told is told all the same.
            if (identity.isEmpty() || added.empty() || (!recording && kind != Kind::Told))
                return true;
            owner = identity;
            ownerFile = file;
        }
        // The newest last: beyond the document's bound, its own oldest go first.
        bool bounded = false;
        const bool written = choiceRecord().change([&](std::vector<ChoiceLine> &lines) {
            std::erase_if(lines, [&](const ChoiceLine &line) {
                return line.kind == kind && line.identity == owner && addedPaths.contains(line.path);
            });
            lines.insert(lines.end(), added.begin(), added.end());
            bounded = keepWithinDocumentBound(lines, owner, kind);
            return true;
        });
        if (bounded && written)
            tellDocumentBound(ownerFile, kind);
        return written;
    }
};

WzChosenFiles::WzChosenFiles()
    : m_document(std::make_shared<Document>())
{
}

WzChosenFiles WzChosenFiles::ofDocument(const QByteArray &documentBytes, const QString &file)
{
    WzChosenFiles choices;
    choices.m_document->identity = identityOf(documentBytes, file);
    choices.m_document->file = file;
    for (const ChoiceLine &line : choiceRecord().linesOf(choices.m_document->identity))
        choices.m_document->take(line);
    return choices;
}

QString WzChosenFiles::recordPath()
{
    return userStateFolder() + QStringLiteral("/TallowmereSoftware/Rotavista4/chosen-files");
}

void WzChosenFiles::setRecording(bool kept)
{
    recording = kept;
}

void WzChosenFiles::setFailureReport(const std::function<void(const QString &)> &report)
{
    const QMutexLocker locker(&failureReportMutex);
    failureReport() = report;
}

bool WzChosenFiles::remember(const QString &path, Use use)
{
    return remember(QStringList{path}, use);
}

bool WzChosenFiles::remember(const QStringList &paths, Use use)
{
    return m_document->keep(paths, kindOf(use));
}

void WzChosenFiles::allowForThisRun(const QString &path, Use use)
{
    if (path.isEmpty())
        return;
    const QMutexLocker locker(&m_document->mutex);
    m_document->forThisRun.at(size_t(kindIndex(kindOf(use)))).insert(choiceKey(path));
}

bool WzChosenFiles::documentWritten(const QByteArray &bytes, const QString &file, bool replacing)
{
    const QByteArray identity = identityOf(bytes, file);
    QByteArray former;
    {
        const QMutexLocker locker(&m_document->mutex);
        former = std::exchange(m_document->identity, identity);
        m_document->file = file;
        if (former == identity || !recording)
            return true;
    }
    // Under the record's lock: what another instance kept for the former bytes or for these
    // meanwhile joins the document's own, so that neither erases the other's.
    QList<Kind> bounded;
    const bool written = choiceRecord().change([&](std::vector<ChoiceLine> &lines) {
        const QMutexLocker locker(&m_document->mutex);
        bool changed = false;
        for (const ChoiceLine &line : lines) {
            if (line.identity == identity || (!former.isEmpty() && line.identity == former))
                m_document->take(line);
        }
        changed = std::erase_if(lines,
                                [&](const ChoiceLine &line) {
                                    return line.identity == identity
                                           || (replacing && !former.isEmpty() && line.identity == former);
                                })
                  > 0;
        const std::vector<ChoiceLine> kept = m_document->lines();
        lines.insert(lines.end(), kept.begin(), kept.end());
        for (int index = 0; index < kindCount; ++index) {
            if (keepWithinDocumentBound(lines, identity, Kind(index)))
                bounded << Kind(index);
        }
        return changed || !kept.empty();
    });
    for (const Kind kind : std::as_const(bounded)) {
        if (written)
            tellDocumentBound(file, kind);
    }
    return written;
}

bool WzChosenFiles::contains(const QString &path, Use use) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // As the file is now, or as it was named when it was not there yet (a file to save).
    const QStringList keys{info.canonicalFilePath(), QDir::cleanPath(info.absoluteFilePath())};
    const QMutexLocker locker(&m_document->mutex);
    for (const QString &key : keys) {
        if (!key.isEmpty() && m_document->holds(use, key))
            return true;
    }
    return false;
}

QStringList WzChosenFiles::holding(const QString &path, Use use, WzFilePlace::ResolvedPaths *paths) const
{
    if (path.isEmpty())
        return {};
    const QString absolute = absoluteAsWritten(path);
    QStringList candidates = pathAndFoldersAbove(absolute);
    const QString canonical = paths ? paths->canonical(absolute) : QFileInfo(absolute).canonicalFilePath();
    if (!canonical.isEmpty())
        candidates += pathAndFoldersAbove(canonical);
    QStringList found;
    const QMutexLocker locker(&m_document->mutex);
    for (const QString &candidate : std::as_const(candidates)) {
        if (m_document->holds(use, candidate) && !found.contains(candidate))
            found << candidate;
    }
    return found;
}

QStringList WzChosenFiles::toldFolders() const
{
    const QMutexLocker locker(&m_document->mutex);
    return m_document->chosen.at(size_t(kindIndex(Kind::Told))).values();
}

bool WzChosenFiles::wasTold(const QString &folder) const
{
    const QString key = choiceKey(folder);
    const QMutexLocker locker(&m_document->mutex);
    return m_document->chosen.at(size_t(kindIndex(Kind::Told))).contains(key);
}

bool WzChosenFiles::rememberTold(const QStringList &folders)
{
    return m_document->keep(folders, Kind::Told);
}
