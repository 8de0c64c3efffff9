#include "output/wzassetcopy.h"

#include "base/wzchosenfiles.h"
#include "output/exporttext.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

bool liesInside(const QString &canonical, const QString &canonicalFolder)
{
    return !canonical.isEmpty() && !canonicalFolder.isEmpty()
           && canonical.startsWith(canonicalFolder + QLatin1Char('/'));
}

// The first entry below the folder whose links lead out of the project folder (or nowhere);
// empty when there is none. Linked folders are not entered: their own target is checked.
QString firstEntryLeadingOut(const QString &folder, const QString &canonicalProject)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!liesInside(QFileInfo(path).canonicalFilePath(), canonicalProject))
            return path;
    }
    return {};
}

} // namespace

QStringList refusedAssets(const QStringList &entries, const QString &projectFolder)
{
    const QString canonicalProject = projectFolder.isEmpty() ? QString() : QFileInfo(projectFolder).canonicalFilePath();
    const QString shownProject = QDir::toNativeSeparators(QDir::cleanPath(projectFolder));
    QStringList refused;
    for (const QString &entry : entries) {
        const QFileInfo info(entry);
        // A missing entry is the copy's to report; a link that leads nowhere is not missing.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (WzChosenFiles::contains(entry))
            continue;
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(entry));
        if (!liesInside(info.canonicalFilePath(), canonicalProject)) {
            refused << exportText("The asset '%1' lies outside the project folder '%2' and was not chosen in this "
                                  "session. Choose it in the output's assets to publish it.")
                           .arg(shown, shownProject);
            continue;
        }
        if (!info.isDir())
            continue;
        const QString out = firstEntryLeadingOut(entry, canonicalProject);
        if (!out.isEmpty())
            refused << exportText("The asset folder '%1' holds '%2', which leads outside the project folder '%3'. "
                                  "Choose the folder in the output's assets to publish it.")
                           .arg(shown, QDir::toNativeSeparators(out), shownProject);
    }
    return refused;
}
