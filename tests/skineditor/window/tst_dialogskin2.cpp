// The skin editor window offscreen: its menus, title, settings, closing, backups and the
// enabling that follows the selection.

#include "base/wzinstalledfiles.h"
#include "base/zip/zipwriter.h"
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzprojecthost.h"
#include "scriptedprompts.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinvariable.h"
#include "skineditor/canvas/editorscrollarea.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/colors/widgets/dlgskincolors.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/search/widgets/dlgskinsearch.h"
#include "skineditor/search/widgets/searchresultwidget.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditordesktopprompts.h"
#include "skineditor/window/skineditorfiles.h"
#include "support/modalanswerer.h"
#include "support/projecttestsupport.h"
#include "support/skineditortesting.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/wzmessagebox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QWindow>

#include <algorithm>
#include <cmath>

// Drives the skin editor window the way a user would and reads back the model, the undo stack, the
// panel, the settings or the saved file. A test usually builds a Window, queues answers in its
// scripted prompts, triggers an action by its object name or sends keys, then compares. An answer
// has to be queued before the action that asks for it, and an emptied queue afterwards shows that
// the question came. Selections written straight into the model reach the menus through
// slotSelectionChanged(), and the panel on a later pass of the event loop. QSettings is shared by
// the tests, so init() clears it before each run.
Q_DECLARE_METATYPE(SkinEditorPrompts::BuiltInAnswer)
Q_DECLARE_METATYPE(WzChangedFileAnswer)
Q_DECLARE_METATYPE(SkinEditorPrompts::SaveAnswer)

namespace {

// A window with a scripted user; deleted at the end unless it closed itself.
struct Window
{
    // The dialog gets no parent, so this struct owns it. Without arguments the window has no
    // project, no shortcuts from the lookup and no output to generate, which is why tests of keys
    // pass saveKey or fileKeys and the Generate Output rows pass true.
    explicit Window(const QSharedPointer<WzProject> &project = {}, const SkinEditorActions::ShortcutLookup &keys = {},
                    bool canGenerateOutput = false)
        : dialog(new DialogSkin2(nullptr, project, canGenerateOutput, false, keys, &prompts))
    {
        // Shown at once because focus, visibility and windowHandle() need a shown window: Qt
        // creates the native handle behind windowHandle() with the first show.
        dialog->show();
    }
    // The QPointer is null when the dialog deleted itself on closing, and deleting null does
    // nothing. This body runs before the members are destroyed, so the prompts outlive the dialog
    // that points to them.
    ~Window() { delete dialog.data(); }
    // Gives null once the dialog is gone, so a test that closes the window looks at the dialog
    // pointer before it calls through this operator.
    DialogSkin2 *operator->() const { return dialog.data(); }

    // Declared before the dialog on purpose: members are built in this order, and the dialog's
    // constructor is handed the address of prompts that must already exist.
    ScriptedPrompts prompts;
    QPointer<DialogSkin2> dialog;
};

// Finds a menu anywhere below the menu bar, so submenus such as Recent Files are found as well as
// top menus. The title is compared exactly, including the & of a mnemonic; null means that no
// title matched.
QMenu *menuNamed(DialogSkin2 *dialog, const QString &title)
{
    for (QMenu *menu : dialog->findChild<QMenuBar *>()->findChildren<QMenu *>()) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

// The Edit menu's submenus in order: align, distribute, centre, match size.
QList<QMenu *> editSubmenus(DialogSkin2 *dialog)
{
    QList<QMenu *> menus;
    // Plain commands and separators have no menu and are skipped. Callers index the result, so its
    // order has to stay that of the Edit menu.
    for (QAction *entry : menuNamed(dialog, QStringLiteral("&Edit"))->actions()) {
        if (entry->menu())
            menus << entry->menu();
    }
    return menus;
}

// A file that cannot be opened reads as empty, just like an empty file. The callers take their
// first reading right after a save whose result they compared with 0, so a later comparison has
// real bytes to go by.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's key for saving; the other registered keys are not needed here.
QKeySequence saveKey(const QString &id)
{
    // An empty sequence means no shortcut from this lookup. The standard Save key is used here,
    // and the tests press Ctrl+S for it.
    return id == QLatin1String("SkinEditor_SaveFile") ? QKeySequence(QKeySequence::Save) : QKeySequence();
}

// The program's keys for saving, closing and generating the output.
QKeySequence fileKeys(const QString &id)
{
    // The two ids of its own come first and anything else falls through to saveKey(), so Save
    // keeps its key and the remaining ids get an empty sequence.
    if (id == QLatin1String("SkinEditor_CloseWindow"))
        return QKeySequence(Qt::CTRL | Qt::Key_W);
    if (id == QLatin1String("SkinEditor_GenerateOutput"))
        return QKeySequence(Qt::CTRL | Qt::Key_G);
    return saveKey(id);
}

// A code element, active in a shown window, with the focus in the panel's code editor.
QSharedPointer<SkinElementCode> focusCodeEditor(Window &window)
{
    // Works in a fixed order: the element joins the skin, becomes the selection and the active
    // element, the window is told, and only then is the panel's editor looked up and focused. A
    // null result means that activation or focus did not arrive, so callers verify the pointer
    // first.
    const auto code = addElement<SkinElementCode>(window->model(), QStringLiteral("code"));
    window->model()->selection = {code};
    window->model()->setActiveElement(code);
    window->slotSelectionChanged();
    window->activateWindow();
    // Qt gives the keyboard focus only to a widget of the active window; in an inactive one
    // setFocus() would merely be remembered and hasFocus() would stay false.
    if (!QTest::qWaitForWindowActive(window.dialog))
        return {};
    WzTextEdit *editor = window->findChild<SkinProperties *>()->codeEdit;
    editor->setFocus();
    // Focus may arrive with a later event, so this runs the event loop until the editor has it or
    // the wait times out.
    return QTest::qWaitFor([editor] { return editor->hasFocus(); }) ? code : nullptr;
}

// The contrast ratio of two colours, from 1 (alike) to 21 (black on white), by their relative
// luminance as the web's accessibility guidelines define it.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the gamma curve of an sRGB channel given from 0 to 1: a straight line near black,
        // a power above it. For the gray 53 the channel is 53/255 = 0.208, which gives about
        // 0.036.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // The three weights add up to 1, so the luminance of a gray is simply its one linear
        // channel value.
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. The 0.05 keeps the divisor above zero for black: white on black is 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order of their declaration. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row,
// with init() before each row.
class TestDialogSkin2 : public QObject
{
    Q_OBJECT

private slots:
    // Called once before the first init(), so the project tables are set up before a test creates
    // a window or a project.
    void initTestCase()
    {
        QStringList warnings;
        setUpProjectTables(&warnings);
    }
    // Windows read their options from these settings and store them again, so what one row leaves
    // behind, such as the grid option of settingsRoundTrip() or a floating tree, would change how
    // the next window starts.
    void init() { QSettings().clear(); }

    // Looks at a fresh window: an empty skin, nothing selected, no file and no project. What is
    // disabled here is disabled for one of these reasons.
    void menus()
    {
        Window window;
        const QList<QAction *> top = window->findChild<QMenuBar *>()->actions();
        QStringList titles;
        for (QAction *entry : top)
            titles << entry->text();
        // The expected list is wrapped in parentheses because the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("E&lements"),
                                      QStringLiteral("&Tools"), QStringLiteral("&View"), QStringLiteral("&Help")}));
        QCOMPARE(menuNamed(window.dialog, QStringLiteral("&Help"))->actions().size(), 1);
        // These four need a selection. The centre menu carries its plural title here, the same one
        // that the "none" row of enablingFollowsTheSelection() expects.
        for (const char *arrange :
             {"Align Elements", "Distribute Elements", "Center Elements in Canvas", "Match Size of Elements"})
            QVERIFY(!menuNamed(window.dialog, QLatin1String(arrange))->isEnabled());
        // The settings were cleared by init(), so there is no recent file to offer;
        // titleFollowsFileAndCleanState() sees the menu enabled after a save.
        QVERIFY(!menuNamed(window.dialog, QStringLiteral("Recent Files"))->isEnabled());
        // Window passes canGenerateOutput as false unless told otherwise.
        QVERIFY(!window->action("SkinEditor_GenerateOutput")->isEnabled());
        // windowTitle() returns the raw text with Qt's [*] placeholder. What the user sees in its
        // place, nothing or an asterisk, is checked through the window handle in
        // titleFollowsFileAndCleanState().
        QCOMPARE(window->windowTitle(), QStringLiteral("Skin Editor[*]"));
        QCOMPARE(window->size(), QSize(1200, 800));
    }

    // What each selection size enables, by the window's own table.
    void enablingFollowsTheSelection_data()
    {
        // The rows pin down the thresholds: centring needs one element, aligning and matching
        // sizes need two, distributing needs three. One element also turns the centre menu's title
        // into the singular.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QList<bool>>("arrangeMenus"); // align, distribute, centre, match
        QTest::addColumn<QString>("centerTitle");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("single");
        QTest::newRow("none") << QStringList{} << QList<bool>{false, false, false, false} << "Center Elements in Canvas"
                              << false << false;
        QTest::newRow("one text") << QStringList{QStringLiteral("a")} << QList<bool>{false, false, true, false}
                                  << "Center Element in Canvas" << false << true;
        QTest::newRow("one scroll area") << QStringList{QStringLiteral("scroll")}
                                         << QList<bool>{false, false, true, false} << "Center Element in Canvas" << true
                                         << true;
        QTest::newRow("one cloner") << QStringList{QStringLiteral("cloner")} << QList<bool>{false, false, true, false}
                                    << "Center Element in Canvas" << true << true;
        QTest::newRow("two") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                             << QList<bool>{true, false, true, true} << "Center Elements in Canvas" << false << false;
        // The selection includes a scroll area, which can be expanded when it is selected alone.
        // Here the command stays disabled, so expanding depends on a single selection as well as
        // on the type.
        QTest::newRow("three") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("scroll")}
                               << QList<bool>{true, true, true, true} << "Center Elements in Canvas" << false << false;
    }
    void enablingFollowsTheSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QList<bool>, arrangeMenus);
        QFETCH(QString, centerTitle);
        QFETCH(bool, expand);
        QFETCH(bool, single);
        Window window;
        const SkinModel2SPtr model = window->model();
        // The same four elements exist in each row, so the rows differ in nothing but the
        // selection.
        const QHash<QString, SkinElementSPtr> elements{
            {QStringLiteral("a"), addElement<SkinElementText>(model, QStringLiteral("a"))},
            {QStringLiteral("b"), addElement<SkinElementText>(model, QStringLiteral("b"))},
            {QStringLiteral("scroll"), addElement<SkinElementScrollarea>(model, QStringLiteral("scroll"))},
            {QStringLiteral("cloner"), addElement<SkinElementCloner>(model, QStringLiteral("cloner"))},
        };
        // The selection keeps the order of the row, and its first element becomes the active one.
        // The empty row sets no active element.
        for (const QString &id : selected)
            model->selection.append(elements.value(id));
        if (!selected.isEmpty())
            model->setActiveElement(elements.value(selected.first()));
        // The selection was written straight into the model, so the window is told by hand to work
        // out its menus again.
        window->slotSelectionChanged();

        // The submenus come in the order of the arrangeMenus column, so index 2 is the centre menu
        // whose title is compared below.
        const QList<QMenu *> menus = editSubmenus(window.dialog);
        for (int i = 0; i < arrangeMenus.size(); ++i)
            QCOMPARE(menus[i]->isEnabled(), arrangeMenus[i]);
        QCOMPARE(menus[2]->title(), centerTitle);
        QCOMPARE(window->action("SkinEditor_ExpandElement")->isEnabled(), expand);
        QCOMPARE(window->action("SkinEditor_ShowActions")->isEnabled(), single);
        QCOMPARE(window->action("SkinEditor_ShowModifiers")->isEnabled(), single);
        // These commands need at least one element and do not mind several, unlike Show Actions
        // and Show Modifiers above, which want exactly one.
        for (const char *any :
             {"SkinEditor_LockCanvas", "SkinEditor_HideCanvas", "SkinEditor_RevealCanvas", "SkinEditor_RevealTree",
              "SkinEditor_FindElementUsage", "SkinEditor_RenameElement", "SkinEditor_ComponentSelection"})
            QCOMPARE(window->action(any)->isEnabled(), !selected.isEmpty());
        // Cut and Copy are expected to be enabled in each row, the one with an empty selection
        // included.
        QVERIFY(window->action("actionCut")->isEnabled() && window->action("actionCopy")->isEnabled());
    }

    // View > Show Actions and Show Modifiers open their section alone, and again what was open before.
    void showActionsAndModifiers()
    {
        Window window;
        addElement<SkinElementText>(window->model(), QStringLiteral("t"));
        window->selectAll();
        // The panel follows the selection on the next pass of the event loop.
        QCoreApplication::processEvents();
        auto *panel = window->findChild<SkinProperties *>();
        // Collects the open sections among the visible ones, in the panel's order, so a comparison
        // with a list of one also proves that the other visible sections are closed.
        const auto openSections = [panel] {
            QList<int> open;
            for (SkinProperties::Section s : panel->visibleSections()) {
                if (panel->header(s)->isOpen())
                    open << s;
            }
            return open;
        };
        // Starts from a known state with Position alone open, so a section found open later was
        // opened by the command under test.
        for (SkinProperties::Section s : panel->visibleSections())
            panel->header(s)->setOpen(s == SkinProperties::PositionSection, true);

        // Traced through: Position is open, Show Actions leaves Actions alone, Show Modifiers
        // leaves Modifiers alone, and Show Modifiers again brings back Actions. It returns to what
        // was open just before it, not to Position from the start.
        window->action("SkinEditor_ShowActions")->trigger();
        QCOMPARE(openSections(), QList<int>{SkinProperties::ActionsSection});
        window->action("SkinEditor_ShowModifiers")->trigger();
        QCOMPARE(openSections(), QList<int>{SkinProperties::ModifiersSection});
        window->action("SkinEditor_ShowModifiers")->trigger();
        QCOMPARE(openSections(), QList<int>{SkinProperties::ActionsSection});
    }

    // The hide and lock texts follow the active element.
    void actionTextsFollowTheActiveElement()
    {
        Window window;
        const auto hidden = addElement<SkinElementText>(window->model(), QStringLiteral("hidden"));
        // Both flags are set before the element is selected, so the texts below have to come from
        // the element's state and not from an action that was triggered.
        hidden->guiVisible = false;
        hidden->guiLock = true;
        const auto plain = addElement<SkinElementText>(window->model(), QStringLiteral("plain"));
        // Makes one element both the selection and the active element and then tells the window,
        // as a selection in the editor would.
        const auto select = [&](const SkinElementSPtr &element) {
            window->model()->selection = {element};
            window->model()->setActiveElement(element);
            window->slotSelectionChanged();
        };
        select(hidden);
        QCOMPARE(window->action("SkinEditor_HideCanvas")->text(), QStringLiteral("Unhide in Canvas"));
        QCOMPARE(window->action("SkinEditor_LockCanvas")->text(), QStringLiteral("Unlock in Canvas"));
        select(plain);
        QCOMPARE(window->action("SkinEditor_HideCanvas")->text(), QStringLiteral("Hide in Canvas"));
        QCOMPARE(window->action("SkinEditor_LockCanvas")->text(), QStringLiteral("Lock in Canvas"));
        // The text also has to change when the command itself changes the element, with no new
        // selection in between.
        window->action("SkinEditor_LockCanvas")->trigger();
        QCOMPARE(window->action("SkinEditor_LockCanvas")->text(), QStringLiteral("Unlock in Canvas"));
    }

    // The find commands open the one search window: the usage of the active element, ready
    // to rename it, and the warnings; a click on a row reveals the element.
    void findCommands()
    {
        Window window;
        const auto label = addElement<SkinElementText>(window->model(), QStringLiteral("label"));
        const auto other = addElement<SkinElementText>(window->model(), QStringLiteral("other"));
        // Gives the second element an action that targets "label" by its id. That makes it a usage
        // of the label, which the search has to list.
        other->actions.append(SkinElementActionSPtr::create(other));
        other->actions.first()->type = 16;
        other->actions.first()->actionTarget = QStringLiteral("label");
        window->model()->selectOnly(label);
        window->slotSelectionChanged();

        window->action("SkinEditor_RenameElement")->trigger();
        DlgSkinSearch *search = window->searchDialog();
        QVERIFY(search && search->isVisible());
        QVERIFY(search->replaceMode());
        // One of the two rows is the element that refers to the label: clicking the last row makes
        // it the active element.
        QCOMPARE(search->resultWidgets().size(), 2);
        // With the selection dropped first, the active element found afterwards can only come from
        // the click on the row.
        window->model()->deselectAll();
        QTest::mouseClick(search->resultWidgets().last(), Qt::LeftButton);
        QCOMPARE(window->model()->activeElement(), SkinElementSPtr(other));

        window->action("SkinEditor_FindWarnings")->trigger();
        // The same pointer shows that the window reuses its search dialog and switches it from
        // renaming to warnings instead of opening a second one.
        QCOMPARE(window->searchDialog(), search);
        QCOMPARE(search->windowTitle(), QStringLiteral("Skin Warnings"));
        QVERIFY(search->warningsMode());
    }

    // A drawing tool drops the selection; the container tool and a held Alt keep it. When the
    // canvas has drawn, the Select tool comes back.
    void elementTools_data()
    {
        // The alt column tells whether Alt is held while the tool is triggered. Only the rectangle
        // has a row with and one without it, which isolates the effect of the key; the container
        // keeps the selection without any key.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("currentTool");
        QTest::addColumn<bool>("keepsSelection");
        QTest::newRow("rectangle") << "SkinEditor_ElementRectangle" << false << int(SkinElementTools::ToolRectangle)
                                   << false;
        QTest::newRow("rectangle with Alt")
            << "SkinEditor_ElementRectangle" << true << int(SkinElementTools::ToolRectangle) << true;
        QTest::newRow("container") << "SkinEditor_ElementContainer" << false << int(SkinElementTools::ToolContainer)
                                   << true;
        QTest::newRow("scroll area") << "SkinEditor_ElementScrollArea" << false << int(SkinElementTools::ToolScrollArea)
                                     << false;
        QTest::newRow("code") << "SkinEditor_ElementCode" << false << int(SkinElementTools::ToolCode) << false;
    }
    void elementTools()
    {
        QFETCH(QString, tool);
        QFETCH(bool, alt);
        QFETCH(int, currentTool);
        QFETCH(bool, keepsSelection);
        Window window;
        const auto element = addElement<SkinElementText>(window->model(), QStringLiteral("a"));
        window->selectAll();
        // The key goes down before the action is triggered and comes up after it, because the
        // window has to know of the held Alt at the moment the tool is chosen.
        if (alt)
            QTest::keyPress(window.dialog, Qt::Key_Alt, Qt::AltModifier);
        window->action(qPrintable(tool))->trigger();
        if (alt)
            QTest::keyRelease(window.dialog, Qt::Key_Alt, Qt::NoModifier);
        QCOMPARE(int(window->currentTool()), currentTool);
        QCOMPARE(window->model()->selection.size(), keepsSelection ? 1 : 0);
        // The Select tool is no longer checked while the drawing tool is current; the reset below
        // turns both around.
        QVERIFY(!window->action("SkinEditor_ElementSelect")->isChecked());

        // Emitted by hand in place of a finished drawing, so the test needs no mouse movements on
        // the canvas.
        emit window->canvas()->signalResetTool();
        QVERIFY(window->action("SkinEditor_ElementSelect")->isChecked());
        QVERIFY(!window->action(qPrintable(tool))->isChecked());
        QCOMPARE(window->currentTool(), SkinElementTools::ToolSelect);
    }

    // The tool bar's groups, the Elements menu with the sound command that the bar leaves out,
    // and the live preview's menu of sizes.
    void toolBar()
    {
        Window window;
        // Wide enough for the whole bar with its captions; a narrow window would empty their
        // texts, as narrowToolBar() shows.
        window->resize(4000, 800);
        auto *bar = window->findChild<QToolBar *>();
        QStringList captions;
        QStringList tools;
        // Captions are labels placed in the bar as widgets, so they are reached through the widget
        // of their action; labels without text are skipped. The element tools are recognised by
        // the start of their object name, which SkinEditor_ExpandElement, for one, does not share.
        for (QAction *entry : bar->actions()) {
            if (auto *label = qobject_cast<QLabel *>(bar->widgetForAction(entry)); label && !label->text().isEmpty())
                captions << label->text();
            if (entry->objectName().startsWith(QLatin1String("SkinEditor_Element")))
                tools << entry->objectName();
        }
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Select:"), QStringLiteral("Basic:"), QStringLiteral("Images:"),
                              QStringLiteral("Advanced:"), QStringLiteral("Zoom:"), QStringLiteral("Tools:")}));
        QCOMPARE(tools.size(), 17);
        QVERIFY(!bar->actions().contains(window->action("SkinEditor_Sound")));

        QStringList elements;
        for (QAction *entry : menuNamed(window.dialog, QStringLiteral("E&lements"))->actions())
            elements << entry->objectName();
        // The menu has to list the same tools in the same order as the bar, with the sound command
        // as its one extra entry at the end.
        QCOMPARE(elements, tools + QStringList{QStringLiteral("SkinEditor_Sound")});
        for (const QString &tool : std::as_const(tools))
            QVERIFY2(!window->action(qPrintable(tool))->toolTip().isEmpty(), qPrintable(tool));

        auto *preview = bar->findChild<QToolButton *>(QStringLiteral("livePreviewToolButton"));
        QCOMPARE(preview->toolTip(), QStringLiteral("Live Preview"));
        const QList<QAction *> sizes = preview->menu()->actions();
        // The count includes the separator at index 1, so the list is the mobile preview, the
        // separator and four more entries, of which the first is compared.
        QCOMPARE(sizes.size(), 6);
        QCOMPARE(sizes[0]->text(), QStringLiteral("Preview as mobile"));
        QVERIFY(sizes[1]->isSeparator());
        QCOMPARE(sizes[2]->text(), QStringLiteral("310x352 - iPhone Portrait (320px)"));
    }

    // Each element tool's icon, and the undo button's, stands out on the tool bar of either
    // theme: a quarter at least of what it draws (its outline, where its fill is pale) differs
    // from the bar's colour by 2:1 or more.
    void toolBarIconsStandOut_data()
    {
        // By contrast(), the dark bar has a luminance of about 0.036, so a pixel needs about 0.12
        // or more to reach 2:1. The light bar has about 0.87, so a pixel must stay at about 0.41
        // or below. An icon has to pass both.
        QTest::addColumn<QColor>("bar");
        QTest::newRow("dark theme") << QColor(53, 53, 53);
        QTest::newRow("light theme") << QColor(240, 240, 240);
    }
    void toolBarIconsStandOut()
    {
        QFETCH(QColor, bar);
        constexpr double LeastContrast = 2.0;
        Window window;
        auto *toolBar = window->findChild<QToolBar *>();
        QList<std::pair<QString, QIcon>> icons;
        for (QAction *entry : toolBar->actions()) {
            if (entry->objectName().startsWith(QLatin1String("SkinEditor_Element")))
                icons.append({entry->objectName(), entry->icon()});
        }
        // The same 17 tools as in toolBar(). Without this check a renamed prefix would leave the
        // list almost empty and the loop would pass without looking at the tools.
        QCOMPARE(icons.size(), 17);
        // The undo button is found by its own name, as its object name lacks the prefix of the
        // element tools. It is disabled in a fresh window, but pixmap() draws the normal state
        // unless asked for another, so its usual look is measured.
        auto *undo = toolBar->findChild<QToolButton *>(QStringLiteral("undoToolButton"));
        icons.append({undo->objectName(), undo->icon()});
        for (const auto &[name, drawn] : std::as_const(icons)) {
            const QImage icon = drawn.pixmap(toolBar->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
            QList<double> ratios;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = icon.pixelColor(x, y);
                    // Pixels less than half opaque are left out: contrast() ignores alpha, so a
                    // faint edge pixel would count with its full colour although the bar shows
                    // through it.
                    if (pixel.alpha() >= 128)
                        ratios << contrast(pixel, bar);
                }
            }
            // Has to come before the quartile is read, since an icon without opaque pixels leaves
            // no value to index.
            QVERIFY2(!ratios.isEmpty(), qPrintable(name));
            std::sort(ratios.begin(), ratios.end());
            // In ascending order a quarter of the values lies at or above this index. With 100
            // pixels it is index 75, leaving the 25 values from 75 to 99; for any non-empty list
            // the index stays below the size.
            const double upperQuartile = ratios.at(ratios.size() * 3 / 4);
            QVERIFY2(upperQuartile >= LeastContrast, qPrintable(QStringLiteral("%1: %2").arg(name).arg(upperQuartile)));
        }
    }

    // A quick click on the undo button undoes one step. It looks disabled only while it has
    // nothing to undo or redo.
    void undoButton()
    {
        Window window;
        auto *undo = window->findChild<QToolButton *>(QStringLiteral("undoToolButton"));
        QVERIFY(!undo->isEnabled());
        // A bare QUndoCommand does nothing when undone or redone. It serves here, as in later
        // tests, as a step that moves the stack and marks the window modified.
        window->undoStack()->push(new QUndoCommand(QStringLiteral("One")));
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Two")));
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Undo"));
        // Two commands put the index at 2, so one click has to bring it to 1 and not to 0. The
        // full list of steps sits in the button's menu, checked next.
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(window->undoStack()->index(), 1);
        QVERIFY(undo->menu()->findChild<QUndoView *>());
        // Now the index is 0: nothing is left to undo, but two steps can be redone, so the button
        // has to stay enabled. Only clearing the stack takes both away.
        window->undoStack()->undo();
        QVERIFY(undo->isEnabled());
        window->undoStack()->clear();
        QVERIFY(!undo->isEnabled());
    }

    // A narrow window drops the captions, then shrinks the icons.
    void narrowToolBar()
    {
        Window window;
        auto *bar = window->findChild<QToolBar *>();
        window->resize(4000, 800);
        // The full icon size with room to spare; at a width of 300 it has to drop to 26.
        QCOMPARE(bar->iconSize(), QSize(38, 38));
        // Makes sure that labels exist at all before the loop below looks for ones that kept their
        // text.
        QVERIFY(!window->findChildren<QLabel *>().isEmpty());
        window->resize(300, 800);
        QCOMPARE(bar->iconSize(), QSize(26, 26));
        // The caption labels stay in the bar and only lose their text, so the check is on the text
        // and not on the number of labels.
        for (QAction *entry : bar->actions()) {
            if (auto *label = qobject_cast<QLabel *>(bar->widgetForAction(entry)))
                QVERIFY2(label->text().isEmpty(), qPrintable(label->text()));
        }
    }

    // White, black and gray are stored by name, a custom colour as #rrggbb; a cancelled colour
    // dialog keeps the colour there was.
    void canvasBackground()
    {
        Window window;
        // Reads the settings anew at each call, so the comparisons see what the window has just
        // written.
        const auto stored = [] { return QSettings().value(QStringLiteral("skineditor/canvasbgcolor")).toString(); };
        window->action("SkinEditor_BgBlack")->trigger();
        QCOMPARE(stored(), QStringLiteral("black"));
        // Two answers for two dialogs: a real colour, then an invalid QColor, which is what a
        // cancelled colour dialog returns. The first is stored as its hex channels, #123456.
        window.prompts.colors << QColor(0x12, 0x34, 0x56) << QColor();
        window->action("SkinEditor_BgCustom")->trigger();
        QCOMPARE(stored(), QStringLiteral("#123456"));
        window->action("SkinEditor_BgCustom")->trigger();
        QCOMPARE(stored(), QStringLiteral("#123456"));
    }

    // The translations folder is shown only once the saved skin has one.
    void translationsFolderOfUnsavedSkin()
    {
        Window window;
        QTemporaryDir dir;
        // A lure: an unsaved skin has an empty base name, so the naming rule alone would give
        // "_translations", a folder that does exist in the current directory. The command must not
        // take it for the skin's own.
        QDir(dir.path()).mkdir(QStringLiteral("_translations"));
        QDir::setCurrent(dir.path());
        window->action("actionOpenTranslationsFolder")->trigger();
        QCOMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<2>(window.prompts.messages.first()),
                 QStringLiteral("You have to generate the translations template first."));
        // The name is cut at its first dot, not its last: my.skin.wzsk gives my_translations
        // beside the skin.
        QCOMPARE(DialogSkin2::skinTranslationsDir(QStringLiteral("/a/b/my.skin.wzsk")),
                 QStringLiteral("/a/b/my_translations"));
    }

    // The project's custom properties that the skin lacks become skin variables in one undo
    // step that leaves the skin unchanged for saving; names are compared by case.
    void customPropertyVariables()
    {
        const WzObjectProjectSPtr project = newProject();
        WzConfigProject *config = project->config();
        config->addCustomProperty(QStringLiteral("price"), SkinVariableNumber, QStringLiteral("Price"),
                                  SkinVariablePropertyUserData, QStringLiteral("2.5"));
        config->addCustomProperty(QStringLiteral("colour"), SkinVariableText, QStringLiteral("Colour"),
                                  SkinVariablePropertyHotspot, QStringLiteral("red"));
        // Differs from the skin's own "size" only in its capital letter, so it must still be added
        // as a variable of its own.
        config->addCustomProperty(QStringLiteral("Size"), SkinVariableNumber, QString(), SkinVariablePropertyUserData,
                                  QStringLiteral("1"));
        Window window(project);
        // The skin already has price and size. Of the project's price, colour and Size, that
        // leaves colour and Size to be added.
        for (const char *name : {"price", "size"}) {
            auto *variable = new SkinVariable;
            variable->name = QString::fromLatin1(name);
            window->model()->variables << variable;
        }
        // The notice is shown once; this user has ticked "Do not show again".
        QSettings().setValue(WzMessageBox::settingsKey(QString(), QStringLiteral("addskinprops")), true);
        // The notice was switched off in the settings just before, so this call returns without
        // waiting for a message box.
        window->addCustomPropertyVariables();
        QStringList names;
        for (const SkinVariable *variable : std::as_const(window->model()->variables))
            names << variable->name;
        // The skin's own variables keep their places and the added ones follow in the project's
        // order, which puts colour at index 2 for the checks below.
        QCOMPARE(names, (QStringList{QStringLiteral("price"), QStringLiteral("size"), QStringLiteral("colour"),
                                     QStringLiteral("Size")}));
        const SkinVariable *colour = window->model()->variables.at(2);
        QCOMPARE(colour->type, int(SkinVariableText));
        QCOMPARE(colour->propertyType, int(SkinVariablePropertyHotspot));
        QCOMPARE(colour->initValue, QStringLiteral("red"));
        QCOMPARE(colour->description(), QStringLiteral("Colour"));
        // Two variables were added, but the stack has one step, so a single undo takes both back.
        // The stack still counts as clean, so closing would not ask to save.
        QCOMPARE(window->undoStack()->count(), 1);
        QCOMPARE(window->undoStack()->text(0), QStringLiteral("Add Custom Property Variables"));
        QVERIFY(window->undoStack()->isClean());

        // A second call finds each name present and adds neither variables nor an undo step.
        window->addCustomPropertyVariables();
        QCOMPARE(window->model()->variables.size(), 4);
        QCOMPARE(window->undoStack()->count(), 1);
    }

    // The controller's copy and cut take the variables the panel's table has selected.
    void selectedVariablesOfThePanel()
    {
        Window window;
        auto *variable = new SkinVariable;
        variable->name = QStringLiteral("score");
        window->controller()->slotCreateVariable(variable);
        // Creating a variable does not select it. The list fills once the model selects the
        // variable and the panel's table follows.
        QVERIFY(window->selectedVariables().isEmpty());
        window->model()->selectVariable(variable);
        QCOMPARE(window->selectedVariables(), QList<SkinVariable *>{variable});
    }

    // Two custom properties of one variable name give the skin one variable, the first's.
    void customPropertiesOfOneName()
    {
        const WzObjectProjectSPtr project = newProject();
        WzConfigProject *config = project->config();
        config->addCustomProperty(QStringLiteral("price"), SkinVariableNumber, QStringLiteral("First"),
                                  SkinVariablePropertyUserData, QStringLiteral("1"));
        // The same name with another type, description and value, so the variable that results
        // shows which of the two was taken.
        config->addCustomProperty(QStringLiteral("price"), SkinVariableText, QStringLiteral("Second"),
                                  SkinVariablePropertyUserData, QStringLiteral("2"));
        Window window(project);
        QSettings().setValue(WzMessageBox::settingsKey(QString(), QStringLiteral("addskinprops")), true);
        window->addCustomPropertyVariables();
        QCOMPARE(window->model()->variables.size(), 1);
        QCOMPARE(window->model()->variables.first()->description(), QStringLiteral("First"));
        // One variable was added, so the step's text is in the singular; customPropertyVariables()
        // adds two and expects the plural.
        QCOMPARE(window->undoStack()->text(0), QStringLiteral("Add Custom Property Variable"));
    }

    // The panel catches up with the skin once per pass of the event loop, not inside each
    // change, and then shows the values of the moment: after a Right-arrow move, its undo
    // and its redo.
    void panelFollowsEveryStep()
    {
        Window window;
        const auto box = addElement<SkinElementRectangle>(window->model(), QStringLiteral("box"));
        box->setCanvasX(10);
        window->model()->selectOnly(box);
        // Lets the panel fill itself once, so that the 10 read next is a settled value and not one
        // still on its way.
        QCoreApplication::processEvents();
        const WzDoubleSpinBox *x = window->findChild<SkinProperties *>()->position.x;
        QCOMPARE(x->value(), 10.0);

        // The key moves the element by 1, from 10 to 11, at once. The field still shows 10 until
        // the event loop has run, and then 11.
        QTest::keyClick(window->canvas(), Qt::Key_Right);
        QCOMPARE(box->canvasX(), 11.0f);
        QCOMPARE(x->value(), 10.0);
        QCoreApplication::processEvents();
        QCOMPARE(x->value(), 11.0);

        // Undo and redo go through the same delayed refresh, so the loop runs after each before
        // the field is read.
        window->action("actionUndo")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(x->value(), 10.0);
        window->action("actionRedo")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(x->value(), 11.0);
    }

    // Hiding is a view state: no undo step, no modified mark, and a mixed selection ends uniform.
    void hideIsNoEdit()
    {
        Window window;
        const auto a = addElement<SkinElementText>(window->model(), QStringLiteral("a"));
        const auto b = addElement<SkinElementText>(window->model(), QStringLiteral("b"));
        // Starts with one element visible and one hidden. The first trigger hides both rather than
        // swapping them, and the second shows both.
        b->guiVisible = false;
        window->selectAll();
        window->action("SkinEditor_HideCanvas")->trigger();
        QVERIFY(!a->guiVisible && !b->guiVisible);
        window->action("SkinEditor_HideCanvas")->trigger();
        QVERIFY(a->guiVisible && b->guiVisible);
        // The elements were added straight to the model and hiding makes no undo step, so neither
        // the window nor its file handling may report a change.
        QVERIFY(!window->isWindowModified());
        QVERIFY(!window->files()->hasUnsavedChanges());
    }

    // The colour tool runs its dialog modally and deletes it afterwards; a skin without
    // colours gets the dialog's warning instead.
    void colorTool()
    {
        Window window;
        QString warning;
        // Set up before the action, since the trigger blocks until its message box is closed; the
        // timer then fires inside the box's own event loop. The text is kept in a variable and
        // compared after the box is gone.
        QTimer::singleShot(0, [&warning] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->reject();
            }
        });
        window->action("SkinEditor_ColorTool")->trigger();
        QCOMPARE(warning, QStringLiteral("Your current skin has no elements with colorizable properties!"));
        QVERIFY(!window->findChild<DlgSkinColors *>());

        // A rectangle has colours, so this time the dialog opens instead of the warning.
        addElement<SkinElementRectangle>(window->model(), QStringLiteral("r"));
        bool ranModally = false;
        QTimer::singleShot(0, [&ranModally] {
            if (auto *colors = qobject_cast<DlgSkinColors *>(QApplication::activeModalWidget())) {
                // Becomes true only when the colour dialog is the active modal widget and lists at
                // least one colour; a dialog that never ran leaves it false.
                ranModally = !colors->rows.isEmpty();
                colors->reject();
            }
        });
        window->action("SkinEditor_ColorTool")->trigger();
        QVERIFY(ranModally);
        QVERIFY(!window->findChild<DlgSkinColors *>());
        // Opening the dialog and rejecting it must leave no step behind.
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // "Reload Linked Images" with Shift removes the links instead, after asking; No changes
    // nothing, Yes is one undo step. The question names the selection when there is one.
    void reloadWithShiftRemovesLinks()
    {
        Window window;
        const auto image = addElement<SkinElementImage>(window->model(), QStringLiteral("i"));
        const QString source = QStringLiteral("/pictures/i.png");
        image->images.at(0)->setName(source);
        // The key goes to the native window rather than to a widget, so it passes through Qt's
        // window system layer and the application itself reports Shift as held while the actions
        // run.
        QWindow *handle = window->windowHandle();
        QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);

        // First round: nothing is selected and the answer is No, so the image keeps its link and
        // the stack stays empty.
        window.prompts.removeLinksAnswers << false;
        window->action("actionReloadLinkedImages")->trigger();
        QCOMPARE(image->images.at(0)->name(), source);
        QCOMPARE(window->undoStack()->count(), 0);

        window.prompts.removeLinksAnswers << true;
        // Second round: with a selection the question is asked for the selection. The list
        // compared at the end holds one entry per question, false for the first and true for the
        // second.
        window->selectAll();
        window->action("actionReloadLinkedImages")->trigger();
        // Shift was held over both triggers and is let go before the results are compared, so it
        // is not left pressed for the tests that follow when one of these checks fails.
        QTest::keyRelease(handle, Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(image->images.at(0)->name().isEmpty());
        QCOMPARE(window->undoStack()->count(), 1);
        QCOMPARE(window.prompts.removeLinksAskedForSelection, (QList<bool>{false, true}));
    }

    // Options changed in one window have to be found in the next. The inner scope closes and
    // destroys the first window before the second is built, so the values can only travel through
    // the settings.
    void settingsRoundTrip()
    {
        {
            Window window;
            window->action("SkinEditor_SnapGrid")->setChecked(true);
            window->action("SkinEditor_CompactTree")->setChecked(true);
            window->action("SkinEditor_LiveUpdateOnSave")->setChecked(false);
            // The options are no change to the skin, so accepting closes the window without a
            // question and no answer is queued.
            window->accept();
        }
        Window window;
        QVERIFY(window->action("SkinEditor_SnapGrid")->isChecked());
        QVERIFY(window->action("SkinEditor_CompactTree")->isChecked());
        // This option was never touched and has to stay off, which shows that the stored values
        // land in their own actions.
        QVERIFY(!window->action("SkinEditor_SnapGuides")->isChecked());
        QVERIFY(!window->action("SkinEditor_LiveUpdateOnSave")->isChecked());
        // The restored option must also reach the object that does the saving, not just the menu's
        // check mark.
        QVERIFY(!window->files()->liveUpdateOnSave());
    }

    // Escape never closes; a cancelled close keeps the window and its backups going.
    void closing()
    {
        Window window;
        QTest::keyClick(window.dialog, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        // An empty step is enough to make the window modified, so that closing has something to
        // ask about.
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QVERIFY(window->isWindowModified());

        window.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Cancel;
        window->accept();
        QVERIFY(window->isVisible());
        // Closing must not stop the backup timer before the user has answered, or a cancelled
        // close would leave an open window without backups.
        auto *backups = window->findChild<QTimer *>();
        QVERIFY(backups && backups->isActive());

        window.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Discard;
        window->accept();
        // A closed window may have deleted itself already or still exist hidden; both count as
        // closed. The pointer is tested first because the second half calls through it.
        QVERIFY(!window.dialog || !window->isVisible());
    }

    // Typed code still in its editor belongs to the skin: a save or a close by the title bar
    // takes it in, although the focus never left the editor.
    void typedCodeIsPartOfTheSkin_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Ctrl+S") << true;
        QTest::newRow("close by the title bar") << false;
    }
    void typedCodeIsPartOfTheSkin()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        Window window({}, saveKey);
        const auto code = focusCodeEditor(window);
        QVERIFY(code);
        auto *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, QStringLiteral("player.typed();"));
        // Typed, the code is an unsaved change before the focus leaves the editor.
        QVERIFY(window->isWindowModified());
        if (save) {
            // The skin has no file yet, so Save asks for a name, and it finds one queued.
            window.prompts.saveNames << dir.filePath(QStringLiteral("typed.wzsk"));
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            // Loading the file into a fresh model shows what was really written, independent of
            // the window's own model. A result of 0 from load() means success.
            const SkinModel2SPtr saved = SkinModel2::create();
            QCOMPARE(saved->load(dir.filePath(QStringLiteral("typed.wzsk")), false), 0);
            QCOMPARE(saved->root()->children.size(), 1);
            QCOMPARE(saved->root()->children.first().dynamicCast<SkinElementCode>()->code,
                     QStringLiteral("player.typed();"));
            QVERIFY(!window->isWindowModified());
        } else {
            // The edit is a change like any other: the question comes, and Cancel keeps it.
            window.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Cancel;
            // close() returns false when the window refused. The emptied queue shows that it
            // refused because of the Cancel answer and not for another reason.
            QVERIFY(!window->close());
            QVERIFY(window.prompts.saveAnswers.isEmpty());
            QVERIFY(window->isVisible() && window->isWindowModified());
        }
        // Holds for both rows: even the cancelled close has moved the typed text from the editor
        // into the element.
        QCOMPARE(code->code, QStringLiteral("player.typed();"));
    }

    // A new name typed into the tree is part of the skin before the focus leaves the tree's
    // editor: Ctrl+S saves it, Ctrl+W and the title bar ask about it, Generate Output writes it.
    void treeRenameIsPartOfTheSkin_data()
    {
        // The text in this column is also the key sequence to send, except for "title bar". In the
        // Ctrl+S and Generate Output rows no question is expected, so their answer has no effect.
        QTest::addColumn<QString>("how");
        QTest::addColumn<SkinEditorPrompts::SaveAnswer>("answer");
        QTest::newRow("Ctrl+S") << "Ctrl+S" << SkinEditorPrompts::SaveAnswer::Cancel;
        QTest::newRow("Ctrl+W, Save") << "Ctrl+W" << SkinEditorPrompts::SaveAnswer::Save;
        QTest::newRow("Ctrl+W, Cancel") << "Ctrl+W" << SkinEditorPrompts::SaveAnswer::Cancel;
        QTest::newRow("title bar, Save") << "title bar" << SkinEditorPrompts::SaveAnswer::Save;
        QTest::newRow("Generate Output") << "Ctrl+G" << SkinEditorPrompts::SaveAnswer::Cancel;
    }
    void treeRenameIsPartOfTheSkin()
    {
        QFETCH(QString, how);
        QFETCH(SkinEditorPrompts::SaveAnswer, answer);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tree.wzsk"));
        {
            // Writes a skin with one text element named "caption" in a scope of its own, so
            // nothing of this model is left when the window loads the file.
            const SkinModel2SPtr skin = SkinModel2::create();
            addElement<SkinElementText>(skin, QStringLiteral("caption"));
            QCOMPARE(skin->save(file, false), 0);
        }
        // Generating output has to be allowed here; otherwise its action would be disabled and
        // Ctrl+G would do nothing.
        Window window({}, fileKeys, true);
        QVERIFY(window->loadFile(file));
        QSignalSpy generated(window.dialog.data(), &WzSkinEditorWindow::generateOutput);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.dialog));
        auto *tree = window->findChild<SkinTree *>();
        const SkinElementSPtr caption = window->model()->root()->children.first();
        // Double-clicks on the row's name to open the tree's editor. The x position is put
        // together from the icon size and fixed offsets, so it depends on how the tree lays out
        // its rows.
        QTest::mouseDClick(tree, Qt::LeftButton, {}, {tree->iconSize + 20 + 26 + 5, tree->rowCenter(caption)});
        QTRY_VERIFY(tree->idEditor->hasFocus());
        // Selects the old name first, so that the typed one replaces it instead of being added to
        // it.
        QTest::keyClick(tree->idEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tree->idEditor, QStringLiteral("title"));
        QVERIFY(window->isWindowModified());

        // Reads the id from the file, not from the window. A file that does not load gives an
        // empty id, which matches neither "caption" nor "title" and so fails the comparison.
        const auto savedId = [&file] {
            const SkinModel2SPtr saved = SkinModel2::create();
            return saved->load(file, false) == 0 ? saved->root()->children.first()->id() : QString();
        };
        const bool asked = how == QLatin1String("Ctrl+W") || how == QLatin1String("title bar");
        // Queued only where a question is due. In the other rows a leftover answer would fail the
        // check for an empty queue below.
        if (asked)
            window.prompts.saveAnswers << answer;
        if (how == QLatin1String("title bar"))
            window->close();
        else
            QTest::keySequence(tree->idEditor, QKeySequence(how));
        QVERIFY(window.prompts.saveAnswers.isEmpty());
        // After Cancel the file must still hold the old name, and the rest of the checks, which
        // expect a written file, do not apply.
        if (answer == SkinEditorPrompts::SaveAnswer::Cancel && asked) {
            QVERIFY(window->isVisible() && window->isWindowModified());
            QCOMPARE(savedId(), QStringLiteral("caption"));
            return;
        }
        // Reached by the rows that save, and by Generate Output as well: it too has to bring the
        // file up to date.
        QCOMPARE(savedId(), QStringLiteral("title"));
        QCOMPARE(caption->id(), QStringLiteral("title"));
        QCOMPARE(generated.size(), how == QLatin1String("Ctrl+G") ? 1 : 0);
        // Without a question the window stays open and is clean. After a question answered with
        // Save it closes, possibly a little later, hence the wait.
        if (!asked)
            QVERIFY(!window->isWindowModified());
        else
            QTRY_VERIFY(!window.dialog || !window->isVisible());
    }

    // A value a field does not take is never saved: Ctrl+S and Ctrl+W tell why, and the window
    // keeps the text for the user to correct.
    void refusedValueStopsSaveAndClose_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Ctrl+S") << "Ctrl+S";
        QTest::newRow("Ctrl+W") << "Ctrl+W";
    }
    void refusedValueStopsSaveAndClose()
    {
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refused.wzsk"));
        {
            const SkinModel2SPtr skin = SkinModel2::create();
            // The width of 120 is the value that must survive both in the element and in the file.
            addElement<SkinElementRectangle>(skin, QStringLiteral("box"))->setWidth(120);
            QCOMPARE(skin->save(file, false), 0);
        }
        const QByteArray before = fileBytes(file);
        Window window({}, fileKeys);
        QVERIFY(window->loadFile(file));
        const SkinElementSPtr box = window->model()->root()->children.first();
        window->model()->selection = {box};
        window->model()->setActiveElement(box);
        window->slotSelectionChanged();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.dialog));
        auto *properties = window->findChild<SkinProperties *>();
        QTRY_VERIFY(properties->position.width->isVisible());
        // The spin box takes its typing through an inner line edit, so that is what gets the
        // click, the keys and the focus checks.
        QLineEdit *line = properties->position.width->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton);
        QTRY_VERIFY(line->hasFocus());
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        // Emptying the field already counts as an unsaved change, although the element's width has
        // not been touched.
        QTest::keyClick(line, Qt::Key_Backspace);
        QVERIFY(window->isWindowModified());
        // The user declines to discard the text. The key must then lead to one question that names
        // the field, and to neither a save nor a close.
        window.prompts.discardAnswers = {false};
        QTest::keySequence(line, QKeySequence(key));
        QCOMPARE(window.prompts.askedRefused.size(), 1);
        QVERIFY2(window.prompts.askedRefused.first().startsWith(QStringLiteral("The field \"Width\" is empty.")),
                 qPrintable(window.prompts.askedRefused.first()));
        QVERIFY(window->isVisible() && window->isWindowModified());
        // Nothing was written, and the element still has its old width. The refused text lives in
        // the field alone, which keeps the focus for the correction.
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(qRound(box->width()), 120);
        QVERIFY(line->hasFocus());
        QVERIFY(line->text().isEmpty());
    }

    // A size emptied in the panel stays the user's whatever the window does to the panel: another
    // field typed (the panel fills every field again), an undo, another element selected. Ctrl+S
    // writes nothing, selects the element again and asks about the field, which shows what was
    // typed; Discard puts the element's size back in the field and the save goes on.
    void refusedSizeOutlivesRefills_data()
    {
        QTest::addColumn<bool>("height"); // Height emptied, else Width
        QTest::addColumn<QString>("then");
        QTest::newRow("Width, X typed") << false << "x";
        QTest::newRow("Height, Y typed") << true << "y";
        QTest::newRow("Width, undo") << false << "undo";
        QTest::newRow("Width, another element selected") << false << "other";
        QTest::newRow("Height, another element selected and its Height typed") << true << "other typed";
    }
    void refusedSizeOutlivesRefills()
    {
        QFETCH(bool, height);
        QFETCH(QString, then);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refused.wzsk"));
        {
            // The four sizes all differ, 120 by 40 and 60 by 30, so a value found later tells
            // which element and which side it belongs to.
            const SkinModel2SPtr skin = SkinModel2::create();
            auto box = addElement<SkinElementRectangle>(skin, QStringLiteral("box"));
            box->setWidth(120);
            box->setHeight(40);
            auto other = addElement<SkinElementRectangle>(skin, QStringLiteral("other"));
            other->setWidth(60);
            other->setHeight(30);
            QCOMPARE(skin->save(file, false), 0);
        }
        const QByteArray before = fileBytes(file);
        Window window({}, fileKeys);
        QVERIFY(window->loadFile(file));
        const SkinElementSPtr box = window->model()->root()->children.at(0);
        const SkinElementSPtr other = window->model()->root()->children.at(1);
        window->model()->selectOnly(box);
        window->slotSelectionChanged();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.dialog));
        auto *properties = window->findChild<SkinProperties *>();
        // Each row works on one pair of fields: the size that is emptied and the position beside
        // it that may be typed into, Width with X or Height with Y.
        QDoubleSpinBox *size = height ? properties->position.height : properties->position.width;
        QDoubleSpinBox *place = height ? properties->position.y : properties->position.x;
        QTRY_VERIFY(size->isVisible());
        // Replaces the text of a field as a user would and leaves it with Tab. With an empty text
        // nothing is typed after the Backspace, so the field is left empty. A failed wait inside
        // ends this helper and not the calling test.
        const auto typeInto = [](QDoubleSpinBox *spin, const QString &text) {
            QLineEdit *line = spin->findChild<QLineEdit *>();
            QTest::mouseClick(line, Qt::LeftButton);
            QTRY_VERIFY(line->hasFocus());
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Tab);
            QTRY_VERIFY(!line->hasFocus());
        };
        // The undo row needs a step of its own to take back. X is typed before the width is
        // emptied, so the undo concerns X and must not touch the empty field.
        if (then == QLatin1String("undo"))
            typeInto(place, QStringLiteral("150"));
        typeInto(size, QString());
        QVERIFY(window->isWindowModified());
        const double otherSize = height ? 30 : 60;
        if (then == QLatin1String("x") || then == QLatin1String("y")) {
            // A value accepted in the neighbouring field makes the panel fill its fields again,
            // which must not put 120 or 40 back into the emptied one.
            typeInto(place, QStringLiteral("200"));
        } else if (then == QLatin1String("undo")) {
            window->undoStack()->undo();
        } else if (then.startsWith(QLatin1String("other"))) {
            window->model()->selectOnly(other);
            window->slotSelectionChanged();
            // With the other element selected the field shows that element's size, 60 or 30. The
            // empty text belongs to the box and must not appear here.
            QTRY_COMPARE(size->value(), otherSize);
            QCOMPARE(size->text(), QStringLiteral("%1").arg(otherSize));
            // An edit of the same field for another element, which must neither replace the box's
            // refused text nor be lost with it.
            if (then == QLatin1String("other typed"))
                typeInto(size, QStringLiteral("33"));
        }
        // The panel is refilled on the next pass of the event loop, so the field is looked at only
        // after that pass.
        QCoreApplication::processEvents();
        if (!then.startsWith(QLatin1String("other")))
            QCOMPARE(size->text(), QString());
        QVERIFY(window->isWindowModified());

        // First attempt: the user does not discard. The file stays as it was, the box is selected
        // again and its field is shown empty with the focus in it, even if the other element was
        // selected before.
        window.prompts.discardAnswers = {false};
        QTest::keySequence(window.dialog, QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(window.prompts.askedRefused.size(), 1);
        const QString name = height ? QStringLiteral("Height") : QStringLiteral("Width");
        QVERIFY2(window.prompts.askedRefused.first().startsWith(QStringLiteral("The field \"%1\" is empty.").arg(name)),
                 qPrintable(window.prompts.askedRefused.first()));
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(window->model()->selection, QList<SkinElementSPtr>{box});
        QCOMPARE(size->text(), QString());
        QTRY_VERIFY(size->hasFocus());

        // Second attempt: the user discards. The record of questions grows, so its size is now 2
        // for the two saves.
        window.prompts.discardAnswers = {true};
        QTest::keySequence(window.dialog, QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(window.prompts.askedRefused.size(), 2);
        QVERIFY(!window->isWindowModified());
        QCOMPARE(size->value(), height ? 40.0 : 120.0);
        QCOMPARE(size->text(), height ? QStringLiteral("40") : QStringLiteral("120"));
        const SkinModel2SPtr saved = SkinModel2::create();
        QCOMPARE(saved->load(file, false), 0);
        const auto savedBox = saved->root()->children.at(0).dynamicCast<SkinElementRectangle>();
        const auto savedOther = saved->root()->children.at(1).dynamicCast<SkinElementRectangle>();
        // The box is saved with its old size. In the last row, for example, the box's height is 40
        // in the file while the other element's is the newly typed 33.
        QCOMPARE(qRound(height ? savedBox->height() : savedBox->width()), height ? 40 : 120);
        QCOMPARE(qRound(height ? savedOther->height() : savedOther->width()),
                 then == QLatin1String("other typed") ? 33 : qRound(otherSize));
        // The accepted position has to be saved as well: discarding the refused size must not take
        // the 200 with it.
        if (then == QLatin1String("x") || then == QLatin1String("y"))
            QCOMPARE(qRound(height ? savedBox->y() : savedBox->x()), 200);
    }

    // Undo and redo keys in a panel field run the skin's commands, the field's typing first.
    void undoKeysInAPanelField()
    {
        Window window;
        const auto code = focusCodeEditor(window);
        QVERIFY(code);
        auto *editor = QApplication::focusWidget();
        // A step of the skin itself, with nothing typed in the editor: Ctrl+Z has to pass through
        // the focused editor and take the index from 1 to 0.
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->undoStack()->index(), 0);

        // Now there is typed text. One Ctrl+Z empties the code and leaves a step to redo, so the
        // typing became a step of the skin's stack and was undone there; Ctrl+Shift+Z brings it
        // back.
        QTest::keyClicks(editor, QStringLiteral("typed();"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(code->code, QString());
        QVERIFY(window->undoStack()->canRedo());
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(code->code, QStringLiteral("typed();"));
    }

    // The desktop's questions and messages belong to the editor: shown over it, the unsaved
    // changes question wide enough for its whole title, errors told as errors.
    void desktopPromptsOverTheEditor()
    {
        // Stands in for the program's host and records over which window and how severely
        // something was told, instead of showing it.
        struct TellingHost : WzProjectHost
        {
            void tellOver(QWidget *window, Severity severity, const QString &, const QString &) override
            {
                told.append({window, severity});
            }
            QList<std::pair<QWidget *, Severity>> told;
        };
        auto owned = std::make_unique<TellingHost>();
        // Ownership moves into install() on the next line, so this plain pointer is kept to read
        // the record and is used only while the host is installed.
        TellingHost *host = owned.get();
        WzProjectHost::install(std::move(owned));
        QWidget editor;
        editor.show();
        SkinEditorDesktopPrompts prompts(&editor);

        QString title;
        int width = 0;
        QWidget *parent = nullptr;
        QTimer answer;
        // Runs inside the modal loop of the question. It returns until the box is visible, because
        // the width means little before that; the timer repeats, so a tick that comes too early
        // does no harm.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            title = box->windowTitle();
            width = box->width();
            parent = box->parentWidget();
            box->button(QMessageBox::Cancel)->click();
        });
        answer.start(10);
        QCOMPARE(prompts.askSaveChanges(QStringLiteral("round.wzsk")), SkinEditorPrompts::SaveAnswer::Cancel);
        // Stopped at once, so that it cannot press a button in a box that appears later.
        answer.stop();
        QCOMPARE(title, QStringLiteral("Skin Editor: Unsaved changes"));
        QCOMPARE(parent, &editor);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title is measured in bold, which is wider than the plain font, with 100 pixels to
        // spare for what else the title bar holds.
        QVERIFY2(width > QFontMetrics(bold).horizontalAdvance(title) + 100, qPrintable(QString::number(width)));

        prompts.message(Skin::MessageKind::Critical, QStringLiteral("Error"), QStringLiteral("broken"));
        prompts.message(Skin::MessageKind::Warning, QStringLiteral("Warning"), QStringLiteral("odd"));
        using Told = std::pair<QWidget *, WzProjectHost::Severity>;
        // Critical has to arrive as Error and Warning as Warning, both over the editor and in the
        // order they were sent.
        QCOMPARE(host->told,
                 (QList<Told>{{&editor, WzProjectHost::Severity::Error}, {&editor, WzProjectHost::Severity::Warning}}));
        // Takes the recording host out again, so that the tests after this one do not run with it.
        WzProjectHost::install(nullptr);
    }

    // Checks the ends of the list of zoom steps, the way back to 100 percent and the choice of a
    // step that fits the view. The current factor is read from the data of the zoom box, not from
    // its text.
    void zoomSteps()
    {
        Window window;
        auto *zoom = window->findChild<QComboBox *>();
        const auto factor = [&] { return zoom->currentData().toDouble(); };
        QCOMPARE(factor(), 1.0);
        for (int i = 0; i < 6; ++i)
            window->action("SkinEditor_ZoomIn")->trigger();
        QCOMPARE(factor(), 4.0);
        // Six steps down from 4.0 end at 0.5, below the 1.0 where the six steps up began. So the
        // steps up did not all count: the zoom stops at 4.0 and stays there.
        for (int i = 0; i < 6; ++i)
            window->action("SkinEditor_ZoomOut")->trigger();
        QCOMPARE(factor(), 0.5);
        window->action("SkinEditor_Zoom100")->trigger();
        QCOMPARE(factor(), 1.0);

        // The largest step at which the skin's canvas fits; the smallest when none does.
        auto *scrollArea = window->findChild<EditorScrollArea *>();
        // At 2.0 the canvas takes 800 by 600, which fits into 820 by 700. The width alone rules
        // out any factor above 2.05.
        window->model()->setSize(400, 300);
        scrollArea->setFixedSize(820, 700);
        window->action("SkinEditor_ZoomFit")->trigger();
        QCOMPARE(factor(), 2.0);
        // Even at 0.5 the canvas would take 2000 by 1500 and not fit, so the smallest step is what
        // remains.
        window->model()->setSize(4000, 3000);
        window->action("SkinEditor_ZoomFit")->trigger();
        QCOMPARE(factor(), 0.5);
        auto *canvas = window->findChild<SkinEditor2 *>();
        QCOMPARE(canvas->zoom, 0.5);
        // The canvas widget itself has to shrink with the factor, cut to whole pixels, or the
        // scroll bars would work with the wrong extent.
        QCOMPARE(canvas->width(), int(canvas->canvasWidth * 0.5));
    }

    // Zooming keeps the active element in view when it was; otherwise the scroll bars keep
    // their relative positions.
    void zoomFollowsTheActiveElement()
    {
        Window window;
        // Larger than the view by far, so both scroll bars have a range to move in.
        window->model()->setSize(3000, 3000);
        const auto element = addElement<SkinElementText>(window->model(), QStringLiteral("far"));
        element->setX(1000);
        element->setY(1000);
        auto *scrollArea = window->canvasScrollArea();
        QScrollBar *horizontal = scrollArea->horizontalScrollBar();
        window->model()->selection = {element};
        window->model()->setActiveElement(element);
        // At the right edge of the view, where a zoom that only kept the scroll bars' relative
        // positions would lose it.
        horizontal->setValue(1000 - scrollArea->viewport()->width() + 20);
        scrollArea->verticalScrollBar()->setValue(1000 - scrollArea->viewport()->height() / 2);
        // Compares horizontally only, since that is where the element sits near an edge. Its
        // position is scaled by the zoom because the scroll bar counts pixels of the zoomed
        // canvas.
        const auto elementShown = [&] {
            const int x = int(element->canvasX() * window->canvas()->zoom);
            return x >= horizontal->value() && x <= horizontal->value() + scrollArea->viewport()->width();
        };
        QVERIFY(elementShown());
        window->action("SkinEditor_ZoomIn")->trigger();
        QCOMPARE(window->canvas()->zoom, 1.5);
        QVERIFY(elementShown());

        // Without an active element there is nothing to follow, so the second rule applies: a bar
        // at a quarter of its range stays at a quarter.
        window->deselect();
        horizontal->setValue(horizontal->maximum() / 4);
        const double before = double(horizontal->value()) / horizontal->maximum();
        window->action("SkinEditor_ZoomIn")->trigger();
        QCOMPARE(window->canvas()->zoom, 2.0);
        // Scroll bars hold whole numbers, so the ratio can only be kept nearly; a hundredth of the
        // range is allowed.
        QVERIFY(qAbs(double(horizontal->value()) / horizontal->maximum() - before) < 0.01);
    }

    // A floating tree opens in its own window; its own key, the action and its close button
    // all put it back, the tree at the left and the properties at the right.
    void floatingPanes()
    {
        // Stored before the window is built, because it has to open with the tree already
        // detached.
        QSettings().setValue(QStringLiteral("skineditor/treefloating"), true);
        Window window;
        auto *splitter = window->findChild<QSplitter *>();
        auto *treeWindow = window->findChild<FloatingDialog *>();
        QVERIFY(treeWindow && treeWindow->isVisible());
        QCOMPARE(treeWindow->windowTitle(), QStringLiteral("Tree View"));
        QVERIFY(treeWindow->findChild<SkinTree *>());
        // The splitter holds three panes when nothing floats, so two are left here and one once
        // the properties are detached too.
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(window->action("SkinEditor_DetachTree")->text(), QStringLiteral("Reattach Tree View"));

        window->action("SkinEditor_DetachProperties")->trigger();
        QCOMPARE(splitter->count(), 1);
        // Sent to the floating window and not to the editor, as that is where the user's focus
        // would be; the key has to work there as well.
        QTest::keyClick(treeWindow, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!treeWindow->isVisible());
        QVERIFY(splitter->widget(0)->findChild<SkinTree *>());
        // Putting the tree back also updates the setting, so the next window would open with the
        // tree in place.
        QVERIFY(!QSettings().value(QStringLiteral("skineditor/treefloating")).toBool());

        // The tree floats again while the second trigger brings back the properties, which were
        // still detached. They have to become the last pane although the tree is missing at that
        // moment.
        window->action("SkinEditor_DetachTree")->trigger();
        window->action("SkinEditor_DetachProperties")->trigger();
        QVERIFY(splitter->widget(splitter->count() - 1)->findChild<SkinProperties *>());
        window->findChildren<FloatingDialog *>().first()->reject(); // the title bar's close button
        QCOMPARE(splitter->count(), 3);
        QVERIFY(splitter->widget(0)->findChild<SkinTree *>());
        QVERIFY(splitter->widget(2)->findChild<SkinProperties *>());
    }

    // Hiding the tree hides the properties with it, and the properties command then shows both
    // again. Triggered once more, it hides the properties alone. isHidden() is asked because it
    // tells whether the pane itself was hidden.
    void hiddenPanes()
    {
        Window window;
        auto *splitter = window->findChild<QSplitter *>();
        QWidget *tree = splitter->widget(0);
        QWidget *properties = splitter->widget(2);
        window->action("SkinEditor_ToggleTree")->trigger();
        QVERIFY(tree->isHidden() && properties->isHidden());
        window->action("SkinEditor_ToggleProperties")->trigger();
        QVERIFY(!tree->isHidden() && !properties->isHidden());
        window->action("SkinEditor_ToggleProperties")->trigger();
        QVERIFY(!tree->isHidden() && properties->isHidden());
    }

    // An automatic backup that cannot be written is said as its timer strikes, once for a run of
    // failures, and said again after a good one; the good one lands in the folder.
    void failedBackupIsSaid()
    {
        QTemporaryDir dir;
        // A plain file called "file" makes the folder "file/backups" impossible to create, so the
        // backup fails on any system without relying on access rights.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings().setValue(QStringLiteral("General/autobackupinterval"), 1);
        QSettings().setValue(QStringLiteral("General/autobackupfolder"), dir.filePath(QStringLiteral("file/backups")));
        Window window;
        QTimer *timer = nullptr;
        // The window has several timers. The one for backups is known by its interval: the setting
        // of 1 minute is 60000 milliseconds.
        for (QTimer *candidate : window->findChildren<QTimer *>()) {
            if (candidate->interval() == 60000)
                timer = candidate;
        }
        QVERIFY(timer);
        // From here the timer strikes every millisecond, so the test need not wait for minutes.
        timer->setInterval(1);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_COMPARE(window.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(window.prompts.messages.first()), QStringLiteral("Automatic Backup"));
        QVERIFY2(std::get<2>(window.prompts.messages.first()).contains(dir.filePath(QStringLiteral("file/backups"))),
                 qPrintable(std::get<2>(window.prompts.messages.first())));
        // Waits for at least two more strikes after the first message. The folder still cannot be
        // written, yet the number of messages has to stay at 1.
        const qsizetype failed = ticks.size();
        QTRY_VERIFY(ticks.size() > failed + 1);
        QCOMPARE(window.prompts.messages.size(), 1);

        // A folder that works lets one backup succeed, which ends the run of failures. When the
        // bad folder is set again, the next failure has to be told as the second message.
        QSettings().setValue(QStringLiteral("General/autobackupfolder"), dir.path());
        QTRY_VERIFY(!QDir(dir.path()).entryList({QStringLiteral("skin-*.wzsk")}).isEmpty());
        QSettings().setValue(QStringLiteral("General/autobackupfolder"), dir.filePath(QStringLiteral("file/backups")));
        QTRY_COMPARE(window.prompts.messages.size(), 2);
        timer->stop();
    }

    // Follows the title from a new skin over its first change to a saved file. windowTitle() gives
    // the text with its placeholder, while the window handle gives what is shown.
    void titleFollowsFileAndCleanState()
    {
        QTemporaryDir dir;
        Window window;
        // What the window system shows: a skin without a file marks its changes too.
        QCOMPARE(window->windowHandle()->title(), QStringLiteral("Skin Editor"));
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QCOMPARE(window->windowHandle()->title(), QStringLiteral("Skin Editor*"));
        // Given without an extension; the title and the recent file below show that .wzsk is
        // added.
        window.prompts.saveNames << dir.filePath(QStringLiteral("title"));
        window->action("SkinEditor_SaveAsFile")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("title.wzsk[*] - Skin Editor"));
        QCOMPARE(window->windowHandle()->title(), QStringLiteral("title.wzsk - Skin Editor"));
        QVERIFY(!window->isWindowModified());
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QVERIFY(window->isWindowModified());
        QVERIFY(menuNamed(window.dialog, QStringLiteral("Recent Files"))->isEnabled());
        // The entry carries the full path as its data, so opening it does not depend on the text
        // that is shown.
        QCOMPARE(menuNamed(window.dialog, QStringLiteral("Recent Files"))->actions().first()->data().toString(),
                 dir.filePath(QStringLiteral("title.wzsk")));
    }

    // A file of the skin left out at loading because it is damaged would be gone from the skin
    // file after a plain save: Save asks for a name, as for dropped elements.
    void damagedFilesForceSaveAs()
    {
        QTemporaryDir dir;
        ZipWriter archive;
        // The smallest skin that refers to a picture: one image element whose file is the second
        // entry of the archive.
        archive.addFile("<skin><elements><element><type>image</type><id>b</id><image>button_1.png</image>"
                        "</element></elements></skin>",
                        QStringLiteral("skin.xml"));
        archive.addFile("picture", QStringLiteral("button_1.png"));
        QByteArray bytes = archive.bytes();
        // Entry 0 is skin.xml and entry 1 the picture. In a zip local file header the checksum
        // starts at byte 14; flipping one bit there makes it disagree with the intact data, while
        // the skin's own entry stays readable.
        bytes[archive.entries().at(1).localHeaderOffset + 14] ^= 1; // its CRC
        const QString path = dir.filePath(QStringLiteral("damaged.wzsk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        Window window;
        window.prompts.openNames << path;
        window->action("SkinEditor_OpenFile")->trigger();
        QCOMPARE(window->fileName(), path);
        // value(0) gives an empty tuple when no message came, so a missing message fails this
        // check instead of reading past the end of the list.
        QVERIFY(std::get<2>(window.prompts.messages.value(0)).contains(QLatin1String("button_1.png")));
        // Opening the file also asked for a folder; that entry is dropped so that the next
        // comparison sees the save alone.
        window.prompts.askedFolders.clear();
        // No name is queued, which the prompts treat as a cancelled dialog. A plain save would
        // have asked for no name at all, so the recorded path shows that Save turned into Save As.
        window->action("SkinEditor_SaveFile")->trigger(); // the name dialog is cancelled
        QCOMPARE(window.prompts.askedFolders, QStringList{path});
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Cancelling must leave the damaged file exactly as it was, picture included.
        QCOMPARE(file.readAll(), bytes);
    }

    // A skin that came with the program is not saved over without a question: Save As keeps
    // it as it came, Replace writes over it and is not asked again, Cancel saves nothing.
    void builtInSkinAsksFirst_data()
    {
        QTest::addColumn<SkinEditorPrompts::BuiltInAnswer>("answer");
        QTest::addColumn<bool>("stockKept");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save as") << SkinEditorPrompts::BuiltInAnswer::SaveAs << true << true;
        QTest::newRow("replace") << SkinEditorPrompts::BuiltInAnswer::Replace << false << true;
        QTest::newRow("cancel") << SkinEditorPrompts::BuiltInAnswer::Cancel << true << false;
    }
    void builtInSkinAsksFirst()
    {
        QFETCH(SkinEditorPrompts::BuiltInAnswer, answer);
        QFETCH(bool, stockKept);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString stock = dir.filePath(QStringLiteral("stock.wzsk"));
        QCOMPARE(SkinModel2::create()->save(stock, false), 0);
        const QByteArray stockBytes = fileBytes(stock);
        WzInstalledFiles installed;
        // A skin counts as one that came with the program when its digest is on record, so the
        // test records the file it has just written.
        installed.setDigest(stock, WzInstalledFiles::digestOf(stock));
        QVERIFY(installed.save());
        // The record lies in the default place, where later tests would find it too. The guard
        // removes it even when a failed comparison leaves the test early.
        const auto forget = qScopeGuard([] { QFile::remove(WzInstalledFiles::defaultRecordFile()); });

        Window window;
        window.prompts.openNames << stock;
        window->action("SkinEditor_OpenFile")->trigger();
        // Adding the element directly makes no undo step, so the empty command after it is what
        // marks the window as modified.
        addElement<SkinElementText>(window->model(), QStringLiteral("caption"));
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        const QString mine = dir.filePath(QStringLiteral("mine.wzsk"));
        // Both answers are queued in each row, but the name is used only when the first answer
        // leads to Save As.
        window.prompts.builtInAnswers << answer;
        window.prompts.saveNames << mine;
        window->action("SkinEditor_SaveFile")->trigger();
        QCOMPARE(window.prompts.askedBuiltIn, QStringList{QStringLiteral("stock.wzsk")});
        // Save As and Cancel leave the file byte for byte as it was; Replace must have changed it,
        // as the skin now has a caption.
        QCOMPARE(fileBytes(stock) == stockBytes, stockKept);
        QCOMPARE(window->isWindowModified(), !saved);
        const bool savedAs = answer == SkinEditorPrompts::BuiltInAnswer::SaveAs;
        QCOMPARE(QFileInfo::exists(mine), savedAs);
        QCOMPARE(window->fileName(), savedAs ? mine : stock);
        if (savedAs) // the dialog starts in the folder of the built-in skin, under no name
            QCOMPARE(window.prompts.askedFolders.last(), dir.path());

        // Asked once per skin and window: the user who replaced it goes on saving.
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        // After Cancel the question is still open and comes again, so it needs a second answer.
        // After Replace, or once the window has moved to its own file, a queued answer would stay
        // unused and fail the last check.
        if (answer == SkinEditorPrompts::BuiltInAnswer::Cancel)
            window.prompts.builtInAnswers << answer;
        window->action("SkinEditor_SaveFile")->trigger();
        QCOMPARE(window.prompts.askedBuiltIn.size(), answer == SkinEditorPrompts::BuiltInAnswer::Cancel ? 2 : 1);
        QVERIFY(window.prompts.builtInAnswers.isEmpty());
    }

    // The three answers to a file that another window has changed. Overwrite ends with this
    // window's width of 700 in the file; the other two leave the 900 that the other window saved.
    void twoWindowsOnOneSkin_data()
    {
        QTest::addColumn<WzChangedFileAnswer>("answer");
        QTest::addColumn<int>("fileWidth"); // the canvas width the skin file ends with
        QTest::addColumn<bool>("savedAs");  // whether this window's skin went into another file
        QTest::newRow("overwrite") << WzChangedFileAnswer::Overwrite << 700 << false;
        QTest::newRow("keep the other, save as") << WzChangedFileAnswer::SaveAs << 900 << true;
        QTest::newRow("cancel") << WzChangedFileAnswer::Cancel << 900 << false;
    }

    // Another window stands in for another instance of the program on the same skin file.
    void twoWindowsOnOneSkin()
    {
        QFETCH(WzChangedFileAnswer, answer);
        QFETCH(int, fileWidth);
        QFETCH(bool, savedAs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("look.wzsk"));
        QCOMPARE(Skin::create()->save(path, false), 0);
        // Sets the width through the panel's field, so it is an edit like a user's, one that marks
        // the window modified and that Save writes.
        const auto setCanvasWidth = [](Window &window, int width) {
            window->findChild<SkinProperties *>()->canvasWidthSpin->setValue(width);
        };
        // Reads the width from the file with a fresh skin; -1 stands for a file that could not be
        // loaded and matches no expected width.
        const auto widthIn = [](const QString &file) {
            const SkinSPtr skin = Skin::create();
            return skin->load(file, false) == 0 ? skin->width : -1;
        };
        Window mine;
        Window other;
        QVERIFY(mine->loadFile(path) && other->loadFile(path));
        // The other window in turn notices when this one writes the file, and needs an answer
        // ready for that.
        other.prompts.loadChangedAnswers << false;
        setCanvasWidth(other, 900);
        other->action("SkinEditor_SaveFile")->trigger();
        QCOMPARE(widthIn(path), 900);

        // Without unsaved changes this window says so at once; told No, it keeps its version.
        mine.prompts.loadChangedAnswers << false;
        // The change is noticed through the event loop, so the test waits for the question instead
        // of expecting it at once.
        QTRY_COMPARE(mine.prompts.askedChanged, QStringList{path});
        // The width is still the one the skin was created with, not the 900 now in the file.
        QCOMPARE(mine->model()->width, 640);

        // Its own change: the save asks before it writes over the other window's.
        setCanvasWidth(mine, 700);
        const QString copy = dir.filePath(QStringLiteral("look copy.wzsk"));
        mine.prompts.overwriteAnswers << answer;
        mine.prompts.saveNames << copy;
        mine->action("SkinEditor_SaveFile")->trigger();
        // The same path a second time: once for the notice about the change and once for the save.
        QCOMPARE(mine.prompts.askedChanged, (QStringList{path, path}));
        QCOMPARE(widthIn(path), fileWidth);
        QCOMPARE(mine->fileName(), savedAs ? copy : path);
        if (savedAs) {
            // The dialog proposes the skin's folder, not the file just kept for the other version.
            QCOMPARE(mine.prompts.askedFolders.last(), QFileInfo(path).absolutePath());
            QCOMPARE(widthIn(copy), 700);
        }
        // Overwrite and Save As both wrote the skin somewhere, so the window is clean; Cancel
        // leaves the change unsaved.
        QCOMPARE(mine->isWindowModified(), answer == WzChangedFileAnswer::Cancel);
        if (answer == WzChangedFileAnswer::Cancel)
            return;
        // Once written, the file is this window's version again: the next save asks nothing.
        setCanvasWidth(mine, 720);
        mine->action("SkinEditor_SaveFile")->trigger();
        // The record still holds the two earlier questions, so neither the window's own save nor
        // the one after it was mistaken for a change from outside.
        QCOMPARE(mine.prompts.askedChanged.size(), 2);
        QCOMPARE(widthIn(savedAs ? copy : path), 720);
    }

    // The counterpart of twoWindowsOnOneSkin(): here the window has no changes and the user
    // answers Yes, so it takes over the version in the file and keeps its name and its clean
    // state.
    void cleanWindowLoadsTheChangedSkin()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("look.wzsk"));
        QCOMPARE(Skin::create()->save(path, false), 0);
        Window window;
        QVERIFY(window->loadFile(path));
        // Queued before the file changes, because the question can come as soon as the event loop
        // runs again.
        window.prompts.loadChangedAnswers << true;
        // A skin object of its own writes the file behind the window's back, as another program
        // would.
        const SkinSPtr changed = Skin::create();
        QCOMPARE(changed->load(path, false), 0);
        changed->setSize(1000, 500);
        QCOMPARE(changed->save(path, false), 0);
        QTRY_COMPARE(window->model()->width, 1000);
        QCOMPARE(window.prompts.askedChanged, QStringList{path});
        QCOMPARE(window->fileName(), path);
        QVERIFY(!window->isWindowModified());
    }

    // Outputs carry no skin sounds: "Add Sound..." says so where the sound goes in, until the
    // designer asks not to be told again.
    void addedSoundsAreToldToStayInTheSkin()
    {
        QTemporaryDir dir;
        const QString sound = dir.filePath(QStringLiteral("click.mp3"));
        QFile file(sound);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("ID3") == 3);
        file.close();
        Window window;
        QStringList told;
        // Answers the notice as a user would: notes the texts of its labels, ticks its check boxes
        // and accepts. Ticking the box is what should keep the second notice away.
        const auto answer = [&told](QDialog *dialog) {
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    told << label->text();
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                box->setChecked(true);
            dialog->accept();
        };
        {
            // Lives in a scope of its own, so the answerer of the first round is gone before the
            // second one starts counting from zero.
            ModalAnswerer answerer(QMessageBox::Ok, answer);
            window.prompts.openFileLists << QStringList{sound};
            window->action("SkinEditor_Sound")->trigger();
            QTRY_COMPARE(answerer.dialogs, 1);
        }
        QCOMPARE(window->model()->sounds.size(), 1);
        QVERIFY2(told.join(QLatin1Char(' ')).contains(QLatin1String("generated outputs do not carry them")),
                 qPrintable(told.join(QLatin1Char('|'))));

        ModalAnswerer answerer(QMessageBox::Ok, answer);
        window.prompts.openFileLists << QStringList{sound};
        window->action("SkinEditor_Sound")->trigger();
        // The second sound is still added; only the notice about it is left out.
        QCOMPARE(window->model()->sounds.size(), 2);
        // Gives a notice that would come late the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.dialogs, 0);
    }
};

// Creates the application object and runs the test class. The moc file is included below because a
// class with Q_OBJECT defined in a source file needs its generated code in the same unit.
QTEST_MAIN(TestDialogSkin2)
#include "tst_dialogskin2.moc"
