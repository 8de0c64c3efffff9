#include "output/wzwrittenfiles.h"

#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the longest line of a record: a longer one ends the reading.
constexpr qint64 maxLineBytes = 64 * 1024;

// What tells the file written apart from any other that takes its name later; empty for what
// is not a regular file.
QByteArray identityOf(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return QByteArray::number(quint64(status.st_dev)) + ' ' + QByteArray::number(quint64(status.st_ino)) + ' '
           + QByteArray::number(qint64(status.st_size)) + ' '
           + QByteArray::number(qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec);
}

} // namespace

WzWrittenFiles::WzWrittenFiles(const QString &folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_path(QDir(m_folder).filePath(QLatin1String(fileName)))
{
    // The output folder may hold anything (a received project's): a pipe would hold the export
    // until something writes to it, and a huge file would be read whole.
    const QFileInfo info(m_path);
    if (!info.isFile() || info.isSymLink() || info.size() > maxBytes)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One line per file: its identity (four numbers), then its path, percent-encoded.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(maxLineBytes).trimmed();
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 5)
            break;
        const QString relative = QFile::decodeName(QByteArray::fromPercentEncoding(fields.at(4)));
        m_written.insert(relative, fields.mid(0, 4).join(' '));
    }
}

bool WzWrittenFiles::removeOthers(const QStringList &files, const QStringList &folders, WzWriteJournal *journal,
                                  QString *reason) const
{
    QSet<QString> kept;
    for (const QString &file : files)
        kept.insert(QDir(m_folder).relativeFilePath(QDir::cleanPath(QFileInfo(file).absoluteFilePath())));
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        const QString path = QDir::cleanPath(QDir(m_folder).filePath(it.key()));
        const bool inOutput = std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
            return writesInsideFolder(path, folder)
                   && !isHiddenBelow(path, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        });
        // Only the very file written: the journal's copy of it would already change its identity.
        if (!inOutput || identityOf(path) != it.value())
            continue;
        if (journal && !journal->aboutToWrite(path, reason))
            return false;
        ::unlink(QFile::encodeName(path).constData());
    }
    return true;
}

QByteArray WzWrittenFiles::recordOf(const QStringList &files) const
{
    QStringList relative;
    for (const QString &file : files)
        relative << QDir(m_folder).relativeFilePath(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    relative.sort();
    relative.removeDuplicates();
    QByteArray record;
    for (const QString &name : std::as_const(relative)) {
        const QByteArray identity = identityOf(QDir(m_folder).filePath(name));
        if (!identity.isEmpty())
            record += identity + ' ' + QFile::encodeName(name).toPercentEncoding("/") + '\n';
    }
    return record;
}
