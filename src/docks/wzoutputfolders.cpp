#include "docks/wzoutputfolders.h"

#include "base/wzsystemutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The path with its symbolic links resolved where it exists, else only cleaned.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isHomeOrRoot(const QString &path)
{
    return QDir(path).isRoot() || resolvedPath(path) == resolvedPath(QDir::homePath());
}

} // namespace

namespace WzOutputFolders {

QString servedFolder(const QString &pageFolder, const QString &playerFolder)
{
    const QString page = QDir::cleanPath(QDir(pageFolder).absolutePath());
    const QString common = relativeFolderPath(QDir(page), QDir(QDir(playerFolder).absolutePath()));
    // Serving "/" or the home folder would publish far more than the output.
    if (common.isEmpty() || isHomeOrRoot(common))
        return page;
    return QDir::cleanPath(common);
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
            if (folder.isRoot() || !folder.cdUp())
                break;
        }
    }
    return EraseRefusal::None;
}

bool eraseFolderContents(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        const bool removed =
            entry.isDir() && !entry.isSymLink() ? removeDirectoryRecursively(path) : QFile::remove(path);
        if (!removed)
            return false;
    }
    return true;
}

} // namespace WzOutputFolders
