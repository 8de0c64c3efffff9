#include "base/wzheldfile.h"

#include "base/wzcontentdigests.h"

#include <QDir>
#include <QFileInfo>

WzHeldFile::WzHeldFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_file(WzFileGate::unconfined().openFile(path))
{
    if (!m_file.isOpen() || m_file.descriptor() < 0 || ::fstat(m_file.descriptor(), &m_status) != 0)
        return;
    m_digest = WzContentDigests::ofOpen(m_file.descriptor(), &m_fingerprint);
}

QString WzHeldFile::readPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_file.descriptor());
}

bool WzHeldFile::isUnchanged() const
{
    struct stat now
    {
    };
    return m_file.descriptor() >= 0 && ::fstat(m_file.descriptor(), &now) == 0 && now.st_size == m_status.st_size
           && now.st_mtim.tv_sec == m_status.st_mtim.tv_sec && now.st_mtim.tv_nsec == m_status.st_mtim.tv_nsec
           && now.st_ctim.tv_sec == m_status.st_ctim.tv_sec && now.st_ctim.tv_nsec == m_status.st_ctim.tv_nsec;
}

QString WzHeldFile::named(QString text) const
{
    return text.replace(readPath(), QDir::toNativeSeparators(m_path));
}
