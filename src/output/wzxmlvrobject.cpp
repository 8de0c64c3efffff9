/*
 * Exports an object-movie project: builds the player's XML configuration and drives the writing of
 * skin, images, player, assets and file list. run() drops the results of the previous run, checks
 * what can refuse the export, settles the window and tile sizes, and only then starts the steps
 * that write. Trouble goes through addError, and a non-empty error list both holds back the later
 * steps and decides the return code. Missing and unreadable images are gathered apart from the
 * errors, so they are told at the end without stopping the steps. The section builders share
 * m_document and read the sizes run() has computed, so they depend on run() having set them.
 */
#include "output/wzxmlvrobject.h"

#include "base/rotavistaversion.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "config/wzxmltext.h"
#include "output/exporttext.h"
#include "output/template/wzoutputplace.h"
#include "output/wzassetcopy.h"
#include "skin/skin.h"
#include "translations/wztranslationlosses.h"
#include "translations/wztranslationsprocessor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomImplementation>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

// QColor::name() gives "#rrggbb" without the alpha channel, so pure red turns from "#ff0000" into
// "0xff0000" and a colour's transparency does not reach the player.
QString playerColor(const QColor &color)
{
    return color.name().replace(QLatin1Char('#'), QLatin1String("0x"));
}

// Both pointers may be null: run() stops with an error when there is no configuration, and the
// template values are filled in only when a map was given.
WzXmlVrObject::WzXmlVrObject(const WzObjectProjectSPtr &project, RtvConfigObjectOutputHtmlCss *config,
                             QMap<QString, QVariant> *values)
    : WzXmlCommon(project)
    , outputConfig(config)
    , templateValues(values)
{
}

WzXmlVrObject::~WzXmlVrObject() = default;

// The list is also run()'s failure flag: one message appended here keeps the steps after it from
// starting and makes the run return 2, so text that should not stop the export belongs in
// addWarning.
void WzXmlVrObject::addError(const QString &message)
{
    m_errors.append(message);
}

// Empty when the project is closed, no output is configured or no name is stored. run() refuses to
// start on an empty result, and outputRoot() depends on the same test.
QString WzXmlVrObject::configurationFileName() const
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !outputConfig || outputConfig->filename().isEmpty())
        return {};
    return project->expandFilename(outputConfig->filename(), true);
}

// Empty when the project or the output configuration is gone. run() looks at this folder only when
// HTML output is enabled and the name is not empty.
QString WzXmlVrObject::htmlFileName() const
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !outputConfig)
        return {};
    return project->expandFilename(outputConfig->html()->filename(), true);
}

QString WzXmlVrObject::outputRoot() const
{
    // The folder of the configuration file is the boundary for the files written. An empty string
    // must not be returned here, since the base class takes an empty root to mean no confinement.
    const QString file = configurationFileName();
    // No configuration file, no folder to write into: nothing lies inside the root.
    if (file.isEmpty())
        return QStringLiteral("/\x01no-output-folder");
    return QFileInfo(file).absoluteDir().absolutePath();
}

// Placeholders are expanded before the path is resolved, so they may stand for folders too. With
// the configuration at "/out/movie.xml", "images/a.jpg" becomes "/out/images/a.jpg"; a path that
// is already absolute comes back as it is.
QString WzXmlVrObject::outputPath(const QString &relative)
{
    const WzObjectProjectSPtr project = projectRef();
    const QString expanded = project ? project->expandPlaceholders(relative) : relative;
    return QFileInfo(configurationFileName()).absoluteDir().absoluteFilePath(expanded);
}

// Works like outputPath() but starts from the folder of the HTML page, which may differ from the
// folder of the configuration file.
QString WzXmlVrObject::htmlOutputPath(const QString &relative)
{
    const WzObjectProjectSPtr project = projectRef();
    const QString expanded = project ? project->expandPlaceholders(relative) : relative;
    return QFileInfo(htmlFileName()).absoluteDir().absoluteFilePath(expanded);
}

// An edge below 30 pixels is taken as unset and replaced by 512: a stored 29 gives 512, a stored
// 30 stays 30. The configuration must get the edge from here and not from the stored value, or the
// player's grid would not match the tiles.
int WzXmlVrObject::levelTileSize() const
{
    const int stored = outputConfig ? outputConfig->levelTileSize() : 510;
    return stored < 30 ? 512 : stored;
}

// Needs the translations to be loaded already. Project and skin are told separately; in each, the
// losses in "named" get a message of their own and the rest are only counted in "more", which
// keeps the list of warnings short.
void WzXmlVrObject::nameLeftOutOfTranslations()
{
    const TranslationLosses project = translationLosses(m_translations->projectTranslations());
    for (const TranslationLoss &loss : project.named)
        nameLeftOut(loss.parts, exportText("the translation into '%1' of '%2'").arg(loss.source, loss.message));
    if (project.more > 0)
        addWarning(
            exportText("The page leaves out parts of %1 more of the project's translated texts.").arg(project.more));
    const TranslationLosses skin = translationLosses(m_translations->skinTranslations());
    for (const TranslationLoss &loss : skin.named)
        nameLeftOut(loss.parts, exportText("the skin's translation into '%1' of '%2'").arg(loss.source, loss.message));
    if (skin.more > 0)
        addWarning(exportText("The page leaves out parts of %1 more of the skin's translated texts.").arg(skin.more));
}

// Returns 0 on success, 2 when the export was refused or a step failed, 3 when it was canceled,
// and ImagesMissing when the steps went through but some images were missing or unreadable.
int WzXmlVrObject::run(const WzProgressSPtr &progress)
{
    // A nested call must not go on: it would clear the document and the lists the outer run is
    // still filling. It returns without adding an error, because the error list belongs to the
    // outer run.
    if (m_running)
        return 2;
    m_running = true;
    // Resets the flag on every way out of the function, the many early returns included. Without
    // it, one refused export would block all later ones on this object.
    struct Done
    {
        bool &running;
        ~Done() { running = false; }
    } done{m_running};
    // The lists are emptied before the first check that can fail, so an early return reports the
    // errors of this run and none left over from the last.
    m_document = QDomDocument();
    m_errors.clear();
    m_warnings.clear();
    m_missingImages.clear();
    m_unreadableImages.clear();
    m_canceled = false;
    m_untoldPhotographFolders.clear();
    m_madeFrom.clear();
    m_tilesWritten.clear();
    m_sourcesRead.clear();
    // This Qt setting holds for the whole process. It makes the DOM drop characters that XML does
    // not allow, so that a stray control character in a title or a comment cannot make the
    // configuration unreadable.
    QDomImplementation::setInvalidDataPolicy(QDomImplementation::DropInvalidChars);
    const WzObjectProjectSPtr project = projectRef();
    // Later code uses outputConfig and project->config() without testing them again, so this check
    // has to stay ahead of everything below.
    if (!project || !project->config() || !outputConfig) {
        addError(exportText("The project is no longer open."));
        return 2;
    }
    if (configurationFileName().isEmpty()) {
        addError(exportText("The output has no file name for its player configuration."));
        return 2;
    }
    // Must come before nameLeftOutOfTranslations(), which reads the loaded texts, and before
    // writeConfiguration(), which adds the translations to the document.
    m_translations->loadTranslations(outputConfig);
    for (const QString &warning : m_translations->warnings())
        addWarning(warning);
    nameLeftOutOfTranslations();

    windowWidth = outputConfig->windowWidth();
    windowHeight = outputConfig->windowHeight();
    // The size also bounds the tiles further down. With the aspect ratio kept, an image of 4000 ×
    // 2000 in a window 1000 wide gives a height of 2000 * 1000 / 4000 = 500; one of 4000 × 2 would
    // divide down to 0 and is raised to 1. The product is taken in 64 bits so that large sides do
    // not overflow it.
    const QSize imageSize = outputImageSize();
    // Without images there is no aspect ratio: the stored sizes stay.
    const bool haveSize = imageSize.width() > 0 && imageSize.height() > 0;
    // A narrow window keeps a row of pixels, however flat the pictures: its height as the panel
    // shows it.
    if (outputConfig->keepWindowAspectRatio() && haveSize && windowWidth >= 1)
        windowHeight = int(std::max<qint64>(1, qint64(imageSize.height()) * windowWidth / imageSize.width()));
    // Tested after the aspect ratio was applied, because the computed height can leave the range
    // even when the stored one was inside it.
    if (windowWidth < 1 || windowWidth > maxWindowSize || windowHeight < 1 || windowHeight > maxWindowSize) {
        addError(exportText("The window size %1 × %2 cannot be exported: each side must be between 1 and %3 pixels.")
                     .arg(windowWidth)
                     .arg(windowHeight)
                     .arg(maxWindowSize));
        return 2;
    }
    // A folder that cannot be written is told at once, with the system's reason, before any
    // image is worked through.
    QStringList folders{QFileInfo(configurationFileName()).absolutePath()};
    if (outputConfig->html()->enabled() && !htmlFileName().isEmpty())
        folders << QFileInfo(htmlFileName()).absolutePath();
    // All folders are tested in this loop before the next one makes any, so a refused HTML folder
    // does not leave a freshly made configuration folder behind.
    for (const QString &folder : std::as_const(folders)) {
        if (const QString refused = refusedOutputFolder(*project, folder); !refused.isEmpty()) {
            addError(refused);
            return 2;
        }
    }
    for (const QString &folder : std::as_const(folders)) {
        QString reason;
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (!makeWritableFolder(folder, &reason, journal)) {
            addError(exportText("The output folder cannot be written: %1").arg(reason));
            return 2;
        }
    }

    // Assets that may not be published stop the run before anything is written.
    if (!assetsMayBePublished(outputConfig->assets()) || !photographsMayBePublished())
        return 2;

    // Tile size of one image. In automatic mode it is the window at its largest zoom, but no
    // larger than the image: a window of 800 × 600 with zoom 2.5 asks for 2000 × 1500, and an
    // image of 1600 × 1200 limits that to 1600 × 1200. With a fixed width only the height is
    // derived: width 1000 from an image of 4000 × 3000 gives 3000 * 1000 / 4000 = 750.
    tileWidth = windowWidth;
    tileHeight = windowHeight;
    RtvConfigObjectControl *control = project->config()->control();
    if (outputConfig->tileWidthAuto() || outputConfig->tileWidth() <= 0) {
        if (control->allowZoom()) {
            const double zoom = control->zoomMax();
            tileWidth = int(std::floor(tileWidth * zoom));
            tileHeight = int(std::floor(tileHeight * zoom));
        }
        // Enlarging beyond the image's own pixels would add bytes and no detail, so the image's
        // size is taken for both sides.
        if (haveSize && imageSize.width() < tileWidth) {
            tileWidth = imageSize.width();
            tileHeight = imageSize.height();
        }
    } else {
        tileWidth = outputConfig->tileWidth();
        tileHeight = haveSize ? int(qint64(imageSize.height()) * tileWidth / imageSize.width()) : windowHeight;
    }

    // Each step runs only when the ones before went through: the first failure is the one told.
    const auto failed = [this] { return !m_errors.isEmpty(); };
    writeSkin(progress);
    // The root is attached even when the skin has already failed, so the comment, the file list
    // and the document text below have an element to work with in every case.
    QDomElement root = m_document.createElement(QStringLiteral("vrobject"));
    m_document.appendChild(root);
    if (!failed())
        writeConfiguration(root);
    if (!failed())
        writeImages(progress);

    const QString comment = QStringLiteral(" %1, object movie configuration,").arg(productVersionString())
                            + QStringLiteral("created %1  ").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    // Goes in front of the sections written earlier. When the configuration step was skipped,
    // firstChild() is null and the comment simply becomes the first child.
    root.insertBefore(m_document.createComment(comment), root.firstChild());

    if (!failed() && !m_canceled)
        writePlayer();
    if (!failed() && !m_canceled)
        writeAssets();
    // Runs after a failure or a cancel as well, so the configuration's list is brought up to date
    // with what m_fileList holds at that point.
    writeFileList();

    // The XML declaration is put in front as text, since run() adds none to the document itself.
    m_documentText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + orderedXmlText(m_document, 2);
    if (templateValues) {
        templateValues->insert(QStringLiteral("_wz_object"), m_documentText);
        externalStyleSheets.removeDuplicates();
        externalScripts.removeDuplicates();
        templateValues->insert(QStringLiteral("_wz_external_css"), externalStyleSheets);
        templateValues->insert(QStringLiteral("_wz_external_js"), externalScripts);
    }
    // Cancel is tested before the errors, so a canceled run returns 3 even when a step also
    // reported an error.
    if (m_canceled)
        return 3;
    if (failed())
        return 2;
    // Reached only when no step failed. addImageErrors() fills the error list itself, so calling
    // it before the failed() test would turn every run with a missing image into a 2.
    if (!m_missingImages.isEmpty() || !m_unreadableImages.isEmpty()) {
        addImageErrors();
        return ImagesMissing;
    }
    return 0;
}

// Expects run() to have settled the window and tile sizes and loaded the translations, as the
// sections take them from the members. Each builder appends its own element to root, so the order
// of the calls is the order in the file.
void WzXmlVrObject::writeConfiguration(QDomElement root)
{
    addCustomPropertyDefinitions(root);
    addInput(root);
    addControl(root);
    addView(root);
    addAutorotate(root);
    addUserData(root);
    addHotspots(root);
    addTranslations(root);
}

void WzXmlVrObject::writeFileList()
{
    // The templates get paths relative to the configuration's folder, while the output
    // configuration gets the list as it stands. With "/out" as base, "/out/images/a.jpg" becomes
    // "images/a.jpg" and "/site/index.html" becomes "../site/index.html".
    const QDir base = QFileInfo(configurationFileName()).absoluteDir();
    QStringList relative;
    for (const QString &file : m_fileList.files())
        relative.append(base.relativeFilePath(file));
    if (outputConfig)
        outputConfig->fileList().copyFrom(m_fileList);
    if (templateValues)
        templateValues->insert(QStringLiteral("_wz_filelist"), relative);
}

// When no image gives a size, the result is a default QSize with -1 on both sides, which is why
// callers test for a width above 0 before they divide by it or write a height.
QSize WzXmlVrObject::outputImageSize() const
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return {};
    const QSize size = project->readImageSize(true);
    if (size.isValid())
        return size;
    // The first image is missing: the first one there is gives the size.
    for (const WzObjectImageSPtr &image : project->imageList()) {
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (image->isEmpty() || !QFileInfo(image->absoluteFileName()).isFile())
            continue;
        // A stored width below 10 is taken as not known yet. Updating the thumbnail is expected to
        // fill in the size, which is then read again; an image still without one is passed over
        // for the next.
        if (image->size().width() < 10)
            image->updateThumbnail(WzProgressSPtr());
        if (image->size().width() > 10)
            return image->size();
    }
    return {};
}

// An image with a file is told by its path. One without a file can only be told by its position,
// counted from 0 as in the project.
void WzXmlVrObject::noteMissingImage(const WzObjectImageSPtr &image, int column, int row, int state)
{
    const QString name = image && !image->isEmpty() ? image->absoluteFileName() : QString();
    m_missingImages.append(name.isEmpty()
                               ? exportText("column %1, row %2, state %3 (no file set)").arg(column).arg(row).arg(state)
                               : QStringLiteral("'%1'").arg(QDir::toNativeSeparators(name)));
}

void WzXmlVrObject::noteUnreadableImage(const QString &reason)
{
    m_unreadableImages.append(reason);
}

// Only a warning: the image was written in part, so the run may still succeed.
void WzXmlVrObject::noteDamagedImage(const QString &warning)
{
    addWarning(exportText("An image was written as far as its file could be read: %1").arg(warning));
}

QString WzXmlVrObject::listedNames(const QStringList &names)
{
    // With n names above the limit, the limit's worth is shown and followed by "and n more". A
    // project with hundreds of missing images thus still gives a readable message.
    QStringList shown = names.mid(0, maxListedNames);
    if (names.size() > maxListedNames)
        shown << exportText("and %1 more").arg(names.size() - maxListedNames);
    return shown.join(QStringLiteral(", "));
}

// Decides by kind of source: hidden photographs the user did not choose stop the export with an
// error, while those outside the project folder or with further hard links are allowed and only
// noted. Must run before any image is written.
bool WzXmlVrObject::photographsMayBePublished()
{
    const WzObjectProjectSPtr project = projectRef();
    // A project never saved holds only what was added to it in this session.
    if (!project || project->fileName().isEmpty())
        return true;
    QStringList files;
    // A photograph used at several positions is classed and counted once. Files that do not exist
    // are left out here, since nothing of them can be published.
    QSet<QString> seen;
    for (const WzObjectImageSPtr &image : project->imageList()) {
        const QString file = image->isEmpty() ? QString() : image->absoluteFileName();
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (!file.isEmpty() && QFileInfo::exists(file) && !seen.contains(file)) {
            seen.insert(file);
            files << file;
        }
    }
    const QString projectFolder = QFileInfo(project->fileName()).absolutePath();
    const WzPhotographSources sources = photographSources(files, projectFolder, project->choices());
    const auto quoted = [](const QStringList &paths) {
        QStringList names;
        for (const QString &path : paths)
            names << QStringLiteral("'%1'").arg(QDir::toNativeSeparators(path));
        return listedNames(names);
    };
    // Tested before the notes below, so a refused export does not list photographs as published.
    if (!sources.hidden.isEmpty()) {
        addError(QCoreApplication::translate("Export",
                                             "%n photograph(s) hidden or in a hidden folder, not chosen by you: %1. "
                                             "Add them to the project again to publish them.",
                                             nullptr, int(sources.hidden.size()))
                     .arg(quoted(sources.hidden)));
        return false;
    }
    // Told once for each folder they come from, not at every export.
    m_untoldPhotographFolders = ::untoldPhotographFolders(project->choices(), sources.outside + sources.linked);
    // When every folder has been told before, neither note is written. When even one is new, the
    // notes list all photographs from outside and all linked ones, not just those of the new
    // folder.
    if (m_untoldPhotographFolders.isEmpty())
        return true;
    if (!sources.outside.isEmpty()) {
        notePublished(QCoreApplication::translate("Export",
                                                  "Published %n photograph(s) from outside the project folder '%2': %1",
                                                  nullptr, int(sources.outside.size()))
                          .arg(quoted(sources.outside), QDir::toNativeSeparators(projectFolder)));
    }
    if (!sources.linked.isEmpty()) {
        notePublished(QCoreApplication::translate("Export",
                                                  "Published %n photograph(s) with other names (hard links), which "
                                                  "may lie outside the project folder '%2': %1",
                                                  nullptr, int(sources.linked.size()))
                          .arg(quoted(sources.linked), QDir::toNativeSeparators(projectFolder)));
    }
    return true;
}

// Puts the gathered image troubles into the error list. Because that list is the failure flag,
// run() calls this only after its last step.
void WzXmlVrObject::addImageErrors()
{
    if (!m_missingImages.isEmpty()) {
        addError(QCoreApplication::translate("Export", "%n image file(s) not found: %1", nullptr,
                                             int(m_missingImages.size()))
                     .arg(listedNames(m_missingImages)));
    }
    if (m_unreadableImages.isEmpty())
        return;
    // The reasons on lines of their own: each names its file.
    addError(QCoreApplication::translate("Export", "%n image(s) could not be read:", nullptr,
                                         int(m_unreadableImages.size())));
    for (const QString &reason : std::as_const(m_unreadableImages))
        addError(reason);
}

// Notes every gap in the project without aliases. The guard keeps the divisions below from
// dividing by zero.
void WzXmlVrObject::noteAllMissingImages()
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || project->columns() < 1 || project->rows() < 1)
        return;
    const int perState = project->columns() * project->rows();
    for (const auto &[index, replacement] : missingImages(false)) {
        Q_UNUSED(replacement);
        // Undoes the index built in missingImages(). With 36 columns and 3 rows, index 150 gives
        // column 150 % 36 = 6, row (150 % 108) / 36 = 1 and state 150 / 108 = 1; back again, 6 +
        // 36 * (1 + 3 * 1) = 150.
        const int column = index % project->columns();
        const int row = index % perState / project->columns();
        const int state = index / perState;
        noteMissingImage(project->image(column, row, state, 0), column, row, state);
    }
}

QList<QPair<int, int>> WzXmlVrObject::missingImages(bool withAliases)
{
    QList<QPair<int, int>> missing;
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return missing;
    // Holds the nearest image found before the current position and is not reset between rows or
    // states, so a gap at the start of a row takes the last image of the row before. With 0 and 1
    // present and 2 and 3 missing, the result is (2, 1) and (3, 1); a gap at 0 has nothing before
    // it and gets -1.
    int lastFound = -1;
    for (int state = 0; state < project->states(); ++state) {
        for (int row = 0; row < project->rows(); ++row) {
            for (int column = 0; column < project->columns(); ++column) {
                const WzObjectImageSPtr image = project->image(column, row, state, 0);
                const int index = column + project->columns() * (row + project->rows() * state);
                // file-gate: the project's photographs, which the image engine opens by name once the gate found a
                // regular file there (named when outside the project's folder)
                if (image && !image->isEmpty() && QFileInfo(image->absoluteFileName()).isFile())
                    lastFound = index;
                else
                    missing.append({index, withAliases ? lastFound : -1});
            }
        }
    }
    return missing;
}

QDomElement WzXmlVrObject::addInput(QDomElement parent)
{
    // QDomElement is a handle to a shared node, so attributes set after appendChild() still reach
    // the document. When the project is gone, the empty element stays in place.
    QDomElement input = m_document.createElement(QStringLiteral("input"));
    parent.appendChild(input);
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return input;
    RtvConfigObjectOutputHtmlCss *out = outputConfig;
    input.setAttribute(QStringLiteral("columns"), project->columns());
    input.setAttribute(QStringLiteral("rows"), project->rows());
    input.setAttribute(QStringLiteral("states"), project->states());
    input.setAttribute(QStringLiteral("windowwidth"), windowWidth);
    input.setAttribute(QStringLiteral("windowheight"), windowHeight);
    if (hasImagePath()) {
        input.setAttribute(QStringLiteral("fileextension"),
                           out->imageFormat() == 1 ? QStringLiteral("jpg") : QStringLiteral("png"));
        input.setAttribute(QStringLiteral("imagepath"), project->expandPlaceholders(out->imagePath()));
    }
    input.setAttribute(QStringLiteral("preload"), out->preloadImages() ? 1 : 0);
    // The switch and the resolution are folded into one number, where 0 means no preview: a
    // resolution that is stored but switched off is written as 0.
    input.setAttribute(QStringLiteral("preview"),
                       out->preview() != 0 && out->previewResolution() > 0 ? out->previewResolution() : 0);

    // With level tiles, width and height come from the first level and each level gets an element
    // of its own; without them, they are the tile size run() computed. The levels are sorted
    // before computeLevels() because the order matters: the first stands for the image size and
    // the last is the one preloaded.
    if (out->levelTileEnabled()) {
        out->sortLevelTiles();
        const QList<QSize> levels = computeLevels();
        // Without a readable image there is no ratio to derive heights from, so the height
        // attributes are left out and the widths stand alone.
        const bool haveWidth = outputImageSize().width() > 0;
        if (!levels.isEmpty()) {
            input.setAttribute(QStringLiteral("width"), levels.first().width());
            if (haveWidth)
                input.setAttribute(QStringLiteral("height"), levels.first().height());
        }
        // The tile edge the tiles on disk are cut with, so that the player's grid matches.
        input.setAttribute(QStringLiteral("leveltilesize"), levelTileSize());
        input.setAttribute(QStringLiteral("levelbias"), out->levelSwitchBias());
        input.setAttribute(QStringLiteral("overlap"), out->levelTileOverlap() ? 1 : 0);
        input.setAttribute(QStringLiteral("leveltileurl"), project->expandPlaceholders(out->levelTileFilename()));
        input.setAttribute(QStringLiteral("levelmemraw"), out->levelMemRaw());
        input.setAttribute(QStringLiteral("levelmembmp"), out->levelMemBmp());
        input.setAttribute(QStringLiteral("levelqueueraw"), out->levelQueueRaw());
        input.setAttribute(QStringLiteral("levelqueuebmp"), out->levelQueueBmp());
        for (int i = 0; i < levels.size(); ++i) {
            QDomElement level = m_document.createElement(QStringLiteral("level"));
            level.setAttribute(QStringLiteral("width"), levels.at(i).width());
            if (haveWidth)
                level.setAttribute(QStringLiteral("height"), levels.at(i).height());
            // Only the last level is marked for preloading: of three levels, 0 and 1 get 0 and
            // level 2 gets 1.
            level.setAttribute(QStringLiteral("preload"), i == levels.size() - 1 ? 1 : 0);
            input.appendChild(level);
        }
    } else {
        input.setAttribute(QStringLiteral("width"), tileWidth);
        input.setAttribute(QStringLiteral("height"), tileHeight);
    }

    if (out->repeatLastImage()) {
        QDomElement aliases = m_document.createElement(QStringLiteral("aliases"));
        const auto position = [&](int index) {
            const int column = index % project->columns();
            const int row = (index / project->columns()) % project->rows();
            const int state = index / (project->columns() * project->rows());
            return QStringLiteral("%1.%2.%3.%4").arg(column).arg(row).arg(state).arg(0);
        };
        for (const auto &[index, replacement] : missingImages(true)) {
            // Nothing was found before this position, so there is no image to repeat and no alias
            // is written.
            if (replacement < 0)
                continue;
            QDomElement alias = m_document.createElement(QStringLiteral("alias"));
            alias.setAttribute(QStringLiteral("id"), position(index));
            alias.setAttribute(QStringLiteral("replace"), position(replacement));
            aliases.appendChild(alias);
        }
        // The element is attached only once it has content, so a complete project gets no empty
        // "aliases" section.
        if (aliases.hasChildNodes())
            input.appendChild(aliases);
    }
    return input;
}

QDomElement WzXmlVrObject::addControl(QDomElement parent)
{
    QDomElement element = m_document.createElement(QStringLiteral("control"));
    parent.appendChild(element);
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return element;
    const RtvConfigObjectControl *control = project->config()->control();
    const RtvConfigObjectOutputHtmlCss *out = outputConfig;
    // Writes a switch as 1 or 0, the form used for the on/off attributes throughout this
    // configuration.
    const auto flag = [&](const char *name, bool value) { element.setAttribute(QLatin1String(name), value ? 1 : 0); };
    flag("wrapx", control->wrapHorizontal());
    flag("wrapy", control->wrapVertical());
    flag("revx", control->reverseHorizontal());
    flag("revy", control->reverseVertical());
    flag("swapxy", control->swapVerticalHorizontal());
    // grabber 1, joystick 2, absolute 3.
    static const int controllers[] = {1, 3, 2};
    // The project and the player number the controllers differently, so the table translates: 0
    // stays 1, 1 becomes 3 and 2 stays 2 in the player's numbering. A stored type outside 0 to 2
    // must not index the table and falls back to 1, the grabber.
    const int type = control->controlType();
    element.setAttribute(QStringLiteral("controller"), type >= 0 && type < 3 ? controllers[type] : 1);
    element.setAttribute(QStringLiteral("sensitivity"), out->sensitivity());
    flag("simulatemass", out->massSimulation());
    flag("lockedmouse", out->locked());
    flag("lockedkeyboard", out->keyboardLocked());
    flag("lockedwheel", out->lockedWheel());
    flag("invertwheel", out->invertWheel());
    flag("trapwheel", out->trapWheel());
    element.setAttribute(QStringLiteral("speedwheel"), double(out->speedWheel()));
    flag("automovemode", control->autoMoveMode());
    flag("dblclickfullscreen", out->dblclickFullscreen());
    flag("contextfullscreen", out->fullscreenContext());
    flag("hideabout", out->hideAboutBox());
    for (const RtvConfigObjectOutputMenuLink *link : out->menuLinks()) {
        QDomElement menuLink = m_document.createElement(QStringLiteral("menulink"));
        menuLink.setAttribute(QStringLiteral("text"), link->text());
        menuLink.setAttribute(QStringLiteral("url"), linkField(link->url(), link->text()));
        element.appendChild(menuLink);
    }
    return element;
}

QDomElement WzXmlVrObject::addView(QDomElement parent)
{
    QDomElement view = m_document.createElement(QStringLiteral("view"));
    parent.appendChild(view);
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return view;
    const RtvConfigObjectControl *control = project->config()->control();
    // Positions count from 0, so with 36 columns the last valid start is 35 and a stored 36 goes
    // back to 0. This happens when the project has shrunk since the start was chosen. The adjusted
    // values are kept in the members as well as written out.
    startColumn = control->startColumn() >= project->columns() ? 0 : control->startColumn();
    startRow = control->startRow() >= project->rows() ? 0 : control->startRow();
    startState = control->startState() >= project->states() ? 0 : control->startState();
    QDomElement start = m_document.createElement(QStringLiteral("start"));
    start.setAttribute(QStringLiteral("column"), startColumn);
    start.setAttribute(QStringLiteral("row"), startRow);
    start.setAttribute(QStringLiteral("state"), startState);
    view.appendChild(start);

    QDomElement zoom = m_document.createElement(QStringLiteral("zoom"));
    if (control->allowZoom()) {
        zoom.setAttribute(QStringLiteral("min"), 1);
        zoom.setAttribute(QStringLiteral("default"), control->zoomDefault());
        // The upper limit is given either as a factor or in pixels, and just the attribute that
        // fits the chosen unit is written.
        if (control->zoomMaxUnit() == 0)
            zoom.setAttribute(QStringLiteral("max"), control->zoomMax());
        else
            zoom.setAttribute(QStringLiteral("maxpixel"), control->zoomMaxPixels());
        zoom.setAttribute(QStringLiteral("centerx"), control->centerX());
        zoom.setAttribute(QStringLiteral("centery"), control->centerY());
    } else {
        // Zoom that is not allowed is expressed as a range from 1 to 1, which leaves the player
        // nothing to zoom.
        zoom.setAttribute(QStringLiteral("min"), 1);
        zoom.setAttribute(QStringLiteral("default"), 1);
        zoom.setAttribute(QStringLiteral("max"), 1);
    }
    view.appendChild(zoom);

    QDomElement limits = m_document.createElement(QStringLiteral("limits"));
    limits.setAttribute(QStringLiteral("panmin"), control->panMin());
    limits.setAttribute(QStringLiteral("panmax"), control->panMax());
    limits.setAttribute(QStringLiteral("tiltmin"), control->tiltMin());
    limits.setAttribute(QStringLiteral("tiltmax"), control->tiltMax());
    view.appendChild(limits);

    QDomElement viewer = m_document.createElement(QStringLiteral("viewer"));
    viewer.setAttribute(QStringLiteral("background"), outputConfig->background() ? 1 : 0);
    viewer.setAttribute(QStringLiteral("backgroundcolor"), playerColor(outputConfig->backgroundColor()));
    const int scaling = outputConfig->imageScaling();
    // A stored scaling outside 0 to 4 is written as 1, so that the player gets a value from the
    // accepted range.
    viewer.setAttribute(QStringLiteral("imagescaling"), scaling >= 0 && scaling <= 4 ? scaling : 1);
    view.appendChild(viewer);
    return view;
}

QDomElement WzXmlVrObject::addAutorotate(QDomElement parent)
{
    QDomElement element = m_document.createElement(QStringLiteral("autorotate"));
    parent.appendChild(element);
    // off 0, rotate 1, pingpong 2, rotateonce 3.
    const int mode = outputConfig->autoPlay();
    // Speed and delay are written in every mode, also when autoplay is off. In mode 2 the element
    // carries start="1" together with pingpong="1".
    element.setAttribute(QStringLiteral("speed"), outputConfig->autoPlaySpeed());
    element.setAttribute(QStringLiteral("start"), mode == 1 || mode == 2 ? 1 : 0);
    element.setAttribute(QStringLiteral("delay"), outputConfig->autoPlayDelay());
    if (mode == 2)
        element.setAttribute(QStringLiteral("pingpong"), 1);
    if (mode == 3)
        element.setAttribute(QStringLiteral("onlyonce"), 1);
    return element;
}

QDomElement WzXmlVrObject::addUserData(QDomElement parent)
{
    QDomElement element = m_document.createElement(QStringLiteral("userdata"));
    parent.appendChild(element);
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return element;
    const RtvConfigObjectUserdata *data = project->config()->userdata();
    // The names are string literals and outlive the list, so plain pointers are enough. The order
    // here does not affect the meaning, as each pair becomes an attribute of its own.
    const QList<QPair<const char *, QString>> fields = {
        {"title", data->title()},       {"description", data->description()}, {"author", data->author()},
        {"datetime", data->dateTime()}, {"copyright", data->copyright()},     {"source", data->source()},
        {"info", data->information()},  {"comment", data->comment()}};
    for (const auto &[name, value] : fields)
        element.setAttribute(QLatin1String(name), project->expandPlaceholders(value));
    // The stored texts are examined, before placeholders are expanded, so a message concerns what
    // the user typed in these two fields.
    nameLeftOutMarkup(data->title(), exportText("the project's title"));
    nameLeftOutMarkup(data->description(), exportText("the project's description"));
    // The project's custom property values go inside the same element, next to the standard
    // fields; their definitions were added earlier by writeConfiguration().
    addProjectCustomPropertyValues(element);
    return element;
}
