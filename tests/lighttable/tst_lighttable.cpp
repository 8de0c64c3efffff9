/*
 * Checks the dock that shows a project's images as a grid of thumbnails, using real widgets and
 * synthetic events. Many tests build a LightTable, a shown window with the dock on a generated
 * project, act on its view through a Pointer or an event sent directly, and then read back the
 * selection, the file names, the signals and the undo stack. Tests of geometry and painting make
 * do with a bare view or dock. The position helpers count in grid pixels at the default cell size,
 * so they hold only while the size slider has not been moved.
 */
#include "lighttabletestsupport.h"

#include "docks/dockwidgetlighttable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "support/hostiletext.h"

#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUndoStack>

#include <cmath>
#include <functional>
#include <memory>

using Gesture = std::function<void(Pointer &)>;
// Test data columns work through Qt's meta-type system, which knows a std::function only after
// this declaration; without it addColumn<Gesture>() does not compile.
Q_DECLARE_METATYPE(Gesture)

namespace {

// Width and height of one grid cell at the default cell size: 120 for the thumbnail and 10 of
// margin on each side. At a cell size of 90 it would be 110, so screenshot() works out its own
// positions.
constexpr int pitch = 140;

// Centre of a cell, with column and row counted from 0: cell(3) is (490, 70). The centre already
// belongs to the right part of the cell, which starts at 65.
QPoint cell(int column, int row = 0)
{
    return QPoint(column * pitch + 70, row * pitch + 70);
}

// In the margin left of a thumbnail: on the grid, beside every thumbnail.
QPoint margin(int column)
{
    // A thumbnail takes mouse hits from 11 pixels into its cell, so 5 stays clear of it: margin(3)
    // is x = 425, in the cell that starts at 420.
    return QPoint(column * pitch + 5, 70);
}

// Below the single grid row of the window the tests use.
QPoint below(int x)
{
    return QPoint(x, pitch + 30);
}

// A light table dock in a shown window, on a generated project.
struct LightTable
{
    // The product of columns, rows and states is the number of images: 12 by default, and 48 for
    // LightTable(12, 2, 2).
    explicit LightTable(int columns = 12, int rows = 1, int states = 1)
        : controller(makeController(columns, rows, states))
    {
        window = std::make_unique<QMainWindow>();
        window->resize(1800, 420);
        window->setCentralWidget(new QWidget);
        // The window is the dock's parent and deletes it, so the plain pointer must not be deleted
        // here.
        dock = new DockWidgetLightTable(controller, window.get());
        window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        window->resizeDocks({dock}, {380}, Qt::Vertical);
        // isVisible() is true only inside a shown window, which the layout tests rely on. A window
        // that is not exposed in time gives a warning and the test goes on.
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("light table window not exposed");
    }

    WzObjectProject &project() const { return *controller->project(); }
    QUndoStack *stack() const { return controller->undoStack(); }
    ImagesThumbnailView *view() const { return dock->view(); }
    void select(const QList<int> &indices) const
    {
        // Clears first, so that the given indices become the whole selection. The images are
        // changed directly, with no mouse event and no undo step.
        project().setAllImagesSelected(false);
        for (int i : indices)
            project().imageAt(i)->setSelected(true);
    }

    // Declared before the window and so destroyed after it: the controller is still there while
    // the dock is taken down.
    std::shared_ptr<WzObjectProjectController> controller;
    std::unique_ptr<QMainWindow> window;
    DockWidgetLightTable *dock = nullptr;
};

// The caller owns the result. Drag and drop events only borrow their mime data, so it has to
// outlive the events and be deleted afterwards.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

// Qt Test runs the private slots as tests, in the order of their declaration. A slot ending in
// _data is no test: it fills the table of rows for the test of the same name, which then runs once
// for each row.
class TestLightTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void gridSize_data();
    void gridSize();
    void hitTesting_data();
    void hitTesting();
    void thumbnailPlacement();
    void toolTip_data();
    void toolTip();
    void toolTipShowsNameAsWritten();
    void reordering_data();
    void reordering();

    void gestures_data();
    void gestures();
    void dragRearranges_data();
    void dragRearranges();
    void dragCursorAndMarker();
    void otherInputTypesTakeNoDrags();

    void removeByKeyboard_data();
    void removeByKeyboard();
    void fileDrops_data();
    void fileDrops();

    void stateLayouts_data();
    void stateLayouts();
    void statesShrinkKeepsAValidState();
    void modelModeSwapsTheGrid();
    void cellSizeIsKept();
    void selectAllAndDeselect();
    void repaintsWhileThumbnailsAreMade();
    void screenshot();

private:
    QStringList m_warnings;
};

void TestLightTable::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

// Called before each test function and again before each data row. A cell size stored by an
// earlier dock would change the pitch and shift the positions that the tests compute.
void TestLightTable::init()
{
    QSettings().clear();
}

// The pitch is the cell size plus 20, and the grid is that times the columns and the rows shown:
// 12 cells of size 20 give 12 * 40 = 480 by 40.
void TestLightTable::gridSize_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QSize>("size");
    QTest::newRow("12 x 1") << 12 << 1 << 1 << 120 << QSize(1680, 140);
    QTest::newRow("12 x 1, small cells") << 12 << 1 << 1 << 20 << QSize(480, 40);
    // Only one state is shown at a time here, so the height is 2 * 140 = 280 and not 6 * 140.
    QTest::newRow("rows of one state") << 6 << 2 << 3 << 120 << QSize(840, 280);
    QTest::newRow("states as rows") << 6 << 1 << 3 << 120 << QSize(840, 420);
}

void TestLightTable::gridSize()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, states);
    QFETCH(int, cellSize);
    QFETCH(QSize, size);
    auto controller = makeController(columns, rows, states);
    DockWidgetLightTable dock(controller);
    ImagesThumbnailView *view = dock.view();
    // Read before the slider is touched, so this is the pitch of the default cell size, 120.
    QCOMPARE(view->pitch(), 140);
    dock.sizeSlider()->setValue(cellSize);
    QCOMPARE(view->size(), size);
    QCOMPARE(view->showStates(), rows == 1 && states > 1);
}

void TestLightTable::hitTesting_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("anywhere");
    QTest::addColumn<int>("index");
    // The rows up to the top margin probe cell 1, which starts at x = 140. Inside a cell, hits
    // count from 11 to 129; an index of -1 stands for no image.
    QTest::newRow("left margin") << QPoint(140 + 10, 70) << false << -1;
    QTest::newRow("first pixel") << QPoint(140 + 11, 70) << false << 1;
    QTest::newRow("last pixel") << QPoint(140 + 129, 129) << false << 1;
    QTest::newRow("right margin") << QPoint(140 + 130, 70) << false << -1;
    QTest::newRow("top margin") << QPoint(140 + 70, 10) << false << -1;
    // With anywhere set the whole cell counts, margins included, so a drop between two thumbnails
    // still finds an image.
    QTest::newRow("margin counts for drops") << QPoint(140 + 10, 5) << true << 1;
    QTest::newRow("right of the grid") << QPoint(12 * 140 + 70, 70) << true << -1;
    QTest::newRow("below the grid") << QPoint(70, 140 + 70) << true << -1;
}

void TestLightTable::hitTesting()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, anywhere);
    QFETCH(int, index);
    auto controller = makeController(12, 1);
    ImagesThumbnailView view(controller->project());
    const WzObjectImageSPtr image = view.imageAtPosition(pos.x(), pos.y(), anywhere);
    QCOMPARE(image ? controller->project()->imageIndex(image) : -1, index);
    // The left part of a cell ends below x mod 140 = 65.
    QVERIFY(view.isLeftHalf(140 + 64));
    QVERIFY(!view.isLeftHalf(140 + 65));
}

void TestLightTable::thumbnailPlacement()
{
    auto controller = makeController(12, 1);
    WzObjectProjectSPtr project = controller->project();
    // Scaled to 120 wide this is 80 high, as 171 * 120 / 256 is 80.2. Centred in the square it
    // starts (120 - 80) / 2 + 10 = 30 below the top of the cell.
    QImage thumbnail(256, 171, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    // Cell 1: the current image (cell 0) draws a wider outline.
    project->imageAt(1)->setThumbnail(thumbnail);
    project->imageAt(2)->setFileName(QString());
    ImagesThumbnailView view(project);
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    view.render(&canvas);

    const auto isRed = [&canvas](int x, int y) { return canvas.pixelColor(x, y) == QColor(Qt::red); };
    // Drawn at (10, 30) of its cell at 120 x 80, outlined by the square at (9, 9) of side 122.
    QVERIFY(isRed(140 + 10, 30));
    // The last covered pixel: 10 + 120 - 1 = 129 and 30 + 80 - 1 = 109. The three checks that
    // follow lie one pixel over the top, bottom and left edges.
    QVERIFY(isRed(140 + 129, 109));
    QVERIFY(!isRed(140 + 10, 29));
    QVERIFY(!isRed(140 + 10, 110));
    QVERIFY(!isRed(140 + 9, 30));
    const QColor grey(127, 127, 127);
    // An outline drawn one pixel wide ends at start plus side, 9 + 122 = 131, so both corners
    // belong to it.
    QCOMPARE(canvas.pixelColor(140 + 9, 9), grey);
    QCOMPARE(canvas.pixelColor(140 + 131, 131), grey);
    QCOMPARE(canvas.pixelColor(140 + 70, 131), grey);
    // An empty cell is hatched inside a square one pixel smaller.
    QCOMPARE(canvas.pixelColor(280 + 130, 130), grey);
    QVERIFY(canvas.pixelColor(280 + 131, 131) != grey);
    // Of 20 pixels in one line some but not all must be grey: that tells separate strokes from a
    // blank cell and from a filled one.
    int hatched = 0;
    for (int x = 280 + 20; x < 280 + 40; ++x)
        hatched += canvas.pixelColor(x, 60) == grey;
    QVERIFY(hatched > 0 && hatched < 20);
    // The current image is outlined in green.
    QCOMPARE(canvas.pixelColor(9, 9), QColor(0x73, 0xb2, 0x33));
}

void TestLightTable::toolTip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // State 0 takes the indices 0 to 23, so 25 is the second image of state 1. The tool tip counts
    // columns and rows from 1 but states from 0.
    QTest::newRow("named image, second state")
        << 25 << "File: 25\nSize: 4000 x 3000\nColumn 2, Row 1, State 1\nDouble-click to show in viewer!";
    // A cell without a file name shows only its place, although the test gives this image a size
    // as well.
    QTest::newRow("empty cell") << 26 << "Column 3, Row 1, State 1";
    // Its name holds what looks like the places of the size: shown as written, the size after it.
    QTest::newRow("name with placeholders")
        << 27 << "File: x%2y%1z.jpg\nSize: 4000 x 3000\nColumn 4, Row 1, State 1\nDouble-click to show in viewer!";
}

void TestLightTable::toolTip()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    LightTable table(12, 2, 2);
    for (int i = 0; i < 48; ++i)
        table.project().imageAt(i)->setSize(QSize(4000, 3000));
    table.project().imageAt(26)->setFileName(QString());
    table.project().imageAt(27)->setFileName(QStringLiteral("x%2y%1z.jpg"));
    table.dock->stateSelector()->setCurrentIndex(1);
    // The indices used all lie in the first grid row of state 1, 24 to 35, so the remainder is the
    // column: 27 % 12 = 3.
    const int column = index % 12;
    const QPoint pos = cell(column);
    QHelpEvent help(QEvent::ToolTip, pos, table.view()->mapToGlobal(pos));
    QVERIFY(QApplication::sendEvent(table.view(), &help));
    QCOMPARE(QToolTip::text(), text);
    QToolTip::hideText();
}

// A photograph's name is shown in its tool tip as written, and nothing it names is opened: in the
// pipe's place a device would end the program.
void TestLightTable::toolTipShowsNameAsWritten()
{
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    LightTable table(12, 2, 2);
    // An image tag that names the pipe. Were the text taken for rich text, showing it would load
    // the picture and so open that path.
    const QString name = QStringLiteral("a<img src=\"%1\">.png").arg(canary.path());
    table.project().imageAt(0)->setFileName(name);
    table.project().imageAt(0)->setSize(QSize(4000, 3000));
    const QPoint pos = cell(0);
    QHelpEvent help(QEvent::ToolTip, pos, table.view()->mapToGlobal(pos));
    QVERIFY(QApplication::sendEvent(table.view(), &help));
    QVERIFY(!canary.opened());
    QVERIFY(QToolTip::text().contains(name));
    QToolTip::hideText();
}

void TestLightTable::reordering_data()
{
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QStringList>("swaps");
    QTest::addColumn<QStringList>("result");
    // Seven names equal to their indices, so that a result reads as a list of old positions.
    const QStringList five{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    // Pairs are swapped from the middle outwards, and the middle one of an odd number stays: 2 and
    // 4 change places first, then 1 and 5, while 3 keeps its own.
    QTest::newRow("invert five") << true << five << QList<int>{1, 2, 3, 4, 5}
                                 << QStringList{QStringLiteral("2|4"), QStringLiteral("1|5")}
                                 << QStringList{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("4"),
                                                QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                                                QStringLiteral("6")};
    QTest::newRow("invert four") << true << five << QList<int>{0, 1, 5, 6}
                                 << QStringList{QStringLiteral("1|5"), QStringLiteral("0|6")}
                                 << QStringList{QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("2"),
                                                QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("1"),
                                                QStringLiteral("0")};
    QTest::newRow("invert one warns") << true << five << QList<int>{2} << QStringList() << five;
    // Each selected place in turn gets the smallest name left: c, a, b becomes a, c, b after c|a
    // and a, b, c after c|b. The x is not selected and stays where it is.
    QTest::newRow("sort c a b") << false
                                << QStringList{QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a"),
                                               QStringLiteral("b")}
                                << QList<int>{0, 2, 3} << QStringList{QStringLiteral("c|a"), QStringLiteral("c|b")}
                                << QStringList{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"),
                                               QStringLiteral("c")};
    // Names are compared by character code, where B (66) comes before a (97).
    QTest::newRow("capitals first") << false << QStringList{QStringLiteral("a"), QStringLiteral("B")}
                                    << QList<int>{0, 1} << QStringList{QStringLiteral("a|B")}
                                    << QStringList{QStringLiteral("B"), QStringLiteral("a")};
    QTest::newRow("sorted pushes nothing")
        << false << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QList<int>{0, 1} << QStringList()
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("one image pushes nothing")
        << false << QStringList{QStringLiteral("b"), QStringLiteral("a")} << QList<int>{0} << QStringList()
        << QStringList{QStringLiteral("b"), QStringLiteral("a")};
}

void TestLightTable::reordering()
{
    QFETCH(bool, invert);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, selection);
    QFETCH(QStringList, swaps);
    QFETCH(QStringList, result);
    LightTable table;
    for (int i = 0; i < names.size(); ++i)
        table.project().imageAt(i)->setFileName(names.at(i));
    table.select(selection);
    QStringList seen;
    connect(table.view(), &ImagesThumbnailView::signalSwapImages, this,
            [&seen](const QString &, const WzObjectImageSPtr &a, const WzObjectImageSPtr &b) {
                seen.append(a->fileName() + QLatin1Char('|') + b->fileName());
            });
    QString warning;
    if (invert) {
        // The message box opens inside invertOrder(), so its answer has to be arranged before the
        // call. Only the row without swaps expects one.
        if (swaps.isEmpty())
            answerNextMessageBox(QMessageBox::Ok, &warning);
        table.view()->invertOrder();
    } else {
        table.view()->sortFilenames();
    }
    QCOMPARE(seen, swaps);
    QCOMPARE(fileNames(table.project(), int(names.size())), result);
    // With nothing to swap, not even an empty step may land on the undo stack.
    if (swaps.isEmpty()) {
        QCOMPARE(table.stack()->count(), 0);
        QCOMPARE(warning, invert ? QStringLiteral("You first have to select a range of images.") : QString());
        return;
    }
    // One step, undone as one.
    QCOMPARE(table.stack()->count(), 1);
    QCOMPARE(table.stack()->text(0),
             invert ? QStringLiteral("Invert Images Order") : QStringLiteral("Sort Images by Filename"));
    QCOMPARE(table.stack()->command(0)->childCount(), swaps.size());
    table.stack()->undo();
    QCOMPARE(fileNames(table.project(), int(names.size())), names);
}

// Each row holds the selection before, a mouse gesture and the selection after it. The views
// column lists what signalSetCurrentView carried, one entry per signal with its three numbers
// joined by commas: a click on cell 3 gives 3,0,0.
void TestLightTable::gestures_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("views");

    QTest::newRow("plain click in a selection") << QList<int>{2, 3, 4} << Gesture([](Pointer &p) { p.click(cell(3)); })
                                                << QList<int>{3} << QStringList{QStringLiteral("3,0,0")};
    QTest::newRow("ctrl click adds") << QList<int>{2}
                                     << Gesture([](Pointer &p) { p.click(cell(5), Qt::ControlModifier); })
                                     << QList<int>{2, 5} << QStringList{QStringLiteral("5,0,0")};
    QTest::newRow("ctrl click removes") << QList<int>{2, 5}
                                        << Gesture([](Pointer &p) { p.click(cell(5), Qt::ControlModifier); })
                                        << QList<int>{2} << QStringList{QStringLiteral("5,0,0")};
    // The plain click drops 9 and starts the range at 2. The shift click extends it but sends no
    // view signal, so only the first click appears in views.
    QTest::newRow("shift click selects a range") << QList<int>{9} << Gesture([](Pointer &p) {
        p.click(cell(2));
        p.click(cell(6), Qt::ShiftModifier);
    }) << QList<int>{2, 3, 4, 5, 6} << QStringList{QStringLiteral("2,0,0")};
    QTest::newRow("shift click backwards") << QList<int>() << Gesture([](Pointer &p) {
        p.click(cell(6));
        p.click(cell(3), Qt::ShiftModifier);
    }) << QList<int>{3, 4, 5, 6} << QStringList{QStringLiteral("6,0,0")};
    // The range runs from 2 to 5, not from 9, the image clicked last, which would have given 5 to
    // 9. Image 9 stays selected only because ctrl is held.
    QTest::newRow("ctrl shift click adds a range") << QList<int>() << Gesture([](Pointer &p) {
        p.click(cell(2));
        p.click(cell(9), Qt::ControlModifier);
        p.click(cell(5), Qt::ControlModifier | Qt::ShiftModifier);
    }) << QList<int>{2, 3, 4, 5, 9} << QStringList{QStringLiteral("2,0,0"), QStringLiteral("9,0,0")};
    // The release decides, not the press: beside the thumbnails it clears the selection, and no
    // range up to 6 is made.
    QTest::newRow("shift press released beside") << QList<int>{4} << Gesture([](Pointer &p) {
        p.click(cell(2));
        p.press(cell(6), Qt::ShiftModifier);
        p.release(below(300), Qt::ShiftModifier);
    }) << QList<int>() << QStringList{QStringLiteral("2,0,0")};
    QTest::newRow("click in a margin clears")
        << QList<int>{1, 2} << Gesture([](Pointer &p) { p.click(margin(3)); }) << QList<int>() << QStringList();
    QTest::newRow("click below clears") << QList<int>{1, 2} << Gesture([](Pointer &p) { p.click(below(200)); })
                                        << QList<int>() << QStringList();
    // The band spans x from 150 to 430. Cells 1, 2 and 3 start at 140, 280 and 420, so it reaches
    // only 10 pixels into cell 3, which is enough to select it. Without ctrl the old selection, 7,
    // is replaced.
    QTest::newRow("band") << QList<int>{7} << Gesture([](Pointer &p) {
        p.press(below(150));
        p.move(QPoint(300, 90));
        p.move(QPoint(430, 60));
        p.release(QPoint(430, 60));
    }) << QList<int>{1, 2, 3}
                          << QStringList();
    QTest::newRow("band drawn backwards") << QList<int>{7} << Gesture([](Pointer &p) {
        p.press(below(430));
        p.move(QPoint(150, 60));
        p.release(QPoint(150, 60));
    }) << QList<int>{1, 2, 3} << QStringList();
    // The press at x = 145 misses the thumbnail of cell 1, so it starts a band instead of dragging
    // that image.
    QTest::newRow("band from a margin") << QList<int>{7} << Gesture([](Pointer &p) {
        p.press(margin(1));
        p.move(QPoint(300, 100));
        p.release(QPoint(300, 100));
    }) << QList<int>{1, 2} << QStringList();
    QTest::newRow("ctrl band adds") << QList<int>{7} << Gesture([](Pointer &p) {
        p.press(below(150), Qt::ControlModifier);
        p.move(QPoint(430, 60), Qt::ControlModifier);
        p.release(QPoint(430, 60), Qt::ControlModifier);
    }) << QList<int>{1, 2, 3, 7} << QStringList();
}

void TestLightTable::gestures()
{
    QFETCH(QList<int>, before);
    QFETCH(Gesture, gesture);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, views);
    LightTable table;
    table.select(before);
    // Made before the gesture, as a spy records only the signals sent after its own construction.
    QSignalSpy shown(table.dock, &DockWidgetLightTable::signalSetCurrentView);
    Pointer pointer(table.view());
    gesture(pointer);
    QCOMPARE(selectedIndices(table.project()), after);
    QStringList seen;
    for (const QList<QVariant> &view : shown)
        seen.append(QStringLiteral("%1,%2,%3").arg(view.at(0).toInt()).arg(view.at(1).toInt()).arg(view.at(2).toInt()));
    QCOMPARE(seen, views);
    // Selecting is no edit; the band is gone after the release.
    QCOMPARE(table.stack()->count(), 0);
    QVERIFY(!table.dock->scrollArea()->overlay()->active);
    QVERIFY(table.view()->selectionRect().isNull());
}

void TestLightTable::dragRearranges_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("order");
    // A cell is split at 65, so a drop at 100 goes behind the target image and a drop at 30 in
    // front of it.
    const auto right = [](int column) { return QPoint(column * pitch + 100, 70); };
    const auto left = [](int column) { return QPoint(column * pitch + 30, 70); };
    // The index counts places after the dragged images are taken out: without 1 the list is 0 2 3
    // 4 5 6 7, and the place behind 5 is 5.
    QTest::newRow("right part, same row") << QList<int>() << 1 << right(5) << 5 << "0 2 3 4 5 1 6 7";
    QTest::newRow("left part, same row") << QList<int>() << 1 << left(5) << 4 << "0 2 3 4 1 5 6 7";
    QTest::newRow("backwards") << QList<int>() << 7 << right(2) << 3 << "0 1 2 7 3 4 5 6";
    QTest::newRow("two selected images") << QList<int>{1, 2} << 1 << right(5) << 4 << "0 3 4 5 1 2 6 7";
    // Selected images from both sides of the target end up together in list order, 1 before 7,
    // although 7 was the one pressed.
    QTest::newRow("images on both sides") << QList<int>{1, 7} << 7 << left(4) << 3 << "0 2 3 1 7 4 5 6";
}

void TestLightTable::dragRearranges()
{
    QFETCH(QList<int>, before);
    QFETCH(int, from);
    QFETCH(QPoint, to);
    QFETCH(int, index);
    QFETCH(QString, order);
    LightTable table;
    table.select(before);
    QSignalSpy moves(table.view(), &ImagesThumbnailView::signalMoveImages);
    Pointer pointer(table.view());
    pointer.press(cell(from));
    pointer.move(QPoint(to.x(), 90));
    pointer.move(to);
    pointer.release(to);

    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.at(0).at(2).toInt(), index);
    QCOMPARE(table.stack()->count(), 1);
    QCOMPARE(table.stack()->text(0), QStringLiteral("Rearrange Input Images"));
    QCOMPARE(fileNames(table.project(), 8).join(QLatin1Char(' ')), order);
    // The move also clears the selection, even in the rows that start with one.
    QVERIFY(table.project().selectedImages().isEmpty());
    table.stack()->undo();
    QCOMPARE(fileNames(table.project(), 8).join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5 6 7"));
}

void TestLightTable::dragCursorAndMarker()
{
    LightTable table;
    ImagesThumbnailView *view = table.view();
    Pointer pointer(view);
    // Dragged back onto the pressed image: a plain click.
    QSignalSpy shown(table.dock, &DockWidgetLightTable::signalSetCurrentView);
    pointer.press(cell(3));
    pointer.move(cell(5));
    QVERIFY(view->isDragging());
    QCOMPARE(view->cursor().shape(), Qt::ClosedHandCursor);
    const QImage marked = view->grab().toImage();
    pointer.move(cell(3));
    // Coming back to the pressed image calls the drag off while the button is still down, so the
    // release that follows counts as a click.
    QVERIFY(!view->isDragging());
    pointer.release(cell(3));
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(table.stack()->count(), 0);
    QCOMPARE(selectedIndices(table.project()), QList<int>{3});
    QCOMPARE(shown.size(), 1);
    // The drop marker tints the right part of the target cell blue.
    const QColor tinted = marked.pixelColor(5 * pitch + 138, 5);
    // The pixel is 138 across and 5 down in its cell, beyond the outline that ends at 131, so
    // nothing else covers the tint.
    QVERIFY(tinted.blue() > tinted.red());
    // The pointer was at the centre of the cell, which counts as right, so the left margin must
    // look the same as in a grab taken without a drag.
    QCOMPARE(marked.pixelColor(5 * pitch + 2, 5), view->grab().toImage().pixelColor(5 * pitch + 2, 5));

    // Released on an image that is still selected: nothing moves.
    table.select({1, 5});
    // Image 1 is dragged along with 5, so the target is itself one of the images that would be
    // moved.
    pointer.press(cell(1));
    pointer.move(cell(5), Qt::ControlModifier);
    pointer.release(cell(5), Qt::ControlModifier);
    QCOMPARE(table.stack()->count(), 0);
    // Released beside every thumbnail: nothing moves.
    pointer.press(cell(1));
    pointer.move(margin(6));
    pointer.release(margin(6));
    QCOMPARE(table.stack()->count(), 0);
}

void TestLightTable::otherInputTypesTakeNoDrags()
{
    LightTable table;
    // With the input type left as generated, fileDrops() has such a file accepted and
    // dragRearranges() has the same kind of mouse drag move an image. Here both must be refused.
    table.project().config()->input()->setInputType(3);
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("a.jpg"));
    QDragEnterEvent enter(QPoint(70, 70), Qt::CopyAction, urlData({QUrl::fromLocalFile(image)}), Qt::LeftButton, {});
    QApplication::sendEvent(table.dock->scrollArea()->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    // The event does not own its mime data.
    delete enter.mimeData();
    Pointer pointer(table.view());
    pointer.press(cell(1));
    pointer.move(cell(5));
    pointer.release(cell(5));
    QCOMPARE(table.stack()->count(), 0);
    // Still a click: the image under the release is the one selected.
    QCOMPARE(selectedIndices(table.project()), QList<int>{5});
}

void TestLightTable::removeByKeyboard_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("order");
    QTest::newRow("nothing selected") << QList<int>() << int(Qt::Key_Delete) << QString() << "0 1 2 3 4 5 6";
    // The text names the undo step, with the singular for one image. An empty text marks the rows
    // in which nothing may change.
    QTest::newRow("one image") << QList<int>{3} << int(Qt::Key_Delete) << "Remove Input Image"
                               << "0 1 2 4 5 6 7";
    QTest::newRow("three images") << QList<int>{1, 3, 5} << int(Qt::Key_Delete) << "Remove Input Images"
                                  << "0 2 4 6 7 8 9";
    QTest::newRow("backspace") << QList<int>{0, 1} << int(Qt::Key_Backspace) << "Remove Input Images"
                               << "2 3 4 5 6 7 8";
    QTest::newRow("other keys do nothing") << QList<int>{3} << int(Qt::Key_X) << QString() << "0 1 2 3 4 5 6";
}

void TestLightTable::removeByKeyboard()
{
    QFETCH(QList<int>, selection);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, order);
    LightTable table;
    table.select(selection);
    // The keys reach the dock from the grid's scroll area, which has the focus after a click.
    QTest::keyClick(table.dock->scrollArea(), Qt::Key(key));
    QCOMPARE(fileNames(table.project(), 7).join(QLatin1Char(' ')), order);
    if (text.isEmpty()) {
        QCOMPARE(table.stack()->count(), 0);
        return;
    }
    QCOMPARE(table.stack()->count(), 1);
    QCOMPARE(table.stack()->text(0), text);
    QCOMPARE(table.stack()->command(0)->childCount(), selection.size());
    table.stack()->undo();
    QCOMPARE(fileNames(table.project(), 7).join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5 6"));
}

void TestLightTable::fileDrops_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<int>("index");
    // The files are handed on sorted by name, not in the order in which they were dropped.
    QTest::newRow("images on a cell, sorted")
        << QStringList{QStringLiteral("b.png"), QStringLiteral("a.JPG")} << cell(3) << true
        << QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.png")} << 3;
    QTest::newRow("on a margin") << QStringList{QStringLiteral("a.tif")} << margin(4) << true
                                 << QStringList{QStringLiteral("a.tif")} << 4;
    QTest::newRow("below the grid") << QStringList{QStringLiteral("a.jpg")} << below(200) << true
                                    << QStringList{QStringLiteral("a.jpg")} << -1;
    // The first file alone decides whether the drag is accepted. The others are filtered
    // afterwards, so notes.txt is left out of the list.
    QTest::newRow("image first, then a text file")
        << QStringList{QStringLiteral("b.JPG"), QStringLiteral("notes.txt"), QStringLiteral("a.png")} << cell(1) << true
        << QStringList{QStringLiteral("a.png"), QStringLiteral("b.JPG")} << 1;
    QTest::newRow("image first, then an address")
        << QStringList{QStringLiteral("b.jpg"), QStringLiteral("http://example.com/c.jpg")} << cell(1) << true
        << QStringList{QStringLiteral("b.jpg")} << 1;
    // In refused rows the last two values only fill the columns: the test returns before it uses
    // them.
    QTest::newRow("text file first") << QStringList{QStringLiteral("notes.txt"), QStringLiteral("a.jpg")} << cell(1)
                                     << false << QStringList() << 0;
    QTest::newRow("no suffix") << QStringList{QStringLiteral("jpg")} << cell(1) << false << QStringList() << 0;
    QTest::newRow("address first") << QStringList{QStringLiteral("http://example.com/a.jpg")} << cell(1) << false
                                   << QStringList() << 0;
}

void TestLightTable::fileDrops()
{
    QFETCH(QStringList, dropped);
    QFETCH(QPoint, pos);
    QFETCH(bool, accepted);
    QFETCH(QStringList, handed);
    QFETCH(int, index);
    LightTable table;
    QTemporaryDir dir;
    QList<QUrl> urls;
    // The files are only named and not created, so acceptance rests on the name.
    for (const QString &name : dropped)
        urls.append(name.contains(QLatin1String("://")) ? QUrl(name) : QUrl::fromLocalFile(dir.filePath(name)));
    QSignalSpy spy(table.dock, &DockWidgetLightTable::signalImagesDropped);
    QWidget *viewport = table.dock->scrollArea()->viewport();
    // The rows give positions in the grid, but the events go to the viewport, so they are mapped
    // to it.
    const QPoint at = table.view()->mapTo(viewport, pos);
    std::unique_ptr<QMimeData> data(urlData(urls));

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted)
        return;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    // Both copy and move were offered. The drop must report a copy, because a source that is told
    // of a move may delete its files.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(spy.size(), 1);
    QStringList expected;
    for (const QString &name : handed)
        expected.append(dir.filePath(name));
    QCOMPARE(spy.at(0).at(0).toStringList(), expected);
    QCOMPARE(spy.at(0).at(1).toInt(), index);
}

// The selector is shown only where several states have several rows each. States of one row are
// stacked in the grid instead, and a single state leaves nothing to choose.
void TestLightTable::stateLayouts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("states");
    QTest::addColumn<bool>("selector");
    QTest::addColumn<bool>("statesAsRows");
    QTest::newRow("one row, three states") << 1 << 3 << false << true;
    QTest::newRow("two rows, three states") << 2 << 3 << true << false;
    QTest::newRow("two rows, one state") << 2 << 1 << false << false;
}

void TestLightTable::stateLayouts()
{
    QFETCH(int, rows);
    QFETCH(int, states);
    QFETCH(bool, selector);
    QFETCH(bool, statesAsRows);
    LightTable table(4, rows, states);
    QComboBox *box = table.dock->stateSelector();
    QCOMPARE(box->isVisible(), selector);
    QCOMPARE(table.dock->stateLabel()->isVisible(), selector);
    QCOMPARE(table.view()->showStates(), statesAsRows);
    QCOMPARE(table.view()->height(), 140 * (statesAsRows ? states : rows));
    QCOMPARE(box->count(), states);
    QCOMPARE(box->itemText(states - 1), QStringLiteral("State %1").arg(states - 1));
    QCOMPARE(box->itemData(states - 1).toInt(), states - 1);
    // The last state's images in the last grid row, or the first row of the chosen state.
    box->setCurrentIndex(states - 1);
    const WzObjectImageSPtr shown =
        table.view()->imageAtPosition(cell(0).x(), cell(0, statesAsRows ? states - 1 : 0).y(), false);
    // The list holds all images of one state before those of the next: with 4 columns, 2 rows and
    // state 2 the first index is 4 * 2 * 2 = 16.
    QCOMPARE(table.project().imageIndex(shown), 4 * rows * (states - 1));
}

void TestLightTable::statesShrinkKeepsAValidState()
{
    LightTable table(4, 2, 4);
    table.dock->stateSelector()->setCurrentIndex(3);
    QCOMPARE(table.view()->viewState(), 3);
    // State 3 no longer exists after these two calls, and the dock follows them without a call of
    // updateLightTable().
    table.project().config()->input()->setStates(2);
    table.project().setDimensions(4, 2, 2, 1);
    QCOMPARE(table.dock->stateSelector()->count(), 2);
    // The choice falls back to the first state, not to the last one that is left.
    QCOMPARE(table.dock->stateSelector()->currentIndex(), 0);
    QCOMPARE(table.view()->viewState(), 0);
    // A chosen state that still exists survives the rebuild.
    table.dock->stateSelector()->setCurrentIndex(1);
    table.dock->updateLightTable();
    QCOMPARE(table.view()->viewState(), 1);
}

void TestLightTable::modelModeSwapsTheGrid()
{
    // Two rows and three states, so that the selector is visible in the grid layout; with one row
    // it would be hidden in both modes.
    LightTable table(4, 2, 3);
    table.project().config()->input()->setInputType(4);
    table.dock->updateLightTable();
    QVERIFY(table.dock->modelPanel()->isVisible());
    for (QWidget *hidden :
         {static_cast<QWidget *>(table.dock->scrollArea()), table.dock->sizeTools(),
          static_cast<QWidget *>(table.dock->stateSelector()), static_cast<QWidget *>(table.dock->stateLabel())})
        QVERIFY(!hidden->isVisible());
    table.project().config()->input()->setInputType(0);
    table.dock->updateLightTable();
    QVERIFY(!table.dock->modelPanel()->isVisible());
    QVERIFY(table.dock->scrollArea()->isVisible());
    QVERIFY(table.dock->sizeTools()->isVisible());
    QVERIFY(table.dock->stateSelector()->isVisible());
}

void TestLightTable::cellSizeIsKept()
{
    auto controller = makeController(12, 1);
    {
        // The dock has a block of its own so that it is gone before its setting is read.
        DockWidgetLightTable dock(controller);
        QCOMPARE(dock.view()->cellSize(), 120);
        dock.sizeSlider()->setValue(200);
    }
    QCOMPARE(QSettings().value("lighttable/cellsize").toInt(), 200);
    {
        DockWidgetLightTable dock(controller);
        QCOMPARE(dock.view()->cellSize(), 200);
    }
    // A stored size out of range: the slider shows it clamped, the grid uses it as stored
    // until the slider moves, and the slider's value is what is kept.
    QSettings().setValue("lighttable/cellsize", 500);
    {
        DockWidgetLightTable dock(controller);
        QCOMPARE(dock.sizeSlider()->value(), 200);
        QCOMPARE(dock.view()->cellSize(), 500);
    }
    // The dock has stored the slider's 200 over the 500, although the slider was not moved.
    QCOMPARE(QSettings().value("lighttable/cellsize").toInt(), 200);
}

void TestLightTable::selectAllAndDeselect()
{
    LightTable table(4, 2);
    table.dock->slotSelectAll();
    QCOMPARE(table.project().selectedImages().size(), 8);
    table.dock->slotDeselect();
    QVERIFY(table.project().selectedImages().isEmpty());
    QCOMPARE(table.stack()->count(), 0);
}

namespace {

// Photographs of a turning box, one per 30 degrees, a row lower from the thirteenth on.
QString writeTurningBox(const QTemporaryDir &dir, int i)
{
    QImage photo(600, 400, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(230, 232, 236));
    sky.setColorAt(1, QColor(150, 155, 165));
    painter.fillRect(photo.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Twelve steps make a full turn, so image 12 has the angle of image 0 again.
    const double angle = (i % 12) * 30.0 * M_PI / 180.0;
    // Widths of the two visible faces, each 200 when seen straight on. At 30 degrees they are
    // about 173 and 100, and the pair is centred on x = 300.
    const double front = std::abs(std::cos(angle)) * 200, side = std::abs(std::sin(angle)) * 200;
    // At either height the middle of the photograph, (300, 200), lies on the box, which the colour
    // check in repaintsWhileThumbnailsAreMade() depends on.
    const double top = i < 12 ? 120 : 150;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 60, 40));
    painter.drawRect(QRectF(300 - (front + side) / 2, top, front, 200));
    painter.setBrush(QColor(140, 40, 30));
    painter.drawRect(QRectF(300 - (front + side) / 2 + front, top, side, 200));
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), 40));
    painter.drawText(QRect(0, 330, 600, 60), Qt::AlignCenter, QString::number(i));
    painter.end();
    const QString file = dir.filePath(QStringLiteral("box_%1.png").arg(i, 2, 10, QLatin1Char('0')));
    photo.save(file);
    return file;
}

} // namespace

// The grid copies each thumbnail under its image's lock while the workers write them.
void TestLightTable::repaintsWhileThumbnailsAreMade()
{
    QTemporaryDir dir;
    auto controller = makeController(12, 1);
    WzObjectProjectSPtr project = controller->project();
    for (int i = 0; i < 12; ++i)
        project->imageAt(i)->setFileName(writeTurningBox(dir, i));
    ImagesThumbnailView view(project);
    QImage canvas(view.size(), QImage::Format_RGB32);
    // Does not wait for the thumbnails, so the passes that follow paint while the workers may
    // still be writing them.
    project->loadThumbnails(WzProgressSPtr());
    for (int pass = 0; pass < 20; ++pass) {
        canvas.fill(Qt::white);
        view.render(&canvas);
        QCoreApplication::processEvents();
    }
    // Only from here on is each thumbnail sure to be finished. The passes before it may paint any
    // mixture of cells, so they compare no pixels.
    project->waitForThumbnails();
    canvas.fill(Qt::white);
    view.render(&canvas);
    // Every cell shows its box: red in the middle of the thumbnail.
    for (int i = 0; i < 12; ++i) {
        const QColor middle = canvas.pixelColor(i * pitch + 70, 70);
        // The faces have red 200 against green 60 and red 140 against green 40, so both pass. In
        // the grey sky the two are nearly equal, and a cell without its box fails.
        QVERIFY2(middle.red() > 2 * middle.green(), qPrintable(QString::number(i)));
    }
}

// The light table on two rows of photographs, two images selected and a drag on its way.
void TestLightTable::screenshot()
{
    QTemporaryDir dir;
    LightTable table(12, 2);
    table.window->resize(1400, 420);
    WzObjectProject &project = table.project();
    for (int i = 0; i < 24; ++i)
        project.imageAt(i)->setFileName(writeTurningBox(dir, i));
    project.loadThumbnails(WzProgressSPtr());
    project.waitForThumbnails();
    QVERIFY(!project.imageAt(23)->thumbnail().isNull());
    // Cell size 90 makes the pitch 110, so 12 columns take 1320 of the window's 1400 pixels. The
    // pointer positions use 110 in place of the constant.
    table.dock->sizeSlider()->setValue(90);
    table.select({4, 5});
    Pointer pointer(table.view());
    pointer.press(QPoint(4 * 110 + 55, 55));
    pointer.move(QPoint(8 * 110 + 80, 55));
    QCoreApplication::processEvents();
    // Grabbed while the button is still down, as the drop marker belongs to a running drag.
    const QImage shot = table.dock->grab().toImage();
    pointer.release(QPoint(8 * 110 + 80, 55));
    QCOMPARE(table.stack()->text(0), QStringLiteral("Rearrange Input Images"));
    // Without the variable no picture is written, but the drag at this cell size is still checked.
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QStringLiteral("/lighttable.png")));
}

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestLightTable)
#include "tst_lighttable.moc"
