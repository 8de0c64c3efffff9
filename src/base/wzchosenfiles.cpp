#include "base/wzchosenfiles.h"

#include "base/wzsystemutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record beyond this is read no further: whatever put it there, the program starts on time.
constexpr qint64 maxRecordBytes = 16 << 20;
// The record is written anew, without repeats and with the newest choices, once it holds this
// many lines.
constexpr int compactAfterLines = WzChosenFiles::maxRemembered + WzChosenFiles::maxRemembered / 4;

// One line of the record: the use's letter, a space, the path percent-encoded (a path may hold
// a line break).
QByteArray recordLine(WzChosenFiles::Use use, const QString &path)
{
    return (use == WzChosenFiles::Use::Write ? "w " : "r ") + path.toUtf8().toPercentEncoding("/") + '\n';
}

struct Choice
{
    WzChosenFiles::Use use;
    QString path;
};

std::vector<Choice> parseRecord(const QByteArray &bytes)
{
    std::vector<Choice> choices;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.size() < 3 || line.at(1) != ' ' || (line.at(0) != 'r' && line.at(0) != 'w'))
            continue;
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(2)));
        if (QDir::isAbsolutePath(path))
            choices.push_back({line.at(0) == 'w' ? WzChosenFiles::Use::Write : WzChosenFiles::Use::Read, path});
    }
    return choices;
}

bool writeAllTo(int descriptor, const QByteArray &bytes)
{
    QFile file;
    return file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
           && file.write(bytes) == bytes.size();
}

QByteArray readUpTo(int descriptor, qint64 limit)
{
    QFile file;
    return file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ? file.read(limit) : QByteArray();
}

// The record of one user, as this process knows it, and the choices of this run.
class ChoiceRecord
{
public:
    void add(const QString &path, WzChosenFiles::Use use, bool lasting)
    {
        const QMutexLocker locker(&m_mutex);
        if (!lasting) {
            m_runChoices.push_back({use, path});
            set(use).insert(path);
            return;
        }
        const int lock = lockRecord();
        refresh();
        if (!set(use).contains(path)) {
            set(use).insert(path);
            append(recordLine(use, path));
        }
        if (lock >= 0)
            ::close(lock); // releases the lock
    }

    bool contains(const QString &path, WzChosenFiles::Use use)
    {
        const QMutexLocker locker(&m_mutex);
        refresh();
        return set(use).contains(path);
    }

    QStringList holding(const QStringList &candidates, WzChosenFiles::Use use)
    {
        const QMutexLocker locker(&m_mutex);
        refresh();
        QStringList found;
        for (const QString &candidate : candidates) {
            if (set(use).contains(candidate) && !found.contains(candidate))
                found << candidate;
        }
        return found;
    }

private:
    QSet<QString> &set(WzChosenFiles::Use use) { return use == WzChosenFiles::Use::Write ? m_write : m_read; }

    // Another instance of the program may have added choices since the record was read.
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
        m_read.clear();
        m_write.clear();
        m_lines = 0;
        if (exists)
            load();
        for (const Choice &choice : m_runChoices)
            set(choice.use).insert(choice.path);
    }

    static bool sameFile(const struct stat &a, const struct stat &b)
    {
        return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size
               && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    void load()
    {
        const int descriptor = ::open(QFile::encodeName(WzChosenFiles::recordPath()).constData(),
                                      O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            return;
        struct stat info
        {
        };
        QByteArray bytes;
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
            bytes = readUpTo(descriptor, maxRecordBytes);
        ::close(descriptor);
        for (const Choice &choice : parseRecord(bytes)) {
            set(choice.use).insert(choice.path);
            ++m_lines;
        }
    }

    // Makes the record's folder and takes the lock that orders the writers of all instances;
    // the descriptor to close, -1 when there is none to take (the choice then lasts this run).
    static int lockRecord()
    {
        const QString folder = QFileInfo(WzChosenFiles::recordPath()).absolutePath();
        if (!makeFolders(folder, nullptr))
            return -1;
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

    void append(const QByteArray &line)
    {
        const QByteArray path = QFile::encodeName(WzChosenFiles::recordPath());
        const int descriptor = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0)
            return;
        const bool written = writeAllTo(descriptor, line);
        ::close(descriptor);
        if (written && ++m_lines > compactAfterLines)
            compact();
        ::stat(path.constData(), &m_seen);
        m_existed = true;
    }

    // Writes the record anew: each choice once, the newest kept.
    void compact()
    {
        const QString path = WzChosenFiles::recordPath();
        const int descriptor =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            return;
        const std::vector<Choice> choices = parseRecord(readUpTo(descriptor, maxRecordBytes));
        ::close(descriptor);
        QSet<QByteArray> kept;
        QList<QByteArray> lines;
        for (auto choice = choices.rbegin(); choice != choices.rend() && lines.size() < WzChosenFiles::maxRemembered;
             ++choice) {
            const QByteArray line = recordLine(choice->use, choice->path);
            if (!kept.contains(line)) {
                kept.insert(line);
                lines.prepend(line);
            }
        }
        QString reason;
        if (writeFileInside(path, lines.join(), QString(), &reason) != WzConfinedWrite::Written)
            return;
        m_read.clear();
        m_write.clear();
        for (const Choice &choice : parseRecord(lines.join()))
            set(choice.use).insert(choice.path);
        for (const Choice &choice : m_runChoices)
            set(choice.use).insert(choice.path);
        m_lines = int(lines.size());
    }

    QMutex m_mutex;
    QSet<QString> m_read;
    QSet<QString> m_write;
    std::vector<Choice> m_runChoices;
    bool m_loaded = false;
    bool m_existed = false;
    struct stat m_seen
    {
    };
    int m_lines = 0;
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

QString WzChosenFiles::recordPath()
{
    return userStateFolder() + QStringLiteral("/TallowmereSoftware/Rotavista4/chosen-files");
}

void WzChosenFiles::remember(const QString &path, Use use)
{
    if (!path.isEmpty())
        choiceRecord().add(choiceKey(path), use, true);
}

void WzChosenFiles::allowForThisRun(const QString &path, Use use)
{
    if (!path.isEmpty())
        choiceRecord().add(choiceKey(path), use, false);
}

bool WzChosenFiles::contains(const QString &path, Use use)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && choiceRecord().contains(canonical, use);
}

QStringList WzChosenFiles::holding(const QString &path, Use use)
{
    if (path.isEmpty())
        return {};
    const QString absolute = absoluteAsWritten(path);
    QStringList candidates = pathAndFoldersAbove(absolute);
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    if (!canonical.isEmpty())
        candidates += pathAndFoldersAbove(canonical);
    return choiceRecord().holding(candidates, use);
}
