#include "docks/wzoutputfolders.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "output/wzwrittenoutputs.h"
#include "project/wzobjectproject.h"

#include <QCoreApplication>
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

WrittenOutput writtenOutput(const WzObjectProject &project, const RtvConfigObjectOutputItem &output)
{
    WrittenOutput written;
    // What the record at its place says this project's export of this output wrote and still holds
    // what it wrote; what a project's paths name besides is not the output's.
    const auto *html = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(&output);
    const std::optional<WzWrittenOutput> record =
        html && !project.basePath(true).isEmpty() ? ::writtenOutput(project, *html) : std::nullopt;
    if (!record || !record->files.contains(record->page) || !record->files.contains(record->playerFile)) {
        written.missing = QCoreApplication::translate("DockWidgetOutput",
                                                      "The output '%1' has not been created yet, so there is nothing "
                                                      "to show: create it first (Create Output).")
                              .arg(QFileInfo(project.expandFilename(output.filename(), true)).fileName());
        return written;
    }
    written.folder = servedFolder(record->pageFolder, record->playerFolder);
    const QDir folder(written.folder);
    for (const QString &file : record->files) {
        const QString relative = folder.relativeFilePath(file);
        if (!relative.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(relative))
            written.files << relative;
    }
    written.page = folder.relativeFilePath(record->page);
    return written;
}

QList<WrittenOutput> writtenOutputsOf(const WzObjectProject &project)
{
    QList<WrittenOutput> outputs;
    if (!project.config())
        return outputs;
    for (const RtvConfigObjectOutputItem *output : project.config()->output()->outputs()) {
        const QString page = project.expandFilename(output->html()->filename(), true);
        if (output->filename().isEmpty() || !output->html()->enabled()
            || QFileInfo(page).suffix().toLower() == QLatin1String("wzpkg"))
            continue;
        outputs << writtenOutput(project, *output);
    }
    return outputs;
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
