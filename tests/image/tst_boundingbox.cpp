/*
 * Checks that WzBoundingBox treats its bounds as inclusive, that an empty box contains no tested
 * point, and that addPoint and unite grow a box only as far as needed. The box() helper builds the
 * expected values, and the _data slots feed contains() and unite() row by row.
 */
#include "image/wzboundingbox.h"

#include <QTest>

namespace {
WzBoundingBox box(int minX, int minY, int maxX, int maxY)
{
    WzBoundingBox b;
    b.set(minX, minY, maxX, maxY);
    return b;
}
} // namespace

class TestBoundingBox : public QObject
{
    Q_OBJECT
private slots:
    void contains_data();
    void contains();
    void addPoint();
    void unite_data();
    void unite();
};

void TestBoundingBox::contains_data()
{
    QTest::addColumn<WzBoundingBox>("box");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty, origin") << WzBoundingBox() << 0 << 0 << false;
    QTest::newRow("empty, the -1 corner") << WzBoundingBox() << -1 << -1 << false;
    // A single bound of -1 empties the whole box, although x 0 lies within 0 to 5.
    QTest::newRow("one bound -1 is empty") << box(0, 0, 5, -1) << 0 << 0 << false;
    QTest::newRow("single point, on it") << box(0, 0, 0, 0) << 0 << 0 << true;
    QTest::newRow("single point, right of it") << box(0, 0, 0, 0) << 1 << 0 << false;
    QTest::newRow("single point, below it") << box(0, 0, 0, 0) << 0 << 1 << false;
    QTest::newRow("inclusive minimum") << box(2, 3, 4, 5) << 2 << 3 << true;
    QTest::newRow("inclusive maximum") << box(2, 3, 4, 5) << 4 << 5 << true;
    // y 4 lies within 3 to 5, so only the x check can reject this point; the next row does the
    // same for y.
    QTest::newRow("past maximum x") << box(2, 3, 4, 5) << 5 << 4 << false;
    QTest::newRow("before minimum y") << box(2, 3, 4, 5) << 3 << 2 << false;
}

void TestBoundingBox::contains()
{
    QFETCH(WzBoundingBox, box);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, expected);
    QCOMPARE(box.contains(x, y), expected);
}

void TestBoundingBox::addPoint()
{
    WzBoundingBox b;
    // The first point becomes both corners; the bounds of the empty box must not take part in the
    // minimum or maximum.
    b.addPoint(5, 7);
    QCOMPARE(b, box(5, 7, 5, 7));
    b.addPoint(2, 9);
    QCOMPARE(b, box(2, 7, 5, 9));
    b.addPoint(3, 8); // inside: nothing changes
    QCOMPARE(b, box(2, 7, 5, 9));
    b.addPoint(0, 0);
    QCOMPARE(b, box(0, 0, 5, 9));
}

void TestBoundingBox::unite_data()
{
    QTest::addColumn<WzBoundingBox>("first");
    QTest::addColumn<WzBoundingBox>("second");
    QTest::addColumn<WzBoundingBox>("expected");

    QTest::newRow("with empty") << box(1, 2, 3, 4) << WzBoundingBox() << box(1, 2, 3, 4);
    QTest::newRow("empty with box") << WzBoundingBox() << box(1, 2, 3, 4) << box(1, 2, 3, 4);
    QTest::newRow("empty with empty") << WzBoundingBox() << WzBoundingBox() << WzBoundingBox();
    // Each bound is chosen separately: minimum of 1 and 2, of 2 and 0, maximum of 3 and 6, of 4
    // and 3.
    QTest::newRow("overlapping") << box(1, 2, 3, 4) << box(2, 0, 6, 3) << box(1, 0, 6, 4);
    // The result also covers the gap between the two boxes.
    QTest::newRow("disjoint") << box(0, 0, 1, 1) << box(10, 20, 11, 21) << box(0, 0, 11, 21);
    QTest::newRow("contained") << box(0, 0, 9, 9) << box(2, 2, 3, 3) << box(0, 0, 9, 9);
}

void TestBoundingBox::unite()
{
    QFETCH(WzBoundingBox, first);
    QFETCH(WzBoundingBox, second);
    QFETCH(WzBoundingBox, expected);
    // unite changes the box it is called on, so the result is read from first.
    first.unite(second);
    QCOMPARE(first, expected);
}

QTEST_GUILESS_MAIN(TestBoundingBox)
#include "tst_boundingbox.moc"
