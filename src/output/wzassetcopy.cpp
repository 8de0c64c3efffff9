#include "output/wzassetcopy.h"

#include "base/wzchosenfiles.h"
#include "base/wzfileplace.h"
#include "base/wzrefusaltext.h"
#include "output/exporttext.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The first entry below the folder that may not be published with it: one the gate does not
// open as a file or a folder (a link out of the project's folder, a pipe), or a hidden one unless
// the user chose the folder (the copy leaves those behind). Empty when there is none. Each folder
// is entered once, however links lead back to it.
QString firstRefusedEntry(const WzGatedFile &folder, const QString &path, const WzFileGate &gate, bool chosen,
                          QSet<QString> &entered)
{
    if (entered.contains(folder.resolvedPath()))
        return {};
    entered.insert(folder.resolvedPath());
    for (const QString &name : folder.entryNames()) {
        const QString entry = path + QLatin1Char('/') + name;
        if (name.startsWith(QLatin1Char('.'))) {
            if (chosen)
                continue;
            return entry;
        }
        if (gate.openFile(entry).isOpen())
            continue;
        const WzGatedFile below = gate.openFolder(entry);
        if (!below.isOpen())
            return entry;
        if (const QString refused = firstRefusedEntry(below, entry, gate, chosen, entered); !refused.isEmpty())
            return refused;
    }
    return {};
}

QString refusedAsset(const QString &entry, const WzFileGate &gate, const QString &projectFolder)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(entry));
    const WzGatedFile file = gate.openFile(entry);
    if (file.isOpen())
        return {};
    // A folder the user chose is opened as the folder it is, even when its own name is hidden (a
    // file of that name would not be).
    if (const WzGatedFile folder = gate.openFolder(entry); folder.isOpen()) {
        const bool chosen = !gate.choices().holding(entry, WzChosenFiles::Use::Read).isEmpty();
        QSet<QString> entered;
        const QString held = firstRefusedEntry(folder, entry, gate, chosen, entered);
        if (held.isEmpty())
            return {};
        return exportText("The asset folder '%1' holds '%2', which is hidden or leads outside the project folder "
                          "'%3'. Choose the folder in the output's assets to publish it.")
            .arg(shown, QDir::toNativeSeparators(held), QDir::toNativeSeparators(QDir::cleanPath(projectFolder)));
    }
    // A missing one is the copy's to report.
    if (file.refusal() == WzGatedFile::Refusal::Missing)
        return {};
    return refusalText(exportText("asset"), file, WzFileUse::Publish, {projectFolder});
}

} // namespace

QStringList refusedAssets(const QStringList &entries, const WzFileGate &gate, const QString &projectFolder)
{
    QStringList refused;
    for (const QString &entry : entries) {
        if (const QString refusal = refusedAsset(entry, gate, projectFolder); !refusal.isEmpty())
            refused << refusal;
    }
    return refused;
}

WzPhotographSources photographSources(const QStringList &files, const QString &projectFolder,
                                      const WzChosenFiles &choices)
{
    WzPhotographSources sources;
    WzFilePlace::ResolvedPaths paths;
    for (const QString &file : files) {
        // A choice widens where a photograph may lie, never what it may be: below the chosen
        // folder, or the chosen file itself, the names are not hidden and the file has one.
        const QStringList holding = choices.holding(file, WzChosenFiles::Use::Read, &paths);
        QString folder = holding.isEmpty() ? projectFolder : holding.constFirst();
        if (folder == QDir::cleanPath(QFileInfo(file).absoluteFilePath()))
            folder = QFileInfo(folder).absolutePath();
        if (WzFilePlace::isHidden(file, folder, paths))
            sources.hidden << file;
        else if (!WzFilePlace::liesInside(file, folder, paths))
            sources.outside << file;
        else if (WzFilePlace::hasOtherNames(file))
            sources.linked << file;
    }
    return sources;
}

QStringList untoldPhotographFolders(const WzChosenFiles &choices, const QStringList &photographs)
{
    QStringList folders;
    for (const QString &photograph : photographs) {
        const QString folder = QFileInfo(photograph).absolutePath();
        if (!folders.contains(folder) && !choices.wasTold(folder))
            folders << folder;
    }
    return folders;
}
