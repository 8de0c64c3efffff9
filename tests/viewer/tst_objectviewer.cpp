// The object viewer on a generated project: what the canvas shows, the edits its gestures make
// through the project controller, navigation, deferred loading and the fit zoom.
#include "viewertestsupport.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "project/wzcapturesequence.h"
#include "widgets/controls/wzswitchwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Points into the project's own configuration, so a node fetched once shows later edits and undo
// steps as well.
RtvConfigObjectCrop *cropNode(const WzObjectProjectSPtr &project)
{
    return project->config()->imageProcessing()->crop();
}

// Follows Qt's rules for mouse events: a move names no button but reports the one held, and a
// release reports none held any more. sendEvent() delivers directly, so the widget has handled the
// event when this returns.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// A shooting sequence that records what the viewer's buttons ask of it.
class RecordingCaptureSequence : public WzCaptureSequence
{
public:
    explicit RecordingCaptureSequence(bool camera)
        : camera(camera)
    {
    }
    bool hasCamera() const override { return camera; }
    // arg() prints the bool as 0 or 1, which the expected calls in captureButtons_data rely on.
    void takeShot(bool saveToRam) override { calls << QStringLiteral("shot toRam=%1").arg(saveToRam); }
    void toggleLiveView() override { calls << QStringLiteral("live view"); }

    bool camera;
    QStringList calls;
};

// Compares the whole tool tip and gives the first match, or null where there is none;
// captureButtons checks for null before it uses the buttons.
QToolButton *buttonWithTip(QWidget *parent, const QString &toolTip)
{
    const auto buttons = parent->findChildren<QToolButton *>();
    const auto found = std::find_if(buttons.cbegin(), buttons.cend(),
                                    [&toolTip](const QToolButton *button) { return button->toolTip() == toolTip; });
    return found == buttons.cend() ? nullptr : *found;
}

// Lends a widget to a main window for the length of a test function.
class CentralWidgetLoan
{
public:
    CentralWidgetLoan(QMainWindow &window, QWidget *widget)
        : m_window(window)
    {
        window.setCentralWidget(widget);
    }
    // setCentralWidget() makes the window the owner of the widget. Taking it back keeps the window
    // from deleting a viewer that the fixture's smart pointer deletes too. The loan has to be
    // declared after the window, so that it ends first.
    ~CentralWidgetLoan() { m_window.takeCentralWidget(); }

private:
    QMainWindow &m_window;
};

// Canvas position of an image pixel at zoom 1 with nothing scrolled and no offset.
QPoint at(int x, int y)
{
    // The 20 is the canvas margin, so image pixel (100, 100) lies at (120, 120). Tests call
    // zoom100() before they rely on this.
    return QPoint(20 + x, 20 + y);
}

// A left-button drag from one image pixel to another over a few moves, as a hand makes it.
void drag(QWidget *canvas, QPoint from, QPoint to)
{
    sendMouse(canvas, QEvent::MouseButtonPress, at(from.x(), from.y()));
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing puts the last move exactly on the target. From (124, 93) to
        // (204, 153) the moves go to (144, 108), (164, 123), (184, 138) and (204, 153), and the
        // release adds no distance.
        const QPoint p = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(at(p.x(), p.y())), canvas->mapToGlobal(QPointF(at(p.x(), p.y()))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    sendMouse(canvas, QEvent::MouseButtonRelease, at(to.x(), to.y()));
}

// A hotspot of the given kind, made in the hotspot list and picked there.
template <typename Hotspot>
QSharedPointer<Hotspot> pickedHotspot(ViewerFixture &f, const QString &id)
{
    auto hotspot = QSharedPointer<Hotspot>::create();
    hotspot->id = id;
    // Created through the controller as the program does it. Tests note the undo index after this
    // helper has returned, so that the creation does not count among the steps they check.
    f.controller->slotCreateObjectElement(QStringLiteral("Create Hotspot"), hotspot);
    f.project->setActiveObjectElement(hotspot);
    return hotspot;
}

// Looks at the first entry alone, which is enough as the test draws on a single photograph. No
// entry gives an empty list, so a deleted polygon can be compared like the others.
QList<QPolygon> polygonsOf(const WzObjectElementPolyHotspot &hotspot)
{
    return hotspot.polygons.empty() ? QList<QPolygon>() : hotspot.polygons.front()->polygons;
}

} // namespace

class TestObjectViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void canvasShowsImage();
    void thePhotographIsDecodedBesideTheWindow();
    void cropDrag_data();
    void cropDrag();
    void cropArrowKeys();
    void maskPolygon_data();
    void maskPolygon();
    void maskVertexRelease();
    void pointHotspotGestures();
    void pointHotspotResizedByItsCorner();
    void polygonHotspotGestures();
    void navigationWraps_data();
    void navigationWraps();
    void stepsWithinOneTickLoadOnce();
    void reorderShowsTheNewPhotograph_data();
    void reorderShowsTheNewPhotograph();
    void zoomFit_data();
    void zoomFit();
    void missingPhotographShowsItsPlaceholderWhole();
    void toolButtons();
    void hotspotToolsExplainPlacement_data();
    void hotspotToolsExplainPlacement();
    void captureButtons_data();
    void captureButtons();
};

void TestObjectViewer::init()
{
    // Qt Test calls this before each test function and each data row, so a setting such as
    // "capture/shoottoram" from one row does not reach the next.
    QSettings().clear();
}

// The photograph shown is decoded beside the window (one of a thousand compressed texts held the
// window for minutes as it was read): the view's load hands it over and returns, the photograph
// shows once it is read.
void TestObjectViewer::thePhotographIsDecodedBesideTheWindow()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    const QList<float> before = f.viewer->mainImagePosition();
    f.viewer->changeColumn(1);
    // Calls the timer's slot directly, so the load begins now and the checks below see the moment
    // between the start of the load and its end.
    f.viewer->slotTimer();
    QVERIFY(f.viewer->hasPendingLoad());
    // While the new photograph is being read, the old one stays: the viewer still reports the
    // position of the previous image.
    QCOMPARE(f.viewer->mainImagePosition(), before);
    QVERIFY(f.waitForImage(1, 0));
    // Project and viewer must agree on the image once it has been read.
    QCOMPARE(f.project->currentImage(), f.viewer->mainImage());
}

void TestObjectViewer::canvasShowsImage()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    // at() assumes zoom 1, so the zoom is set before a pixel is looked up.
    f.viewer->zoom100();
    QCOMPARE(f.frame()->zoom(), 1.0f);
    // The canvas draws the image from the margin on: a pixel well inside it has the cell's colour.
    const QImage shown = f.canvas()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(at(200, 150))).rgb(), ViewerFixture::cellColour(0, 0).rgb());
    QCOMPARE(f.project->currentImage(), f.viewer->mainImage());

    f.viewer->changeColumn(1);
    QVERIFY(f.waitForImage(1, 0));
    // Sampled near the image's corner this time; the colour of cell (1, 0) shows that the canvas
    // was repainted and not just the position changed.
    QCOMPARE(QColor(f.canvas()->grab().toImage().pixel(at(10, 10))).rgb(), ViewerFixture::cellColour(1, 0).rgb());
}

void TestObjectViewer::cropDrag_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QList<QPoint>>("path"); // press, moves..., release, in image pixels
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRect>("expected");
    // The crop's last pixel is (249, 189). Dragged to (279, 209) it gains 30 columns and 20 rows,
    // and the top left stays.
    QTest::newRow("bottom-right corner") << QRect(50, 40, 200, 150) << QList<QPoint>{{249, 189}, {265, 200}, {279, 209}}
                                         << int(Qt::NoModifier) << QRect(50, 40, 230, 170);
    // The bottom-right pixel (399, 299) is the anchor. The pointer at y = 90 makes the shorter
    // side, the height, 299 - 90 + 1 = 210, so the square starts at x = 400 - 210 = 190.
    QTest::newRow("alt makes a square") << QRect(100, 100, 300, 200) << QList<QPoint>{{100, 100}, {90, 90}}
                                        << int(Qt::AltModifier) << QRect(190, 90, 210, 210);
    // Alt squares by every corner, the shorter side following the pointer, higher or wider.
    QTest::newRow("alt on a wide crop's bottom right")
        << QRect(100, 50, 300, 200) << QList<QPoint>{{399, 249}, {420, 280}} << int(Qt::AltModifier)
        << QRect(100, 50, 231, 231);
    // The width is the shorter side here: 260 - 100 + 1 = 161. The bottom stays at row 249, so the
    // top goes to 250 - 161 = 89, wherever the pointer's own y is.
    QTest::newRow("alt on a high crop's top right") << QRect(100, 50, 100, 200) << QList<QPoint>{{199, 50}, {260, 40}}
                                                    << int(Qt::AltModifier) << QRect(100, 89, 161, 161);
    // The pointer asks for a width of 291, but above the fixed bottom row 219 there are just 220
    // rows. The square stops at 220 with its top at 0.
    QTest::newRow("alt on a high crop's top right stops at the top")
        << QRect(100, 20, 100, 200) << QList<QPoint>{{199, 20}, {390, 20}} << int(Qt::AltModifier)
        << QRect(100, 0, 220, 220);
    // The height follows the pointer: 250 - 50 + 1 = 201. The right edge stays at column 399,
    // which puts the left one at 400 - 201 = 199.
    QTest::newRow("alt on a wide crop's bottom left")
        << QRect(100, 50, 300, 150) << QList<QPoint>{{100, 199}, {60, 250}} << int(Qt::AltModifier)
        << QRect(199, 50, 201, 201);
    // The width follows the pointer: from 130 to the fixed right column 229 are 100 columns. The
    // height drops from 240 to 100 to match.
    QTest::newRow("alt on a high crop's bottom left")
        << QRect(150, 20, 80, 240) << QList<QPoint>{{150, 259}, {130, 280}} << int(Qt::AltModifier)
        << QRect(130, 20, 100, 100);
    // The pointer makes the crop 220 wide and 104 high; the width decides, and the proportion of 2
    // to 1 turns the height into 110.
    QTest::newRow("shift keeps proportions") << QRect(100, 100, 200, 100) << QList<QPoint>{{299, 199}, {319, 203}}
                                             << int(Qt::ShiftModifier) << QRect(100, 100, 220, 110);
    // Pressed halfway down the left edge, so just the left side moves. It stops at column 0
    // although the pointer goes to -30, and the width becomes 250.
    QTest::newRow("left edge stops at the border") << QRect(50, 40, 200, 150) << QList<QPoint>{{50, 114}, {-30, 114}}
                                                   << int(Qt::NoModifier) << QRect(0, 40, 250, 150);
    // At x = 80 the crop is 80 - 50 + 1 = 31 wide and accepted. At x = 65 it would be 16 wide,
    // which is refused, so the 31 of the move before stays.
    QTest::newRow("too narrow keeps the last larger")
        << QRect(50, 40, 200, 150) << QList<QPoint>{{249, 114}, {80, 114}, {65, 114}} << int(Qt::NoModifier)
        << QRect(50, 40, 31, 150);
    // Pressed inside the crop and away from its edges, the whole rectangle moves, here by -70.
    // Unlike a dragged edge it may leave the image, so x becomes -20 and the size is kept.
    QTest::newRow("moving passes the border") << QRect(50, 40, 200, 150) << QList<QPoint>{{150, 100}, {80, 100}}
                                              << int(Qt::NoModifier) << QRect(-20, 40, 200, 150);
}

void TestObjectViewer::cropDrag()
{
    QFETCH(QRect, crop);
    QFETCH(QList<QPoint>, path);
    QFETCH(int, modifiers);
    QFETCH(QRect, expected);
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    f.controller->slotModifyCropObject(
        QStringLiteral("Enable Crop"),
        new WzObjectCrop{true, crop.x(), crop.y(), crop.width(), crop.height(), 0, Qt::white, false}, CropEnable);
    // The handles belong to the crop tool, so it has to be on before the drag.
    f.viewer->setCurrentTool(CropTool);
    // Read after the crop was enabled, so that the drag is the next step on the stack.
    const int before = f.undoStack()->index();

    QWidget *canvas = f.canvas();
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The modifiers go with the press, the moves and the release, as when a key is held through
    // the whole drag.
    sendMouse(canvas, QEvent::MouseButtonPress, at(path.first().x(), path.first().y()), Qt::LeftButton, mods);
    for (const QPoint &p : path.mid(1))
        sendMouse(canvas, QEvent::MouseMove, at(p.x(), p.y()), Qt::LeftButton, mods);
    sendMouse(canvas, QEvent::MouseButtonRelease, at(path.last().x(), path.last().y()), Qt::LeftButton, mods);
    // However many moves the path has, the drag is one undo step.
    QCOMPARE(f.undoStack()->index(), before + 1);
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Modify Crop"));
    const RtvConfigObjectCrop *node = cropNode(f.project);
    // The project's configuration and the rectangle drawn on the canvas are checked separately, as
    // one could change without the other. The same holds after the undo below.
    QCOMPARE(QRect(node->xpos(), node->ypos(), node->width(), node->height()), expected);
    QCOMPARE(f.canvas()->cropRectangle(), expected);

    // A click on a handle without moving is no edit.
    sendMouse(canvas, QEvent::MouseButtonPress, at(expected.x(), expected.y()));
    sendMouse(canvas, QEvent::MouseButtonRelease, at(expected.x(), expected.y()));
    QCOMPARE(f.undoStack()->index(), before + 1);

    f.undoStack()->undo();
    QCOMPARE(QRect(node->xpos(), node->ypos(), node->width(), node->height()), crop);
    QCOMPARE(f.canvas()->cropRectangle(), crop);
}

void TestObjectViewer::cropArrowKeys()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.controller->slotModifyCropObject(QStringLiteral("Enable Crop"),
                                       new WzObjectCrop{true, 50, 40, 200, 150, 0, Qt::white, false}, CropEnable);
    f.viewer->setCurrentTool(CropTool);
    const int before = f.undoStack()->index();
    // Spies on the request itself, so the test sees the value of each key press and not just the
    // final position.
    QSignalSpy spy(f.viewer.get(), &WzObjectViewer::signalModifyCrop);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.canvas(), Qt::Key_Left);
    QCOMPARE(spy.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Arguments 1 and 2 are the crop's x and y. Three presses from 50 ask for 49, 48 and 47,
        // and y stays at 40.
        QCOMPARE(spy.at(i).at(1).toInt(), 49 - i);
        QCOMPARE(spy.at(i).at(2).toInt(), 40);
        QCOMPARE(spy.at(i).at(5).value<CropProperty>(), CropRectChanging);
    }
    QCOMPARE(cropNode(f.project)->xpos(), 47);
    // How many undo steps the key presses make is left open. setIndex() therefore goes back to the
    // noted index instead of counting undo() calls.
    QVERIFY(f.undoStack()->index() > before);
    f.undoStack()->setIndex(before);
    QCOMPARE(cropNode(f.project)->xpos(), 50);
    QCOMPARE(f.canvas()->cropRectangle().x(), 50);

    // In the crop tool a column step nudges the crop rectangle instead of turning the object.
    f.viewer->changeColumn(1);
    // The crop moves from 50 to 51 and the column box stays at 0, so the step was not used for
    // both.
    QCOMPARE(cropNode(f.project)->xpos(), 51);
    QCOMPARE(f.viewer->columnBox()->value(), 0);
}

void TestObjectViewer::maskPolygon_data()
{
    QTest::addColumn<QList<QPoint>>("clicks");
    QTest::addColumn<bool>("created");
    // The last click lands within 6 pixels of the first point and closes the polygon.
    QTest::newRow("triangle closed") << QList<QPoint>{{200, 100}, {150, 180}, {104, 97}} << true;
    // (106, 106) is 6 pixels off on each axis but about 8.5 in a straight line, so the limit
    // counts per axis.
    QTest::newRow("closed at 6 pixels") << QList<QPoint>{{200, 100}, {150, 180}, {106, 106}} << true;
    // The double-click and one more point make two vertices. The closing click then ends the
    // drawing without leaving a polygon behind.
    QTest::newRow("two points only") << QList<QPoint>{{200, 100}, {103, 100}} << false;
}

void TestObjectViewer::maskPolygon()
{
    QFETCH(QList<QPoint>, clicks);
    QFETCH(bool, created);
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    f.viewer->setCurrentTool(MasksTool);
    const int before = f.undoStack()->index();
    // The double-click starts the polygon and sets its first vertex at (100, 100), which is why
    // the rows list the later clicks alone.
    sendMouse(f.canvas(), QEvent::MouseButtonDblClick, at(100, 100));
    QVERIFY(f.canvas()->isDrawingPolygon());
    for (const QPoint &p : clicks)
        click(f.canvas(), at(p.x(), p.y()));
    // The drawing has to end in either case, also when the points did not make a polygon.
    QCOMPARE(f.canvas()->isDrawingPolygon(), false);
    QCOMPARE(f.project->elements().size(), created ? 1 : 0);
    // A polygon given up for lack of points must not leave an empty step on the undo stack.
    QCOMPARE(f.undoStack()->index(), before + (created ? 1 : 0));
    if (!created)
        return;
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Create Mask Polygon"));
    const auto mask = f.project->elements().first().objectCast<WzObjectElementMaskPoly>();
    QVERIFY(mask);
    // The closing click is no vertex of its own: three clicks after the double-click give three
    // vertices, not four.
    QCOMPARE(mask->polygon, QPolygon({{100, 100}, {200, 100}, {150, 180}}));
    // The new mask is picked right away, ready for editing.
    QCOMPARE(f.project->activeElement(), WzObjectElementSPtr(mask));
    QCOMPARE(f.canvas()->masks().size(), 1);

    // One undo takes the mask out of the project and off the canvas.
    f.undoStack()->undo();
    QVERIFY(f.project->elements().isEmpty());
    QVERIFY(f.canvas()->masks().isEmpty());
}

void TestObjectViewer::maskVertexRelease()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    // Vertices follow the mouse only while masks are on.
    f.controller->slotModifyMasks(QStringLiteral("Enable Masks"), new WzObjectMasks{true, 0, Qt::white}, MasksEnable);
    f.viewer->setCurrentTool(MasksTool);
    sendMouse(f.canvas(), QEvent::MouseButtonDblClick, at(100, 100));
    // The last click falls exactly on the first vertex and closes the triangle.
    for (const QPoint &p : {QPoint(200, 100), QPoint(150, 180), QPoint(100, 100)})
        click(f.canvas(), at(p.x(), p.y()));
    const auto mask = f.project->elements().first().objectCast<WzObjectElementMaskPoly>();
    click(f.canvas(), at(150, 120)); // selects the mask
    // The canvas must now offer this mask's vertices for dragging; the press on (200, 100) further
    // down depends on it.
    QCOMPARE(f.canvas()->currentPolygon(), mask->polygon);
    const int before = f.undoStack()->index();

    // Pressing and releasing a vertex without moving it records nothing.
    click(f.canvas(), at(200, 100));
    QCOMPARE(f.undoStack()->index(), before);

    // The drag goes through press, one move and release by hand. The vertex has to follow the
    // move, and the release then records the step.
    sendMouse(f.canvas(), QEvent::MouseButtonPress, at(200, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(230, 90)), f.canvas()->mapToGlobal(QPointF(at(230, 90))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.canvas(), &move);
    sendMouse(f.canvas(), QEvent::MouseButtonRelease, at(230, 90));
    QCOMPARE(f.undoStack()->index(), before + 1);
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Modify Mask Polygon"));
    // Vertex 1 is the one that was at (200, 100). Reading it from the mask shows that the
    // project's element changed, not just a copy on the canvas.
    QCOMPARE(mask->polygon.at(1), QPoint(230, 90));
    f.undoStack()->undo();
    QCOMPARE(mask->polygon.at(1), QPoint(200, 100));
}

// A point hotspot placed with a double-click, moved by a drag, and both taken back by undo.
void TestObjectViewer::pointHotspotGestures()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    const auto hotspot = pickedHotspot<WzObjectElementPointHotspot>(f, QStringLiteral("Handle"));
    // Picked, the hotspot brings its tool.
    QVERIFY(f.viewer->toolButton(PointHotspotTool)->isChecked());
    // Noted after the hotspot was made, so the stack counts the gestures from here.
    const int before = f.undoStack()->index();

    // With the hotspot picked, a double-click places it: the pixel clicked becomes its point on
    // this photograph.
    sendMouse(f.canvas(), QEvent::MouseButtonDblClick, at(120, 90));
    QCOMPARE(f.undoStack()->index(), before + 1);
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Place Point Hotspot"));
    QCOMPARE(hotspot->points.size(), 1);
    QCOMPARE(QPoint(hotspot->points.first().x, hotspot->points.first().y), QPoint(120, 90));

    // The press is off the hotspot's point by (4, 3). The drag adds (80, 60), so the point goes
    // from (120, 90) to (200, 150): it keeps its distance from the pointer and does not jump to
    // it.
    drag(f.canvas(), QPoint(124, 93), QPoint(204, 153));
    QCOMPARE(f.undoStack()->index(), before + 2);
    QCOMPARE(f.undoStack()->text(before + 1), QStringLiteral("Move Point Hotspot"));
    QCOMPARE(QPoint(hotspot->points.first().x, hotspot->points.first().y), QPoint(200, 150));

    // A press on the hotspot that does not move it is no edit.
    click(f.canvas(), at(200, 150));
    // The index has not moved, so an ordinary click to select leaves no trace in the history.
    QCOMPARE(f.undoStack()->index(), before + 2);

    // The steps come off in reverse order: first the move, then the placement, which leaves the
    // hotspot without a point.
    f.undoStack()->undo();
    QCOMPARE(QPoint(hotspot->points.first().x, hotspot->points.first().y), QPoint(120, 90));
    f.undoStack()->undo();
    QVERIFY(hotspot->points.isEmpty());
}

// A point hotspot with a picture of its own is resized by a drag of its corner, the picture's
// proportions kept; undo takes the size back.
void TestObjectViewer::pointHotspotResizedByItsCorner()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    const auto hotspot = pickedHotspot<WzObjectElementPointHotspot>(f, QStringLiteral("Badge"));
    // Just a path; the test writes no such file. The picture is put into the cache below instead.
    hotspot->customImage = f.dir.filePath(QStringLiteral("badge.png"));
    hotspot->customImageCache = QImage(40, 20, QImage::Format_ARGB32);
    hotspot->customImageCache.fill(Qt::red);
    hotspot->width = 40;
    hotspot->height = 20;
    // Placed directly and not by a gesture, so it makes no undo step. Centred on (200, 150), the
    // 40 x 20 picture has its top-left corner at (180, 140), where the drag below takes hold.
    hotspot->points.append(WzHotspotPointItem{0, 0, 0, 200, 150});
    // Picked, the hotspot brings its tool.
    QVERIFY(f.viewer->toolButton(PointHotspotTool)->isChecked());
    const int before = f.undoStack()->index();

    // The top-left corner dragged up by 10 pixels: 10 pixels wider, as wide as twice its height.
    drag(f.canvas(), QPoint(180, 140), QPoint(170, 130));
    QCOMPARE(f.undoStack()->index(), before + 1);
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Resize Point Hotspot"));
    // The corner moves out by 10, so the width becomes 40 + 10 = 50. The height follows from the
    // proportion of 2 to 1 as 25, not from the pointer, which would give 30.
    QCOMPARE(hotspot->width, 50);
    QCOMPARE(hotspot->height, 25);
    // A resize changes the size and leaves the hotspot's point where it was.
    QCOMPARE(QPoint(hotspot->points.first().x, hotspot->points.first().y), QPoint(200, 150));
    f.undoStack()->undo();
    QCOMPARE(hotspot->width, 40);
    QCOMPARE(hotspot->height, 20);
}

// A polygon hotspot drawn with a double-click and clicks, a vertex dragged, a point inserted on an
// edge, and vertices and the polygon deleted by a right click, each one undo step.
void TestObjectViewer::polygonHotspotGestures()
{
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    const auto hotspot = pickedHotspot<WzObjectElementPolyHotspot>(f, QStringLiteral("Area"));
    // Picked, the hotspot brings its tool.
    QVERIFY(f.viewer->toolButton(PolygonHotspotTool)->isChecked());
    const int before = f.undoStack()->index();

    sendMouse(f.canvas(), QEvent::MouseButtonDblClick, at(100, 100));
    for (const QPoint &p : {QPoint(200, 100), QPoint(200, 200), QPoint(102, 103)})
        click(f.canvas(), at(p.x(), p.y()));
    QVERIFY(!f.canvas()->isDrawingPolygon());
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Create Hotspot Polygon"));
    // (102, 103) lies within 6 pixels of the start and closes the polygon without becoming a
    // vertex.
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {200, 200}})});

    // A vertex dragged.
    drag(f.canvas(), QPoint(200, 200), QPoint(220, 240));
    QCOMPARE(f.undoStack()->text(before + 1), QStringLiteral("Modify Polygon Hotspot"));
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {220, 240}})});

    // Pressed on the top edge, a new vertex goes in there and follows the drag.
    drag(f.canvas(), QPoint(150, 101), QPoint(150, 60));
    // Inserting the vertex and dragging it make one step together, so one undo removes the vertex
    // again.
    QCOMPARE(f.undoStack()->text(before + 2), QStringLiteral("Modify Polygon Hotspot"));
    // The edge from (100, 100) to (200, 100) was hit one pixel below its line. The new vertex goes
    // between those two, which keeps the outline's order.
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {150, 60}, {200, 100}, {220, 240}})});

    // A right click on a vertex takes it out; on one of three, the polygon goes.
    sendMouse(f.canvas(), QEvent::MouseButtonPress, at(150, 60), Qt::RightButton);
    sendMouse(f.canvas(), QEvent::MouseButtonRelease, at(150, 60), Qt::RightButton);
    QCOMPARE(f.undoStack()->text(before + 3), QStringLiteral("Modify Hotspot Polygon"));
    // With four vertices one can go and a triangle is left, so this is a change to the polygon.
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {220, 240}})});
    // Two vertices would not be a polygon, so the same click now deletes the whole of it and the
    // step has another name.
    sendMouse(f.canvas(), QEvent::MouseButtonPress, at(100, 100), Qt::RightButton);
    sendMouse(f.canvas(), QEvent::MouseButtonRelease, at(100, 100), Qt::RightButton);
    QCOMPARE(f.undoStack()->text(before + 4), QStringLiteral("Delete Hotspot Polygon"));
    QVERIFY(polygonsOf(*hotspot).isEmpty());
    // Create, drag, insert, remove and delete: five gestures, five steps.
    QCOMPARE(f.undoStack()->index(), before + 5);

    // Undo walks every step back to the polygon as drawn.
    f.undoStack()->undo();
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {220, 240}})});
    f.undoStack()->undo();
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {150, 60}, {200, 100}, {220, 240}})});
    f.undoStack()->undo();
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {220, 240}})});
    // The fourth undo takes back the first vertex drag. The step that created the polygon stays on
    // the stack, so the shape is the one first drawn.
    f.undoStack()->undo();
    QCOMPARE(polygonsOf(*hotspot), QList<QPolygon>{QPolygon({{100, 100}, {200, 100}, {200, 200}})});
}

// The rows fit the fixture of 4 columns, 3 rows and 2 states that the test makes: a step below 0
// ends at 3, 2 or 1, and a step past the end at 0.
void TestObjectViewer::navigationWraps_data()
{
    QTest::addColumn<QString>("axis");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("inc");
    QTest::addColumn<int>("expected");
    QTest::newRow("column before the first") << "column" << 0 << -1 << 3;
    QTest::newRow("column after the last") << "column" << 3 << 1 << 0;
    QTest::newRow("column forward") << "column" << 1 << 1 << 2;
    QTest::newRow("row before the first") << "row" << 0 << -1 << 2;
    QTest::newRow("row after the last") << "row" << 2 << 1 << 0;
    QTest::newRow("state before the first") << "state" << 0 << -1 << 1;
    QTest::newRow("state after the last") << "state" << 1 << 1 << 0;
}

void TestObjectViewer::navigationWraps()
{
    QFETCH(QString, axis);
    QFETCH(int, start);
    QFETCH(int, inc);
    QFETCH(int, expected);
    ViewerFixture f(4, 3, QSize(40, 30), 2);
    QSpinBox *box = axis == QLatin1String("column") ? f.viewer->columnBox()
                    : axis == QLatin1String("row")  ? f.viewer->rowBox()
                                                    : f.viewer->stateBox();
    // The two other axes stay at 0, so just the axis under test can wrap.
    f.viewer->setCurrentView(axis == QLatin1String("column") ? start : 0, axis == QLatin1String("row") ? start : 0,
                             axis == QLatin1String("state") ? start : 0);
    // Confirms the starting point; without it, a row whose start was not taken over could still
    // end at the expected value.
    QCOMPARE(box->value(), start);
    if (axis == QLatin1String("column"))
        f.viewer->changeColumn(inc);
    else if (axis == QLatin1String("row"))
        f.viewer->changeRow(inc);
    else
        f.viewer->changeState(inc);
    // The box has to show the new value at once. No image is waited for, as the position changes
    // ahead of the deferred load.
    QCOMPARE(box->value(), expected);
    // The project holds the position as well, and both must name the same cell.
    const int current = axis == QLatin1String("column") ? f.project->currentColumn()
                        : axis == QLatin1String("row")  ? f.project->currentRow()
                                                        : f.project->currentState();
    QCOMPARE(current, expected);
}

void TestObjectViewer::stepsWithinOneTickLoadOnce()
{
    ViewerFixture f(12, 1, QSize(200, 150));
    QVERIFY(f.waitForImage(0, 0));
    // One row: the row box is hidden and row steps do nothing.
    QVERIFY(f.viewer->rowBox()->isHidden());
    f.viewer->changeRow(1);
    QCOMPARE(f.project->currentRow(), 0);

    // Taken after the first photograph has arrived, so its load is not counted with the steps.
    const int loads = f.viewer->loadCount();
    // Ten steps follow one another without going back to the event loop, so the timer has no
    // chance to run between them. With 12 columns they end at column 10 without wrapping.
    for (int i = 0; i < 10; ++i)
        f.viewer->changeColumn(1);
    QVERIFY(f.waitForImage(10, 0));
    // Nothing more is to be loaded for the steps: they were taken in one load.
    QTRY_VERIFY(!f.viewer->hasPendingLoad());
    // Had each step loaded its photograph, this would be ten more.
    QCOMPARE(f.viewer->loadCount(), loads + 1);
}

// A reorder in the light table (Invert order swaps, a drag moves) puts another photograph into the
// cell shown: the viewer shows it at once, not once another cell is chosen.
void TestObjectViewer::reorderShowsTheNewPhotograph_data()
{
    QTest::addColumn<bool>("drag");
    // The two rows stand for the two controller calls: false swaps the images, true moves one.
    QTest::newRow("Invert order") << false;
    QTest::newRow("drag") << true;
}

void TestObjectViewer::reorderShowsTheNewPhotograph()
{
    // This local name hides the drag() helper, which the test does not need.
    QFETCH(bool, drag);
    ViewerFixture f;
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    // Both images are fetched before the reorder, because afterwards the same cells hold other
    // photographs.
    const WzObjectImageSPtr shown = f.project->image(0, 0, 0, 0);
    const WzObjectImageSPtr other = f.project->image(1, 0, 0, 0);
    if (drag)
        f.controller->slotMoveInputImages(QStringLiteral("Move Images"), {other}, 0);
    else
        f.controller->slotSwapInputImages(QStringLiteral("Swap Images"), shown, other);
    // Either way the photograph from column 1 now stands in column 0, so one check serves both
    // rows.
    QCOMPARE(f.project->image(0, 0, 0, 0), other);
    // Compares a pixel of the painted canvas, as the position shown is (0, 0) before and after and
    // tells nothing about the picture.
    const auto showing = [&](const QColor &colour) {
        return QColor(f.canvas()->grab().toImage().pixel(at(10, 10))).rgb() == colour.rgb();
    };
    // The new photograph is decoded aside, so the canvas is looked at again and again for up to 3
    // seconds.
    QVERIFY(QTest::qWaitFor([&] { return showing(ViewerFixture::cellColour(1, 0)); }, 3000));
    QCOMPARE(f.project->currentImage(), f.viewer->mainImage());
}

void TestObjectViewer::zoomFit_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QSize>("cropSize");
    QTest::addColumn<QString>("expected");
    // The width is the limit: even without a margin, 1000 / 4000 is no more than 25%. The entry of
    // the zoom box expected for it is 15%.
    QTest::newRow("image 4000 x 3000") << false << QSize() << "15%";
    // The frame has room for 1000 / 800 = 125% of the crop's width, but the fit goes no higher
    // than 100%. It also shows that the crop is measured and not the image of 4000 x 3000.
    QTest::newRow("crop 800 x 600") << true << QSize(800, 600) << "100%";
    // 1000 / 20000 is 5%, less than the 10% named, so the box stays on "Fit".
    QTest::newRow("too large for 10%") << true << QSize(20000, 100) << "Fit";
}

void TestObjectViewer::zoomFit()
{
    QFETCH(bool, crop);
    QFETCH(QSize, cropSize);
    QFETCH(QString, expected);
    ViewerFixture f(1, 1, QSize(4000, 3000));
    f.viewer->resize(1400, 1100);
    // A fixed frame size makes the expected percentages hold whatever the viewer's other widgets
    // take up.
    f.frame()->setFixedSize(1000, 800);
    // Applies the new sizes now instead of at the next pass of the event loop.
    f.viewer->layout()->activate();
    QVERIFY(f.waitForImage(0, 0));
    // Sets a known zoom of 1 first, which the "Fit" row needs to show that zoomFit() left it
    // alone.
    f.viewer->zoom100();
    if (crop)
        f.controller->slotModifyCropObject(
            QStringLiteral("Enable Crop"),
            new WzObjectCrop{true, 0, 0, cropSize.width(), cropSize.height(), 0, Qt::white, false}, CropEnable);
    // The crop must not have changed the frame's size, since the expected values are worked out
    // for 1000 x 800.
    QCOMPARE(f.frame()->size(), QSize(1000, 800));
    f.viewer->zoomFit();
    QCOMPARE(f.viewer->zoomBox()->currentText(), expected);
    // The entry's data holds its zoom factor, so text and applied zoom are checked against one
    // another. "Fit" stands for no factor; there the zoom of 1 set before remains.
    if (expected == QLatin1String("Fit"))
        QCOMPARE(f.frame()->zoom(), 1.0f); // nothing applied
    else
        QCOMPARE(f.frame()->zoom(), float(f.viewer->zoomBox()->currentData().toDouble()));
}

// A cell whose photograph is missing shows the placeholder whole in a view smaller than it, and
// not enlarged in a larger one.
void TestObjectViewer::missingPhotographShowsItsPlaceholderWhole()
{
    for (const QSize &view : {QSize(400, 300), QSize(1600, 1200)}) {
        ViewerFixture f(1, 1, QSize(1200, 900));
        // Names a file that is not there, so the load has to fall back on the placeholder.
        f.project->image(0, 0, 0, 0)->setFileName(f.dir.filePath(QStringLiteral("gone.png")));
        f.frame()->setFixedSize(view);
        f.viewer->layout()->activate();
        // The fixture had the original file name when it was made; this has the viewer take up the
        // changed project.
        f.viewer->projectChanged();
        QVERIFY(f.waitForImage(0, 0));
        const double zoom = f.viewer->zoomBox()->currentData().toDouble();
        // The size on screen is the placeholder's own size times the zoom. Comparing that avoids
        // naming the placeholder's size here.
        const QSize shown = f.viewer->mainImage()->size() * zoom;
        // In the 400 x 300 view the bounds on width and height matter, in the 1600 x 1200 view the
        // limit of 1 on the zoom. On failure the message gives the numbers.
        QVERIFY2(shown.width() <= view.width() && shown.height() <= view.height() && zoom <= 1.0,
                 qPrintable(QStringLiteral("%1 x %2 at %3 in %4 x %5")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(zoom)
                                .arg(view.width())
                                .arg(view.height())));
    }
}

void TestObjectViewer::toolButtons()
{
    ViewerFixture f;
    // Records the changes of tool in order, so the step through no tool between two tools can be
    // seen.
    QSignalSpy tools(f.viewer.get(), &WzObjectViewer::viewerToolChanged);
    f.viewer->toolButton(CropTool)->click();
    QCOMPARE(f.frame()->viewerMode(), ViewerModeCrop);
    // Another tool passes through no tool and leaves exactly its own button checked.
    f.viewer->toolButton(MasksTool)->click();
    QCOMPARE(f.viewer->currentTool(), MasksTool);
    QCOMPARE(f.frame()->viewerMode(), ViewerModeMasks);
    QCOMPARE(f.viewer->toolButton(CropTool)->isChecked(), false);
    // Crop, no tool, masks: three signals for two clicks, with the middle one at index 1.
    QCOMPARE(tools.count(), 3);
    QCOMPARE(tools.at(1).at(0).value<ObjectViewerTool>(), NoTool);
    // The checked button unchecks itself.
    f.viewer->toolButton(MasksTool)->click();
    QCOMPARE(f.viewer->currentTool(), NoTool);
    QCOMPARE(f.frame()->viewerMode(), ViewerModeNone);

    // A switch turned on makes one edit; loading values into the switches makes none.
    const int before = f.undoStack()->index();
    // Puts the project's values into the switches. If that counted as a user's change, merely
    // showing a project would fill the undo stack.
    f.viewer->updateEnableSwitches();
    QCOMPARE(f.undoStack()->index(), before);
    // The switch reacts to the release, so one release within its area is enough to turn it on.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.viewer->enableSwitch(CropTool), &press);
    QCOMPARE(f.undoStack()->index(), before + 1);
    QCOMPARE(f.undoStack()->text(before), QStringLiteral("Enable Crop"));
    const RtvConfigObjectCrop *node = cropNode(f.project);
    QVERIFY(node->enable());
    // The crop had no size yet, so turning it on takes the whole photograph of 400 x 300.
    QCOMPARE(QSize(node->width(), node->height()), QSize(400, 300));
}

void TestObjectViewer::hotspotToolsExplainPlacement_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("masksOn");
    QTest::addColumn<QString>("hint"); // a part of the status bar's text; empty for none
    QTest::newRow("point hotspots") << int(PointHotspotTool) << false
                                    << "Double-click the image to place the selected hotspot";
    QTest::newRow("polygon hotspots") << int(PolygonHotspotTool) << false << "Double-click to start the polygon";
    QTest::newRow("masks on") << int(MasksTool) << true << "Double-click to start a mask polygon";
    // With masks off, the hint names the switch first, as there is something to do before the
    // double-click.
    QTest::newRow("masks off") << int(MasksTool) << false
                               << "Switch Masks on to draw one: then a double-click starts its polygon.";
    // The crop tool has no hint: the empty string makes the test expect an empty status bar.
    QTest::newRow("crop") << int(CropTool) << false << QString();
}

// Hotspots and masks are drawn with a double-click: while their tool is on, the status bar says
// so, also again after a single click that placed nothing.
void TestObjectViewer::hotspotToolsExplainPlacement()
{
    QFETCH(int, tool);
    QFETCH(bool, masksOn);
    QFETCH(QString, hint);
    ViewerFixture f;
    // Set in the configuration directly, without the controller, before the window is shown and
    // the tool chosen.
    imageProcessingOf(f.project)->masks()->setEnable(masksOn);
    QMainWindow window;
    // The hint appears in a main window's status bar, so the viewer needs such a window around it.
    // The loan gives the viewer back before the window goes.
    const CentralWidgetLoan loan(window, f.viewer.get());
    window.resize(1000, 800);
    window.show();
    QVERIFY(f.waitForImage(0, 0));
    f.viewer->zoom100();
    QStatusBar *status = window.statusBar();

    f.viewer->toolButton(ObjectViewerTool(tool))->click();
    // An empty hint has to be handled apart, because contains() is true for an empty string
    // whatever the status bar shows.
    const auto showsHint = [&] {
        return hint.isEmpty() ? status->currentMessage().isEmpty() : status->currentMessage().contains(hint);
    };
    QVERIFY2(showsHint(), qPrintable(status->currentMessage()));
    // Cleared by hand so that a hint found after the click must have been put there again and is
    // not left over.
    status->clearMessage();
    click(f.canvas(), at(100, 100));
    QVERIFY2(showsHint(), qPrintable(status->currentMessage()));
    // A single click may bring the hint back but must not place or start anything.
    QVERIFY(f.project->elements().isEmpty());

    // Off again, the hint goes.
    f.viewer->toolButton(ObjectViewerTool(tool))->click();
    QVERIFY(status->currentMessage().isEmpty());
    // The canvas keeps the hint as its status tip as well; left there, it could come back when the
    // pointer enters the canvas.
    QVERIFY(f.canvas()->statusTip().isEmpty());
}

void TestObjectViewer::captureButtons_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("shootToRam");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("logged");
    QTest::newRow("camera") << true << false << QStringList{QStringLiteral("shot toRam=0"), QStringLiteral("live view")}
                            << QString();
    QTest::newRow("camera, shots kept in its memory")
        << true << true << QStringList{QStringLiteral("shot toRam=1"), QStringLiteral("live view")} << QString();
    // Without a camera the sequence must not be called. One message is expected from the trigger
    // button.
    QTest::newRow("no camera") << false << false << QStringList() << "Trigger: No camera connected!";
}

void TestObjectViewer::captureButtons()
{
    QFETCH(bool, camera);
    QFETCH(bool, shootToRam);
    QFETCH(QStringList, calls);
    QFETCH(QString, logged);
    // Written before the viewer exists, so the value is there whenever the viewer reads it.
    QSettings().setValue(QStringLiteral("capture/shoottoram"), shootToRam);
    ViewerFixture f;
    QToolButton *shot = buttonWithTip(f.viewer.get(), QStringLiteral("Take a test shot."));
    QToolButton *liveView = buttonWithTip(f.viewer.get(), QStringLiteral("Toggle liveview."));
    QVERIFY(shot && liveView);
    // isHidden() is used because the viewer is not shown here, and isVisible() would be false for
    // any of its buttons.
    QVERIFY(shot->isHidden()); // no sequence yet

    // Lives on the stack and is destroyed before the fixture, which was declared earlier; the
    // project therefore has to let go of it at the end of the test.
    RecordingCaptureSequence sequence(camera);
    f.project->setCaptureSequence(&sequence);
    // Setting the sequence updates the buttons: with a camera they appear, without one they stay
    // hidden.
    QCOMPARE(shot->isHidden(), !camera);
    QCOMPARE(liveView->isHidden(), !camera);
    QSignalSpy log(f.viewer.get(), &WzObjectViewer::addCaptureLogMsg);
    // click() works on a hidden button too, so the row without a camera still reaches the code
    // behind it.
    shot->click();
    liveView->click();
    QCOMPARE(sequence.calls, calls);
    // Takes the text of the first message, or an empty string when nothing was logged, which
    // matches the rows with a camera.
    QCOMPARE(log.isEmpty() ? QString() : log.first().first().toString(), logged);
    // Takes the sequence out while it still exists, so the project is not left with a pointer to a
    // destroyed object.
    f.project->setCaptureSequence(nullptr);
}

QTEST_MAIN(TestObjectViewer)
#include "tst_objectviewer.moc"
