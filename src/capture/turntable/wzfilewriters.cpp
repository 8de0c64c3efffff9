#include "capture/turntable/wzfilewriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace {

const QString procRoot = QStringLiteral("/proc");

// Whether the open file described by /proc/<pid>/fdinfo/<fd> was opened for writing.
bool openedForWriting(const QString &fdInfoPath)
{
    QFile info(fdInfoPath); // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    if (!info.open(QIODevice::ReadOnly))
        return false;
    // Files of /proc report no size: read until the end rather than asking for it.
    const QList<QByteArray> lines = info.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const int flags = line.mid(6).trimmed().toInt(&ok, 8);
        return ok && (flags & O_ACCMODE) != O_RDONLY;
    }
    return false;
}

} // namespace

QSet<QString> filesOpenForWriting(const QString &folder)
{
    QSet<QString> files;
    // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return files;
    const QString prefix = root + u'/';
    // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    const QStringList processes = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QDir fdDir(procRoot + u'/' + pid + QStringLiteral("/fd"));
        // file-gate: the kernel's account of this program (/proc, /sys), no document names it
        const QStringList descriptors = fdDir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : descriptors) {
            // file-gate: the kernel's account of this program (/proc, /sys), no document names it
            const QString target = QFile::symLinkTarget(fdDir.filePath(fd));
            if (!target.startsWith(prefix))
                continue;
            if (openedForWriting(procRoot + u'/' + pid + QStringLiteral("/fdinfo/") + fd))
                files.insert(target);
        }
    }
    return files;
}
