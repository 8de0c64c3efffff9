/*
 * Drives an editable row table widget with synthetic mouse, drag and tool tip events and checks
 * the edit calls, selection, geometry and painted pixels that follow. NameTable supplies the cells
 * from a string list and logs the edit hooks as strings, so a test can compare what the base asked
 * for with what the list became. Events go through send(), which delivers them at once, to
 * positions that mostly come from rowPoint(), where the header is row -1 and the row after the
 * last record is the add row. Tests with a _data companion run once for each of its rows. The last
 * test uses an asset table backed by a project instead.
 */
#include "project/wzobjectproject.h"
#include "widgets/table/assetsedittable.h"
#include "widgets/table/wzedittable.h"
#include "widgettesthelpers.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

// A table of names that records what the base asked of it.
class NameTable : public WzEditTable
{
public:
    explicit NameTable(QWidget *parent = nullptr)
        : WzEditTable(parent)
    {
        // Ends up in texts the base builds, such as "Delete Name" in a tool tip and "Insert Name
        // Above" in the menu.
        rowName = QStringLiteral("Name");
        // The two equal columns share the available width evenly: in a shown 300 px table each
        // gets 136 px, not the 100 passed here.
        addColumn(QStringLiteral("Name"), 100);
        addColumn(QStringLiteral("Value"), 100);
    }

    // The row count has to match the list before the height is recomputed: three names plus header
    // and add row give (3 + 2) * 24 + 2 = 122 pixels.
    void setNames(const QStringList &list)
    {
        names = list;
        rowCount = int(names.size());
        updateHeight();
    }

    QStringList names;
    // One entry for each logged hook call, in call order and with its arguments, such as "move 0
    // 3".
    QStringList calls;
    // Starts at -2, which is neither a row nor the idle actionRow of -1, so a hook that never ran
    // cannot look like one that did.
    int actionRowDuringCall = -2;

    using WzEditTable::actionRow;
    using WzEditTable::buttonWidth;
    using WzEditTable::contextMenuEnabled;
    using WzEditTable::event;
    using WzEditTable::handleWidth;
    using WzEditTable::hoverRow;
    using WzEditTable::multiSelection;
    using WzEditTable::reserveEmptyRow;
    using WzEditTable::rowHeight;
    using WzEditTable::showAddRow;
    using WzEditTable::tableWidth;

protected:
    QString cellText(int row, int column) override
    {
        // value() returns an empty string for a row outside the list, where at() would assert.
        return column == 0 ? names.value(row) : QStringLiteral("v%1").arg(row);
    }
    void insertRow(int row) override
    {
        // Copied here because actionRow is back at -1 once the press has been handled, too late
        // for the test to read it.
        actionRowDuringCall = actionRow;
        calls << QStringLiteral("insert %1").arg(row);
        names.insert(row, QStringLiteral("new"));
        rowCount = int(names.size());
        updateHeight();
    }
    // Only logs: the list and the row count stay as they were.
    void insertRowAbove(int row) override { calls << QStringLiteral("above %1").arg(row); }
    void deleteRow(int row) override
    {
        actionRowDuringCall = actionRow;
        calls << QStringLiteral("delete %1").arg(row);
        names.removeAt(row);
        rowCount = int(names.size());
        updateHeight();
    }
    void moveRow(int from, int to) override
    {
        calls << QStringLiteral("move %1 %2").arg(from).arg(to);
        const QString name = names.takeAt(from);
        // The target is an index into the list before the removal. Taking a row out shifts the
        // later ones up by one, so a downward move inserts at to - 1: "move 0 3" on a b c d e
        // takes out a and inserts it at 2, giving b c a d e.
        names.insert(to > from ? to - 1 : to, name);
    }
    void cellClicked(int row, int column) override { calls << QStringLiteral("click %1 %2").arg(row).arg(column); }
};

namespace {

// sendEvent() returns after the widget has handled the event, so callers can check the result on
// the next line. It needs no window system input, which lets many tests use a table that is never
// shown.
void send(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Moves carry no held buttons here, so a table can follow a drag only from what it remembered
    // at the press.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Centre of a record row's cells (row -1 is the header).
QPoint rowPoint(const NameTable &table, int row, int x = 60)
{
    // With 24 px rows the header gives y 12 and row 0 gives y 36. The default x of 60 lies in the
    // first column; callers pass 5 for the handle strip.
    return QPoint(x, (row + 1) * table.rowHeight + table.rowHeight / 2);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase() once before the
// others. Each test builds its own table, so no table state passes from one to the next.
class TestRowTable : public QObject
{
    Q_OBJECT

private slots:
    // Points the writable standard locations at test directories, which keeps the user's own
    // settings and data out of reach.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void height_data();
    void height();
    void dragMovesRows_data();
    void dragMovesRows();
    void dragScrollsTheScrollArea();
    void columnResizeStopsAt20_data();
    void columnResizeStopsAt20();
    void addAndDeleteButtons();
    void selection_data();
    void selection();
    void toolTips();
    void contextMenu();
    void painting();
    void assetsTable();
};

void TestRowTable::height_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("addRow");
    QTest::addColumn<bool>("reserve");
    QTest::addColumn<int>("height");
    // The height is (header + records + one extra row) * 24 + 2, so no records and an add row give
    // 2 * 24 + 2 = 50.
    QTest::newRow("empty with add row") << 0 << true << false << 50;
    QTest::newRow("empty, reserved row, no add row") << 0 << false << true << 50;
    // Only the header remains: 24 + 2 = 26.
    QTest::newRow("empty, nothing reserved") << 0 << false << false << 26;
    // With both flags set there is still just one extra row: (1 + 3 + 1) * 24 + 2 = 122.
    QTest::newRow("three with add row") << 3 << true << true << 122;
}

void TestRowTable::height()
{
    QFETCH(int, rows);
    QFETCH(bool, addRow);
    QFETCH(bool, reserve);
    NameTable table;
    // Both flags are set before setNames(), because the height is computed in there.
    table.showAddRow = addRow;
    table.reserveEmptyRow = reserve;
    QStringList names;
    for (int i = 0; i < rows; ++i)
        names << QStringLiteral("n%1").arg(i);
    table.setNames(names);
    QTEST(table.height(), "height");
}

void TestRowTable::dragMovesRows_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("names");
    const QStringList start = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e")};
    // A downward drag lands behind the row it is released on, hence target 3 for a release on row
    // 2.
    QTest::newRow("row 0 over row 2") << 0 << 2 << QStringList{QStringLiteral("move 0 3")}
                                      << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"),
                                                     QStringLiteral("d"), QStringLiteral("e")};
    // Row 0 is already first, so the hook must not be called at all.
    QTest::newRow("row 0 over the header") << 0 << -1 << QStringList() << start;
    QTest::newRow("row 2 over the header") << 2 << -1 << QStringList{QStringLiteral("move 2 0")}
                                           << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"),
                                                          QStringLiteral("d"), QStringLiteral("e")};
    // A release far below the last row counts as the end of the table, where row 4 already is.
    QTest::newRow("last row below the table") << 4 << 9 << QStringList() << start;
    QTest::newRow("row 3 onto itself") << 3 << 3 << QStringList() << start;
}

void TestRowTable::dragMovesRows()
{
    QFETCH(int, source);
    QFETCH(int, releaseRow);
    NameTable table;
    // Only the width matters; setNames() replaces the height of 10.
    table.resize(300, 10);
    table.setNames(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    // x 5 is inside the 12 px handle strip, where a press starts a row drag.
    send(&table, QEvent::MouseButtonPress, rowPoint(table, source, 5));
    send(&table, QEvent::MouseMove, rowPoint(table, releaseRow, 5));
    send(&table, QEvent::MouseButtonRelease, rowPoint(table, releaseRow, 5));
    QTEST(table.calls, "calls");
    QTEST(table.names, "names");
}

void TestRowTable::dragScrollsTheScrollArea()
{
    QScrollArea area;
    area.resize(240, 120);
    // The scroll area owns the table, so it is not deleted here.
    auto *table = new NameTable(&area);
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("n%1").arg(i);
    // Twenty records need (20 + 2) * 24 + 2 = 530 px, far more than the 120 px area, so there is
    // room to scroll.
    table->setNames(names);
    area.setWidget(table);
    area.setWidgetResizable(true);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = area.verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // Drag row 1 to 60 pixels below the area: the area scrolls down in steps of 20.
    send(table, QEvent::MouseButtonPress, rowPoint(*table, 1, 5));
    // Mapped while the bar is still at 0; once the area has scrolled, the same spot has other
    // table coordinates, which is why later points are mapped afresh.
    const QPoint below = table->mapFrom(&area, QPoint(5, area.height() + 60));
    send(table, QEvent::MouseMove, below);
    // A single move is enough: waiting here runs the event loop, and the table goes on scrolling
    // by timer. Reaching 40 takes two steps.
    QTRY_VERIFY(bar->value() >= 40);
    QCOMPARE(bar->value() % 20, 0);
    // Back inside, the scrolling stops.
    send(table, QEvent::MouseMove, table->mapFrom(&area, QPoint(5, 50)));
    // No events are processed between this reading and the release, so the comparison covers the
    // release itself; the inactive timer checked below shows that scrolling does not go on later.
    const int stopped = bar->value();
    send(table, QEvent::MouseButtonRelease, table->mapFrom(&area, QPoint(5, 50)));
    QCOMPARE(bar->value(), stopped);
    QVERIFY(table->findChild<QTimer *>());
    QVERIFY(!table->findChild<QTimer *>()->isActive());
}

void TestRowTable::columnResizeStopsAt20_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Two columns of 136 px each in a 300 px table (handle 12, buttons 16).
    QTest::newRow("small widening") << 30 << 166 << 106;
    // The columns share 300 - 12 - 16 = 272 px and their sum stays the same, so the first can grow
    // to 272 - 20 = 252 at most.
    QTest::newRow("widening stops at a 20 px last column") << 500 << 252 << 20;
    QTest::newRow("narrowing stops at 20 px") << -500 << 20 << 252;
}

void TestRowTable::columnResizeStopsAt20()
{
    QFETCH(int, delta);
    NameTable table;
    table.setNames({QStringLiteral("a")});
    table.resize(300, table.height());
    table.show();
    // A hidden widget gets its resize event only when it is shown, so the column widths are read
    // after this.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(table.columnWidth(0), 136);
    QCOMPARE(table.columnWidth(1), 136);
    // The right edge of the first column, 12 + 136 = 148. Press and move both use an offset of 1,
    // so the distance dragged is exactly delta.
    const int border = table.handleWidth + table.columnWidth(0);
    send(&table, QEvent::MouseButtonPress, QPoint(border + 1, 5));
    send(&table, QEvent::MouseMove, QPoint(border + 1 + delta, 5));
    send(&table, QEvent::MouseButtonRelease, QPoint(border + 1 + delta, 5));
    QFETCH(int, first);
    QFETCH(int, last);
    QCOMPARE(table.columnWidth(0), first);
    QCOMPARE(table.columnWidth(1), last);
}

void TestRowTable::addAndDeleteButtons()
{
    NameTable table;
    table.resize(300, 10);
    table.setNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The middle of the button strip at the right edge.
    const int buttonX = table.tableWidth - table.buttonWidth / 2;
    // The add button of a table with three records.
    send(&table, QEvent::MouseButtonPress, rowPoint(table, 3, buttonX));
    // The hook runs on the press; no release has been sent yet. Row 3 is the add row, and its
    // index is where the new record goes.
    QCOMPARE(table.calls, QStringList{QStringLiteral("insert 3")});
    QCOMPARE(table.actionRowDuringCall, 3);
    QCOMPARE(table.actionRow, -1);
    QCOMPARE(table.names,
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("new")}));
    QCOMPARE(table.height(), (4 + 2) * 24 + 2);
    // Deleting a selected row drops it from the selection first.
    send(&table, QEvent::MouseButtonRelease, rowPoint(table, 1));
    // Selection is made by the release, so this click needs no press.
    QCOMPARE(table.selection(), QList<int>{1});
    table.calls.clear();
    send(&table, QEvent::MouseButtonPress, rowPoint(table, 1, buttonX));
    QCOMPARE(table.calls, QStringList{QStringLiteral("delete 1")});
    QCOMPARE(table.actionRowDuringCall, 1);
    QCOMPARE(table.names, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("new")}));
    QVERIFY(table.selection().isEmpty());
    QCOMPARE(table.height(), (3 + 2) * 24 + 2);
    // The button strip also reports hovering with the row name in the tool tip.
    send(&table, QEvent::MouseMove, rowPoint(table, 0, buttonX));
    QCOMPARE(table.toolTip(), QStringLiteral("Delete Name"));
    // Three records are left after the insert and the delete, so row 3 is the add row again.
    send(&table, QEvent::MouseMove, rowPoint(table, 3, buttonX));
    QCOMPARE(table.toolTip(), QStringLiteral("Add Name"));
    // A click on a cell goes to the subclass with its column.
    table.calls.clear();
    send(&table, QEvent::MouseButtonPress, rowPoint(table, 2, 200));
    // x 200 falls in the second column, which has index 1.
    QCOMPARE(table.calls, QStringList{QStringLiteral("click 2 1")});
}

void TestRowTable::selection_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("modifiers"); // 0 none, 1 Ctrl, 2 Shift
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("plain click") << false << QList<int>{1} << QList<int>{0} << QList<int>{1};
    QTest::newRow("ctrl removes a selected row") << true << QList<int>{1, 3, 1} << QList<int>{0, 1, 1} << QList<int>{3};
    // Without multi selection, Ctrl acts like a plain click and replaces row 1 with row 3.
    QTest::newRow("ctrl without multi selection") << false << QList<int>{1, 3} << QList<int>{0, 1} << QList<int>{3};
    // The range runs from the earlier click on 3 up to 1 and is reported in ascending order.
    QTest::newRow("shift range upwards") << true << QList<int>{3, 1} << QList<int>{0, 2} << QList<int>{1, 2, 3};
    // With four names, row 4 is the add row, which is not a record and cannot be selected.
    QTest::newRow("click on the add row clears") << true << QList<int>{2, 4} << QList<int>{0, 0} << QList<int>{};
}

void TestRowTable::selection()
{
    QFETCH(bool, multi);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, modifiers);
    NameTable table;
    table.multiSelection = multi;
    table.resize(300, 10);
    table.setNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    QSignalSpy changed(&table, &WzEditTable::selectionChanged);
    for (int i = 0; i < clicks.size(); ++i) {
        const Qt::KeyboardModifiers mod = modifiers.at(i) == 1   ? Qt::ControlModifier
                                          : modifiers.at(i) == 2 ? Qt::ShiftModifier
                                                                 : Qt::NoModifier;
        send(&table, QEvent::MouseButtonRelease, rowPoint(table, clicks.at(i)), Qt::LeftButton, mod);
    }
    // Qt 6.4's QList<int>::operator== hands memcmp a null pointer when an empty list that
    // keeps its storage (a cleared selection) meets one that never had any.
    const QList<int> selection = table.selection();
    QTEST(selection.isEmpty() ? QList<int>() : selection, "selected");
    // Each release gives exactly one signal, including the one on the add row that empties the
    // selection.
    QCOMPARE(changed.count(), clicks.size());
}

void TestRowTable::toolTips()
{
    NameTable table;
    table.resize(300, 10);
    // Eighty characters do not fit the column, so only the second row has text worth showing in a
    // tip.
    table.setNames({QStringLiteral("short"), QString(80, QLatin1Char('x'))});
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The short row goes first, while no tip from the long one can still be on screen.
    for (int row : {0, 1}) {
        send(&table, QEvent::MouseMove, rowPoint(table, row));
        QHelpEvent help(QEvent::ToolTip, rowPoint(table, row), table.mapToGlobal(rowPoint(table, row)));
        // Called directly to see the return value: the event counts as handled even when no tip
        // appears.
        QVERIFY(table.event(&help));
        if (row == 0) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), QString(80, QLatin1Char('x')));
            // The tool tip is shared by the whole application and would otherwise stay up after
            // this test.
            QToolTip::hideText();
        }
    }
}

void TestRowTable::contextMenu()
{
    NameTable table;
    table.contextMenuEnabled = true;
    table.resize(300, 10);
    table.setNames({QStringLiteral("a"), QStringLiteral("b")});
    // Starts as true, so the check below passes only if the helper has set it to false, meaning
    // that no menu opened over the header.
    bool opened = true;
    const auto looked = answerNextModal([](QWidget *) {}, &opened);
    table.showContextMenu(rowPoint(table, -1));
    QTRY_VERIFY(*looked);
    QVERIFY(!opened);

    QStringList entries;
    // Set up before showContextMenu(), since the checks after that call do not wait: the menu must
    // have been answered by the time it returns.
    answerNextModal([&entries](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        for (QAction *action : menu->actions())
            entries << action->text();
        // Return triggers the active action, so the first entry is made active before the key is
        // sent.
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    table.showContextMenu(rowPoint(table, 1));
    QCOMPARE(entries, QStringList{QStringLiteral("Insert Name Above")});
    QCOMPARE(table.calls, QStringList{QStringLiteral("above 1")});
}

void TestRowTable::painting()
{
    NameTable table;
    table.resize(300, 10);
    table.setNames({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    send(&table, QEvent::MouseButtonRelease, rowPoint(table, 1));
    // Leaves row 1 selected and the delete button of row 2 hovered, so one grab covers both
    // states.
    send(&table, QEvent::MouseMove, rowPoint(table, 2, table.tableWidth - 8));
    const QImage image = table.grab().toImage();
    // Setting this variable keeps the picture in the temporary directory for a look by eye.
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        image.save(QDir::temp().filePath(QStringLiteral("rowtable.png")));
    QCOMPARE(image.height(), 5 * 24 + 2);
    const QColor highlight = table.palette().color(QPalette::Highlight);
    // The selected row is filled with the highlight colour, the others with the base colour.
    QCOMPARE(image.pixelColor(250, 2 * 24 + 3), highlight);
    // Row n starts at y (n + 1) * 24, so this samples row 0 at y 27 and the line above samples row
    // 1 at y 51.
    QCOMPARE(image.pixelColor(250, 1 * 24 + 3), table.palette().color(QPalette::Base));
    // Handles are drawn on record rows only; the add row has its grey add button.
    auto inkIn = [&image](QRect area) {
        int ink = 0;
        // bottom() and right() of a QRect are the last pixels inside it, hence <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += image.pixelColor(x, y).lightness() < 200;
        return ink;
    };
    QVERIFY(inkIn(QRect(0, 24, 11, 24)) > 0);
    // Covers y 97 to 118 of the add row at 96 to 119, which leaves out its first and last pixel
    // lines so that a border there is not counted as ink.
    QCOMPARE(inkIn(QRect(0, 4 * 24 + 1, 10, 22)), 0);
    // The hovered delete button is the red one.
    const QColor hovered = image.pixelColor(table.tableWidth - 8, 3 * 24 + 8);
    // Compares loosely, since the exact shade does not matter, and prints the colour found on
    // failure.
    QVERIFY2(hovered.red() > 150 && hovered.green() < 120, qPrintable(hovered.name()));
}

void TestRowTable::assetsTable()
{
    QTemporaryDir dir;
    const WzProjectSPtr project = WzObjectProjectSPtr::create();
    // Asset paths are expressed relative to the directory of this file, so the project needs a
    // name before anything is dropped.
    project->setFileName(dir.filePath(QStringLiteral("project/vase.rtvx")));
    QDir(dir.path()).mkpath(QStringLiteral("project/media"));
    AssetsEditTable table(project);
    QSignalSpy changed(&table, &AssetsEditTable::signalAssetsChanged);

    QMimeData data;
    // The files are never created, so the table has to take paths as they come. Seen from the
    // project directory, the first becomes media/a.png and the second ../b.txt, while the third is
    // cleaned to /c.css and stays absolute.
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("project/media/a.png"))),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.txt"))),
                  QUrl::fromLocalFile(QStringLiteral("/x/../c.css"))});
    QDragEnterEvent enter(QPoint(50, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&table, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&table, &drop);
    // One signal for the whole drop, not one for each file.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.assets(),
             (QStringList{QStringLiteral("media/a.png"), QStringLiteral("../b.txt"), QStringLiteral("/c.css")}));
    QCOMPARE(table.height(), (3 + 2) * 24 + 2);

    // The add button offers files or a folder.
    table.resize(300, table.height());
    QStringList entries;
    answerNextModal([&entries](QWidget *popup) { readMenu(popup, &entries); });
    // y 108 is the middle of row 3, the add row after three assets.
    send(&table, QEvent::MouseButtonPress, QPoint(table.width() - 8, 4 * 24 + 12));
    QCOMPARE(entries, (QStringList{QStringLiteral("Add Files"), QStringLiteral("Add Folder")}));

    // Deleting every row leaves the add row alone.
    for (int i = 0; i < 3; ++i)
        send(&table, QEvent::MouseButtonPress, QPoint(table.width() - 8, 24 + 12));
    QVERIFY(table.assets().isEmpty());
    // One signal from the drop and one from each of the three deletions; opening the add menu
    // caused none. Each press hits row 0, as the next asset has moved up into it.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(table.height(), 2 * 24 + 2);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestRowTable)
#include "tst_rowtable.moc"
