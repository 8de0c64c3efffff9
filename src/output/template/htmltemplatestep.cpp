#include "output/template/htmltemplatestep.h"

#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "image/wzexception.h"
#include "output/template/htmltemplate.h"
#include "output/template/htmltemplatedocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

#include <cstdio>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Template sources are read only from the templates, output or project folder: templates and
// projects are shared, and a package would otherwise carry any file of the user's.
QString readableSource(const QString &source, const QStringList &folders)
{
    const QFileInfo info(source);
    const QString canonical = info.canonicalFilePath();
    const QString clean = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    for (const QString &folder : folders) {
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (isInside(clean, canonicalFolder.isEmpty() ? folder : canonicalFolder))
            return clean;
    }
    return QString();
}

bool writeEntry(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::currentDateTime();
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false, -MAX_WBITS,
                   MAX_MEM_LEVEL > 8 ? 8 : MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.getZipError() == ZIP_OK;
}

} // namespace

int HtmlTemplateStep::run(const WzProgressSPtr &progress)
{
    const QDir templates = htmlTemplateDir(templateType);
    QString path = templateName.isEmpty() ? QStringLiteral("normal.wzt") : templateName;
    path = path.contains(QLatin1Char('$')) ? project->expandFilename(path, true) : templates.absoluteFilePath(path);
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
    HtmlTemplate htmlTemplate;
    if (htmlTemplate.load(path) != 0) {
        errors.append(tr("The output template '%1' could not be read.").arg(QDir::toNativeSeparators(path)));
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
    const QStringList readableFolders = {templates.absolutePath(), pageFolder, project->basePath(true)};
    for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
        if (!file.sourceFile.isEmpty()
            && readableSource(templates.absoluteFilePath(file.sourceFile), readableFolders).isEmpty()) {
            errors.append(tr("The template may not read '%1'.").arg(file.sourceFile));
            return Failed;
        }
    }
    QString folderProblem;
    if (!makeWritableFolder(pageFolder, &folderProblem, journal)) {
        errors.append(tr("The output folder cannot be written: %1").arg(folderProblem));
        return Failed;
    }
    auto sourceBytes = [&](const HtmlTemplateOutputFile &file, QString *source, QByteArray *bytes) {
        *source = readableSource(templates.absoluteFilePath(file.sourceFile), readableFolders);
        if (source->isEmpty()) {
            errors.append(tr("The template may not read '%1'.").arg(file.sourceFile));
            return false;
        }
        if (!bytes)
            return true;
        QFile in(*source);
        if (!in.open(QIODevice::ReadOnly)) {
            errors.append(tr("'%1' could not be read: %2").arg(QDir::toNativeSeparators(*source), in.errorString()));
            return false;
        }
        *bytes = in.readAll();
        return true;
    };

    if (document->zipOutput) {
        const QString target = project->expandFilename(package ? packageFileName : pageFileName, true);
        // Written beside the target and renamed at the end: a failed run keeps the previous package.
        const QString temporary = target + QLatin1String(".part");
        QString reason;
        if (journal && (!journal->aboutToWrite(temporary, &reason) || !journal->aboutToWrite(target, &reason))) {
            errors.append(
                tr("The package '%1' could not be written: %2").arg(QDir::toNativeSeparators(target), reason));
            return Failed;
        }
        QuaZip zip(temporary);
        zip.setDataDescriptorWritingEnabled(false);
        bool ok = zip.open(QuaZip::mdCreate);
        if (ok && !document->zipDocumentName.isEmpty())
            ok = writeEntry(zip, document->zipDocumentName, document->pageText.toUtf8());
        if (progress) {
            progress->setLabel(tr("Creating package"));
            progress->setValue(0);
            progress->setMaximum(int(document->files.size()));
        }
        bool readable = true;
        for (const HtmlTemplateOutputFile &file : std::as_const(document->files)) {
            if (!ok)
                break;
            if (progress)
                progress->increment();
            QByteArray bytes = file.data;
            QString source;
            if (!file.sourceFile.isEmpty() && !sourceBytes(file, &source, &bytes)) {
                readable = false;
                break;
            }
            ok = writeEntry(zip, file.fileName, bytes);
        }
        if (zip.isOpen()) {
            zip.close();
            ok = ok && zip.getZipError() == ZIP_OK;
        }
        ok = ok && readable
             && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
        if (!ok) {
            QFile::remove(temporary);
            if (readable)
                errors.append(tr("The package '%1' could not be written.").arg(QDir::toNativeSeparators(target)));
            return Failed;
        }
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
            QString source;
            if (!sourceBytes(file, &source, nullptr)) {
                result = result == Done ? Failed : result;
                continue;
            }
            // The page template lists files that are already in place, such as the skin script.
            if (source == QFileInfo(target).canonicalFilePath() || source == target) {
                writtenFiles.append(target);
                continue;
            }
            if (!sourceBytes(file, &source, &bytes)) {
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
