// Element drawing of the canvas, kind by kind, probed on pictures: frames by preview state
// and lock, borders with split widths and colours, text, seekbars, scroll areas with their
// clipping and bars, cloner previews, button and SVG looks, markers and hidden subtrees.

#include "canvastesting.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinpicturestore.h"
#include "support/fileopenwatch.h"
#include "support/svgparses.h"

#include <QTemporaryDir>
#include <QTest>

using Rect = SkinElementRectangle;

namespace {

// Fully saturated fills that stand out from the white of an unpainted picture. Red has the same
// value as the selection frame of the normal preview state, so a test that looks for Red has to
// know whether it would be finding a fill or a frame.
const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);
const QColor Blue(0, 0, 255);
const QColor Magenta(255, 0, 255);
const QColor Yellow(255, 255, 0);

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Apart from timerText, every test builds its own model, places elements in
// it, paints it with drawnSkin and probes single pixels or areas of the picture. The probe
// coordinates are worked out from the rectangles given at placement, so moving an element means
// moving its probes too.
class TestSkinElementDrawing : public QObject
{
    Q_OBJECT

private slots:
    void selectionFrameFollowsStateAndLock_data();
    void selectionFrameFollowsStateAndLock();
    void splitBordersStrokeEachSide();
    void borderlessRectangleWithoutBackgroundDrawsNothing();
    void textShowsMarkdownAndOpaqueColour();
    void textLoadsNoFileItNames();
    void seekbarShowsBarsAndPlayhead();
    void scrollAreaClipsItsChildren();
    void scrollBarsFollowTheirModes_data();
    void scrollBarsFollowTheirModes();
    void clonerPreviewCells_data();
    void clonerPreviewCells();
    void buttonLookFollowsPreviewState_data();
    void buttonLookFollowsPreviewState();
    void svgKeepsItsAspectRatio();
    void oneSvgIsReadOnceForEveryElement();
    void svgAtManySizesIsDrawnAFewTimes();
    void markerShowsItsCloneAtItsAnchor();
    void hiddenElementsHideTheirSubtree();
    void timerText_data();
    void timerText();
};

void TestSkinElementDrawing::selectionFrameFollowsStateAndLock_data()
{
    QTest::addColumn<int>("previewState");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("lockedParent");
    QTest::addColumn<QColor>("frame");
    QTest::newRow("normal") << 0 << false << false << QColor(255, 0, 0);
    QTest::newRow("mouse over") << 1 << false << false << QColor(38, 117, 197);
    QTest::newRow("pressed") << 2 << false << false << QColor(91, 161, 73);
    // The lock rows run in states 1 and 2, whose unlocked frames are blue and green. Light grey
    // there shows that a lock, the element's own or its parent's, wins over the preview state.
    QTest::newRow("locked") << 1 << true << false << QColor(Qt::lightGray);
    QTest::newRow("locked parent") << 2 << false << true << QColor(Qt::lightGray);
}

void TestSkinElementDrawing::selectionFrameFollowsStateAndLock()
{
    QFETCH(int, previewState);
    QFETCH(bool, locked);
    QFETCH(bool, lockedParent);
    QFETCH(QColor, frame);
    const SkinModel2SPtr model = SkinModel2::create();
    // The group sits at the skin's origin, so its children's positions are also skin positions and
    // the probes below need no offset.
    const auto group = placed<SkinElementContainer>(model, QStringLiteral("Group"), QRect(0, 0, 640, 480));
    group->guiLock = lockedParent;
    const auto active = filledRect(model, QStringLiteral("Active"), QRect(40, 40, 100, 60), Yellow, group);
    const auto selected = filledRect(model, QStringLiteral("Selected"), QRect(200, 40, 100, 60), Yellow, group);
    // Selected like the other two, so the absence of its frame comes from useSafeArea and not from
    // a missing selection.
    const auto safeArea = placed<SkinElementContainer>(model, QStringLiteral("Safe"), QRect(40, 200, 100, 60), group);
    safeArea->useSafeArea = true;
    active->guiLock = locked;
    selected->guiLock = locked;
    for (const SkinElementSPtr &each : {SkinElementSPtr(active), SkinElementSPtr(selected), SkinElementSPtr(safeArea)})
        model->selectElement(each);
    model->setActiveElement(active);
    const QImage image = drawnSkin(model, previewState);
    // Frames lie two pixels outside the element.
    QVERIFY(colorNear(image, 250, 38, frame));
    // The active element spans x 40 to 140 and starts at y 40: its top frame runs at y 38, and x
    // 90 is the middle of that edge, well away from the corners.
    QVERIFY(colorNear(image, 90, 38, frame));
    QVERIFY(sameColor(image.pixelColor(38 + 10, 38), frame));           // corner bracket of the active element
    // The selected element's frame passes along this edge as well, as the probe at x 250 shows.
    // Only the exact colour comparison tells a bracket from the plain frame.
    QVERIFY(!sameColor(image.pixelColor(200 - 2 + 10, 38 - 2), frame)); // none at the selected one
    // The strip covers y 196 to 198 and x 36 to 143. A frame two pixels above the container's top
    // at y 200 would fall on its last row.
    QCOMPARE(inkIn(image, QRect(36, 196, 108, 3)), 0);                  // a safe-area container gets no frame
}

// Borders are added outside the placed size, and the placed position stays the outer top left
// corner. Both halves of the test depend on this, as changing the widths moves the right and
// bottom sides.
void TestSkinElementDrawing::splitBordersStrokeEachSide()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(100, 100, 60, 40), Yellow);
    box->splitBorderColor = true;
    // The order is top, right, bottom, left, and the split widths further down use the same one.
    box->setBorderColorSplitValues({Red, Green, Blue, Magenta});
    box->setBorderWidth(4);
    const QImage uniformWidths = drawnSkin(model);
    // The rectangle with borders is 68 x 48; each side's centre line is 2 pixels in.
    QVERIFY(colorNear(uniformWidths, 134, 102, Red));
    // Right side: 100 + 68 - 2 = 166, at half height, 100 + 24 = 124. The bottom and left probes
    // follow in the same way, 100 + 48 - 2 = 146 and 100 + 2 = 102.
    QVERIFY(colorNear(uniformWidths, 166, 124, Green));
    QVERIFY(colorNear(uniformWidths, 134, 146, Blue));
    QVERIFY(colorNear(uniformWidths, 102, 124, Magenta));
    QVERIFY(sameColor(uniformWidths.pixelColor(134, 124), Yellow));

    box->splitBorderWidth = true;
    // Top 8 and bottom 2, with no sides: the box is now 60 wide and 40 + 8 + 2 = 50 high, so x 130
    // is its middle. The split colours stay set from the first half.
    box->setBorderWidthSplitValues({8, 0, 2, 0});
    const QImage splitWidths = drawnSkin(model);
    QVERIFY(colorNear(splitWidths, 130, 103, Red));
    QVERIFY(colorNear(splitWidths, 130, 150, Blue));
    // A side of width 0 has no stroke at all.
    for (int y = 112; y < 140; ++y) {
        // Columns 100 and 159 are the first and last of a box 60 wide. Rows 112 to 139 keep clear
        // of the top stroke, which ends at 108, and of the bottom one, which starts at 148.
        QVERIFY(!sameColor(splitWidths.pixelColor(100, y), Magenta));
        QVERIFY(!sameColor(splitWidths.pixelColor(159, y), Green));
    }
}

void TestSkinElementDrawing::borderlessRectangleWithoutBackgroundDrawsNothing()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto box = filledRect(model, QStringLiteral("Box"), QRect(10, 10, 100, 50), Red);
    // The fill colour stays set; the flag alone has to stop the painting.
    box->backgroundEnabled = false;
    // The probed area is larger than the box, which ends at x 110 and y 60, so an outline around
    // it would be counted too.
    QCOMPARE(inkIn(drawnSkin(model), QRect(0, 0, 200, 100)), 0);
}

void TestSkinElementDrawing::textShowsMarkdownAndOpaqueColour()
{
    const SkinModel2SPtr model = SkinModel2::create();
    // Gives the three elements identical settings, so that a difference in ink can only come from
    // their content. Without the border and the default font, the ink is that of 30-size letters
    // alone.
    const auto text = [&](const QString &id, QRect geometry, const QString &content) {
        auto element = placed<SkinElementText>(model, id, geometry);
        element->setBorderWidth(0);
        element->setText(content);
        element->textAlign = 0;
        element->defaultFont = false;
        element->fontSize = 30;
        element->textColor = QColor(0, 0, 0, 50);
        return element;
    };
    // The full header "<!-- /md -->" marks Markdown and is hidden; the bare "<!--" of the second
    // element does not, so its four characters are drawn in front of the same two letters.
    text(QStringLiteral("Markdown"), QRect(10, 10, 300, 40), QStringLiteral("<!-- /md -->HH"));
    text(QStringLiteral("Raw"), QRect(10, 100, 300, 40), QStringLiteral("<!--HH"));
    text(QStringLiteral("Plain"), QRect(10, 200, 300, 40), QStringLiteral("HH"));
    const QImage image = drawnSkin(model);
    const int markdown = inkIn(image, QRect(10, 10, 300, 40));
    const int raw = inkIn(image, QRect(10, 100, 300, 40));
    const int plain = inkIn(image, QRect(10, 200, 300, 40));
    QVERIFY(markdown > 0);
    QVERIFY2(raw > markdown, "a plain comment start is shown as text");
    // Allows a difference of less than a tenth of the plain ink: with 500 inked pixels, up to 49.
    // An exact match is not asked for, since Markdown and plain text may be laid out slightly
    // differently.
    QVERIFY2(std::abs(markdown - plain) * 10 < plain, "the Markdown header is not shown");
    // The colour's transparency is dropped: stems are fully black.
    bool black = false;
    // Where a stem falls depends on the font, so a whole row through the "HH" of the plain element
    // is searched. With its alpha of 50 kept, black on white would come out as a grey of about 205
    // and no pixel would match.
    for (int x = 10; x < 80 && !black; ++x)
        black = sameColor(image.pixelColor(x, 225), Qt::black);
    QVERIFY(black);
}

// A received skin's text names a picture: the canvas draws the text, and never reads the file
// (a device there would end the program, a pipe hold it, a secret picture show).
void TestSkinElementDrawing::textLoadsNoFileItNames()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("secret.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Red);
    QVERIFY(red.save(picture));
    // Set up after the picture is saved, so that the test's own writing is not taken for a read by
    // the canvas.
    FileOpenWatch watch(picture);
    // A watch that does not work would report no opening and let the test pass without proof.
    QVERIFY(watch.isWatching());
    const SkinModel2SPtr model = SkinModel2::create();
    auto element = placed<SkinElementText>(model, QStringLiteral("Received"), QRect(10, 10, 300, 200));
    element->setBorderWidth(0);
    // One arg call fills both %1 marks, as QString replaces every occurrence of the same number.
    // The file is thus named once in Markdown's image syntax and once as an HTML tag, and the
    // header makes the text count as Markdown.
    element->setText(QStringLiteral("<!-- /md -->![x](%1) <img src=\"%1\">").arg(picture));
    const QImage image = drawnSkin(model);
    QVERIFY(!watch.opened());
    // The whole picture is searched, as the place an image would take within the text is not
    // fixed. Nothing is selected in this model, so no red selection frame can be mistaken for the
    // file's red.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(!sameColor(image.pixelColor(x, y), Red));
    }
}

// The preview shows fixed progress, probed along a bar from x 50 to 250: playback at 60, the
// playhead at 90, the downloaded part at 120 and bare background at 200. Except for the
// background, the colours are read from the element, so new default colours do not break the test.
void TestSkinElementDrawing::seekbarShowsBarsAndPlayhead()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto bar = placed<SkinElementSeekbar>(model, QStringLiteral("Bar"), QRect(50, 50, 200, 10));
    bar->setBorderWidth(0);
    bar->backgroundColor = Yellow;
    const QImage image = drawnSkin(model);
    QVERIFY(sameColor(image.pixelColor(60, 55), bar->playbackProgressColor));
    QVERIFY(sameColor(image.pixelColor(120, 55), bar->downloadProgressColor));
    QVERIFY(sameColor(image.pixelColor(90, 54), bar->playheadColor));
    QVERIFY(sameColor(image.pixelColor(200, 55), Yellow));
}

void TestSkinElementDrawing::scrollAreaClipsItsChildren()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto area = placed<SkinElementScrollarea>(model, QStringLiteral("Area"), QRect(50, 50, 100, 60));
    area->setBorderWidth(0);
    // Mode 0 shows no bars, which would otherwise cover part of the area and move the edge where
    // children are cut off.
    area->horScrollbar = 0;
    area->vertScrollbar = 0;
    area->backgroundColor = Yellow;
    // Positions are relative to the area: the child spans x 120 to 200 and y 70 to 90 on the skin,
    // while the area ends at x 150. Of the two probes, x 130 is inside and x 165 past the edge.
    const auto child = filledRect(model, QStringLiteral("Child"), QRect(70, 20, 80, 20), Green, area);
    // Its frame would run along y 68, two pixels above the child, and reach x 200 if it were drawn
    // outside the area's clipping.
    model->selectElement(child);
    QImage image = drawnSkin(model);
    QVERIFY(sameColor(image.pixelColor(130, 80), Green));
    QVERIFY(sameColor(image.pixelColor(165, 80), Qt::white)); // cut off at the inner edge
    // Drawn once: the child's selection frame is inside the scroll area's picture only.
    QVERIFY(!colorNear(image, 200, 68, Red));

    // Expanded, the canvas draws the scroll area's children itself, unclipped.
    model->setExpandedElement(area);
    image = drawnSkin(model, SkinElementPainter::PreviewNormal, child);
    // The same pixel that was white while the area clipped its child.
    QVERIFY(sameColor(image.pixelColor(165, 80), Green));
}

void TestSkinElementDrawing::scrollBarsFollowTheirModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bars");
    QTest::newRow("no") << 0 << false;
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("auto, content fits") << 2 << false;
}

void TestSkinElementDrawing::scrollBarsFollowTheirModes()
{
    QFETCH(int, mode);
    QFETCH(bool, bars);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto area = placed<SkinElementScrollarea>(model, QStringLiteral("Area"), QRect(50, 50, 100, 60));
    area->setBorderWidth(0);
    area->horScrollbar = mode;
    area->vertScrollbar = mode;
    area->innerWidthUnit = 0;
    area->innerHeightUnit = 0;
    // The content is given exactly the area's own 100 x 60, the limit at which the automatic mode
    // still has nothing to scroll.
    area->innerWidth = 100;
    area->innerHeight = 60;
    area->scrollbarsWidth = 10;
    area->backgroundColor = Yellow;
    const QImage image = drawnSkin(model);
    // The viewport starts one pixel up and left of the element.
    const QPoint origin(49, 49);
    // With bars 10 wide, the horizontal one lies at offsets y 50 to 60 and the vertical one at x
    // 90 to 100, so 55 and 95 are their middles. The handles start at the left and top, hence
    // foreground at 5 and track farther on. Comparing with bars also demands that the colours are
    // absent in the rows without them.
    QCOMPARE(sameColor(image.pixelColor(origin + QPoint(5, 55)), area->scrollbarForeground), bars);
    QCOMPARE(sameColor(image.pixelColor(origin + QPoint(60, 55)), area->scrollbarBackground), bars);
    QCOMPARE(sameColor(image.pixelColor(origin + QPoint(95, 5)), area->scrollbarForeground), bars);
    QCOMPARE(sameColor(image.pixelColor(origin + QPoint(95, 40)), area->scrollbarBackground), bars);
    QCOMPARE(sameColor(image.pixelColor(origin + QPoint(95, 55)), area->scrollbarsCorner), bars);
}

void TestSkinElementDrawing::clonerPreviewCells_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("repeat");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("cells");
    // The order of the names gives the numbers stored in clonerDirection and clonerRepeatUnit, so
    // it must not be changed. The test itself relies on 0 and 2 being the directions that run
    // across.
    enum { Horizontal, Vertical, SingleRow, SingleColumn };
    enum { Pixels, Percent, Rows, Columns };
    // Three lines are probed, and the cloner's own cell is not shaded: n cells per line give 3n -
    // 1, so 1 gives 2 and 2 gives 5. Only three cells per line are looked at on the repeating
    // side, so a repeat of 5 counts as 3 and gives 8.
    QTest::newRow("rows, repeat 1") << int(Horizontal) << int(Rows) << 1.0f << QSize(40, 30) << false << 2;
    QTest::newRow("rows, repeat 5") << int(Horizontal) << int(Rows) << 5.0f << QSize(40, 30) << false << 8;
    QTest::newRow("rows, inverted") << int(Horizontal) << int(Rows) << 2.0f << QSize(40, 30) << true << 5;
    // 65 pixels hold 1.6 cells of 40, which makes two per line: 3 x 2 - 1 = 5.
    QTest::newRow("pixels") << int(Horizontal) << int(Pixels) << 65.0f << QSize(40, 30) << false << 5;
    QTest::newRow("percent of the skin") << int(Vertical) << int(Percent) << 25.0f << QSize(40, 30) << false << 8;
    QTest::newRow("columns") << int(Vertical) << int(Columns) << 1.0f << QSize(40, 30) << false << 2;
    QTest::newRow("vertical counts no rows") << int(Vertical) << int(Rows) << 3.0f << QSize(40, 30) << false << 0;
    QTest::newRow("single row") << int(SingleRow) << int(Pixels) << 0.0f << QSize(40, 30) << false << 2;
    QTest::newRow("single column") << int(SingleColumn) << int(Rows) << 9.0f << QSize(40, 30) << true << 2;
    // Zero-sized cells: no preview, where the count would divide by zero.
    QTest::newRow("no height, pixels") << int(Horizontal) << int(Pixels) << 100.0f << QSize(40, 0) << false << 0;
    QTest::newRow("no width, percent") << int(Vertical) << int(Percent) << 50.0f << QSize(0, 30) << false << 0;
}

void TestSkinElementDrawing::clonerPreviewCells()
{
    QFETCH(int, direction);
    QFETCH(QSize, size);
    QFETCH(bool, invert);
    QFETCH(int, unit);
    QFETCH(float, repeat);
    const SkinModel2SPtr model = SkinModel2::create();
    // Far enough from the picture's edges for two cells on either side: the leftmost centre is at
    // x 300 - 80 + 20 = 240, the topmost at y 200 - 60 + 15 = 155.
    const QPoint origin(300, 200);
    const auto cloner = placed<SkinElementCloner>(model, QStringLiteral("Cells"), QRect(origin, size));
    cloner->clonerDirection = direction;
    cloner->clonerRepeatUnit = unit;
    cloner->clonerRepeat = repeat;
    cloner->clonerInvert = invert;
    const QImage image = drawnSkin(model);
    const bool rows = direction == 0 || direction == 2;
    const int sign = invert ? -1 : 1;
    int cells = 0;
    for (int line = 0; line < 3; ++line) {
        // Runs from -2 to 2, so that cells drawn on the wrong side are found and not merely missed
        // in the count.
        for (int cell = 1 - 3; cell < 3; ++cell) {
            const QPoint step = rows ? QPoint(40 * cell, 30 * line) : QPoint(40 * line, 30 * cell);
            const QPoint centre = origin + step + QPoint(20, 15);
            const bool shaded = !sameColor(image.pixelColor(centre), Qt::white);
            // Inverting swaps the side: cell -1 with sign -1 gives 1 and is expected. In the
            // column of cell 0 only the later lines may be shaded, so the cloner's own cell has to
            // stay white.
            const bool expectedSide = cell * sign > 0 || (cell == 0 && line > 0);
            QVERIFY2(!shaded || expectedSide, "cells on the side the cloner repeats to");
            cells += shaded ? 1 : 0;
        }
    }
    // QTEST compares with the row's "cells" column directly, which is why that column is not
    // fetched above.
    QTEST(cells, "cells");
}

// A missing look falls back step by step: pressed takes the active picture, else the mouse-over
// one, else the normal one. Each look has its own colour, so the pixel tells which picture was
// chosen.
void TestSkinElementDrawing::buttonLookFollowsPreviewState_data()
{
    QTest::addColumn<int>("previewState");
    QTest::addColumn<bool>("withOver");
    QTest::addColumn<bool>("withActive");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("normal") << 0 << true << true << Red;
    QTest::newRow("mouse over") << 1 << true << true << Green;
    QTest::newRow("mouse over, none") << 1 << false << true << Red;
    QTest::newRow("pressed") << 2 << true << true << Blue;
    QTest::newRow("pressed, no active") << 2 << true << false << Green;
    QTest::newRow("pressed, neither") << 2 << false << false << Red;
}

void TestSkinElementDrawing::buttonLookFollowsPreviewState()
{
    QFETCH(int, previewState);
    QFETCH(bool, withOver);
    QFETCH(bool, withActive);
    QFETCH(QColor, shown);
    const SkinModel2SPtr model = SkinModel2::create();
    const auto button = placed<SkinElementButton>(model, QStringLiteral("Button"), QRect(20, 20, 40, 40));
    // Index 0 is the normal look, 1 mouse-over and 2 active. The last two stay empty unless the
    // row asks for them, which is what sets off the fallback.
    button->images.at(0)->setImage(filledImage(Red));
    if (withOver)
        button->images.at(1)->setImage(filledImage(Green));
    if (withActive)
        button->images.at(2)->setImage(filledImage(Blue));
    const QImage image = drawnSkin(model, previewState);
    QVERIFY(sameColor(image.pixelColor(40, 40), shown));
}

void TestSkinElementDrawing::svgKeepsItsAspectRatio()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto svg = placed<SkinElementSvg>(model, QStringLiteral("Vector"), QRect(100, 100, 40, 40));
    // The view box is twice as wide as high: fitted into 40 x 40 it becomes 40 x 20 and covers y
    // 110 to 130, leaving the probes at 105 and 135 white.
    svg->normalData = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">
                         <rect width="20" height="10" fill="#0000ff"/></svg>)";
    // A square view box fills the element completely, so y 105 is painted in the mouse-over state,
    // although it was empty in the normal one.
    svg->overData = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
                       <rect width="10" height="10" fill="#ff0000"/></svg>)";
    QImage image = drawnSkin(model);
    QVERIFY(sameColor(image.pixelColor(120, 120), Blue));
    QVERIFY(sameColor(image.pixelColor(120, 105), Qt::white)); // 40 x 20, centred
    QVERIFY(sameColor(image.pixelColor(120, 135), Qt::white));
    image = drawnSkin(model, SkinElementPainter::PreviewMouseOver);
    QVERIFY(sameColor(image.pixelColor(120, 105), Red));
}

// Ten elements of one document, taken in by the skin as every road takes it: the canvas and the
// tree read it once, not once per element and paint.
void TestSkinElementDrawing::oneSvgIsReadOnceForEveryElement()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const QByteArray document = model->pictures()->admitSvg(svgCountingParses()).value_or(QByteArray());
    // An empty result means that the document was refused. The elements would then have nothing to
    // draw, and the counts below would say nothing about sharing.
    QVERIFY(!document.isEmpty());
    QList<QSharedPointer<SkinElementSvg>> elements;
    for (int i = 0; i < 10; ++i) {
        elements << placed<SkinElementSvg>(model, QStringLiteral("Vector %1").arg(i), QRect(10 + 50 * i, 10, 40, 40));
        elements.last()->normalData = document;
    }
    // Made only after the skin has taken the document in, and before two paints and ten
    // renderImages calls. A single parse is expected for all of them together.
    SvgParseCounter counter;
    const QImage image = drawnSkin(model);
    drawnSkin(model);
    for (const auto &element : std::as_const(elements))
        element->renderImages(); // as the tree does for its rows
    QCOMPARE(counter.parses(), 1);
    // The centre of the last element, which starts at x 460: one parse must still reach all ten,
    // not only the first.
    QVERIFY(sameColor(image.pixelColor(30 + 50 * 9, 30), Blue));
}

// One document shown by 300 elements of as many sizes, each larger than the drawings the editor
// keeps could hold for all: the canvas draws the document a few times, scales those drawings for
// every element, and a second paint draws nothing again. The tree's pictures of the elements are
// the document's one drawing.
void TestSkinElementDrawing::svgAtManySizesIsDrawnAFewTimes()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const QByteArray document = model->pictures()->admitSvg(svgCountingParses()).value_or(QByteArray());
    QVERIFY(!document.isEmpty());
    QList<QSharedPointer<SkinElementSvg>> elements;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 700 to 999, so no two elements can share a drawing by having the same
        // size. All start at the origin and lie on top of each other.
        elements << placed<SkinElementSvg>(model, QStringLiteral("Vector %1").arg(i), QRect(0, 0, 700 + i, 700 + i));
        elements.last()->normalData = document;
    }
    SvgParseCounter counter;
    const QImage image = drawnSkin(model);
    // Kept as the starting point for the second check, which measures only what the repeated paint
    // and the tree's pictures add.
    const quint64 drawn = model->pictures()->drawingsMade();
    QVERIFY2(drawn <= 3, qPrintable(QString::number(drawn)));
    drawnSkin(model);
    for (const auto &element : std::as_const(elements))
        element->renderImages(); // as the tree does for its rows
    // The one extra drawing is the picture the tree's rows share; the second paint has no
    // allowance of its own.
    QVERIFY2(model->pictures()->drawingsMade() <= drawn + 1,
             qPrintable(QString::number(model->pictures()->drawingsMade())));
    QCOMPARE(counter.parses(), 1);
    // Inside every element, as even the smallest is 700 wide and high: scaled drawings must still
    // show the document.
    QVERIFY(sameColor(image.pixelColor(320, 240), Blue));
}

void TestSkinElementDrawing::markerShowsItsCloneAtItsAnchor()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto source = filledRect(model, QStringLiteral("Source"), QRect(10, 10, 40, 20), Green);
    source->setAnchor(4); // centre: the clone is centred on the marker
    source->setX(10);
    source->setY(10);
    const auto marker = placed<SkinElementMarker>(model, QStringLiteral("Marker"), QRect(300, 200, 0, 0));
    marker->setNormalCloneId(QStringLiteral("Source"));
    model->selectElement(source);
    const QImage image = drawnSkin(model);
    // The clone is 40 x 20 around (300, 200), from x 280 to 320 and y 190 to 210. Two opposite
    // quarters are probed, so a clone hung from its corner would miss one of them.
    QVERIFY(sameColor(image.pixelColor(300 - 15, 200 - 5), Green));
    QVERIFY(sameColor(image.pixelColor(300 + 15, 200 + 5), Green));
    // The clone's selection frame is light red.
    QVERIFY(colorNear(image, 300, 200 - 12, QColor(255, 175, 175)));

    marker->setNormalCloneId(QStringLiteral("Marker")); // itself: no clone, only the cross
    const QImage alone = drawnSkin(model);
    // The marker has no size of its own, so without a clone this place stays white and only the
    // arms of the cross are painted.
    QVERIFY(sameColor(alone.pixelColor(300 - 15, 200 - 5), Qt::white));
    QVERIFY(sameColor(alone.pixelColor(310, 200), Qt::black));
}

void TestSkinElementDrawing::hiddenElementsHideTheirSubtree()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto group = placed<SkinElementContainer>(model, QStringLiteral("Group"), QRect(10, 10, 200, 200));
    const auto child = filledRect(model, QStringLiteral("Child"), QRect(10, 10, 50, 50), Red, group);
    // Selection, active state and highlight can each add drawing over an element. All three are
    // set, so that none of them shows through a hidden parent; the child's own visibility is left
    // alone.
    model->selectElement(child);
    model->setActiveElement(child);
    model->setHighlightedElement(child);
    group->guiVisible = false;
    // Reaches beyond the group, which ends at 210, so frames drawn outside the elements are
    // counted as well.
    QCOMPARE(inkIn(drawnSkin(model), QRect(0, 0, 300, 300)), 0);
}

void TestSkinElementDrawing::timerText_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("text");
    // Minutes, seconds and milliseconds, padded to two, two and three digits: 65432 is 60000 +
    // 5000 + 432. The other rows check the padding with zero minutes and with milliseconds below
    // 100.
    QTest::newRow("minutes") << 65432 << "01:05:432";
    QTest::newRow("milliseconds") << 7 << "00:00:007";
    QTest::newRow("tens") << 10050 << "00:10:050";
}

void TestSkinElementDrawing::timerText()
{
    QFETCH(int, milliseconds);
    QTEST(SkinElementPainter::timerText(milliseconds), "text");
}

// Creates the application object before the tests run, which drawing text with fonts depends on.
QTEST_MAIN(TestSkinElementDrawing)
#include "tst_skinelementdrawing.moc"
