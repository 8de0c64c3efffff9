// Reading and writing the project file.
#include "project/wzobjectproject.h"

#include "base/wzdiskfilewatch.h"
#include "base/wzsystemutils.h"
#include "base/wzxmllimits.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "project/wzprojectfolders.h"
#include "project/wzprojecthost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QVersionNumber>

namespace {

// The name of the C or POSIX locale ("C", "C.UTF-8", "POSIX"), which stands for no language.
bool namesNoLanguage(const QString &code)
{
    static const QRegularExpression locale(QStringLiteral("^(C|POSIX)([._@].*)?$"));
    return locale.match(code).hasMatch();
}

bool isDriveLetterPath(const QString &name)
{
    return name.size() > 2 && name.at(0).isLetter() && name.at(1) == QLatin1Char(':') && name.at(2) == QLatin1Char('/');
}

} // namespace

int WzObjectProject::load(const QString &fileName, const WzProgressSPtr &progress, const QString &)
{
    auto fail = [&progress](int result, const QString &message) {
        if (progress)
            progress->reportError(message);
        return result;
    };
    // The file the user opened, whatever folder it is in; a pipe in its place is not waited for.
    WzGatedFile file = WzFileGate::unconfined().openFile(fileName);
    if (!file.isOpen())
        return fail(-1, tr("The file cannot be opened: %1.").arg(file.reason()));
    if (file.size() > maxProjectFileSize)
        return fail(-3,
                    tr("The project file is larger than the %1 MB a project can have.").arg(maxProjectFileSize >> 20));
    // Parsed into a new document, so that a broken file leaves the open project as it was,
    // its file name included: a later Save must not overwrite the file that failed to load.
    QDomDocument parsed;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    // What the file holds: asking for the largest size would set that much memory aside.
    const QByteArray text = file.read(std::min(file.size(), maxProjectFileSize));
    // Named, as the file may be anything the user took for a project (or gave to a batch run).
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (!parseBoundedXml(text, ProjectXmlLimits, &parsed, &errorMessage, &errorLine, &errorColumn)) {
        return fail(-2, tr("The file '%1' is no project: %2\nLine %3, Column %4")
                            .arg(shownName, errorMessage)
                            .arg(errorLine)
                            .arg(errorColumn));
    }
    if (parsed.documentElement().tagName() != QLatin1String("rotavistaconfig"))
        return fail(-2, tr("The file '%1' is no project: it holds an XML document of another kind.").arg(shownName));
    auto config = std::make_unique<RtvConfigObject>(parsed.documentElement().firstChild());
    const RtvConfigObjectInput *input = config->input();
    QString tooLarge;
    if (input->inputType() != 2
        && !gridFits(input->columns(), input->rows(), input->states(), input->animations(), &tooLarge))
        return fail(-3, tooLarge);

    // Opened through a link, the project is the file the link leads to: its photographs and
    // the other files it names lie beside that one.
    // file-gate: the project file the user opened or saves, and whether a name it holds lies in its own folder
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    setFileName(canonical.isEmpty() || fileName.startsWith(QLatin1String(":/")) ? fileName : canonical);
    document() = parsed;
    delete m_config;
    m_config = config.release();
    rebuildImagesFromConfig();

    const QVersionNumber fileVersion =
        QVersionNumber::fromString(document().documentElement().attribute(QStringLiteral("version")));
    const QVersionNumber appVersion = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    if (appVersion.majorVersion() < fileVersion.majorVersion())
        WzProjectHost::instance()->warning(
            tr("Warning"),
            tr("This project file was created with a newer version of Rotavista.\nSome features may not work."));
    if (fileVersion.majorVersion() <= 3) {
        for (RtvConfigObjectOutputPlayer *output : m_config->output()->outputs()) {
            const auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
            if (!html)
                continue;
            RtvConfigObjectControl *control = m_config->control();
            control->setIntValue("allowzoom", html->intValue("allowzoom", 0) != 0 ? 1 : 0);
            control->setDoubleValue("zoomdefault", html->doubleValue("zoomdefault", 1.0));
            control->setDoubleValue("zoommax", html->doubleValue("zoommax", 2.0));
            control->setDoubleValue("centerx", html->doubleValue("centerx", 0.0));
            control->setDoubleValue("centery", html->doubleValue("centery", 0.0));
            control->setIntValue("automovemode", html->intValue("automovemode", 1) != 0 ? 1 : 0);
            break;
        }
    }

    // Saved on a system that named no language (the C or POSIX locale), a project holds "C", which
    // is no language: it is in English, as the program was then.
    if (RtvConfigObjectProjectSettings *settings = m_config->projectSettings();
        settings && namesNoLanguage(settings->language()))
        settings->setLanguage(QStringLiteral("en"));

    readElementsFromConfig();
    // The elements of the former document are gone; none of them may stay active.
    setActiveObjectElement(WzObjectElementSPtr());
    writeImagesToConfig();
    if (this->fileName().startsWith(QLatin1String(":/")))
        setFileName(QString());
    // Exactly the bytes read, where they were read: a file anyone else wrote, or a copy elsewhere,
    // has no choices of the user's.
    setChoices(this->fileName().isEmpty() ? WzChosenFiles() : WzChosenFiles::ofDocument(text, this->fileName()));
    m_diskFile->setKnownFile(this->fileName());
    emit objectProjectChanged();
    setSavedText(documentText());
    return 0;
}

void WzObjectProject::rebuildImagesFromConfig()
{
    if (!m_config || inputType() == 2)
        return;
    RtvConfigObjectInput *input = m_config->input();
    setDimensions(input->columns(), input->rows(), input->states(), input->animations());
    for (RtvConfigObjectInputImage *node : input->inputImages()->images()) {
        QStringList parts = node->orderId().split(QLatin1Char(','));
        while (parts.size() < 4)
            parts.append(QStringLiteral("0"));
        const WzObjectImageSPtr cell =
            image(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt());
        if (cell)
            cell->setFileName(node->filename());
    }
    normaliseForeignFileNames();
    if (inputType() == 3)
        applySequencePattern();
}

// Projects written on Windows store "\" separators and drive-letter paths. Separators become
// "/"; a drive-letter name, which cannot exist here, becomes the file of that name beside the
// project when there is one, else the path without its drive.
void WzObjectProject::normaliseForeignFileNames()
{
    const QString folder = basePath(true);
    for (const WzObjectImageSPtr &cell : std::as_const(m_imageList)) {
        QString name = cell->fileName();
        if (name.isEmpty())
            continue;
        if (name.contains(QLatin1Char('\\')))
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (isDriveLetterPath(name)) {
            const QString bare = QFileInfo(name).fileName();
            // file-gate: the project file the user opened or saves, and whether a name it holds lies in its own folder
            name = !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(bare)) ? bare : name.mid(2);
        }
        cell->setFileName(name);
    }
}

WzObjectProject::FileNames WzObjectProject::fileNames() const
{
    FileNames names{fileName(), storedBasePath(), m_config ? m_config->basePath() : QString(), {}, {}};
    names.images.reserve(m_imageList.size());
    for (const WzObjectImageSPtr &cell : std::as_const(m_imageList))
        names.images.append(cell->fileName());
    for (const auto &skin : skinsBesideProject())
        names.skins.append({skin.first, skin.first->skinFile()});
    return names;
}

QString WzObjectProject::sequenceFolderBesideFile() const
{
    if (!m_config || inputType() != 3 || fileName().isEmpty() || QDir::isAbsolutePath(m_config->basePath()))
        return QString();
    return QDir::cleanPath(basePath(true));
}

void WzObjectProject::rebaseNamesTo(const QString &fileName)
{
    // Skins named beside the project stay where they are, as the images do: their names follow.
    const QList<QPair<RtvConfigObjectOutputHtmlCss *, QString>> skins = skinsBesideProject();
    const QString sequenceFolder = sequenceFolderBesideFile();
    const bool images = inputType() == 0;
    if (images) {
        for (const WzObjectImageSPtr &cell : std::as_const(m_imageList)) {
            if (!cell->fileName().isEmpty())
                cell->setFileName(expandFilename(cell->fileName(), true));
        }
    }
    const QString base = basePath(true);
    const QFileInfo target(fileName);
    const QString r = target.dir().relativeFilePath(base + target.fileName());
    setBasePath(r.startsWith(QLatin1String("../..")) ? base : QFileInfo(r).path());
    setFileName(fileName);
    if (images) {
        for (const WzObjectImageSPtr &cell : std::as_const(m_imageList)) {
            if (!cell->fileName().isEmpty())
                cell->setFileName(relativePath(cell->fileName()));
        }
    }
    for (const auto &[output, file] : skins)
        output->setSkinFile(skinNameBesideProject(file));
    if (!sequenceFolder.isEmpty()) {
        const QString relative = target.dir().relativeFilePath(sequenceFolder);
        m_config->setBasePath(relative.startsWith(QLatin1String("../..")) ? sequenceFolder : relative);
    }
}

void WzObjectProject::restoreFileNames(const FileNames &names)
{
    setFileName(names.fileName);
    setBasePathField(names.basePath);
    if (m_config && m_config->basePath() != names.sequenceFolder)
        m_config->setBasePath(names.sequenceFolder);
    for (qsizetype i = 0; i < m_imageList.size() && i < names.images.size(); ++i)
        m_imageList.at(i)->setFileName(names.images.at(i));
    for (const auto &[output, name] : names.skins)
        output->setSkinFile(name);
    writeImagesToConfig();
}

int WzObjectProject::save(const QString &fileName, const WzProgressSPtr &)
{
    writeElementsToConfig();
    const FileNames previous = fileNames();
    if (!fileName.isEmpty())
        rebaseNamesTo(fileName);
    QString written;
    const int result = writeProjectFile(this->fileName(), &written);
    if (result != 0) {
        // Nothing changes when the file could not be written: the project still belongs where
        // it was, with the names it had and what the user chose for it.
        const WzChosenFiles kept = choices();
        restoreFileNames(previous);
        setChoices(kept);
        return result;
    }
    m_diskFile->setKnownFile(this->fileName());
    // Saved under another name, the file it was read from keeps its own choices.
    choices().documentWritten(written.toUtf8(), this->fileName(),
                              previous.fileName.isEmpty() || this->fileName() == previous.fileName);
    if (!fileName.isEmpty() && fileName != previous.fileName) {
        emit savedAs(previous.fileName);
        emit basePathChanged();
    }
    // The document as written: a second pass over thousands of hotspots would double the save.
    setSavedText(written);
    return 0;
}

int WzObjectProject::writeCopy(const QString &fileName)
{
    // The elements live outside the document until a save writes them into it.
    writeElementsToConfig();
    // The copy names the photographs and skins from its own folder, as a save there would; the
    // project keeps its names.
    const FileNames own = fileNames();
    rebaseNamesTo(fileName);
    const int result = writeProjectFile(fileName);
    restoreFileNames(own);
    return result;
}

void WzObjectProject::becomeUntitled()
{
    if (!fileName().isEmpty()) {
        // Names read from the file's folder keep naming the files they named there.
        if (inputType() == 0) {
            for (const WzObjectImageSPtr &cell : std::as_const(m_imageList)) {
                if (!cell->fileName().isEmpty())
                    cell->setFileName(expandFilename(cell->fileName(), true));
            }
        }
        for (const auto &[output, file] : skinsBesideProject())
            output->setSkinFile(file);
        if (const QString sequenceFolder = sequenceFolderBesideFile(); !sequenceFolder.isEmpty())
            m_config->setBasePath(sequenceFolder);
    }
    setFileName(QString());
    // A new document: what was chosen for the one it came from is not chosen for it.
    setChoices(WzChosenFiles());
    writeImagesToConfig();
}

bool WzObjectProject::isFileChangedOnDisk()
{
    return !fileName().isEmpty() && m_diskFile->fileName() == fileName() && m_diskFile->isChangedOnDisk();
}

QList<QPair<RtvConfigObjectOutputHtmlCss *, QString>> WzObjectProject::skinsBesideProject() const
{
    QList<QPair<RtvConfigObjectOutputHtmlCss *, QString>> skins;
    if (!m_config)
        return skins;
    for (RtvConfigObjectOutputPlayer *item : m_config->output()->outputs()) {
        auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(item);
        if (!output)
            continue;
        const QString file = skinFileBesideProject(output->skinFile());
        if (!file.isEmpty())
            skins.append({output, file});
    }
    return skins;
}

QString WzObjectProject::skinFileBesideProject(const QString &name) const
{
    QString file = name;
    file.replace(QLatin1String("$d\\"), QLatin1String("$d/"));
    if (!file.startsWith(QLatin1String("$d/")))
        return QString();
    return QDir::cleanPath(expandPlaceholders(file));
}

QString WzObjectProject::skinNameBesideProject(const QString &file) const
{
    const QString relative = relativePath(file);
    return QFileInfo(relative).isRelative() ? QStringLiteral("$d/") + relative : file;
}

int WzObjectProject::writeProjectFile(const QString &fileName, QString *writtenText)
{
    writeImagesToConfig();
    QDomElement root = document().documentElement();
    const bool hadRev = root.hasAttribute(QStringLiteral("rev"));
    const bool hadVersion = root.hasAttribute(QStringLiteral("version"));
    const QString oldRev = root.attribute(QStringLiteral("rev"));
    const QString oldVersion = root.attribute(QStringLiteral("version"));
    root.setAttribute(QStringLiteral("rev"), WzProjectHost::instance()->buildNumber());
    root.setAttribute(QStringLiteral("version"), QCoreApplication::applicationVersion());
    // Where the user saves it; the file is replaced only once it is written whole.
    QString reason;
    const QString text = documentText();
    // file-gate: the project file the user opened or saves, and whether a name it holds lies in its own folder
    if (!writeChosenFile(fileName, text.toUtf8(), &reason)) {
        // The old file stays as it was; so does the document.
        if (hadRev)
            root.setAttribute(QStringLiteral("rev"), oldRev);
        else
            root.removeAttribute(QStringLiteral("rev"));
        if (hadVersion)
            root.setAttribute(QStringLiteral("version"), oldVersion);
        else
            root.removeAttribute(QStringLiteral("version"));
        // Why the system refused, in its own words (a read-only folder, a full disk).
        WzProjectHost::instance()->warning(tr("Warning"),
                                           tr("The project could not be saved as '%1'.\n%2").arg(fileName, reason));
        return -1;
    }
    if (writtenText)
        *writtenText = text;
    return 0;
}

void WzObjectProject::writeImagesToConfig()
{
    if (!m_config)
        return;
    RtvConfigObjectInput *input = m_config->input();
    input->setColumns(m_columns);
    input->setRows(m_rows);
    input->setStates(m_states);
    input->setAnimations(m_animations);
    RtvConfigObjectInputImages *images = input->inputImages();
    // Asking isModified rewrites the list each time: delete the removed wrappers, which would
    // otherwise pile up as children of the list.
    const QList<RtvConfigObjectInputImage *> oldImages = images->images();
    images->removeAllImages();
    qDeleteAll(oldImages);
    if (inputType() != 0)
        return;
    const bool relative = !fileName().isEmpty();
    for (int a = 0; a < m_animations; ++a) {
        for (int s = 0; s < m_states; ++s) {
            for (int r = 0; r < m_rows; ++r) {
                for (int c = 0; c < m_columns; ++c) {
                    RtvConfigObjectInputImage *node = images->addImage();
                    node->setOrderId(QStringLiteral("%1,%2,%3,%4").arg(c).arg(r).arg(s).arg(a));
                    const QString name = image(c, r, s, a)->fileName();
                    node->setFilename(relative && !name.isEmpty() ? relativePath(name) : name);
                }
            }
        }
    }
}

void WzObjectProject::markSaved()
{
    writeImagesToConfig();
    WzProject::markSaved();
}

bool WzObjectProject::isModified()
{
    writeImagesToConfig();
    return WzProject::isModified();
}

QDir projectTemplateDir()
{
    const QString configured =
        QSettings().value(QStringLiteral("General/%1").arg(QStringLiteral("template/dir"))).toString();
    if (!configured.isEmpty())
        return QDir(configured);
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Templates")});
}
