// How files come into and go out of the window: projects, skins and packages by suffix,
// new projects from the default or a template, saving, the recent-files menu, dropped images
// and the window title.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/mainwindow/wzappservices.h"
#include "app/rotavistaapplication.h"
#include "app/wzapplication.h"
#include "app/wzglobalshortcuts.h"
#include "app/wzrecentfiletitles.h"
#include "base/rotavistaversion.h"
#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "project/wzobjectprojectcontroller.h"
#include "project/wzprojecthost.h"
#include "skineditor/window/dialogskin2.h"
#include "webserver/window/wzwebserverdialog.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/wzmessagebox.h"

#include "image/formats/wzimagefilecheck.h"
#include "image/formats/wzimagereaderwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>

namespace {

const QString builtInTemplate = QStringLiteral(":/resources/new_project.rtvx");
const QString recentFilesKey = QStringLiteral("General/recentfiles");
// A message names this many missing images at most; a moved folder would list them all.
constexpr int listedMissingImages = 10;

// The source of a new project: the user's default project while it exists.
QString newProjectSource()
{
    const QString userDefault = DlgObjectMainWindow::defaultProjectFilename();
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    return QFileInfo::exists(userDefault) ? userDefault : builtInTemplate;
}

// The first lines in full and a count of the rest: a moved folder would list every file.
QStringList listedLines(const QStringList &lines)
{
    QStringList listed = lines.mid(0, listedMissingImages);
    if (lines.size() > listedMissingImages)
        listed << QCoreApplication::translate("DlgObjectMainWindow", "and %n more", nullptr,
                                              int(lines.size()) - listedMissingImages);
    return listed;
}

// shoot_007 gives shoot_008, shoot_99 gives shoot_100, turntable gives turntable_1.
QString nextNumberedFolder(QString folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    qsizetype digits = 0;
    while (digits < folder.size() && folder.at(folder.size() - 1 - digits).isNumber())
        ++digits;
    if (digits == 0)
        return folder + QStringLiteral("_1");
    const QString number = folder.right(digits);
    folder.chop(digits);
    return folder + QStringLiteral("%1").arg(number.toLongLong() + 1, int(digits), 10, QLatin1Char('0'));
}

// What a drop on the window brings: image files to insert, or one file the window opens.
struct DroppedFiles
{
    QStringList images;
    QString document;
};

DroppedFiles droppedFiles(const QMimeData *data)
{
    DroppedFiles dropped;
    if (!data || !data->hasUrls())
        return dropped;
    const QStringList imageSuffixes = supportedImageExtensions();
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString file = url.toLocalFile();
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (imageSuffixes.contains(suffix))
            dropped.images.append(file);
        else if (dropped.document.isEmpty()
                 && (suffix == QLatin1String("rtvx") || suffix == QLatin1String("wzsk")
                     || suffix == QLatin1String("wzpkg")))
            dropped.document = file;
    }
    return dropped;
}

// What File > Open offers: all it opens first, then each kind.
QString openFileFilters()
{
    return QStringList{DlgObjectMainWindow::tr("Projects, skins and packages (*.rtvx *.wzsk *.wzpkg)"),
                       DlgObjectMainWindow::tr("%1 project file (*.rtvx)").arg(DlgObjectMainWindow::tr("Rotavista")),
                       DlgObjectMainWindow::tr("Skin (*.wzsk)"), DlgObjectMainWindow::tr("Package (*.wzpkg)")}
        .join(QStringLiteral(";;"));
}

} // namespace

void DlgObjectMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const DroppedFiles dropped = droppedFiles(event->mimeData());
    if (!dropped.images.isEmpty() || !dropped.document.isEmpty())
        event->acceptProposedAction();
}

void DlgObjectMainWindow::dropEvent(QDropEvent *event)
{
    const DroppedFiles dropped = droppedFiles(event->mimeData());
    if (dropped.images.isEmpty() && dropped.document.isEmpty())
        return;
    event->acceptProposedAction();
    // Handled once the drag has ended: loading shows a progress window and may ask questions.
    QMetaObject::invokeMethod(
        this,
        [this, dropped] {
            // Images go into the project; otherwise a project replaces it once its changes are
            // dealt with.
            if (!dropped.images.isEmpty()) {
                if (m_addImagesAction->isEnabled())
                    loadDroppedImages(dropped.images, -1);
            } else if (!dropped.document.endsWith(QLatin1String(".rtvx"), Qt::CaseInsensitive) || checkModifiedSave()) {
                openFileBySuffix(dropped.document, false);
            }
        },
        Qt::QueuedConnection);
}

int DlgObjectMainWindow::loadIntoProject(const QString &path)
{
    // A plain progress only to learn why a load failed; the project stays as it was then.
    const auto progress = WzProgressSPtr::create();
    const int result = project()->load(path, progress);
    if (result != 0) {
        WzProjectHost::instance()->warning(
            tr("Open Project"),
            tr("The project '%1' could not be opened.\n%2").arg(QDir::toNativeSeparators(path), progress->lastError()));
    }
    return result;
}

void DlgObjectMainWindow::openFileBySuffix(const QString &path, bool asTemplate)
{
    // A path relative to the folder the program started in (the command line) means nothing
    // from another folder: the project, its title and the recent list keep it absolute.
    QString file = QDir::fromNativeSeparators(path);
    if (!file.startsWith(QLatin1String(":/")))
        file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("rtvx"))
        openProjectFile(file, asTemplate);
    else if (suffix == QLatin1String("wzsk"))
        openSkinFile(file);
    else if (suffix == QLatin1String("wzpkg"))
        openPackage(file);
}

int DlgObjectMainWindow::openProjectFile(const QString &path, bool asTemplate)
{
    const WzObjectProjectSPtr proj = project();
    const int result = loadIntoProject(path);
    if (result == 0) {
        if (asTemplate)
            proj->becomeUntitled();
        if (!path.startsWith(QLatin1String(":/")) || asTemplate) {
            m_controller->addToRecentFiles(path);
            serveProjectOutputs();
        }
        proj->loadThumbnails(WzProgressSPtr());
        proj->expandUserdata();
        emit proj->basePathChanged();
    }
    updateLabels();
    if (result == 0)
        reportMissingImages(path);
    return result;
}

void DlgObjectMainWindow::reportMissingImages(const QString &path)
{
    const QStringList missing = project()->missingImageFiles();
    if (missing.isEmpty())
        return;
    QStringList files;
    for (const QString &file : missing)
        files << QDir::toNativeSeparators(file);
    const QStringList lines = listedLines(files);
    WzProjectHost::instance()->warning(
        tr("Open Project"), tr("%n image(s) of the project '%1' cannot be found:\n%2", nullptr, int(missing.size()))
                                .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n'))));
}

void DlgObjectMainWindow::openSkinFile(const QString &path)
{
    // A second editor on the file would lose the first one's unsaved changes, or save over them.
    if (WzSkinEditorWindow *holder = WzSkinEditorWindow::holding(path)) {
        holder->show();
        holder->activateWindow();
        holder->raise();
        return;
    }
    if (!m_skinEditor) {
        auto *app = RotavistaApplication::instance();
        m_skinEditor = new DialogSkin2(this, project(), false, false,
                                       app ? app->shortcutLookup() : SkinEditorActions::ShortcutLookup());
        connect(m_skinEditor, &DialogSkin2::signalNewWindow, this, &DlgObjectMainWindow::openNewSkinEditorWindow);
        if (!path.isEmpty())
            m_skinEditor->loadFile(path);
    } else if (!path.isEmpty() && m_skinEditor->maybeSaveSkin()) {
        m_skinEditor->loadFile(path);
    }
    m_skinEditor->show();
    m_skinEditor->activateWindow();
    m_skinEditor->raise();
}

void DlgObjectMainWindow::openNewSkinEditorWindow()
{
    // Another editor for the same project, living on its own like the output dock's editors;
    // closing the main window asks about it with the others.
    auto *app = RotavistaApplication::instance();
    auto *editor = new DialogSkin2(nullptr, project(), false, false,
                                   app ? app->shortcutLookup() : SkinEditorActions::ShortcutLookup());
    connect(editor, &DialogSkin2::signalNewWindow, this, &DlgObjectMainWindow::openNewSkinEditorWindow);
    editor->show();
    editor->activateWindow();
    editor->raise();
}

void DlgObjectMainWindow::openPackage(const QString &path)
{
    openWebServer();
    WzWebServerDialog *server = WzWebServerDialog::instance;
    if (!server)
        return;
    const QString prefix = server->addPackage(QFileInfo(path).absoluteFilePath());
    if (prefix.isEmpty())
        return;
    openOrShowAddress(server->itemUrl(prefix), tr("Open Package"), tr("The package"), this);
}

void DlgObjectMainWindow::newFile()
{
    if (!checkModifiedSave())
        return;
    const WzObjectProjectSPtr proj = project();
    if (loadIntoProject(newProjectSource()) != 0) {
        // A broken default project leaves the open project alone; a window that has none yet
        // starts from the built-in template.
        if (proj->config() || loadIntoProject(builtInTemplate) != 0) {
            updateLabels();
            return;
        }
    }
    const QString source = proj->fileName();
    proj->becomeUntitled();
    proj->loadThumbnails(WzProgressSPtr());
    // Unsaved, it has no folder of its own, whatever the document it came from.
    emit proj->basePathChanged();
    proj->markSaved();
    updateLabels();
    m_controller->clearUndoStack();
    if (!source.isEmpty())
        reportMissingImages(source);
}

void DlgObjectMainWindow::newFileFromTemplate()
{
    if (!checkModifiedSave())
        return;
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QString templatePath = action->data().toString();

    QSettings settings;
    const int triggerMode = settings.value(QStringLiteral("capture/triggermode"), 0).toInt();
    const int folderMode = settings.value(QStringLiteral("capture/foldermode"), 0).toInt();
    const bool autoFolder = settings.value(QStringLiteral("capture/autofolder"), false).toBool();

    const WzObjectProjectSPtr proj = project();
    QString proposal = proj->basePath(true);
    if (proposal.startsWith(QLatin1Char('.')))
        proposal.clear();
    if (proposal.isEmpty())
        proposal = settings.value(QStringLiteral("capture/lastimagepath")).toString();
    if (proposal.isEmpty())
        proposal = userFolder(QStandardPaths::PicturesLocation);
    const bool needsFolder = triggerMode == 0 || (triggerMode == 1 && folderMode != 0);

    if (templatePath == QLatin1String("#"))
        templatePath = newProjectSource();
    if (loadIntoProject(templatePath) != 0)
        return;
    const QString source = proj->fileName();
    proj->becomeUntitled();
    proj->loadThumbnails(WzProgressSPtr());

    if (needsFolder) {
        QString folder;
        if (autoFolder) {
            folder = nextNumberedFolder(proposal);
            QDir().mkpath(folder); // file-gate: makes the folder of the new project the user named
        } else {
            folder = QFileDialog::getExistingDirectory(this, tr("Project Folder"), proposal, QFileDialog::ShowDirsOnly);
        }
        if (proj->config())
            proj->config()->setStringValue("basepath", folder);
        emit proj->basePathChanged();
    }
    proj->expandUserdata();
    updateLabels();
    if (!source.isEmpty())
        reportMissingImages(source);
}

void DlgObjectMainWindow::openFile()
{
    QString folder = project()->fileName();
    if (folder.isEmpty())
        folder = QSettings().value(QStringLiteral("General/lastpath")).toString();
    if (folder.isEmpty())
        folder = userFolder(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), folder, openFileFilters());
    if (file.isEmpty())
        return;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("wzsk") || suffix == QLatin1String("wzpkg")) {
        openFileBySuffix(file, false);
        return;
    }
    if (suffix != QLatin1String("rtvx")) {
        WzProjectHost::instance()->warning(
            tr("Open File"), tr("'%1' is no file the program opens: choose a project (.rtvx), a skin (.wzsk) or a "
                                "package (.wzpkg).")
                                 .arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!checkModifiedSave())
        return;
    // A project that fails to load leaves the open one and its history as they were.
    if (openProjectFile(file, false) == 0)
        m_controller->clearUndoStack();
}

bool DlgObjectMainWindow::saveFile()
{
    return m_controller->saveProject();
}

int DlgObjectMainWindow::saveAsFile()
{
    return m_controller->saveProjectAs() ? 0 : 1;
}

void DlgObjectMainWindow::saveAsTemplate()
{
    if (!m_pendingEdits->commit())
        return;
    bool ok = false;
    const QString name = askTemplateName(this, QString(), &ok);
    if (!ok)
        return;
    // The name becomes a file in the templates folder: no folders, nothing outside it.
    const QString fileName = QFileInfo(name.trimmed()).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return;
    const QString path = projectTemplateDir().filePath(fileName + QStringLiteral(".rtvx"));
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (QFileInfo::exists(path) && !askReplaceTemplate(this))
        return;
    project()->writeCopy(path);
    updateTemplateFiles();
}

void DlgObjectMainWindow::saveAsDefault()
{
    if (!m_pendingEdits->commit())
        return;
    project()->writeCopy(defaultProjectFilename());
}

void DlgObjectMainWindow::updateTemplateFiles()
{
    m_templatesMenu->clear();
    QAction *standard = m_templatesMenu->addAction(tr("<default>"));
    standard->setData(QStringLiteral("#"));
    connect(standard, &QAction::triggered, this, &DlgObjectMainWindow::newFileFromTemplate);
    const QDir folder = projectTemplateDir();
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    const QStringList files = folder.entryList({QStringLiteral("*.rtvx")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        QAction *entry = m_templatesMenu->addAction(QFileInfo(file).baseName());
        entry->setData(folder.filePath(file));
        connect(entry, &QAction::triggered, this, &DlgObjectMainWindow::newFileFromTemplate);
    }
}

void DlgObjectMainWindow::updateRecentFiles()
{
    const QStringList files = QSettings().value(recentFilesKey).toStringList();
    clearRecentMenu();
    const QStringList titles = recentFileTitles(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        auto *action = new QAction(titles.at(i), this);
        action->setMenuRole(QAction::NoRole);
        action->setStatusTip(QDir::toNativeSeparators(file));
        action->setData(file);
        connect(action, &QAction::triggered, this, &DlgObjectMainWindow::openRecentFile);
        m_recentMenu->addAction(action);
    }
    m_recentMenu->setEnabled(!files.isEmpty());
    if (files.isEmpty())
        return;
    m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(tr("Clear Menu"));
    clear->setData(QStringLiteral("#"));
    connect(clear, &QAction::triggered, this, &DlgObjectMainWindow::openRecentFile);
}

void DlgObjectMainWindow::clearRecentMenu()
{
    // Deleted later: the entry whose click got us here may be one of them.
    const QList<QAction *> old = m_recentMenu->actions();
    for (QAction *entry : old) {
        m_recentMenu->removeAction(entry);
        entry->deleteLater();
    }
}

void DlgObjectMainWindow::openRecentFile()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString data = action->data().toString();
    if (data == QLatin1String("#")) {
        QSettings().setValue(recentFilesKey, QStringList());
        clearRecentMenu();
        return;
    }
    // A project moved or deleted since is said so, and leaves the list it can no longer serve.
    // file-gate: asks whether a project of the user's list of recent projects is still there
    if (!QFileInfo::exists(data)) {
        m_controller->removeFromRecentFiles(data);
        WzProjectHost::instance()->warning(
            tr("Open Project"), tr("The project '%1' is not there any more: it was moved or deleted. It has been "
                                   "taken off the recent projects.")
                                    .arg(QDir::toNativeSeparators(data)));
        return;
    }
    if (checkModifiedSave())
        openProjectFile(data, false);
}

void DlgObjectMainWindow::loadDroppedImages(const QStringList &imageFiles, int dropIndex)
{
    if (imageFiles.isEmpty())
        return;
    const WzObjectProjectSPtr proj = project();
    WzProgressDialog dialog(this);
    const WzProgressSPtr files = dialog.progress();
    files->setProcessEvents(true);
    files->start();
    files->setMaximum(int(imageFiles.size()));
    files->setLabel(tr("Loading thumbnails"));
    const WzProgressSPtr single = files->subProgress();
    dialog.show();

    m_controller->slotBeginUndoMacro(imageFiles.size() == 1 ? tr("Insert Input Image") : tr("Insert Input Images"));
    openLightTable();
    int start = dropIndex < 0 ? 0 : dropIndex;
    if (proj->isEmpty() && proj->rows() == 1 && proj->states() == 1) {
        start = 0;
        if (proj->columns() < imageFiles.size()) {
            auto *input = new WzObjectInput(proj);
            input->columns = int(imageFiles.size());
            m_controller->slotModifyObjectInput(tr("Project columns resized"), input, InputDimensions);
        }
    }
    // Picked by the user: the project publishes them, even from a hidden folder.
    proj->choices().remember(imageFiles, WzChosenFiles::Use::Read);
    // A damaged or cut-short file shows its missing part grey: the user learns which one it is.
    QStringList problems;
    for (int i = 0; i < imageFiles.size(); ++i) {
        files->increment();
        if (files->isCanceled())
            break;
        m_controller->insertImageFile(imageFiles.at(i), single, start + i, true);
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (const WzImageFileCheck check = WzImageFileCheck::of(imageFiles.at(i));
            check.result != WzImageFileCheck::Complete)
            problems << check.problem;
    }
    files->finish();
    // Done: its window must not stand empty behind a message.
    dialog.hide();
    m_controller->slotEndUndoMacro();
    proj->updateThumbnails();
    if (m_viewer)
        m_viewer->updateViewer(true);
    if (!problems.isEmpty()) {
        WzProjectHost::instance()->warning(
            tr("Add Images"), tr("%n image(s) cannot be shown as they should:\n%1", nullptr, int(problems.size()))
                                  .arg(listedLines(problems).join(QLatin1Char('\n'))));
    }
}

void DlgObjectMainWindow::updateLabels()
{
    const QString file = projectFileName();
    if (!QFileInfo(file).fileName().isEmpty()) {
        setWindowFilePath(file);
        setWindowTitle(QFileInfo(file).fileName() + QStringLiteral("[*] - ") + QStringLiteral("Rotavista"));
    } else {
        setWindowFilePath(QString());
        // Marked as well: a new project's changes ask to be saved too.
        setWindowTitle(productVersionString() + QLatin1Char(' ') + tr("- 64bit") + QStringLiteral("[*]"));
    }
    updateModifiedMarker();
}

bool DlgObjectMainWindow::hasUnsavedChanges() const
{
    return !m_controller->isUndoStackClean() || m_pendingEdits->hasPendingEdit();
}

void DlgObjectMainWindow::updateModifiedMarker()
{
    // Only a title with the "[*]" marker can show the flag (Qt warns of one that cannot).
    setWindowModified(windowTitle().contains(QLatin1String("[*]")) && hasUnsavedChanges());
}

void DlgObjectMainWindow::projectFileChangedOnDisk(const QString &path)
{
    if (hasUnsavedChanges())
        return;
    const std::optional<bool> load = WzProjectHost::instance()->question(
        this, tr("Project Changed"),
        tr("The project file '%1' was changed by another program.\nDo you want to load the changed file?")
            .arg(QDir::toNativeSeparators(path)));
    if (load.value_or(false) && openProjectFile(path, false) == 0)
        m_controller->clearUndoStack();
}

void DlgObjectMainWindow::projectChanged()
{
    m_controller->clearUndoStack();
    // Values the fields did not take were typed for the project the user gave up.
    m_pendingEdits->discardAll();
    // What the status bar said (an output created) was of the project that was open before.
    statusBar()->clearMessage();
    // A loaded project may take another input type than the one before.
    inputModified();
}
