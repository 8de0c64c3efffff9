/*
 * Keeps an image as 512 x 512 pixel tiles, on level 0 and on ever smaller pyramid levels, and
 * moves their pixels between the lazy reader, memory and the swap slots of WzTileCache. create()
 * makes the tile records; loadTile() brings in pixels later, by tile state: fill colour, reader or
 * swap. Callers lock a tile range, use pixel() or levelPixel(), then unlock the same range,
 * because eviction skips tiles with a lock count. A tile's mutex guards its loading and eviction;
 * m_tileListMutex guards building, clearing and the eviction walk of the tile list.
 */
#include "image/wztiledimage.h"

#include "base/wzsystemutils.h"
#include "image/wzexception.h"
#include "image/wzimagelog.h"
#include "image/wzpixelformat.h"
#include "image/wztilecache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QScopeGuard>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace WzPixelFormat;

namespace {

// While a band read runs on this thread, writes to tiles whose own content must survive
// (changed in memory or swapped out) go to scratch buffers instead.
struct BandRedirect
{
    // Null outside a band read, so the comparison with this in pixel() fails and scratch is not
    // looked at.
    const WzTiledImage *image = nullptr;
    // Points to a local table of readBand(), so it must be reset before that function returns.
    const QHash<const WzImageTile *, uchar *> *scratch = nullptr;
};
thread_local BandRedirect t_bandRedirect;

// Tells readBand() whether a neighbour's pixels may be overwritten from the source. A swapped-out
// tile counts although it has no buffer: its content is in its slot. In the remaining states a
// tile counts when it is dirty and has a buffer.
bool holdsOwnContent(const WzImageTile *tile)
{
    switch (tile->state.load()) {
    case WzImageTile::Modified:
    case WzImageTile::SwapCopy:
    case WzImageTile::SwappedOut:
    case WzImageTile::Filling:
        return true;
    default:
        return tile->dirty.load() && tile->hasData();
    }
}

// Byte offset of a pixel from the start of its tile, at four channels of depth bytes each. With x
// = 513, y = 2 and depth 2 the pixel is column 1 of row 2 in its tile: (2 * 512 + 1) * 8 = 8200.
size_t offsetInTile(int x, int y, int depth)
{
    return (size_t(y & WzImageTile::Mask) * WzImageTile::Size + size_t(x & WzImageTile::Mask)) * 4 * depth;
}

} // namespace

WzTiledImage::WzTiledImage()
{
    WzTileCache::instance().addImage(this);
}

WzTiledImage::~WzTiledImage()
{
    // The abort flag is raised and the image taken off the cache's set before the tiles go, so
    // that the cache does not work on an image that is being taken apart. The reader is dropped
    // last, after the tiles it fills.
    setAborted(true);
    WzTileCache::instance().removeImage(this);
    releaseTiles();
    m_lazyReader.reset();
}

void WzTiledImage::releaseData()
{
    WzImage::releaseData();
    releaseTiles();
}

// Counts the tiles of all levels, halving with rounding up until both sides fit in 512. For 1300 x
// 700: 3 * 2 = 6 tiles, then 650 x 350 gives 2 * 1 = 2, then 325 x 175 gives 1, so 9 in all. It
// must halve exactly as create() does, because canHold() judges the list that create() will build.
qint64 WzTiledImage::tileCountFor(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return 0;
    qint64 count = ((width + 511) >> 9) * ((height + 511) >> 9);
    while (width > 512 || height > 512) {
        width = (width + 1) >> 1;
        height = (height + 1) >> 1;
        count += ((width + 511) >> 9) * ((height + 511) >> 9);
    }
    return count;
}

bool WzTiledImage::canHold(qint64 width, qint64 height)
{
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return false;
    // The margin of 10 matches the m_tileCount + 10 that create() reserves, which has to fit in an
    // int. An empty size gives 0 tiles and passes.
    const qint64 tiles = tileCountFor(width, height);
    if (tiles >= std::numeric_limits<int>::max() - 10)
        return false;
    // A tile's record, its mutex and the shared-pointer blocks of both, whether or not its
    // pixels are in memory; at most a quarter of the machine goes to them.
    const qint64 perTile = qint64(sizeof(WzImageTile) + sizeof(QMutex)) + 128;
    return tiles * perTile <= physicalMemoryBytes() / 4;
}

// Sets the size, the levels and one record per tile, without pixel memory. On failure the image is
// left with size 0 x 0, no levels and no tiles, and the result is false.
bool WzTiledImage::create(int width, int height, int depth, WzRgbaF fill)
{
    // Release first: the old tiles give back memory and swap slots of the old depth.
    releaseTiles();
    if (!canHold(width, height)) {
        storeSize(0, 0, depth);
        detachBlock();
        attachNewBlock();
        QMutexLocker locker(&m_tileListMutex);
        m_levels.clear();
        return false;
    }
    storeSize(width, height, depth);
    detachBlock();
    attachNewBlock(); // tiled pixels live in tiles; the block stays empty
    {
        // evictIdleTiles() walks the list under the same mutex, so it cannot meet a half-built
        // one.
        QMutexLocker locker(&m_tileListMutex);
        m_tilesAcross = (width + 511) / 512;
        m_tilesDown = (height + 511) / 512;
        m_levels.clear();
        m_levels.append({width, height, (width + 511) >> 9, (height + 511) >> 9, 0});
        m_tileCount = m_levels.first().tilesAcross * m_levels.first().tilesDown;
        while (width > 512 || height > 512) {
            width = (width + 1) >> 1;
            height = (height + 1) >> 1;
            // The last field is the index of the level's first tile, which is the number of tiles
            // counted so far. For 1300 x 700 the three levels start at 0, 6 and 8.
            const WzPyramidLevel level{width, height, (width + 511) >> 9, (height + 511) >> 9, m_tileCount};
            m_levels.append(level);
            m_tileCount += level.tilesAcross * level.tilesDown;
        }
        m_tiles.reserve(m_tileCount + 10);
        m_tileOwners.reserve(m_tileCount + 10);
        for (int i = 0; i < m_tileCount; ++i) {
            // The shared pointer in m_tileOwners keeps the tile alive; m_tiles holds the bare
            // pointer at the same index for quick access, so both lists must grow and shrink
            // together.
            WzImageTileSPtr tile(new WzImageTile(this, i));
            m_tiles.append(tile.data());
            m_tileOwners.append(tile);
        }
    }
    buildLinearTable();
    // Nothing is painted here: loadTile() applies the colour when an Empty tile is first loaded.
    m_fillColour = fill;
    return true;
}

// Drops the pixels of all levels and then the records. The bare pointers are cleared before their
// owners, both under the list mutex, so an eviction walk never follows a pointer to a destroyed
// tile. A caller that still holds a pointer from tileObject() keeps that one record alive.
void WzTiledImage::releaseTiles()
{
    QMutexLocker locker(&m_tileListMutex);
    m_tilesAcross = m_tilesDown = 0;
    m_pyramidBuilt.store(false);
    qint64 loads = 0;
    qint64 locks = 0;
    for (auto it = m_tiles.crbegin(); it != m_tiles.crend(); ++it) {
        loads += (*it)->loadCount.load();
        locks += (*it)->lockCount.load();
        (*it)->setState(WzImageTile::Empty);
    }
    if (!m_tiles.isEmpty() && (loads > 0 || locks > 0))
        qCDebug(lcImage).noquote()
            << QStringLiteral("Loaded: %1 - %2 ref: %3").arg(loads).arg(float(loads) / m_tiles.size()).arg(locks);
    m_tileCount = 0;
    m_tiles.clear();
    m_tileOwners.clear();
}

void WzTiledImage::setLazyReader(const WzLazyTileReaderSPtr &reader)
{
    m_lazyReader = reader;
}

const WzPyramidLevel *WzTiledImage::level(int index) const
{
    return index >= 0 && index < m_levels.size() ? &m_levels.at(index) : nullptr;
}

// --- tile lookup ---

int WzTiledImage::tileId(const WzImageTile *tile) const
{
    return tile ? tile->id : -1;
}
// Level 0 only. With 3 tiles across, the pixel (600, 520) is in column 1 of row 1: 1 * 3 + 1 = 4.
// The coordinates are not checked, and an x beyond the last column yields a tile of the next row.
int WzTiledImage::tileIndex(int x, int y) const
{
    return (y >> 9) * m_tilesAcross + (x >> 9);
}
WzImageTile *WzTiledImage::tileAt(int x, int y) const
{
    return tile(tileIndex(x, y));
}
WzImageTile *WzTiledImage::tile(int index) const
{
    // value() gives null for an index outside the list, where at() would assert or read past the
    // end.
    return m_tiles.value(index);
}
WzImageTileSPtr WzTiledImage::tileObjectAt(int x, int y) const
{
    return tileObject(tileIndex(x, y));
}
WzImageTileSPtr WzTiledImage::tileObject(int index) const
{
    return m_tileOwners.value(index);
}

// Finds the level by its end index, which works because the levels are stored in tile order. For
// 1300 x 700, index 7 is past level 0 (end 6) and below the end of level 1 (8), so it is level 1,
// column 1, row 0. The index must not be negative; one past the last tile gives null and leaves
// the outputs untouched.
const WzPyramidLevel *WzTiledImage::levelOfTile(int index, int *column, int *row, int *levelNumber) const
{
    for (int i = 0; i < m_levels.size(); ++i) {
        const WzPyramidLevel &l = m_levels.at(i);
        if (index < l.firstTile + l.tilesAcross * l.tilesDown) {
            if (column)
                *column = (index - l.firstTile) % l.tilesAcross;
            if (row)
                *row = (index - l.firstTile) / l.tilesAcross;
            if (levelNumber)
                *levelNumber = i;
            return &l;
        }
    }
    return nullptr;
}

// --- pixel pointers ---

uchar *WzTiledImage::pixel(int x, int y, bool forWrite)
{
    // The tile must be loaded, and should stay locked while the pointer is in use: eviction frees
    // the buffer of an unlocked tile.
    WzImageTile *t = m_tiles.at((y >> 9) * m_tilesAcross + (x >> 9));
    // During a band read this diverts access to the protected tiles. It comes before
    // markWritten(), so the real tile is not marked for data that is thrown away. Tiles without a
    // scratch buffer take the normal path.
    if (Q_UNLIKELY(t_bandRedirect.image == this)) {
        if (uchar *scratch = t_bandRedirect.scratch->value(t))
            return scratch + offsetInTile(x, y, depth());
    }
    if (forWrite)
        t->markWritten();
    return t->bytes() + offsetInTile(x, y, depth());
}

// Like pixel(), with x and y in the level's own pixels. There is no band redirect, since
// readBand() fills level 0 only.
uchar *WzTiledImage::levelPixel(int x, int y, int levelNumber, bool forWrite)
{
    const WzPyramidLevel &l = m_levels.at(levelNumber);
    WzImageTile *t = m_tiles.at(l.firstTile + (y >> 9) * l.tilesAcross + (x >> 9));
    if (forWrite)
        t->markWritten();
    return t->bytes() + offsetInTile(x, y, depth());
}

// --- loading and memory ---

void WzTiledImage::allocateTile(WzImageTile *tile)
{
    WzTileCache &cache = WzTileCache::instance();
    if (tile->allocate())
        return;
    cache.trimMemory();
    if (tile->allocate())
        return;
    sleepMs(cache.firstRetryDelay());
    cache.trimMemory();
    if (tile->allocate())
        return;
    for (int i = 0; i < 4; ++i) {
        sleepMs(cache.laterRetryDelay());
        // The budget belongs to the process, so the cut affects all images and is not undone here.
        // Four rounds take 4000 down to 2000, 1000, 500 and 250.
        cache.setMemoryHint(cache.memoryHint() / 2);
        qCDebug(lcImage).noquote() << QStringLiteral("reducing memory hint to %1 tiles").arg(cache.memoryHint());
        cache.trimMemory();
        if (tile->allocate())
            return;
    }
    qCWarning(lcImage) << "Can not allocate memory!!!";
    throw WzException(QCoreApplication::translate("WzTiledImage", "Not enough memory for the image tiles."));
}

// Makes sure the tile has its pixels. With lock set, the lock count is raised before loading, so
// the tile cannot be evicted between its load and its use; with keepMutex the caller must unlock
// the tile's mutex itself. If loading throws, both the count and the mutex are given back, even
// with keepMutex.
void WzTiledImage::loadTile(WzImageTile *tile, bool lock, bool keepMutex)
{
    // The local shared pointer keeps the mutex itself alive until it has been unlocked.
    const QSharedPointer<QMutex> mutex = tile->mutex();
    mutex->lock();
    tile->touch();
    if (lock)
        tile->lock();
    try {
        if (!tile->hasData()) {
            switch (tile->state.load()) {
            case WzImageTile::Empty: {
                allocateTile(tile);
                // An alpha below 1/256 counts as fully transparent and gives zeroed pixels,
                // whatever the colour: 0.003 * 256 = 0.768 is floored to 0, while 0.004 gives 1
                // and fills.
                const float alpha = std::clamp(std::floor(m_fillColour.a * 256.0f), 0.0f, 255.0f);
                if (alpha > 0)
                    tile->fill(m_fillColour);
                else
                    std::memset(tile->bytes(), 0, size_t(tile->byteCount()));
                break;
            }
            case WzImageTile::Source:
            case WzImageTile::Lazy:
                // The reader is first asked for this one tile; when it declines, the whole band is
                // read instead. readBand() gives up the tile's mutex for a while but returns with
                // it held.
                if (m_lazyReader && !m_lazyReader->readTile(tile))
                    readBand(tile);
                break;
            case WzImageTile::SwappedOut:
                allocateTile(tile);
                WzTileCache::instance().readTile(tile);
                // Memory and slot now agree, so evictHeldTile() can drop the buffer again without
                // writing it, as long as the tile stays in this state.
                tile->setState(WzImageTile::SwapCopy);
                ++tile->loadCount;
                break;
            default:
                break;
            }
        } else if (tile->state.load() == WzImageTile::Lazy && m_lazyReader) {
            // A Lazy tile goes to the reader even when it already has a buffer. The result is not
            // used, so no band read follows.
            m_lazyReader->readTile(tile);
        }
    } catch (...) {
        if (lock)
            --tile->lockCount;
        mutex->unlock();
        throw;
    }
    if (!keepMutex)
        mutex->unlock();
}

// Reads the 512-row band of a level-0 tile through a reader that cannot read single tiles.
// Called and returns with the tile's mutex held. The tiles of the band are taken in column
// order, the same order every band read uses.
void WzTiledImage::readBand(WzImageTile *tile)
{
    const QSharedPointer<QMutex> mutex = tile->mutex();
    // The mutex is given up before waiting for the lazy mutex. Another band read may hold that one
    // and be waiting for this tile, and each would then wait for the other.
    mutex->unlock();
    QMutexLocker lazy(&m_lazyReadMutex);
    int column = 0;
    int row = 0;
    int levelNumber = 0;
    // Smaller levels have no rows in the source, so their tiles start as zeros.
    if (!levelOfTile(tile->id, &column, &row, &levelNumber) || levelNumber != 0) {
        mutex->lock();
        if (!tile->hasData()) {
            allocateTile(tile);
            std::memset(tile->bytes(), 0, size_t(tile->byteCount()));
        }
        return;
    }

    struct Neighbour
    {
        WzImageTile *tile;
        QSharedPointer<QMutex> mutex;
        uchar *scratch;
    };
    std::vector<Neighbour> neighbours;
    QHash<const WzImageTile *, uchar *> scratch;
    // Runs on each way out from here, exceptions included. The redirect is cleared before the
    // scratch buffers it leads to are freed.
    auto release = qScopeGuard([&] {
        t_bandRedirect = {};
        for (const Neighbour &n : neighbours) {
            std::free(n.scratch);
            n.tile->unlock();
            n.mutex->unlock();
        }
    });
    for (int c = 0; c < m_tilesAcross; ++c) {
        if (c == column) {
            // The tile's own mutex is taken in its turn to keep the column order. It is not put
            // into neighbours, so the guard leaves it locked for the caller.
            mutex->lock();
            continue;
        }
        WzImageTile *other = m_tiles.at(row * m_tilesAcross + c);
        QSharedPointer<QMutex> otherMutex = other->mutex();
        otherMutex->lock();
        other->lock();
        neighbours.push_back({other, otherMutex, nullptr});
    }
    // The mutex was free for a while, so the state must be checked again.
    if (tile->hasData())
        return; // another thread read the band meanwhile

    allocateTile(tile);
    // Without a complete band read the buffer holds nothing valid: drop it again.
    auto dropBuffer = qScopeGuard([tile] { tile->freeData(); });
    for (Neighbour &n : neighbours) {
        if (holdsOwnContent(n.tile)) {
            // The band would overwrite what was changed here: let the reader write elsewhere.
            n.scratch = static_cast<uchar *>(std::malloc(size_t(n.tile->byteCount())));
            if (!n.scratch)
                throw WzException(
                    QCoreApplication::translate("WzTiledImage", "Not enough memory for the image tiles."));
            scratch.insert(n.tile, n.scratch);
        } else if (!n.tile->hasData()) {
            allocateTile(n.tile);
        }
    }
    // The redirect is per thread: it reaches only the pixel() calls made on this thread. It is set
    // after all buffers exist, because readRows() writes across the full width of the band.
    t_bandRedirect = {this, &scratch};
    m_lazyReader->readRows(row * 512);
    t_bandRedirect = {};
    dropBuffer.dismiss();
    tile->setState(WzImageTile::Source);
    ++tile->loadCount;
    // Tiles with a scratch buffer keep their state and their own content. The others now hold
    // source data and can be dropped and read again.
    for (const Neighbour &n : neighbours) {
        if (n.scratch)
            continue;
        n.tile->setState(WzImageTile::Source);
        ++n.tile->loadCount;
    }
}

// Waits for the tile's mutex, unlike evictIdleTiles(), so the caller must not hold it. The first
// test merely spares the lock; evictHeldTile() repeats it under the mutex.
void WzTiledImage::swapOutTile(WzImageTile *tile)
{
    if (!tile->hasData())
        return;
    const QSharedPointer<QMutex> mutex = tile->mutex();
    QMutexLocker locker(mutex.data());
    evictHeldTile(tile);
}

// Evicts the unlocked tiles last used at or before the threshold stamp. The walk runs from the end
// of the list, so the small pyramid levels are visited first. Lock count and buffer are checked
// here without the mutex and again in evictHeldTile() once it is held.
void WzTiledImage::evictIdleTiles(quint64 threshold)
{
    QMutexLocker eviction(&m_evictionMutex);
    QMutexLocker list(&m_tileListMutex);
    for (auto it = m_tiles.crbegin(); it != m_tiles.crend(); ++it) {
        WzImageTile *t = *it;
        if (!t->hasData() || t->lockCount.load() != 0 || t->lastUsed.load(std::memory_order_relaxed) > threshold)
            continue;
        // A busy tile may belong to a thread that waits for this pass: skip it, never wait.
        const QSharedPointer<QMutex> mutex = t->mutex();
        if (!mutex->tryLock())
            continue;
        evictHeldTile(t);
        mutex->unlock();
    }
}

// The caller holds the tile's mutex. The state decides whether the pixels can be had again: from
// the slot, from the reader or fill colour, or only after writing them out first.
void WzTiledImage::evictHeldTile(WzImageTile *tile)
{
    if (!tile->hasData() || tile->lockCount.load() != 0)
        return;
    switch (tile->state.load()) {
    case WzImageTile::SwapCopy:
        tile->setState(WzImageTile::SwappedOut);
        tile->freeData();
        break;
    // These can be produced again by loadTile(), so nothing is written and the state stays as it
    // is.
    case WzImageTile::Empty:
    case WzImageTile::Source:
    case WzImageTile::Lazy:
        tile->freeData();
        break;
    case WzImageTile::Modified:
        // A tile whose write failed stays in memory: its content exists nowhere else.
        if (WzTileCache::instance().writeTile(tile)) {
            tile->dirty.store(false);
            tile->setState(WzImageTile::SwappedOut);
            tile->freeData();
        }
        break;
    // Tiles in the remaining states, such as Filling, keep their buffer.
    default:
        break;
    }
}

void WzTiledImage::trimMemory()
{
    WzTileCache::instance().trimMemory();
}

// --- locking ---

void WzTiledImage::lockTiles(int levelNumber, int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    const WzPyramidLevel *l = level(levelNumber);
    if (!l)
        return;
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, l->tilesAcross - 1);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, l->tilesDown - 1);
    std::vector<WzImageTile *> locked;
    try {
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                WzImageTile *t = m_tiles.at(l->firstTile + r * l->tilesAcross + c);
                loadTile(t, true);
                locked.push_back(t);
            }
        }
    } catch (...) {
        for (WzImageTile *t : locked)
            t->unlock();
        throw;
    }
}

void WzTiledImage::unlockTiles(int levelNumber, int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    const WzPyramidLevel *l = level(levelNumber);
    if (!l)
        return;
    // The clamping must match lockTiles(), so that exactly the tiles counted there are released.
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, l->tilesAcross - 1);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, l->tilesDown - 1);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            m_tiles.at(l->firstTile + r * l->tilesAcross + c)->unlock();
}

// Takes a pixel row, not a tile row: y = 700 locks tile row 1, which is rows 512 to 1023.
void WzTiledImage::lockRow(int y)
{
    lockTiles(0, 0, m_tilesAcross - 1, y >> 9, y >> 9);
}
void WzTiledImage::unlockRow(int y)
{
    unlockTiles(0, 0, m_tilesAcross - 1, y >> 9, y >> 9);
}
void WzTiledImage::lockColumn(int x)
{
    lockTiles(0, x >> 9, x >> 9, 0, m_tilesDown - 1);
}
void WzTiledImage::unlockColumn(int x)
{
    unlockTiles(0, x >> 9, x >> 9, 0, m_tilesDown - 1);
}
void WzTiledImage::lockTile(int x, int y)
{
    lockTiles(0, x >> 9, x >> 9, y >> 9, y >> 9);
}
void WzTiledImage::unlockTile(int x, int y)
{
    unlockTiles(0, x >> 9, x >> 9, y >> 9, y >> 9);
}

// All bounds are inclusive pixels. A right edge left of the left edge stands for the full width;
// 600 to 1100 locks columns 1 and 2.
void WzTiledImage::lockRegion(int left, int top, int right, int bottom)
{
    if (right < left)
        lockTiles(0, 0, m_tilesAcross - 1, top >> 9, bottom >> 9);
    else
        lockTiles(0, left >> 9, right >> 9, top >> 9, bottom >> 9);
}

void WzTiledImage::unlockRegion(int left, int top, int right, int bottom)
{
    if (right < left)
        unlockTiles(0, 0, m_tilesAcross - 1, top >> 9, bottom >> 9);
    else
        unlockTiles(0, left >> 9, right >> 9, top >> 9, bottom >> 9);
}

// y counts in the pixels of that level, not of level 0.
void WzTiledImage::unlockLevelRow(int levelNumber, int y)
{
    if (const WzPyramidLevel *l = level(levelNumber))
        unlockTiles(levelNumber, 0, l->tilesAcross - 1, y >> 9, y >> 9);
}

namespace {

// The tile range of a region: columns and rows inclusive; empty when any field is -1.
struct TileRange
{
    // The defaults form an empty range, last before first, so contains() is false for it and the
    // loops over it do not run.
    int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;

    TileRange(const WzImageRegion &r, int tilesAcross)
    {
        if (r.minX == -1 || r.maxX == -1 || r.minY == -1 || r.maxY == -1)
            return;
        // As in lockRegion(), a maximum left of the minimum selects all columns.
        firstColumn = r.maxX < r.minX ? 0 : r.minX >> 9;
        lastColumn = r.maxX < r.minX ? tilesAcross - 1 : r.maxX >> 9;
        firstRow = r.minY >> 9;
        lastRow = r.maxY >> 9;
    }
    bool contains(int c, int r) const { return c >= firstColumn && c <= lastColumn && r >= firstRow && r <= lastRow; }
    bool operator==(const TileRange &) const = default;
};

} // namespace

// Moves a lock window by changing just the tiles that differ. Going from columns 0-2 to columns
// 1-3 in the same rows locks column 3, then unlocks column 0; the shared tiles keep their count. A
// region with a -1 field is empty, so the call can also take the first window or release the last
// one.
void WzTiledImage::moveLockedRegion(const WzImageRegion &oldRegion, const WzImageRegion &newRegion)
{
    const TileRange from(oldRegion, m_tilesAcross);
    const TileRange to(newRegion, m_tilesAcross);
    // Movement inside the same tiles costs nothing: a left edge going from 10 to 500 stays in
    // column 0.
    if (from == to)
        return;
    // Lock the new tiles before releasing the old ones, so a failure leaves the old window intact.
    std::vector<WzImageTile *> locked;
    try {
        for (int r = std::max(to.firstRow, 0); r <= std::min(to.lastRow, m_tilesDown - 1); ++r)
            for (int c = std::max(to.firstColumn, 0); c <= std::min(to.lastColumn, m_tilesAcross - 1); ++c)
                if (!from.contains(c, r)) {
                    loadTile(m_tiles.at(r * m_tilesAcross + c), true);
                    // Recorded after the load succeeded, because a load that throws has already
                    // taken back its own count.
                    locked.push_back(m_tiles.at(r * m_tilesAcross + c));
                }
    } catch (...) {
        for (WzImageTile *t : locked)
            t->unlock();
        throw;
    }
    for (int r = std::max(from.firstRow, 0); r <= std::min(from.lastRow, m_tilesDown - 1); ++r)
        for (int c = std::max(from.firstColumn, 0); c <= std::min(from.lastColumn, m_tilesAcross - 1); ++c)
            if (!to.contains(c, r))
                m_tiles.at(r * m_tilesAcross + c)->unlock();
}

// Calls fn for the tiles of one tile row without loading or locking them. A row or level out of
// range is ignored.
template <typename Fn>
void WzTiledImage::forTileRow(int levelNumber, int tileRow, Fn fn) const
{
    const WzPyramidLevel *l = level(levelNumber);
    if (!l || tileRow < 0 || tileRow >= l->tilesDown)
        return;
    for (int c = 0; c < l->tilesAcross; ++c)
        fn(m_tiles.at(l->firstTile + tileRow * l->tilesAcross + c));
}

void WzTiledImage::touchRow(int y)
{
    touchLevelRow(0, y);
}

void WzTiledImage::touchLevelRow(int levelNumber, int y)
{
    forTileRow(levelNumber, y >> 9, [](WzImageTile *t) {
        // One stamp serves both fields, so the tile counts as used and as modified at the same
        // moment. The fresh stamp also puts it behind older tiles for eviction.
        const quint64 stamp = nextTileStamp();
        t->lastUsed.store(stamp, std::memory_order_relaxed);
        t->modified.store(stamp, std::memory_order_relaxed);
    });
}

void WzTiledImage::setAllTileStates(int state)
{
    for (WzImageTile *t : std::as_const(m_tiles))
        t->setState(state);
}

void WzTiledImage::setRowTileStates(int y, int state)
{
    forTileRow(0, y >> 9, [state](WzImageTile *t) { t->setState(state); });
}

void WzTiledImage::logTileStatistics()
{
    if (m_tiles.isEmpty())
        return;
    qint64 loads = 0;
    qint64 locks = 0;
    for (const WzImageTile *t : std::as_const(m_tiles)) {
        loads += t->loadCount.load();
        locks += t->lockCount.load();
    }
    qCDebug(lcImage).noquote() << QStringLiteral("Loaded: %1 ref: %2").arg(float(loads) / m_tiles.size()).arg(locks);
}

int WzTiledImage::tilesAcross() const
{
    return m_tilesAcross;
}
int WzTiledImage::tilesDown() const
{
    return m_tilesDown;
}
int WzTiledImage::tileCount() const
{
    // Level 0 only, while m_tileCount includes the pyramid: 6 against 9 for 1300 x 700.
    return m_tilesAcross * m_tilesDown;
}
bool WzTiledImage::hasPyramid() const
{
    return m_pyramidBuilt.load();
}

// Bounding box of the level 0 tiles that are not Empty, in whole tiles but cut at the image edge.
// If only column 2, row 1 of a 1300 x 700 image is in use, the result starts at (1024, 512) and
// measures 276 x 188. Without such a tile it is a null rectangle.
QRect WzTiledImage::rect()
{
    int minColumn = INT_MAX, maxColumn = -1, minRow = INT_MAX, maxRow = -1;
    for (int r = 0; r < m_tilesDown; ++r) {
        for (int c = 0; c < m_tilesAcross; ++c) {
            if (m_tiles.at(r * m_tilesAcross + c)->state.load() == WzImageTile::Empty)
                continue;
            minColumn = std::min(minColumn, c);
            maxColumn = std::max(maxColumn, c);
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
        }
    }
    if (maxColumn < 0)
        return {};
    const int left = minColumn * 512;
    const int top = minRow * 512;
    return QRect(left, top, std::min((maxColumn - minColumn + 1) * 512, width() - left),
                 std::min((maxRow - minRow + 1) * 512, height() - top));
}

// --- pixels ---

template <typename Read>
auto WzTiledImage::readPixel(int x, int y, Read read)
{
    lockTile(x, y);
    // The guard unlocks after read() has produced its value, so the pointer is not used on an
    // evictable tile, and also when read() throws.
    auto guard = qScopeGuard([&] { unlockTile(x, y); });
    return read(pixel(x, y, false));
}

QRgb WzTiledImage::pixelRgb(int x, int y)
{
    return readPixel(x, y, [this](const uchar *p) { return toRgb(p, m_depth); });
}

WzRgbaF WzTiledImage::pixelF(int x, int y)
{
    return readPixel(x, y, [this](const uchar *p) { return readDirect(p, m_depth); });
}

WzRgbaF WzTiledImage::pixelLinear(int x, int y)
{
    return readPixel(x, y, [this](const uchar *p) { return readLinear(p, m_depth, m_linearTable); });
}

template <typename Convert>
void WzTiledImage::writePixel(int x, int y, WzRgbaF value, Convert convert)
{
    WzImageTile *t = tileAt(x, y);
    // Keeps the mutex as well as the lock, so the write and its change mark are seen as one step
    // by whoever takes the mutex next. The coordinates must lie inside the image.
    loadTile(t, true, true);
    convert(t->bytes() + offsetInTile(x, y, depth()), m_depth, value);
    t->markChanged();
    t->mutex()->unlock();
    t->unlock();
}

void WzTiledImage::setPixel(int x, int y, float r, float g, float b, float a)
{
    writePixel(x, y, {r, g, b, a}, writeDirect);
}

void WzTiledImage::setPixelLinear(int x, int y, float r, float g, float b, float a)
{
    writePixel(x, y, {r, g, b, a}, writeLinear);
}

void WzTiledImage::fill(WzRgbaF colour)
{
    // Rebuilds the tile list, so old pixels are discarded unsaved and the new colour appears tile
    // by tile on loading.
    create(width(), height(), depth(), colour);
}

void WzTiledImage::setQImage(const QImage &image, int depth)
{
    WzImage::setQImage(image, depth);
    buildPyramid({});
    // While this state is set, setPreview() leaves the top level alone.
    m_state = 3;
}

QImage WzTiledImage::toQImage()
{
    return levelImage(0);
}

QImage WzTiledImage::levelImage(int levelNumber)
{
    const WzPyramidLevel *l = level(levelNumber);
    if (!l)
        return {};
    QImage image(l->width, l->height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const int d = depth();
    // Four-byte channels are linear floats and need gamma encoding for display. The value is
    // floored and limited to 0..255; NaN fails both comparisons and becomes 0.
    const auto toByte = [](float v) {
        const float x = std::floor(std::pow(v, kGammaEncode) * 255.0f);
        return x >= 255.0f ? 255 : (x > 0.0f ? int(x) : 0);
    };
    // Alpha is not gamma encoded: 0.5 * 255 = 127.5 becomes 127.
    const auto alphaByte = [](float v) {
        const float x = std::floor(v * 255.0f);
        return x >= 255.0f ? 255 : (x > 0.0f ? int(x) : 0);
    };
    for (int band = 0; band < l->tilesDown; ++band) {
        // One tile row is locked at a time, so the whole level need not be in memory at once. The
        // guard releases it at the end of each pass.
        lockTiles(levelNumber, 0, l->tilesAcross - 1, band, band);
        auto unlockBand = qScopeGuard([&] { unlockLevelRow(levelNumber, band << 9); });
        const int lastRow = std::min(l->height, (band + 1) * 512);
        for (int y = band * 512; y < lastRow; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < l->width; ++x) {
                const uchar *p = levelPixel(x, y, levelNumber, false);
                if (d == 4) {
                    auto c = reinterpret_cast<const float *>(p);
                    line[x] = qRgba(toByte(c[0]), toByte(c[1]), toByte(c[2]), alphaByte(c[3]));
                } else {
                    line[x] = toRgb(p, uint(d));
                }
            }
        }
    }
    // Comes after the last band is unlocked, since locked tiles would be passed over.
    trimMemory();
    return image;
}

void WzTiledImage::setPreview(const QImage &preview)
{
    WzImage::setPreview(preview);
    // The preview stands in for the top level only until a real pyramid has been built.
    if (!preview.isNull() && m_state != 3 && !hasPyramid())
        setPyramidTop(preview);
}

void WzTiledImage::updatePreviewFromPyramid()
{
    if (isAborted() || !hasPyramid() || m_levels.isEmpty())
        return;
    // Calls the base version because the picture comes from the top level and need not be written
    // back to it.
    WzImage::setPreview(levelImage(m_levels.size() - 1));
}

void WzTiledImage::setPyramidTop(const QImage &source)
{
    if (source.isNull() || m_levels.isEmpty())
        return;
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Sides from 10 to 2048 pixels are accepted; other sizes leave the level unchanged.
    if (image.width() < 10 || image.width() > 2048 || image.height() < 10 || image.height() > 2048)
        return;
    const int top = m_levels.size() - 1;
    const WzPyramidLevel &l = m_levels.at(top);
    if (image.size() != QSize(l.width, l.height))
        image = image.scaled(l.width, l.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The top level is a single tile, because create() adds levels until both sides fit in 512.
    WzImageTile *t = m_tiles.at(l.firstTile);
    loadTile(t, true);
    const uint d = uint(depth());
    for (int y = 0; y < l.height; ++y) {
        auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < l.width; ++x) {
            uchar *p = levelPixel(x, y, top, true);
            const int c[4] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x])};
            // Depth 2 shifts the byte up, so 255 becomes 65280. Floats store colour as linear
            // light and alpha unchanged in scale: 128 gives about 0.22 as colour and 0.50 as
            // alpha.
            for (int i = 0; i < 4; ++i) {
                if (d == 1)
                    p[i] = uchar(c[i]);
                else if (d == 2)
                    reinterpret_cast<quint16 *>(p)[i] = quint16(c[i] << 8);
                else
                    reinterpret_cast<float *>(p)[i] = i < 3 ? std::pow(c[i] / 255.0f, 2.2f) : c[i] / 255.0f;
            }
        }
    }
    // Both calls take the last filled index, not a count.
    t->extendRight(l.width - 1);
    t->extendDown(l.height - 1);
    // Marks the pixels as existing nowhere else, so that eviction writes them to the swap file
    // instead of dropping them.
    t->dirty.store(true);
    t->setState(WzImageTile::Modified);
    const quint64 stamp = nextTileStamp();
    t->lastUsed.store(stamp, std::memory_order_relaxed);
    t->modified.store(stamp, std::memory_order_relaxed);
    // Gives back the lock taken by loadTile() above; the tile may be evicted from here on.
    --t->lockCount;
}
