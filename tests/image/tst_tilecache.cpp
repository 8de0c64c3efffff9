/*
 * Puts the tile cache's swap file to work through real tiled images: tiles leave memory through a
 * small memory hint or a direct call, are read back and compared, and their state and slot are
 * checked in between. The cache is one shared instance, opened before the tests, so a test that
 * changes its hint, allocator or delays puts them back through a scope guard. Failing writes and
 * lack of memory are brought about on purpose, to check that pixel data and lock counts come
 * through unharmed.
 */
#include "image/wzexception.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes a pattern that depends on position and depth, band by band, trimming as a reader does.
void writePattern(WzTiledImage &image)
{
    // Four channels of depth bytes each, so 4, 8 or 16 bytes for depths 1, 2 and 4. The sum below
    // wraps modulo 256: x = 100, y = 10, b = 3 gives 371, stored as 115.
    const int bytesPerPixel = 4 * image.depth();
    for (int y = 0; y < image.height(); ++y) {
        if ((y & 511) == 0)
            image.lockRow(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar *p = image.pixel(x, y, true);
            for (int b = 0; b < bytesPerPixel; ++b)
                p[b] = uchar(x * 3 + y * 5 + b * 7);
        }
        // The image's last row closes a band too: of 1700 rows the last is 1699, where y & 511 is
        // 163, and the fourth band would otherwise stay locked. Unlocking comes before trimming,
        // so that this loop's own lock no longer holds the finished band.
        if ((y & 511) == 511 || y == image.height() - 1) {
            image.unlockRow(y);
            image.trimMemory();
        }
    }
}

// Counts differing bytes, not pixels, so one wrong float pixel can add up to 16.
int patternMismatches(WzTiledImage &image)
{
    const int bytesPerPixel = 4 * image.depth();
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        if ((y & 511) == 0)
            image.lockRow(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar *p = image.pixel(x, y, false);
            for (int b = 0; b < bytesPerPixel; ++b)
                mismatches += p[b] != uchar(x * 3 + y * 5 + b * 7);
        }
        if ((y & 511) == 511 || y == image.height() - 1) {
            image.unlockRow(y);
            image.trimMemory();
        }
    }
    return mismatches;
}

void *failingAllocator(size_t)
{
    return nullptr;
}

} // namespace

class TestTileCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void swapDirectoryIsPrivate();
    void swapsOutAndReadsBackExactly_data();
    void swapsOutAndReadsBackExactly();
    void slotsAreReused();
    void cleanTilesLeaveWithoutWrite();
    void failedWriteKeepsTile();
    void busyTileIsSkipped();
    void outOfMemoryFailsTheOperation();
    void staleFiles();

private:
    int m_savedHint = 0;
};

// Qt Test runs this first and skips the other tests if it fails, so they can rely on an open cache
// and on m_savedHint.
void TestTileCache::initTestCase()
{
    QVERIFY(WzTileCache::open());
    m_savedHint = WzTileCache::instance().memoryHint();
    QCOMPARE(m_savedHint, 4000);
}

void TestTileCache::swapDirectoryIsPrivate()
{
    const QString folder = WzTileCache::swapDirectory();
    QVERIFY(!folder.isEmpty());
    struct stat info;
    // lstat does not follow a symbolic link, so a link in the folder's place is judged by itself
    // and not by its target. Of the permission bits, 0700 leaves access to the owner alone.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0700);
    QCOMPARE(QFileInfo(WzTileCache::fileName()).absolutePath(), folder);
    QVERIFY(QFileInfo(WzTileCache::fileName())
                .fileName()
                .startsWith(QStringLiteral("wzimage_temp.%1_").arg(QCoreApplication::applicationPid())));
}

void TestTileCache::swapsOutAndReadsBackExactly_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit") << 1;
    QTest::newRow("16-bit") << 2;
    QTest::newRow("float") << 4;
}

void TestTileCache::swapsOutAndReadsBackExactly()
{
    QFETCH(int, depth);
    WzTileCache &cache = WzTileCache::instance();
    cache.setMemoryHint(6 * depth); // six tiles of this depth
    // A failing QVERIFY or QCOMPARE returns from the function; the guard gives later tests the old
    // hint in that case as well.
    auto restore = qScopeGuard([&] { cache.setMemoryHint(m_savedHint); });

    WzTiledImage image;
    image.create(2000, 1700, depth, WzRgbaF{}); // 16 tiles at level 0
    writePattern(image);
    QVERIFY2(cache.memoryInUse() <= 2 * cache.memoryHint(), qPrintable(QString::number(cache.memoryInUse())));
    int swapped = 0;
    for (int i = 0; i < image.tileCount(); ++i)
        swapped += image.tile(i)->state.load() == WzImageTile::SwappedOut;
    QVERIFY(swapped >= 8);
    QCOMPARE(patternMismatches(image), 0);
    QVERIFY(cache.lastSwapError().isEmpty());
}

void TestTileCache::slotsAreReused()
{
    WzTileCache &cache = WzTileCache::instance();
    qint64 firstSlot = -1;
    {
        WzTiledImage image;
        image.create(100, 100, 4, WzRgbaF{});
        WzImageTile *tile = image.tile(0);
        image.setPixel(1, 1, 1, 1, 1, 1);
        image.swapOutTile(tile);
        firstSlot = tile->swapSlot;
        QVERIFY(firstSlot >= 0);
        const qint64 end = cache.fileEnd();
        // The change makes the slot's contents out of date. The second write has to go to the same
        // place, so neither the slot number nor the end of the file moves.
        image.setPixel(2, 2, 1, 1, 1, 1);
        image.swapOutTile(tile);
        QCOMPARE(tile->swapSlot, firstSlot);
        QCOMPARE(cache.fileEnd(), end);
    }
    // The destroyed float tile's slot goes to the next float tile, not to an 8-bit one.
    WzTiledImage bytes;
    // The 8-bit tile goes first, while the float slot is still free: a cache that ignored the tile
    // size could hand it out here.
    bytes.create(10, 10, 1, WzRgbaF{});
    bytes.setPixel(0, 0, 1, 1, 1, 1);
    bytes.swapOutTile(bytes.tile(0));
    QVERIFY(bytes.tile(0)->swapSlot >= 0);
    QVERIFY(bytes.tile(0)->swapSlot != firstSlot);

    WzTiledImage floats;
    floats.create(10, 10, 4, WzRgbaF{});
    floats.setPixel(0, 0, 1, 1, 1, 1);
    floats.swapOutTile(floats.tile(0));
    QCOMPARE(floats.tile(0)->swapSlot, firstSlot);
}

void TestTileCache::cleanTilesLeaveWithoutWrite()
{
    WzTileCache &cache = WzTileCache::instance();
    WzTiledImage image;
    image.create(10, 10, 1, WzRgbaF{});
    image.setPixel(3, 3, 0.5f, 0.5f, 0.5f, 1);
    WzImageTile *tile = image.tile(0);
    image.swapOutTile(tile);
    // Reading loads the tile, after which memory and slot hold the same data. 0.5 comes back as
    // 0.5 * 256 = 128, and 1 as 255, the most a byte holds.
    QCOMPARE(image.pixelRgb(3, 3), qRgba(128, 128, 128, 255)); // back as SwapCopy
    QCOMPARE(tile->state.load(), int(WzImageTile::SwapCopy));
    QCOMPARE(tile->loadCount.load(), 1);

    // Make the file refuse writes: a clean tile still leaves memory, from the same slot.
    {
        const FileSizeLimit limit(0);
        // Where the limit could not be set, the test would prove nothing, so that is checked
        // first.
        QVERIFY(limit.active());
        image.swapOutTile(tile);
    }
    QCOMPARE(tile->state.load(), int(WzImageTile::SwappedOut));
    QVERIFY(!tile->hasData());
    QCOMPARE(image.pixelRgb(3, 3), qRgba(128, 128, 128, 255));
    QVERIFY(cache.lastSwapError().isEmpty());
}

void TestTileCache::failedWriteKeepsTile()
{
    WzTileCache &cache = WzTileCache::instance();
    WzTiledImage image;
    image.create(600, 10, 1, WzRgbaF{});
    image.setPixel(5, 5, 0.25f, 0.5f, 0.75f, 1);
    WzImageTile *tile = image.tile(0);

    {
        const FileSizeLimit limit(0); // every write fails
        QVERIFY(limit.active());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^error write")));
        image.swapOutTile(tile);
    }

    QVERIFY(tile->hasData());
    // Modified says that the slot does not hold the tile's present data. A tile dropped or marked
    // as swapped out after the failed write would lose its pixels; this way the next swapOutTile()
    // can try again.
    QCOMPARE(tile->state.load(), int(WzImageTile::Modified));
    QVERIFY(cache.lastSwapError().startsWith(QStringLiteral("error write")));
    QCOMPARE(image.pixelRgb(5, 5), qRgba(64, 128, 192, 255));

    image.swapOutTile(tile); // the limit is gone: now it goes
    QCOMPARE(tile->state.load(), int(WzImageTile::SwappedOut));
    QCOMPARE(image.pixelRgb(5, 5), qRgba(64, 128, 192, 255));
}

void TestTileCache::busyTileIsSkipped()
{
    WzTileCache &cache = WzTileCache::instance();
    WzTiledImage image;
    image.create(1024, 512, 1, WzRgbaF{});
    image.setPixel(0, 0, 1, 1, 1, 1);
    image.setPixel(600, 0, 1, 1, 1, 1);
    cache.setMemoryHint(1);
    auto restore = qScopeGuard([&] { cache.setMemoryHint(m_savedHint); });
    // A thread that holds a tile's mutex may be waiting for the allocator: the pass must not wait for it.
    QMutexLocker held(image.tile(0)->mutex().data());
    // Both tiles are changed, x = 600 lying in tile 1, and the hint is 1. Locals are destroyed in
    // reverse order, so the mutex is released before the guard restores the hint.
    cache.trimMemory();
    QVERIFY(image.tile(0)->hasData());
    QVERIFY(!image.tile(1)->hasData());
}

void TestTileCache::outOfMemoryFailsTheOperation()
{
    WzTileCache &cache = WzTileCache::instance();
    cache.setAllocationRetryDelays(0, 0);
    const auto previous = cache.setAllocator(failingAllocator);
    auto restore = qScopeGuard([&] {
        cache.setAllocator(previous);
        cache.setAllocationRetryDelays(100, 1000);
        cache.setMemoryHint(m_savedHint);
    });
    WzTiledImage image;
    image.create(1024, 10, 1, WzRgbaF{});
    QTest::ignoreMessage(QtWarningMsg, "Can not allocate memory!!!");
    QVERIFY_THROWS_EXCEPTION(WzException, image.lockRow(0));
    // Running out of memory cuts the hint to a sixteenth: 4000 / 16 = 250.
    QCOMPARE(cache.memoryHint(), m_savedHint / 16);
    // Row 0 spans both tiles. A count left on either would have no matching unlockRow(), as
    // lockRow() ended in an exception.
    QCOMPARE(image.tile(0)->lockCount.load(), 0);
    QCOMPARE(image.tile(1)->lockCount.load(), 0);

    cache.setAllocator(previous);
    image.lockRow(0); // usable again once memory is there
    image.unlockRow(0);
}

void TestTileCache::staleFiles()
{
    const QDir folder(WzTileCache::swapDirectory());
    const QString stale = folder.filePath(QStringLiteral("wzimage_temp.1_aaaaaaaaa"));
    const QString held = folder.filePath(QStringLiteral("wzimage_temp.2_bbbbbbbbb"));
    const QString foreign = folder.filePath(QStringLiteral("other.1"));
    for (const QString &path : {stale, held, foreign}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Another running instance holds its file locked.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // A flock lock belongs to the open file description, not to the process, so it also conflicts
    // with a second open of the file in this process. Closing fd drops the lock, so it stays open
    // until the function ends.
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    auto closeFd = qScopeGuard([fd] { ::close(fd); });

    WzTileCache::removeStaleFiles();
    // Process 1 exists on a running Unix system, yet its file goes: the number in the name does
    // not protect it, as the lock does for the other one.
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(held));
    QVERIFY(QFile::exists(foreign));
    QVERIFY(QFile::exists(WzTileCache::fileName())); // this run's own file stays
    QFile::remove(held);
    QFile::remove(foreign);
}

QTEST_GUILESS_MAIN(TestTileCache)
#include "tst_tilecache.moc"
