#include "output/wzoutputplan.h"

#include "base/wzfilegate.h"
#include "base/wzoutputrecords.h"
#include "base/wzuserseal.h"
#include "config/rtvconfigobject.h"
#include "output/exporttext.h"
#include "output/template/htmltemplate.h"
#include "output/wzwrittenfiles.h"
#include "project/wzobjectproject.h"
#include "skin/skin.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// The path with the links of its folder resolved, as a write reaches it; the clean path when the
// folder is not there.
QString reachedPath(const QString &path)
{
    const QFileInfo info(cleanAbsolute(path));
    // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
    // reads no file
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// A name pattern of the tiler ("%c", "%02x", ...) as an expression that matches every name it
// gives.
QRegularExpression namePattern(const QString &pattern)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != QLatin1Char('%')) {
            expression += QRegularExpression::escape(pattern.mid(i, 1));
            continue;
        }
        while (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('0'))
            ++i;
        if (i + 1 < pattern.size())
            ++i;
        expression += QStringLiteral("[^/]*");
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

QString outputFile(const WzObjectProject &project, const QString &name)
{
    const QString expanded = project.expandFilename(name, true);
    if (expanded.isEmpty() || QFileInfo(expanded).isAbsolute())
        return expanded.isEmpty() ? expanded : cleanAbsolute(expanded);
    return cleanAbsolute(QDir(project.basePath(true)).absoluteFilePath(expanded));
}

} // namespace

QString pageCompanionName(const QString &pageFile, const QString &base, const QString &suffix)
{
    const QString stem = QFileInfo(pageFile).completeBaseName();
    if (stem.isEmpty() || stem == QLatin1String("index"))
        return base + QLatin1Char('.') + suffix;
    return base + QLatin1Char('_') + stem + QLatin1Char('.') + suffix;
}

QString outputSkinFile(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output)
{
    if (output.skinFile().isEmpty())
        return {};
    QString file = project.expandPlaceholders(output.skinFile());
    if (QFileInfo(file).isRelative())
        file = skinDir(false).absoluteFilePath(file);
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".wzsk");
    return file;
}

bool WzOutputPlan::Names::covers(const QString &path) const
{
    return files.contains(path) || std::any_of(patterns.cbegin(), patterns.cend(), [&](const QRegularExpression &p) {
               return p.match(path).hasMatch();
           });
}

WzOutputPlan::Names WzOutputPlan::namesOf(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output)
{
    Names names;
    names.label = QDir::toNativeSeparators(output.filename());
    const QString configuration = outputFile(project, output.filename());
    if (configuration.isEmpty())
        return names;
    const QDir folder = QFileInfo(configuration).absoluteDir();
    names.files << configuration;
    const bool page = output.html()->enabled() && !output.html()->filename().isEmpty();
    const QString pageFile = outputFile(project, output.html()->filename());
    const QDir pageFolder = page ? QFileInfo(pageFile).absoluteDir() : folder;
    if (page)
        names.files
            << pageFile
            << pageFolder.filePath(pageCompanionName(pageFile, QStringLiteral("preview"), QStringLiteral("jpg")))
            << pageFolder.filePath(pageCompanionName(pageFile, QStringLiteral("wzinfo"), QStringLiteral("json")));
    if (!output.skinFile().isEmpty())
        names.files << pageFolder.filePath(pageCompanionName(pageFile, QStringLiteral("skin"), QStringLiteral("js")));
    // Resolved as the writes are, so that a link in the way names the same file.
    for (QString &file : names.files)
        file = reachedPath(file);
    // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
    // reads no file
    const QString resolvedFolder = QFileInfo(folder.absolutePath()).canonicalFilePath();
    const QDir written(resolvedFolder.isEmpty() ? folder.absolutePath() : resolvedFolder);
    if (output.levelTileEnabled()) {
        if (output.levelTileGenerateFiles()) {
            const QString pattern =
                QDir::cleanPath(written.filePath(project.expandPlaceholders(output.levelTileFilename())));
            const QString fixed = pattern.left(pattern.indexOf(QLatin1Char('%')));
            names.patterns << namePattern(pattern);
            names.patternFolders << fixed.left(fixed.lastIndexOf(QLatin1Char('/')));
        }
    } else {
        const QString pictures = QDir::cleanPath(written.filePath(
            project.expandPlaceholders(output.imagePath()).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        names.patterns << QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(pictures + QLatin1Char('/'))
                                                + QStringLiteral("img_[0-9]+_[0-9]+_[0-9]+\\.(jpg|png)")));
        names.patternFolders << pictures;
    }
    return names;
}

QByteArray WzOutputPlan::projectTagOf(const WzObjectProject &project)
{
    // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
    // reads no file
    const QString projectFile = QFileInfo(project.fileName()).canonicalFilePath();
    return projectFile.isEmpty() ? QByteArray() : WzUserSeal::of("project " + QFile::encodeName(projectFile));
}

WzOutputPlan::WzOutputPlan(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                           const WzWrittenFiles &before, const WzWrittenFiles *pageFolder)
    : m_projectFolder(project.basePath(true))
    , m_own(namesOf(project, output))
    , m_ownRecord(outputFile(project, output.filename()))
{
    m_projectTag = projectTagOf(project);
    for (RtvConfigObjectOutputPlayer *other : project.config()->output()->outputs()) {
        if (!other->filename().isEmpty())
            m_projectOutputs << outputFile(project, other->filename());
        const auto *html = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(other);
        if (html && html != &output && !html->filename().isEmpty())
            m_others << namesOf(project, *html);
    }
    addRecorded(before);
    if (pageFolder)
        addRecorded(*pageFolder);
    addProjectFiles(project);
}

void WzOutputPlan::addRecorded(const WzWrittenFiles &record)
{
    const QString ownFolder = record.folder();
    for (const WzWrittenFiles::Recorded &file : record.recordedFiles()) {
        // A part of the page's folder's record with this output's name is another output's.
        const QString owner = QDir(ownFolder).filePath(file.output);
        if (!m_projectTag.isEmpty() && file.project == m_projectTag && !m_projectOutputs.contains(owner)) {
            m_staleOwners << owner;
            // One changed since is the user's.
            if (record.recordsAsWritten(file.path))
                m_staleFiles << file.path << reachedPath(file.path);
            continue;
        }
        for (const QString &key : {file.path, reachedPath(file.path)}) {
            if (!m_recorded[key].contains(owner))
                m_recorded[key] << owner;
        }
    }
}

void WzOutputPlan::addProjectFiles(const WzObjectProject &project)
{
    const auto add = [&](const QString &path, const QString &kind) {
        if (path.isEmpty() || path.contains(QLatin1String("://")))
            return;
        m_projectFiles.insert(cleanAbsolute(path), kind);
        m_projectFiles.insert(reachedPath(path), kind);
        // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
        // reads no file
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            m_projectFiles.insert(canonical, kind);
    };
    add(project.fileName(), exportText("the project file"));
    for (const WzObjectImageSPtr &image : project.imageList()) {
        if (!image->isEmpty())
            add(image->absoluteFileName(), exportText("one of the project's photographs"));
    }
    for (RtvConfigObjectOutputPlayer *each : project.config()->output()->outputs()) {
        const auto *html = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(each);
        if (!html)
            continue;
        add(outputSkinFile(project, *html), exportText("the skin of an output"));
        const QString templateName = html->html()->htmlTemplate();
        add(templateName.contains(QLatin1Char('$'))
                ? project.expandFilename(templateName, true)
                : htmlTemplateDir(QStringLiteral("html5"))
                      .absoluteFilePath(templateName.isEmpty() ? QStringLiteral("normal.wzt") : templateName),
            exportText("the template of an output"));
        for (const QString &asset : html->assets()) {
            const QString source = outputFile(project, asset);
            add(source, exportText("an asset of an output"));
            // file-gate: compares the names an export will write with the project's own files and what its folders
            // hold; it reads no file
            if (QFileInfo(source).isDir())
                m_projectFolders << source + QLatin1Char('/');
        }
    }
}

QString WzOutputPlan::projectFileKind(const QString &path) const
{
    if (const auto found = m_projectFiles.constFind(path); found != m_projectFiles.cend())
        return found.value();
    for (const QString &folder : m_projectFolders) {
        if (path.startsWith(folder))
            return exportText("an asset of an output");
    }
    return {};
}

bool WzOutputPlan::isProjectFile(const QString &path) const
{
    return !projectFileKind(cleanAbsolute(path)).isEmpty() || !projectFileKind(reachedPath(path)).isEmpty();
}

QStringList WzOutputPlan::staleOutputs(const QString &folder) const
{
    QStringList outputs;
    for (const QString &owner : m_staleOwners) {
        if (QFileInfo(owner).absolutePath() == cleanAbsolute(folder))
            outputs << QFileInfo(owner).fileName();
    }
    return outputs;
}

void WzOutputPlan::allow(const QString &path)
{
    m_allowed << cleanAbsolute(path) << reachedPath(path);
}

QString WzOutputPlan::shown(const QString &path) const
{
    const QString relative = m_projectFolder.isEmpty() ? path : QDir(m_projectFolder).relativeFilePath(path);
    return QDir::toNativeSeparators(relative.startsWith(QLatin1String("../..")) ? path : relative);
}

QString WzOutputPlan::clashWithOthers(const QString &path) const
{
    for (const Names &other : m_others) {
        if (other.covers(path))
            return exportText("The output '%1' would write '%2', a name the output '%3' writes. Give one of them "
                              "another folder or other names.")
                .arg(m_own.label, shown(path), other.label);
    }
    return {};
}

QString WzOutputPlan::clash() const
{
    // The project's own files: none is ever written over.
    for (auto file = m_projectFiles.cbegin(); file != m_projectFiles.cend(); ++file) {
        if (m_own.covers(file.key()))
            return exportText("The output '%1' would write over %2 '%3'. Choose another folder or other names for "
                              "the output.")
                .arg(m_own.label, file.value(), shown(file.key()));
    }
    // Another output's names, whether it was exported or not.
    for (const QString &file : m_own.files) {
        if (const QString clash = clashWithOthers(file); !clash.isEmpty())
            return clash;
    }
    for (const Names &other : m_others) {
        for (const QString &file : other.files) {
            if (m_own.covers(file))
                return exportText("The output '%1' would write '%2', a name the output '%3' writes. Give one of "
                                  "them another folder or other names.")
                    .arg(m_own.label, shown(file), other.label);
        }
        for (const QRegularExpression &pattern : other.patterns) {
            if (std::any_of(m_own.patterns.cbegin(), m_own.patterns.cend(),
                            [&](const QRegularExpression &own) { return own.pattern() == pattern.pattern(); }))
                return exportText("The output '%1' would write its pictures under the names the output '%2' "
                                  "gives its own. Give one of them another folder or other names for its tiles or "
                                  "pictures.")
                    .arg(m_own.label, other.label);
        }
    }
    // Files that are there and that no export of this output wrote; a name the export may not
    // write at all (a hidden one) is refused by the writer, which says why.
    for (const QString &file : m_own.files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (WzFileGate::checkOutputName(file, folder).refusal() != WzGatedFile::Refusal::None)
            continue;
        // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
        // reads no file
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
            if (const QString refused = refusedWrite(file, true); !refused.isEmpty())
                return refused;
        }
    }
    // The files that are there under the names of its pictures or tiles, the user's included.
    for (const QString &folder : m_own.patternFolders) {
        // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
        // reads no file
        QDirIterator files(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (!m_own.covers(file))
                continue;
            if (const QString refused = refusedWrite(file, true); !refused.isEmpty())
                return refused;
        }
    }
    return {};
}

QString WzOutputPlan::refusedWrite(const QString &path, bool exists) const
{
    // The program's own records of the folder are written as they go.
    if (isOutputRecordPath(path))
        return {};
    if (const QString kind = projectFileKind(path); !kind.isEmpty())
        return exportText("The output '%1' would write over %2 '%3'. Choose another folder or other names for the "
                          "output.")
            .arg(m_own.label, kind, shown(path));
    if (m_allowed.contains(path))
        return {};
    if (!exists)
        return clashWithOthers(path);
    const QStringList owners = m_recorded.value(path);
    if (owners.contains(m_ownRecord))
        return {};
    if (!owners.isEmpty())
        return exportText("The output '%1' would write over '%2', which the output '%3' wrote. Give one of them "
                          "another folder or other names.")
            .arg(m_own.label, shown(path), shown(owners.first()));
    // An output the project no longer has wrote it.
    if (m_staleFiles.contains(path))
        return {};
    return exportText("The output '%1' would write over '%2', which no export of this output wrote. Move the file "
                      "away, or choose another folder for the output.")
        .arg(m_own.label, shown(path));
}
