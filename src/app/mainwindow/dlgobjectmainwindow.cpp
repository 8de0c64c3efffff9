/*
 * Builds the main window of one project and ties together the controller, which holds the project
 * and its undo stack, and the viewer, which shows it. The constructor makes the controller, then
 * the status bar, actions, shortcuts, menus and tool bar, starts a new project, creates the viewer
 * and opens the docks the settings ask for. Changes in the project reach the window and the viewer
 * as signals, while edits made in the viewer go to the controller's slots. Actions are created
 * first and placed afterwards, with m_docks and m_shortcutActions carrying them from
 * createActions() to the functions that place them or give them keys. The destructor undoes the
 * wiring before it lets go of the controller, which other holders may keep alive.
 */
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/mainwindow/controldockarrangement.h"
#include "app/mainwindow/wzappservices.h"
#include "app/rotavistaapplication.h"
#include "app/wzglobalshortcuts.h"
#include "image/widgets/wzprogressstatusbar.h"
#include "image/wzbuiltinpicture.h"
#include "project/wzobjectprojectcontroller.h"
#include "project/wzprojecthost.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/wzdockwidget.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>

// The order of the steps below matters, since later ones use members that earlier ones set. The
// dock arrangement is a Qt child of the window and needs no delete, whereas the controller is held
// by a shared pointer and is released explicitly in the destructor.
DlgObjectMainWindow::DlgObjectMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_controlDockArrangement(new ControlDockArrangement(this))
{
    // Closing deletes the window, so it has to be created with new, and a pointer kept elsewhere
    // dangles once the close has been accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::South);
    // This call replaces the whole set of options, so one that is not listed here, such as nested
    // docks, is off.
    setDockOptions(AnimatedDocks | AllowTabbedDocks | GroupedDragging);
    setAcceptDrops(true);

    // The window is the controller's parent only so that the save dialog has one; ownership
    // is the shared pointer's (see the destructor).
    m_controller = std::make_shared<WzObjectProjectController>(this);
    // The connections below are made to this one project object, and proj is used again after
    // newFile(). They stay valid as long as the controller keeps the same object and refills it;
    // swapping in another project object would need them made anew.
    const WzObjectProjectSPtr proj = project();
    // Text typed into a panel is part of the project before the undo stack holds it.
    m_pendingEdits = new WzPendingEdits(this);
    connect(m_pendingEdits, &WzPendingEdits::pendingChanged, this, &DlgObjectMainWindow::updateModifiedMarker);
    connect(m_pendingEdits, &WzPendingEdits::discarded, this,
            [this](const QString &note) { statusBar()->showMessage(note); });
    // The controller keeps a callback that captures the window. As the controller can outlive the
    // window, the destructor has to replace it with an empty one.
    m_controller->setPendingEditsCommit([this] { return m_pendingEdits->commit(); });
    connect(m_controller.get(), &WzObjectProjectController::signalOpenProperties, this,
            &DlgObjectMainWindow::openProperties);
    connect(m_controller.get(), &WzObjectProjectController::signalRecentFilesChanged, this,
            &DlgObjectMainWindow::updateRecentFiles);
    // Saved from wherever (the capture dock asks to save too): the title names the file.
    connect(m_controller.get(), &WzObjectProjectController::signalProjectSaved, this,
            &DlgObjectMainWindow::updateLabels);
    // Qt calls directly connected slots in the order they were connected. The window's slots are
    // connected here, ahead of the viewer's further down, so on objectProjectChanged the window
    // reacts before the viewer does.
    connect(proj.data(), &WzObjectProject::objectProjectChanged, this, &DlgObjectMainWindow::projectChanged);
    connect(proj.data(), &WzObjectProject::dimensionsChanged, this, &DlgObjectMainWindow::dimensionsChanged);
    connect(proj.data(), &WzObjectProject::inputModified, this, &DlgObjectMainWindow::inputModified);
    connect(proj.data(), &WzProject::newSkinEditorWindow, this, &DlgObjectMainWindow::openNewSkinEditorWindow);
    connect(proj.data(), &WzObjectProject::fileChangedOnDisk, this, &DlgObjectMainWindow::projectFileChangedOnDisk);

    // The actions need the controller's undo stack, and the shortcuts, menus and tool bar need the
    // actions. updateTemplateFiles() comes after createMenus(), which makes m_templatesMenu.
    createStatusBar();
    createActions();
    addActionsShortcuts();
    createMenus();
    createToolbar();
    updateTemplateFiles();

    // Runs while the project's signals already reach the window but before there is a viewer or
    // any dock. A slot of the window that such a signal calls from here has to manage without
    // them.
    newFile();

    // The zoom and ruler actions were created earlier without a target, so they are connected
    // here, as soon as the viewer exists.
    m_viewer = new WzObjectViewer(proj, this, this);
    connect(m_zoomInAction, &QAction::triggered, m_viewer, &WzObjectViewer::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, m_viewer, &WzObjectViewer::zoomOut);
    connect(m_zoomFitAction, &QAction::triggered, m_viewer, &WzObjectViewer::zoomFit);
    connect(m_zoom100Action, &QAction::triggered, m_viewer, &WzObjectViewer::zoom100);
    connect(m_rulersAction, &QAction::triggered, m_viewer, &WzObjectViewer::toggleRulers);
    // The viewer reports its progress through the same object that createStatusBar() put in the
    // status bar, so that call has to come first.
    m_viewer->setStatusProgress(m_statusProgress);

    WzObjectViewer *v = m_viewer;
    WzObjectProject *p = proj.data();
    connect(p, &WzObjectProject::objectProjectChanged, v, &WzObjectViewer::projectChanged);
    connect(p, &WzObjectProject::inputModified, v, &WzObjectViewer::projectInputModified);
    connect(p, &WzObjectProject::guidesChanged, v, &WzObjectViewer::updateGuides);
    connect(p, &WzObjectProject::masksChanged, v, &WzObjectViewer::updateMaskPolys);
    connect(p, &WzObjectProject::cropChanged, v, &WzObjectViewer::updateCrop);
    connect(p, &WzObjectProject::imageSizeChanged, v, &WzObjectViewer::updateImageSize);
    // This signal goes back to the project itself and not to the viewer: changed levels renew the
    // thumbnails.
    connect(p, &WzObjectProject::levelsChanged, p, &WzObjectProject::updateThumbnails);
    connect(p, &WzObjectProject::transformationsChanged, v, &WzObjectViewer::updateTransformations);
    // updateViewer() is overloaded, and qOverload picks the variant that takes a bool; a plain
    // member pointer would be ambiguous and would not compile.
    connect(p, &WzObjectProject::updateImage, v, qOverload<bool>(&WzObjectViewer::updateViewer));
    // The second connection of inputModified to the viewer. It is made after the one to
    // projectInputModified(), so the viewer takes note of the new input first and is updated
    // afterwards; swapping the two lines would swap that order.
    connect(p, &WzObjectProject::inputModified, v, qOverload<bool>(&WzObjectViewer::updateViewer));
    connect(p, &WzObjectProject::activeObjectElementChanged, v, &WzObjectViewer::activeObjectElementChanged);
    connect(p, &WzObjectProject::currentViewChanged, v, &WzObjectViewer::updateCurrentView);

    WzObjectProjectController *c = m_controller.get();
    // The viewer asks for changes by signal and the controller carries them out. The project's
    // signals connected above bring the results back to the viewer.
    connect(v, &WzObjectViewer::signalCreateObjectElement, c, &WzObjectProjectController::slotCreateObjectElement);
    connect(v, &WzObjectViewer::signalModifyObjectElement, c, &WzObjectProjectController::slotModifyObjectElement);
    connect(v, &WzObjectViewer::signalDeleteObjectElement, c, &WzObjectProjectController::slotDeleteObjectElement);
    connect(v, &WzObjectViewer::signalAddGuide, c, &WzObjectProjectController::slotAddGuide);
    connect(v, &WzObjectViewer::signalModifyGuide, c, &WzObjectProjectController::slotModifyGuide);
    connect(v, &WzObjectViewer::signalDeleteGuide, c, &WzObjectProjectController::slotDeleteGuide);
    connect(v, &WzObjectViewer::signalModifyGlobalGuides, c, &WzObjectProjectController::slotModifyGlobalGuides);
    connect(v, &WzObjectViewer::signalModifyLevels, c, &WzObjectProjectController::slotModifyLevels);
    connect(v, &WzObjectViewer::signalModifySharpen, c, &WzObjectProjectController::slotModifySharpen);
    connect(v, &WzObjectViewer::signalModifyMasks, c, &WzObjectProjectController::slotModifyMasks);
    connect(v, &WzObjectViewer::signalEnableTransformations, c, &WzObjectProjectController::slotEnableTransformations);
    connect(v, &WzObjectViewer::signalModifyIndividualTransform, c,
            &WzObjectProjectController::slotModifyIndividualTransform);
    connect(v, &WzObjectViewer::signalModifyDewobbleTransform, c,
            &WzObjectProjectController::slotModifyDewobbleTransform);
    connect(v, &WzObjectViewer::signalBeginUndoMacro, c, &WzObjectProjectController::slotBeginUndoMacro);
    connect(v, &WzObjectViewer::signalEndUndoMacro, c, &WzObjectProjectController::slotEndUndoMacro);
    connect(v, &WzObjectViewer::signalModifyCrop, c, &WzObjectProjectController::slotModifyCrop);
    connect(v, &WzObjectViewer::signalModifyCropObject, c, &WzObjectProjectController::slotModifyCropObject);
    connect(v, &WzObjectViewer::addCaptureLogMsg, this, &DlgObjectMainWindow::addLogMsg);
    // QMainWindow takes ownership of its central widget, which is why the destructor has no delete
    // for the viewer.
    setCentralWidget(v);

    QSettings settings;
    // Builds the settings key from the panel's name and falls back to the given default when
    // nothing is stored. For example, visible("capture", true) reads dockwidgets/capture/isvisible
    // and gives true on a first start.
    const auto visible = [&settings](const char *name, bool fallback) {
        return settings.value(QStringLiteral("dockwidgets/%1/isvisible").arg(QLatin1String(name)), fallback).toBool();
    };
    // The flags are read together before the first dock opens, so whatever opening one dock does
    // to the settings cannot change the answer for a later one. Without stored values, history
    // alone stays closed.
    const bool capture = visible("capture", true);
    const bool properties = visible("properties", true);
    const bool lightTable = visible("lighttable", true);
    const bool history = visible("history", false);
    const bool overview = visible("overview", true);
    const bool output = visible("output", true);
    const bool hotspotList = visible("hotspotlist", true);
    const bool viewerSettings = visible("viewersettings", true);
    if (capture)
        openCapture();
    if (properties)
        openProperties();
    if (lightTable)
        openLightTable();
    if (history)
        openHistory();
    if (overview)
        openOverview();
    if (output)
        openOutput();
    if (hotspotList)
        createHotspotListDock();
    // setChecked() does not emit triggered, the signal this action is connected by, so the tool
    // bar has to be switched by the explicit call that follows. Without that call the check mark
    // and the tool bar could disagree.
    m_viewerSettingsAction->setChecked(viewerSettings);
    toggleViewerSettings(viewerSettings);

    if (settings.value(QStringLiteral("webserver/startonload"), false).toBool())
        WzAppServices::startWebServer();

    // The threshold is taken from the tool bar as the current style lays it out, so
    // createToolbar() must have run. With a spacing of 4 and side margins of 2 each it is 590 + 11
    // * 4 + 2 + 2 = 638.
    const QMargins margins = m_toolBar->contentsMargins();
    m_labelWidthThreshold = 590 + 11 * m_toolBar->layout()->spacing() + margins.left() + margins.right();
    // Asks for a timer event about every 50 ms, some 20 a second, and accepts the small deviation
    // of a coarse timer. It is started near the end of the constructor, and events arrive once the
    // event loop runs, so they find the members set. Qt stops the timer with the window.
    m_coarseTimer = startTimer(50, Qt::CoarseTimer);

    // The automatic check starts from here when the welcome screen has been switched off. With the
    // setting absent the default is true, and the check is not started here.
    if (!settings.value(QStringLiteral("General/welcomescreen"), true).toBool())
        WzAppServices::automaticUpdateCheck();
}

// The connections are cut by hand because Qt would do it too late: the child widgets are deleted
// in the QWidget destructor, before the QObject destructor drops the remaining connections. By
// then the members of this class are gone, and a signal from a dying child would reach a slot that
// still uses them.
DlgObjectMainWindow::~DlgObjectMainWindow()
{
    // Goes first, while the controller and the rest of the window are still intact. Deleting a
    // null pointer does nothing, so a null data() needs no check.
    delete m_captureLogWindow.data();
    // The docks and the viewer hold the project weakly; they go with their Qt parent after this.
    // The controller is owned by the shared pointer alone from here on, so that a reference
    // someone still holds keeps it alive instead of leaving it to the Qt parent.
    // The controller and the project it holds may outlive this destructor's body; nothing they
    // send may reach the half-destroyed window.
    m_controller->setParent(nullptr);
    // Drops the callback that captures this window. A controller kept alive by someone else would
    // otherwise call commit() through a destroyed window.
    m_controller->setPendingEditsCommit({});
    // This cuts what the stack sends to the window itself, which is undoRedo(). The undo and redo
    // actions are receivers of their own and are not affected.
    disconnect(m_controller->undoStack(), nullptr, this, nullptr);
    disconnect(m_pendingEdits, nullptr, this, nullptr);
    disconnect(m_controller.get(), nullptr, this, nullptr);
    // Has to come before m_controller.reset(), since project() returns an empty pointer afterwards
    // and there would be no sender to disconnect.
    disconnect(project().data(), nullptr, this, nullptr);
    // The capture dock's devices go with it (a loaded turntable, say): neither they nor the dock
    // may reach for the control docks of this half-destroyed window.
    for (auto it = m_controlDocks.cbegin(); it != m_controlDocks.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, it.value(), nullptr);
    // The capture dock may not have been opened, hence the check.
    if (QWidget *capture = dock(DockCapture))
        disconnect(capture, nullptr, this, nullptr);
    m_controller.reset();
    // Gives up the window's share of the progress object while the status bar, which is the parent
    // of its bar and label, still exists.
    m_statusProgress.clear();
}

// Returns an empty pointer when there is no controller, so code that can run during teardown has
// to check the result.
WzObjectProjectSPtr DlgObjectMainWindow::project() const
{
    return m_controller ? m_controller->project() : WzObjectProjectSPtr();
}

// Safe to call without a project: the result is then an empty string.
QString DlgObjectMainWindow::projectFileName() const
{
    const WzObjectProjectSPtr proj = project();
    return proj ? proj->fileName() : QString();
}

// Returns a shared pointer, so a caller that keeps its copy keeps the progress object alive even
// after the destructor has cleared the window's own. It is empty until createStatusBar() has run.
WzProgressSPtr DlgObjectMainWindow::statusProgress() const
{
    return m_statusProgress;
}

// The bar and the label are added as permanent widgets, which sit at the right end and are not
// covered by temporary messages, such as the note shown when a pending edit is discarded.
void DlgObjectMainWindow::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    setStatusBar(bar);
    m_statusProgress = QSharedPointer<WzProgressStatusBar>::create();
    bar->addPermanentWidget(m_statusProgress->bar(), 0);
    // With a fixed width, a longer or shorter text does not push the progress bar beside it to and
    // fro.
    m_statusProgress->labelWidget()->setFixedWidth(250);
    bar->addPermanentWidget(m_statusProgress->labelWidget(), 0);
    m_statusProgress->finish();
}

// Creates an action owned by the window. The id becomes its object name and, if it starts with
// "Main_", also the key its shortcut is looked up by, so changing such an id cuts the action off
// from a shortcut stored under the old one. An empty icon or tip is simply left unset.
QAction *DlgObjectMainWindow::makeAction(const QString &id, const QString &text, const QString &icon,
                                         const QString &tip)
{
    auto *action = new QAction(text, this);
    action->setObjectName(id);
    if (!icon.isEmpty())
        action->setIcon(WzBuiltIn::icon(icon));
    if (!tip.isEmpty())
        action->setStatusTip(tip);
    // The prefix decides whether the shortcut settings apply. "Main_Help" is entered in the list
    // and gets its key in addActionsShortcuts(); "actionAbout" is not, and would need a key set
    // directly.
    if (id.startsWith(QLatin1String("Main_"))) {
        m_shortcutActions.append({action, id});
        // The window holds every action the shortcut settings list, so that its key works from
        // anywhere in the window, whether a menu or a tool bar shows the action or not.
        addAction(action);
    }
    return action;
}

// Creates the actions without placing them. It needs the controller for the undo stack but must
// not rely on the viewer, which is made later.
void DlgObjectMainWindow::createActions()
{
    // The status tip is read back from the action instead of taken from tip, because toolTip()
    // falls back to the action's text when the tip is empty. The status bar thus shows the same
    // words as the tool tip.
    const auto withToolTip = [](QAction *action, const QString &tip) {
        action->setToolTip(tip);
        action->setStatusTip(action->toolTip());
    };
    m_newAction =
        makeAction(QStringLiteral("Main_NewProject"), tr("New Project"), QStringLiteral(":/images/filenew.png"));
    withToolTip(m_newAction, tr("Create a new project"));
    connect(m_newAction, &QAction::triggered, this, &DlgObjectMainWindow::newFile);
    m_openAction = makeAction(QStringLiteral("Main_OpenProject"), tr("Open Project..."),
                              QStringLiteral(":/images/project_open.png"));
    withToolTip(m_openAction, tr("Open project"));
    connect(m_openAction, &QAction::triggered, this, &DlgObjectMainWindow::openFile);
    m_saveAction = makeAction(QStringLiteral("Main_SaveProject"), tr("Save"), QStringLiteral(":/images/filesave.png"));
    withToolTip(m_saveAction, tr("Save project"));
    connect(m_saveAction, &QAction::triggered, this, &DlgObjectMainWindow::saveFile);
    m_saveAsAction = makeAction(QStringLiteral("Main_SaveProjectAs"), tr("Save Project As..."),
                                QStringLiteral(":/images/filesaveas.png"), tr("Save project with a different name"));
    connect(m_saveAsAction, &QAction::triggered, this, &DlgObjectMainWindow::saveAsFile);
    m_closeWindowAction = makeAction(QStringLiteral("Main_CloseWindow"), tr("Close Window"), QString(),
                                     tr("Close the current project window."));
    connect(m_closeWindowAction, &QAction::triggered, this, &DlgObjectMainWindow::closeWindow);
    m_saveDefaultAction = makeAction(QStringLiteral("Main_SaveDefault"), tr("Save as Default"), QString(),
                                     tr("Save the current settings as default."));
    connect(m_saveDefaultAction, &QAction::triggered, this, &DlgObjectMainWindow::saveAsDefault);
    m_resetDefaultAction = makeAction(QStringLiteral("Main_ResetDefault"), tr("Reset Default"), QString(),
                                      tr("Reset current default settings to the system default settings."));
    connect(m_resetDefaultAction, &QAction::triggered, this, &DlgObjectMainWindow::deleteDefault);
    m_saveTemplateAction = makeAction(QStringLiteral("Main_SaveTemplate"), tr("Save as Template..."), QString(),
                                      tr("Save as a Template."));
    connect(m_saveTemplateAction, &QAction::triggered, this, &DlgObjectMainWindow::saveAsTemplate);
    m_saveDropletAction =
        makeAction(QStringLiteral("Main_SaveDroplet"), tr("Save as Droplet..."), QString(), tr("Save as a Droplet."));
    // The action is still entered in the File menu, but an invisible action can be neither seen
    // nor triggered by the user.
    m_saveDropletAction->setVisible(false);
    connect(m_saveDropletAction, &QAction::triggered, this, &DlgObjectMainWindow::saveAsDroplet);
    m_settingsAction =
        makeAction(QStringLiteral("Main_Settings"), tr("Settings..."), QStringLiteral(":/images/settings.png"));
    // On macOS the role moves the entry to the application menu, where users expect it. The same
    // holds for the about and quit roles set below; on other platforms the entries stay where
    // createMenus() puts them.
    m_settingsAction->setMenuRole(QAction::PreferencesRole);
    connect(m_settingsAction, &QAction::triggered, this, &DlgObjectMainWindow::openSettings);
    m_aboutAction =
        makeAction(QStringLiteral("actionAbout"), tr("About Rotavista"), QStringLiteral(":/images/about.png"));
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &DlgObjectMainWindow::openAbout);
    m_helpAction = makeAction(QStringLiteral("Main_Help"), tr("Online Help"), QStringLiteral(":/images/help.png"));
    connect(m_helpAction, &QAction::triggered, this, &DlgObjectMainWindow::openOnlineHelp);
    m_updateAction = makeAction(QStringLiteral("actionCheckForUpdates"), tr("Check for Updates"));
    // The window is the context object of the lambda, so the connection ends with the window.
    connect(m_updateAction, &QAction::triggered, this, [] { WzAppServices::versionCheckManual(); });
    m_exitAction = makeAction(QStringLiteral("Main_ExitApplication"), tr("Exit"), QStringLiteral(":/images/exit.png"),
                              tr("Exit the application."));
    m_exitAction->setMenuRole(QAction::QuitRole);
    // Exit goes through close(), so the window's close event can still refuse it, just as when the
    // user closes the window by its frame.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);

    // The stack makes these two actions itself and keeps their text and enabled state in step with
    // what can be undone or redone. They bypass makeAction(), so they are not in the shortcut list
    // and take the platform's standard keys here.
    QUndoStack *stack = m_controller->undoStack();
    m_undoAction = stack->createUndoAction(this, QString());
    m_undoAction->setObjectName(QStringLiteral("actionUndo"));
    m_undoAction->setIcon(QIcon(QStringLiteral(":/images/actions/undo.png")));
    m_undoAction->setShortcuts(QKeySequence::Undo);
    m_redoAction = stack->createRedoAction(this, QString());
    m_redoAction->setObjectName(QStringLiteral("actionRedo"));
    m_redoAction->setIcon(QIcon(QStringLiteral(":/images/actions/redo.png")));
    m_redoAction->setShortcuts(QKeySequence::Redo);
    // The index moves on a new command as well as on undo and redo, so undoRedo() is called in
    // each of these cases.
    connect(stack, &QUndoStack::indexChanged, this, &DlgObjectMainWindow::undoRedo);

    m_goDefaultViewAction = makeAction(QStringLiteral("Main_GoDefaultView"), tr("Go to Default View"));
    connect(m_goDefaultViewAction, &QAction::triggered, this, &DlgObjectMainWindow::goToDefaultView);
    m_setDefaultViewAction = makeAction(QStringLiteral("Main_SetDefaultView"), tr("Set Default View"));
    connect(m_setDefaultViewAction, &QAction::triggered, this, &DlgObjectMainWindow::setDefaultView);
    // Both selection actions start disabled and get no slot in this function. "actionSelectAll"
    // lacks the "Main_" prefix and so has its standard key set here, while the key of
    // "Main_Deselect" comes from the registry.
    m_selectAllAction = makeAction(QStringLiteral("actionSelectAll"), tr("Select All"), QString(),
                                   tr("Select all images in the light table."));
    m_selectAllAction->setEnabled(false);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    m_deselectAction = makeAction(QStringLiteral("Main_Deselect"), tr("Deselect"), QString(),
                                  tr("Deselect all images in the light table."));
    m_deselectAction->setEnabled(false);

    // Connected to the viewer once it exists.
    m_zoomInAction = makeAction(QStringLiteral("Main_ZoomIn"), tr("Zoom In"), QStringLiteral(":/images/zoomin.png"));
    m_zoomOutAction =
        makeAction(QStringLiteral("Main_ZoomOut"), tr("Zoom Out"), QStringLiteral(":/images/zoomout.png"));
    m_zoomFitAction = makeAction(QStringLiteral("Main_ZoomFit"), tr("Zoom to Fit"));
    m_zoom100Action = makeAction(QStringLiteral("Main_Zoom100"), tr("Zoom 100%"));

    m_prevColumnAction = makeAction(QStringLiteral("Main_PrevColumn"), tr("Previous Column"));
    m_nextColumnAction = makeAction(QStringLiteral("Main_NextColumn"), tr("Next Column"));
    m_prevRowAction = makeAction(QStringLiteral("Main_PrevRow"), tr("Previous Row"));
    m_nextRowAction = makeAction(QStringLiteral("Main_NextRow"), tr("Next Row"));
    m_prevStateAction = makeAction(QStringLiteral("Main_PrevState"), tr("Previous State"));
    m_nextStateAction = makeAction(QStringLiteral("Main_NextState"), tr("Next State"));
    // Six actions share one slot, and triggered says nothing about which was used, so changeView()
    // has to tell them apart by the sender.
    for (QAction *navigation : {m_prevColumnAction, m_nextColumnAction, m_prevRowAction, m_nextRowAction,
                                m_prevStateAction, m_nextStateAction})
        connect(navigation, &QAction::triggered, this, &DlgObjectMainWindow::changeView);
    // Like the zoom actions, this one gets its slot in the constructor, after the viewer has been
    // created.
    m_rulersAction =
        makeAction(QStringLiteral("Main_ShowRuler"), tr("Show/Hide Rulers"), QStringLiteral(":/images/rulers.png"));

    m_skinEditorAction = makeAction(QStringLiteral("Main_SkinEditor"), tr("Skin Editor"),
                                    QStringLiteral(":/images/Toolbar_SkinEditor.png"), tr("Launch the skin editor."));
    connect(m_skinEditorAction, &QAction::triggered, this, &DlgObjectMainWindow::openSkinEditor);
    m_webServerAction =
        makeAction(QStringLiteral("Main_WebServer"), tr("Integrated Web Server"),
                   QStringLiteral(":/images/Toolbar_WebServer.png"), tr("Show integrated web server window."));
    connect(m_webServerAction, &QAction::triggered, this, &DlgObjectMainWindow::openWebServer);
    m_cloudBrowserAction = makeAction(QStringLiteral("Main_CloudBrowser"), tr("Cloud Browser"),
                                      QStringLiteral(":/images/nimbra.png"), tr("Open the cloud browser."));
    connect(m_cloudBrowserAction, &QAction::triggered, this, &DlgObjectMainWindow::cloudBrowser);
    m_cloudDashboardAction = makeAction(QStringLiteral("Main_CloudDashboard"), tr("Cloud Dashboard"),
                                        QStringLiteral(":/images/actions/openinbrowser.png"),
                                        tr("Open the cloud dashboard in the browser."));
    connect(m_cloudDashboardAction, &QAction::triggered, this, &DlgObjectMainWindow::cloudDashboard);
    m_cloudLoginAction = makeAction(QStringLiteral("Main_CloudLogin"), tr("Log In"));
    connect(m_cloudLoginAction, &QAction::triggered, this, &DlgObjectMainWindow::cloudLogin);
    // The log-out action takes no registry key: a user shortcut for it changes nothing.
    m_cloudLogoutAction = makeAction(QStringLiteral("actionCloudLogout"), tr("Log Out"));
    connect(m_cloudLogoutAction, &QAction::triggered, this, &DlgObjectMainWindow::cloudLogout);

    // Creates the switch of one dock and stores it in m_docks, where the menus and the tool bar
    // pick it up. The connection uses triggered and not toggled, so that setting the check mark
    // from code, to follow a dock's state, does not call toggleDockWidgets() in turn.
    const auto panelAction = [this](Dock which, const char *id, const QString &text, const char *icon,
                                    const QString &tip) {
        QAction *action = makeAction(QLatin1String(id), text, QLatin1String(icon), tip);
        action->setCheckable(true);
        // The action of an unavailable dock is created all the same and merely hidden, so
        // createMenus() and createToolbar() can add every entry without checking for null.
        action->setVisible(dockAvailable(which));
        connect(action, &QAction::triggered, this, &DlgObjectMainWindow::toggleDockWidgets);
        m_docks[which].action = action;
        return action;
    };
    panelAction(DockLightTable, "Main_LightTable", tr("Light Table"), ":/images/Toolbar_LightTable.png",
                tr("Show/hide the light table panel."));
    panelAction(DockProperties, "Main_Properties", tr("Properties"), ":/images/Toolbar_Properties.png",
                tr("Show/hide the properties panel."));
    panelAction(DockHotspotList, "Main_HotspotsList", tr("Hotspots List"), ":/images/Toolbar_Listview.png",
                tr("Show/hide the list view panel."));
    // Stands among the panel switches but is a plain command: it has no dock, is not checkable and
    // is not stored in m_docks.
    m_addImagesAction = makeAction(QStringLiteral("Main_Input"), tr("Add Images"),
                                   QStringLiteral(":/images/Toolbar_Input.png"), tr("Add Images."));
    connect(m_addImagesAction, &QAction::triggered, this, &DlgObjectMainWindow::addImages);
    panelAction(DockCapture, "Main_Capture", tr("Capture"), ":/images/Toolbar_Capture.png",
                tr("Show/hide the capture panel."));
    panelAction(DockOutput, "Main_Output", tr("Output"), ":/images/Toolbar_Output.png",
                tr("Show/hide the output panel."));
    panelAction(DockHistory, "Main_History", tr("History"), ":/images/Toolbar_History.png",
                tr("Show/hide the history panel."));
    panelAction(DockOverview, "Main_Overview", tr("Overview"), ":/images/Toolbar_Overview.png",
                tr("Show/hide the overview panel."));

    m_hidePanelsAction = makeAction(QStringLiteral("Main_HidePanels"), tr("Hide Panels"));
    connect(m_hidePanelsAction, &QAction::triggered, this, &DlgObjectMainWindow::togglePanels);
    m_standardStateAction = makeAction(QStringLiteral("Main_WindowStateStandard"), tr("Standard"));
    // Shares its slot with the arrangements the user has saved, whose actions createMenus() adds.
    connect(m_standardStateAction, &QAction::triggered, this, &DlgObjectMainWindow::savedWindowStateSelected);
    m_saveStateAction = makeAction(QStringLiteral("Main_WindowStateSave"), tr("Save"));
    connect(m_saveStateAction, &QAction::triggered, this, &DlgObjectMainWindow::saveWindowState);
    m_deleteStateAction = makeAction(QStringLiteral("Main_WindowStateDelete"), tr("Delete"));
    connect(m_deleteStateAction, &QAction::triggered, this, &DlgObjectMainWindow::deleteWindowState);
    // Checkable like the panel switches but kept outside m_docks, with a slot of its own. The
    // constructor sets its first state from the settings.
    m_viewerSettingsAction =
        makeAction(QStringLiteral("Main_ViewerSettings"), tr("Viewer Settings"),
                   QStringLiteral(":/images/Toolbar_ViewerSettings.png"), tr("Show/hide the viewer settings toolbar."));
    m_viewerSettingsAction->setCheckable(true);
    connect(m_viewerSettingsAction, &QAction::triggered, this, &DlgObjectMainWindow::toggleViewerSettings);
    m_captureLogAction = makeAction(QStringLiteral("Main_CaptureLog"), tr("Capture Log"));
    connect(m_captureLogAction, &QAction::triggered, this, &DlgObjectMainWindow::openCaptureLog);

    // Tools this build does not have stay out of sight instead of offering dead commands.
    m_skinEditorAction->setVisible(WzAppServices::hasSkinEditor());
    for (QAction *cloud : {m_cloudBrowserAction, m_cloudDashboardAction, m_cloudLoginAction, m_cloudLogoutAction})
        cloud->setVisible(WzAppServices::hasCloudClient());
    m_captureLogAction->setVisible(true);
}

// Gives the actions collected by makeAction() their keys from the application's registry.
// setShortcut() replaces the earlier key, so the function can be run again after the settings have
// changed. Without a registry the keys are cleared. Undo, redo and select all are not in the list
// and keep the keys set in createActions().
void DlgObjectMainWindow::addActionsShortcuts()
{
    auto *app = RotavistaApplication::instance();
    WzGlobalShortcuts *registry = app ? app->shortcuts() : nullptr;
    for (const auto &[action, id] : std::as_const(m_shortcutActions))
        action->setShortcut(registry ? registry->shortcut(id) : QKeySequence());
}

// Places the actions, so createActions() must have filled the members, including the seven dock
// entries. The menus for templates and recent projects start empty and are kept in members so that
// they can be filled later.
void DlgObjectMainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    m_fileMenu = bar->addMenu(tr("&File"));
    m_fileMenu->addAction(m_newAction);
    m_templatesMenu = m_fileMenu->addMenu(tr("New Project From Template"));
    m_fileMenu->addAction(m_openAction);
    m_fileMenu->addAction(m_saveAction);
    m_fileMenu->addAction(m_saveAsAction);
    m_fileMenu->addSeparator();
    m_recentMenu = m_fileMenu->addMenu(tr("Recent Projects"));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_saveDefaultAction);
    m_fileMenu->addAction(m_resetDefaultAction);
    m_fileMenu->addAction(m_saveTemplateAction);
    m_fileMenu->addAction(m_saveDropletAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_settingsAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exitAction);

    m_editMenu = bar->addMenu(tr("&Edit"));
    m_editMenu->addAction(m_undoAction);
    m_editMenu->addAction(m_redoAction);
    m_editMenu->addAction(m_selectAllAction);
    m_editMenu->addAction(m_deselectAction);

    QMenu *tools = bar->addMenu(tr("&Tools"));
    tools->addAction(m_skinEditorAction);
    tools->addAction(m_webServerAction);

    m_cloudMenu = bar->addMenu(tr("&Cloud"));
    m_cloudMenu->addAction(m_cloudBrowserAction);
    m_cloudMenu->addAction(m_cloudDashboardAction);
    m_cloudMenu->addAction(m_cloudLoginAction);
    m_cloudMenu->addAction(m_cloudLogoutAction);
    // The cloud actions are already hidden one by one in createActions(); without this line an
    // empty menu title would remain in the menu bar.
    m_cloudMenu->menuAction()->setVisible(WzAppServices::hasCloudClient());

    QMenu *window = bar->addMenu(tr("&Window"));
    m_arrangementsMenu = window->addMenu(tr("Window Arrangements"));
    m_arrangementsMenu->addAction(m_standardStateAction);
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainwindow/savedWindowStates"));
    // Each key directly in this group is the name of a saved arrangement and is used unchanged as
    // the text of its menu entry.
    const QStringList saved = settings.childKeys();
    settings.endGroup();
    for (const QString &name : saved) {
        // This one key is not an arrangement to offer, so it gets neither a menu entry nor a
        // number.
        if (name == QLatin1String("__wzsw_tmp"))
            continue;
        auto *action = new QAction(name, this);
        // The name is the user's own. Without this, Qt on macOS could take an arrangement called
        // "Settings" for the preferences entry, judging by its text, and move it to the
        // application menu.
        action->setMenuRole(QAction::NoRole);
        m_arrangementsMenu->addAction(action);
        // The count includes the entry just added and the Standard entry before it. The first
        // saved arrangement therefore gets Alt+2 and the eighth Alt+9; from the ninth on the count
        // is 10 or more and no key is set. Adding another entry above the loop would shift these
        // numbers.
        const int count = int(m_arrangementsMenu->actions().size());
        if (count <= 9)
            action->setShortcut(QKeySequence::fromString(tr("Alt+%1").arg(count), QKeySequence::NativeText));
        connect(action, &QAction::triggered, this, &DlgObjectMainWindow::savedWindowStateSelected);
        m_arrangementActions.append(action);
    }
    // Separates the saved arrangements from the fixed commands. It is kept in a member, so a later
    // arrangement can be inserted before it.
    m_arrangementsEnd = m_arrangementsMenu->addSeparator();
    m_arrangementsMenu->addAction(m_saveStateAction);
    m_arrangementsMenu->addAction(m_deleteStateAction);
    window->addAction(m_hidePanelsAction);
    window->addSeparator();
    // The order in this list is the order in the menu and is independent of the tool bar's. Hidden
    // actions are added too and take no space.
    for (Dock which :
         {DockCapture, DockProperties, DockLightTable, DockHotspotList, DockOverview, DockHistory, DockOutput})
        window->addAction(m_docks[which].action);
    window->addAction(m_viewerSettingsAction);
    window->addSeparator();
    window->addAction(m_captureLogAction);

    bar->addSeparator();

    m_viewMenu = bar->addMenu(tr("&View"));
    m_viewMenu->addAction(m_zoomInAction);
    m_viewMenu->addAction(m_zoomOutAction);
    m_viewMenu->addAction(m_zoomFitAction);
    m_viewMenu->addAction(m_zoom100Action);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_prevColumnAction);
    m_viewMenu->addAction(m_nextColumnAction);
    m_viewMenu->addAction(m_prevRowAction);
    m_viewMenu->addAction(m_nextRowAction);
    m_viewMenu->addAction(m_prevStateAction);
    m_viewMenu->addAction(m_nextStateAction);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_rulersAction);

    QMenu *help = bar->addMenu(tr("&Help"));
    help->addAction(m_aboutAction);
    help->addAction(m_helpAction);
    help->addAction(m_updateAction);

    // Comes after m_recentMenu has been made. From then on the controller's
    // signalRecentFilesChanged calls the same function again.
    updateRecentFiles();
}

// Builds the tool bar from the existing actions in labelled sections. It reads the theme and the
// palette once, so a later change of either does not alter what is set here.
void DlgObjectMainWindow::createToolbar()
{
    const bool dark = darkThemeEnabled();
    m_toolBar = addToolBar(tr("Main Tool Bar"));
    m_toolBar->setMovable(false);
    // QMainWindow's saveState() and restoreState() identify a tool bar by its object name, so
    // renaming it loses its place in the stored window layouts.
    m_toolBar->setObjectName(QStringLiteral("maintoolbar"));
    m_toolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_toolBar->setIconSize(QSize(50, 50));
    // The white background for checked buttons is set for the light theme only; in the dark theme
    // the buttons keep the look of the style.
    if (!dark)
        m_toolBar->setStyleSheet(QStringLiteral("QToolButton:checked { background: #ffffff; }"));

    const QString linkColor = palette().color(QPalette::Link).name();
    // Returns the action that addWidget() creates for the label. In a tool bar a widget is shown
    // and hidden through that action, not by the widget's own setVisible(). The labels are also
    // collected in m_sectionLabels, so that they can be handled together later.
    const auto sectionLabel = [this, &linkColor](const QString &text, bool first) {
        auto *label = new QLabel(text, m_toolBar);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = label->font();
        font.setPointSize(10);
        font.setWeight(QFont::Bold);
        label->setFont(font);
        // The first label has no left margin, while later ones get 25 pixels to set their section
        // apart from the buttons before it.
        label->setStyleSheet(
            first ? QStringLiteral("QLabel{ margin-right: 5px; color:%1}").arg(linkColor)
                  : QStringLiteral("QLabel{ margin-left: 25px; margin-right: 5px; color:%1}").arg(linkColor));
        m_sectionLabels.append(label);
        return m_toolBar->addWidget(label);
    };
    sectionLabel(tr("Input:"), true);
    m_toolBar->addAction(m_addImagesAction);
    m_toolBar->addAction(m_docks[DockCapture].action);
    m_toolBar->addSeparator();
    sectionLabel(tr("Edit:"), false);
    m_toolBar->addAction(m_docks[DockProperties].action);
    m_toolBar->addAction(m_docks[DockLightTable].action);
    m_toolBar->addAction(m_docks[DockOutput].action);
    m_toolBar->addSeparator();
    sectionLabel(tr("View:"), false);
    m_toolBar->addAction(m_docks[DockOverview].action);
    m_toolBar->addAction(m_docks[DockHotspotList].action);
    m_toolBar->addAction(m_docks[DockHistory].action);
    m_toolBar->addAction(m_viewerSettingsAction);
    // An empty widget that takes up the spare width and so pushes the tools section to the right
    // end of the bar.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_toolBar->addWidget(spacer);
    QAction *tools = sectionLabel(tr("Tools:"), false);
    m_toolBar->addAction(m_skinEditorAction);
    m_toolBar->addAction(m_cloudBrowserAction);
    // The heading is shown if at least one of its two buttons is. A QAction's isVisible() reports
    // the flag set in createActions(), not whether anything is on screen yet, so this works before
    // the window is shown.
    tools->setVisible(m_skinEditorAction->isVisible() || m_cloudBrowserAction->isVisible());
}

// Returns the window's own actions, not copies, so undo and redo have the same text and enabled
// state here as in the Edit menu, and the caller must not delete them. The two default-view
// actions are in none of the menus built by createMenus().
QList<QAction *> DlgObjectMainWindow::viewerContextActions()
{
    return {m_undoAction, m_redoAction, m_goDefaultViewAction, m_setDefaultViewAction};
}
