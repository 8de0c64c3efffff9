#include "docks/wzoutputfolders.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The path with its symbolic links resolved where it exists, else only cleaned.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    // file-gate: erases the contents of an output folder the user confirmed, refusing a root, the home folder and the
    // project's folder
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

namespace WzOutputFolders {

QString servedFolder(const QString &pageFolder, const QString &playerFolder)
{
    const QString page = QDir::cleanPath(QDir(pageFolder).absolutePath());
    const QString common = relativeFolderPath(QDir(page), QDir(QDir(playerFolder).absolutePath()));
    // Serving "/" or the home folder would publish far more than the output.
    if (common.isEmpty() || holdsHomeOrIsRoot(common))
        return page;
    return QDir::cleanPath(common);
}

QString servedFolderOf(const WzObjectProject &project, const RtvConfigObjectOutputItem &output)
{
    const auto absolute = [&project](const QString &path) {
        return project.basePath(true).isEmpty() ? path : project.expandFilename(path, true);
    };
    return servedFolder(QFileInfo(absolute(output.html()->filename())).absolutePath(),
                        QFileInfo(absolute(output.filename())).absolutePath());
}

QStringList servedFoldersOf(const WzObjectProject &project)
{
    QStringList folders;
    if (!project.config() || project.basePath(true).isEmpty())
        return folders;
    for (const RtvConfigObjectOutputItem *output : project.config()->output()->outputs()) {
        const QString page = project.expandFilename(output->html()->filename(), true);
        if (output->filename().isEmpty() || !output->html()->enabled()
            || QFileInfo(page).suffix().toLower() == QLatin1String("wzpkg"))
            continue;
        const QString folder = servedFolderOf(project, *output);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

EraseRefusal eraseRefusal(const QString &outputFolder, const QString &projectFolder)
{
    if (outputFolder.trimmed().isEmpty())
        return EraseRefusal::NoFolder;
    const QString output = resolvedPath(outputFolder);
    if (QDir(output).isRoot())
        return EraseRefusal::Root;
    if (output == resolvedPath(QDir::homePath()))
        return EraseRefusal::HomeFolder;
    if (!projectFolder.isEmpty()) {
        QDir folder(resolvedPath(projectFolder));
        while (true) {
            if (folder.absolutePath() == output)
                return EraseRefusal::ProjectFolder;
            // file-gate: erases the contents of an output folder the user confirmed, refusing a root, the home folder
            // and the project's folder
            if (folder.isRoot() || !folder.cdUp())
                break;
        }
    }
    return EraseRefusal::None;
}

bool eraseFolderContents(const QString &folder)
{
    // file-gate: erases the contents of an output folder the user confirmed, refusing a root, the home folder and the
    // project's folder
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        // file-gate: an entry of the output folder the user confirmed
        const bool isFolder = entry.isDir();
        // file-gate: an entry of the output folder the user confirmed: a link goes, never what it leads to
        const bool isLink = entry.isSymLink();
        bool removed = false;
        if (isFolder && !isLink) {
            // file-gate: erases a folder within the output folder the user confirmed
            removed = removeDirectoryRecursively(path);
        } else {
            // file-gate: erases a file within the output folder the user confirmed
            removed = QFile::remove(path);
        }
        if (!removed)
            return false;
    }
    return true;
}

} // namespace WzOutputFolders
