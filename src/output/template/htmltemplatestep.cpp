#include "output/template/htmltemplatestep.h"

#include "base/wzchosenfiles.h"
#include "base/wzfileplace.h"
#include "base/wzrefusaltext.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "base/zip/zipwriter.h"
#include "image/wzexception.h"
#include "output/template/htmltemplate.h"
#include "output/template/htmltemplatedocument.h"
#include "output/template/wzoutputplace.h"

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

// Why the template file may not be used; empty when it may.
QString refusedTemplate(const WzGatedFile &file, const WzFileGate &gate)
{
    return refusalText(tr("output template"), file, WzFileUse::Read, gate.folders());
}

// Why the template may not write a file of that name into folder (an entry of a package without
// one); empty when it may.
QString refusedTemplateName(const QString &name, const QString &folder)
{
    const WzGatedFile checked =
        WzFileGate::checkOutputName(folder.isEmpty() ? name : QDir(folder).filePath(name), folder);
    return refusalText(tr("file"), checked, WzFileUse::Name, folder.isEmpty() ? QStringList() : QStringList{folder});
}

// Why the template may not read the file it names as source; empty when it may.
QString refusedSource(const WzGatedFile &source, const WzFileGate &gate)
{
    return refusalText(tr("file"), source, WzFileUse::Read, gate.folders());
}

} // namespace

QString HtmlTemplateStep::templatePath(bool *missing) const
{
    *missing = false;
    const QDir templates = htmlTemplateDir(templateType);
    QString path = templateName.isEmpty() ? QStringLiteral("normal.wzt") : templateName;
    path = QDir::cleanPath(path.contains(QLatin1Char('$')) ? project->expandFilename(path, true)
                                                           : templates.absoluteFilePath(path));
    // The built-in templates serve until the user's templates folder holds its own copies.
    auto builtIn = [&](const QString &name) {
        const QString installed = templates.absoluteFilePath(name);
        // file-gate: asks which output template exists: the installed one, the user's or the project's, read then
        // through the gate
        return QFileInfo::exists(installed) ? installed
                                            : QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/") + name;
    };
    if (!packageFileName.isEmpty()) {
        path.replace(QLatin1String(".wzt"), QLatin1String("_wzpkg.wzt"));
        // file-gate: asks which output template exists: the installed one, the user's or the project's, read then
        // through the gate
        if (!QFileInfo::exists(path))
            path = builtIn(QStringLiteral("wzpkg.wzt"));
        // file-gate: asks which output template exists: the installed one, the user's or the project's, read then
        // through the gate
    } else if (!QFileInfo::exists(path)) {
        // A named template that is gone is an error: another page than the one asked for is not a success.
        if (QFileInfo(path).fileName() != QLatin1String("normal.wzt")) {
            *missing = true;
            return path;
        }
        path = builtIn(QStringLiteral("normal.wzt"));
    }
    return path;
}

bool HtmlTemplateStep::loadTemplate(HtmlTemplate &htmlTemplate)
{
    bool missing = false;
    const QString path = templatePath(&missing);
    if (missing) {
        errors.append(tr("The output template '%1' was not found.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // Templates are shared: read from the templates folder or the project's, or as the user chose.
    const WzFileGate templateGate = htmlTemplateGate(project.data());
    WzGatedFile templateFile = templateGate.openFile(path);
    if (const QString refused = refusedTemplate(templateFile, templateGate); !refused.isEmpty()) {
        errors.append(refused);
        return false;
    }
    QString unreadable;
    if (htmlTemplate.load(templateFile, &unreadable) != 0) {
        errors.append(
            tr("The output template '%1' could not be read: %2").arg(QDir::toNativeSeparators(path), unreadable));
        return false;
    }
    return true;
}

bool HtmlTemplateStep::namesStayInside(const HtmlTemplateDocument &document, const QString &pageFolder)
{
    // Every name the template writes passes the one rule of an output's names: in a package an
    // entry's, on disk a file's in the page's folder.
    QStringList names;
    for (const HtmlTemplateOutputFile &file : std::as_const(document.files))
        names << file.fileName;
    if (document.zipOutput && !document.zipDocumentName.isEmpty())
        names << document.zipDocumentName;
    for (const QString &name : std::as_const(names)) {
        if (const QString refused = refusedTemplateName(name, document.zipOutput ? QString() : pageFolder);
            !refused.isEmpty()) {
            errors.append(refused);
            return false;
        }
        // Beside the page only where the project may write outputs: a page the user chose to
        // write is that file, not its folder.
        if (const QString refused =
                document.zipOutput ? QString() : refusedOutputFile(*project, QDir(pageFolder).filePath(name));
            !refused.isEmpty()) {
            errors.append(refused);
            return false;
        }
    }
    return true;
}

WzGatedFile HtmlTemplateStep::readableSource(const HtmlTemplateOutputFile &file)
{
    WzGatedFile source = m_sources.openFile(htmlTemplateDir(templateType).absoluteFilePath(file.sourceFile));
    if (const QString refusal = refusedSource(source, m_sources); !refusal.isEmpty())
        errors.append(refusal);
    return source;
}

int HtmlTemplateStep::run(const WzProgressSPtr &progress)
{
    HtmlTemplate htmlTemplate;
    if (!loadTemplate(htmlTemplate))
        return Failed;
    const QString page = project->expandFilename(pageFileName, true);
    if (page.isEmpty()) {
        errors.append(tr("The output has no page file name."));
        return Failed;
    }
    // The project names where its page goes; the package goes where the user chose, or there.
    const bool package = !packageFileName.isEmpty();
    const QString packageTarget = project->expandFilename(package ? packageFileName : pageFileName, true);
    for (const QString &target : {page, packageTarget}) {
        if (const QString refused = refusedOutputFile(*project, target); !refused.isEmpty()) {
            errors.append(refused);
            return Failed;
        }
    }
    std::unique_ptr<HtmlTemplateDocument> document;
    try {
        document.reset(HtmlTemplate::runDocument(htmlTemplate.documentCode, values, project, config, output, page));
    } catch (const WzException &e) {
        errors.append(tr("Template Error") + QLatin1String(": ") + e.message());
        return Failed;
    }
    const QString pageFolder = QFileInfo(page).absolutePath();
    if (!namesStayInside(*document, pageFolder))
        return Failed;
    // What the template may copy: files of the templates folder and the project's folder, what
    // the user chose, and what this run wrote into the output before (a package takes them in),
    // but nothing else of the output's folder, which the project names.
    m_sources = htmlTemplateGate(project.data());
    m_sources.allowFiles(runFiles);
    for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
        if (!file.sourceFile.isEmpty() && !readableSource(file).isOpen())
            return Failed;
    }
    QString folderProblem;
    // file-gate: inside the output's folder, which the export resolved and checked (WzXmlCommon::makeOutputFolder);
    // each name passed WzFileGate::checkOutputName
    if (!makeWritableFolder(pageFolder, &folderProblem, journal)) {
        errors.append(tr("The output folder cannot be written: %1").arg(folderProblem));
        return Failed;
    }
    return document->zipOutput ? writePackage(*document, packageTarget, progress)
                               : writePage(*document, page, pageFolder);
}

int HtmlTemplateStep::writePackage(const HtmlTemplateDocument &document, const QString &target,
                                   const WzProgressSPtr &progress)
{
    // Written under a new hidden name beside the target and renamed over it at the end: a failed
    // run keeps the previous package, and no link someone put there is written through.
    // file-gate: inside the output's folder, which the export resolved and checked (WzXmlCommon::makeOutputFolder);
    // each name passed WzFileGate::checkOutputName
    WzReplacingFile file(target);
    const auto refuse = [&](const QString &reason) {
        errors.append(tr("The package '%1' could not be written: %2").arg(QDir::toNativeSeparators(target), reason));
        return Failed;
    };
    QString reason;
    if (journal && (!journal->aboutToWrite(file.temporaryName(), &reason) || !journal->aboutToReplace(target, &reason)))
        return refuse(reason);
    if (!file.open())
        return refuse(file.errorString());
    ZipWriter zip(&file);
    const QDateTime now = QDateTime::currentDateTime();
    bool written =
        document.zipDocumentName.isEmpty() || zip.addEntry(document.zipDocumentName, document.pageText.toUtf8(), now);
    if (progress) {
        progress->setLabel(tr("Creating package"));
        progress->setValue(0);
        progress->setMaximum(int(document.files.size()));
    }
    for (const HtmlTemplateOutputFile &entry : std::as_const(document.files)) {
        if (!written)
            break;
        if (progress)
            progress->increment();
        if (entry.sourceFile.isEmpty()) {
            written = zip.addEntry(entry.fileName, entry.data, now);
            continue;
        }
        // Read as it goes into the package: a video or a tile is never held whole.
        const std::unique_ptr<QFile> in = readableSource(entry).takeDevice();
        if (!in)
            return Failed;
        written = zip.addEntry(entry.fileName, in.get(), now);
    }
    if (!written || !zip.finish())
        return refuse(file.writeError().isEmpty() ? zip.errorString() : file.writeError());
    if (!file.commit())
        return refuse(file.errorString());
    return Done;
}

int HtmlTemplateStep::writePage(const HtmlTemplateDocument &document, const QString &page, const QString &pageFolder)
{
    // Every write stays in the page's folder: a link planted there must not lead it out.
    const auto writeInside = [&](const QString &filePath, const QByteArray &bytes, QString *reason) {
        const WzConfinedWrite written = writeFileInside(filePath, bytes, pageFolder, reason, journal);
        if (written == WzConfinedWrite::Outside)
            *reason = tr("it lies outside the output folder");
        return written == WzConfinedWrite::Written;
    };
    int result = Done;
    QString reason;
    if (!writeInside(page, document.pageText.toUtf8(), &reason)) {
        errors.append(tr("The page '%1' could not be written: %2").arg(QDir::toNativeSeparators(page), reason));
        result = PageNotWritten;
    }
    writtenFiles.append(page);
    for (const HtmlTemplateOutputFile &file : std::as_const(document.files)) {
        const QString target = QDir::cleanPath(QDir(pageFolder).filePath(file.fileName));
        QByteArray bytes = file.data;
        if (!file.sourceFile.isEmpty()) {
            WzGatedFile source = readableSource(file);
            if (!source.isOpen()) {
                result = result == Done ? Failed : result;
                continue;
            }
            // The page template lists files that are already in place, such as the skin script.
            // file-gate: inside the output's folder, which the export resolved and checked
            // (WzXmlCommon::makeOutputFolder); each name passed WzFileGate::checkOutputName
            if (source.resolvedPath() == QFileInfo(target).canonicalFilePath() || source.resolvedPath() == target) {
                writtenFiles.append(target);
                continue;
            }
            bool complete = false;
            bytes = source.read(-1, &complete);
            if (!complete) {
                errors.append(tr("'%1' could not be read: %2")
                                  .arg(QDir::toNativeSeparators(source.resolvedPath()), source.reason()));
                result = result == Done ? Failed : result;
                continue;
            }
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
