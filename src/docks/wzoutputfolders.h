#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RtvConfigObjectOutputItem;
class WzObjectProject;

// Folder rules of the output dock, kept apart from its widgets.
namespace WzOutputFolders {

// The folder the preview server serves for a page and its player file: the nearest common
// ancestor of both, compared by whole path components; the page's own folder when that
// ancestor is the file system's root or a home folder, or when there is none.
QString servedFolder(const QString &pageFolder, const QString &playerFolder);

// What the preview server serves for an output of a project: what the project's last export of
// it wrote, by the record of the output's folder, and nothing else there, whatever the project's
// paths name around it. A received project's record is none of this user's: nothing is served
// until the user creates the output.
struct WrittenOutput
{
    QString folder;    // where the page and the player file were written (servedFolder)
    QStringList files; // what the export wrote there, relative to folder
    QString page;      // the page, relative to folder
    QString missing;   // why nothing is served, for the user; empty when something is
};
WrittenOutput writtenOutput(const WzObjectProject &project, const RtvConfigObjectOutputItem &output);
// The same for the project's HTML outputs that write a page (not a package).
QList<WrittenOutput> writtenOutputsOf(const WzObjectProject &project);

enum class EraseRefusal {
    None,
    NoFolder,      // the path is empty
    Root,          // the root of a file system
    HomeFolder,    // the user's home folder
    ProjectFolder, // the project's folder or one above it
};

// Whether erasing the content of outputFolder must be refused. Paths are compared after
// resolving symbolic links, so a link to the project's folder is refused too.
EraseRefusal eraseRefusal(const QString &outputFolder, const QString &projectFolder);

// Removes every entry of the folder, hidden ones included; the folder itself stays. Symbolic
// links are removed as links, never followed. Stops at the first entry that cannot be
// removed and returns false.
bool eraseFolderContents(const QString &folder);

} // namespace WzOutputFolders
