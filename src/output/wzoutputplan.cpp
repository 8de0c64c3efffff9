/*
 * Works out which files the export of one HTML output may write, and turns down names that belong
 * to the project or to another output. The constructor gathers the output's own names, those of
 * the other HTML outputs, the claims in the folder records and the project's own files; the later
 * questions read these tables. clash is for the names known beforehand and refusedWrite judges one
 * path at a time. A file that nobody claims is not refused but noted, and clashes later compares
 * the noted files with the copies the journal kept. Paths are compared as text, so they are stored
 * cleaned, resolved through m_paths, or both.
 */
#include "output/wzoutputplan.h"

#include "base/wzcontentdigests.h"
#include "base/wzfilegate.h"
#include "base/wzfileplace.h"
#include "base/wzoutputrecords.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "output/exporttext.h"
#include "output/template/htmltemplate.h"
#include "output/wzwrittenfiles.h"
#include "project/wzobjectproject.h"
#include "skin/skin.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// A name pattern of the tiler ("%c", "%02x", ...) as an expression that matches every name it
// gives.
QRegularExpression namePattern(const QString &pattern)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != QLatin1Char('%')) {
            // Escaped one character at a time, so that a dot or a bracket in the name stands for
            // itself.
            expression += QRegularExpression::escape(pattern.mid(i, 1));
            continue;
        }
        while (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('0'))
            ++i;
        if (i + 1 < pattern.size())
            ++i;
        // A placeholder may match nothing, but it does not cross a slash: "t_%c.jpg" matches
        // "t_5.jpg" and not "t_5/a.jpg".
        expression += QStringLiteral("[^/]*");
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

// An empty expansion stays empty, which callers take as "no file". A relative name is placed in
// the project's base folder, and whatever is returned otherwise is absolute and cleaned, ready to
// be compared as text.
QString outputFile(const WzObjectProject &project, const QString &name)
{
    const QString expanded = project.expandFilename(name, true);
    if (expanded.isEmpty() || QFileInfo(expanded).isAbsolute())
        return expanded.isEmpty() ? expanded : cleanAbsolute(expanded);
    return cleanAbsolute(QDir(project.basePath(true)).absoluteFilePath(expanded));
}

} // namespace

// Pages that share a folder get separate companions through the page's stem: "tour.html" gives
// "skin_tour.js" and "a.b.html" gives "skin_a.b.js". An "index" page, or no page name at all,
// gives the plain "skin.js".
QString pageCompanionName(const QString &pageFile, WzPageCompanion companion)
{
    static const struct
    {
        QLatin1StringView base;
        QLatin1StringView suffix;
    } Names[] = {{QLatin1StringView("skin"), QLatin1StringView("js")},
                 {QLatin1StringView("preview"), QLatin1StringView("jpg")},
                 {QLatin1StringView("wzinfo"), QLatin1StringView("json")}};
    // The enumerator's number picks the entry, so the order of Names has to follow that of
    // WzPageCompanion.
    const auto &name = Names[int(companion)];
    const QString stem = QFileInfo(pageFile).completeBaseName();
    if (stem.isEmpty() || stem == QLatin1String("index"))
        return name.base + QLatin1Char('.') + name.suffix;
    return name.base + QLatin1Char('_') + stem + QLatin1Char('.') + name.suffix;
}

// State 0, row 2, column 11 as JPEG gives "img_0_2_11.jpg". pagePicturesPattern has to match every
// name built here, so the two change together.
QString pagePictureName(int state, int row, int column, bool jpeg)
{
    return QStringLiteral("img_%1_%2_%3.%4")
        .arg(state)
        .arg(row)
        .arg(column)
        .arg(jpeg ? QLatin1StringView("jpg") : QLatin1StringView("png"));
}

// The folder is escaped and the whole path has to match, so neither special characters in the
// folder's name nor files in its subfolders give false matches.
QRegularExpression pagePicturesPattern(const QString &folder)
{
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(folder + QLatin1Char('/'))
                                            + QStringLiteral("img_[0-9]+_[0-9]+_[0-9]+\\.(jpg|png)")));
}

QString outputLabel(const WzObjectProject &project, const RtvConfigObjectOutputItem &output)
{
    // An output without a player file of its own is known by its page.
    const QString name =
        QDir::toNativeSeparators(output.filename().isEmpty() ? output.html()->filename() : output.filename());
    // The name alone is ambiguous when several outputs have the same file name, so the output's
    // place in the list, counted from 1, is added. With "a.xml" as the first and third outputs,
    // the third becomes "a.xml (output 3)". Outputs without a file name count as having the same
    // one, even if their pages differ.
    int sameName = 0;
    int place = 0;
    const QList<RtvConfigObjectOutputPlayer *> outputs = project.config()->output()->outputs();
    for (int i = 0; i < outputs.size(); ++i) {
        if (outputs.at(i)->filename() == output.filename())
            ++sameName;
        if (outputs.at(i) == &output)
            place = i + 1;
    }
    return sameName < 2 ? name : exportText("%1 (output %2)").arg(name).arg(place);
}

// A relative name is looked up in the skin folder, and a name without a suffix gets the default
// one: "round" becomes "round.wzsk" there. The result is empty when the output has no skin.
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

// The path has to be resolved the way namesOf resolves its names; another spelling of the same
// file is not matched.
bool WzOutputPlan::Names::covers(const QString &path) const
{
    return files.contains(path) || std::any_of(patterns.cbegin(), patterns.cend(), [&](const QRegularExpression &p) {
               return p.match(path).hasMatch();
           });
}

// Collects the fixed names in files, and the pictures or tiles, whose number is not known here, as
// patterns along with the folders to search for them.
WzOutputPlan::Names WzOutputPlan::namesOf(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                                          WzFilePlace::ResolvedPaths &paths)
{
    Names names;
    names.label = outputLabel(project, output);
    const QString configuration = outputFile(project, output.filename());
    // Without a configuration file there is no folder to start from: only the label is set, and
    // covers is then false for every path.
    if (configuration.isEmpty())
        return names;
    const QDir folder = QFileInfo(configuration).absoluteDir();
    names.files << configuration;
    const bool page = output.html()->enabled() && !output.html()->filename().isEmpty();
    const QString pageFile = outputFile(project, output.html()->filename());
    // Without a page, the skin script goes beside the configuration file.
    const QDir pageFolder = page ? QFileInfo(pageFile).absoluteDir() : folder;
    if (page)
        names.files << pageFile << pageFolder.filePath(pageCompanionName(pageFile, WzPageCompanion::Preview))
                    << pageFolder.filePath(pageCompanionName(pageFile, WzPageCompanion::Info));
    if (!output.skinFile().isEmpty())
        names.files << pageFolder.filePath(pageCompanionName(pageFile, WzPageCompanion::SkinScript));
    // Resolved as the writes are, so that a link in the way names the same file.
    for (QString &file : names.files)
        file = paths.reached(file);
    // The patterns are built on the canonical folder, to agree with the resolved file names; where
    // there is no canonical path, the folder is used as it stands.
    const QString resolvedFolder = paths.canonical(folder.absolutePath());
    const QDir written(resolvedFolder.isEmpty() ? folder.absolutePath() : resolvedFolder);
    // Tiles and page pictures exclude each other. With tiles enabled but no tile files generated,
    // the output has no pattern at all.
    if (output.levelTileEnabled()) {
        if (output.levelTileGenerateFiles()) {
            const QString pattern =
                QDir::cleanPath(written.filePath(project.expandPlaceholders(output.levelTileFilename())));
            // The search starts at the deepest folder that has no placeholder in it:
            // "/out/tiles/t_%c.jpg" is cut to "/out/tiles/t_" and then to "/out/tiles".
            const QString fixed = pattern.left(pattern.indexOf(QLatin1Char('%')));
            names.patterns << namePattern(pattern);
            names.patternFolders << fixed.left(fixed.lastIndexOf(QLatin1Char('/')));
        }
    } else {
        const QString pictures = QDir::cleanPath(written.filePath(
            project.expandPlaceholders(output.imagePath()).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        names.patterns << pagePicturesPattern(pictures);
        names.patternFolders << pictures;
    }
    return names;
}

WzOutputPlan::WzOutputPlan(const WzObjectProject &project, const RtvConfigObjectOutputHtmlCss &output,
                           const WzWrittenFiles &before, const WzWrittenFiles *pageFolder)
    : m_projectFolder(project.basePath(true))
    , m_own(namesOf(project, output, m_paths))
    , m_ownRecord(outputFile(project, output.filename()))
{
    // The tag, the outputs and their labels have to be set before addRecorded runs, since it tells
    // by them whether a record belongs to an output the project still has.
    m_projectTag = outputProjectTag(project.fileName());
    for (RtvConfigObjectOutputPlayer *other : project.config()->output()->outputs()) {
        if (!other->filename().isEmpty()) {
            m_projectOutputs << outputFile(project, other->filename());
            // Two outputs of one name share one part of the record: the first names it.
            if (!m_labels.contains(outputFile(project, other->filename())))
                m_labels.insert(outputFile(project, other->filename()), outputLabel(project, *other));
        }
        // The other outputs are told apart by address, not by name, so a second output with the
        // same file name is still compared with this one.
        const auto *html = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(other);
        if (html && html != &output && !html->filename().isEmpty())
            m_others << namesOf(project, *html, m_paths);
    }
    addRecorded(before);
    if (pageFolder)
        addRecorded(*pageFolder);
    addProjectFiles(project);
}

// Pointers to the record are kept in m_recorded and asked again in refusal, so the record has to
// outlive the plan and stay where it is.
void WzOutputPlan::addRecorded(const WzWrittenFiles &record)
{
    const QString ownFolder = record.folder();
    for (const WzWrittenFiles::Recorded &file : record.recordedFiles()) {
        // A part of the page's folder's record with this output's name is another output's.
        const QString owner = QDir(ownFolder).filePath(file.output);
        // Stale means written by this very project for an output it no longer lists. Without a
        // project tag nothing counts as stale, and records of other projects keep their claims.
        if (!m_projectTag.isEmpty() && file.project == m_projectTag && !m_projectOutputs.contains(owner)) {
            m_staleOwners << owner;
            // One changed since is the user's.
            if (record.recordsAsWritten(file.path))
                m_staleFiles << file.path << m_paths.reached(file.path);
            continue;
        }
        // Filed under the recorded and the resolved path, so either spelling finds it. When the
        // two are equal the entry is there twice, which refusal evens out by listing each owner
        // once.
        for (const QString &key : {file.path, m_paths.reached(file.path)})
            m_recorded[key] << RecordedBy{&record, file.path, owner};
    }
}

// Registers what the export reads and must not overwrite, for all HTML outputs and not just the
// one being exported. The kind is the wording that the refusals put into their messages.
void WzOutputPlan::addProjectFiles(const WzObjectProject &project)
{
    const auto add = [&](const QString &path, const QString &kind) {
        if (path.isEmpty() || path.contains(QLatin1String("://")))
            return;
        // Up to three spellings of one file are entered, so that a link or an unclean path still
        // leads to it. Names with "://" were left out above, as they are not local paths.
        m_projectFiles.insert(cleanAbsolute(path), kind);
        m_projectFiles.insert(m_paths.reached(path), kind);
        const QString canonical = m_paths.canonical(path);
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
        // A name with a "$" is expanded by the project; others are taken from the html5 template
        // folder, where an absolute name stays as it is.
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
    // The folders end in a slash, so "/p/media/" protects "/p/media/a.png" but not
    // "/p/media2/a.png".
    for (const QString &folder : m_projectFolders) {
        if (path.startsWith(folder))
            return exportText("an asset of an output");
    }
    return {};
}

// Asks under both spellings, so callers may pass an unresolved path, unlike projectFileKind, which
// takes the path as it is.
bool WzOutputPlan::isProjectFile(const QString &path) const
{
    return !projectFileKind(cleanAbsolute(path)).isEmpty() || !projectFileKind(m_paths.reached(path)).isEmpty();
}

// Returns bare file names, the form in which a folder's record names its outputs.
QStringList WzOutputPlan::staleOutputs(const QString &folder) const
{
    QStringList outputs;
    for (const QString &owner : m_staleOwners) {
        if (QFileInfo(owner).absolutePath() == cleanAbsolute(folder))
            outputs << QFileInfo(owner).fileName();
    }
    return outputs;
}

// An allowed path skips the checks of records and other outputs in refusal, but the project's own
// files stay refused.
void WzOutputPlan::allow(const QString &path)
{
    m_allowed << cleanAbsolute(path) << m_paths.reached(path);
}

QString WzOutputPlan::shown(const QString &path) const
{
    // Paths up to one level above the project are shown relative, those further away in full: from
    // "/a/b/p", "/a/b/out/x" becomes "../out/x", while "/a/c/x" stays whole.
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
    // The reverse of the loop above: a fixed name of the other output may fall under this output's
    // patterns, which comparing only its own fixed names would miss.
    for (const Names &other : m_others) {
        for (const QString &file : other.files) {
            if (m_own.covers(file))
                return exportText("The output '%1' would write '%2', a name the output '%3' writes. Give one of "
                                  "them another folder or other names.")
                    .arg(m_own.label, shown(file), other.label);
        }
        // Two patterns are compared by their text, not by what they could both match. A shared
        // name under differing patterns is still found by clashWithOthers when refusal is asked
        // about a new file.
        for (const QRegularExpression &pattern : other.patterns) {
            if (std::any_of(m_own.patterns.cbegin(), m_own.patterns.cend(),
                            [&](const QRegularExpression &own) { return own.pattern() == pattern.pattern(); }))
                return exportText("The output '%1' would write its pictures under the names the output '%2' "
                                  "gives its own. Give one of them another folder or other names for its tiles or "
                                  "pictures.")
                    .arg(m_own.label, other.label);
        }
    }
    // Files that are there and that another output's export wrote as they are; what is in the
    // way otherwise is known as the run writes.
    for (const QString &file : existingNames()) {
        const QList<RecordedBy> recorded = m_recorded.value(file);
        // Files that no record names, or only this output's own, are passed over here.
        if (std::none_of(recorded.cbegin(), recorded.cend(),
                         [&](const RecordedBy &by) { return by.owner != m_ownRecord; }))
            continue;
        bool inTheWay = false;
        if (const QString refused = refusal(file, true, &inTheWay); !refused.isEmpty())
            return refused;
    }
    return {};
}

QStringList WzOutputPlan::existingNames() const
{
    QStringList existing;
    QSet<QString> seen;
    // A name the export may not write at all (a hidden one) is refused by the writer, which says why.
    for (const QString &file : m_own.files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (WzFileGate::checkOutputName(file, folder).refusal() != WzGatedFile::Refusal::None)
            continue;
        // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
        // reads no file
        // file-gate: compares the names an export will write with the project's own files and what its folders hold; it
        // reads no file
        if ((QFileInfo::exists(file) || QFileInfo(file).isSymLink()) && !seen.contains(file)) {
            // A link whose target is gone does not count as existing, hence the separate test for
            // links: the name is taken all the same.
            existing << file;
            seen.insert(file);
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
            // The folder may hold unrelated files, so only names the output's patterns or fixed
            // names cover are taken; seen keeps a fixed name found again here from being listed
            // twice.
            if (m_own.covers(file) && !seen.contains(file)) {
                existing << file;
                seen.insert(file);
            }
        }
    }
    return existing;
}

QStringList WzOutputPlan::filesInTheWay() const
{
    QStringList inTheWay;
    for (const QString &file : existingNames()) {
        bool nobodys = false;
        // Listed only if nothing refuses the file and nobody claims it. Refused files are left out
        // because asking the user could not permit them.
        if (refusal(file, true, &nobodys).isEmpty() && nobodys && !m_replaceAll)
            inTheWay << file;
    }
    std::sort(inTheWay.begin(), inTheWay.end());
    return inTheWay;
}

// Meaningful once the files are written, since it compares their present content with what the
// journal kept.
QStringList WzOutputPlan::clashes(WzWriteJournal &journal) const
{
    if (m_replaceAll)
        return {};
    QSet<QString> inTheWay;
    {
        // The set is copied so that the lock is not held while the files are digested.
        QMutexLocker locker(&m_inTheWayMutex);
        inTheWay = m_inTheWay;
    }
    QStringList found;
    for (const QString &path : std::as_const(inTheWay)) {
        // What was there, as the journal kept it, against what the run left: the same bytes
        // change nothing.
        const QString kept = journal.keptCopyOf(path);
        const QByteArray before = kept.isEmpty() ? QByteArray() : WzContentDigests::of(kept);
        // Without a kept copy or a digest of it, equality cannot be shown and the file counts as a
        // clash.
        if (before.isEmpty() || before != WzContentDigests::of(path))
            found << shown(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString WzOutputPlan::clashMessage(const QStringList &clashes) const
{
    if (clashes.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &file : clashes)
        quoted << QLatin1Char('\'') + file + QLatin1Char('\'');
    // Takes names already put through shown. The count picks the plural form, and both texts go
    // into one arg call, so a "%1" inside a file name is not replaced in turn.
    return QCoreApplication::translate(
               "Export",
               "The output '%1' would write over %n file(s) that no export of it wrote, or that were changed "
               "since: %2. Move them away, or let the export replace them (they are kept until it is complete): "
               "Generate in the window asks, and rotavista -x replaces them with --replace-files.",
               nullptr, int(clashes.size()))
        .arg(m_own.label, quoted.join(QStringLiteral(", ")));
}

QString WzOutputPlan::refusedWrite(const QString &path, bool exists) const
{
    bool inTheWay = false;
    QString refused = refusal(path, exists, &inTheWay);
    // An unclaimed file does not stop the write; it is noted for clashes, which can then name all
    // such files together. The lock covers just the insertion.
    if (refused.isEmpty() && inTheWay) {
        QMutexLocker locker(&m_inTheWayMutex);
        m_inTheWay.insert(path);
    }
    return refused;
}

// The order of the checks decides. An empty result means the write may go ahead, and inTheWay then
// tells whether it would replace a file nobody claims; path has to be resolved already.
QString WzOutputPlan::refusal(const QString &path, bool exists, bool *inTheWay) const
{
    *inTheWay = false;
    // The program's own records of the folder are written as they go.
    if (isOutputRecordPath(path))
        return {};
    // Comes before the allowed paths, so that no permission extends to the project's own files.
    if (const QString kind = projectFileKind(path); !kind.isEmpty())
        return exportText("The output '%1' would write over %2 '%3'. Choose another folder or other names for the "
                          "output.")
            .arg(m_own.label, kind, shown(path));
    if (m_allowed.contains(path))
        return {};
    // A new file harms nothing on disk, but its name may be one that another output writes.
    if (!exists)
        return clashWithOthers(path);
    // A record's claim holds while the file holds what its export wrote.
    QStringList owners;
    for (const RecordedBy &recorded : m_recorded.value(path)) {
        if (!owners.contains(recorded.owner)
            && recorded.record->claimedBy(recorded.path, QFileInfo(recorded.owner).fileName()))
            owners << recorded.owner;
    }
    // This output's own valid claim is enough, even if another output claims the file too.
    if (owners.contains(m_ownRecord))
        return {};
    if (!owners.isEmpty()) {
        // An owner that is not among this project's outputs has no label and is shown by its path.
        const QString other = m_labels.value(owners.first(), shown(owners.first()));
        return exportText("The output '%1' would write over '%2', which the output '%3' wrote. Give one of them "
                          "another folder or other names.")
            .arg(m_own.label, shown(path), other);
    }
    // An output the project no longer has wrote it.
    if (m_staleFiles.contains(path))
        return {};
    *inTheWay = true;
    return {};
}
