#include "base/wzchosenfiles.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

QMutex chosenMutex;
QSet<QString> chosenFiles;

} // namespace

void WzChosenFiles::remember(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    const QMutexLocker locker(&chosenMutex);
    chosenFiles.insert(canonical);
}

bool WzChosenFiles::contains(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QMutexLocker locker(&chosenMutex);
    return !canonical.isEmpty() && chosenFiles.contains(canonical);
}
