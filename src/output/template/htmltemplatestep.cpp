#include "output/template/htmltemplatestep.h"

#include "base/wzchosenfiles.h"
#include "base/wzfileplace.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "base/zip/zipstreamwriter.h"
#include "image/wzexception.h"
#include "output/template/htmltemplate.h"
#include "output/template/htmltemplatedocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

// The folder of the project's own files: the project file's folder, or for a project never saved
// its base folder.
QString projectFolder(const WzProject &project)
{
    return project.fileName().isEmpty() ? project.basePath(true) : QFileInfo(project.fileName()).absolutePath();
}

enum class Readable { Yes, NotRegular, Outside, Hidden };

// Templates and projects are shared: a file a template or a project names is read only from the
// folders given, not hidden there, or when the user chose it in this session; a package or page
// would otherwise carry any file of the user's. A pipe or a device is never read: it has no end.
Readable readability(const QString &path, const QStringList &folders)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Readable::NotRegular;
    if (WzChosenFiles::contains(path))
        return Readable::Yes;
    const QString folder = WzFilePlace::holdingFolder(path, folders);
    if (folder.isEmpty())
        return Readable::Outside;
    return WzFilePlace::isHidden(path, folder) ? Readable::Hidden : Readable::Yes;
}

// Why the template file may not be used; empty when it may.
QString refusedTemplate(const QString &path, const QStringList &folders)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (readability(path, folders)) {
    case Readable::Yes:
        return {};
    case Readable::NotRegular:
        return tr("The output template '%1' is not a regular file.").arg(shown);
    case Readable::Outside:
        return tr("The output template '%1' lies outside the templates folder and the project's folder and was not "
                  "chosen in this session.")
            .arg(shown);
    case Readable::Hidden:
        return tr("The output template '%1' is hidden or lies in a hidden folder and was not chosen in this session.")
            .arg(shown);
    }
    return {};
}

// Why the template may not read the file it names as source; empty when it may.
QString refusedSource(const QString &source, const QString &named, const QStringList &folders)
{
    switch (readability(source, folders)) {
    case Readable::Yes:
        return {};
    case Readable::NotRegular:
        return tr("The template may not read '%1': it is not a regular file.").arg(named);
    case Readable::Outside:
        return tr("The template may not read '%1'.").arg(named);
    case Readable::Hidden:
        return tr("The template may not read '%1': it is hidden or lies in a hidden folder.").arg(named);
    }
    return {};
}

} // namespace

int HtmlTemplateStep::run(const WzProgressSPtr &progress)
{
    const QDir templates = htmlTemplateDir(templateType);
    QString path = templateName.isEmpty() ? QStringLiteral("normal.wzt") : templateName;
    path = QDir::cleanPath(path.contains(QLatin1Char('$')) ? project->expandFilename(path, true)
                                                           : templates.absoluteFilePath(path));
    const bool package = !packageFileName.isEmpty();
    // The built-in templates serve until the user's templates folder holds its own copies.
    auto builtIn = [&](const QString &name) {
        const QString installed = templates.absoluteFilePath(name);
        return QFileInfo::exists(installed) ? installed
                                            : QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/") + name;
    };
    if (package) {
        path.replace(QLatin1String(".wzt"), QLatin1String("_wzpkg.wzt"));
        if (!QFileInfo::exists(path))
            path = builtIn(QStringLiteral("wzpkg.wzt"));
    } else if (!QFileInfo::exists(path)) {
        // A named template that is gone is an error: another page than the one asked for is not a success.
        if (QFileInfo(path).fileName() != QLatin1String("normal.wzt")) {
            errors.append(tr("The output template '%1' was not found.").arg(QDir::toNativeSeparators(path)));
            return Failed;
        }
        path = builtIn(QStringLiteral("normal.wzt"));
    }
    // The built-in templates are the program's own.
    const QString refused = path.startsWith(QLatin1String(":/"))
                                ? QString()
                                : refusedTemplate(path, {htmlTemplateDir().absolutePath(), projectFolder(*project)});
    if (!refused.isEmpty()) {
        errors.append(refused);
        return Failed;
    }
    HtmlTemplate htmlTemplate;
    QString unreadable;
    if (htmlTemplate.load(path, &unreadable) != 0) {
        errors.append(
            tr("The output template '%1' could not be read: %2").arg(QDir::toNativeSeparators(path), unreadable));
        return Failed;
    }

    const QString page = project->expandFilename(pageFileName, true);
    if (page.isEmpty()) {
        errors.append(tr("The output has no page file name."));
        return Failed;
    }
    std::unique_ptr<HtmlTemplateDocument> document;
    try {
        document.reset(HtmlTemplate::runDocument(htmlTemplate.documentCode, values, project, config, output, page));
    } catch (const WzException &e) {
        errors.append(tr("Template Error") + QLatin1String(": ") + e.message());
        return Failed;
    }

    const QString pageFolder = QFileInfo(page).absolutePath();
    for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
        // In a package a name is an entry's; on disk a symbolic link already in the output
        // folder could lead the write anywhere.
        if (!HtmlTemplateDocument::isSafeFileName(file.fileName)
            || (!document->zipOutput && !writesInsideFolder(QDir(pageFolder).filePath(file.fileName), pageFolder))) {
            errors.append(tr("The template tried to write '%1' outside the output folder.").arg(file.fileName));
            return Failed;
        }
    }
    if (document->zipOutput && !document->zipDocumentName.isEmpty()
        && !HtmlTemplateDocument::isSafeFileName(document->zipDocumentName)) {
        errors.append(
            tr("The template tried to put the page '%1' outside the package.").arg(document->zipDocumentName));
        return Failed;
    }
    const QStringList readableFolders = {templates.absolutePath(), pageFolder, projectFolder(*project)};
    // The source of an entry, with its links resolved; empty (and the reason in errors) when the
    // template may not read it.
    const auto readableSource = [&](const HtmlTemplateOutputFile &file) {
        const QString source = QDir::cleanPath(templates.absoluteFilePath(file.sourceFile));
        const QString refusal = refusedSource(source, file.sourceFile, readableFolders);
        if (!refusal.isEmpty()) {
            errors.append(refusal);
            return QString();
        }
        const QString canonical = QFileInfo(source).canonicalFilePath();
        return canonical.isEmpty() ? source : canonical;
    };
    for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
        if (!file.sourceFile.isEmpty() && readableSource(file).isEmpty())
            return Failed;
    }
    QString folderProblem;
    if (!makeWritableFolder(pageFolder, &folderProblem, journal)) {
        errors.append(tr("The output folder cannot be written: %1").arg(folderProblem));
        return Failed;
    }
    // Opens the source of an entry; false, with the reason in errors, when it may not or cannot be read.
    const auto openSource = [&](const HtmlTemplateOutputFile &file, QFile *in) {
        const QString source = readableSource(file);
        if (source.isEmpty())
            return false;
        in->setFileName(source);
        if (!in->open(QIODevice::ReadOnly)) {
            errors.append(tr("'%1' could not be read: %2").arg(QDir::toNativeSeparators(source), in->errorString()));
            return false;
        }
        return true;
    };

    if (document->zipOutput) {
        const QString target = project->expandFilename(package ? packageFileName : pageFileName, true);
        // Written under a new hidden name beside the target and renamed over it at the end: a failed
        // run keeps the previous package, and no link someone put there is written through.
        WzReplacingFile file(target);
        const auto refuse = [&](const QString &reason) {
            errors.append(
                tr("The package '%1' could not be written: %2").arg(QDir::toNativeSeparators(target), reason));
            return Failed;
        };
        QString reason;
        if (journal
            && (!journal->aboutToWrite(file.temporaryName(), &reason) || !journal->aboutToReplace(target, &reason)))
            return refuse(reason);
        if (!file.open())
            return refuse(file.errorString());
        ZipStreamWriter zip(&file);
        const QDateTime now = QDateTime::currentDateTime();
        bool written = document->zipDocumentName.isEmpty()
                       || zip.addEntry(document->zipDocumentName, document->pageText.toUtf8(), now);
        if (progress) {
            progress->setLabel(tr("Creating package"));
            progress->setValue(0);
            progress->setMaximum(int(document->files.size()));
        }
        for (const HtmlTemplateOutputFile &entry : std::as_const(document->files)) {
            if (!written)
                break;
            if (progress)
                progress->increment();
            if (entry.sourceFile.isEmpty()) {
                written = zip.addEntry(entry.fileName, entry.data, now);
                continue;
            }
            // Read as it goes into the package: a video or a tile is never held whole.
            QFile in;
            if (!openSource(entry, &in))
                return Failed;
            written = zip.addEntry(entry.fileName, &in, now);
        }
        if (!written || !zip.finish())
            return refuse(file.writeError().isEmpty() ? zip.errorString() : file.writeError());
        if (!file.commit())
            return refuse(file.errorString());
        return Done;
    }

    // Every write stays in the page's folder: a link planted there must not lead it out.
    const auto writeInside = [&](const QString &filePath, const QByteArray &bytes, QString *reason) {
        const WzConfinedWrite written = writeFileInside(filePath, bytes, pageFolder, reason, journal);
        if (written == WzConfinedWrite::Outside)
            *reason = tr("it lies outside the output folder");
        return written == WzConfinedWrite::Written;
    };
    int result = Done;
    QString reason;
    if (!writeInside(page, document->pageText.toUtf8(), &reason)) {
        errors.append(tr("The page '%1' could not be written: %2").arg(QDir::toNativeSeparators(page), reason));
        result = PageNotWritten;
    }
    writtenFiles.append(page);
    for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
        const QString target = QDir::cleanPath(QDir(pageFolder).filePath(file.fileName));
        QByteArray bytes = file.data;
        if (!file.sourceFile.isEmpty()) {
            const QString source = readableSource(file);
            if (source.isEmpty()) {
                result = result == Done ? Failed : result;
                continue;
            }
            // The page template lists files that are already in place, such as the skin script.
            if (source == QFileInfo(target).canonicalFilePath() || source == target) {
                writtenFiles.append(target);
                continue;
            }
            QFile in;
            if (!openSource(file, &in)) {
                result = result == Done ? Failed : result;
                continue;
            }
            bytes = in.readAll();
        }
        if (!writeInside(target, bytes, &reason)) {
            errors.append(tr("'%1' could not be written: %2").arg(QDir::toNativeSeparators(target), reason));
            result = result == Done ? Failed : result;
            continue;
        }
        writtenFiles.append(target);
    }
    return result;
}
