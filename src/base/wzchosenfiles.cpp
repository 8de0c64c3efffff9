#include "base/wzchosenfiles.h"

#include "base/wzsystemutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of the record: a record without it (another program's, an earlier version's
// list of choices that served every document) is read as none.
constexpr char recordHeader[] = "rotavista-chosen-files 2\n";
// A record beyond this is read no further: whatever put it there, the program starts on time.
constexpr qint64 maxRecordBytes = 32 << 20;
// A document's identity: the SHA-256 digest of its bytes, in hexadecimal.
constexpr qsizetype identityLength = 64;

using Use = WzChosenFiles::Use;

int useIndex(Use use)
{
    return use == Use::Write ? 1 : 0;
}

QByteArray identityOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// One line of the record: one choice for one document.
struct ChoiceLine
{
    Use use;
    QByteArray identity;
    QString path;

    bool operator==(const ChoiceLine &other) const
    {
        return use == other.use && identity == other.identity && path == other.path;
    }
};

// The use's letter, the document's identity and the path percent-encoded (a path may hold a
// space or a line break), each line ended by its line break.
QByteArray recordLine(const ChoiceLine &line)
{
    return (line.use == Use::Write ? "w " : "r ") + line.identity + ' '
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

// A line as written, its line break already taken off; nothing when it is not one in every part
// (a line cut short by a full disk or by anyone's hand must not name a shorter path).
std::optional<ChoiceLine> parseLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || (parts.at(0) != "r" && parts.at(0) != "w") || !isIdentity(parts.at(1)))
        return std::nullopt;
    const QByteArray encoded = QByteArray::fromPercentEncoding(parts.at(2));
    if (encoded.isEmpty() || encoded.contains('\0') || encoded.toPercentEncoding("/") != parts.at(2))
        return std::nullopt;
    const QString path = QFile::decodeName(encoded);
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return std::nullopt;
    return ChoiceLine{parts.at(0) == "w" ? Use::Write : Use::Read, parts.at(1), path};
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

    // Changes the record: change gets its lines, oldest first, to add to, drop or reorder.
    bool change(const std::function<void(std::vector<ChoiceLine> &)> &change)
    {
        const QMutexLocker locker(&m_mutex);
        const int lock = lockRecord();
        if (lock < 0)
            return false;
        std::vector<ChoiceLine> lines = parseRecord(readRecordFile());
        change(lines);
        if (lines.size() > size_t(WzChosenFiles::maxRemembered))
            lines.erase(lines.begin(), lines.end() - WzChosenFiles::maxRemembered);
        const bool written = write(recordText(lines));
        ::close(lock); // releases the lock
        m_loaded = false;
        return written;
    }

private:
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

    // Makes the record's folder (the user's alone) and takes the lock that orders the writers of
    // all instances; the descriptor to close, -1 when there is none to take.
    static int lockRecord()
    {
        const QString folder = QFileInfo(WzChosenFiles::recordPath()).absolutePath();
        const bool madeNow = !QFileInfo(folder).isDir();
        if (!makeFolders(folder, nullptr))
            return -1;
        if (madeNow)
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        const int lock = ::open(QFile::encodeName(WzChosenFiles::recordPath() + QStringLiteral(".lock")).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0)
            return -1;
        while (::flock(lock, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(lock);
                return -1;
            }
        }
        return lock;
    }

    // The record written whole, or not at all: the writer replaces it only once every byte
    // reached the disk, so that a full disk never leaves a line cut short.
    static bool write(const QByteArray &text)
    {
        const QString path = WzChosenFiles::recordPath();
        // The user's own: a save takes the permissions of the file it replaces.
        const int created =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (created >= 0)
            ::close(created);
        QString reason;
        if (writeFileInside(path, text, QFileInfo(path).absolutePath(), &reason) == WzConfinedWrite::Written)
            return true;
        qWarning() << "The record of chosen files could not be written:" << reason;
        return false;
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
    // By use: what the user chose for good, and what for this run.
    std::array<QSet<QString>, 2> chosen;
    std::array<QSet<QString>, 2> forThisRun;

    void take(const std::vector<ChoiceLine> &lines)
    {
        for (const ChoiceLine &line : lines)
            chosen[useIndex(line.use)].insert(line.path);
    }

    std::vector<ChoiceLine> lines() const
    {
        std::vector<ChoiceLine> found;
        for (const Use use : {Use::Read, Use::Write}) {
            for (const QString &path : chosen[useIndex(use)])
                found.push_back({use, identity, path});
        }
        return found;
    }
};

WzChosenFiles::WzChosenFiles()
    : m_document(std::make_shared<Document>())
{
}

WzChosenFiles WzChosenFiles::ofDocument(const QByteArray &documentBytes)
{
    WzChosenFiles choices;
    choices.m_document->identity = identityOf(documentBytes);
    choices.m_document->take(choiceRecord().linesOf(choices.m_document->identity));
    return choices;
}

QString WzChosenFiles::recordPath()
{
    return userStateFolder() + QStringLiteral("/TallowmereSoftware/Rotavista4/chosen-files");
}

bool WzChosenFiles::remember(const QString &path, Use use)
{
    return remember(QStringList{path}, use);
}

bool WzChosenFiles::remember(const QStringList &paths, Use use)
{
    std::vector<ChoiceLine> added;
    {
        const QMutexLocker locker(&m_document->mutex);
        for (const QString &path : paths) {
            if (path.isEmpty())
                continue;
            const QString key = choiceKey(path);
            m_document->chosen[useIndex(use)].insert(key);
            added.push_back({use, m_document->identity, key});
        }
        // A document never written: the record takes its choices with its first save.
        if (m_document->identity.isEmpty() || added.empty())
            return true;
    }
    // The newest last: when the record is full, the oldest choices go first.
    return choiceRecord().change([&](std::vector<ChoiceLine> &lines) {
        std::erase_if(
            lines, [&](const ChoiceLine &line) { return std::find(added.begin(), added.end(), line) != added.end(); });
        lines.insert(lines.end(), added.begin(), added.end());
    });
}

void WzChosenFiles::allowForThisRun(const QString &path, Use use)
{
    if (path.isEmpty())
        return;
    const QMutexLocker locker(&m_document->mutex);
    m_document->forThisRun[useIndex(use)].insert(choiceKey(path));
}

void WzChosenFiles::documentWritten(const QByteArray &bytes, bool replacing)
{
    const QByteArray identity = identityOf(bytes);
    QByteArray former;
    std::vector<ChoiceLine> kept;
    {
        const QMutexLocker locker(&m_document->mutex);
        former = std::exchange(m_document->identity, identity);
        if (former == identity)
            return;
        // What the record holds already for these bytes counts as well.
        m_document->take(choiceRecord().linesOf(identity));
        kept = m_document->lines();
    }
    if (kept.empty() && (!replacing || former.isEmpty()))
        return;
    choiceRecord().change([&](std::vector<ChoiceLine> &lines) {
        std::erase_if(lines, [&](const ChoiceLine &line) {
            return line.identity == identity || (replacing && line.identity == former);
        });
        lines.insert(lines.end(), kept.begin(), kept.end());
    });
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
        if (!key.isEmpty()
            && (m_document->chosen[useIndex(use)].contains(key) || m_document->forThisRun[useIndex(use)].contains(key)))
            return true;
    }
    return false;
}

QStringList WzChosenFiles::holding(const QString &path, Use use) const
{
    if (path.isEmpty())
        return {};
    const QString absolute = absoluteAsWritten(path);
    QStringList candidates = pathAndFoldersAbove(absolute);
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    if (!canonical.isEmpty())
        candidates += pathAndFoldersAbove(canonical);
    QStringList found;
    const QMutexLocker locker(&m_document->mutex);
    for (const QString &candidate : std::as_const(candidates)) {
        const bool chosen = m_document->chosen[useIndex(use)].contains(candidate)
                            || m_document->forThisRun[useIndex(use)].contains(candidate);
        if (chosen && !found.contains(candidate))
            found << candidate;
    }
    return found;
}
