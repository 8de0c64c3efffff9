#include "base/wzheldfile.h"

#include "base/wzcontentdigests.h"
#include "base/wzreaderkinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

WzHeldFile::WzHeldFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_file(WzFileGate::unconfined().openFile(path))
{
    if (!m_file.isOpen() || m_file.descriptor() < 0 || ::fstat(m_file.descriptor(), &m_status) != 0)
        return;
    // Held whole while it is decoded, beside what the decode itself may hold.
    constexpr qint64 maxContent = PhotographBounds.job.maxBytes / 4;
    m_digest = WzContentDigests::ofOpenKeeping(m_file.descriptor(), &m_fingerprint, &m_content, maxContent);
}

QString WzHeldFile::readPath() const
{
    return readsByDescriptor() ? QStringLiteral("/proc/self/fd/%1").arg(m_file.descriptor()) : m_path;
}

bool WzHeldFile::isUnchanged() const
{
    struct stat now
    {
    };
    const bool unchanged =
        m_file.descriptor() >= 0 && ::fstat(m_file.descriptor(), &now) == 0 && now.st_size == m_status.st_size
        && now.st_mtim.tv_sec == m_status.st_mtim.tv_sec && now.st_mtim.tv_nsec == m_status.st_mtim.tv_nsec
        && now.st_ctim.tv_sec == m_status.st_ctim.tv_sec && now.st_ctim.tv_nsec == m_status.st_ctim.tv_nsec;
    if (!unchanged || readsByDescriptor())
        return unchanged;
    // Read by its name: the name must still lead to the file held.
    struct stat named
    {
    };
    // file-gate: whether a photograph held open is still the file its name leads to, and whether /proc gives
    // descriptors
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && named.st_dev == m_status.st_dev
           && named.st_ino == m_status.st_ino;
}

bool WzHeldFile::readsByDescriptor()
{
    // Without the process's descriptors in /proc a reader is given the name.
    // file-gate: whether a photograph held open is still the file its name leads to, and whether /proc gives
    // descriptors
    static const bool byDescriptor = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    return byDescriptor;
}

QString WzHeldFile::named(QString text) const
{
    return text.replace(readPath(), QDir::toNativeSeparators(m_path));
}
