/*
 * Tests how the reduced levels of a tiled image are built, either in one call after the image is
 * filled or by worker threads while its rows are still arriving. Images are filled from a formula,
 * one band of 512 rows at a time, so the expected level-1 pixels can be recomputed from
 * coordinates without reading level 0 back. Other tests cover skipped rebuilds, cancellation, rows
 * that are never reported and failing allocations. The tile cache is a single shared instance, so
 * a test that changes its settings has to put them back.
 */
#include "base/wzsystemutils.h"
#include "image/wzbuildpyramidtask.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <QScopeGuard>
#include <QTest>

#include <cstring>

using Components = QList<double>;

namespace {

// depth is the number of bytes per component: 1 and 2 are unsigned integers, anything else is read
// as float. A double holds all three exactly, so results can be compared without a tolerance.
double component(const uchar *p, int depth, int i)
{
    switch (depth) {
    case 1:
        return p[i];
    case 2:
        return reinterpret_cast<const quint16 *>(p)[i];
    default:
        return reinterpret_cast<const float *>(p)[i];
    }
}

// Gives all four components the same value, so checking one of them is enough.
void setComponents(uchar *p, int depth, double v)
{
    for (int i = 0; i < 4; ++i) {
        switch (depth) {
        case 1:
            p[i] = uchar(v);
            break;
        case 2:
            reinterpret_cast<quint16 *>(p)[i] = quint16(v);
            break;
        default:
            reinterpret_cast<float *>(p)[i] = float(v);
            break;
        }
    }
}

// Level-0 value of a generated image: a smooth ramp with fine detail, any depth.
double sourceValue(int x, int y, int c, int depth)
{
    // The sum is always even: 5x + 3y and (x ^ y) are odd for the same pixels, and 40c is even. So
    // v is at most 254, and the 16-bit value at most 254 * 257 + 3 = 65281, which fits quint16.
    const int v = (x * 5 + y * 3 + c * 40 + ((x ^ y) & 15)) & 255;
    return depth == 1 ? v : depth == 2 ? v * 257 + (x & 3) : v / 255.0;
}

// Fills one row of tiles; firstRow has to be a multiple of 512. The row stays locked while pixel
// pointers into it are in use, and is unlocked before trimMemory() so that these tiles can be
// given up too.
void fillBand(WzTiledImage &image, int firstRow)
{
    const int d = image.depth();
    // The last band may be short: with height 900 and firstRow 512 it ends at 900, not 1024.
    const int last = std::min(firstRow + 512, image.height());
    image.lockRow(firstRow);
    for (int y = firstRow; y < last; ++y)
        for (int x = 0; x < image.width(); ++x) {
            uchar *p = image.pixel(x, y, true);
            for (int c = 0; c < 4; ++c) {
                const double v = sourceValue(x, y, c, d);
                if (d == 1)
                    p[c] = uchar(v);
                else if (d == 2)
                    reinterpret_cast<quint16 *>(p)[c] = quint16(v);
                else
                    reinterpret_cast<float *>(p)[c] = float(v);
            }
        }
    image.unlockRow(firstRow);
    image.trimMemory();
}

// The level below reduced 2 x 2 to 1 with the edges of the image replicated.
double expectedLevel1(int x, int y, int c, const WzTiledImage &image)
{
    const int d = image.depth();
    const auto at = [&](int sx, int sy) {
        // Past the edge the last column or row is repeated: at width 5, x = 2 asks for columns 4
        // and 5 and gets 4 twice.
        return sourceValue(std::min(sx, image.width() - 1), std::min(sy, image.height() - 1), c, d);
    };
    const double a = at(2 * x, 2 * y), b = at(2 * x + 1, 2 * y), e = at(2 * x, 2 * y + 1), f = at(2 * x + 1, 2 * y + 1);
    // Float addition depends on its order, and the caller compares exactly, so the sum has to run
    // upper left, upper right, lower left, lower right, in float and not in double.
    if (d == 4)
        return ((float(a) + float(b)) + float(e) + float(f)) * 0.25f;
    // Summed in 32 bits, since four 16-bit values do not fit in 16. The shift drops the remainder
    // instead of rounding.
    return double((quint32(a) + quint32(b) + quint32(e) + quint32(f)) >> 2);
}

// Counts differing components, not pixels, so one bad pixel can add up to 4. Tiles are visited one
// by one and each is held only while its pixels are read, so the whole level need not be in
// memory. Levels above 1 are not compared.
int level1Mismatches(WzTiledImage &image)
{
    int mismatches = 0;
    const WzPyramidLevel *l = image.level(1);
    for (int ty = 0; ty < l->tilesDown; ++ty) {
        for (int tx = 0; tx < l->tilesAcross; ++tx) {
            // Tiles of all levels share one numbering; within a level they run row by row from
            // firstTile.
            WzImageTile *t = image.tile(l->firstTile + ty * l->tilesAcross + tx);
            image.loadTile(t, true);
            for (int y = ty * 512; y < std::min(l->height, ty * 512 + 512); ++y)
                for (int x = tx * 512; x < std::min(l->width, tx * 512 + 512); ++x)
                    for (int c = 0; c < 4; ++c)
                        mismatches += component(image.levelPixel(x, y, 1, false), image.depth(), c)
                                      != expectedLevel1(x, y, c, image);
            t->unlock();
        }
    }
    return mismatches;
}

// Cancels the work the first time a value is reported.
class CancelingProgress : public WzProgress
{
public:
    // Cancels from inside the report, so the build is stopped at a point where it has certainly
    // started.
    void setValue(int v) override
    {
        WzProgress::setValue(v);
        setCanceled(true);
    }
};

} // namespace

class TestPyramid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reducesBlocks_data();
    void reducesBlocks();
    void levelIsTheMeanOfTheLevelBelow_data();
    void levelIsTheMeanOfTheLevelBelow();
    void missingNeighboursRepeatTheEdge();
    void rebuildSkipsFreshTiles();
    void singleLevelCountsAsBuilt();
    void cancelStopsTheBuild_data();
    void cancelStopsTheBuild();
    void queueBuildsAlongsideRead_data();
    void queueBuildsAlongsideRead();
    void queueFinishesWhenRowsAreNeverReported();
    void queueCancel();
    void outOfMemoryFailsWithMessage();
};

void TestPyramid::reducesBlocks_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<Components>("block");
    QTest::addColumn<double>("expected");
    // (1 + 2 + 2 + 2) >> 2 = 7 >> 2 = 1, where rounding would give 2.
    QTest::newRow("8-bit truncates") << 1 << Components{1, 2, 2, 2} << 1.0;
    // The sum 1019 needs more than 8 bits; 1019 >> 2 = 254.
    QTest::newRow("8-bit no overflow") << 1 << Components{255, 255, 255, 254} << 254.0;
    // The sum 262139 needs more than 16 bits; shifted by 2 it is 65534.
    QTest::newRow("16-bit") << 2 << Components{65535, 65535, 65535, 65534} << 65534.0;
    QTest::newRow("float in order") << 4 << Components{0.1, 0.2, 0.3, 0.4}
                                    << double(((0.1f + 0.2f) + 0.3f + 0.4f) * 0.25f);
}

void TestPyramid::reducesBlocks()
{
    QFETCH(int, depth);
    QFETCH(Components, block);
    WzTiledImage image;
    // Two tiles side by side, numbered 0 and 1, so tile 2 is the single tile of level 1.
    image.create(1024, 512, depth, WzRgbaF{});
    image.lockTile(0, 0);
    // Same order as the sum in the float row: upper left, upper right, lower left, lower right.
    const QPoint corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        setComponents(image.pixel(corners[i].x(), corners[i].y(), true), depth, block[i]);
    image.unlockTile(0, 0);
    QVERIFY(image.buildPyramid({}));
    WzImageTile *top = image.tile(2);
    image.loadTile(top, true);
    QTEST(component(image.levelPixel(0, 0, 1, false), depth, 0), "expected");
    top->unlock();
}

void TestPyramid::levelIsTheMeanOfTheLevelBelow_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QSize>("size");
    QTest::newRow("8-bit 1100 x 900") << 1 << QSize(1100, 900);
    QTest::newRow("16-bit 1000 x 600") << 2 << QSize(1000, 600);
    QTest::newRow("float 700 x 1300") << 4 << QSize(700, 1300);
}

void TestPyramid::levelIsTheMeanOfTheLevelBelow()
{
    QFETCH(int, depth);
    QFETCH(QSize, size);
    WzTiledImage image;
    image.create(size.width(), size.height(), depth, WzRgbaF{});
    for (int y = 0; y < size.height(); y += 512)
        fillBand(image, y);
    auto progress = WzProgressSPtr::create();
    QVERIFY(image.buildPyramid(progress));
    QVERIFY(image.hasPyramid());
    // Progress counts only the tiles above level 0. The 1100 x 900 image has 3 x 2 = 6 tiles at
    // level 0, and those are not part of the work.
    QCOMPARE(progress->maximum(), image.totalTileCount() - image.tileCount());
    QCOMPARE(level1Mismatches(image), 0);
    const WzPyramidLevel *top = image.level(image.levelCount() - 1);
    QCOMPARE(image.preview().size(), QSize(top->width, top->height));
}

void TestPyramid::missingNeighboursRepeatTheEdge()
{
    WzTiledImage image;
    image.create(512, 1024, 1, WzRgbaF{}); // one tile column: no right neighbours
    for (int y = 0; y < 1024; y += 512)
        fillBand(image, y);
    QVERIFY(image.buildPyramid({}));
    WzImageTile *top = image.tile(2);
    image.loadTile(top, true);
    int mismatches = 0;
    // The 512 source columns reduce to columns 0 to 255 of the tile. The rest has no source and
    // must repeat column 255; 4 bytes are one 8-bit pixel.
    for (int y = 0; y < 512; ++y)
        for (int x = 256; x < 512; ++x)
            mismatches += std::memcmp(image.levelPixel(x, y, 1, false), image.levelPixel(255, y, 1, false), 4) != 0;
    top->unlock();
    QCOMPARE(mismatches, 0);
}

void TestPyramid::rebuildSkipsFreshTiles()
{
    WzTiledImage image;
    image.create(2048, 600, 1, WzRgbaF{});
    for (int y = 0; y < 600; y += 512)
        fillBand(image, y);
    QVERIFY(image.buildPyramid({}));
    const int first = image.level(1)->firstTile;
    // stamps[0] belongs to the first tile of level 1, so index i here means tile first + i.
    QList<quint64> stamps;
    for (int i = first; i < image.totalTileCount(); ++i)
        stamps << image.tile(i)->modified.load();

    // Level 1 is untouched; the top is read for the preview, which renews its stamp.
    QVERIFY(image.buildPyramid({}));
    QCOMPARE(image.tile(first)->modified.load(), stamps[0]);
    QCOMPARE(image.tile(first + 1)->modified.load(), stamps[1]);

    image.setPixel(2000, 10, 1, 1, 1, 1); // tile 3 of level 0: its level-1 parent is the second
    QVERIFY(image.buildPyramid({}));
    // 2000 / 512 is column 3, and 3 / 2 is column 1 of level 1. A larger stamp shows that this
    // parent was written again.
    QVERIFY(image.tile(first + 1)->modified.load() > stamps[1]);
}

void TestPyramid::singleLevelCountsAsBuilt()
{
    WzTiledImage image;
    image.create(300, 200, 1, WzRgbaF{0, 1, 0, 1});
    // The image fits in one tile, so there is nothing to reduce, but the call still has to succeed
    // and provide the preview, here at full size.
    QVERIFY(image.buildPyramid({}));
    QVERIFY(image.hasPyramid());
    QCOMPARE(image.preview().size(), QSize(300, 200));
    QCOMPARE(image.preview().pixel(299, 199), qRgba(0, 255, 0, 255));
}

void TestPyramid::cancelStopsTheBuild_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("canceledBefore");
    QTest::addColumn<bool>("alongsideRead");

    QTest::newRow("while building") << 3000 << false << false;
    // One tile above the image: the workers may be done before anyone looks at the progress.
    QTest::newRow("before the start, small") << 600 << true << false;
    QTest::newRow("before the start, large") << 3000 << true << false;
    QTest::newRow("alongside a read, before the start, small") << 600 << true << true;
}

void TestPyramid::cancelStopsTheBuild()
{
    QFETCH(int, size);
    QFETCH(bool, canceledBefore);
    QFETCH(bool, alongsideRead);

    WzTiledImage image;
    image.create(size, size, 1, WzRgbaF{});
    auto progress = QSharedPointer<CancelingProgress>::create();
    // When this is false, the cancel comes from the first setValue() during the build.
    progress->setCanceled(canceledBefore);
    if (alongsideRead) {
        WzBuildPyramidTaskQueue queue(&image);
        queue.startThreads(2);
        for (int y = 0; y < size; y += 512) {
            fillBand(image, y);
            queue.rowFinished(y);
        }
        // Even if the workers have already built every tile, a canceled progress has to make the
        // wait fail and leave the image incomplete.
        QVERIFY(!queue.waitForFinished(progress));
        QVERIFY(!image.isComplete());
        return;
    }
    for (int y = 0; y < size; y += 512)
        fillBand(image, y);
    QVERIFY(!image.buildPyramid(progress));
    QVERIFY(progress->isCanceled());
    // A canceled build must leave neither a pyramid that looks usable nor a preview.
    QVERIFY(!image.hasPyramid());
    QVERIFY(image.preview().isNull());
}

void TestPyramid::queueBuildsAlongsideRead_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit") << 1;
    QTest::newRow("float") << 4;
}

void TestPyramid::queueBuildsAlongsideRead()
{
    QFETCH(int, depth);
    WzTiledImage image;
    image.create(2100, 1700, depth, WzRgbaF{});
    {
        WzBuildPyramidTaskQueue queue(&image);
        // Rounded up so that one processor still gives one thread: (1 + 1) / 2 = 1.
        queue.startThreads((idealThreadCount() + 1) / 2);
        for (int y = 0; y < image.height(); y += 512) {
            fillBand(image, y);
            // Only after the band is written and unlocked, because from here on the workers may
            // read it.
            queue.rowFinished(y);
        }
        auto progress = WzProgressSPtr::create();
        QVERIFY(queue.waitForFinished(progress));
        QCOMPARE(progress->label(), QStringLiteral("Calculating image pyramid"));
        QCOMPARE(progress->value(), queue.total());
    }
    // Checked after the block, when the queue is gone and no worker can still be writing tiles.
    QCOMPARE(level1Mismatches(image), 0);
}

void TestPyramid::queueFinishesWhenRowsAreNeverReported()
{
    WzTiledImage image;
    image.create(1500, 1600, 1, WzRgbaF{});
    WzBuildPyramidTaskQueue queue(&image);
    queue.startThreads(2);
    fillBand(image, 0);
    queue.rowFinished(0);
    fillBand(image, 512); // filled but never reported; the last band is never read at all
    // Waiting has to release the rows nobody reported; otherwise the workers would wait for them
    // forever.
    QVERIFY(queue.waitForFinished({}));
    // The last tile is the top of the pyramid and depends on all the others, so its state shows
    // that the build got to the end.
    QVERIFY(image.tile(image.totalTileCount() - 1)->state.load() == WzImageTile::Modified);
    QVERIFY(!queue.anyThreadRunning());
}

void TestPyramid::queueCancel()
{
    WzTiledImage image;
    image.create(2600, 2600, 1, WzRgbaF{});
    WzBuildPyramidTaskQueue queue(&image);
    queue.startThreads(2);
    fillBand(image, 0);
    queue.rowFinished(0);
    auto progress = WzProgressSPtr::create();
    progress->setCanceled(true);
    // Most rows were never reported, so the cancel also has to wake workers that wait for them.
    // None may still run once this returns, as they use the image.
    QVERIFY(!queue.waitForFinished(progress));
    QVERIFY(!image.isComplete());
    QVERIFY(!queue.anyThreadRunning());
}

void TestPyramid::outOfMemoryFailsWithMessage()
{
    WzTiledImage image;
    image.create(1024, 1024, 1, WzRgbaF{});
    // Filled while allocation still works, so that the failure falls into the build.
    for (int y = 0; y < 1024; y += 512)
        fillBand(image, y);
    WzTileCache &cache = WzTileCache::instance();
    const int hint = cache.memoryHint();
    // Without delays the failed allocations are retried at once, and the test does not have to sit
    // through the waits.
    cache.setAllocationRetryDelays(0, 0);
    const auto previous = cache.setAllocator([](size_t) -> void * { return nullptr; });
    // Runs even when a failed check leaves the function early, so later tests get a working
    // allocator. It is declared after the image and therefore runs before the image is destroyed.
    auto restore = qScopeGuard([&] {
        cache.setAllocator(previous);
        cache.setAllocationRetryDelays(100, 1000);
        cache.setMemoryHint(hint);
    });
    QTest::ignoreMessage(QtWarningMsg, "Can not allocate memory!!!");
    auto progress = WzProgressSPtr::create();
    QVERIFY(!image.buildPyramid(progress));
    QVERIFY(!image.hasPyramid());
    QCOMPARE(progress->lastError(), QStringLiteral("Not enough memory for the image tiles."));
}

void TestPyramid::initTestCase()
{
    setKeepAwakeCall([] {}); // progress values must not reach the system bus from a test
}

QTEST_GUILESS_MAIN(TestPyramid)
#include "tst_pyramid.moc"
