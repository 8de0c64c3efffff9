#pragma once

#include <QString>
#include <QStringList>

class RtvConfigObjectOutputItem;
class WzObjectProject;

// Folder rules of the output dock, kept apart from its widgets.
namespace WzOutputFolders {

// The folder the preview server serves for a page and its player file: the nearest common
// ancestor of both, compared by whole path components; the page's own folder when that
// ancestor is the file system's root or the user's home folder, or when there is none.
QString servedFolder(const QString &pageFolder, const QString &playerFolder);
// The same for an output of the project.
QString servedFolderOf(const WzObjectProject &project, const RtvConfigObjectOutputItem &output);
// The served folders of the project's HTML outputs that write a page (not a package): what the
// project's preview shows, and nothing of the folder around them.
QStringList servedFoldersOf(const WzObjectProject &project);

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
