#include "base/wzsavefile.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

WzSaveFile::WzSaveFile(const QString &fileName)
    : WzCompleteWrites<QSaveFile>(fileName)
{
}

bool WzSaveFile::open(OpenMode mode)
{
    clearWriteError();
    return QSaveFile::open(mode | QIODevice::Unbuffered);
}

bool WzSaveFile::commit()
{
    // After a failed write QSaveFile refuses to commit and removes its temporary file, but
    // closing it forgets why the write failed.
    if (QSaveFile::commit())
        return true;
    if (!writeError().isEmpty())
        setErrorString(writeError());
    return false;
}

WzReplacingFile::WzReplacingFile(const QString &target)
    : WzCompleteWrites<QFile>(temporarySaveFile(target, QRandomGenerator::global()->generate()))
    , m_target(QFileInfo(target).absoluteFilePath())
{
}

WzReplacingFile::~WzReplacingFile()
{
    discard();
}

bool WzReplacingFile::open()
{
    clearWriteError();
    // NewOnly creates with O_EXCL, which refuses a link in the name's place, even one to nothing.
    m_created = QFile::open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered);
    return m_created;
}

bool WzReplacingFile::commit()
{
    if (!m_created) {
        setErrorString(QCoreApplication::translate("WzReplacingFile", "The file is not open."));
        return false;
    }
    const QString failure = writeError();
    close();
    if (!failure.isEmpty() || error() != QFileDevice::NoError) {
        if (!failure.isEmpty())
            setErrorString(failure);
        discard();
        return false;
    }
    // rename() replaces the target in one step: readers see the old file or the new one, and a
    // link in its place is replaced itself, not followed.
    if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(m_target).constData()) != 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        discard();
        return false;
    }
    m_created = false;
    return true;
}

void WzReplacingFile::discard()
{
    if (!m_created)
        return;
    close();
    ::unlink(QFile::encodeName(fileName()).constData());
    m_created = false;
}
