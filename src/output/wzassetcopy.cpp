#include "output/wzassetcopy.h"

#include "base/wzchosenfiles.h"
#include "base/wzfileplace.h"
#include "output/exporttext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

namespace {

// The first entry below the folder that may not be published with it: one whose links lead out
// of the project folder (or nowhere), or a hidden one. Empty when there is none. Linked folders
// are not entered: their own target is checked.
QString firstRefusedEntry(const QString &folder, const QString &projectFolder)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!WzFilePlace::liesInside(path, projectFolder) || WzFilePlace::isHidden(path, projectFolder))
            return path;
    }
    return {};
}

} // namespace

QStringList refusedAssets(const QStringList &entries, const QString &projectFolder)
{
    const QString shownProject = QDir::toNativeSeparators(QDir::cleanPath(projectFolder));
    QStringList refused;
    for (const QString &entry : entries) {
        const QFileInfo info(entry);
        // A missing entry is the copy's to report; a link that leads nowhere is not missing.
        if (!info.exists() && !info.isSymLink())
            continue;
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(entry));
        // Checked before anything is copied, chosen or not: a pipe has no end to copy to.
        if (info.exists() && !info.isFile() && !info.isDir()) {
            refused << exportText("The asset '%1' is neither a file nor a folder (a pipe or a device) and cannot be "
                                  "published.")
                           .arg(shown);
            continue;
        }
        if (WzChosenFiles::contains(entry))
            continue;
        if (!WzFilePlace::liesInside(entry, projectFolder)) {
            refused << exportText("The asset '%1' lies outside the project folder '%2' and was not chosen in this "
                                  "session. Choose it in the output's assets to publish it.")
                           .arg(shown, shownProject);
            continue;
        }
        if (WzFilePlace::isHidden(entry, projectFolder)) {
            refused << exportText("The asset '%1' is hidden or lies in a hidden folder and was not chosen in this "
                                  "session. Choose it in the output's assets to publish it.")
                           .arg(shown);
            continue;
        }
        if (!info.isDir())
            continue;
        const QString held = firstRefusedEntry(entry, projectFolder);
        if (!held.isEmpty())
            refused << exportText("The asset folder '%1' holds '%2', which is hidden or leads outside the project "
                                  "folder '%3'. Choose the folder in the output's assets to publish it.")
                           .arg(shown, QDir::toNativeSeparators(held), shownProject);
    }
    return refused;
}

WzPhotographSources photographSources(const QStringList &files, const QString &projectFolder)
{
    WzPhotographSources sources;
    for (const QString &file : files) {
        if (WzChosenFiles::contains(file))
            continue;
        if (WzFilePlace::isHidden(file, projectFolder))
            sources.hidden << file;
        else if (!WzFilePlace::liesInside(file, projectFolder))
            sources.outside << file;
    }
    return sources;
}

namespace {

QString toldFoldersKey(const QString &projectFile)
{
    const QByteArray project = QFile::encodeName(QFileInfo(projectFile).absoluteFilePath());
    return QStringLiteral("export/toldphotographfolders/")
           + QString::fromLatin1(QCryptographicHash::hash(project, QCryptographicHash::Sha256).toHex());
}

} // namespace

QStringList WzToldPhotographFolders::untold(const QString &projectFile, const QStringList &photographs)
{
    const QStringList told = QSettings().value(toldFoldersKey(projectFile)).toStringList();
    QStringList folders;
    for (const QString &photograph : photographs) {
        const QString folder = QFileInfo(photograph).absolutePath();
        if (!told.contains(folder) && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void WzToldPhotographFolders::remember(const QString &projectFile, const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    QSettings settings;
    QStringList told = settings.value(toldFoldersKey(projectFile)).toStringList() + folders;
    told.removeDuplicates();
    settings.setValue(toldFoldersKey(projectFile), told);
}
