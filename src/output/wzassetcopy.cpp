#include "output/wzassetcopy.h"

#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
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

// Whether the path or what its links lead to is hidden below the project folder: its own name or
// a folder's on the way starts with a dot.
bool isHiddenInProject(const QString &path, const QString &projectFolder, const QString &canonicalProject)
{
    return isHiddenBelow(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), QDir::cleanPath(projectFolder))
           || isHiddenBelow(QFileInfo(path).canonicalFilePath(), canonicalProject);
}

// The first entry below the folder that may not be published with it: one whose links lead out
// of the project folder (or nowhere), or a hidden one. Empty when there is none. Linked folders
// are not entered: their own target is checked.
QString firstRefusedEntry(const QString &folder, const QString &projectFolder, const QString &canonicalProject)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!liesInside(QFileInfo(path).canonicalFilePath(), canonicalProject)
            || isHiddenInProject(path, projectFolder, canonicalProject))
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
        if (isHiddenInProject(entry, projectFolder, canonicalProject)) {
            refused << exportText("The asset '%1' is hidden or lies in a hidden folder and was not chosen in this "
                                  "session. Choose it in the output's assets to publish it.")
                           .arg(shown);
            continue;
        }
        if (!info.isDir())
            continue;
        const QString held = firstRefusedEntry(entry, projectFolder, canonicalProject);
        if (!held.isEmpty())
            refused << exportText("The asset folder '%1' holds '%2', which is hidden or leads outside the project "
                                  "folder '%3'. Choose the folder in the output's assets to publish it.")
                           .arg(shown, QDir::toNativeSeparators(held), shownProject);
    }
    return refused;
}
