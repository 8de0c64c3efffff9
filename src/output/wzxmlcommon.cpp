/*
 * Copies and writes the files an export needs beside its documents, and builds the XML for custom
 * properties and translations in m_document. Copies take one path: the target's name is checked
 * against the output root, the project's or the library's gate opens the source, and the bytes are
 * written inside the root, through the journal when one is set. A failure is reported with
 * addError, and the loops mostly carry on with the next file. The calls share the list of written
 * files, the digests of the sources read, the claimed target names and the translation table,
 * which copyTranslatedFiles has to change before addTranslations writes it out.
 */
#include "output/wzxmlcommon.h"

#include "base/wzcontentdigests.h"
#include "base/wzrefusaltext.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "output/exporttext.h"
#include "output/template/htmltemplate.h"
#include "output/wzassetcopy.h"
#include "output/wzskinmediacopy.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/skin.h"
#include "translations/wzlanguagecodes.h"
#include "translations/wztranslationsprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

namespace {

// Appends to both lists in the order of the files and leaves duplicates in. Null entries, empty
// URLs and file types other than 0 (script) and 1 (style sheet) are passed over.
void contributeExternalFiles(const QList<QSharedPointer<SkinExternalFile>> &files, QStringList &scripts,
                             QStringList &styleSheets)
{
    for (const QSharedPointer<SkinExternalFile> &file : files) {
        if (!file || file->url.isEmpty())
            continue;
        if (file->fileType == 1)
            styleSheets.append(file->url);
        else if (file->fileType == 0)
            scripts.append(file->url);
    }
}

// The key under which the file system tells two paths apart: the clean absolute path, its
// canonical form when the file exists (so that links and "." parts compare equal).
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    // file-gate: the identity of a file the gate already opened, to copy each file once
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, such as a target not yet
    // written; the cleaned absolute path then serves as its key.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Why a file that a document names was not published.
QString refusedSourceText(const WzGatedFile &file, const WzFileGate &gate)
{
    return refusalText(exportText("file"), file, WzFileUse::Publish, gate.folders());
}

} // namespace

QString defaultLibraryFolder()
{
    return htmlTemplateDir(QString()).filePath(QStringLiteral("3rdparty"));
}

WzXmlCommon::WzXmlCommon(const WzObjectProjectSPtr &project)
    : libraryFolder(defaultLibraryFolder())
    , m_project(project)
    , m_translations(std::make_unique<WzTranslationsProcessor>(project))
{
}

// Defined here, where WzTranslationsProcessor is a complete type: the owning pointer needs that to
// delete it.
WzXmlCommon::~WzXmlCommon() = default;

// Leaves the path as it is. copyAssets maps a target that copyFile then maps again, so any mapping
// put here must give the same result when applied twice.
QString WzXmlCommon::outputPath(const QString &relativePath)
{
    return relativePath;
}

QString WzXmlCommon::htmlOutputPath(const QString &relativePath)
{
    return relativePath;
}

// Resolves only relative names: with the base folder /p, "media/a.mp3" becomes "/p/media/a.mp3".
// An empty name, an absolute path and anything holding "://" come back as expanded, so callers
// must still expect a URL.
QString WzXmlCommon::projectFile(const QString &name, bool expandPlaceholders) const
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return name;
    const QString expanded = project->expandFilename(name, expandPlaceholders);
    if (expanded.isEmpty() || expanded.contains(QLatin1String("://")) || !QFileInfo(expanded).isRelative())
        return expanded;
    return QDir(project->basePath(true)).absoluteFilePath(expanded);
}

void WzXmlCommon::addWrittenFile(const QString &path)
{
    m_fileList.addFile(path, QString());
}

// Returns the clean absolute path, or an empty string when the name is refused; mayWriteName has
// reported the refusal by then, so callers just stop. Without an output root there is nothing to
// confine to and every path passes.
QString WzXmlCommon::confinedPath(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = outputRoot();
    if (root.isEmpty())
        return clean;
    return mayWriteName(clean, root) ? clean : QString();
}

// Reports a refusal itself, so a caller that gets false adds no error of its own. The folder
// itself has to pass, since copyTree may be given the output root as its target.
bool WzXmlCommon::mayWriteName(const QString &path, const QString &folder)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The output folder itself is no name the export writes.
    if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == root)
        return true;
    const WzGatedFile checked = WzFileGate::checkOutputName(path, root);
    if (checked.refusal() == WzGatedFile::Refusal::None)
        return true;
    addError(refusalText(exportText("file"), checked, WzFileUse::Name, {root}));
    return false;
}

// A folder given here takes the place of the output root for both the name check and the write.
// The name is checked first, so nothing is written under a refused one.
bool WzXmlCommon::writeOutputFile(const QString &path, const QByteArray &bytes, const QString &folder)
{
    const QString root = folder.isEmpty() ? outputRoot() : folder;
    return (root.isEmpty() || mayWriteName(path, root)) && writeConfined(path, bytes, root);
}

// Adds one error for each failed write: a path outside the root gets its own message, while Failed
// leaves the switch and is reported with the reason that the write filled in.
bool WzXmlCommon::writeConfined(const QString &path, const QByteArray &bytes, const QString &root)
{
    QString reason;
    switch (writeFileInside(path, bytes, root, &reason, journal)) {
    case WzConfinedWrite::Written:
        return true;
    case WzConfinedWrite::Outside:
        addError(exportText("The file '%1' lies outside the output folder '%2' and was not written.")
                     .arg(path, QDir::cleanPath(QFileInfo(root).absoluteFilePath())));
        return false;
    case WzConfinedWrite::Failed:
        break;
    }
    addWriteError(path, reason);
    return false;
}

// Keeps the message from naming the file twice. For the path /out/a.js, the reason "'/out/a.js':
// disk full" loses its prefix and the message ends in "'/out/a.js': disk full". The resolved path
// is tried as well, because the reason may name the place a link leads to.
void WzXmlCommon::addWriteError(const QString &path, const QString &reason)
{
    QString why = reason;
    for (const QString &name : {path, resolvedForWriting(path)}) {
        const QString named = QStringLiteral("'%1': ").arg(QDir::toNativeSeparators(name));
        if (!name.isEmpty() && why.startsWith(named)) {
            why.remove(0, named.size());
            break;
        }
    }
    addError(exportText("Cannot write to file '%1'").arg(path) + QStringLiteral(": ") + why);
}

// Both ways of making the folder fill in the reason on failure. With a journal the folder has to
// be made through it, so that the journal knows of it.
bool WzXmlCommon::makeOutputFolder(const QString &path)
{
    QString reason;
    // file-gate: makes the output's folder once the export checked that the project may write there
    // (refusedOutputFolder)
    if (journal ? journal->makeFolder(path, &reason) : makeWritableFolder(path, &reason))
        return true;
    addError(exportText("The output folder cannot be written: %1").arg(reason));
    return false;
}

// Gives each source its own name in the folder: a second, different a.png becomes a_2.png, and
// a.tar.gz becomes a.tar_2.gz, as only the last suffix is split off. Asking again for the same
// source returns the name it already has. Only claims made through this method count, not files
// that merely lie on disk. The folder is put before the name as it stands, so it must end with its
// separator.
QString WzXmlCommon::uniqueTarget(const QString &folder, const QString &source)
{
    const QFileInfo info(source);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString sourceKey = fileKey(source);
    // Ends at the first name that is free or already belongs to this source; each name passed over
    // is held by another source, and there are only so many claims.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? info.fileName() : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        const QString target = folder + name;
        const QString key = fileKey(outputPath(target));
        const auto claimed = m_claimedTargets.constFind(key);
        if (claimed == m_claimedTargets.cend()) {
            m_claimedTargets.insert(key, sourceKey);
            return target;
        }
        if (claimed.value() == sourceKey)
            return target;
    }
}

// Returns the target path whether or not the copy succeeded, and a URL unchanged; failures show
// only in the errors. A caller that must know the outcome has to look at the file, as copyLibrary
// does.
QString WzXmlCommon::copyFile(const WzFileGate &gate, const QString &source, const QString &target, bool registerFile)
{
    if (source.contains(QLatin1String("://")))
        return source;
    const QString targetPath = outputPath(target);
    // The target is checked before the source is opened, so a refused name costs no reading and
    // leaves no folder behind.
    if (confinedPath(targetPath).isEmpty())
        return targetPath;
    // The same file: nothing to copy. Paths are told apart as the file system does.
    if (fileKey(source) == fileKey(targetPath))
        return targetPath;
    WzGatedFile in = gate.openFile(source);
    if (!in.isOpen()) {
        addError(refusedSourceText(in, gate));
        return targetPath;
    }
    if (!makeOutputFolder(QFileInfo(targetPath).absolutePath()))
        return targetPath;
    // Listed before the contents are compared: a copy that is already up to date returns early
    // below, yet still belongs to this export.
    if (registerFile)
        addWrittenFile(targetPath);

    // A copy that holds what the source holds stays: their contents tell, whatever their sizes
    // and dates say (a source put back from a backup with an older date is copied again).
    QByteArray sourceFingerprint;
    // Digested through the descriptor the gate opened, not by opening the path again, so the
    // digest belongs to the file that was let through. The map from fingerprint to digest has the
    // form in which WzWrittenFiles::commit takes its sources.
    const QByteArray sourceDigest = WzContentDigests::ofOpen(in.descriptor(), &sourceFingerprint);
    if (!sourceFingerprint.isEmpty())
        m_sourcesRead.insert(sourceFingerprint, sourceDigest);
    // An empty source digest never counts as a match; otherwise two files whose digests could not
    // be worked out would pass as equal.
    if (!sourceDigest.isEmpty() && WzContentDigests::of(targetPath) == sourceDigest)
        return targetPath;

    // Written under a temporary name and renamed when complete, so a failed copy never leaves a
    // truncated file that the next run would take for a good one.
    const std::unique_ptr<QFile> device = in.takeDevice();
    // The write fills in this reason; when the gated file yields no device, no write takes place
    // and its own reason is reported instead.
    QString reason;
    if (!device || writeFileInside(targetPath, *device, outputRoot(), &reason, journal) != WzConfinedWrite::Written)
        addError(exportText("Cannot copy file '%1' to '%2'").arg(source, targetPath) + QStringLiteral(": ")
                 + (device ? reason : in.reason()));
    return targetPath;
}

// Starts each copy with an empty set of visited folders. The count is added to and not reset, so
// the caller sets it to 0 first; it may be null.
bool WzXmlCommon::copyDirectory(const WzFileGate &gate, const QString &sourceDir, const QString &targetDir,
                                bool registerFiles, int *fileCount)
{
    QSet<QString> copied;
    return copyTree(gate, sourceDir, targetDir, registerFiles, copied, fileCount);
}

// The result tells whether every folder could be opened and its target made. A single file that
// fails does not turn it false, since copyFile reports that as an error.
bool WzXmlCommon::copyTree(const WzFileGate &gate, const QString &sourceDir, const QString &targetDir,
                           bool registerFiles, QSet<QString> &copied, int *fileCount)
{
    const WzGatedFile source = gate.openFolder(sourceDir);
    if (!source.isOpen())
        return false;
    // A link to the folder itself or to one above it would otherwise be followed without end.
    if (copied.contains(source.resolvedPath()))
        return true;
    // The set lasts for the whole walk, not only for the way down to this folder. A folder met
    // both directly and through a link beside it is therefore copied once, under the name that
    // comes first.
    copied.insert(source.resolvedPath());
    if (confinedPath(outputPath(targetDir)).isEmpty() || !makeOutputFolder(outputPath(targetDir)))
        return false;
    bool result = true;
    const QString separator = QStringLiteral("/");
    QStringList names = source.entryNames();
    // Sorted so that the order of the copies, and which of two names for one folder comes first,
    // does not depend on the order in which the entries are delivered.
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const QString path = sourceDir + separator + name;
        // Hidden files stay behind, also in a folder the user chose: what the gate lets through.
        if (name.startsWith(QLatin1Char('.'))) {
            // Collected over all levels of the walk, so that copyAssets can name them in one
            // message.
            m_leftOutHidden << QDir::toNativeSeparators(path);
            continue;
        }
        // Whatever does not open as a folder goes on to copyFile, whose own opening decides on it
        // and reports a refusal.
        if (gate.openFolder(path).isOpen()) {
            // The recursive call stands before "&& result": the other way round, one failed folder
            // would keep all later ones from being copied.
            result = copyTree(gate, path, targetDir + separator + name, registerFiles, copied, fileCount) && result;
            continue;
        }
        const QString written = copyFile(gate, path, targetDir + separator + name, registerFiles);
        // Every file that lands in the output is listed once.
        if (!registerFiles)
            m_fileList.addFile(written, QString());
        // Counts every name handed to copyFile, including one whose copy was already up to date
        // and stayed.
        if (fileCount)
            ++*fileCount;
    }
    return result;
}

// Treats sourceText as a file name whose translations are file names too. For each language that
// has one, the file is copied beside targetPrefix, and the table entry moves from sourceText to
// outputName with the copy's name as its value. With "a.mp3", "media/a.mp3" and the prefix
// "media/", the translation "a_de.mp3" ends up as "media/a.mp3" to "media/a_de.mp3". Languages
// sharing one translated file share its copy.
void WzXmlCommon::copyTranslatedFiles(const QString &sourceText, const QString &outputName, const QString &targetPrefix)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return;
    // A reference on purpose: the changes below must reach the table that m_translations holds,
    // not a copy of it.
    LanguageTranslations &table = m_translations->projectTranslations();
    for (auto language = table.begin(); language != table.end(); ++language) {
        const QString translated = language.value().value(sourceText);
        if (translated.isEmpty())
            continue;
        const QString s = projectFile(translated, false);
        const QString name = uniqueTarget(targetPrefix, s);
        copyFile(project->fileGate(), s, name, true);
        // Removed before the insert: if outputName equals sourceText, the other order would delete
        // the new entry.
        language.value().remove(sourceText);
        language.value().insert(outputName, name);
        QStringList &sources = m_translations->projectMsgids();
        // The message id is shared by the languages, so the first language with a translation
        // renames it and later ones usually find nothing left to rename.
        const int index = sources.indexOf(sourceText);
        if (index >= 0)
            sources[index] = outputName;
    }
}

void WzXmlCommon::addCustomPropertyDefinitions(QDomNode parent)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !project->config())
        return;
    for (WzConfigCustomProperty *property : project->config()->customProperties()) {
        QDomElement element = m_document.createElement(QStringLiteral("customproperty"));
        // A QDomElement is a handle to a shared node, so attributes set after appending still
        // reach the document.
        parent.appendChild(element);
        element.setAttribute(QStringLiteral("variablename"), property->variableName());
        element.setAttribute(QStringLiteral("variabletype"), QString::number(int(property->type())));
        element.setAttribute(QStringLiteral("propertytype"), QString::number(int(property->propertyType())));
        element.setAttribute(QStringLiteral("defaultvalue"), property->defaultValue());
    }
}

QDomElement WzXmlCommon::createCustomPropertyValue(const QString &variableName, const QString &value)
{
    QDomElement element = m_document.createElement(QStringLiteral("custompropertyvalue"));
    element.setAttribute(QStringLiteral("variablename"), variableName);
    element.setAttribute(QStringLiteral("value"), value);
    return element;
}

// The project's definitions drive the loop: each one of the given type gets an element, with the
// stored value or else the default. Null values therefore write all defaults, and a stored value
// whose definition is gone is not written.
void WzXmlCommon::addPropertyValues(int propertyType, WzConfigCustomPropsValues *values, QDomNode parent)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !project->config())
        return;
    for (WzConfigCustomProperty *property : project->config()->customProperties()) {
        if (int(property->propertyType()) != propertyType)
            continue;
        const QString name = property->variableName();
        WzConfigCustomPropValue *stored = values ? values->findValue(name) : nullptr;
        // A stored value wins even when it is empty; the default stands in only where nothing is
        // stored. Placeholders are expanded for text properties alone, in stored and default
        // values alike.
        QString value = stored ? stored->propValue() : property->defaultValue();
        if (property->type() == SkinVariableText)
            value = project->expandPlaceholders(value);
        parent.appendChild(createCustomPropertyValue(name, value));
    }
}

void WzXmlCommon::addProjectCustomPropertyValues(QDomNode parent)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !project->config())
        return;
    addPropertyValues(SkinVariablePropertyUserData, project->config()->userdata()->customProps(), parent);
}

// A hotspot carries its values in a member, while other callers may pass the values object itself.
// An item that is neither, or null, leaves values null, and the defaults are written.
void WzXmlCommon::addCustomPropertyValues(WzConfigNode *item, QDomNode parent)
{
    WzConfigCustomPropsValues *values = nullptr;
    if (auto *hotspot = qobject_cast<RtvConfigObjectHotspotItem *>(item))
        values = hotspot->customProps();
    else
        values = qobject_cast<WzConfigCustomPropsValues *>(item);
    addPropertyValues(SkinVariablePropertyHotspot, values, parent);
}

void WzXmlCommon::addTranslations(QDomNode parent)
{
    // The JSON is brought up to date first and then read; changes made to the table after this
    // call do not reach the element written here. With empty JSON no translations element is added
    // at all.
    m_translations->updateProjectJson();
    const QString json = m_translations->projectJson();
    if (json.isEmpty())
        return;
    const WzObjectProjectSPtr project = projectRef();
    QDomElement translations = m_document.createElement(QStringLiteral("translations"));
    QDomElement jsonElement = m_document.createElement(QStringLiteral("json"));
    jsonElement.appendChild(m_document.createTextNode(json));
    translations.appendChild(jsonElement);
    if (project && project->config()) {
        RtvConfigObjectProjectSettings *settings = project->config()->projectSettings();
        const QVariantMap names = settings->translationsNames();
        const QVariantMap available = settings->translationsAvailable();
        const QVariantMap enabled = settings->translationsEnabled();
        // The three maps share their keys: one gives the name, one the language code, one whether
        // it is enabled. The entries come out in the order of the keys, as QVariantMap is sorted.
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const QString code = available.value(it.key()).toString();
            if (!WzTranslationsProcessor::isEnabledValue(enabled.value(it.key())) || !isLanguageCode(code))
                continue;
            QDomElement entry = m_document.createElement(QStringLiteral("projecttranslation"));
            entry.setAttribute(QStringLiteral("langcode"), code);
            entry.setAttribute(QStringLiteral("langname"), it.value().toString());
            translations.appendChild(entry);
        }
    }
    parent.appendChild(translations);
}

// Checks the whole list and reports each refusal, so the user sees them all in one run instead of
// one per attempt.
bool WzXmlCommon::assetsMayBePublished(const QStringList &assets)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return true;
    QStringList sources;
    for (const QString &entry : assets)
        sources << projectFile(entry, true);
    const QStringList refused = refusedAssets(sources, project->fileGate(), project->documentFolder());
    for (const QString &message : refused)
        addError(message);
    return refused.isEmpty();
}

// All or nothing at the start: one refused asset keeps the whole list from being copied. After
// that each asset lands in assets/ under its last name, so /p/media/logo goes to assets/logo, and
// a failed copy does not stop the others.
void WzXmlCommon::copyAssets(const QStringList &assets)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !assetsMayBePublished(assets))
        return;
    const WzFileGate gate = project->fileGate();
    for (const QString &entry : assets) {
        const QString source = projectFile(entry, true);
        const QString target = outputPath(QStringLiteral("assets/") + QFileInfo(source).fileName());
        if (gate.openFolder(source).isOpen()) {
            int files = 0;
            // Emptied for each asset folder, or the message below would also name hidden files of
            // the folders before it.
            m_leftOutHidden.clear();
            if (!copyDirectory(gate, source, target, true, &files))
                addError(exportText("Cannot copy assets folder '%1'").arg(entry));
            // translate fills in %n and picks the plural form from the count; %1 stays for arg to
            // replace with the folder.
            notePublished(
                QCoreApplication::translate("Export", "Published the asset folder '%1': %n file(s)", nullptr, files)
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(source))));
            if (!m_leftOutHidden.isEmpty())
                notePublished(exportText("Left out the hidden files of the asset folder '%1': %2")
                                  .arg(QDir::toNativeSeparators(QDir::cleanPath(source)),
                                       m_leftOutHidden.join(QStringLiteral(", "))));
        } else {
            copyFile(gate, source, target, true);
        }
    }
}

// Walks all elements below the root once, level by level, to learn which libraries and external
// files the skin needs. The flags make sure a library is copied once however many elements use it.
void WzXmlCommon::addSkinResources(const QString &skinScriptPath, const QSharedPointer<Skin> &skin)
{
    if (!skin || !skin->root())
        return;
    bool hasPdf = false;
    bool hasLottie = false;
    QQueue<SkinElementSPtr> queue;
    for (const SkinElementSPtr &child : skin->root()->children)
        queue.enqueue(child);
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (!element)
            continue;
        if (dynamic_cast<const SkinElementPdf *>(element.data()))
            hasPdf = true;
        else if (dynamic_cast<const SkinElementLottie *>(element.data()))
            hasLottie = true;
        else if (const auto *code = dynamic_cast<const SkinElementCode *>(element.data()))
            contributeExternalFiles(code->externalFiles, externalScripts, externalStyleSheets);
        for (const SkinElementSPtr &child : element->children)
            queue.enqueue(child);
    }
    // The skin's own files come after those of its elements, and the platform and library scripts
    // after both; the order of the list is the order found here.
    contributeExternalFiles(skin->externalFiles, externalScripts, externalStyleSheets);

    // Only videos that the skin drives through the platform's script player need its library.
    bool youtube = false;
    bool vimeo = false;
    skin->findVideoPlatforms(&youtube, &vimeo);
    if (youtube)
        externalScripts.append(QStringLiteral("https://www.youtube.com/iframe_api"));
    if (vimeo)
        externalScripts.append(QStringLiteral("https://player.vimeo.com/api/player.js"));
    if (hasLottie) {
        // This relative URL has to agree with copyLibrary, which puts the library into
        // 3rdparty/lottie beside the skin script.
        externalScripts.append(QStringLiteral("3rdparty/lottie/lottie.min.js"));
        copyLibrary(QStringLiteral("lottie"), skinScriptPath);
    }
    if (hasPdf)
        copyLibrary(QStringLiteral("pdfjs"), skinScriptPath);

    // Local media beside the skin script; relative names are the skin's, else the project's.
    QString mediaBase = skin->fileName().isEmpty() ? QString() : QFileInfo(skin->fileName()).absolutePath();
    if (const WzObjectProjectSPtr project = projectRef(); mediaBase.isEmpty() && project)
        mediaBase = project->basePath(true);
    copySkinMedia(*this, skinScriptPath, *skin, mediaBase);
}

bool WzXmlCommon::copyLibrary(const QString &name, const QString &skinScriptPath)
{
    const QString source = QDir(libraryFolder).filePath(name);
    // Without the library's own folder there is nothing to copy: never fall back to the
    // folder of all libraries.
    // file-gate: copies a player library installed with the program into the output's checked folder
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QFileInfo(source).isDir()) {
        addError(exportText("The script library '%1' was not found in '%2'").arg(name, libraryFolder));
        return false;
    }
    const QString target = confinedPath(QFileInfo(skinScriptPath).absolutePath() + QStringLiteral("/3rdparty/") + name);
    if (target.isEmpty())
        return false;
    if (!makeOutputFolder(target))
        return false;

    // copyFile returns no success flag, so success is judged by the result: the target must be a
    // file of the source's size. A failure is remembered while the remaining files are still
    // copied.
    bool ok = true;
    // The program's own folder, whatever the settings make of it.
    const WzFileGate gate({libraryFolder});
    // file-gate: copies a player library installed with the program into the output's checked folder
    QDirIterator sources(source, QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QFileInfo from(sources.next());
        // The subfolder below the library is kept, so css/a.css lands in css under the target.
        // QFileInfo caches what it reads, so the file's state must not be asked for before
        // copyFile has run.
        const QFileInfo to(target + QLatin1Char('/') + QDir(source).relativeFilePath(from.absoluteFilePath()));
        // A copy that failed is told by copyFile, with its reason.
        copyFile(gate, from.absoluteFilePath(), to.absoluteFilePath(), false);
        // file-gate: copies a player library installed with the program into the output's checked folder
        // file-gate: copies a player library installed with the program into the output's checked folder
        // file-gate: copies a player library installed with the program into the output's checked folder
        ok = ok && to.isFile() && to.size() == from.size();
    }
    // file-gate: copies a player library installed with the program into the output's checked folder
    QDirIterator written(target, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The list is taken from the target folder, so files already lying there are listed too. The
    // copies above were made without registering, which keeps them from being added twice.
    while (written.hasNext())
        m_fileList.addFile(QFileInfo(written.next()).absoluteFilePath(), QStringLiteral("3rdparty"));
    return ok;
}
