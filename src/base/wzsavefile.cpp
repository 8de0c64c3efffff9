#include "base/wzsavefile.h"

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
