#include "image/formats/wzsafesavefile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

WzSafeSaveFile::WzSafeSaveFile(const QString& fileName)
{
    // Saving through a link replaces what it points to, not the link itself.
    const QFileInfo info(fileName);
    m_fileName = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

WzSafeSaveFile::~WzSafeSaveFile()
{
    discard();
}

bool WzSafeSaveFile::open()
{
    const QFileInfo target(m_fileName);
    // A few attempts, in case another writer picked the same name at the same moment.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.part")
                                 .arg(target.absolutePath(), target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_file.setFileName(name);
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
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
    const bool flushed = m_file.flush() && ::fdatasync(m_file.handle()) == 0;
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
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
