#include "image/wzsavefile.h"

WzSaveFile::WzSaveFile(const QString &fileName)
    : QSaveFile(fileName)
{
}

bool WzSaveFile::open(OpenMode mode)
{
    m_writeError.clear();
    return QSaveFile::open(mode | QIODevice::Unbuffered);
}

qint64 WzSaveFile::writeData(const char *data, qint64 length)
{
    // The system may take part of a write and say nothing; the next attempt fails with its reason.
    qint64 done = 0;
    while (done < length) {
        const qint64 written = QSaveFile::writeData(data + done, length - done);
        if (written <= 0) {
            if (m_writeError.isEmpty())
                m_writeError = errorString();
            return done > 0 ? done : -1;
        }
        done += written;
    }
    return done;
}

bool WzSaveFile::commit()
{
    // After a failed write QSaveFile refuses to commit and removes its temporary file, but
    // closing it forgets why the write failed.
    if (QSaveFile::commit())
        return true;
    if (!m_writeError.isEmpty())
        setErrorString(m_writeError);
    return false;
}
