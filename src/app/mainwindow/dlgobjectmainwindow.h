#pragma once

#include "docks/wzoutputdockhost.h"
#include "project/wzobjectproject.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/wzdockwidget.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>

class ControlDockArrangement;
class DlgNimbraBrowser;
class QDialog;
class QLabel;
class QMenu;
class QTextEdit;
class QToolBar;
class WzCameraControl;
class WzObjectProjectController;
class WzPendingEdits;
class WzProgressStatusBar;
class WzTurntableControl;

// The window of one object project: the object viewer in the middle, the docks around it, the
// menu bar, one tool bar and the status bar. It owns the project controller, which holds the
// project and its undo stack; the window never edits the project itself. Opening or creating a
// project loads the document into the same project object, so everything that holds it stays
// valid.
//
// The implementation is split by role: construction here, commands, files, docks and window
// arrangements, and tools and panels each in a file of their own.
class DialogSkin2;
class DlgObjectMainWindow : public QMainWindow, public WzViewerHost, public WzOutputDockHost
{
    Q_OBJECT

public:
    // The docks of the window, in the order their settings are written on close.
    enum Dock {
        DockCapture,
        DockLightTable,
        DockProperties,
        DockHistory,
        DockOverview,
        DockOutput,
        DockHotspotList,
        DockCount
    };

    explicit DlgObjectMainWindow(QWidget *parent = nullptr);
    ~DlgObjectMainWindow() override;

    // A strong reference to the window's controller; it lives as long as the window.
    std::shared_ptr<WzObjectProjectController> controller() const { return m_controller; }
    WzObjectProjectSPtr project() const;
    // The file name of the window's project; empty for a project never saved.
    QString projectFileName() const;
    WzObjectViewer *viewer() const { return m_viewer; }
    WzProgressSPtr statusProgress() const;
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *templatesMenu() const { return m_templatesMenu; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *arrangementsMenu() const { return m_arrangementsMenu; }
    QList<QAction *> arrangementActions() const { return m_arrangementActions; }
    QWidget *captureLogWindow() const;
    // The capture log keeps its latest lines, each cut to a length: cameras and turntables answer
    // with whatever their network sends, as often as it sends it.
    static constexpr qsizetype MaxCaptureLogLines = 5000;
    static constexpr qsizetype MaxCaptureLogLineLength = 2000;
    QStringList captureLogLines() const { return m_captureLog; }
    bool panelsHidden() const { return m_panelsHidden; }
    QList<QLabel *> sectionLabels() const { return m_sectionLabels; }
    int labelWidthThreshold() const { return m_labelWidthThreshold; }

    // Files.
    // Opens a project, skin or package by its suffix; anything else is ignored.
    Q_INVOKABLE void openFileBySuffix(const QString &path, bool asTemplate);
    // 0 when loaded; the load's error code otherwise, after telling the user.
    Q_INVOKABLE int openProjectFile(const QString &path, bool asTemplate);
    void openSkinFile(const QString &path);
    void openPackage(const QString &path);
    // "new_object_project.rtvx" in the user data folder: the project new windows start from.
    static QString defaultProjectFilename();

    // Docks.
    WzDockWidget *dock(Dock which) const { return m_docks[which].widget; }
    static QString dockStorageName(Dock which);
    // Whether this build has the dock at all; the actions of the others stay hidden.
    static bool dockAvailable(Dock which);
    void openProperties();
    void createHotspotListDock();
    void saveWindowSettings();
    void saveDockWidgetSettings(Dock which);
    QVariantMap openDockWidgets() const;
    QByteArray dockGeometry(const QString &storageName) const;
    void restoreDockGeometry(const QString &storageName, const QByteArray &geometry);
    // The control dock of a camera or turntable host of the capture dock, or null.
    WzDockWidget *controlDock(QObject *device) const { return m_controlDocks.value(device); }

    // What the viewer asks of its window.
    void openPropertiesDock() override { openProperties(); }
    void openHotspotListDock() override { createHotspotListDock(); }
    QList<QAction *> viewerContextActions() override;

    // What the output dock asks of its window.
    QWidget *dialogParent() override { return this; }
    int saveProjectAs() override { return saveAsFile(); }
    QDir outputTemplateFolder() override;
    WzWebServerDialog *ensureWebServer() override;
    WzOutputPublishRun *createPublishRun(const std::shared_ptr<WzObjectProjectController> &controller,
                                         QWidget *parent) override;
    bool hasCloudClient() const override;
    void selectCloudAccount(const QString &accountId) override;
    // The window's cloud browser once "Cloud Browser" made it; null before.
    DlgNimbraBrowser *cloudBrowserWindow() const;
    void showStatusMessage(const QString &text) override;

public slots:
    void createStatusBar();
    void createActions();
    void addActionsShortcuts();
    void createMenus();
    void createToolbar();

    // Commands.
    bool checkModifiedSave();
    // Asks about each modified skin of the window's skin editors, then about the project;
    // false as soon as the user cancels one question. Nothing closes.
    bool confirmClose();
    void closeWindow();
    void deleteDefault();
    void addImages();
    void changeView();
    void dimensionsChanged();
    void inputModified();
    void goToDefaultView();
    void addLogMsg(const QString &msg, bool error);
    void cloudBrowser();
    void cloudDashboard();
    void cloudLogin();
    void cloudLogout();

    // Files.
    void newFile();
    void newFileFromTemplate();
    void openFile();
    bool saveFile();
    int saveAsFile();
    void saveAsTemplate();
    void saveAsDefault();
    void updateTemplateFiles();
    void updateRecentFiles();
    void openRecentFile();
    void loadDroppedImages(const QStringList &imageFiles, int dropIndex);
    void updateLabels();
    void projectChanged();
    // Another program saved the project's file: a window without unsaved changes offers to
    // load it; one with changes asks when it saves.
    void projectFileChangedOnDisk(const QString &path);

    // Docks and window arrangements.
    void openCapture();
    void openLightTable();
    void openOverview();
    void openHistory();
    void openOutput();
    void toggleDockWidgets();
    void standardWindowState();
    void saveWindowState();
    void deleteWindowState();
    void savedWindowStateSelected();
    void togglePanels();
    // The control docks of the capture dock's devices: made, floating, on the first request
    // for a device, shown or hidden on later ones, removed on request or with the device.
    void toggleCameraControlPanel(WzCameraControl *camera);
    void removeCameraControlPanel(WzCameraControl *camera);
    void toggleTurntableControlPanel(WzTurntableControl *table);
    void removeTurntableControlPanel(WzTurntableControl *table);

    // Tools and panels.
    void openAbout();
    void openOnlineHelp();
    void openSettings();
    void openSkinEditor();
    // "New Window" of a skin editor of this window's project, from its own editor or an output's.
    void openNewSkinEditorWindow();
    void openWebServer();
    void openCaptureLog();
    void toggleViewerSettings(bool checked);
    void undoRedo();
    void setDefaultView();
    void saveAsDroplet();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct DockSlot
    {
        QPointer<WzDockWidget> widget;
        QAction *action = nullptr;
    };

    QAction *makeAction(const QString &id, const QString &text, const QString &icon = QString(),
                        const QString &tip = QString());
    void openDock(Dock which);
    // Hands the project's outputs to the running preview server.
    void serveProjectOutputs();
    // Builds the dock of this kind with its connections, or null when the build lacks it.
    WzDockWidget *createDock(Dock which);
    WzDockWidget *createCaptureDock();
    WzDockWidget *createPropertiesDock();
    WzDockWidget *createLightTableDock();
    WzDockWidget *createOverviewDock();
    WzDockWidget *createOutputDock();
    void placeDock(Dock which, Qt::DockWidgetArea area);
    void toggleControlDock(QObject *device, const std::function<WzDockWidget *()> &create);
    void removeControlDock(QObject *device);
    // QMainWindow opens docks at their minimum size (a light table too low for its thumbnails):
    // every docked area starts as wide or as high as its largest dock asks for.
    void sizeDocksToContents();
    // Hiding and bringing back panels, and saving or restoring an arrangement, by name.
    void saveArrangement(const QString &name);
    void restoreArrangement(const QString &name);
    void addArrangementEntry(const QString &name);
    void renumberArrangementShortcuts();
    void setPanelsHidden(bool hidden);
    // Loads a file into the window's project without touching anything else; tells the user when
    // it fails.
    int loadIntoProject(const QString &path);
    // Tells the user which image files of the freshly opened project are not on disk.
    void reportMissingImages(const QString &path);
    void showCaptureLogText();
    void appendCaptureLogLine(const QString &line);
    // Puts the capture log, when it first opens, where it covers no control of the capture dock.
    void placeCaptureLog();
    // The open skin editors of this window and of its project's outputs; the output editors
    // have no parent, so they are found among the application's windows.
    QList<QPointer<DialogSkin2>> skinEditors() const;
    static bool askSkinEditors(const QList<QPointer<DialogSkin2>> &editors);
    void clearRecentMenu();
    // Unsaved: commands on the undo stack since the last save, or text typed into a field.
    bool hasUnsavedChanges() const;
    // The title's modified marker, after the undo stack and the field being typed.
    void updateModifiedMarker();

    std::shared_ptr<WzObjectProjectController> m_controller;
    WzPendingEdits *m_pendingEdits = nullptr;
    QSharedPointer<WzProgressStatusBar> m_statusProgress;
    QPointer<WzObjectViewer> m_viewer;

    QToolBar *m_toolBar = nullptr;
    QList<QLabel *> m_sectionLabels;
    int m_labelWidthThreshold = 0;
    int m_coarseTimer = 0;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_templatesMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_cloudMenu = nullptr;
    QMenu *m_arrangementsMenu = nullptr;
    QAction *m_arrangementsEnd = nullptr;
    QList<QAction *> m_arrangementActions;

    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_closeWindowAction = nullptr;
    QAction *m_saveDefaultAction = nullptr;
    QAction *m_resetDefaultAction = nullptr;
    QAction *m_saveTemplateAction = nullptr;
    QAction *m_saveDropletAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_updateAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_goDefaultViewAction = nullptr;
    QAction *m_setDefaultViewAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_deselectAction = nullptr;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_zoomFitAction = nullptr;
    QAction *m_zoom100Action = nullptr;
    QAction *m_prevColumnAction = nullptr;
    QAction *m_nextColumnAction = nullptr;
    QAction *m_prevRowAction = nullptr;
    QAction *m_nextRowAction = nullptr;
    QAction *m_prevStateAction = nullptr;
    QAction *m_nextStateAction = nullptr;
    QAction *m_rulersAction = nullptr;
    QAction *m_skinEditorAction = nullptr;
    QAction *m_webServerAction = nullptr;
    QAction *m_cloudBrowserAction = nullptr;
    QAction *m_cloudDashboardAction = nullptr;
    QAction *m_cloudLoginAction = nullptr;
    QAction *m_cloudLogoutAction = nullptr;
    QAction *m_addImagesAction = nullptr;
    QAction *m_hidePanelsAction = nullptr;
    QAction *m_standardStateAction = nullptr;
    QAction *m_saveStateAction = nullptr;
    QAction *m_deleteStateAction = nullptr;
    QAction *m_viewerSettingsAction = nullptr;
    QAction *m_captureLogAction = nullptr;
    // Actions that carry a registry id, in table order, for addActionsShortcuts.
    QList<QPair<QAction *, QString>> m_shortcutActions;

    bool m_closing = false;
    bool m_firstShow = true;
    bool m_panelsHidden = false;
    std::array<DockSlot, DockCount> m_docks;
    QHash<QObject *, QPointer<WzDockWidget>> m_controlDocks;
    ControlDockArrangement *m_controlDockArrangement;

    QStringList m_captureLog;
    QPointer<DlgNimbraBrowser> m_cloudBrowser;
    QPointer<DialogSkin2> m_skinEditor;
    QPointer<QDialog> m_captureLogWindow;
    QPointer<QTextEdit> m_captureLogView;
};
