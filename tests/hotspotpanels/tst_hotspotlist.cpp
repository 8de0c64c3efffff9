/*
 * Drives the hotspot list dock with synthetic mouse, key and tool tip events and compares three
 * states that must agree: the rows selected in the table, the active element of the project, and
 * the undo history. ListFixture builds the controller, project, window and dock and links the
 * project's signals to the dock, so that changes made through the controller come back to the
 * table. Rows count hotspots only, while the project's element list also holds masks, so the two
 * indexes differ: B is row 1 but element 2. Saved settings are cleared before each test.
 */
#include "support/paneltestsupport.h"

#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetproperties.h"
#include "docks/hotspotstable.h"
#include "docks/hotspotsummary.h"
#include "panels/hotspotpropertieswidget.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>

namespace {

// The program's host answers tool tips with the hotspot summary.
class SummaryHost : public RecordingHost
{
public:
    using RecordingHost::RecordingHost;
    // Hands out the real summary widget, because summaryWindow() looks for the hotspot's title
    // among its labels.
    QWidget *createHotspotToolTip(const WzObjectElementHotspot &hotspot, const WzObjectProject *project) override
    {
        return createHotspotSummary(hotspot, project);
    }
};

// One mouse click on the table: the row (counted from the first record) and its modifiers.
struct Click
{
    // May lie past the last record; such a click lands below the rows and is used to clear the
    // selection.
    int row;
    Qt::KeyboardModifiers modifiers;
};
using Clicks = QList<Click>;

// Builds a point hotspot for kind 1, a mask for kind 3 and a polygon hotspot for any other kind.
// It appends straight to the project's list, so the undo stack stays empty and the tests can count
// their own steps from zero.
WzObjectElementSPtr addElement(WzObjectProject &project, int kind, const QString &id)
{
    WzObjectElementSPtr element;
    if (kind == 3) {
        auto *mask = new WzObjectElementMaskPoly;
        mask->id = id;
        element.reset(mask);
    } else {
        // The cast gives both branches of the conditional one type, the common base class.
        auto *hotspot = kind == 1 ? static_cast<WzObjectElementHotspot *>(new WzObjectElementPointHotspot)
                                  : new WzObjectElementPolyHotspot;
        hotspot->id = id;
        // The list tests rely on this pattern, for example "A title" for the id A. Masks get an id
        // only.
        hotspot->title = id + QStringLiteral(" title");
        element.reset(hotspot);
    }
    // The list and the caller share ownership, so the returned pointer stays valid after the
    // element is deleted from the project.
    project.elements().append(element);
    return element;
}

// Keeps the project's order, so a comparison also shows whether an undo put elements back in their
// old places. The cast to the base class matches points and polygons alike.
QStringList elementIds(const WzObjectProject &project)
{
    QStringList ids;
    for (const WzObjectElementSPtr &element : project.elements()) {
        if (auto *hotspot = qobject_cast<WzObjectElementHotspot *>(element.data()))
            ids << hotspot->id;
        else if (auto *mask = qobject_cast<WzObjectElementMaskPoly *>(element.data()))
            ids << mask->id;
    }
    return ids;
}

// A window with the hotspot list connected as the main window connects it; the project holds
// point A, mask M1, polygon B, mask M2, point C and polygon D.
struct ListFixture
{
    // The elements go in before the dock is built, because addElement() tells nobody about them.
    ListFixture(bool withElements = true)
    {
        controller = makeController(4, 1, 1);
        WzObjectProject &p = *controller->project();
        if (withElements) {
            addElement(p, 1, QStringLiteral("A"));
            addElement(p, 3, QStringLiteral("M1"));
            addElement(p, 2, QStringLiteral("B"));
            addElement(p, 3, QStringLiteral("M2"));
            addElement(p, 1, QStringLiteral("C"));
            addElement(p, 2, QStringLiteral("D"));
        }
        window.resize(420, 500);
        // The window is the parent and deletes the dock, so the fixture keeps a plain pointer.
        dock = new DockWidgetHotspotList(controller, &window);
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.setCentralWidget(new QWidget);
        // These connections carry project changes to the dock: a new active element moves the
        // selection, an edited one refreshes the rows, and a changed input shows or hides the
        // create buttons.
        QObject::connect(&p, &WzObjectProject::activeObjectElementChanged, dock,
                         &DockWidgetHotspotList::activeHotspotChanged);
        QObject::connect(&p, &WzObjectProject::activeObjectElementEdited, dock,
                         &DockWidgetHotspotList::updateHotspotsTable);
        QObject::connect(&p, &WzObjectProject::inputModified, dock, &DockWidgetHotspotList::projectInputModified);
        window.show();
        table = dock->table();
    }

    // The header takes the first line, hence row + 1; the extra 10 pixels reach into the row. With
    // a row height of 24, row 1 gives y = 2 * 24 + 10 = 58.
    QPoint rowPoint(int row) const { return QPoint(table->width() / 2, (row + 1) * table->rowHeightValue() + 10); }
    // The icon sits at the right edge of the row, so 6 pixels from that edge hits it, while
    // rowPoint() in the middle of the table selects.
    QPoint deleteIconPoint(int row) const { return QPoint(table->width() - 6, rowPoint(row).y()); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(table, Qt::LeftButton, modifiers, rowPoint(row));
    }
    // Null when no element is active.
    WzObjectElementSPtr active() const { return controller->project()->activeElement(); }
    // The row must exist, since at() does not allow an index outside the list.
    WzObjectElementSPtr row(int r) const { return table->hotspots().at(r); }

    // Declared before the window so that it is destroyed after it: the dock and table go first,
    // while the controller they were given still exists.
    std::shared_ptr<WzObjectProjectController> controller;
    QMainWindow window;
    DockWidgetHotspotList *dock = nullptr;
    HotspotsTable *table = nullptr;
};

// Chooses the only entry of the next context menu once it is open.
void chooseMenuEntry()
{
    // Call this before showContextMenu(), which returns only after the menu has closed. The timer
    // is already queued then and fires in the event loop that runs while the menu is open.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // On a failure this returns from the lambda only; the test is still marked as failed.
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Delete"));
        // Down highlights the first entry, and Return triggers it and closes the menu.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

} // namespace

// Lets a list of clicks serve as a column of test data. It stands outside the anonymous namespace
// because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Clicks)

class TestHotspotList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listsHotspotsInProjectOrder();
    void emptyProject();
    void createNamesHotspots();
    void mouseSelection_data();
    void mouseSelection();
    void activeElementSelectsRow();
    void contextMenuDeletesSelection_data();
    void contextMenuDeletesSelection();
    void rightClickOnUnselectedRow();
    void deleteIcon_data();
    void deleteIcon();
    void emptyMacroPushesNothing();
    void modelInputHidesCreateButtons();
    void summaryWindow();
    void titleEditedInPlace_data();
    void titleEditedInPlace();
    void screenshot();

private:
    // Passed by address to the table setup and to the host; as a member it outlives the single
    // tests.
    QStringList m_warnings;
};

void TestHotspotList::initTestCase()
{
    setUpProjectTables(&m_warnings);
    // Comes after the table setup, so that this host is the one in place when the fixtures are
    // built.
    WzProjectHost::install(std::make_unique<SummaryHost>(&m_warnings));
}

void TestHotspotList::init()
{
    // QtTest calls init() before every test function and data row, so nothing saved by one run can
    // affect the next.
    QSettings().clear();
}

void TestHotspotList::listsHotspotsInProjectOrder()
{
    ListFixture f;
    QCOMPARE(f.dock->objectName(), QStringLiteral("dockWidgetHotspotList"));
    QCOMPARE(f.dock->windowTitle(), QStringLiteral("Hotspots List"));
    // Four of the six elements, as the masks M1 and M2 get no row.
    QCOMPARE(f.table->hotspots().size(), 4);
    const QStringList expected = {QStringLiteral("Point Hotspot|A|A title"), QStringLiteral("Poly Hotspot|B|B title"),
                                  QStringLiteral("Point Hotspot|C|C title"), QStringLiteral("Poly Hotspot|D|D title")};
    for (int row = 0; row < 4; ++row) {
        const QString line =
            QStringList{f.table->cellText(row, 0), f.table->cellText(row, 1), f.table->cellText(row, 2)}.join(
                QLatin1Char('|'));
        QCOMPARE(line, expected.at(row));
    }
    // The header and four rows make five lines, plus 2 pixels.
    QCOMPARE(f.table->height(), 5 * f.table->rowHeightValue() + 2);
    // An edit of a title reaches the list through the project's signal.
    auto hotspot = f.row(0).staticCast<WzObjectElementHotspot>();
    // The title is changed in place, so the old state has to be cloned first; the controller
    // receives both, the clone as the state before the edit.
    const WzObjectElementSPtr before = hotspot->clone();
    hotspot->title = QStringLiteral("Renamed");
    f.controller->slotModifyObjectElement(QStringLiteral("Modify Hotspot"), before, hotspot, ElementHotspotTitle);
    QCOMPARE(f.table->cellText(0, 2), QStringLiteral("Renamed"));
}

void TestHotspotList::titleEditedInPlace_data()
{
    QTest::addColumn<bool>("byKey"); // F2 on the selected row, else a double click on its title
    QTest::newRow("double click") << false;
    QTest::newRow("F2") << true;
}

// A title is typed where the list shows it, and Return makes it one step of the history.
void TestHotspotList::titleEditedInPlace()
{
    QFETCH(bool, byKey);
    ListFixture f;
    // The editor can take the keyboard focus only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The widths of the first two columns plus 10 pixels lead into the title column, at the height
    // of row 1, which is B.
    const QPoint title(f.table->columnWidth(0) + f.table->columnWidth(1) + 10, f.rowPoint(1).y());
    if (byKey) {
        // F2 edits the selected row, so the row is clicked first.
        f.click(1);
        QTest::keyClick(f.table, Qt::Key_F2);
    } else {
        QTest::mouseDClick(f.table, Qt::LeftButton, Qt::NoModifier, title);
    }
    QLineEdit *editor = f.table->titleEditor();
    // Focus may arrive with a later event, so this polls instead of checking once.
    QTRY_VERIFY(editor->isVisible() && editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("B title"));
    // Selects the old title, so that the typed text replaces it wherever the cursor stands.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Front door"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.table->cellText(1, 2), QStringLiteral("Front door"));
    QCOMPARE(f.row(1).staticCast<WzObjectElementHotspot>()->title, QStringLiteral("Front door"));
    QUndoStack *stack = f.controller->undoStack();
    QCOMPARE(stack->undoText(), QStringLiteral("Modify Hotspot"));
    stack->undo();
    // The undo has to reach the table as well as the hotspot.
    QCOMPARE(f.table->cellText(1, 2), QStringLiteral("B title"));
}

void TestHotspotList::emptyProject()
{
    ListFixture f(false);
    QCOMPARE(f.table->hotspots().size(), 0);
    // The header and one empty line.
    QCOMPARE(f.table->height(), 2 * f.table->rowHeightValue() + 2);
    // Must return without opening a menu, as there is no hotspot to delete. No menu entry is
    // queued here to close one.
    f.table->showContextMenu(f.rowPoint(0));
    QVERIFY(!QApplication::activePopupWidget());
    f.click(0);
    QVERIFY(f.table->selection().isEmpty());
}

void TestHotspotList::createNamesHotspots()
{
    ListFixture f(false);
    QUndoStack *stack = f.controller->undoStack();
    WzObjectProject &p = *f.controller->project();
    f.dock->pointButton()->click();
    f.dock->pointButton()->click();
    f.dock->polygonButton()->click();
    // Each kind has its own numbering, so the first polygon is Poly01 although two points exist
    // already.
    QCOMPARE(elementIds(p),
             (QStringList{QStringLiteral("Point01"), QStringLiteral("Point02"), QStringLiteral("Poly01")}));
    QCOMPARE(stack->text(0), QStringLiteral("Create Point Hotspot"));
    QCOMPARE(stack->text(2), QStringLiteral("Create Polygon Hotspot"));
    QVERIFY(qobject_cast<WzObjectElementPolyHotspot *>(f.active().data()));
    // A new hotspot becomes the active element, and its row becomes the selection.
    QCOMPARE(f.table->selection(), QList<int>{2});
    QCOMPARE(f.table->hotspots().size(), 3);

    // The smallest free number is taken again.
    f.controller->slotDeleteObjectElement(QStringLiteral("Delete Point Hotspot"), p.elements().at(0));
    f.dock->pointButton()->click();
    // Deleting Point01 freed its number, so the next point is Point01 again and not Point03. It
    // goes to the end of the list, not into the old place.
    QCOMPARE(elementIds(p),
             (QStringList{QStringLiteral("Point02"), QStringLiteral("Poly01"), QStringLiteral("Point01")}));
    // dynamicCast() gives a null pointer for any other kind of element, which the next check
    // catches.
    auto created = f.active().dynamicCast<WzObjectElementPointHotspot>();
    QVERIFY(created);
    QCOMPARE(created->linkType, 1);
    QCOMPARE(created->linkSubType, 0);
    QVERIFY(created->points.isEmpty());
}

// In every row the active element is the topmost selected one, wherever the clicks began; -1
// stands for no active element.
void TestHotspotList::mouseSelection_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("activeRow");

    const Qt::KeyboardModifiers none;
    QTest::newRow("click") << Clicks{{1, none}} << QList<int>{1} << 1;
    QTest::newRow("click moves") << Clicks{{1, none}, {3, none}} << QList<int>{3} << 3;
    // Adding row 2 leaves the active element at row 0. In the next row, taking row 0 out again
    // passes it on to row 2.
    QTest::newRow("ctrl adds") << Clicks{{0, none}, {2, Qt::ControlModifier}} << QList<int>{0, 2} << 0;
    QTest::newRow("ctrl removes") << Clicks{{0, none}, {2, Qt::ControlModifier}, {0, Qt::ControlModifier}}
                                  << QList<int>{2} << 2;
    QTest::newRow("shift range") << Clicks{{1, none}, {3, Qt::ShiftModifier}} << QList<int>{1, 2, 3} << 1;
    // The range began at row 3, yet row 1 becomes active, as it is the upper end.
    QTest::newRow("shift upwards") << Clicks{{3, none}, {1, Qt::ShiftModifier}} << QList<int>{1, 2, 3} << 1;
    // The rows are 0 to 3, so a click at 5 hits no record.
    QTest::newRow("below the last row clears") << Clicks{{1, none}, {5, none}} << QList<int>{} << -1;
}

void TestHotspotList::mouseSelection()
{
    QFETCH(Clicks, clicks);
    QFETCH(QList<int>, selection);
    QFETCH(int, activeRow);

    ListFixture f;
    for (const Click &click : std::as_const(clicks))
        f.click(click.row, click.modifiers);
    QCOMPARE(f.table->selection(), selection);
    QCOMPARE(f.active(), activeRow < 0 ? WzObjectElementSPtr() : f.row(activeRow));
    // Selecting is no edit, so it must not add an undo step.
    QCOMPARE(f.controller->undoStack()->count(), 0);
}

void TestHotspotList::activeElementSelectsRow()
{
    ListFixture f;
    f.click(0);
    f.click(1, Qt::ControlModifier);
    // A change from the project's side replaces the whole selection, here rows 0 and 1, with the
    // single row of the new element.
    f.controller->project()->setActiveObjectElement(f.row(3));
    QCOMPARE(f.table->selection(), QList<int>{3});
    // A mask is no row: nothing stays selected.
    f.controller->project()->setActiveObjectElement(f.controller->project()->elements().at(1));
    QVERIFY(f.table->selection().isEmpty());
    f.controller->project()->setActiveObjectElement(f.row(2));
    // Working elsewhere in the window keeps the selection.
    auto *elsewhere = new QLineEdit(f.window.centralWidget());
    // A child added to a window already shown stays hidden until it is shown itself, and a hidden
    // widget takes no focus.
    elsewhere->show();
    f.table->setFocus();
    elsewhere->setFocus();
    QCOMPARE(f.table->selection(), QList<int>{2});
}

void TestHotspotList::contextMenuDeletesSelection_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QStringList>("remaining");

    const Qt::KeyboardModifiers none;
    // The rows stand for A, B, C and D; the masks between them stay.
    QTest::newRow("three") << Clicks{{0, none}, {2, Qt::ControlModifier}, {3, Qt::ControlModifier}}
                           << QStringLiteral("Delete Hotspots")
                           << QStringList{QStringLiteral("M1"), QStringLiteral("B"), QStringLiteral("M2")};
    QTest::newRow("range") << Clicks{{1, none}, {2, Qt::ShiftModifier}} << QStringLiteral("Delete Hotspots")
                           << QStringList{QStringLiteral("A"), QStringLiteral("M1"), QStringLiteral("M2"),
                                          QStringLiteral("D")};
    // One row gives the singular undo text, several give the plural.
    QTest::newRow("one") << Clicks{{1, none}} << QStringLiteral("Delete Hotspot")
                         << QStringList{QStringLiteral("A"), QStringLiteral("M1"), QStringLiteral("M2"),
                                        QStringLiteral("C"), QStringLiteral("D")};
}

void TestHotspotList::contextMenuDeletesSelection()
{
    QFETCH(Clicks, clicks);
    QFETCH(QString, undoText);
    QFETCH(QStringList, remaining);

    ListFixture f;
    WzObjectProject &p = *f.controller->project();
    const QStringList all = elementIds(p);
    for (const Click &click : std::as_const(clicks))
        f.click(click.row, click.modifiers);
    const int selectedRow = clicks.constFirst().row;
    // A right press on a selected row must keep the whole selection; on an unselected one it would
    // be replaced, as rightClickOnUnselectedRow() shows.
    QTest::mousePress(f.table, Qt::RightButton, {}, f.rowPoint(selectedRow));
    chooseMenuEntry();
    f.table->showContextMenu(f.rowPoint(selectedRow));

    QUndoStack *stack = f.controller->undoStack();
    // However many hotspots go, they form a single undo step.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), undoText);
    QCOMPARE(elementIds(p), remaining);
    QVERIFY(!f.active());
    // For "three", 6 - 3 = 3 elements are gone, which leaves 4 - 3 = 1 row, B.
    QCOMPARE(f.table->hotspots().size(), 4 - (all.size() - remaining.size()));
    stack->undo();
    // One undo brings all of them back, in their old order between the masks.
    QCOMPARE(elementIds(p), all);
}

void TestHotspotList::rightClickOnUnselectedRow()
{
    ListFixture f;
    f.click(0);
    const WzObjectElementSPtr active = f.active();
    QTest::mousePress(f.table, Qt::RightButton, {}, f.rowPoint(2));
    // The right press selects row 2 alone but leaves A active, so selection and active element may
    // differ here. The menu then follows the selection and deletes C.
    QCOMPARE(f.table->selection(), QList<int>{2});
    QCOMPARE(f.active(), active);
    chooseMenuEntry();
    f.table->showContextMenu(f.rowPoint(2));
    QCOMPARE(f.controller->undoStack()->text(0), QStringLiteral("Delete Hotspot"));
    QCOMPARE(elementIds(*f.controller->project()),
             (QStringList{QStringLiteral("A"), QStringLiteral("M1"), QStringLiteral("B"), QStringLiteral("M2"),
                          QStringLiteral("D")}));
}

// The icon's undo text names the kind of hotspot, unlike the text of the context menu.
void TestHotspotList::deleteIcon_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("point") << 2 << QStringLiteral("Delete Point Hotspot")
                           << QStringList{QStringLiteral("A"), QStringLiteral("M1"), QStringLiteral("B"),
                                          QStringLiteral("M2"), QStringLiteral("D")};
    QTest::newRow("polygon") << 1 << QStringLiteral("Delete Polygon Hotspot")
                             << QStringList{QStringLiteral("A"), QStringLiteral("M1"), QStringLiteral("M2"),
                                            QStringLiteral("C"), QStringLiteral("D")};
}

void TestHotspotList::deleteIcon()
{
    QFETCH(int, row);
    QFETCH(QString, undoText);
    QFETCH(QStringList, remaining);

    ListFixture f;
    // Whatever else is selected, the icon deletes its own row.
    f.click(0);
    // Rows 0 and 3 are selected and neither is the row of the icon, so deleting by selection
    // instead of by row would show in the remaining ids.
    f.click(3, Qt::ControlModifier);
    QTest::mouseClick(f.table, Qt::LeftButton, {}, f.deleteIconPoint(row));
    QUndoStack *stack = f.controller->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), undoText);
    QCOMPARE(elementIds(*f.controller->project()), remaining);
}

void TestHotspotList::emptyMacroPushesNothing()
{
    auto controller = makeController(4, 1, 1);
    QUndoStack *stack = controller->undoStack();
    addElement(*controller->project(), 1, QStringLiteral("A"));
    // A plain QUndoStack macro leaves an entry even when it is empty; the controller's macro must
    // leave none, and the stack must still count as clean.
    controller->slotBeginUndoMacro(QStringLiteral("Nothing"));
    controller->slotEndUndoMacro();
    QCOMPARE(stack->count(), 0);
    QVERIFY(!stack->canUndo());
    QVERIFY(stack->isClean());

    // Nested macros count as one; one with a command stays.
    controller->slotBeginUndoMacro(QStringLiteral("Outer"));
    controller->slotBeginUndoMacro(QStringLiteral("Inner"));
    controller->slotEndUndoMacro();
    controller->slotDeleteObjectElement(QStringLiteral("Delete Hotspot"), controller->project()->elements().at(0));
    controller->slotEndUndoMacro();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Outer"));
    // The same once the stack holds a step: an empty macro changes neither the count nor the
    // index.
    controller->slotBeginUndoMacro(QStringLiteral("Nothing"));
    controller->slotEndUndoMacro();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->index(), 1);
    // Undoing the outer macro takes back the deletion made inside it.
    stack->undo();
    QCOMPARE(controller->project()->elements().size(), 1);
}

void TestHotspotList::modelInputHidesCreateButtons()
{
    ListFixture f;
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents,
    // unlike isVisible().
    QVERIFY(!f.dock->pointButton()->isHidden());
    // Type 4 hides the label and both buttons; going on to 0 shows that they come back.
    for (int type : {4, 0}) {
        auto *input = new WzObjectInput(f.controller->project());
        input->inputType = type;
        f.controller->slotModifyObjectInput(QStringLiteral("Modify Input Type"), input, InputType);
        for (QWidget *widget :
             std::initializer_list<QWidget *>{f.dock->createLabel(), f.dock->pointButton(), f.dock->polygonButton()})
            QCOMPARE(widget->isHidden(), type == 4);
    }
}

void TestHotspotList::summaryWindow()
{
    ListFixture f;
    const QPoint at = f.rowPoint(1);
    // The tool tip event follows a move over the same row, as it does with a real pointer.
    // sendEvent() delivers at once, so the result can be checked without waiting.
    QMouseEvent move(QEvent::MouseMove, at, f.table->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.table, &move);
    QHelpEvent tip(QEvent::ToolTip, at, f.table->mapToGlobal(at));
    QApplication::sendEvent(f.table, &tip);
    // A QPointer turns null when the widget is deleted, which the end of the test waits for.
    QPointer<QWidget> summary = f.table->summaryWindow();
    QVERIFY(summary);
    QVERIFY(summary->isVisible());
    QStringList texts;
    for (const QLabel *label : summary->findChildren<QLabel *>())
        texts << label->text();
    // Row 1 is B. The texts found are printed if its title is missing.
    QVERIFY2(texts.contains(QStringLiteral("B title")), qPrintable(texts.join(u',')));
    // A second tool tip event shows no second window.
    QApplication::sendEvent(f.table, &tip);
    QCOMPARE(f.table->summaryWindow(), summary.data());
    // The next move hides it half a second later.
    QApplication::sendEvent(f.table, &move);
    // Right after the move the window must still exist; only the polling on the next line lets the
    // delay run out.
    QVERIFY(summary);
    QTRY_VERIFY(!summary);
}

void TestHotspotList::screenshot()
{
    // Makes a picture only on request; without the variable the test is reported as skipped.
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("RTV_SCREENSHOT_DIR names no folder");
    ListFixture f;
    f.window.resize(960, 600);
    f.controller->slotCustomPropertiesAddProp(QStringLiteral("price"), SkinVariableText, QStringLiteral("Price"),
                                              SkinVariablePropertyHotspot, QStringLiteral("0"));
    auto *properties = new DockWidgetProperties(f.controller, &f.window);
    f.window.addDockWidget(Qt::LeftDockWidgetArea, properties);
    QObject::connect(f.controller->project().data(), &WzObjectProject::activeObjectElementChanged, properties,
                     &DockWidgetProperties::activeObjectElementChanged);
    // These fields are set directly, not through the controller, so no signal tells the list and
    // it is refreshed by hand below.
    auto point = f.row(2).staticCast<WzObjectElementPointHotspot>();
    point->linkType = 4;
    point->linkSubType = 4;
    point->url = QStringLiteral("aB_c-9");
    point->description = QStringLiteral("The shoe on its turntable.");
    f.table->updateHotspotsTable();
    f.window.resizeDocks({properties, f.dock}, {460, 420}, Qt::Horizontal);
    // The click comes after the fields are filled and the panel is connected, so the properties
    // panel receives the finished hotspot.
    f.click(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Lets pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(f.window.grab().save(folder + QStringLiteral("/hotspot-panel-and-list.png")));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestHotspotList)
#include "tst_hotspotlist.moc"
