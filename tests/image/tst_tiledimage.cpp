/*
 * Checks the tiled image against known numbers and against a plain image: how a size breaks into
 * pyramid levels and 512-pixel tiles, which tiles a lock or a write touches, and the state it
 * leaves them in. Most image calls take pixel positions, while the checks look at tiles by index,
 * counted row by row from the top left of level 0, with the smaller levels after it. For lazy
 * tiles a small reader copies bands from a picture into the image, and its counter tells how often
 * it was asked.
 */
#include "image/wztiledimage.h"

#include <QTest>

#include <limits>

namespace {

// An 8-bit pattern whose every pixel differs from its neighbours.
QImage patternPicture(int width, int height)
{
    // Alpha runs from 255 down to 128 and never reaches 0, which lets a test tell an erased pixel
    // from the pattern. Pixel (300, 10) gets red 44, green 10, blue 2230 & 255 = 182 and alpha
    // 211.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(x & 255, y & 255, (x * 7 + y * 13) & 255, 255 - (x & 127)));
    return picture;
}

int lockCount(WzTiledImage &image, int index)
{
    return image.tile(index)->lockCount.load();
}

// Serves level-0 bands from a picture; counts the band reads it served.
class BandReader : public WzLazyTileReader
{
public:
    BandReader(WzTiledImage *image, QImage picture)
        : m_image(image)
        , m_picture(std::move(picture))
    {
    }
    // Declines single tiles, which leaves band reads as this reader's one way to deliver data.
    bool readTile(WzImageTile *) override { return false; }
    // Fills all tiles of a band, across the full picture width, through pixel() with false as its
    // last argument; lazyBandRead finds those tiles in state Source afterwards, not Modified. The
    // band is cut at the picture's height: of 600 rows, the one from 512 ends with row 599.
    bool readRows(int firstRow) override
    {
        ++bandsRead;
        const int last = std::min(firstRow + 512, m_picture.height());
        for (int y = firstRow; y < last; ++y)
            for (int x = 0; x < m_picture.width(); ++x) {
                const QRgb c = m_picture.pixel(x, y);
                uchar *p = m_image->pixel(x, y, false);
                p[0] = uchar(qRed(c)), p[1] = uchar(qGreen(c)), p[2] = uchar(qBlue(c)), p[3] = uchar(qAlpha(c));
            }
        return true;
    }
    int bandsRead = 0;

private:
    // Not owned: the image must be alive whenever a band is read into it.
    WzTiledImage *m_image;
    QImage m_picture;
};

} // namespace

class TestTiledImage : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void refusesSizesItCannotHold();
    void emptyTilesLoadTheFillColour_data();
    void emptyTilesLoadTheFillColour();
    void rectOfWrittenTiles();
    void moveLockedRegion();
    void lockRegionAndColumns();
    void extendMarks_data();
    void extendMarks();
    void copiesMatchPlainImage_data();
    void copiesMatchPlainImage();
    void perPixelWriteMarksTile();
    void lazyBandRead();
    void bandReadKeepsChangedTiles();
    void setPyramidTop_data();
    void setPyramidTop();
};

// Sizes halve, rounding up, until a level fits one tile, and the tiles of all levels are added up:
// 513 x 512 takes 2, plus 1 for 257 x 256; 100 x 2000 takes 4 + 2 + 1 = 7. An empty image keeps
// one level without tiles.
void TestTiledImage::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QSize>>("levels");
    QTest::addColumn<int>("tiles");
    QTest::newRow("one tile") << QSize(512, 512) << QList<QSize>{{512, 512}} << 1;
    QTest::newRow("just over") << QSize(513, 512) << QList<QSize>{{513, 512}, {257, 256}} << 3;
    QTest::newRow("1000 x 600") << QSize(1000, 600) << QList<QSize>{{1000, 600}, {500, 300}} << 5;
    QTest::newRow("empty") << QSize(0, 0) << QList<QSize>{{0, 0}} << 0;
    QTest::newRow("tall") << QSize(100, 2000) << QList<QSize>{{100, 2000}, {50, 1000}, {25, 500}} << 7;
}

void TestTiledImage::geometry()
{
    QFETCH(QSize, size);
    QFETCH(QList<QSize>, levels);
    WzTiledImage image;
    // Set beforehand to show that create() with an empty size puts the state back to 0.
    image.setState(3);
    QVERIFY(image.create(size.width(), size.height(), 1, WzRgbaF{}));
    QCOMPARE(image.levelCount(), levels.size());
    for (int i = 0; i < levels.size(); ++i)
        QCOMPARE(QSize(image.level(i)->width, image.level(i)->height), levels[i]);
    QTEST(image.totalTileCount(), "tiles");
    QCOMPARE(WzTiledImage::tileCountFor(size.width(), size.height()), qint64(image.totalTileCount()));
    if (size.isEmpty())
        QCOMPARE(image.state(), 0);
    QCOMPARE(image.tileId(nullptr), -1);
}

void TestTiledImage::refusesSizesItCannotHold()
{
    WzTiledImage image;
    QVERIFY(image.create(600, 600, 1, WzRgbaF{}));
    // 2e9 x 2e9 needs more tiles than an int counts: refused, and nothing of the old size is left.
    QVERIFY(WzTiledImage::tileCountFor(2000000000, 2000000000) > std::numeric_limits<int>::max());
    // Level 0 alone would take 2000000000 / 512 = 3906250 tiles each way, about 1.5e13 in all,
    // where an int ends near 2.1e9. Hence the 64-bit result of tileCountFor().
    QVERIFY(!WzTiledImage::canHold(2000000000, 2000000000));
    QVERIFY(!image.create(2000000000, 2000000000, 1, WzRgbaF{}));
    QCOMPARE(image.size(), QSize(0, 0));
    QCOMPARE(image.levelCount(), 0);
    QCOMPARE(image.totalTileCount(), 0);
    QVERIFY(image.create(700, 600, 1, WzRgbaF{}));
    QCOMPARE(image.levelCount(), 2);
}

void TestTiledImage::emptyTilesLoadTheFillColour_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<WzRgbaF>("colour");
    QTest::addColumn<QList<double>>("expected");
    // 0.5 becomes 0.5 * 256 = 128 and 1.0 stops at 255. In 16 bits the same 128 gives 128 * 257 =
    // 32896, and float keeps even 2.0 as it is. An alpha of 0.003 is 0.77 of a byte step, so the
    // colour counts for nothing.
    QTest::newRow("8-bit") << 1 << WzRgbaF{0.5f, 1.0f, 0.0f, 1.0f} << QList<double>{128, 255, 0, 255};
    QTest::newRow("16-bit is the byte times 257")
        << 2 << WzRgbaF{0.5f, 0.5f, 0.5f, 0.5f} << QList<double>{32896, 32896, 32896, 32896};
    QTest::newRow("float") << 4 << WzRgbaF{0.25f, 2.0f, 0.0f, 1.0f} << QList<double>{0.25, 2.0, 0.0, 1.0};
    QTest::newRow("alpha below 1/256 gives zeros")
        << 1 << WzRgbaF{1.0f, 1.0f, 1.0f, 0.003f} << QList<double>{0, 0, 0, 0};
}

void TestTiledImage::emptyTilesLoadTheFillColour()
{
    QFETCH(int, depth);
    QFETCH(WzRgbaF, colour);
    QFETCH(QList<double>, expected);
    WzTiledImage image;
    image.create(600, 10, depth, WzRgbaF{});
    image.fill(colour);
    QCOMPARE(image.tile(1)->state.load(), int(WzImageTile::Empty));
    // Pixel 599 lies in tile 1. The lock holds the tile in memory while p is in use; neither
    // fill() before it nor this load takes the tile out of state Empty.
    image.lockTile(599, 9);
    const uchar *p = image.pixel(599, 9, false);
    for (int i = 0; i < 4; ++i) {
        const double v = depth == 1   ? p[i]
                         : depth == 2 ? reinterpret_cast<const quint16 *>(p)[i]
                                      : reinterpret_cast<const float *>(p)[i];
        QCOMPARE(v, expected[i]);
    }
    image.unlockTile(599, 9);
    QCOMPARE(image.tile(1)->state.load(), int(WzImageTile::Empty));
}

void TestTiledImage::rectOfWrittenTiles()
{
    WzTiledImage image;
    image.create(1200, 1100, 1, WzRgbaF{});
    QVERIFY(image.rect().isNull());
    image.setPixel(1030, 600, 1, 1, 1, 1); // tile column 2, row 1
    // Whole tiles, cut at the image's edge: tile column 2 starts at 1024 and has 1200 - 1024 = 176
    // pixels left, while row 1 starts at 512 and has its full height.
    QCOMPARE(image.rect(), QRect(1024, 512, 176, 512));
}

void TestTiledImage::moveLockedRegion()
{
    WzTiledImage image;
    image.create(2048, 1024, 1, WzRgbaF{});
    const WzImageRegion first{0, 600, 0, 100}; // tile columns 0-1, row 0
    // With an empty region as the old one the call just locks; with an empty new one, as at the
    // end, it just unlocks.
    image.moveLockedRegion(WzImageRegion{}, first);
    QCOMPARE(lockCount(image, 0), 1);
    QCOMPARE(lockCount(image, 1), 1);
    image.moveLockedRegion(first, WzImageRegion{10, 700, 5, 50}); // same tile range
    QCOMPARE(lockCount(image, 0), 1);
    QCOMPARE(lockCount(image, 1), 1);
    const WzImageRegion moved{600, 1100, 0, 100}; // one tile column to the right
    // first can stand for the region of the call before, since both cover tile columns 0-1 and the
    // locks go by tiles. Tile 0 loses its lock, tile 2 gains one, and tile 1, part of both
    // regions, stays at 1.
    image.moveLockedRegion(first, moved);
    QCOMPARE(lockCount(image, 0), 0);
    QCOMPARE(lockCount(image, 1), 1);
    QCOMPARE(lockCount(image, 2), 1);
    image.moveLockedRegion(moved, WzImageRegion{});
    for (int i = 0; i < 8; ++i)
        QCOMPARE(lockCount(image, i), 0);
}

void TestTiledImage::lockRegionAndColumns()
{
    WzTiledImage image;
    image.create(1536, 1536, 1, WzRgbaF{});
    // The order here is left, top, right, bottom, while WzImageRegion lists left, right, top,
    // bottom. Row 600 reaches tile row 1, so tiles 0 to 5 of the 3 x 3 grid are locked.
    image.lockRegion(700, 0, 100, 600); // right < left: every column of rows 0-1
    for (int i = 0; i < 6; ++i)
        QCOMPARE(lockCount(image, i), 1);
    QCOMPARE(lockCount(image, 6), 0);
    image.unlockRegion(700, 0, 100, 600);
    // 1100 / 512 = 2: the column takes in tiles 2 and 8, while tile 7 belongs to column 1.
    image.lockColumn(1100);
    QCOMPARE(lockCount(image, 2), 1);
    QCOMPARE(lockCount(image, 8), 1);
    QCOMPARE(lockCount(image, 7), 0);
    image.unlockColumn(1100);
    image.lockRegionRect(WzImageRegion{}); // an empty region locks nothing
    for (int i = 0; i < 9; ++i)
        QCOMPARE(lockCount(image, i), 0);
}

void TestTiledImage::extendMarks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expected");
    QTest::newRow("SwapCopy becomes Modified") << int(WzImageTile::SwapCopy) << int(WzImageTile::Modified);
    QTest::newRow("Source stays") << int(WzImageTile::Source) << int(WzImageTile::Source);
    QTest::newRow("Filling stays") << int(WzImageTile::Filling) << int(WzImageTile::Filling);
}

void TestTiledImage::extendMarks()
{
    QFETCH(int, state);
    WzTiledImage image;
    image.create(300, 300, 1, WzRgbaF{0, 0, 0, 1});
    image.lockTile(0, 0);
    WzImageTile *t = image.tile(0);
    t->setState(state);
    image.setPixel(299, 10, 1, 0, 0, 1);
    // setPixel() can mark the tile itself, so the starting state is set again and the check sees
    // the effect of extendRight() alone.
    t->setState(state);
    t->extendRight(511); // copies nothing, still marks
    QTEST(t->state.load(), "expected");
    // Column 299 is the image's last; its red pixel is repeated through the tile's spare columns
    // up to 511.
    t->extendRight(299);
    const uchar *p = image.pixel(511, 10, false);
    QCOMPARE(p[0], uchar(255));
    image.unlockTile(0, 0);
}

void TestTiledImage::copiesMatchPlainImage_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("copy") << "copy";
    QTest::newRow("paste mirrored") << "paste";
    QTest::newRow("copyFrom rotated") << "copyFrom";
    QTest::newRow("copyRows") << "copyRows";
    QTest::newRow("rotated180") << "rotated180";
}

void TestTiledImage::copiesMatchPlainImage()
{
    QFETCH(QString, operation);
    const QImage picture = patternPicture(1100, 700);
    auto plain = WzImageSPtr::create(picture);
    auto tiled = WzImageSPtr(new WzTiledImage);
    tiled->setQImage(picture, 1);
    QCOMPARE(tiled->toQImage(), plain->toQImage());

    // Runs one operation on either kind of image, the plain one giving the expected result. Some
    // areas go past the edges on purpose: copy starts 20 rows above the picture, and paste 100
    // columns left of the target.
    const auto apply = [&](const WzImageSPtr &source, const WzImageSPtr &target) -> QImage {
        if (operation == QStringLiteral("copy"))
            return source->copy(300, -20, 900, 600, WzRgbaF{0, 0, 1, 1})->toQImage();
        if (operation == QStringLiteral("paste")) {
            target->paste(-100, 30, source, false, true);
            return target->toQImage();
        }
        if (operation == QStringLiteral("copyFrom")) {
            target->copyFrom(source, 13, 17, 1050, 600, true, false);
            return target->toQImage();
        }
        if (operation == QStringLiteral("copyRows")) {
            target->copyRows(source, 500, 100, 520, 530, 7, 60);
            return target->toQImage();
        }
        WzImage turned = source->rotated180();
        return turned.toQImage();
    };
    auto plainTarget = WzImageSPtr::create(1100, 700, 1, WzRgbaF{});
    auto tiledTarget = WzImageSPtr(new WzTiledImage);
    tiledTarget->create(1100, 700, 1, WzRgbaF{});
    QCOMPARE(apply(tiled, tiledTarget), apply(plain, plainTarget));
}

void TestTiledImage::perPixelWriteMarksTile()
{
    WzTiledImage image;
    image.create(1024, 512, 2, WzRgbaF{});
    image.setPixel(700, 3, 0.5f, 0.25f, 0, 1);
    QCOMPARE(image.tile(1)->state.load(), int(WzImageTile::Modified));
    QVERIFY(image.tile(1)->dirty.load());
    // A single-pixel write needs no lock from the caller and leaves none behind.
    QCOMPARE(image.tile(1)->lockCount.load(), 0);
    // In 16 bits 0.5 and 0.25 are exact, 32768 and 16384 of 65536, while 1 stops at 65535; alpha
    // therefore reads back a little below 1.
    QCOMPARE(image.pixelF(700, 3), (WzRgbaF{0.5f, 0.25f, 0, 65535 / 65536.0f}));
    image.setPixelLinear(701, 3, 1, 1, 1, 1);
    QCOMPARE(image.pixelRgb(701, 3), qRgba(255, 255, 255, 255));
    QCOMPARE(image.tile(0)->state.load(), int(WzImageTile::Empty));
}

void TestTiledImage::lazyBandRead()
{
    const QImage picture = patternPicture(1300, 600);
    WzTiledImage image;
    image.create(picture.width(), picture.height(), 1, WzRgbaF{});
    auto reader = QSharedPointer<BandReader>::create(&image, picture);
    image.setLazyReader(reader);
    image.setAllTileStates(WzImageTile::Lazy);
    // The image has three tile columns and two bands. This pixel lies in tile 2, but tiles 0 and 1
    // come in with it, so reading (3, 4) costs no further band; row 599 is in the second band and
    // does.
    QCOMPARE(image.pixelRgb(1299, 10), picture.pixel(1299, 10));
    QCOMPARE(reader->bandsRead, 1);
    for (int i = 0; i < 3; ++i) // the whole band came in
        QCOMPARE(image.tile(i)->state.load(), int(WzImageTile::Source));
    QCOMPARE(image.pixelRgb(3, 4), picture.pixel(3, 4));
    QCOMPARE(reader->bandsRead, 1);
    QCOMPARE(image.pixelRgb(600, 599), picture.pixel(600, 599));
    QCOMPARE(reader->bandsRead, 2);
}

void TestTiledImage::bandReadKeepsChangedTiles()
{
    const QImage picture = patternPicture(1536, 512);
    WzTiledImage image;
    image.create(picture.width(), picture.height(), 1, WzRgbaF{});
    auto reader = QSharedPointer<BandReader>::create(&image, picture);
    image.setLazyReader(reader);
    image.setAllTileStates(WzImageTile::Lazy);
    QCOMPARE(image.pixelRgb(0, 0), picture.pixel(0, 0));

    // Change tile 0 and push it to the swap file, change tile 1 and keep it in memory.
    image.setPixel(10, 10, 0, 0, 0, 0);
    image.swapOutTile(image.tile(0));
    QCOMPARE(image.tile(0)->state.load(), int(WzImageTile::SwappedOut));
    image.setPixel(600, 10, 0, 0, 0, 0);
    // Forget tile 2 so that the next use reads the band again.
    image.swapOutTile(image.tile(2));
    QVERIFY(!image.tile(2)->hasData());

    // Tile 2 is gone, so this access reads the band again, and BandReader writes across all three
    // tiles. The changes in tile 0, waiting in the swap file, and in tile 1, in memory, must both
    // outlast that.
    QCOMPARE(image.pixelRgb(1100, 5), picture.pixel(1100, 5));
    QCOMPARE(reader->bandsRead, 2);
    QCOMPARE(image.pixelRgb(10, 10), qRgba(0, 0, 0, 0));
    QCOMPARE(image.pixelRgb(600, 10), qRgba(0, 0, 0, 0));
    QCOMPARE(image.pixelRgb(11, 10), picture.pixel(11, 10));
    QCOMPARE(image.tile(1)->state.load(), int(WzImageTile::Modified));
}

void TestTiledImage::setPyramidTop_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("written");
    QTest::newRow("scaled to the top level") << QSize(200, 100) << true;
    QTest::newRow("too narrow") << QSize(9, 100) << false;
    QTest::newRow("too high") << QSize(100, 2049) << false;
}

void TestTiledImage::setPyramidTop()
{
    QFETCH(QSize, picture);
    QFETCH(bool, written);
    WzTiledImage image;
    // The levels are 1500 x 1000, 750 x 500 and 375 x 250 with 6, 2 and 1 tiles, so the top
    // level's single tile is the last one, index 8.
    image.create(1500, 1000, 1, WzRgbaF{}); // top level 375 x 250
    QImage preview(picture, QImage::Format_ARGB32);
    preview.fill(qRgba(10, 20, 30, 255));
    image.setPreview(preview);
    // The preview is kept in every case; an unsuitable size just leaves the top level unwritten.
    QCOMPARE(image.preview(), preview);
    WzImageTile *top = image.tile(image.totalTileCount() - 1);
    QCOMPARE(top->state.load() == WzImageTile::Modified, written);
    if (written) {
        const QImage level = image.levelImage(image.levelCount() - 1);
        QCOMPARE(level.size(), QSize(375, 250));
        // Scaling leaves a flat colour as it is, so even the far corner can be compared exactly.
        QCOMPARE(level.pixel(374, 249), qRgba(10, 20, 30, 255));
        QCOMPARE(top->lockCount.load(), 0);
    }
}

QTEST_GUILESS_MAIN(TestTiledImage)
#include "tst_tiledimage.moc"
