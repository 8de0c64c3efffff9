/*
 * Checks computeLevels, which turns an image size and tile settings into the list of sizes an
 * image is cut at. Each row of levels_data holds one set of settings and the levels expected;
 * levels runs once per row, copies the values into a WzTileLevelSettings and compares the whole
 * list, order included.
 */
#include "output/wztilelevels.h"

#include <QTest>

class TestTileLevels : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
};

void TestTileLevels::levels_data()
{
    // QFETCH in levels finds a column by this name and type, and rows stream their values in this
    // order, so change both methods together.
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("widthAuto");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<QList<QSize>>("expected");

    // 1021 halves to 510.5, taken as 511; that is still over 510, so 256 x 125 follows and ends
    // the list.
    QTest::newRow("halving, halves rounded up")
        << QSize(1021, 500) << 510 << QList<int>{} << true << 0 << QList<QSize>{{1021, 500}, {511, 250}, {256, 125}};
    QTest::newRow("defaults") << QSize(2000, 1000) << 510 << QList<int>{} << true << 0
                              << QList<QSize>{{2000, 1000}, {1000, 500}, {500, 250}};
    // The width fits from the start, but 600 is still over 510, so a third level is needed.
    QTest::newRow("height decides") << QSize(300, 1200) << 510 << QList<int>{} << true << 0
                                    << QList<QSize>{{300, 1200}, {150, 600}, {75, 300}};
    QTest::newRow("fits one tile") << QSize(510, 400) << 510 << QList<int>{} << true << 0 << QList<QSize>{{510, 400}};
    // The height follows the image's proportions: 1000 * 800 / 2000 = 400.
    QTest::newRow("chosen start width") << QSize(2000, 1000) << 510 << QList<int>{} << false << 800
                                        << QList<QSize>{{800, 400}, {400, 200}};
    QTest::newRow("explicit widths in their order") << QSize(2000, 1500) << 510 << QList<int>{1600, 800, 400} << true
                                                    << 0 << QList<QSize>{{1600, 1200}, {800, 600}, {400, 300}};
    // 333 * 500 / 1000 = 166.5 becomes 166 here, while automatic halving rounds up.
    QTest::newRow("explicit heights truncated")
        << QSize(1000, 333) << 510 << QList<int>{500} << true << 0 << QList<QSize>{{500, 166}};
    // With 0 and -3 dropped no width remains, so the result is that of an empty list.
    QTest::newRow("empty explicit widths left out") << QSize(2000, 1000) << 510 << QList<int>{0, -3} << true << 0
                                                    << QList<QSize>{{2000, 1000}, {1000, 500}, {500, 250}};
    // A tile size of 0 or less would halve forever once the sizes reach 1 x 1.
    QTest::newRow("zero tile size") << QSize(1021, 500) << 0 << QList<int>{} << true << 0 << QList<QSize>{};
    QTest::newRow("negative tile size") << QSize(1021, 500) << -1 << QList<int>{} << true << 0 << QList<QSize>{};
    QTest::newRow("one-pixel tiles end at 1 x 1")
        << QSize(5, 3) << 1 << QList<int>{} << true << 0 << QList<QSize>{{5, 3}, {3, 2}, {2, 1}, {1, 1}};
    QTest::newRow("empty image") << QSize(0, 0) << 510 << QList<int>{} << true << 0 << QList<QSize>{};
    // With automatic width off, a start width of 0 gives no levels rather than falling back to the
    // image's width.
    QTest::newRow("no start width") << QSize(2000, 1000) << 510 << QList<int>{} << false << 0 << QList<QSize>{};
}

void TestTileLevels::levels()
{
    QFETCH(QSize, image);
    QFETCH(int, tileSize);
    QFETCH(QList<int>, widths);
    QFETCH(bool, widthAuto);
    QFETCH(int, tileWidth);
    QFETCH(QList<QSize>, expected);

    WzTileLevelSettings settings;
    settings.imageSize = image;
    settings.tileSize = tileSize;
    settings.levelWidths = widths;
    settings.tileWidthAuto = widthAuto;
    settings.tileWidth = tileWidth;
    QCOMPARE(computeLevels(settings), expected);
}

QTEST_GUILESS_MAIN(TestTileLevels)
#include "tst_tilelevels.moc"
