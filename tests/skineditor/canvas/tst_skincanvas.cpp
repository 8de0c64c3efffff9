// The skin editor canvas as a widget: a grab of a skin holding every element kind with
// probes at frames, grid, margins, split borders, cloner cells and clipped scroll-area
// content; grid kinds; off-canvas and expanded views; zoom and coordinates; the context
// menu; the scroll area around the canvas.

#include "canvastesting.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skineditor/canvas/editorscrollarea.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

using Rect = SkinElementRectangle;

namespace {

const QColor Red(255, 0, 0);
const QColor DarkRed(200, 0, 0);
const QColor Green(0, 160, 0);
const QColor Blue(0, 0, 255);
const QColor Magenta(255, 0, 255);
const QColor Yellow(255, 255, 0);
const QColor Orange(255, 160, 0);
const QColor Placeholder(228, 228, 228); // the textures' ground
const QColor Shade(QColor(Qt::white).darker(120));

// A skin with every element kind, each at a place of its own on a 640 x 480 page with a
// 40-pixel grid and a left margin of 12.
SkinModel2SPtr everyKind()
{
    // Each element has a clear patch of its own, so a probe at a fixed pixel meets only one kind.
    // Moving or resizing anything here shifts the coordinates in grabShowsEveryElementKind, and
    // those of the two probes in previewStateChangesFramesAndButtons.
    const SkinModel2SPtr m = SkinModel2::create();
    m->grid = 40;
    m->marginLeft = 12;

    // filledRect takes the border away, so the width has to be set again after it. The fill is a
    // darker red than the selection frame, which keeps the two apart in the probes.
    const auto plain = filledRect(m, QStringLiteral("Plain"), QRect(50, 50, 60, 30), DarkRed);
    plain->setBorderWidth(2);
    const auto split = filledRect(m, QStringLiteral("Split"), QRect(130, 50, 60, 40), Yellow);
    // The border lies outside the given size: 60 x 40 with a border of 4 covers x 130 to 197 and y
    // 50 to 97, with the fill starting at (134, 54).
    split->setBorderWidth(4);
    split->splitBorderColor = true;
    // The probes expect these four as top, right, bottom and left, in that order.
    split->setBorderColorSplitValues({Red, Green, Blue, Magenta});
    const auto label = placed<SkinElementText>(m, QStringLiteral("Label"), QRect(230, 50, 120, 40));
    label->setText(QStringLiteral("Hello"));
    const auto notes = placed<SkinElementText>(m, QStringLiteral("Notes"), QRect(370, 50, 120, 40));
    notes->setText(QStringLiteral("<!-- /md -->**Hello**"));

    const auto scroller = placed<SkinElementScrollarea>(m, QStringLiteral("Scroller"), QRect(50, 130, 100, 60));
    scroller->setBorderWidth(0);
    scroller->backgroundColor = Yellow;
    scroller->horScrollbar = 0;
    scroller->vertScrollbar = 0;
    // The position counts from the scroll area's corner, so this rectangle spans x 120 to 199 and
    // y 150 to 169 on the page. The scroll area ends at x 149, which leaves 50 of the 80 pixels to
    // be clipped.
    filledRect(m, QStringLiteral("Inside"), QRect(70, 20, 80, 20), Green, scroller);
    const auto cells = placed<SkinElementCloner>(m, QStringLiteral("Cells"), QRect(170, 130, 40, 30));
    cells->clonerRepeat = 1;
    placed<SkinElementContainer>(m, QStringLiteral("Group"), QRect(300, 130, 60, 40));
    // A hotspot has a point and no extent here. Its symbol is drawn around (420, 150), so the
    // probes for it lie outside this empty rectangle.
    placed<SkinElementHotspot>(m, QStringLiteral("Spot"), QRect(420, 150, 0, 0));
    const auto pin = placed<SkinElementMarker>(m, QStringLiteral("Pin"), QRect(500, 150, 0, 0));
    // The marker refers to the container by its id, so the id must stay equal to the one given to
    // that container above.
    pin->setNormalCloneId(QStringLiteral("Group"));

    const auto bar = placed<SkinElementSeekbar>(m, QStringLiteral("Bar"), QRect(50, 225, 200, 10));
    bar->setBorderWidth(0);
    const auto vector = placed<SkinElementSvg>(m, QStringLiteral("Vector"), QRect(290, 210, 40, 40));
    // The rectangle fills the whole view box, so every point well inside the 40 x 40 element
    // should be blue.
    vector->normalData = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                         R"(<rect width="8" height="8" fill="#0000ff"/></svg>)";
    const auto photo = placed<SkinElementImage>(m, QStringLiteral("Photo"), QRect(350, 210, 40, 40));
    // The picture has one colour throughout, so scaling it cannot change what a probe reads.
    photo->images.at(0)->setImage(filledImage(Orange));
    const auto press = placed<SkinElementButton>(m, QStringLiteral("Press"), QRect(410, 210, 40, 40));
    press->images.at(0)->setImage(filledImage(Green));
    // Picture 0 is the one expected in the normal state and picture 2 the one in the pressed
    // state. Their different colours let a single pixel tell which was drawn.
    press->images.at(2)->setImage(filledImage(Magenta));
    const auto clock = placed<SkinElementTimer>(m, QStringLiteral("Clock"), QRect(470, 210, 100, 20));
    clock->timeout = 65432;

    placed<SkinElementVideo>(m, QStringLiteral("Video"), QRect(50, 290, 50, 40));
    placed<SkinElementCode>(m, QStringLiteral("Code"), QRect(130, 290, 50, 40));
    placed<SkinElementLottie>(m, QStringLiteral("Lottie"), QRect(210, 290, 50, 40));
    placed<SkinElementPdf>(m, QStringLiteral("Pdf"), QRect(290, 290, 50, 40))->backgroundEnabled = false;
    placed<SkinElementExternal>(m, QStringLiteral("External"), QRect(370, 290, 50, 40));

    // Both rectangles stay selected while only one of them is active, so one picture holds the
    // frame of an active element, of a merely selected one and of a highlighted one.
    m->selectElement(split);
    m->selectElement(plain);
    m->setActiveElement(plain);
    m->setHighlightedElement(label);
    m->emitChanged();
    return m;
}

} // namespace

// Most tests build a small model, lay a GrabbedCanvas over it and compare single pixels of a grab
// with the colours expected there. Models are filled before the canvas is made, because its
// constructor already runs slotUpdateEditor; a test that changes the zoom later has to call that
// slot again.
class TestSkinCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The off-canvas test stores a
    // page colour in the settings, which outlive the test; left there, it would reach later tests
    // that probe for a white page.
    void init() { QSettings().remove("skineditor/canvasbgcolor"); }
    void grabShowsEveryElementKind();
    void previewStateChangesFramesAndButtons();
    void gridKinds_data();
    void gridKinds();
    void offCanvasViewShadesAroundThePage_data();
    void offCanvasViewShadesAroundThePage();
    void expandedViewShowsTheExpandedChildren();
    void zoomScalesTheCanvasAndItsCoordinates();
    void elementAtPointSkipsTheShownRoot();
    void contextMenuFollowsTheSelection();
    void scrollAreaAroundTheCanvas();
    void goneModelDrawsNothing();
    void componentPreviews();
};

void TestSkinCanvas::grabShowsEveryElementKind()
{
    // The canvas does not keep its model alive, as goneModelDrawsNothing shows. The temporary
    // returned here survives because GrabbedCanvas stores its own shared pointer to it.
    GrabbedCanvas c(everyKind());
    const QImage image = c.picture();
    // The probes below use skin coordinates directly as picture coordinates. That holds only at
    // one picture pixel per skin pixel, so a grab of another size must stop the test here.
    QCOMPARE(image.size(), QSize(640, 480));
    // Kept in the test's own home for a look.
    QVERIFY(image.save(QDir::home().filePath(QStringLiteral("skincanvas-everykind.png"))));

    // Page and grid (every 40 pixels), the dashed left margin.
    QVERIFY(sameColor(image.pixelColor(610, 450), Qt::white));
    // 440 is 11 x 40 and so lies on a grid line, while 450 falls between 440 and 480. At x 610 no
    // vertical line interferes, the nearest being at 600.
    QVERIFY(sameColor(image.pixelColor(610, 440), Qt::lightGray));
    QVERIFY(sameColor(image.pixelColor(12, 1), Red));
    // Red at y 1 but not at y 5 tells a dashed line from a solid one.
    QVERIFY(!sameColor(image.pixelColor(12, 5), Red));

    // Frames: the active element red with corner brackets, the selected one red, the
    // highlighted one cyan.
    QVERIFY(colorNear(image, 80, 48, Red));
    // The frame runs two pixels above the element's top edge at 50. This is its left corner,
    // checked at the exact pixel, whereas the other frame probes accept a neighbouring one.
    QVERIFY(sameColor(image.pixelColor(50, 48), Red));
    QVERIFY(colorNear(image, 160, 48, Red));
    QVERIFY(colorNear(image, 290, 48, QColor(113, 250, 252)));

    // Rectangle fill and border, split border colours side by side.
    QVERIFY(sameColor(image.pixelColor(80, 65), DarkRed));
    QVERIFY(sameColor(image.pixelColor(51, 65), Qt::black));
    // Each probe sits in a border strip 4 pixels wide, and colorNear looks one pixel to either
    // side without leaving it: y 51 to 53 within 50 to 53 at the top, x 195 to 197 within 194 to
    // 197 on the right. The red selection frame at y 48 therefore cannot stand in for the red top
    // border.
    QVERIFY(colorNear(image, 164, 52, Red));
    QVERIFY(colorNear(image, 196, 74, Green));
    QVERIFY(colorNear(image, 164, 96, Blue));
    QVERIFY(colorNear(image, 132, 74, Magenta));
    QVERIFY(sameColor(image.pixelColor(164, 74), Yellow));

    // Text and Markdown text.
    QVERIFY(inkIn(image, QRect(240, 55, 100, 30)) > 20);
    QVERIFY(inkIn(image, QRect(380, 55, 100, 30)) > 20);

    // Scroll area content clipped at its edge; cloner cells fading to the right.
    QVERIFY(sameColor(image.pixelColor(130, 165), Green));
    // x 148 is still inside the scroll area, whose last column is 149. The child would go on to
    // 199, so white at 155 means that it was cut off.
    QVERIFY(sameColor(image.pixelColor(148, 165), Green));
    QVERIFY(sameColor(image.pixelColor(155, 165), Qt::white));
    // Cells are 40 wide from x 170, so the copies beside the cloner start at 210 and 250 and have
    // their middles at 230 and 270. Equal red and blue mean grey, and a higher value further right
    // means a fainter copy. A second row would begin at y 160, which is why y 175 has to be white.
    const QColor firstCell = image.pixelColor(230, 145);
    const QColor secondCell = image.pixelColor(270, 145);
    QVERIFY(firstCell.red() == firstCell.blue() && firstCell.red() < secondCell.red() && secondCell.red() < 255);
    QVERIFY(sameColor(image.pixelColor(230, 175), Qt::white)); // repeat 1: one row
    QVERIFY(sameColor(image.pixelColor(170, 145), Qt::black)); // the cloner's outline

    // Container outline (half-transparent black dashes), hotspot symbol, marker with clone.
    QVERIFY(sameColor(image.pixelColor(301, 130), QColor(127, 127, 127), 1));
    QVERIFY(sameColor(image.pixelColor(420, 141), Qt::black));
    QVERIFY(sameColor(image.pixelColor(413, 150), Qt::black));
    QVERIFY(sameColor(image.pixelColor(416, 147), Qt::white));
    QVERIFY(sameColor(image.pixelColor(498, 150), Qt::black));
    // The marker draws its clone from its own point (500, 150). The container is 40 high, so the
    // lower outline of the copy falls on y 190. Half-transparent black on white gives 127 or 128,
    // hence the tolerance of 1.
    QVERIFY(sameColor(image.pixelColor(501, 190), QColor(127, 127, 127), 1));

    // Seekbar, SVG, image, button, timer label.
    QVERIFY(sameColor(image.pixelColor(60, 230), QColor(128, 128, 128)));
    // Along the bar the grey is dark 10 pixels in and light 70 pixels in, with red between them at
    // 40.
    QVERIFY(sameColor(image.pixelColor(120, 230), QColor(192, 192, 192)));
    QVERIFY(sameColor(image.pixelColor(90, 229), Red));
    QVERIFY(sameColor(image.pixelColor(310, 230), Blue));
    QVERIFY(sameColor(image.pixelColor(370, 230), Orange));
    QVERIFY(sameColor(image.pixelColor(430, 230), Green));
    QVERIFY(inkIn(image, QRect(475, 215, 100, 12)) > 10);

    // Placeholders: black outlines around the textures, which start at each corner.
    for (const int x : {50, 130, 210}) {
        // The element's left edge halfway down is probed for the outline, then a point 3 pixels in
        // from its top left corner for the texture's ground.
        QVERIFY(sameColor(image.pixelColor(x, 310), Qt::black));
        QVERIFY(sameColor(image.pixelColor(x + 3, 293), Placeholder, 2));
    }
    // These two are probed for the texture alone; no outline is expected of them here.
    for (const int x : {290, 370})
        QVERIFY(sameColor(image.pixelColor(x + 3, 293), Placeholder, 2));
}

void TestSkinCanvas::previewStateChangesFramesAndButtons()
{
    GrabbedCanvas c(everyKind());
    // Setting the field is enough, as it changes what is painted and not the canvas size, and a
    // grab paints the widget anew.
    c.canvas.previewState = SkinElementPainter::PreviewPressed;
    const QImage image = c.picture();
    // The same frame pixel is red in the normal state, so this colour comes from the preview state
    // alone.
    QVERIFY(colorNear(image, 160, 48, QColor(91, 161, 73)));
    QVERIFY(sameColor(image.pixelColor(430, 230), Magenta));
}

// Values 0 to 4 choose a kind of grid, while a larger one such as the 40 in everyKind is the
// distance between lines. Each row pairs points on the pattern with close neighbours off it.
void TestSkinCanvas::gridKinds_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<QList<QPoint>>("marked");
    QTest::addColumn<QList<QPoint>>("clear");
    // A point is on a line if either coordinate is a multiple of 5: x for (5, 7), y for (7, 10).
    QTest::newRow("1: lines every 5") << 1 << QList<QPoint>{{5, 7}, {7, 10}} << QList<QPoint>{{6, 7}, {4, 4}};
    // A dot needs both coordinates to be multiples of 2. (4, 5) has only one, so it would be
    // marked by lines but not by dots.
    QTest::newRow("2: dots") << 2 << QList<QPoint>{{4, 6}, {0, 2}} << QList<QPoint>{{4, 5}, {3, 6}};
    QTest::newRow("3: dots") << 3 << QList<QPoint>{{3, 9}} << QList<QPoint>{{3, 8}, {4, 9}};
    // (10, 1) is even but no multiple of 4, and (5, 5) would lie on the lines of kind 1, so both
    // must be clear.
    QTest::newRow("4: lines every 4") << 4 << QList<QPoint>{{8, 1}, {1, 12}} << QList<QPoint>{{5, 5}, {10, 1}};
    QTest::newRow("0: none") << 0 << QList<QPoint>{} << QList<QPoint>{{0, 0}, {5, 5}};
}

void TestSkinCanvas::gridKinds()
{
    QFETCH(int, grid);
    QFETCH(QList<QPoint>, marked);
    QFETCH(QList<QPoint>, clear);
    const SkinModel2SPtr model = SkinModel2::create();
    model->grid = grid;
    GrabbedCanvas c(model);
    const QImage image = c.picture();
    for (const QPoint &point : marked)
        QVERIFY2(sameColor(image.pixelColor(point), Qt::lightGray),
                 qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
    for (const QPoint &point : clear)
        QVERIFY2(sameColor(image.pixelColor(point), Qt::white),
                 qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
}

// The shade has to stand out from the page: a light background is darkened, white 255 / 1.2 giving
// 212, and a dark one lightened, blue 128 x 1.5 giving 192. Black has a row of its own because
// lightening multiplies the brightness, and zero stays zero; dark grey is expected instead.
void TestSkinCanvas::offCanvasViewShadesAroundThePage_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QColor>("shade");
    QTest::newRow("white") << "white" << QColor(Qt::white).darker(120);
    QTest::newRow("black") << "black" << QColor(Qt::darkGray);
    QTest::newRow("dark blue") << "#000080" << QColor(0, 0, 128).lighter(150);
}

void TestSkinCanvas::offCanvasViewShadesAroundThePage()
{
    QFETCH(QString, background);
    QFETCH(QColor, shade);
    // The colour is stored before the canvas exists, so the canvas finds it however early it reads
    // the setting.
    QSettings().setValue("skineditor/canvasbgcolor", background);
    const SkinModel2SPtr model = SkinModel2::create();
    model->grid = 0;
    model->marginTop = 10;
    const auto outside = filledRect(model, QStringLiteral("Outside"), QRect(0, 0, 20, 20), Green);
    // QRect holds whole numbers only, so the fractional position is set afterwards. The offset
    // expected below drops the fractions: 120.7 becomes 120 and 30.2 becomes 30.
    outside->setX(-120.7);
    outside->setY(-30.2);
    model->showOffCanvasElements = true;
    model->emitChanged();
    GrabbedCanvas c(model);
    QCOMPARE(c.canvas.canvasOffset(), QPoint(120, 30));
    // The canvas grows only towards the side where something sticks out, here left and up. The
    // page then starts at widget position (120, 30).
    QCOMPARE(c.canvas.size(), QSize(640 + 120, 480 + 30));
    const QImage image = c.picture();
    QVERIFY(sameColor(image.pixelColor(5, 5), Green));                   // the element left of the page
    QVERIFY(sameColor(image.pixelColor(60, 300), shade));                // around the page
    QVERIFY(sameColor(image.pixelColor(120, 300), QColor(255, 204, 0))); // the page frame
    QVERIFY(sameColor(image.pixelColor(400, 300), QColor(background)));
    // A top margin of 10 lies at 30 + 10 = 40 in the widget, and x 121 is one pixel into the page,
    // where the first dash is.
    QVERIFY(sameColor(image.pixelColor(121, 40), Red)); // the top margin, from the page
}

void TestSkinCanvas::expandedViewShowsTheExpandedChildren()
{
    const SkinModel2SPtr model = SkinModel2::create();
    model->grid = 0;
    model->marginLeft = 30;
    const auto group = placed<SkinElementContainer>(model, QStringLiteral("Group"), QRect(100, 50, 200, 100));
    filledRect(model, QStringLiteral("Child"), QRect(20, 20, 40, 40), Green, group);
    filledRect(model, QStringLiteral("Beside"), QRect(400, 300, 40, 40), Blue);
    // The expanded element takes the place of the page: the canvas gets its size, 200 x 100, and
    // its children are placed from its own corner. The child at (20, 20) then covers (40, 40).
    model->setExpandedElement(group);
    GrabbedCanvas c(model);
    QCOMPARE(c.canvas.size(), QSize(200, 100));
    const QImage image = c.picture();
    QVERIFY(sameColor(image.pixelColor(40, 40), Green));
    QVERIFY(sameColor(image.pixelColor(0, 50), QColor(255, 204, 0)));
    // (100, 50) is where the group's corner lies on the full page, and x 30 is where the left
    // margin would run. Neither may leave a trace in this view.
    QVERIFY(sameColor(image.pixelColor(100, 50), Qt::white)); // no container outline, no margin
    QVERIFY(sameColor(image.pixelColor(30, 80), Qt::white));
}

void TestSkinCanvas::zoomScalesTheCanvasAndItsCoordinates()
{
    const SkinModel2SPtr model = SkinModel2::create();
    model->grid = 0;
    filledRect(model, QStringLiteral("Box"), QRect(100, 50, 20, 20), Green);
    GrabbedCanvas c(model);
    c.canvas.zoom = 1.5;
    // The zoom is a plain field; the widget takes its new size, 640 x 1.5 = 960 by 480 x 1.5 =
    // 720, only through this slot.
    c.canvas.slotUpdateEditor();
    QCOMPARE(c.canvas.size(), QSize(960, 720));
    // 151 / 1.5 is 100.67 and has to become 100, the skin pixel that contains the point; rounding
    // to the nearest would give 101.
    QCOMPARE(c.canvas.widgetToSkin(QPointF(151, 75)), QPoint(100, 50));
    const QImage image = c.picture();
    // The box from (100, 50) to (120, 70) covers (150, 75) to (180, 105) in the picture. The first
    // two probes are just inside opposite corners and the last just outside.
    QVERIFY(sameColor(image.pixelColor(152, 77), Green));
    QVERIFY(sameColor(image.pixelColor(175, 100), Green));
    QVERIFY(sameColor(image.pixelColor(182, 107), Qt::white));
}

void TestSkinCanvas::elementAtPointSkipsTheShownRoot()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto group = placed<SkinElementContainer>(model, QStringLiteral("Group"), QRect(100, 50, 200, 100));
    const auto child = filledRect(model, QStringLiteral("Child"), QRect(20, 20, 40, 40), Green, group);
    GrabbedCanvas c(model);
    // The child starts at 100 + 20 = 120 and 50 + 20 = 70 on the page, so (130, 80) is in both
    // elements and the inner one wins. (200, 130) is in the group alone, and at (5, 5) there is
    // only the root, which counts as no element.
    QCOMPARE(c.canvas.elementAtPoint(130, 80, false), SkinElementSPtr(child));
    QCOMPARE(c.canvas.elementAtPoint(200, 130, false), SkinElementSPtr(group));
    QVERIFY(!c.canvas.elementAtPoint(5, 5, false));
    model->setExpandedElement(group);
    // The group is now the shown root itself, so the point that found it before finds nothing.
    QVERIFY(!c.canvas.elementAtPoint(200, 130, false));
    c.canvas.activateElement(child);
    QCOMPARE(model->activeElement(), SkinElementSPtr(child));
}

void TestSkinCanvas::contextMenuFollowsTheSelection()
{
    const SkinModel2SPtr model = SkinModel2::create();
    GrabbedCanvas c(model);
    for (const char *name : {"actionCut", "actionCopy", "SkinEditor_AlignTop", "SkinEditor_DistributeTop",
                             "SkinEditor_CenterHorizontal", "SkinEditor_MatchWidth", "SkinEditor_ComponentSelection"}) {
        // The menu is filled with actions of the window the canvas belongs to. Text and object
        // name are the same here, so the entries can be compared by name; the window owns the
        // actions and deletes them.
        auto *action = new QAction(QString::fromLatin1(name), &c.window);
        action->setObjectName(QString::fromLatin1(name));
    }
    // With nothing selected there is no menu at all, rather than an empty one, so callers must
    // expect null.
    QVERIFY(!c.canvas.createContextMenu());
    model->selectElement(filledRect(model, QStringLiteral("A"), QRect(0, 0, 9, 9), Red));
    model->selectElement(filledRect(model, QStringLiteral("B"), QRect(0, 0, 9, 9), Red));
    // The caller owns the menu it gets back.
    const std::unique_ptr<QMenu> menu(c.canvas.createContextMenu());
    QVERIFY(menu);
    QStringList entries;
    QStringList disabled;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        entries << action->text();
        if (!action->isEnabled())
            disabled << action->text();
    }
    QCOMPARE(entries,
             (QStringList{QStringLiteral("actionCut"), QStringLiteral("actionCopy"), QStringLiteral("Align Elements"),
                          QStringLiteral("Distribute Elements"), QStringLiteral("Center Elements in Canvas"),
                          QStringLiteral("Match Size of Elements"), QStringLiteral("SkinEditor_ComponentSelection")}));
    // Two selected elements are enough to align but not to distribute. The submenu stays in its
    // place and is merely disabled.
    QCOMPARE(disabled, QStringList{QStringLiteral("Distribute Elements")});
}

void TestSkinCanvas::scrollAreaAroundTheCanvas()
{
    const SkinModel2SPtr model = SkinModel2::create();
    GrabbedCanvas c(model);
    EditorScrollArea area(model);
    area.resize(300, 300);
    // QScrollArea takes ownership of its widget, but this canvas is a member of the GrabbedCanvas.
    // It has to be taken out again before the area is destroyed, or it would be deleted twice.
    area.setWidget(&c.canvas);
    c.canvas.zoom = 0.5;
    c.canvas.slotUpdateEditor(); // 320 x 240: taller than nothing, wider than the view
    area.show();
    // A child widget counts as visible only when its window is shown, so the scroll bar checks
    // have to wait for this.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(area.horizontalScrollBar()->isVisible());
    QVERIFY(!area.verticalScrollBar()->isVisible());
    // The canvas is 320 wide in a view of at most 300, so it can move sideways by 10. Its 240
    // pixels of height fit, so the vertical bar has no range and stays at 0.
    area.requestMoveCanvas(10, 10);
    QCOMPARE(area.horizontalScrollBar()->value(), 10);
    QCOMPARE(area.verticalScrollBar()->value(), 0);

    // Arrow keys scroll only while nothing is selected.
    QTest::keyClick(&area, Qt::Key_Right);
    const int scrolled = area.horizontalScrollBar()->value();
    QVERIFY(scrolled > 10);
    model->selectElement(filledRect(model, QStringLiteral("A"), QRect(0, 0, 9, 9), Red));
    QTest::keyClick(&area, Qt::Key_Right);
    QCOMPARE(area.horizontalScrollBar()->value(), scrolled);
    area.takeWidget();
}

void TestSkinCanvas::goneModelDrawsNothing()
{
    // The window is declared before the canvas and so is destroyed after it. The other way round,
    // the window would delete its child and the unique pointer would delete it again.
    QWidget window;
    QSharedPointer<WzSkinController> controller;
    std::unique_ptr<SkinEditor2> canvas;
    {
        const SkinModel2SPtr model = SkinModel2::create();
        model->selectElement(filledRect(model, QStringLiteral("A"), QRect(0, 0, 9, 9), Red));
        // The model's last shared pointer ends with this block, and the controller is null from
        // the start. An element was selected, so the missing menu below is due to the lost model
        // and not to an empty selection.
        canvas = std::make_unique<SkinEditor2>(controller, model, &window);
    }
    canvas->slotUpdateEditor();
    QCOMPARE(canvas->canvasOffset(), QPoint());
    QVERIFY(!canvas->elementAtPoint(1, 1, false));
    QVERIFY(!canvas->createContextMenu());
    // The picture itself is not examined; painting only has to come to an end without a model.
    canvas->grab();
}

// The picture of a component: the whole skin on white at its size; the selection within its
// bounds (bordered rectangles counting their border twice) plus 20 pixels, transparent around.
void TestSkinCanvas::componentPreviews()
{
    const SkinModel2SPtr model = SkinModel2::create();
    model->setSize(200, 150);
    const auto first = filledRect(model, QStringLiteral("First"), QRect(50, 40, 30, 20), Red);
    const auto second = filledRect(model, QStringLiteral("Second"), QRect(120, 90, 30, 20), Blue);
    second->setBorderWidth(2);
    filledRect(model, QStringLiteral("Other"), QRect(0, 0, 10, 10), Green);
    GrabbedCanvas c(model);
    // The previews must not follow the zoom of the canvas: the skin below is still expected at 200
    // x 150.
    c.canvas.zoom = 2;

    const QImage skin = c.canvas.renderPreview(false);
    QCOMPARE(skin.size(), QSize(200, 150));
    QVERIFY(sameColor(skin.pixelColor(190, 140), Qt::white));
    QVERIFY(sameColor(skin.pixelColor(60, 50), Red));

    // The later element comes first in the list, so the bounds must not depend on the order of
    // selection.
    model->selection = {second, first};
    const QImage selection = c.canvas.renderPreview(true);
    // The rectangles span x 50 to 150 and y 40 to 110, that is 100 x 70. The border of 2 adds 4
    // each way and the 20 pixels on either side add 40, which makes 144 x 114.
    QCOMPARE(selection.size(), QSize(100 + 4 + 40, 70 + 4 + 40));
    QCOMPARE(selection.pixelColor(5, 5).alpha(), 0);
    QVERIFY(sameColor(selection.pixelColor(21, 21), Red));
    QCOMPARE(selection.pixelColor(19, 19).alpha(), 0);
    // The second rectangle starts 120 - 50 = 70 to the right of the first and 90 - 40 = 50 below
    // it. After the 20 pixels around, 10 more lead past its border into the fill, at (100, 80).
    QVERIFY(sameColor(selection.pixelColor(20 + 70 + 10, 20 + 50 + 10), Blue));
}

QTEST_MAIN(TestSkinCanvas)
#include "tst_skincanvas.moc"
