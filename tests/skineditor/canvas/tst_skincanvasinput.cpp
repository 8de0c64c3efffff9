// Editing on the skin editor canvas through scripted mouse and key events: moving with
// snapping to the grid and to guides, resizing by the handles within their limits,
// selecting by click and rubber band, drawing with the tools, panning and the keys.
// Every committed drag is one undo step that undo takes back exactly.

#include "canvastesting.h"

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/canvas/skineditor2.h"

#include <QSignalSpy>
#include <QTest>

using Rect = SkinElementRectangle;

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);
const QColor Blue(0, 0, 255);

// Lets a test write the expected selection from typed pointers. SkinElementSPtr(e) converts each
// argument to the base pointer, and because two QLists are equal only with the same items in the
// same order, comparing the result with model->selection checks the order of selection too.
template <typename... Elements>
QList<SkinElementSPtr> elements(const Elements &...e)
{
    return {SkinElementSPtr(e)...};
}

// The canvas in a shown window, with the controller whose undo stack records the edits.
struct Canvas
{
    // The grid is turned off in the model before the canvas updates itself from it, so a test that
    // wants a grid sets gridSize and snapToGrid on the canvas after construction. The window is
    // shown and exposed before the first scripted event.
    explicit Canvas(const SkinModel2SPtr &model)
        : model(model)
        , canvas(controller, model, &window)
    {
        silenceUndoLog();
        model->grid = 0;
        canvas.slotUpdateEditor();
        window.resize(700, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&canvas, button, mods, p);
    }
    // The event is built by hand because QTest::mouseMove takes neither modifiers nor held
    // buttons. A move has no button of its own, hence Qt::NoButton, while `buttons` says what is
    // held: the left button for a drag, none for hovering. sendEvent delivers at once, so the
    // canvas can be checked on the next line.
    void move(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(canvas.mapToGlobal(p)), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(&canvas, &event);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(&canvas, button, mods, p);
    }
    // A press, a move half way, a move to the end and the release there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        press(from, mods);
        // The half-way point is rounded to whole pixels: from (110, 110) to (120, 115) it is (115,
        // 113). The end result must not depend on this stop, so a drag that added up rounded steps
        // would show here.
        move((from + to) / 2, mods);
        move(to, mods);
        release(to, mods);
    }
    // Tests read both count() and index() of this stack. An undone command still counts until a
    // new one is pushed, so after an undo only index() 0 tells that nothing was added.
    QUndoStack &stack() { return *controller->undoStack(); }

    // The order of these members matters: they are built from top to bottom, the controller needs
    // the model, and the canvas needs the controller and the window. Destruction runs the other
    // way, so the canvas leaves its parent window before that window would delete it as a child.
    SkinModel2SPtr model;
    QWidget window;
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    SkinEditor2 canvas;
};

// Position and size as the element reports them, cut to whole pixels, so 102.4 reads as 102. A
// border is not part of the size. Tests that care about fractions or percent values compare
// storedWidth() instead.
QRect geometry(const SkinElementSPtr &e)
{
    return QRect(int(e->canvasX()), int(e->canvasY()), int(e->width()), int(e->height()));
}

} // namespace

// Tests of mouse and key handling, run by Qt Test in the order of the slots. A slot with a _data
// partner runs once for each row of that table. The test functions build their own model and
// Canvas, so no selection, undo stack or tool carries over from one run to the next.
class TestSkinCanvasInput : public QObject
{
    Q_OBJECT

private slots:
    void snapPointToGrid_data();
    void snapPointToGrid();
    void guideSnappingWhileMoving_data();
    void guideSnappingWhileMoving();
    void moveDragIsOneUndoStep();
    void moveDragFollowsTheSelectionAndShift();
    void handlesUnderThePoint_data();
    void handlesUnderThePoint();
    void resizeDrag_data();
    void resizeDrag();
    void borderedRectangleResizesFromItsCornerMarks_data();
    void borderedRectangleResizesFromItsCornerMarks();
    void resizeKeepsPercentWidths();
    void scrollAreaClipsTheHandles();
    void rubberBandSelectsBreadthFirst();
    void clickSelection();
    void toolsCreateElements_data();
    void toolsCreateElements();
    void keysActOnTheSelection();
    void spacePans();
    void doubleClicks();
};

// The rows fix the rounding rule, and that Ctrl inverts the snapToGrid setting rather than only
// switching it off.
void TestSkinCanvasInput::snapPointToGrid_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<bool>("snapping");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("nearest") << 10 << true << false << QPoint(14, 26) << QPoint(10, 30);
    // 15 lies exactly between 10 and 20 and must give 10, unlike the usual rounding of halves
    // upwards.
    QTest::newRow("half goes down") << 10 << true << false << QPoint(15, 15) << QPoint(10, 10);
    // -7 is nearer to -10 than to 0 and still becomes 0, so negative coordinates do not mirror the
    // positive ones.
    QTest::newRow("negative toward zero") << 10 << true << false << QPoint(-7, 3) << QPoint(0, 0);
    QTest::newRow("ctrl turns it off") << 10 << true << true << QPoint(14, 26) << QPoint(14, 26);
    QTest::newRow("ctrl turns it on") << 10 << false << true << QPoint(14, 26) << QPoint(10, 30);
    QTest::newRow("off") << 10 << false << false << QPoint(14, 26) << QPoint(14, 26);
    // A grid of 0 means no grid: the point comes back unchanged although snapping is on.
    QTest::newRow("no grid") << 0 << true << false << QPoint(14, 26) << QPoint(14, 26);
}

void TestSkinCanvasInput::snapPointToGrid()
{
    QFETCH(int, grid);
    QFETCH(bool, snapping);
    QFETCH(bool, ctrl);
    QFETCH(QPoint, point);
    QFETCH(QPoint, expected);
    Canvas c(SkinModel2::create());
    c.canvas.gridSize = grid;
    c.canvas.snapToGrid = snapping;
    // The function is called directly, without mouse events, so a failure here points at the
    // rounding and not at the drag code that the other tests go through.
    QCOMPARE(c.canvas.snapPointToGrid(point, ctrl), expected);
}

void TestSkinCanvasInput::guideSnappingWhileMoving_data()
{
    // A 40 x 40 box at (10, 380) is dragged right by `by`; targets stand below the
    // canvas's horizontal centre so that only their vertical guides matter.
    QTest::addColumn<QList<int>>("targetLefts");
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("expectedLeft");
    QTest::addColumn<int>("shownGuides");
    // The left edge would come to 10 + 83 = 93, which is 7 from the target's left edge at 100, so
    // the box is pulled there.
    QTest::newRow("within 10 snaps") << QList<int>{100} << 83 << 100 << 1;
    // 10 + 75 = 85 is 15 from 100: near enough to show the guide but too far to be pulled, so the
    // box stays at 85.
    QTest::newRow("within 20 shows only") << QList<int>{100} << 75 << 85 << 1;
    // At 60 the left edge is 40 away from the target. The right edge then stands exactly at 100,
    // and still no guide is expected.
    QTest::newRow("far") << QList<int>{100} << 50 << 60 << 0;
    // From 98 the target at 100 is nearer, yet the box goes to 104. Both guides lie within range
    // and both are shown, but the later element decides the position.
    QTest::newRow("the later element wins") << QList<int>{100, 104} << 88 << 104 << 2;
    // From 313 the target at 315 is only 2 away, but the box goes to 320, the middle of the
    // 640-pixel-wide canvas. The centre takes precedence over elements, and only one guide is
    // shown.
    QTest::newRow("the canvas centre wins") << QList<int>{315} << 303 << 320 << 1;
}

void TestSkinCanvasInput::guideSnappingWhileMoving()
{
    QFETCH(QList<int>, targetLefts);
    QFETCH(int, by);
    QFETCH(int, expectedLeft);
    QFETCH(int, shownGuides);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(10, 380, 40, 40), Red);
    // The targets are added in list order, which is what the row with two targets relies on. Their
    // top at 440 is 60 below the top of the box.
    for (int left : targetLefts)
        filledRect(model, QStringLiteral("Target"), QRect(left, 440, 30, 30), Green);
    Canvas c(model);
    c.canvas.snapToGuides = true;
    c.press(QPoint(20, 390));
    c.move(QPoint(20 + by, 390));
    // The position and the guides are read while the button is still down, because the release
    // clears guideHits. The same position must then hold after the release.
    QCOMPARE(int(box->canvasX()), expectedLeft);
    QCOMPARE(c.canvas.guideHits.size(), shownGuides);
    c.release(QPoint(20 + by, 390));
    QCOMPARE(geometry(box), QRect(expectedLeft, 380, 40, 40));
    QVERIFY(c.canvas.guideHits.isEmpty());

    // Ctrl held while dragging inverts the snapping.
    c.press(QPoint(expectedLeft + 10, 390));
    // In the first row the box moves from 100 to 103, well within the snapping distance of the
    // guide at 100. Without Ctrl it would be pulled back, so an offset of exactly 3 shows that
    // snapping was off.
    c.move(QPoint(expectedLeft + 13, 390), Qt::ControlModifier);
    c.release(QPoint(expectedLeft + 13, 390), Qt::ControlModifier);
    QCOMPARE(int(box->canvasX()), expectedLeft + 3);
}

// Follows one drag through its stages: the element moves live with the pointer, the undo stack
// stays empty until the release, and the release adds a single command however many moves came
// before.
void TestSkinCanvasInput::moveDragIsOneUndoStep()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(100, 100, 50, 50), Red);
    Canvas c(model);
    c.canvas.gridSize = 10;
    c.canvas.snapToGrid = true;
    c.press(QPoint(110, 110));
    QCOMPARE(model->selection, elements(box));
    c.move(QPoint(134, 117));
    // The pointer went (24, 7), which puts the corner at (124, 107), and the grid of 10 makes that
    // (120, 110).
    QCOMPARE(geometry(box), QRect(120, 110, 50, 50)); // live, on the grid
    c.move(QPoint(146, 127));
    // Measured from the press, the movement is (36, 17), giving (136, 117) and on the grid (140,
    // 120).
    QCOMPARE(geometry(box), QRect(140, 120, 50, 50));
    QCOMPARE(c.stack().count(), 0);
    c.release(QPoint(146, 127));
    QCOMPARE(geometry(box), QRect(140, 120, 50, 50));
    QCOMPARE(c.stack().count(), 1);
    c.stack().undo();
    QCOMPARE(geometry(box), QRect(100, 100, 50, 50));

    // Back at the press point nothing is sent, and what the grid moved on the way
    // goes back.
    box->setCanvasX(103);
    c.press(QPoint(113, 110));
    c.move(QPoint(127, 110));
    c.move(QPoint(113, 110));
    // No movement leaves 103, which the grid still turns into 100 while the drag lasts. Only the
    // release puts 103 back.
    QCOMPARE(geometry(box), QRect(100, 100, 50, 50));
    c.release(QPoint(113, 110));
    // The undone command from the first drag is still on the stack, so count() would be 1 either
    // way. index() 0 proves that this drag pushed nothing.
    QCOMPARE(c.stack().index(), 0);
    QCOMPARE(geometry(box), QRect(103, 100, 50, 50));
}

void TestSkinCanvasInput::moveDragFollowsTheSelectionAndShift()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto a = filledRect(model, QStringLiteral("A"), QRect(100, 100, 50, 50), Red);
    const auto b = filledRect(model, QStringLiteral("B"), QRect(300, 100, 50, 50), Green);
    const auto locked = filledRect(model, QStringLiteral("Locked"), QRect(100, 300, 50, 50), Blue);
    locked->guiLock = true;
    Canvas c(model);

    // An unselected element moves alone; a selected one takes the selection along.
    model->selectElement(b);
    // The press lands on the unselected element, which replaces b as the selection and alone moves
    // by (10, 5).
    c.drag(QPoint(110, 110), QPoint(120, 115));
    QCOMPARE(geometry(a).topLeft(), QPoint(110, 105));
    QCOMPARE(geometry(b).topLeft(), QPoint(300, 100));
    QCOMPARE(model->selection, elements(a));
    // selectElement adds to the selection, so now both elements are selected and the next drag
    // moves both by (10, 20).
    model->selectElement(b);
    c.drag(QPoint(120, 115), QPoint(130, 135));
    QCOMPARE(geometry(a).topLeft(), QPoint(120, 125));
    QCOMPARE(geometry(b).topLeft(), QPoint(310, 120));
    QCOMPARE(c.stack().count(), 2);

    // Shift keeps to the axis of the larger movement.
    c.drag(QPoint(130, 135), QPoint(133, 175), Qt::ShiftModifier);
    // The movement was (3, 40): the larger part is vertical, so x stays as it was and both
    // elements go down by 40.
    QCOMPARE(geometry(a).topLeft(), QPoint(120, 165));
    QCOMPARE(geometry(b).topLeft(), QPoint(310, 160));

    // A locked element is not moved: the press starts a rubber band instead.
    c.drag(QPoint(110, 310), QPoint(115, 315));
    QCOMPARE(geometry(locked).topLeft(), QPoint(100, 300));

    // The right button neither moves nor selects.
    model->deselectAll();
    // The selection was emptied just before, so the check at the end can tell whether a right
    // press on an element selects it.
    c.press(QPoint(320, 170), {}, Qt::RightButton);
    c.move(QPoint(340, 190), {}, Qt::RightButton);
    c.release(QPoint(340, 190), {}, Qt::RightButton);
    QCOMPARE(geometry(b).topLeft(), QPoint(310, 160));
    QVERIFY(model->selection.isEmpty());
}

// The rows mark out how far the handles reach. Outside the outline 9 pixels still hit and 10 miss;
// inside, along the sides, 3 pixels hit and 5 miss. Near the corners the marks reach further along
// the edge: 18 pixels from the corner still gives the corner, 25 gives the side.
void TestSkinCanvasInput::handlesUnderThePoint_data()
{
    // A 100 x 100 element at (100, 100).
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("cursor");
    QTest::newRow("inside") << QPoint(105, 150) << int(SkinEditor2::NoHandle) << int(Qt::ArrowCursor);
    QTest::newRow("left, outside") << QPoint(95, 150) << int(SkinEditor2::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("left, on the line") << QPoint(100, 150) << int(SkinEditor2::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("top left") << QPoint(95, 95) << int(SkinEditor2::TopLeft) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top right") << QPoint(205, 91) << int(SkinEditor2::TopRight) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom left") << QPoint(100, 200) << int(SkinEditor2::BottomLeft) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom right") << QPoint(209, 209) << int(SkinEditor2::BottomRight) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top") << QPoint(150, 92) << int(SkinEditor2::Top) << int(Qt::SizeVerCursor);
    QTest::newRow("right") << QPoint(200, 150) << int(SkinEditor2::Right) << int(Qt::SizeHorCursor);
    QTest::newRow("bottom") << QPoint(150, 205) << int(SkinEditor2::Bottom) << int(Qt::SizeVerCursor);
    // The bottom edge is at 200, so this point is 10 below it, one pixel beyond the farthest hit
    // in the bottom right row.
    QTest::newRow("too far out") << QPoint(150, 210) << int(SkinEditor2::NoHandle) << int(Qt::ArrowCursor);
    // The corner marks drawn inside the outline and the outline's inner edge resize too.
    QTest::newRow("top left mark") << QPoint(103, 115) << int(SkinEditor2::TopLeft) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top right mark") << QPoint(185, 102) << int(SkinEditor2::TopRight) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom left mark") << QPoint(118, 197) << int(SkinEditor2::BottomLeft) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom right mark") << QPoint(196, 196) << int(SkinEditor2::BottomRight) << int(Qt::SizeFDiagCursor);
    QTest::newRow("left, inner edge") << QPoint(103, 150) << int(SkinEditor2::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("bottom, inner edge") << QPoint(150, 197) << int(SkinEditor2::Bottom) << int(Qt::SizeVerCursor);
    // 25 pixels along the top edge the corner mark has ended, but 3 pixels below the line the
    // inner edge still counts, so the top handle answers instead of the corner.
    QTest::newRow("inside, past the marks") << QPoint(125, 103) << int(SkinEditor2::Top) << int(Qt::SizeVerCursor);
    QTest::newRow("inside, past the edge") << QPoint(106, 125) << int(SkinEditor2::NoHandle) << int(Qt::ArrowCursor);
}

// Checks one point in three ways that must agree: the static handleAt, the cursor while hovering,
// and what a press there starts.
void TestSkinCanvasInput::handlesUnderThePoint()
{
    QFETCH(QPoint, point);
    QFETCH(int, handle);
    QFETCH(int, cursor);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(100, 100, 100, 100), Red);
    Canvas c(model);
    QCOMPARE(SkinEditor2::handleAt(*box, point), handle);
    model->setActiveElement(box);
    model->selectElement(box);
    // Starts from a cursor that no row expects. Otherwise the arrow rows would pass even if the
    // hover never set a cursor.
    c.canvas.setCursor(Qt::WaitCursor);
    c.move(point, {}, Qt::NoButton);
    QCOMPARE(int(c.canvas.cursor().shape()), cursor);
    c.press(point);
    QCOMPARE(c.canvas.resizing, handle != SkinEditor2::NoHandle);
    // A press off the handles moves the element only if it lands on it. The row "too far out" is
    // neither on a handle nor inside, so both flags stay false.
    QCOMPARE(c.canvas.moving, handle == SkinEditor2::NoHandle && box->rect().contains(point));
    c.release(point);
}

// The expected delta is what the canvas works out for the active element: dx and dy shift the
// corner, dw and dh change the size. Dragging a left or top handle changes both together so that
// the opposite edge stays in place.
void TestSkinCanvasInput::resizeDrag_data()
{
    // A 100 x 50 element at (100, 100), dragged from a point on a handle.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QList<int>>("delta"); // dx, dy, dw, dh
    QTest::addColumn<QRect>("result");
    const int none = Qt::NoModifier;
    QTest::newRow("bottom right") << QPoint(200, 150) << QPoint(30, 10) << none << false << 0
                                  << QList<int>{0, 0, 30, 10} << QRect(100, 100, 130, 60);
    // A movement of -200 is cut to -90 and -40, because neither side may become smaller than 10.
    QTest::newRow("bottom right to the limit") << QPoint(200, 150) << QPoint(-200, -200) << none << false << 0
                                               << QList<int>{0, 0, -90, -40} << QRect(100, 100, 10, 10);
    // The 2:1 shape ties the height to the width, so a dw of -90 gives a dh of -45. That alone
    // would leave a height of 5, and the element itself still stops at 10, which is why delta and
    // result differ.
    QTest::newRow("bottom right, aspect by shift")
        << QPoint(200, 150) << QPoint(-200, -200) << int(Qt::ShiftModifier) << false << 0 << QList<int>{0, 0, -90, -45}
        << QRect(100, 100, 10, 10);
    // The width leads: 40 wider means 20 higher at 2:1, and the pointer's own 3 pixels downwards
    // are ignored.
    QTest::newRow("bottom right, aspect lock") << QPoint(200, 150) << QPoint(40, 3) << none << true << 0
                                               << QList<int>{0, 0, 40, 20} << QRect(100, 100, 140, 70);
    // Moving the left edge by 20 leaves a width of 80. The square needs a height of 80 too, so the
    // top goes up by 30, against the pointer's movement of 33 down.
    QTest::newRow("top left, square") << QPoint(100, 100) << QPoint(20, 33) << int(Qt::AltModifier) << false << 0
                                      << QList<int>{20, -30, -20, 30} << QRect(120, 70, 80, 80);
    // The width stops at 10 and the square follows with a height of 10. The corner moves by (90,
    // 40), so the bottom right stays at (200, 150).
    QTest::newRow("top left, square at the limit")
        << QPoint(100, 100) << QPoint(150, 0) << int(Qt::AltModifier) << false << 0 << QList<int>{90, 40, -90, -40}
        << QRect(190, 140, 10, 10);
    QTest::newRow("top right, aspect") << QPoint(200, 100) << QPoint(20, 0) << int(Qt::ShiftModifier) << false << 0
                                       << QList<int>{0, -10, 20, 10} << QRect(100, 90, 120, 60);
    // The width becomes 110, and the height grows by 60 to match it. The top edge stays, so the
    // square extends downwards.
    QTest::newRow("bottom left, square") << QPoint(100, 150) << QPoint(-10, 0) << int(Qt::AltModifier) << false << 0
                                         << QList<int>{-10, 0, 10, 60} << QRect(90, 100, 110, 110);
    // The press is 5 pixels outside the edge. The edge moves by the pointer's 30 from 100 to 130
    // and does not jump to the pointer; the vertical 17 has no effect on a side handle.
    QTest::newRow("left, from outside") << QPoint(95, 125) << QPoint(30, 17) << none << false << 0
                                        << QList<int>{30, 0, -30, 0} << QRect(130, 100, 70, 50);
    // The top edge would go to 86 and lands on the grid line at 90, so the height grows by 10 and
    // not by 14.
    QTest::newRow("top, on the grid") << QPoint(150, 100) << QPoint(3, -14) << none << false << 10
                                      << QList<int>{0, -10, 0, 10} << QRect(100, 90, 100, 60);
    QTest::newRow("top, ctrl leaves the grid") << QPoint(150, 100) << QPoint(3, -14) << int(Qt::ControlModifier)
                                               << false << 10 << QList<int>{0, -14, 0, 14} << QRect(100, 86, 100, 64);
    QTest::newRow("right to the limit") << QPoint(200, 125) << QPoint(-95, 0) << none << false << 0
                                        << QList<int>{0, 0, -90, 0} << QRect(100, 100, 10, 50);
}

// Resizes two selected elements through one handle. The active one gives the delta, both take it,
// and a single undo must restore both.
void TestSkinCanvasInput::resizeDrag()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, by);
    QFETCH(int, modifiers);
    QFETCH(bool, keepAspect);
    QFETCH(int, grid);
    QFETCH(QList<int>, delta);
    QFETCH(QRect, result);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(100, 100, 100, 50), Red);
    const auto other = filledRect(model, QStringLiteral("Other"), QRect(300, 300, 40, 40), Green);
    model->selectElement(box);
    model->selectElement(other);
    // Made active last, after both are selected, because the press has to find the handles of this
    // element and its size sets the limits of the drag.
    model->setActiveElement(box);
    model->keepAspectRatio = keepAspect;
    Canvas c(model);
    c.canvas.gridSize = grid;
    c.canvas.snapToGrid = grid > 0;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    c.press(from, mods);
    QVERIFY(c.canvas.resizing);
    c.move(from + by, mods);
    // The outer parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into separate macro arguments.
    QCOMPARE((QList<int>{c.canvas.resizeDx, c.canvas.resizeDy, c.canvas.resizeDw, c.canvas.resizeDh}), delta);
    // Live on every selected element, each from its own rectangle.
    QCOMPARE(int(other->canvasX()), 300 + delta[0]);
    c.release(from + by, mods);
    QCOMPARE(c.stack().count(), 1);
    QCOMPARE(geometry(box), result);
    // Only the corner is compared. The second element is 40 x 40, so a dw of -90 from the first
    // has no room in it and its size cannot follow the delta.
    QCOMPARE(geometry(other).topLeft(), QPoint(300 + delta[0], 300 + delta[1]));
    c.stack().undo();
    QCOMPARE(geometry(box), QRect(100, 100, 100, 50));
    QCOMPARE(geometry(other), QRect(300, 300, 40, 40));
}

void TestSkinCanvasInput::borderedRectangleResizesFromItsCornerMarks_data()
{
    // A 200 x 100 rectangle at (100, 100) with a 10-pixel border: 220 x 120 outside. Each press
    // lands inside a corner mark, on the border; the drag goes 30 out sideways and 20 up or down.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QRect>("result");
    // The press is 8 pixels in from the outer corner, on the border. Going 30 left and 20 up moves
    // the corner to (70, 80) and grows the size without border from 200 x 100 to 230 x 120.
    QTest::newRow("top left") << QPoint(108, 108) << QPoint(-30, -20) << QRect(70, 80, 230, 120);
    QTest::newRow("top right") << QPoint(312, 108) << QPoint(30, -20) << QRect(100, 80, 230, 120);
    QTest::newRow("bottom left") << QPoint(108, 212) << QPoint(-30, 20) << QRect(70, 100, 230, 120);
    // The outer corner is at (320, 220), since the border adds 10 on both sides of the 200 x 100,
    // and the press is 8 pixels inside it. Marks placed by the size without the border would end
    // at (300, 200).
    QTest::newRow("bottom right") << QPoint(312, 212) << QPoint(30, 20) << QRect(100, 100, 230, 120);
}

void TestSkinCanvasInput::borderedRectangleResizesFromItsCornerMarks()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, by);
    QFETCH(QRect, result);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(100, 100, 200, 100), Red);
    // The border is added around the size: width and height stay 200 x 100, as the check after the
    // undo confirms.
    box->setBorderWidth(10);
    model->selectElement(box);
    model->setActiveElement(box);
    Canvas c(model);
    c.move(from, {}, Qt::NoButton);
    QVERIFY(c.canvas.cursor().shape() != Qt::ArrowCursor);
    c.drag(from, from + by);
    QCOMPARE(geometry(box), result);
    QCOMPARE(c.stack().count(), 1);
    c.stack().undo();
    QCOMPARE(geometry(box), QRect(100, 100, 200, 100));
}

// With a percent unit the stored number is a share of the parent's width, so a drag in pixels has
// to be turned back into percent without losing the unit.
void TestSkinCanvasInput::resizeKeepsPercentWidths()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto frame = placed<SkinElementContainer>(model, QStringLiteral("Frame"), QRect(0, 0, 400, 300));
    const auto half = filledRect(model, QStringLiteral("Half"), QRect(0, 0, 100, 50), Red, frame);
    // From here on the stored width counts as percent. 25 percent of the frame's 400 pixels is the
    // 100 that width() reports below.
    half->widthUnit = 1;
    half->setWidth(25);
    model->selectElement(half);
    model->setActiveElement(half);
    Canvas c(model);
    QCOMPARE(half->width(), 100.0f);
    c.press(QPoint(100, 25));
    c.move(QPoint(200, 25));
    // The right edge went from 100 to 200 pixels, and 200 of 400 is 50 percent. The stored value
    // follows live during the drag, not only on release.
    QCOMPARE(half->storedWidth(), 50.0f);
    c.release(QPoint(200, 25));
    QCOMPARE(half->storedWidth(), 50.0f);
    c.stack().undo();
    QCOMPARE(half->storedWidth(), 25.0f);

    // A drag back to where it began sends nothing, and a fractional size stays exact.
    half->setWidth(25.6f);
    c.press(QPoint(102, 25));
    c.move(QPoint(140, 25));
    c.move(QPoint(102, 25));
    c.release(QPoint(102, 25));
    QCOMPARE(c.stack().index(), 0);
    QCOMPARE(half->storedWidth(), 25.6f);
}

// A handle may only be used where the element is visible. The inner element sticks out of its
// scroll area, so its right edge is out of reach and its left edge is not.
void TestSkinCanvasInput::scrollAreaClipsTheHandles()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto scroller = placed<SkinElementScrollarea>(model, QStringLiteral("Scroller"), QRect(100, 100, 100, 100));
    const auto inner = filledRect(model, QStringLiteral("Inner"), QRect(50, 50, 100, 100), Red, scroller);
    model->selectElement(inner);
    model->setActiveElement(inner);
    Canvas c(model);
    // The points are taken from rect(), which gives the place on the canvas, and not from the
    // numbers above, which are relative to the scroll area.
    const QRect r = inner->rect();
    const QPoint outside(r.x() + r.width(), r.y() + 30); // the right edge, outside the scroll area
    // Guards the setup: if the point were inside the scroll area, the checks below would not test
    // the clipping.
    QVERIFY(!scroller->rect().contains(outside));
    c.move(outside, {}, Qt::NoButton);
    QCOMPARE(c.canvas.cursor().shape(), Qt::ArrowCursor);
    c.press(outside);
    QVERIFY(!c.canvas.resizing);
    c.release(outside);
    // The press outside landed on empty canvas, which clears the selection and the active element.
    // Both are needed again before the left edge has handles.
    model->selectElement(inner);
    model->setActiveElement(inner);
    const QPoint inside(r.x(), r.y() + 30); // the left edge past its corner mark, inside it
    c.move(inside, {}, Qt::NoButton);
    QCOMPARE(c.canvas.cursor().shape(), Qt::SizeHorCursor);
    c.press(inside);
    QVERIFY(c.canvas.resizing);
    c.release(inside);
}

// The band picks what it touches, not only what it encloses: it ends at (200, 200) while the group
// reaches to 300. Hidden and locked elements are left out although they lie in its way.
void TestSkinCanvasInput::rubberBandSelectsBreadthFirst()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto group = placed<SkinElementContainer>(model, QStringLiteral("Group"), QRect(100, 100, 200, 200));
    const auto inner = filledRect(model, QStringLiteral("Inner"), QRect(10, 10, 20, 20), Red, group);
    const auto later = filledRect(model, QStringLiteral("Later"), QRect(150, 150, 20, 20), Green);
    const auto hidden = filledRect(model, QStringLiteral("Hidden"), QRect(160, 160, 20, 20), Green);
    hidden->guiVisible = false;
    const auto locked = filledRect(model, QStringLiteral("Locked"), QRect(170, 170, 20, 20), Green);
    locked->guiLock = true;
    const auto far = filledRect(model, QStringLiteral("Far"), QRect(500, 400, 20, 20), Blue);
    Canvas c(model);
    QSignalSpy selectionChanged(&c.canvas, &SkinEditor2::signalSelectionChanged);

    c.drag(QPoint(50, 50), QPoint(200, 200));
    // Elements of the top level come before the children of the group, so "Later" stands ahead of
    // "Inner" although "Inner" belongs to the first element. The first one found becomes the
    // active element.
    QCOMPARE(model->selection, elements(group, later, inner));
    QCOMPARE(model->activeElement(), SkinElementSPtr(group));
    // The drag consists of two moves and a release, and the change is still announced just once.
    QCOMPARE(selectionChanged.size(), 1);

    // With Ctrl the band adds, and what it touched earlier in the drag stays.
    c.press(QPoint(490, 390), Qt::ControlModifier);
    c.move(QPoint(530, 430), Qt::ControlModifier);
    // The band has shrunk to end at (495, 395) and no longer reaches the element at (500, 400),
    // which the move before had touched.
    c.move(QPoint(495, 395), Qt::ControlModifier);
    c.release(QPoint(495, 395), Qt::ControlModifier);
    QCOMPARE(model->selection, elements(group, later, inner, far));

    // A band that touches nothing clears the selection and the active element.
    c.drag(QPoint(400, 10), QPoint(450, 40));
    QVERIFY(model->selection.isEmpty());
    QVERIFY(!model->activeElement());
}

void TestSkinCanvasInput::clickSelection()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto a = filledRect(model, QStringLiteral("A"), QRect(100, 100, 50, 50), Red);
    const auto b = filledRect(model, QStringLiteral("B"), QRect(300, 100, 50, 50), Green);
    const auto frame = placed<SkinElementContainer>(model, QStringLiteral("Frame"), QRect(100, 300, 100, 100));
    // Only the frame is locked, not its child, so the click on the child tests that the lock also
    // covers what is inside.
    frame->guiLock = true;
    filledRect(model, QStringLiteral("InLocked"), QRect(10, 10, 50, 50), Blue, frame);
    Canvas c(model);
    QSignalSpy selectionChanged(&c.canvas, &SkinEditor2::signalSelectionChanged);

    QTest::mouseClick(&c.canvas, Qt::LeftButton, {}, QPoint(110, 110));
    QCOMPARE(model->selection, elements(a));
    QCOMPARE(model->activeElement(), SkinElementSPtr(a));
    QTest::mouseClick(&c.canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(310, 110));
    QCOMPARE(model->selection, elements(a, b));
    // Adding with Ctrl leaves the active element as it was. Taking the active one out, as the next
    // click does, hands that role to the element that remains.
    QCOMPARE(model->activeElement(), SkinElementSPtr(a));
    QTest::mouseClick(&c.canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(110, 110));
    QCOMPARE(model->selection, elements(b));
    QCOMPARE(model->activeElement(), SkinElementSPtr(b));
    QTest::mouseClick(&c.canvas, Qt::LeftButton, {}, QPoint(110, 110));
    QCOMPARE(model->selection, elements(a));

    // Inside a locked element, and on empty canvas: nothing selected, no sound either.
    QTest::mouseClick(&c.canvas, Qt::LeftButton, {}, QPoint(120, 320));
    QVERIFY(model->selection.isEmpty());
    // The selection is filled again, and a sound is selected after it, so that the click on empty
    // canvas has something to clear in all three places.
    model->selectElement(a);
    model->setSelectedSound(SkinSoundSPtr::create(model));
    QTest::mouseClick(&c.canvas, Qt::LeftButton, {}, QPoint(600, 20));
    QVERIFY(model->selection.isEmpty());
    QVERIFY(!model->activeElement());
    QVERIFY(!model->selectedSound());
    // One signal for each of the six clicks: a alone, a and b, b alone, a again, nothing, and
    // nothing again after a had been selected anew.
    QCOMPARE(selectionChanged.size(), 6);
}

// `created` is the expected position and size. A plain click gives the tool's default size, a real
// drag gives the drawn one, and a width of 0 means that the size is not compared.
void TestSkinCanvasInput::toolsCreateElements_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QRect>("created");
    QTest::newRow("text click") << int(SkinEditor2::ToolText) << QPoint(50, 60) << QPoint(50, 60) << 0
                                << QRect(50, 60, 100, 20);
    QTest::newRow("seekbar click") << int(SkinEditor2::ToolSeekbar) << QPoint(50, 60) << QPoint(50, 60) << 0
                                   << QRect(50, 60, 250, 15);
    QTest::newRow("video click") << int(SkinEditor2::ToolVideo) << QPoint(50, 60) << QPoint(50, 60) << 0
                                 << QRect(50, 60, 160, 90);
    // 3 pixels each way is still a click, so the rectangle gets its default 100 x 20 instead of a
    // tiny drawn size.
    QTest::newRow("small drag is a click")
        << int(SkinEditor2::ToolRectangle) << QPoint(50, 60) << QPoint(53, 63) << 0 << QRect(50, 60, 100, 20);
    // Drawn up and to the left, so the release point becomes the corner. Both end pixels belong to
    // the element: 80 - 30 + 1 = 51.
    QTest::newRow("drawn") << int(SkinEditor2::ToolRectangle) << QPoint(80, 90) << QPoint(30, 40) << 0
                           << QRect(30, 40, 51, 51);
    // Both ends go to the grid, (50, 60) and (120, 90), and with both end pixels counted the size
    // is 120 - 50 + 1 = 71 by 90 - 60 + 1 = 31.
    QTest::newRow("drawn on the grid") << int(SkinEditor2::ToolRectangle) << QPoint(52, 58) << QPoint(118, 91) << 10
                                       << QRect(50, 60, 71, 31);
    // On the grid the default 100 x 20 comes out one pixel larger each way, the same extra end
    // pixel as in the drawn rows.
    QTest::newRow("click on the grid") << int(SkinEditor2::ToolText) << QPoint(52, 58) << QPoint(52, 58) << 10
                                       << QRect(50, 60, 101, 21);
    // This tool places and does not draw: the element goes where the button is released, (57, 64)
    // on the grid being (60, 60), and the press point plays no part.
    QTest::newRow("placed") << int(SkinEditor2::ToolHotspotTemplate) << QPoint(90, 90) << QPoint(57, 64) << 10
                            << QRect(60, 60, 0, 0);
}

void TestSkinCanvasInput::toolsCreateElements()
{
    QFETCH(int, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, grid);
    QFETCH(QRect, created);
    const SkinModel2SPtr model = SkinModel2::create();
    Canvas c(model);
    c.canvas.gridSize = grid;
    c.canvas.snapToGrid = grid > 0;
    // The tool is set before the press, since the press has to begin creating an element instead
    // of a selection or a rubber band.
    c.canvas.currentTool = SkinEditor2::ElementTool(tool);
    QSignalSpy reset(&c.canvas, &SkinEditor2::signalResetTool);
    c.press(from);
    c.move(to);
    c.release(to);
    // A tool is good for one element: the request to reset it comes once per use, along with one
    // undo step.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(c.stack().count(), 1);
    QCOMPARE(model->root()->children.size(), 1);
    const SkinElementSPtr element = model->root()->children.first();
    QCOMPARE(geometry(element).topLeft(), created.topLeft());
    if (created.width() > 0)
        QCOMPARE(geometry(element).size(), created.size());
}

void TestSkinCanvasInput::keysActOnTheSelection()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto a = filledRect(model, QStringLiteral("A"), QRect(100, 100, 50, 50), Red);
    model->selectElement(a);
    model->setActiveElement(a);
    Canvas c(model);
    c.canvas.setFocus();
    QSignalSpy focusTree(&c.canvas, &SkinEditor2::signalFocusTree);

    // An arrow key moves by 1 pixel, with Shift by 10. The moves here add up to (110, 100), then
    // (109, 99), then (109, 109).
    QTest::keyClick(&c.canvas, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(geometry(a).topLeft(), QPoint(110, 100));
    QCOMPARE(c.stack().count(), 1);
    QTest::keyClick(&c.canvas, Qt::Key_Up);
    QTest::keyClick(&c.canvas, Qt::Key_Left);
    QCOMPARE(geometry(a).topLeft(), QPoint(109, 99));
    QTest::keyClick(&c.canvas, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(geometry(a).topLeft(), QPoint(109, 109));
    // Tab would normally pass the focus on to another widget. The canvas handles it and emits a
    // signal instead, keeping the focus itself.
    QTest::keyClick(&c.canvas, Qt::Key_Tab);
    QCOMPARE(focusTree.size(), 1);
    QVERIFY(c.canvas.hasFocus());
    QTest::keyClick(&c.canvas, Qt::Key_Delete);
    QVERIFY(model->root()->children.isEmpty());
    // One undo step brings the deleted element back into the tree.
    c.stack().undo();
    QCOMPARE(model->root()->children.size(), 1);
}

void TestSkinCanvasInput::spacePans()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto a = filledRect(model, QStringLiteral("A"), QRect(100, 100, 50, 50), Red);
    Canvas c(model);
    QSignalSpy pans(&c.canvas, &SkinEditor2::signalRequestMoveCanvas);
    // Only pressed, not released, because panning lasts as long as the key is held.
    QTest::keyPress(&c.canvas, Qt::Key_Space);
    QCOMPARE(c.canvas.cursor().shape(), Qt::OpenHandCursor);
    // The press is on an element on purpose: with Space held it must neither select nor move it,
    // which the checks after the release confirm.
    c.press(QPoint(110, 110));
    QCOMPARE(c.canvas.cursor().shape(), Qt::ClosedHandCursor);
    c.move(QPoint(130, 105));
    c.move(QPoint(140, 120));
    c.release(QPoint(140, 120));
    QCOMPARE(pans.size(), 2);
    // The signal carries the previous point minus the new one, so the signs are opposite to the
    // pointer: 110 - 130 = -20 and 110 - 105 = 5.
    QCOMPARE(pans.at(0), (QVariantList{-20, 5}));
    // Counted from the last move and not from the press: 130 - 140 = -10 and 105 - 120 = -15.
    QCOMPARE(pans.at(1), (QVariantList{-10, -15}));
    // Releasing the button ends the pan but not the mode. The hand stays open until Space is
    // released too.
    QCOMPARE(c.canvas.cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(geometry(a).topLeft(), QPoint(100, 100));
    QVERIFY(model->selection.isEmpty());
    QTest::keyRelease(&c.canvas, Qt::Key_Space);
    QCOMPARE(c.canvas.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!c.canvas.spaceHeld);
}

void TestSkinCanvasInput::doubleClicks()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto label = placed<SkinElementText>(model, QStringLiteral("Label"), QRect(100, 100, 100, 40));
    const auto scroller = placed<SkinElementScrollarea>(model, QStringLiteral("Scroller"), QRect(300, 100, 100, 100));
    Canvas c(model);
    QSignalSpy editText(&c.canvas, &SkinEditor2::signalEditSkinElementText);

    // A text opens for editing, and the release still selects it.
    // Press, release, double click, release, as the window system sends them.
    const auto doubleClick = [&c](QPoint p) {
        c.press(p);
        c.release(p);
        // Sent by hand between two releases, so the canvas gets one press, one double click and no
        // extra press in between.
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(p), QPointF(c.canvas.mapToGlobal(p)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c.canvas, &event);
        c.release(p);
    };
    doubleClick(QPoint(110, 110));
    QCOMPARE(editText.size(), 1);
    QCOMPARE(model->selection, elements(label));

    doubleClick(QPoint(310, 110));
    // A scroll area opens instead of being selected: it becomes the expanded element, and the
    // selection ends up empty although the sequence starts with an ordinary click on it.
    QCOMPARE(model->expandedElement(), SkinElementSPtr(scroller));
    QVERIFY(model->selection.isEmpty());
    // The flag must be down again after the closing release, or it would outlast the double click
    // it belongs to.
    QVERIFY(!c.canvas.doubleClicked);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSkinCanvasInput)
#include "tst_skincanvasinput.moc"
