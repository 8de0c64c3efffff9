#include "image/formats/wzsafesavefile.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString saveText(const char *text)
{
    return QCoreApplication::translate("WzImageReader", text);
}

// Where a save to fileName really writes: the end of a chain of links (also a link to a file
// not there yet), so that the links stay links.
QString finalTarget(const QString &fileName)
{
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        path = info.symLinkTarget();
    }
    return path; // a loop of links: the open fails with the system's reason
}

} // namespace

WzSafeSaveFile::WzSafeSaveFile(const QString &fileName)
    : m_fileName(finalTarget(fileName))
{
}

WzSafeSaveFile::~WzSafeSaveFile()
{
    discard();
}

bool WzSafeSaveFile::open()
{
    const QFileInfo target(m_fileName);
    // The rename would replace a file that must not be written, and root may write anything:
    // a file without any write permission is refused as well as one the user cannot write.
    const QByteArray native = QFile::encodeName(m_fileName);
    struct stat status;
    if (::stat(native.constData(), &status) == 0 && S_ISREG(status.st_mode)
        && ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)) {
        m_error = saveText("The file '%1' is read-only.").arg(QDir::toNativeSeparators(m_fileName));
        return false;
    }
    // A few attempts, in case another writer picked the same name at the same moment.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = temporarySaveFile(m_fileName, QRandomGenerator::global()->generate());
        m_file.setFileName(name);
        // Unbuffered: every write reaches the system, which says at once why one fails.
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_created = true;
            if (target.exists())
                m_file.setPermissions(target.permissions());
            return true;
        }
        if (m_file.error() != QFileDevice::OpenError || !QFileInfo::exists(name))
            break;
    }
    m_error = m_file.errorString();
    m_file.setFileName(QString());
    return false;
}

bool WzSafeSaveFile::commit()
{
    if (!m_file.isOpen())
        return false;
    // The first reason wins: a write that failed earlier, the flush, or the sync to disk.
    // close() forgets an earlier error, so it is taken before.
    QString reason = m_file.writeError();
    if (reason.isEmpty() && (m_file.error() != QFileDevice::NoError || !m_file.flush()))
        reason = m_file.errorString();
    else if (reason.isEmpty() && m_syncOnCommit && ::fdatasync(m_file.handle()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    m_file.close();
    if (reason.isEmpty() && m_file.error() != QFileDevice::NoError)
        reason = m_file.errorString();
    if (!reason.isEmpty()) {
        m_error = reason;
        discard();
        return false;
    }
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    m_created = false;
    return true;
}

void WzSafeSaveFile::discard()
{
    // Only ever remove the file this object created.
    if (!m_created)
        return;
    m_file.close();
    m_file.remove();
    m_created = false;
}

bool WzSafeSaveFile::syncFileSystems(const QStringList &folders, QString *error)
{
    QList<dev_t> synced;
    for (const QString &folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status;
        bool ok = fd >= 0 && ::fstat(fd, &status) == 0;
        // syncfs flushes data and names alike, so the files and their renames are durable.
        if (ok && !synced.contains(status.st_dev)) {
            ok = ::syncfs(fd) == 0;
            if (ok)
                synced.append(status.st_dev);
        }
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(reason));
            return false;
        }
    }
    return true;
}
