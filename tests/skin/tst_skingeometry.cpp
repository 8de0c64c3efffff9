/*
 * Checks how skin elements turn stored position, size, anchor and unit into canvas coordinates and
 * back again. Except for rootAndDetached, every test builds a Scene, one parent box with one child
 * in it, changes it through setters and public fields, and compares what the getters answer. Tests
 * with a matching _data function take their numbers from the rows there. Unit 0 means pixels and 1
 * means percent of the parent's content box; anchors count row by row from 0 at the top left to 8
 * at the bottom right.
 */
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/skin.h"

#include <QTest>

#include <cmath>

namespace {

// A canvas of 640 x 480 with one bordered parent box placed at (px, py) with the given
// content size, and one child inside it.
struct Scene
{
    // Both elements get their shared pointer before they are put into the tree, and the tree
    // stands before any geometry is set. The child keeps its default position and size, so a test
    // sets what it depends on.
    Scene(float px, float py, float pw, float ph, int border)
        : skin(Skin::create())
        , parent(QSharedPointer<SkinElementAbstractRectangle>::create(skin))
        , child(QSharedPointer<SkinElementContainer>::create(skin))
    {
        parent->setSharedThis(parent);
        child->setSharedThis(child);
        skin->root()->appendChild(parent);
        parent->appendChild(child);
        parent->setX(px);
        parent->setY(py);
        // The second argument stores the size even when it lies below the minimum; the rows with a
        // parent of size 0 need this.
        parent->setWidth(pw, true);
        parent->setHeight(ph, true);
        parent->setBorderWidth(border);
    }

    // Must stay the first member: members are initialised in this order, and both elements take
    // the skin in their constructors. It also keeps the skin alive, since elements hold it only
    // weakly.
    SkinSPtr skin;
    QSharedPointer<SkinElementAbstractRectangle> parent;
    QSharedPointer<SkinElementContainer> child;
};

} // namespace

class tst_SkinGeometry : public QObject
{
    Q_OBJECT

private slots:
    void canvasPosition_data();
    void canvasPosition();
    void setCanvasX_data();
    void setCanvasX();
    void setAnchorKeepsPlace_data();
    void setAnchorKeepsPlace();
    void unitConversion_data();
    void unitConversion();
    void sizes_data();
    void sizes();
    void zeroSizeParentNeverGivesNaN();
    void borders();
    void minimumSize();
    void hitTest();
    void rootAndDetached();
};

void tst_SkinGeometry::canvasPosition_data()
{
    // The list is passed to Scene in this order. Width and height are the content size, so the
    // border comes on top of them.
    QTest::addColumn<QList<float>>("parent"); // x, y, width, height, border
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("canvas");

    // Position, border and offset add up: 100 + 3 + 10 = 113 across and 50 + 3 + 20 = 73 down.
    QTest::newRow("top left inside a border")
        << QList<float>{100, 50, 200, 100, 3} << 0 << 0 << 10.0 << 20.0 << QSizeF(40, 20) << QPointF(113, 73);
    // With a right anchor, x is the gap between the right edges: 200 - 10 - 40 = 150.
    QTest::newRow("top right counts from the right edge")
        << QList<float>{0, 0, 200, 100, 0} << 2 << 0 << 10.0 << 0.0 << QSizeF(40, 20) << QPointF(150, 0);
    // At offset 0 the centres coincide: (200 - 40) / 2 = 80 and (100 - 20) / 2 = 40.
    QTest::newRow("centre") << QList<float>{0, 0, 200, 100, 0} << 4 << 0 << 0.0 << 0.0 << QSizeF(40, 20)
                            << QPointF(80, 40);
    QTest::newRow("bottom right with border")
        << QList<float>{10, 10, 200, 100, 2} << 8 << 0 << 5.0 << 5.0 << QSizeF(40, 20)
        << QPointF(10 + 2 + 200 - 5 - 40, 10 + 2 + 100 - 5 - 20);
    QTest::newRow("percent of the content box")
        << QList<float>{0, 0, 300, 200, 0} << 0 << 1 << 10.0 << 25.0 << QSizeF(40, 20) << QPointF(30, 50);
    // The unit applies to the offset alone: 10 percent of 300 is 30, while the child's width of 40
    // stays in pixels.
    QTest::newRow("percent, right anchor")
        << QList<float>{0, 0, 300, 200, 0} << 2 << 1 << 10.0 << 0.0 << QSizeF(40, 20) << QPointF(300 - 30 - 40, 0);
    // A percentage of nothing is 0, so just the centring remains and moves the child back by half
    // its own size.
    QTest::newRow("percent of a parent without size")
        << QList<float>{50, 60, 0, 0, 0} << 4 << 1 << 30.0 << 30.0 << QSizeF(40, 20) << QPointF(50 - 20, 60 - 10);
}

void tst_SkinGeometry::canvasPosition()
{
    QFETCH(QList<float>, parent);
    QFETCH(int, anchor);
    QFETCH(int, unit);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, canvas);

    Scene scene(parent[0], parent[1], parent[2], parent[3], int(parent[4]));
    // Anchor and units are set before x and y, because changing the anchor later rewrites the
    // stored offsets to keep the child in place.
    scene.child->setAnchor(anchor);
    scene.child->setXUnit(unit);
    scene.child->setYUnit(unit);
    scene.child->setX(float(x));
    scene.child->setY(float(y));
    scene.child->setWidth(float(size.width()), true);
    scene.child->setHeight(float(size.height()), true);
    QCOMPARE(scene.child->canvasX(), float(canvas.x()));
    QCOMPARE(scene.child->canvasY(), float(canvas.y()));
    QCOMPARE(scene.child->pos(), canvas);
    QCOMPARE(scene.child->rect(), QRect(canvas.toPoint(), size.toSize()));
}

void tst_SkinGeometry::setCanvasX_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("canvasX");
    QTest::addColumn<double>("storedX");

    // Pixel positions are stored as whole numbers, with halves rounded away from zero on both
    // sides.
    QTest::newRow("left, half rounds up") << 0 << 0 << 10.5f << 11.0;
    QTest::newRow("left, negative half rounds down") << 0 << 0 << -10.5f << -11.0;
    QTest::newRow("right anchor") << 2 << 0 << 150.0f << 10.0;
    // The child's centre lies at 100 + 40 / 2 = 120 and the parent's at 150, so the stored offset
    // is -30.
    QTest::newRow("centre") << 1 << 0 << 100.0f << -30.0;
    // 100 of 300 pixels is 33.333 percent, stored as 33.33.
    QTest::newRow("percent to two decimals") << 0 << 1 << 100.0f << 33.33;
    QTest::newRow("negative percent") << 0 << 1 << -100.0f << -33.33;
}

void tst_SkinGeometry::setCanvasX()
{
    QFETCH(int, anchor);
    QFETCH(int, unit);
    QFETCH(float, canvasX);
    QFETCH(double, storedX);

    Scene scene(0, 0, 300, 100, 0);
    // The right anchor row expects a parent 200 wide: 200 - 150 - 40 = 10. The other rows use 300.
    if (anchor == 2)
        scene.parent->setWidth(200, true);
    scene.child->setAnchor(anchor);
    scene.child->setXUnit(unit);
    scene.child->setWidth(40, true);
    scene.child->setCanvasX(canvasX);
    QCOMPARE(scene.child->x(), storedX);
}

void tst_SkinGeometry::setAnchorKeepsPlace_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    // The child sits at (30, 20) inside a 200 x 100 box, 40 x 20 big.
    QTest::newRow("top left") << 0 << 30.0 << 20.0;
    // The offset between the centres: 30 + 20 - 100 = -50 and 20 + 10 - 50 = -20.
    QTest::newRow("centre") << 4 << -50.0 << -20.0;
    // The gaps to the far edges: 200 - 30 - 40 = 130 and 100 - 20 - 20 = 60.
    QTest::newRow("bottom right") << 8 << 130.0 << 60.0;
}

void tst_SkinGeometry::setAnchorKeepsPlace()
{
    QFETCH(int, anchor);
    QFETCH(double, x);
    QFETCH(double, y);
    Scene scene(10, 10, 200, 100, 1);
    scene.child->setWidth(40, true);
    scene.child->setHeight(20, true);
    scene.child->setX(30);
    scene.child->setY(20);
    const QPointF before = scene.child->pos();
    scene.child->setAnchor(anchor);
    QCOMPARE(scene.child->pos(), before);
    QCOMPARE(scene.child->x(), x);
    QCOMPARE(scene.child->y(), y);
    scene.child->setAnchor(9); // outside the grid: ignored
    QCOMPARE(scene.child->anchor(), anchor);
}

void tst_SkinGeometry::unitConversion_data()
{
    QTest::addColumn<float>("parentWidth");
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("percent");

    QTest::newRow("half") << 300.0f << 150.0 << 50.0;
    QTest::newRow("negative") << 200.0f << -50.0 << -25.0;
    // Without a parent width the percentage becomes 0, and converting back cannot restore the 150
    // pixels.
    QTest::newRow("parent without width") << 0.0f << 150.0 << 0.0;
}

void tst_SkinGeometry::unitConversion()
{
    QFETCH(float, parentWidth);
    QFETCH(double, pixels);
    QFETCH(double, percent);
    Scene scene(0, 0, parentWidth, 100, 0);
    scene.child->setX(float(pixels));
    scene.child->convertXUnit(1);
    QCOMPARE(scene.child->xUnit(), 1);
    QCOMPARE(scene.child->x(), percent);
    scene.child->convertXUnit(0);
    QCOMPARE(scene.child->x(), parentWidth == 0 ? 0.0 : pixels);
}

void tst_SkinGeometry::sizes_data()
{
    QTest::addColumn<float>("parentWidth");
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("stored");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("widthPercent");
    QTest::addColumn<float>("storedFrom30Pixels");

    QTest::newRow("pixels") << 300.0f << 0 << 60.0f << 60.0f << 20.0f << 30.0f;
    QTest::newRow("percent") << 300.0f << 1 << 50.0f << 150.0f << 50.0f << 10.0f;
    // There is no percentage that would give 30 pixels here, so setWidthFromPixels leaves the
    // stored 50 alone.
    QTest::newRow("percent of nothing") << 0.0f << 1 << 50.0f << 0.0f << 0.0f << 50.0f;
    QTest::newRow("pixels in nothing") << 0.0f << 0 << 60.0f << 60.0f << 0.0f << 30.0f;
}

void tst_SkinGeometry::sizes()
{
    QFETCH(float, parentWidth);
    QFETCH(int, unit);
    QFETCH(float, stored);
    QFETCH(float, width);
    QFETCH(float, widthPercent);
    QFETCH(float, storedFrom30Pixels);
    Scene scene(0, 0, parentWidth, 0, 0);
    scene.child->widthUnit = unit;
    scene.child->setWidth(stored, true);
    QCOMPARE(scene.child->width(), width);
    QCOMPARE(scene.child->widthPercent(), widthPercent);
    scene.child->setWidthFromPixels(30);
    QCOMPARE(scene.child->storedWidth(), storedFrom30Pixels);
}

// Moving an element in percent inside a parent without size keeps every stored value
// a number, so the file never holds "nan".
void tst_SkinGeometry::zeroSizeParentNeverGivesNaN()
{
    Scene scene(20, 20, 0, 0, 0);
    scene.child->setXUnit(1);
    scene.child->setYUnit(1);
    scene.child->setX(50);
    scene.child->setY(50);
    // Neither call can express 100 pixels as a percentage of 0, so both stored values stay at 50,
    // as checked below.
    scene.child->setCanvasX(100);
    scene.child->setCanvasY(100);
    scene.child->setCanvasXInUnit(10);
    scene.child->moveByY(7);
    QCOMPARE(scene.child->x(), 50.0);
    QCOMPARE(scene.child->y(), 50.0);
    QCOMPARE(scene.child->canvasXInUnit(), 0.0f);
    scene.child->setLegacyX(12);
    scene.child->setLegacyY(12);
    QVERIFY(std::isfinite(scene.child->x()));
    QVERIFY(std::isfinite(scene.child->y()));
    QVERIFY(std::isfinite(scene.child->widthPercent()));
}

void tst_SkinGeometry::borders()
{
    Scene scene(0, 0, 100, 50, 0);
    scene.parent->splitBorderWidth = true;
    // The order is top, right, bottom, left: horizontally 2 + 4 = 6, vertically 1 + 3 = 4.
    scene.parent->setBorderWidthSplitValues({1, 2, 3, 4});
    QCOMPARE(scene.parent->horizontalBorderWidth(), 6);
    QCOMPARE(scene.parent->verticalBorderWidth(), 4);
    QCOMPARE(scene.parent->rect(), QRect(0, 0, 106, 54));
    // The selection starts two pixels further left and up but ends at the same right and bottom
    // edge: -2 + 108 = 106.
    QCOMPARE(scene.parent->selectionRect(false), QRect(-2, -2, 108, 56));
    // The child's origin lies inside the left and top borders.
    QCOMPARE(scene.child->anchorOriginX(), 4.0f);
    QCOMPARE(scene.child->anchorOriginY(), 1.0f);
    scene.parent->splitBorderWidth = false;
    scene.parent->setBorderWidth(3);
    QCOMPARE(scene.parent->horizontalBorderWidth(), 6);
    QCOMPARE(scene.parent->borderTopWidth(), 3);
}

void tst_SkinGeometry::minimumSize()
{
    Scene scene(0, 0, 100, 50, 0);
    scene.child->setWidth(30);
    // Without the second argument a width below the minimum is refused rather than raised to it,
    // so 30 stays. NaN is refused in the same way.
    scene.child->setWidth(5);
    QCOMPARE(scene.child->storedWidth(), 30.0f);
    scene.child->setWidth(std::nanf(""));
    QCOMPARE(scene.child->storedWidth(), 30.0f);
    scene.child->setWidth(5, true);
    QCOMPARE(scene.child->storedWidth(), 5.0f);
}

void tst_SkinGeometry::hitTest()
{
    Scene scene(100, 100, 200, 100, 0);
    scene.child->setWidth(40, true);
    scene.child->setHeight(20, true);
    QVERIFY(scene.child->hitTest(110, 110, false, {}));
    // This point is inside the parent but outside the child, which covers 100 to 140 across and
    // 100 to 120 down.
    QVERIFY(!scene.child->hitTest(150, 150, false, {}));
    scene.child->guiLock = true;
    QVERIFY(!scene.child->hitTest(110, 110, false, {}));
}

void tst_SkinGeometry::rootAndDetached()
{
    SkinSPtr skin = Skin::create();
    skin->width = 800;
    QCOMPARE(skin->root()->width(), 800.0f);
    auto element = QSharedPointer<SkinElementContainer>::create(skin);
    element->setSharedThis(element);
    QCOMPARE(element->width(), 100.0f); // without a parent the canvas is its parent
    // The stored 100 now reads as percent, so the width becomes all of the 800 pixels of the
    // canvas.
    element->widthUnit = 1;
    QCOMPARE(element->width(), 800.0f);
    element->setX(10);
    QCOMPARE(element->canvasX(), 10.0f);

    // Elements hold their skin weakly: once it is gone they answer 0 and change nothing.
    SkinSPtr gone = skin;
    // Both strong references have to go; the skin lives on until the second reset.
    skin.reset();
    gone.reset();
    QCOMPARE(element->width(), 0.0f);
    QCOMPARE(element->anchorOriginX(), 0.0f);
    // With no skin there is nothing to convert against, so the stored x keeps its 10.
    element->setCanvasXInUnit(50);
    QCOMPARE(element->x(), 10.0);
    QVERIFY(!element->hitTest(10, 0, false, {}));
}

// Runs on a QCoreApplication, so these tests need no display or GUI platform.
QTEST_GUILESS_MAIN(tst_SkinGeometry)
#include "tst_skingeometry.moc"
