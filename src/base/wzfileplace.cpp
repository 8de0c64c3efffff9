#include "base/wzfileplace.h"

#include "base/wzsystemutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace WzFilePlace {

bool liesInside(const QString &path, const QString &folder)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    // A file not there (yet): where its folder's links lead. A link that leads nowhere lies nowhere.
    if (canonical.isEmpty() && !info.isSymLink()) {
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!parent.isEmpty())
            canonical = QDir(parent).filePath(info.fileName());
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || canonicalFolder.isEmpty())
        return false;
    return canonical.startsWith(canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/');
}

bool isHidden(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return isHiddenBelow(QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                         QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
           || (!canonical.isEmpty() && !canonicalFolder.isEmpty() && isHiddenBelow(canonical, canonicalFolder));
}

bool hasOtherNames(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1;
}

} // namespace WzFilePlace
