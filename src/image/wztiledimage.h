#pragma once

#include "image/wzimage.h"
#include "image/wzimagetile.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>

// Supplies the tiles of a lazily read image when they are first locked. The image
// reader/writer of a format that can read on demand implements it.
class WzLazyTileReader
{
public:
    virtual ~WzLazyTileReader() = default;
    // Fills one tile (any level): allocateTile when it has no buffer, fill, pad the edges
    // with extendRight/extendDown, state Source. False when the format cannot read single tiles.
    virtual bool readTile(WzImageTile *tile) = 0;
    // Fills the 512 rows from firstRow of every level-0 tile of that tile row, which the
    // image has locked and allocated. Writes through pixel() or scanLine() only and locks nothing.
    virtual bool readRows(int firstRow) = 0;
};
using WzLazyTileReaderSPtr = QSharedPointer<WzLazyTileReader>;

// One level of the pyramid: its size and where its tiles start in the tile list.
struct WzPyramidLevel
{
    int width = 0;
    int height = 0;
    int tilesAcross = 0;
    int tilesDown = 0;
    int firstTile = 0;
};

// A WzImage held as 512 x 512 tiles over all pyramid levels, within the process-wide tile
// budget of WzTileCache. Lock the rows, columns, tiles or region you use, access the pixels,
// unlock them, and call trimMemory now and then: an unlocked tile may leave memory at any time
// and comes back with its content on the next lock.
//
// When tile memory cannot be had even after evicting and lowering the budget, the locking
// and loading operations throw WzException; the operation that started the work reports it.
class WzTiledImage : public WzImage
{
    Q_OBJECT
public:
    WzTiledImage();
    ~WzTiledImage() override;

    void releaseData() override;
    // False, leaving an empty image, when the size is more than the tile list can hold.
    bool create(int width, int height, int depth, WzRgbaF fill) override;
    // Number of tiles over all pyramid levels of an image of that size, counted in 64 bits.
    static qint64 tileCountFor(qint64 width, qint64 height);
    // Whether a tiled image of that size fits: tile numbers are ints, and the bookkeeping of
    // every tile stays in memory even while its pixels are swapped out.
    static bool canHold(qint64 width, qint64 height);
    uchar *pixel(int x, int y, bool forWrite) override;
    void setPreview(const QImage &preview) override;
    void setQImage(const QImage &image, int depth) override;
    QImage toQImage() override;
    void fill(WzRgbaF colour) override;
    QRgb pixelRgb(int x, int y) override;
    WzRgbaF pixelF(int x, int y) override;
    WzRgbaF pixelLinear(int x, int y) override;
    void setPixel(int x, int y, float r, float g, float b, float a) override;
    void setPixelLinear(int x, int y, float r, float g, float b, float a) override;
    void lockRow(int y) override;
    void unlockRow(int y) override;
    void lockColumn(int x) override;
    void unlockColumn(int x) override;
    void lockTile(int x, int y) override;
    void unlockTile(int x, int y) override;
    void lockRegion(int left, int top, int right, int bottom) override;
    void unlockRegion(int left, int top, int right, int bottom) override;
    void moveLockedRegion(const WzImageRegion &oldRegion, const WzImageRegion &newRegion) override;
    void touchRow(int y) override;
    void touchLevelRow(int level, int y) override;
    void setAllTileStates(int state) override;
    void setRowTileStates(int y, int state) override;
    void logTileStatistics() override;
    int tilesAcross() const override;
    int tilesDown() const override;
    int tileCount() const override;
    void trimMemory() override;
    QRect rect() override;
    bool buildPyramid(const WzProgressSPtr &progress) override;
    // The same with a chosen number of workers (buildPyramid uses idealThreadCount).
    bool buildPyramidWith(const WzProgressSPtr &progress, int workers);
    bool hasPyramid() const override;

    virtual int tileId(const WzImageTile *tile) const;
    virtual void setPyramidTop(const QImage &image);
    virtual int tileIndex(int x, int y) const;
    virtual WzImageTile *tileAt(int x, int y) const;
    virtual WzImageTile *tile(int index) const;
    virtual WzImageTileSPtr tileObjectAt(int x, int y) const;
    virtual WzImageTileSPtr tileObject(int index) const;
    // Brings the tile into memory, optionally adding a lock; with keepMutex the caller
    // releases the tile's mutex (it is held on return).
    virtual void loadTile(WzImageTile *tile, bool lock, bool keepMutex = false);
    // Gives the tile a buffer, evicting and waiting if needed; throws WzException when none can be had.
    virtual void allocateTile(WzImageTile *tile);
    // Takes an unlocked tile out of memory, writing it to the swap file when it changed.
    virtual void swapOutTile(WzImageTile *tile);

    // The level holding a tile index, with the tile's column, row and level number; null beyond the last.
    const WzPyramidLevel *levelOfTile(int index, int *column, int *row, int *level) const;
    uchar *levelPixel(int x, int y, int level, bool forWrite);
    QImage levelImage(int level);
    void unlockLevelRow(int level, int y);
    void releaseTiles();
    void setLazyReader(const WzLazyTileReaderSPtr &reader);
    void updatePreviewFromPyramid();

    int levelCount() const { return m_levels.size(); }
    const WzPyramidLevel *level(int index) const;
    int totalTileCount() const { return m_tileCount; }
    void setPyramidBuilt(bool built) { m_pyramidBuilt.store(built); }

    // Used by the eviction pass: swaps out what is idle, skipping tiles whose mutex is busy.
    void evictIdleTiles(quint64 threshold);

private:
    template <typename Fn>
    void forTileRow(int level, int tileRow, Fn fn) const;
    void lockTiles(int level, int firstColumn, int lastColumn, int firstRow, int lastRow);
    void unlockTiles(int level, int firstColumn, int lastColumn, int firstRow, int lastRow);
    // The body of swapOutTile; the tile's mutex is held by the caller.
    void evictHeldTile(WzImageTile *tile);
    void readBand(WzImageTile *tile);
    template <typename Convert>
    void writePixel(int x, int y, WzRgbaF value, Convert convert);
    template <typename Read>
    auto readPixel(int x, int y, Read read);

    WzRgbaF m_fillColour;
    int m_tilesAcross = 0;
    int m_tilesDown = 0;
    std::atomic<bool> m_pyramidBuilt{false};
    int m_tileCount = 0;
    mutable QMutex m_tileListMutex;
    QList<WzImageTile *> m_tiles;
    QList<WzImageTileSPtr> m_tileOwners;
    QMutex m_lazyReadMutex;
    QMutex m_evictionMutex;
    WzLazyTileReaderSPtr m_lazyReader;
    QList<WzPyramidLevel> m_levels;
};
