#pragma once

#include "skineditor/components/skincomponentinsertion.h"
#include "skineditor/controller/wzskineditorhost.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/search/widgets/skinsearcheditor.h"
#include "skineditor/window/floatingdialog.h"
#include "skineditor/window/skineditoractions.h"
#include "widgets/skin/wzskineditorwindow.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>

class DialogSkinWidgets;
class DlgSkinColors;
class DlgSkinSearch;
class EditorScrollArea;
class QActionGroup;
class QComboBox;
class QLabel;
class QToolButton;
class QUndoView;
class CoalescedCall;
class SkinPreview;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;

class QVBoxLayout;
class SkinEditor2;
class SkinEditorFiles;
class SkinEditorPrompts;
class SkinProperties;
class SkinPropertiesHost;
class SkinTree;
class TreeScrollArea;
class BreadcrumbsWidget;
class WzProject;
class WzPendingEdits;
class WzSkinController;

// The skin editor window: one skin, edited on a canvas, in an element tree and in the
// property panel, under a menu bar and a tool bar. The window keeps only view state; every
// edit goes through its controller as an undo command, and every view redraws from the model.
class DialogSkin2 : public WzSkinEditorWindow,
                    public WzSkinEditorHost,
                    public SkinSearchEditor,
                    public SkinComponentQuestions
{
    Q_OBJECT

public:
    // prompts: the questions and file dialogs; the window's own message boxes when null.
    DialogSkin2(QWidget *parent, const QSharedPointer<WzProject> &project, bool canGenerateOutput, bool vrSkin,
                const SkinEditorActions::ShortcutLookup &shortcuts = {}, SkinEditorPrompts *prompts = nullptr);
    ~DialogSkin2() override;

    SkinModel2SPtr model() const { return m_model; }
    QSharedPointer<WzSkinController> controller() const { return m_controller; }
    SkinEditorFiles *files() const { return m_files; }
    QUndoStack *undoStack() const { return m_undoStack; }
    QAction *action(const char *name) const;
    QString fileName() const override;

    // Loads a skin file into this window without asking.
    bool loadFile(const QString &path);
    // WzSkinEditorWindow: the output's skin field opens its skin here.
    bool loadFile(const QString &fileName, const QString &displayName, bool showMessages) override;
    // Gives every custom property of the project that the skin lacks a skin variable, as one
    // undo step that leaves the skin unchanged for saving.
    void addCustomPropertyVariables() override;
    bool maybeSaveSkin();
    // Closes the window without asking again, after its owner asked with maybeSaveSkin. The
    // window ends rejected: an owner that goes does not take over the editor's file.
    void closeAnswered();
    QSharedPointer<WzProject> project() const { return m_project; }

    // WzSkinEditorHost
    int shownState() const override;
    SkinElementTools::ElementTool currentTool() const override;
    QList<SkinElementActionSPtr> selectedActions() const override;
    QList<SkinElementModifierSPtr> selectedModifiers() const override;
    QList<SkinVariable *> selectedVariables() const override;
    QStringList openFileNames(const QString &caption, const QString &filter) override;

    // SkinSearchEditor
    void showActiveElementInTree() override { revealInTree(); }
    void scrollToActiveElement() override { revealInCanvas(); }
    // The search window, null until one of the find commands first opens it.
    DlgSkinSearch *searchDialog() const;
    // SkinComponentQuestions
    void warnNewerComponent() override;
    bool askRenameVariables(const QString &collisions) override;

    QString lastPath;

    // Opens a topic of the manual (topic, anchor); the application installs it. Without one,
    // the help command does nothing.
    using HelpOpener = std::function<void(const QString &topic, const QString &anchor)>;
    static void setHelpOpener(HelpOpener opener);

    SkinEditor2 *canvas() const { return m_canvas; }
    EditorScrollArea *canvasScrollArea() const { return m_canvasScrollArea; }
    SkinPreview *livePreview() const;
    DialogSkinWidgets *componentsToolbox() const { return m_componentsToolbox; }
    // The translations folder of a skin file: "<base name>_translations" beside it.
    static QString skinTranslationsDir(const QString &skinFileName);

public slots:
    void accept() override;
    void reject() override;
    void setSkinEditorTitle();
    void selectAll();
    void deselect();
    void hideElements();
    void lockElements();
    void expandElement();
    void slotSelectionChanged();
    void slotUndoRedo();
    void autobackup();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomFit();
    void slotZoom100();
    void slotZoomChanged(int index);
    void slotDetachTree();
    void slotDetachProperties();
    void slotMaximizeCanvas();
    void slotToggleSoloMode(bool on);
    void slotToolSelected();
    void slotResetTool();
    void slotUpdateActionTexts();
    void slotShowOffCanvasElements();
    void slotSnapping();
    void slotStateNormal();
    void slotStateMouseOver();
    void slotStateSelected();
    void slotCanvasBgColor();
    void cut();
    void copy();
    void slotAlignElements();
    void slotDistributeElements();
    void slotCenterElements();
    void slotMatchSize();
    void revealInCanvas();
    void revealInTree();
    void slotRefreshLinkedAssets();
    void slotLivePreview();
    void slotLivePreviewToggleIsMobile();
    void slotPreviewSizeSelected(QAction *sizeAction);
    // Runs the skin colours dialog, which exists only while it runs.
    void slotSkinColors();
    void slotSkinTranslations();
    void slotTranslationsFolder();
    void initWidgets();
    void slotWidgetsToolbox();
    // Opens the components toolbox to pick a graphic for the property panel: 0 image, 1 SVG,
    // 2 Lottie animation.
    void widgetsToolboxPickGraphic(int type);
    void slotOpenOnlineHelp();
    void slotRaiseMainWindow();
    // Insert a component package, an icon (with its state pictures beside it), a Lottie
    // animation or a marker for a tour node (a copy of the element "markertemplate", placed
    // into the active element) at skin position x, y; a null parent stands for the root.
    void slotAddDragDropWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y);
    void slotAddDragDropIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y);
    void slotAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y);
    void slotAddDragDropMarker(const SkinElementSPtr &parent, const QString &markerId, int x, int y);
    // What the components toolbox adds: with a parent or a place, as a drop there; without
    // either (no parent, at 0, 0), centred in the part of the skin in view, each next one a
    // step away from the last.
    void insertToolboxWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y);
    void insertToolboxIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y);
    void insertToolboxLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y);
    // The "Create Component" dialog for the whole skin or for the selected elements.
    void widgetFromSkin();
    void widgetFromSelection();
    void slotEmitNewWindow();
    void slotEmitGenerateOutput();
    // The search window: the places that name the active element (with rename, ready to
    // replace its ID) or a variable, a search for the active element everywhere, the warnings.
    void findElementUsage(bool rename);
    void findVariableUsage(const QString &varName, bool rename);
    void findElements();
    void findWarnings();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Undo and redo keys in a panel field run the skin's commands, as everywhere else.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A pane that can leave the splitter for a window of its own.
    struct FloatingPane
    {
        FloatingDialog::Kind kind;
        QWidget *container = nullptr;
        FloatingDialog *window = nullptr;
        bool floating = false;
        const char *actionName;
        const char *title;
        const char *detachText;
        const char *reattachText;
        QString windowKey;
        QString floatingKey;
    };

    void togglePane(FloatingPane &pane);
    // Sounds live in the skin file only: no output carries them, which the designer learns
    // where they are added.
    void tellWhereSoundsStay();
    void watchPanelField(QWidget *focused);
    // Text typed into a field of the window (or of a floating pane) shows as unsaved.
    void watchTyping(QWidget *window);
    bool isTyping() const;
    // Hands over the text typed in the window and its floating panes; false when a field's
    // value was not taken (the user has been told), which stops the caller.
    bool commitTyping();
    void createPanes();
    void createActions(const SkinEditorActions::ShortcutLookup &shortcuts);
    void createMenus();
    void createToolBars(const SkinEditorActions::ShortcutLookup &shortcuts);
    QLabel *addToolBarCaption(const char *text, bool leftMargin);
    void createUndoButton();
    QMenu *createPreviewSizesMenu();
    void computeToolBarWidths();
    static bool smallToolBarIcons();
    void setState(int previewState);
    void createZoomSelector();
    void selectZoom(double factor);
    void connectViews();
    void readSettings();
    void writeSettings();
    void updateRecentFilesMenu();
    void toggleEditorFlag(bool hide);
    // Creates the search window on first use; existed tells whether it was there already.
    DlgSkinSearch *ensureSearchDialog(bool *existed = nullptr);
    void raiseSearchDialog();
    // Empties the selection and clears the active element, without an undo step.
    void clearSelectionForInsert();
    void insertComponent(const SkinElementSPtr &parent, const QString &widgetFile, QPoint drop,
                         SkinComponentInsertion::DropPoint dropPoint);
    // The part of the skin in view on the canvas, in skin pixels.
    QRect visibleSkinArea() const;
    // Runs insertAt(the next free centre) as one undo step, then centres what it selected there.
    void insertCentred(const QString &undoText, const std::function<void(QPoint)> &insertAt);
    void openCreateComponentDialog(const QByteArray &skinXml, const QImage &preview);

    QSharedPointer<WzProject> m_project;
    bool m_canGenerateOutput;
    bool m_vrSkin;
    SkinModel2SPtr m_model;
    QSharedPointer<WzSkinController> m_controller;
    std::unique_ptr<SkinEditorPrompts> m_ownPrompts;
    std::unique_ptr<SkinPropertiesHost> m_propertiesHost;
    SkinEditorPrompts *m_prompts;
    SkinEditorFiles *m_files = nullptr;
    // The file the output named in the title had when it was named.
    QString m_outputSkinFile;
    QList<QPointer<WzPendingEdits>> m_typing;
    QTimer *m_autobackupTimer = nullptr;
    // The last automatic backup failed, and the user was told.
    bool m_backupFailing = false;

    QVBoxLayout *m_mainLayout = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_recentFilesMenu = nullptr;
    QMenu *m_elementsMenu = nullptr;
    QList<QMenu *> m_arrangeMenus;
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_zoomComboBox = nullptr;
    QActionGroup *m_elementToolGroup = nullptr;
    QToolButton *m_undoToolButton = nullptr;
    QUndoView *m_undoView = nullptr;
    QToolButton *m_livePreviewToolButton = nullptr;
    QToolButton *m_translationsToolButton = nullptr;
    QLabel *m_zoomLabel = nullptr;
    // A caption of the tool bar with its untranslated text, emptied while the window is narrow.
    struct ToolBarCaption
    {
        QLabel *label;
        const char *text;
    };
    QList<ToolBarCaption> m_toolBarCaptions;
    QList<QLabel *> m_toolBarSpacers;
    int m_fullToolBarWidth = 0;
    int m_labelsWidth = 0;
    QPointer<SkinPreview> m_livePreview;
    QPointer<DlgSkinColors> m_colorsDialog;
    DialogSkinWidgets *m_componentsToolbox = nullptr;
    bool m_toolboxNeedsLoad = true;
    QSplitter *m_splitter = nullptr;
    FloatingPane m_treePane{FloatingDialog::TreeWindow,
                            nullptr,
                            nullptr,
                            false,
                            "SkinEditor_DetachTree",
                            QT_TR_NOOP("Tree View"),
                            QT_TR_NOOP("Detach Tree View"),
                            QT_TR_NOOP("Reattach Tree View"),
                            QStringLiteral("skineditor/treewindow"),
                            QStringLiteral("skineditor/treefloating")};
    FloatingPane m_propertiesPane{FloatingDialog::PropertiesWindow,
                                  nullptr,
                                  nullptr,
                                  false,
                                  "SkinEditor_DetachProperties",
                                  QT_TR_NOOP("Properties View"),
                                  QT_TR_NOOP("Detach Properties View"),
                                  QT_TR_NOOP("Reattach Properties View"),
                                  QStringLiteral("skineditor/propertieswindow"),
                                  QStringLiteral("skineditor/propertiesfloating")};
    TreeScrollArea *m_treeScrollArea = nullptr;
    SkinTree *m_tree = nullptr;
    EditorScrollArea *m_canvasScrollArea = nullptr;
    SkinEditor2 *m_canvas = nullptr;
    SkinProperties *m_properties = nullptr;
    BreadcrumbsWidget *m_breadcrumbs = nullptr;
    // Refreshes the tree, the panel and the breadcrumbs after the model changed.
    CoalescedCall *m_viewRefresh = nullptr;
    // What the changes since the last refresh of the views touched.
    SkinModel2::Changes m_changesToShow;
    QPointer<QUndoStack> m_undoStack;
    QPointer<DlgSkinSearch> m_searchDialog;
};
