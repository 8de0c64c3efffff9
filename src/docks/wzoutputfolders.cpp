#include "docks/wzoutputfolders.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "output/wzoutputplan.h"
#include "output/wzwrittenfiles.h"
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
    const QString page = cleanAbsolute(project.expandFilename(output.html()->filename(), true));
    const QString player = cleanAbsolute(project.expandFilename(output.filename(), true));
    const QString name = QFileInfo(player).fileName();
    const auto notCreated = [&] {
        written.missing = QCoreApplication::translate("DockWidgetOutput",
                                                      "The output '%1' has not been created yet, so there is nothing "
                                                      "to show: create it first (Create Output).")
                              .arg(name);
        return written;
    };
    const QByteArray tag = outputProjectTag(project.fileName());
    if (project.basePath(true).isEmpty() || tag.isEmpty() || output.filename().isEmpty())
        return notCreated();
    // What the record says this project's export of this output wrote; what a project's paths
    // name besides is not the output's.
    QStringList files;
    const WzWrittenFiles record(QFileInfo(player).absolutePath());
    for (const WzWrittenFiles::Recorded &file : record.recordedFiles()) {
        if (file.output == name && file.project == tag)
            files << cleanAbsolute(file.path);
    }
    if (!files.contains(page) || !files.contains(player))
        return notCreated();
    written.folder = servedFolder(QFileInfo(page).absolutePath(), QFileInfo(player).absolutePath());
    const QDir folder(written.folder);
    for (const QString &file : std::as_const(files)) {
        const QString relative = folder.relativeFilePath(file);
        if (!relative.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(relative))
            written.files << relative;
    }
    written.page = folder.relativeFilePath(page);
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
        const bool removed =
            // file-gate: erases the contents of an output folder the user confirmed, refusing a root, the home folder
            // and the project's folder
            // file-gate: erases the contents of an output folder the user confirmed, refusing a root, the home folder
            // and the project's folder file-gate: erases the contents of an output folder the user confirmed, refusing
            // a root, the home folder and the project's folder file-gate: erases the contents of an output folder the
            // user confirmed, refusing a root, the home folder and the project's folder
            entry.isDir() && !entry.isSymLink() ? removeDirectoryRecursively(path) : QFile::remove(path);
        if (!removed)
            return false;
    }
    return true;
}

} // namespace WzOutputFolders
