/*
 * Builds the skin editor's window and joins its parts: tree, canvas and property panel in a
 * splitter, all working on one model, controller and undo stack. Commands are named actions,
 * created first and then looked up by object name for menus and connections. Changes come back
 * through the model's changed signal, which the canvas receives directly, while tree, panel and
 * breadcrumbs are refreshed together through one coalesced call. File handling and prompts are
 * delegated to helper objects. Settings are applied at the end of construction and written when
 * the window is asked to close.
 */
#include "skineditor/window/dialogskin2.h"

#include "base/wzsystemutils.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skineditor/canvas/editorscrollarea.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/preview/skinpreview.h"
#include "skineditor/tree/breadcrumbswidget.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/tree/treescrollarea.h"
#include "skineditor/window/coalescedcall.h"
#include "skineditor/window/skinautobackup.h"
#include "skineditor/window/skineditordesktopprompts.h"
#include "skineditor/window/skineditorfiles.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzfilepaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

#include <algorithm>
#include <queue>
#include <utility>

namespace {
constexpr int MainLayoutSpacing = 3;
constexpr int TreeMinimumWidth = 180;
// Used only until a splitter state has been stored, like the panel's default width below.
constexpr int TreeDefaultWidth = 280;
// What the canvas keeps when the tree widens for long IDs.
constexpr int CanvasFirstMinimumWidth = 300;
constexpr int PaneCount = 3; // tree, canvas and properties side by side
constexpr int PropertiesMinimumWidth = 420;
// Room in the action table for a source and an action of common length side by side, such as
// "Mouse Click" and "Toggle Element Visibility".
constexpr int PropertiesDefaultWidth = 500;
// Upper limits rather than fixed sizes: readSettings takes the smaller of these and the screen's
// available area.
constexpr int DefaultWidth = 1200;
constexpr int DefaultHeight = 800;
constexpr int CloseRowSpacing = 5;
constexpr int MillisecondsPerMinute = 60000;
const QString settingsName = QStringLiteral("skineditor");
// The zoom steps of the tool bar's selector, ascending; no other zoom is reachable.
const QList<double> zoomSteps{0.5, 1.0, 1.5, 2.0, 3.0, 4.0};

// The menus as their entries: action names, "-" for a separator, "@title" for a submenu whose
// entries follow until "@".
struct MenuSpec
{
    // Stored untranslated; createMenus passes it through tr when it builds the menu.
    const char *title;
    // Besides the markers above, "#recent" stands for the submenu of recent files. A name that
    // matches no action is passed over when the menu is built.
    QList<const char *> entries;
};

// The order here is the order on screen. Submenus are one level deep: a second "@title" opens
// beside the first, not inside it. The four arrange submenus must stay in the order align,
// distribute, center, match, because slotSelectionChanged enables them by index.
QList<MenuSpec> menuTable()
{
    return {
        {QT_TRANSLATE_NOOP("DialogSkin2", "&File"),
         {"SkinEditor_NewFile", "SkinEditor_OpenFile", "SkinEditor_SaveFile", "SkinEditor_SaveAsFile", "-", "#recent",
          "-", "SkinEditor_CloseWindow"}},
        {QT_TRANSLATE_NOOP("DialogSkin2", "&Edit"),
         {"actionUndo",
          "actionRedo",
          "-",
          "actionCut",
          "actionCopy",
          "actionPaste",
          "-",
          "SkinEditor_Find",
          "SkinEditor_FindElementUsage",
          "SkinEditor_RenameElement",
          "SkinEditor_FindWarnings",
          "-",
          "SkinEditor_HideCanvas",
          "SkinEditor_LockCanvas",
          "-",
          "SkinEditor_RevealCanvas",
          "SkinEditor_RevealTree",
          "-",
          "SkinEditor_ExpandElement",
          "-",
          "@Align Elements",
          "SkinEditor_AlignTop",
          "SkinEditor_AlignVertCenter",
          "SkinEditor_AlignBottom",
          "-",
          "SkinEditor_AlignLeft",
          "SkinEditor_AlignHorCenter",
          "SkinEditor_AlignRight",
          "@",
          "@Distribute Elements",
          "SkinEditor_DistributeTop",
          "SkinEditor_DistributeVertCenter",
          "SkinEditor_DistributeBottom",
          "-",
          "SkinEditor_DistributeLeft",
          "SkinEditor_DistributeHorCenter",
          "SkinEditor_DistributeRight",
          "@",
          "@Center Elements in Canvas",
          "SkinEditor_CenterHorizontal",
          "SkinEditor_CenterVertical",
          "@",
          "@Match Size of Elements",
          "SkinEditor_MatchWidth",
          "SkinEditor_MatchHeight",
          "SkinEditor_MatchBoth",
          "@",
          "-",
          "SkinEditor_ComponentSkin",
          "SkinEditor_ComponentSelection",
          "-",
          "actionSelectAll",
          "actionDeselect"}},
        {QT_TRANSLATE_NOOP("DialogSkin2", "E&lements"), {}},
        {QT_TRANSLATE_NOOP("DialogSkin2", "&Tools"),
         {"SkinEditor_LivePreview", "SkinEditor_ColorTool", "SkinEditor_Components", "actionReloadLinkedImages", "-",
          "SkinEditor_Translations", "SkinEditor_GenerateOutput"}},
        {QT_TRANSLATE_NOOP("DialogSkin2", "&View"),
         {"SkinEditor_ZoomIn",
          "SkinEditor_ZoomOut",
          "SkinEditor_ZoomFit",
          "SkinEditor_Zoom100",
          "-",
          "SkinEditor_OffCanvas",
          "-",
          "SkinEditor_SnapGrid",
          "SkinEditor_SnapGuides",
          "-",
          "SkinEditor_ToggleToolbar",
          "SkinEditor_DetachTree",
          "SkinEditor_DetachProperties",
          "SkinEditor_ToggleProperties",
          "SkinEditor_ToggleTree",
          "SkinEditor_CompactTree",
          "SkinEditor_PropertiesSolo",
          "-",
          "SkinEditor_ShowActions",
          "SkinEditor_ShowModifiers",
          "-",
          "SkinEditor_LiveUpdateOnSave",
          "-",
          "SkinEditor_RaiseMainWindow",
          "-",
          "@State",
          "SkinEditor_StateNormal",
          "SkinEditor_StateHover",
          "SkinEditor_StateActive",
          "@",
          "-",
          "@Canvas Background Color",
          "SkinEditor_BgWhite",
          "SkinEditor_BgBlack",
          "SkinEditor_BgGray",
          "SkinEditor_BgCustom",
          "@"}},
        {QT_TRANSLATE_NOOP("DialogSkin2", "&Help"), {"SkinEditor_Help"}},
    };
}

// The submenus that follow the selection; the others stay enabled.
const QStringList arrangeMenus{QStringLiteral("Align Elements"), QStringLiteral("Distribute Elements"),
                               QStringLiteral("Center Elements in Canvas"), QStringLiteral("Match Size of Elements")};

// The panel's dialogs, with graphics picked from this window's components toolbox.
class EditorPropertiesHost : public SkinPropertiesDialogs
{
public:
    explicit EditorPropertiesHost(DialogSkin2 *window)
        : SkinPropertiesDialogs(window)
        , m_editor(window)
    {
    }
    void pickGraphic(int type) override { m_editor->widgetsToolboxPickGraphic(type); }
    void findVariableUsage(const QString &name, bool rename) override { m_editor->findVariableUsage(name, rename); }

private:
    // The window owns this host through m_propertiesHost, so the pointer stays valid for as long
    // as the host lives.
    DialogSkin2 *m_editor;
};

// Keeps a scroll area as wide as its widget's narrowest layout beside a vertical scroll bar,
// so that none of the property panel's rows, which change with the selection, needs scrolling
// sideways.
class WidthFollower : public QObject
{
public:
    // The area must have its widget before this is made, since both the filter and the first
    // measurement use it. The area becomes the parent and frees the follower.
    explicit WidthFollower(QScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        area->widget()->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends this event to the widget when its layout has to be redone, for instance after a
        // row was shown or hidden. Returning false below leaves the event to the widget as well.
        if (event->type() == QEvent::LayoutRequest)
            follow();
        return false;
    }

private:
    void follow()
    {
        // A narrowest layout of 400, a scroll bar of 16 and a frame of 1 on each side give 418.
        // The scroll bar's width is counted even while it is hidden, so that its appearance takes
        // no room from the rows.
        m_area->setMinimumWidth(m_area->widget()->minimumSizeHint().width()
                                + m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_area->frameWidth());
    }

    QScrollArea *m_area;
};

// Wraps content in a titled group box within a plain container. The layouts make the container the
// owner of everything inside, and the container itself has no parent until the caller places it. A
// non-null box receives the group.
QWidget *framedPane(const QString &title, QWidget *content, QGroupBox **box = nullptr)
{
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    auto *group = new QGroupBox(title);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(content);
    layout->addWidget(group);
    if (box)
        *box = group;
    return container;
}
} // namespace

// The order of the steps matters. The panes come before the actions that are connected to them,
// the actions before the menus that look them up by name, and the menus before the settings, which
// fill the recent files menu and check actions.
DialogSkin2::DialogSkin2(QWidget *parent, const QSharedPointer<WzProject> &project, bool canGenerateOutput, bool vrSkin,
                         const SkinEditorActions::ShortcutLookup &shortcuts, SkinEditorPrompts *prompts)
    : WzSkinEditorWindow(parent)
    , m_project(project)
    , m_canGenerateOutput(canGenerateOutput)
    , m_vrSkin(vrSkin)
    , m_model(SkinModel2::create(project))
    , m_prompts(prompts)
{
    // Prompts passed in are not owned and must outlive the window. Without them the window makes
    // its own and keeps them in m_ownPrompts, so that m_prompts is never null afterwards.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<SkinEditorDesktopPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    // Made with this window as parent, which makes it the controller's host; owned by the
    // shared pointer alone.
    m_controller = QSharedPointer<WzSkinController>::create(m_model, this);
    m_controller->setParent(nullptr);
    m_undoStack = m_controller->undoStack();
    // Takes the undo stack and the prompts, so both must be settled by now. The actions and menus
    // made later connect to it.
    m_files = new SkinEditorFiles(m_model, m_undoStack, m_prompts, vrSkin, this);

    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(MainLayoutSpacing);
    createPanes();
    m_toolBar = new QToolBar(this);
    createActions(shortcuts);
    createMenus();
    createToolBars(shortcuts);
    // Panes start docked, and togglePane flips the state, so it is called only for those stored as
    // floating. It changes the text of the detach actions, which therefore have to exist already.
    for (FloatingPane *pane : {&m_treePane, &m_propertiesPane}) {
        if (QSettings().value(pane->floatingKey, false).toBool())
            togglePane(*pane);
    }

    m_breadcrumbs = new BreadcrumbsWidget(m_model.data(), this);
    m_breadcrumbs->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    m_breadcrumbs->setContentsMargins(10, 2, 2, 2);
    // Stays hidden until the refresh set up in connectViews finds the model in expanded mode.
    m_breadcrumbs->hide();
    m_mainLayout->addWidget(m_breadcrumbs);
    m_mainLayout->addWidget(m_splitter);
    m_mainLayout->addSpacing(CloseRowSpacing);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *closeButton = new QPushButton(tr("Close"));
    // In a dialog push buttons are candidates for the default button; this one is kept out of that
    // choice.
    closeButton->setAutoDefault(false);
    closeButton->setDefault(false);
    closeRow->addWidget(closeButton);
    m_mainLayout->addLayout(closeRow);
    setLayout(m_mainLayout);
    connect(closeButton, &QPushButton::pressed, this, &DialogSkin2::accept);

    // Has to exist before connectViews, which connects its insert signals.
    m_componentsToolbox = new DialogSkinWidgets(this, project, m_model);
    m_componentsToolbox->hide();
    connect(m_componentsToolbox, &DialogSkinWidgets::signalGraphicPicked, m_properties,
            &SkinProperties::compToolboxGraphicPicked);
    // When the toolbox is closed, the editor comes to the front again.
    connect(m_componentsToolbox, &QDialog::finished, this, &QWidget::raise);

    connectViews();
    setSkinEditorTitle();
    setWindowIcon(QIcon(QStringLiteral(":/images/Toolbar_SkinEditor.png")));
    // Qt deletes the window once it has closed, so whoever opened it must not use a plain pointer
    // to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    // Comes after the actions are connected, because checking the compact tree or solo mode action
    // reaches the tree and the panel through the toggled signal. The call after it brings the
    // actions that depend on the selection into their first state.
    readSettings();
    slotSelectionChanged();
}

DialogSkin2::~DialogSkin2()
{
    // A cell editor that holds the focus in one of this window's floating panes would lose it as
    // that pane is hidden, after the skin it edits is gone: it finishes its edit now, while the skin
    // is there.
    for (QObject *focus = QApplication::focusWidget(); focus; focus = focus->parent()) {
        // The walk follows QObject parents because a floating pane's dialog is a child of this
        // window. QWidget::isAncestorOf stops at window borders and would miss a field in such a
        // pane.
        if (focus == this) {
            QApplication::focusWidget()->clearFocus();
            break;
        }
    }
    // The views hold the model and the controller weakly; nothing may reach this window
    // from them while it goes, nor from the focus changes of its children.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    m_controller->disconnect(this);
    if (m_undoStack)
        m_undoStack->disconnect(this);
    // Child widgets are deleted by the base destructor, after this class's own members are gone.
    // The undo view and the panel therefore let go of the stack and the host here, while both
    // still exist.
    m_undoView->setStack(nullptr);
    m_properties->setHost(nullptr);
    // The preview may be closed already; the pointer is null then, and deleting null does nothing.
    // Preview and toolbox go now rather than with the other children, while the model is still
    // held.
    delete m_livePreview.data();
    delete m_componentsToolbox;
}

// Adds tree, canvas and properties to the splitter in this order. The stretch factor for index 1,
// the widths set in readSettings and the places togglePane docks to all rely on it.
void DialogSkin2::createPanes()
{
    m_splitter = new QSplitter(Qt::Horizontal);

    m_treeScrollArea = new TreeScrollArea(m_controller, this);
    // The tree is resized to the viewport's width by its scroll area, so there is nothing to
    // scroll to sideways.
    m_treeScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_treeScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree = new SkinTree(m_controller, m_model, this);
    m_treeScrollArea->setWidget(m_tree);
    // The scroll area keeps this typed pointer besides its generic widget, because it sizes the
    // tree and needs its height to find the empty space below the rows.
    m_treeScrollArea->tree = m_tree;
    m_treePane.container = framedPane(tr("Tree"), m_treeScrollArea);
    m_treePane.container->setMinimumWidth(TreeMinimumWidth);
    m_splitter->addWidget(m_treePane.container);

    m_canvasScrollArea = new EditorScrollArea(m_model);
    m_canvasScrollArea->setBackgroundRole(QPalette::Dark);
    m_canvas = new SkinEditor2(m_controller, m_model, this);
    m_canvasScrollArea->setWidget(m_canvas);
    m_canvasPane = framedPane(tr("Canvas"), m_canvasScrollArea);
    m_splitter->addWidget(m_canvasPane);

    auto *propertiesScrollArea = new QScrollArea;
    // A section wider than the pane scrolls instead of being cut off.
    propertiesScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the area stretch the panel to the viewport. The panel still never gets narrower than
    // its minimum, at which point the area scrolls.
    propertiesScrollArea->setWidgetResizable(true);
    m_properties = new SkinProperties(m_controller, m_model, this, propertiesScrollArea);
    m_propertiesHost = std::make_unique<EditorPropertiesHost>(this);
    m_properties->setHost(m_propertiesHost.get());
    propertiesScrollArea->setWidget(m_properties);
    // Comes after setWidget, since the follower reads the area's widget at once. The area owns it,
    // so no pointer is kept.
    new WidthFollower(propertiesScrollArea);
    m_propertiesPane.container = framedPane(tr("Properties"), propertiesScrollArea);
    m_propertiesPane.container->setMinimumWidth(PropertiesMinimumWidth);
    m_splitter->addWidget(m_propertiesPane.container);
    // Before a layout was ever saved the canvas takes what the panes leave.
    m_splitter->setStretchFactor(1, 1);
}

// Creates the actions, gives them to the window and connects those whose target exists by now.
// Zoom actions are left to createZoomSelector, because they act on the combo box.
void DialogSkin2::createActions(const SkinEditorActions::ShortcutLookup &shortcuts)
{
    // The lookups by action() below depend on these actions being direct children of the window,
    // with their object names set.
    SkinEditorActions::create(this, shortcuts);
    QAction *toggleToolbar = m_toolBar->toggleViewAction();
    toggleToolbar->setObjectName(QStringLiteral("SkinEditor_ToggleToolbar"));
    toggleToolbar->setText(tr("Toggle Toolbar"));
    // On macOS Qt may move an action to the application menu because of words in its text. Without
    // a role it stays where the menus put it.
    toggleToolbar->setMenuRole(QAction::NoRole);
    addAction(toggleToolbar);

    if (m_undoStack) {
        // The stack keeps the text and the enabled state of this action, and of the redo action
        // below, in step with its commands.
        QAction *undo = m_undoStack->createUndoAction(this, QString());
        undo->setObjectName(QStringLiteral("actionUndo"));
        undo->setIcon(QIcon(QStringLiteral(":/images/actions/undo.png")));
        undo->setShortcut(QKeySequence::Undo);
        QAction *redo = m_undoStack->createRedoAction(this, QString());
        redo->setObjectName(QStringLiteral("actionRedo"));
        redo->setIcon(QIcon(QStringLiteral(":/images/actions/redo.png")));
        redo->setShortcut(QKeySequence::Redo);
        for (QAction *undoRedo : {undo, redo}) {
            undoRedo->setMenuRole(QAction::NoRole);
            // The stack connected its own undo or redo when it made the action, and slots run in
            // the order of connection. So slotUndoRedo runs after the skin has been changed back
            // or forth.
            connect(undoRedo, &QAction::triggered, this, &DialogSkin2::slotUndoRedo);
        }
        // Reaching or leaving the saved state changes the window's modified mark.
        connect(m_undoStack, &QUndoStack::cleanChanged, this, &DialogSkin2::setSkinEditorTitle);
    }
    action("SkinEditor_GenerateOutput")->setEnabled(m_canGenerateOutput);

    // The window's keys work wherever the focus is inside it.
    addActions(findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));

    connect(action("SkinEditor_NewFile"), &QAction::triggered, m_files, &SkinEditorFiles::newFile);
    connect(action("SkinEditor_OpenFile"), &QAction::triggered, m_files, &SkinEditorFiles::openFile);
    connect(action("SkinEditor_SaveFile"), &QAction::triggered, m_files, &SkinEditorFiles::saveFile);
    connect(action("SkinEditor_SaveAsFile"), &QAction::triggered, m_files, &SkinEditorFiles::saveAsFile);
    connect(action("SkinEditor_CloseWindow"), &QAction::triggered, this, &DialogSkin2::accept);
    connect(action("SkinEditor_NewWindow"), &QAction::triggered, this, &DialogSkin2::slotEmitNewWindow);
    connect(action("SkinEditor_GenerateOutput"), &QAction::triggered, this, &DialogSkin2::slotEmitGenerateOutput);
    connect(action("actionCut"), &QAction::triggered, this, &DialogSkin2::cut);
    connect(action("actionCopy"), &QAction::triggered, this, &DialogSkin2::copy);
    // The lambda keeps the checked flag that triggered carries out of slotPaste's parameter, for
    // which the default is wanted here.
    connect(action("actionPaste"), &QAction::triggered, this, [this] { m_controller->slotPaste(); });
    connect(action("actionSelectAll"), &QAction::triggered, this, &DialogSkin2::selectAll);
    connect(action("actionDeselect"), &QAction::triggered, this, &DialogSkin2::deselect);
    connect(action("SkinEditor_HideCanvas"), &QAction::triggered, this, &DialogSkin2::hideElements);
    connect(action("SkinEditor_LockCanvas"), &QAction::triggered, this, &DialogSkin2::lockElements);
    connect(action("SkinEditor_ExpandElement"), &QAction::triggered, this, &DialogSkin2::expandElement);
    connect(action("SkinEditor_RevealTree"), &QAction::triggered, this, &DialogSkin2::revealInTree);
    connect(action("SkinEditor_RevealCanvas"), &QAction::triggered, this, &DialogSkin2::revealInCanvas);
    connect(action("actionReloadLinkedImages"), &QAction::triggered, this, &DialogSkin2::slotRefreshLinkedAssets);
    connect(action("SkinEditor_Find"), &QAction::triggered, this, &DialogSkin2::findElements);
    connect(action("SkinEditor_FindWarnings"), &QAction::triggered, this, &DialogSkin2::findWarnings);
    // Finding and renaming share one function, and the flag tells them apart.
    connect(action("SkinEditor_FindElementUsage"), &QAction::triggered, this, [this] { findElementUsage(false); });
    connect(action("SkinEditor_RenameElement"), &QAction::triggered, this, [this] { findElementUsage(true); });
    connect(m_files, &SkinEditorFiles::reviewWarningsRequested, this, &DialogSkin2::findWarnings);
    // Each group of arrange actions shares a slot, chosen by the start of the object name:
    // SkinEditor_AlignTop and SkinEditor_AlignLeft both go to slotAlignElements. A new action with
    // one of these prefixes is connected without a further line, so no unrelated action may begin
    // with one.
    const QList<std::pair<const char *, void (DialogSkin2::*)()>> arrangeSlots{
        {"SkinEditor_Align", &DialogSkin2::slotAlignElements},
        {"SkinEditor_Distribute", &DialogSkin2::slotDistributeElements},
        {"SkinEditor_Center", &DialogSkin2::slotCenterElements},
        {"SkinEditor_Match", &DialogSkin2::slotMatchSize},
    };
    for (QAction *command : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (const auto &[prefix, slot] : arrangeSlots) {
            if (command->objectName().startsWith(QLatin1String(prefix)))
                connect(command, &QAction::triggered, this, slot);
        }
    }
    connect(action("SkinEditor_StateNormal"), &QAction::triggered, this, &DialogSkin2::slotStateNormal);
    connect(action("SkinEditor_StateHover"), &QAction::triggered, this, &DialogSkin2::slotStateMouseOver);
    connect(action("SkinEditor_StateActive"), &QAction::triggered, this, &DialogSkin2::slotStateSelected);
    for (const char *background :
         {"SkinEditor_BgWhite", "SkinEditor_BgBlack", "SkinEditor_BgGray", "SkinEditor_BgCustom"})
        connect(action(background), &QAction::triggered, this, &DialogSkin2::slotCanvasBgColor);
    connect(action("SkinEditor_LivePreview"), &QAction::triggered, this, &DialogSkin2::slotLivePreview);
    connect(action("SkinEditor_ColorTool"), &QAction::triggered, this, &DialogSkin2::slotSkinColors);
    connect(action("actionPreviewAsMobile"), &QAction::triggered, this, &DialogSkin2::slotLivePreviewToggleIsMobile);
    connect(action("SkinEditor_Translations"), &QAction::triggered, this, &DialogSkin2::slotSkinTranslations);
    connect(action("actionOpenTranslationsFolder"), &QAction::triggered, this, &DialogSkin2::slotTranslationsFolder);
    connect(action("SkinEditor_Components"), &QAction::triggered, this, &DialogSkin2::slotWidgetsToolbox);
    connect(action("SkinEditor_ComponentSkin"), &QAction::triggered, this, &DialogSkin2::widgetFromSkin);
    connect(action("SkinEditor_ComponentSelection"), &QAction::triggered, this, &DialogSkin2::widgetFromSelection);
    connect(action("SkinEditor_Help"), &QAction::triggered, this, &DialogSkin2::slotOpenOnlineHelp);
    connect(action("SkinEditor_RaiseMainWindow"), &QAction::triggered, this, &DialogSkin2::slotRaiseMainWindow);
    connect(action("SkinEditor_DetachTree"), &QAction::triggered, this, &DialogSkin2::slotDetachTree);
    connect(action("SkinEditor_DetachProperties"), &QAction::triggered, this, &DialogSkin2::slotDetachProperties);
    // Both toggle actions lead to the same slot, which asks for the sender to tell them apart.
    connect(action("SkinEditor_ToggleProperties"), &QAction::triggered, this, &DialogSkin2::slotMaximizeCanvas);
    connect(action("SkinEditor_ToggleTree"), &QAction::triggered, this, &DialogSkin2::slotMaximizeCanvas);
    connect(m_properties, &SkinProperties::signalToggleSoloMode, this, &DialogSkin2::slotToggleSoloMode);
    // This uses toggled and not triggered, so that setChecked in readSettings takes effect as well
    // as a click.
    connect(action("SkinEditor_CompactTree"), &QAction::toggled, m_tree, &SkinTree::setCompactMode);
    connect(action("SkinEditor_PropertiesSolo"), &QAction::toggled, m_properties, &SkinProperties::setSoloMode);
    connect(action("SkinEditor_ShowActions"), &QAction::triggered, m_properties, &SkinProperties::slotShowActions);
    connect(action("SkinEditor_ShowModifiers"), &QAction::triggered, m_properties, &SkinProperties::slotShowModifiers);
    for (const char *snap : {"SkinEditor_SnapGrid", "SkinEditor_SnapGuides"})
        connect(action(snap), &QAction::toggled, this, &DialogSkin2::slotSnapping);
    // Only a user's click emits triggered, which is why readSettings calls this slot itself after
    // restoring the check mark.
    connect(action("SkinEditor_OffCanvas"), &QAction::triggered, this, &DialogSkin2::slotShowOffCanvasElements);
    connect(m_model.data(), &SkinModel2::activeElementStateChanged, this, &DialogSkin2::slotUpdateActionTexts);
    connect(action("SkinEditor_LiveUpdateOnSave"), &QAction::toggled, m_files, &SkinEditorFiles::setLiveUpdateOnSave);
}

// Fills the combo box that holds the current zoom. The zoom actions only change its index, and
// slotZoomChanged does the work for them and for a choice in the box alike.
void DialogSkin2::createZoomSelector()
{
    m_zoomComboBox = new QComboBox;
    // The factor is kept as item data beside its label, so 1.5 reads "150%" but is looked up as
    // 1.5. Rounding prevents a product just below a whole number from losing one percent.
    for (const double step : zoomSteps)
        m_zoomComboBox->addItem(QStringLiteral("%1%").arg(qRound(step * 100)), step);
    // Selected before the signal is connected, so that setting up the box does not run
    // slotZoomChanged.
    m_zoomComboBox->setCurrentIndex(m_zoomComboBox->findData(1.0));
    m_toolBar->addWidget(m_zoomComboBox);
    connect(m_zoomComboBox, &QComboBox::currentIndexChanged, this, &DialogSkin2::slotZoomChanged);
    connect(action("SkinEditor_ZoomIn"), &QAction::triggered, this, &DialogSkin2::slotZoomIn);
    connect(action("SkinEditor_ZoomOut"), &QAction::triggered, this, &DialogSkin2::slotZoomOut);
    connect(action("SkinEditor_ZoomFit"), &QAction::triggered, this, &DialogSkin2::slotZoomFit);
    connect(action("SkinEditor_Zoom100"), &QAction::triggered, this, &DialogSkin2::slotZoom100);
}

void DialogSkin2::slotZoomIn()
{
    // At the largest step the index stays the same, and the box then emits no change. Zooming out
    // stops at the first step in the same way.
    m_zoomComboBox->setCurrentIndex(std::min(m_zoomComboBox->currentIndex() + 1, m_zoomComboBox->count() - 1));
}

void DialogSkin2::slotZoomOut()
{
    m_zoomComboBox->setCurrentIndex(std::max(m_zoomComboBox->currentIndex() - 1, 0));
}

void DialogSkin2::slotZoom100()
{
    selectZoom(1.0);
}

void DialogSkin2::slotZoomFit()
{
    // The largest step at which the skin's canvas fits the scroll area; the smallest when none does.
    double choice = m_zoomComboBox->itemData(0).toDouble();
    // Because the steps ascend, the last one that fits is the largest. A canvas of 800 by 600 in
    // an area of 1700 by 1300 fits at 2.0 with 1600 by 1200, but not at 3.0, so 2.0 is chosen.
    for (int i = 1; i < m_zoomComboBox->count(); ++i) {
        const double factor = m_zoomComboBox->itemData(i).toDouble();
        if (m_model->width * factor <= m_canvasScrollArea->width()
            && m_model->height * factor <= m_canvasScrollArea->height())
            choice = factor;
    }
    selectZoom(choice);
}

// The factor must be one of zoomSteps. For another value findData returns -1, which would leave
// the box without a selection and slotZoomChanged without a usable factor. Choosing the current
// step again changes nothing.
void DialogSkin2::selectZoom(double factor)
{
    m_zoomComboBox->setCurrentIndex(m_zoomComboBox->findData(factor));
}

// Applies the chosen step to the canvas. What is in view has to be measured under the old zoom
// first, because resizing the canvas alters the scroll bars.
void DialogSkin2::slotZoomChanged(int index)
{
    const double factor = m_zoomComboBox->itemData(index).toDouble();
    const double oldFactor = m_canvas->zoom;
    QScrollBar *bars[] = {m_canvasScrollArea->horizontalScrollBar(), m_canvasScrollArea->verticalScrollBar()};
    const QSize viewport = m_canvasScrollArea->viewport()->size();
    // In unscaled skin coordinates: a scroll value of 300 at zoom 1.5 begins at 200, and a
    // viewport 900 wide shows 600 from there.
    const QRect visible(int(bars[0]->value() / oldFactor), int(bars[1]->value() / oldFactor),
                        int(viewport.width() / oldFactor), int(viewport.height() / oldFactor));
    // Saved because the resize below gives the bars new ranges and may clip their values. A bar at
    // 100 of 400 whose maximum becomes 1000 ends at 250. One that had no range before starts at 0.
    const int values[2] = {bars[0]->value(), bars[1]->value()};
    const int maximums[2] = {bars[0]->maximum(), bars[1]->maximum()};
    const SkinElementSPtr active = m_model->activeElement();
    const bool activeInView = m_canvas->isElementInView(active, visible);

    m_canvas->zoom = factor;
    m_canvas->setFixedSize(int(m_canvas->canvasWidth * factor), int(m_canvas->canvasHeight * factor));
    m_canvas->update();
    // An active element the user could see before is brought into view again, instead of restoring
    // the scroll position.
    if (activeInView) {
        revealInCanvas();
        return;
    }
    // Without an element to follow, each scroll bar keeps its relative position.
    for (int i = 0; i < 2; ++i)
        bars[i]->setValue(maximums[i] > 0 ? int(float(values[i]) / float(maximums[i]) * float(bars[i]->maximum())) : 0);
}

// Moves a pane between the splitter and a window of its own. The container is carried over with
// its content, so the views and their connections survive. The new state is stored at once, and
// the constructor reads it at the next start.
void DialogSkin2::togglePane(FloatingPane &pane)
{
    QSettings settings;
    QAction *detach = action(pane.actionName);
    if (pane.floating) {
        // Taken while the window is still shown, so that the next detach can put it back in the
        // same place.
        settings.setValue(pane.windowKey, pane.window->saveGeometry());
        detach->setText(tr(pane.detachText));
        // Hiding does not emit finished, so this does not lead back into togglePane.
        pane.window->hide();
        // The tree goes back to the left of the canvas, the properties to the right.
        if (pane.kind == FloatingDialog::TreeWindow)
            m_splitter->insertWidget(0, pane.container);
        else
            m_splitter->addWidget(pane.container);
    } else {
        // The dialog is made at the first detach and then kept. Its actions and connections are
        // thus set up once, and later rounds only show and hide it.
        if (!pane.window) {
            pane.window = new FloatingDialog(pane.kind, this);
            pane.window->setAcceptDrops(pane.kind == FloatingDialog::TreeWindow);
            new QVBoxLayout(pane.window);
            pane.window->setWindowTitle(tr(pane.title));
            // The editor's keys (Ctrl+S above all) work in the pane's window as in the editor.
            pane.window->addActions(actions());
            // A floating pane is a window of its own, so text typed there needs its own watcher
            // besides the one for the editor.
            watchTyping(pane.window);
            // Finishing the dialog docks the pane again, since floating is still true at that
            // moment. The capture by reference holds because the panes are members of this window.
            connect(pane.window, &QDialog::finished, this, [this, &pane] { togglePane(pane); });
        }
        detach->setText(tr(pane.reattachText));
        if (settings.contains(pane.windowKey))
            pane.window->restoreGeometry(settings.value(pane.windowKey).toByteArray());
        else
            pane.window->resize(pane.container->size());
        // Adding the container to this layout gives it a new parent, which also takes it out of
        // the splitter.
        pane.window->layout()->addWidget(pane.container);
        // slotMaximizeCanvas may have hidden the container while it was docked, and the new window
        // would then come up empty.
        pane.container->show();
        pane.window->show();
    }
    // Flipped only now, because the branches above go by the old state.
    pane.floating = !pane.floating;
    settings.setValue(pane.floatingKey, pane.floating);
}

void DialogSkin2::slotDetachTree()
{
    togglePane(m_treePane);
}

void DialogSkin2::slotDetachProperties()
{
    togglePane(m_propertiesPane);
}

// Serves two actions. The properties action flips the panel, and when that brings the panel back,
// the tree comes back too. The tree action flips panel and tree, each from its own state. So after
// the tree action has hidden both, the properties action shows both again. Neither hides a
// floating pane.
void DialogSkin2::slotMaximizeCanvas()
{
    // The sender is known only when a signal calls the slot; a direct call counts as the
    // properties action.
    const bool withTree = sender() == action("SkinEditor_ToggleTree");
    if (!m_propertiesPane.floating)
        m_propertiesPane.container->setHidden(!m_propertiesPane.container->isHidden());
    if (withTree) {
        if (!m_treePane.floating)
            m_treePane.container->setHidden(!m_treePane.container->isHidden());
    } else if (!m_propertiesPane.container->isHidden()) {
        m_treePane.container->show();
    }
}

void DialogSkin2::slotToggleSoloMode(bool on)
{
    // The panel's own switch and the action agree without calling each other back.
    const QSignalBlocker blocker(action("SkinEditor_PropertiesSolo"));
    action("SkinEditor_PropertiesSolo")->setChecked(on);
}

// Looks only at the window's direct children, so actions inside the views are not found. An
// unknown name gives null. createMenus tests for that, but the connections and setEnabled calls
// take the action to exist, so a renamed action needs its strings changed throughout, menuTable
// included.
QAction *DialogSkin2::action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Turns menuTable into menus. It keeps pointers to the menus that change later: the recent files,
// the arrange submenus and the one to be filled elsewhere.
void DialogSkin2::createMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_mainLayout->setMenuBar(m_menuBar);
    for (const MenuSpec &spec : menuTable()) {
        QMenu *menu = m_menuBar->addMenu(tr(spec.title));
        // The tool bar code fills the Elements menu, which is the only one left empty here.
        if (spec.entries.isEmpty())
            m_elementsMenu = menu;
        // Entries go to target, which is the menu itself or its open submenu. The lone "@" is
        // tested before the prefix "@", which it would match as well.
        QMenu *target = menu;
        for (const char *name : spec.entries) {
            const QString entry = QString::fromUtf8(name);
            if (entry == QLatin1String("-")) {
                target->addSeparator();
            } else if (entry == QLatin1String("@")) {
                target = menu;
            } else if (entry.startsWith(QLatin1Char('@'))) {
                const QString title = entry.mid(1);
                target = menu->addMenu(tr(qPrintable(title)));
                // Disabled while nothing is selected. They are collected in table order, and
                // slotSelectionChanged depends on that order.
                if (arrangeMenus.contains(title)) {
                    target->setEnabled(false);
                    m_arrangeMenus << target;
                }
            } else if (entry == QLatin1String("#recent")) {
                m_recentFilesMenu = menu->addMenu(tr("Recent Files"));
            } else if (QAction *entryAction = action(qPrintable(entry))) {
                target->addAction(entryAction);
            }
        }
    }
    connect(m_files, &SkinEditorFiles::recentFilesChanged, this, &DialogSkin2::updateRecentFilesMenu);
}

// Rebuilds the whole submenu at the start and whenever the list changes. Clearing it also deletes
// the old entries, as the menu owns them.
void DialogSkin2::updateRecentFilesMenu()
{
    m_recentFilesMenu->clear();
    const QStringList files = m_files->recentFiles();
    for (const QString &path : files) {
        // Only the file name is shown. For files of the same name in different folders, the full
        // path in the status tip makes the difference.
        QAction *entry = m_recentFilesMenu->addAction(QDir::toNativeSeparators(QFileInfo(path).fileName()));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        entry->setData(path);
        connect(entry, &QAction::triggered, m_files, [this, path] { m_files->openRecentFile(path); });
    }
    // An empty list leaves a disabled menu without the clear entry.
    m_recentFilesMenu->setEnabled(!files.isEmpty());
    if (files.isEmpty())
        return;
    m_recentFilesMenu->addSeparator();
    QAction *clear = m_recentFilesMenu->addAction(tr("Clear Menu"));
    clear->setData(QStringLiteral("#"));
    connect(clear, &QAction::triggered, m_files, &SkinEditorFiles::clearRecentFiles);
}

// Connects the views, the controller, the model and the files with each other. Selection changes
// from any of them end in slotSelectionChanged, and requests to clear the selection end in
// deselect.
void DialogSkin2::connectViews()
{
    watchTyping(this);
    // The files object knows nothing of the fields, so it gets these two functions to ask for
    // typed text and to commit it.
    m_files->setTypedText([this] { return isTyping(); }, [this] { return commitTyping(); });
    // Follows the focus of the whole application, because panel fields can also get it inside a
    // floating window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { watchPanelField(now); });
    connect(m_controller.data(), &WzSkinController::signalDeselect, this, &DialogSkin2::deselect);
    connect(m_controller.data(), &WzSkinController::signalSelectionChanged, this, &DialogSkin2::slotSelectionChanged);
    connect(m_controller.data(), &WzSkinController::signalUpdateEditor, m_canvas, &SkinEditor2::slotUpdateEditor);
    connect(m_controller.data(), &WzSkinController::signalSoundsAdded, this, &DialogSkin2::tellWhereSoundsStay);
    connect(m_treeScrollArea, &TreeScrollArea::signalDeselect, this, &DialogSkin2::deselect);
    connect(m_treeScrollArea, &TreeScrollArea::signalDeselect, m_tree, &SkinTree::slotDeselectSounds);
    connect(m_treeScrollArea, &TreeScrollArea::signalScrollPosChanged, m_tree, &SkinTree::setScrollPosition);
    connect(m_tree, &SkinTree::signalDeselect, this, &DialogSkin2::deselect);
    connect(m_tree, &SkinTree::signalSelectionChanged, this, &DialogSkin2::slotSelectionChanged);
    connect(m_tree, &SkinTree::signalScrollToYPos, m_treeScrollArea, &TreeScrollArea::slotScrollToYPos);
    // The string form picks setFocus without arguments from its overloads. Such a connection is
    // checked only at run time, so a renamed signal would compile and then fail with a warning.
    connect(m_tree, SIGNAL(signalFocusCanvas()), m_canvas, SLOT(setFocus()));
    connect(m_canvas, SIGNAL(signalFocusTree()), m_tree, SLOT(setFocus()));
    connect(m_canvas, &SkinEditor2::signalSelectionChanged, this, &DialogSkin2::slotSelectionChanged);
    connect(m_canvas, &SkinEditor2::signalLoadDroppedFile, m_files, &SkinEditorFiles::loadDroppedFile);
    connect(m_canvas, &SkinEditor2::signalEditSkinElementText, m_properties, &SkinProperties::openTextEdit);
    connect(m_files, &SkinEditorFiles::documentReplaced, m_properties, &SkinProperties::slotSkinChanged);
    connect(m_canvas, &SkinEditor2::signalAddDragDropWidget, this, &DialogSkin2::slotAddDragDropWidget);
    connect(m_canvas, &SkinEditor2::signalAddDragDropIcon, this, &DialogSkin2::slotAddDragDropIcon);
    connect(m_canvas, &SkinEditor2::signalAddDragDropLottie, this, &DialogSkin2::slotAddDragDropLottie);
    connect(m_canvas, &SkinEditor2::signalAddDragDropMarker, this, &DialogSkin2::slotAddDragDropMarker);
    connect(m_tree, &SkinTree::signalAddDragDropWidget, this, &DialogSkin2::slotAddDragDropWidget);
    connect(m_tree, &SkinTree::signalAddDragDropIcon, this, &DialogSkin2::slotAddDragDropIcon);
    connect(m_tree, &SkinTree::signalAddDragDropLottie, this, &DialogSkin2::slotAddDragDropLottie);
    connect(m_componentsToolbox, &DialogSkinWidgets::signalInsertWidgetIntoSkin, this,
            &DialogSkin2::insertToolboxWidget);
    connect(m_componentsToolbox, &DialogSkinWidgets::signalInsertIconIntoSkin, this, &DialogSkin2::insertToolboxIcon);
    connect(m_componentsToolbox, &DialogSkinWidgets::signalInsertLottieIntoSkin, this,
            &DialogSkin2::insertToolboxLottie);
    connect(m_canvas, &SkinEditor2::signalRequestMoveCanvas, m_canvasScrollArea, &EditorScrollArea::requestMoveCanvas);
    connect(m_canvasScrollArea, &EditorScrollArea::signalCanvasClicked, this, &DialogSkin2::deselect);
    connect(m_model.data(), &SkinModel2::changed, m_canvas, &SkinEditor2::slotUpdateEditor);
    // The tree, the panel and the breadcrumbs read the whole skin or selection: they refresh
    // once per pass of the event loop, however many changes it brought.
    m_viewRefresh = new CoalescedCall(
        [this] {
            // Moves and size changes alter no row of the tree.
            if (m_changesToShow == SkinModel2::GeometryChange)
                m_tree->followActiveElement();
            else
                m_tree->slotUpdateTree();
            // Cleared once the tree has caught up. Should the panel's update below change the
            // model again, that change is collected and requested for the next pass instead of
            // being lost.
            m_changesToShow = {};
            m_properties->slotUpdateProperties();
            m_breadcrumbs->updateBreadcrumbs();
            m_breadcrumbs->setVisible(m_model->expandedMode());
        },
        this);
    // The kinds of change are added up until the refresh runs. A move alone leaves just
    // GeometryChange, and the tree only follows the active element; a move together with another
    // kind no longer equals it, and the tree is updated in full.
    connect(m_model.data(), &SkinModel2::changed, m_viewRefresh, [this] {
        m_changesToShow |= m_model->lastChanges();
        m_viewRefresh->request();
    });
    connect(m_files, &SkinEditorFiles::titleChanged, this, &DialogSkin2::setSkinEditorTitle);
    // Remembers the file the output name was given for. The next connection compares against it
    // and drops the name as soon as a different file is loaded.
    connect(this, &WzSkinEditorWindow::outputNameChanged, this, [this] {
        m_outputSkinFile = m_files->fileName();
        setSkinEditorTitle();
    });
    // A skin opened or started in the editor is no output's; the same file read again still is.
    connect(m_files, &SkinEditorFiles::documentReplaced, this, [this] {
        if (!outputName().isEmpty() && m_files->fileName() != m_outputSkinFile)
            setOutputName(QString());
        // Values the fields did not take were typed for the skin the user gave up.
        for (const QPointer<WzPendingEdits> &typing : std::as_const(m_typing)) {
            if (typing)
                typing->discardAll();
        }
    });
    connect(m_files, &SkinEditorFiles::savedAs, this, &WzSkinEditorWindow::skinSavedAs);
    connect(m_files, &SkinEditorFiles::signalSkinChanged, this, [this] {
        // The owner regenerates what uses this file, and only that.
        setCurrentSkinFile(m_files->fileName());
        // Sent after the current file has been set, so that a receiver does not find the previous
        // one.
        emit signalSkinChanged();
    });
}

// Restores sizes, paths and check marks, mostly under the keys writeSettings uses; a key changed
// in one place must be changed in the other.
void DialogSkin2::readSettings()
{
    QSettings settings;
    loadSettings(settingsName);
    if (!settings.contains(settingsName + QLatin1String("/geometry"))) {
        // A laptop's screen may be smaller than the default size.
        const QSize available = screen()->availableGeometry().size();
        resize(std::min(DefaultWidth, available.width()), std::min(DefaultHeight, available.height()));
    }
    // Without a stored state the byte array is empty and restoreState returns false, which leads
    // to the default widths below.
    const bool paneWidthsRestored =
        m_splitter->restoreState(settings.value(QStringLiteral("skineditor/splittervalue")).toByteArray());
    // While a pane floats, the splitter holds fewer than three widgets and the three widths would
    // not match them.
    if (!paneWidthsRestored && m_splitter->count() == PaneCount) {
        // The tree wide enough for the IDs of nested elements, the panel for its actions, the
        // canvas the rest.
        const int panel = std::max(PropertiesDefaultWidth, m_propertiesPane.container->minimumWidth());
        // A window 1200 wide gives 280 to the tree, 500 to the panel and the remaining 420 to the
        // canvas.
        m_splitter->setSizes({TreeDefaultWidth, width() - TreeDefaultWidth - panel, panel});
        // Marks the widths as defaults nobody has changed yet, which lets widenTreeForIds adjust
        // them. Dragging a splitter handle ends that, whereas setSizes does not emit
        // splitterMoved.
        m_paneWidthsFirst = true;
        connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_paneWidthsFirst = false; });
        connect(m_files, &SkinEditorFiles::documentReplaced, this, &DialogSkin2::widenTreeForIds);
    }
    updateRecentFilesMenu();

    // The last used folder, or the documents folder when none was stored.
    lastPath = settings.value(QStringLiteral("General/lastpath")).toString();
    if (lastPath.isEmpty())
        lastPath = userFolder(QStandardPaths::DocumentsLocation);

    // With zero or fewer minutes no timer is made, so other code has to test m_autobackupTimer
    // before using it. Five minutes become 300000 milliseconds.
    if (const int minutes = SkinAutoBackup::intervalMinutes(); minutes > 0) {
        m_autobackupTimer = new QTimer(this);
        connect(m_autobackupTimer, &QTimer::timeout, this, &DialogSkin2::autobackup);
        m_autobackupTimer->start(minutes * MillisecondsPerMinute);
    }

    // The default for each of these is off.
    const QList<std::pair<const char *, const char *>> checks{
        {"SkinEditor_CompactTree", "skineditor/treecompactview"},
        {"SkinEditor_PropertiesSolo", "skineditor/propertiessolomode"},
        {"SkinEditor_SnapGrid", "skineditor/snaptogrid"},
        {"SkinEditor_SnapGuides", "skineditor/snaptoguides"},
        {"SkinEditor_OffCanvas", "skineditor/showoffcanvas"},
    };
    for (const auto &[name, key] : checks)
        action(name)->setChecked(settings.value(QLatin1String(key), false).toBool());
    action("actionPreviewAsMobile")
        ->setChecked(settings.value(QStringLiteral("skineditor/previewismobile"), false).toBool());
    // Called even though the snap actions are connected: setChecked emits nothing when the state
    // stays as it was, and the canvas still needs its first setting.
    slotSnapping();
    slotShowOffCanvasElements();
    action("SkinEditor_LiveUpdateOnSave")
        ->setChecked(settings.value(QStringLiteral("skineditor/liveupdateonsave"), true).toBool());
    // Passed on directly for the same reason: a check mark that did not change has emitted no
    // signal.
    m_files->setLiveUpdateOnSave(action("SkinEditor_LiveUpdateOnSave")->isChecked());
}

// The tree's need for room can be acted on only once the window is visible. Spontaneous events,
// such as the return from the minimized state, come from the window system and leave the widths
// alone.
void DialogSkin2::showEvent(QShowEvent *event)
{
    WzSkinEditorWindow::showEvent(event);
    if (!event->spontaneous())
        widenTreeForIds();
}

// Gives the tree room for its IDs at the canvas's expense, as long as the default widths are in
// use. It runs when the window is shown and after a document was replaced, and it never narrows
// the tree.
void DialogSkin2::widenTreeForIds()
{
    const int tree = m_splitter->indexOf(m_treePane.container);
    const int canvas = m_splitter->indexOf(m_canvasPane);
    // indexOf returns -1 for a pane that floats, as it is then no child of the splitter.
    if (!m_paneWidthsFirst || !isVisible() || tree < 0 || canvas < 0)
        return;
    QList<int> sizes = m_splitter->sizes();
    // Measured on the tree itself, because the frame around it keeps its width when the pane
    // grows.
    const int missing = m_tree->widthShowingWholeIds() - m_tree->width();
    // With the canvas at 420, 120 can be given away. A tree lacking 100 gets all of it, and one
    // lacking 220 gets 120. A tree with room to spare gives a negative number and nothing changes.
    const int taken = std::min(missing, sizes.at(canvas) - CanvasFirstMinimumWidth);
    if (taken <= 0)
        return;
    // What one pane gains the other loses, so the sum stays the same and the panel keeps its
    // width.
    sizes[tree] += taken;
    sizes[canvas] -= taken;
    m_splitter->setSizes(sizes);
}

// Stores what readSettings restores and also stops the automatic backups. A caller that keeps the
// window open afterwards has to start the timer again, as accept does.
void DialogSkin2::writeSettings()
{
    SkinAutoBackup::clearMarker();
    if (m_autobackupTimer)
        m_autobackupTimer->stop();
    QSettings settings;
    settings.setValue(QStringLiteral("General/lastpath"), lastPath);
    settings.setValue(QStringLiteral("skineditor/splittervalue"), m_splitter->saveState());
    settings.setValue(QStringLiteral("skineditor/treecompactview"), action("SkinEditor_CompactTree")->isChecked());
    settings.setValue(QStringLiteral("skineditor/propertiessolomode"),
                      action("SkinEditor_PropertiesSolo")->isChecked());
    settings.setValue(QStringLiteral("skineditor/snaptogrid"), action("SkinEditor_SnapGrid")->isChecked());
    settings.setValue(QStringLiteral("skineditor/snaptoguides"), action("SkinEditor_SnapGuides")->isChecked());
    settings.setValue(QStringLiteral("skineditor/showoffcanvas"), action("SkinEditor_OffCanvas")->isChecked());
    settings.setValue(QStringLiteral("skineditor/liveupdateonsave"),
                      action("SkinEditor_LiveUpdateOnSave")->isChecked());
    settings.setValue(QStringLiteral("skineditor/previewismobile"), action("actionPreviewAsMobile")->isChecked());
    // togglePane saves a floating window's geometry only when it docks, so a pane still floating
    // at this point is saved here.
    for (const FloatingPane *pane : {&m_treePane, &m_propertiesPane}) {
        if (pane->floating)
            settings.setValue(pane->windowKey, pane->window->saveGeometry());
    }
}

void DialogSkin2::autobackup()
{
    QString error;
    const QDir folder = SkinAutoBackup::folder();
    // An empty result means failure. m_backupFailing keeps the outcome of the last tick: the first
    // failure shows the message, further ones stay silent, and a success resets it so that a later
    // failure is reported again.
    const bool written = !SkinAutoBackup::write(*m_model, m_files->fileName(), folder, SkinAutoBackup::count(),
                                                QDateTime::currentDateTime(), &error)
                              .isEmpty();
    // Said once for a run of failures; every tick tries again.
    if (std::exchange(m_backupFailing, !written) || written)
        return;
    m_prompts->message(Skin::MessageKind::Warning, tr("Automatic Backup"),
                       tr("The automatic backup of the skin could not be written into '%1': %2\nSave the skin to "
                          "keep your changes.")
                           .arg(QDir::toNativeSeparators(folder.absolutePath()), error));
}

QString DialogSkin2::fileName() const
{
    return m_files->fileName();
}

bool DialogSkin2::loadFile(const QString &path)
{
    return m_files->loadFile(path);
}

// This overload loads just like the one above; its second string and its flag have no effect.
bool DialogSkin2::loadFile(const QString &fileName, const QString &, bool)
{
    return m_files->loadFile(fileName);
}

bool DialogSkin2::maybeSaveSkin()
{
    return m_files->maybeSaveSkin();
}

// Needed once for each top-level window: the editor itself and every floating pane. The window
// owns its watcher, so m_typing holds guarded pointers that turn null when a window goes.
void DialogSkin2::watchTyping(QWidget *window)
{
    auto *typing = new WzPendingEdits(window);
    // Asked about a value a field refuses: yes discards it, no sends the user back to correct it.
    typing->setAsker([this](const QString &title, const QString &text) {
        return m_prompts->askDiscardRefusedValue(title, text) ? WzRefusedAnswer::Discard : WzRefusedAnswer::Correct;
    });
    connect(typing, &WzPendingEdits::pendingChanged, this, &DialogSkin2::setSkinEditorTitle);
    m_typing.append(typing);
}

// Commits window by window and stops at the first refusal, so windows after that one keep their
// text uncommitted. A watcher that is gone counts as committed.
bool DialogSkin2::commitTyping()
{
    return std::all_of(m_typing.cbegin(), m_typing.cend(),
                       [](const QPointer<WzPendingEdits> &typing) { return !typing || typing->commit(); });
}

bool DialogSkin2::isTyping() const
{
    return std::any_of(m_typing.cbegin(), m_typing.cend(),
                       [](const QPointer<WzPendingEdits> &typing) { return typing && typing->hasPendingEdit(); });
}

// Brings title, file path and modified mark up to date. It runs after changes to the clean state,
// typed text, file or output name.
void DialogSkin2::setSkinEditorTitle()
{
    // Text still in a field is not on the undo stack yet, but would be lost on closing, so it
    // counts as a modification too.
    setWindowModified((m_undoStack && !m_undoStack->isClean()) || isTyping());
    setWindowFilePath(m_files->fileName());
    // Which output's skin this is, when the skin of several outputs could be meant.
    setWindowTitle(outputName().isEmpty() ? m_files->title()
                                          : tr("%1 - Output \"%2\"").arg(m_files->title(), outputName()));
    // New, Open and Save As change the file the open preview shows.
    if (m_livePreview)
        m_livePreview->setFileName(QFileInfo(m_files->fileName()).fileName());
}

// Closes without asking about unsaved changes. It goes straight to QDialog::done, because accept
// and reject both lead to the question in maybeSaveSkin.
void DialogSkin2::closeAnswered()
{
    writeSettings();
    QDialog::done(QDialog::Rejected);
}

// The normal way to close. The settings are written before the question, so they are stored even
// when the user cancels. Because writeSettings stops the backup timer, a cancelled close has to
// start it again, with the interval it had.
void DialogSkin2::accept()
{
    writeSettings();
    if (!maybeSaveSkin()) {
        // The close was cancelled: the window goes on, and so do its backups.
        if (m_autobackupTimer)
            m_autobackupTimer->start();
        return;
    }
    // The output's skin field takes the file the editor ends with.
    setCurrentSkinFile(m_files->fileName());
    WzSkinEditorWindow::accept();
}

// QDialog calls this when the window is closed from its title bar, so that way out asks about
// unsaved changes just like the Close button.
void DialogSkin2::reject()
{
    accept();
}

void DialogSkin2::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    // Both modifiers must be down. Page Up then goes to the previous pane of the panel and Page
    // Down to the next.
    if ((event->modifiers() & both) == both) {
        if (event->key() == Qt::Key_PageUp)
            m_properties->slotShowPrevNextPane(false);
        else if (event->key() == Qt::Key_PageDown)
            m_properties->slotShowPrevNextPane(true);
    }
    // Nothing else: Escape must not close the editor.
}

// Called for every focus change, with null when no widget has the focus. Fields get the filter
// when they are first focused, so the panel need not report the ones it creates.
void DialogSkin2::watchPanelField(QWidget *focused)
{
    // Installing twice keeps one filter.
    if (focused && m_properties->isAncestorOf(focused))
        focused->installEventFilter(this);
}

// Sends undo and redo keys pressed in a panel field to the skin's undo stack. Each key press
// arrives twice: as ShortcutOverride, which is only claimed, and then as KeyPress, which does the
// work.
bool DialogSkin2::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    // An object that is no widget becomes null in the cast and has no ancestor, so it goes to the
    // base class as well.
    if (!keyEvent || !m_properties->isAncestorOf(qobject_cast<QWidget *>(watched)))
        return WzSkinEditorWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    if (!undo && !key->matches(QKeySequence::Redo))
        return WzSkinEditorWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed for the field, so that the key press comes here even from a floating panel,
        // where the window's shortcuts do not reach.
        event->accept();
    } else {
        // A text field's own undo would only take back typing the skin never saw.
        m_properties->commitFocusedEditor();
        // The field's value was committed first, so the undo works on a skin that already contains
        // it. With nothing to undo the action is disabled, and trigger then does nothing.
        action(undo ? "actionUndo" : "actionRedo")->trigger();
    }
    // Keeps the key from the field, which would otherwise run its own undo in addition.
    return true;
}

// Goes through the elements level by level and appends those not yet selected. With A holding B,
// and C beside A, the order is A, C, B. Elements selected before keep their places at the front.
void DialogSkin2::selectAll()
{
    const SkinChangeBatch batch(*m_model);
    // A set of the selected elements makes each test quick; searching the list for every element
    // would grow slow in a large skin.
    QSet<const SkinElement *> selected;
    for (const SkinElementSPtr &element : std::as_const(m_model->selection))
        selected.insert(element.data());
    std::queue<SkinElementSPtr> queue;
    queue.push(m_model->root());
    while (!queue.empty()) {
        const SkinElementSPtr element = queue.front();
        queue.pop();
        for (const SkinElementSPtr &child : element->children)
            queue.push(child);
        // The root is only the container of the walk and is not selected itself.
        if (element == m_model->root())
            continue;
        // An existing active element is kept; otherwise the first one reached becomes active.
        if (!m_model->activeElement())
            m_model->setActiveElement(element);
        if (!selected.contains(element.data())) {
            selected.insert(element.data());
            m_model->selection.append(element);
        }
    }
    m_model->emitChanged();
    slotSelectionChanged();
}

// Clears the selected sound together with the elements and the active element, so that nothing is
// left for the panel to show.
void DialogSkin2::deselect()
{
    m_model->selection.clear();
    m_model->setActiveElement({});
    m_model->setSelectedSound({});
    m_model->emitChanged();
    slotSelectionChanged();
}

// Flips visibility when hide is true, otherwise the lock. The flags are written straight to the
// elements without a command on the undo stack. If the active element is visible and another one
// hidden, both end up hidden, and the next call shows both.
void DialogSkin2::toggleEditorFlag(bool hide)
{
    const SkinElementSPtr active = m_model->activeElement();
    if (!active)
        return;
    // A mixed selection becomes uniform: everything takes the opposite of the active element.
    const bool value = hide ? !active->guiVisible : !active->guiLock;
    for (const SkinElementSPtr &element : std::as_const(m_model->selection))
        (hide ? element->guiVisible : element->guiLock) = value;
    m_model->emitChanged();
    // Listeners that depend only on the active element's flags, such as the action texts, hear of
    // the change here.
    emit m_model->activeElementStateChanged();
    slotSelectionChanged();
}

void DialogSkin2::hideElements()
{
    toggleEditorFlag(true);
}

void DialogSkin2::lockElements()
{
    toggleEditorFlag(false);
}

void DialogSkin2::expandElement()
{
    if (!m_model->activeElement())
        return;
    // Comes before deselect, which clears the active element that is to be expanded.
    m_model->setExpandedElement(m_model->activeElement());
    deselect();
}

// Enables the actions that fit the current selection. The code that changes the selection here
// calls it directly after emitChanged. It needs the menus and actions in place.
void DialogSkin2::slotSelectionChanged()
{
    const qsizetype count = m_model->selection.size();
    // Align needs two elements, distribute three; centring and matching work on what is there.
    const bool enabled[] = {count >= 2, count >= 3, count >= 1, count >= 2};
    // The array follows the order of the submenus in menuTable. With two elements selected, align,
    // center and match are enabled and distribute is not.
    for (int i = 0; i < m_arrangeMenus.size(); ++i)
        m_arrangeMenus[i]->setEnabled(enabled[i]);
    m_arrangeMenus[2]->setTitle(count == 1 ? tr("Center Element in Canvas") : tr("Center Elements in Canvas"));
    action("SkinEditor_ComponentSelection")->setEnabled(count > 0);
    const SkinElementSPtr active = m_model->activeElement();
    // Only a single scroll area or cloner can be expanded; the casts give null for other element
    // types.
    action("SkinEditor_ExpandElement")
        ->setEnabled(count == 1 && active
                     && (dynamic_cast<const SkinElementScrollarea *>(active.data())
                         || dynamic_cast<const SkinElementCloner *>(active.data())));
    // Cut and copy stay enabled whatever the number of selected elements.
    action("actionCut")->setEnabled(true);
    action("actionCopy")->setEnabled(true);
    for (const char *single : {"SkinEditor_ShowActions", "SkinEditor_ShowModifiers"})
        action(single)->setEnabled(count == 1);
    for (const char *any : {"SkinEditor_LockCanvas", "SkinEditor_HideCanvas", "SkinEditor_RevealCanvas",
                            "SkinEditor_RevealTree", "SkinEditor_FindElementUsage", "SkinEditor_RenameElement"})
        action(any)->setEnabled(count > 0);
    slotUpdateActionTexts();
}

// The texts name what the next click will do, judged by the active element, just as
// toggleEditorFlag decides by it. Without an active element they stay as they are.
void DialogSkin2::slotUpdateActionTexts()
{
    const SkinElementSPtr active = m_model->activeElement();
    if (!active)
        return;
    action("SkinEditor_LockCanvas")->setText(active->guiLock ? tr("Unlock in Canvas") : tr("Lock in Canvas"));
    action("SkinEditor_HideCanvas")->setText(active->guiVisible ? tr("Hide in Canvas") : tr("Unhide in Canvas"));
}

// The undo stack has already run its command by now; what remains is to tell the views.
void DialogSkin2::slotUndoRedo()
{
    m_model->emitChanged();
}

// The canvas holds the preview state and the current tool, and both are read from there at each
// call, so no copy can get out of step.
int DialogSkin2::shownState() const
{
    return m_canvas->previewState;
}

SkinElementTools::ElementTool DialogSkin2::currentTool() const
{
    return m_canvas->currentTool;
}

// Selected actions, modifiers and variables are known to the panel alone; the window passes the
// question on.
QList<SkinElementActionSPtr> DialogSkin2::selectedActions() const
{
    return m_properties->selectedActions();
}

QList<SkinElementModifierSPtr> DialogSkin2::selectedModifiers() const
{
    return m_properties->selectedModifiers();
}

QList<SkinVariable *> DialogSkin2::selectedVariables() const
{
    return m_properties->selectedVariables();
}

// The choice starts from lastPath, which readSettings fills and writeSettings stores.
QStringList DialogSkin2::openFileNames(const QString &caption, const QString &filter)
{
    return m_prompts->openFileNames(caption, lastPath, filter);
}
