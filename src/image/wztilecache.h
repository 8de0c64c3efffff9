#pragma once

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>

class QTemporaryFile;
class WzImageTile;
class WzTiledImage;

// The process-wide tile memory budget and swap file shared by all tiled images.
// The budget (the memory hint) is counted in MiB of tile buffers: a tile counts its depth.
// The swap file lives in a per-user folder of mode 0700, is held open once for the whole
// run and is read and written with positioned I/O; a file lock marks it as in use.
class WzTileCache
{
public:
    static WzTileCache &instance();
    ~WzTileCache();
    WzTileCache(const WzTileCache &) = delete;
    WzTileCache &operator=(const WzTileCache &) = delete;

    int memoryHint() const { return m_memoryHint.load(); }
    // Lowers (or raises) the budget; the tile allocator halves it on its own when memory runs out.
    void setMemoryHint(int mebibytes) { m_memoryHint.store(mebibytes); }
    int memoryInUse() const { return m_memoryInUse.load(); }

    // The malloc used for new tile buffers; replaceable to exercise allocation failure.
    // Replacing it drops the spare buffers, so that the next allocation calls it.
    using Allocator = void *(*)(size_t);
    Allocator setAllocator(Allocator allocator);

    // Delays of the escalation when a tile cannot be allocated (100 ms, then 1000 ms).
    void setAllocationRetryDelays(int firstMs, int laterMs);
    int firstRetryDelay() const { return m_firstRetryMs.load(); }
    int laterRetryDelay() const { return m_laterRetryMs.load(); }

    // --- swap file ---
    // The per-user folder of the swap file; empty when none could be made safe.
    static QString swapDirectory();
    // The swap file's path template: the "tempfiles" setting's file name (or the default
    // "wzimage_temp.<pid>_XXXXXXXXX") inside swapDirectory().
    static QString fileTemplate();
    // Deletes this program's swap files of earlier runs that no living process holds.
    static void removeStaleFiles();
    // Creates and opens this run's swap file; false when it cannot.
    static bool open();
    static QString fileName();
    // The text of the last swap I/O failure; empty when none happened.
    QString lastSwapError() const;

    // --- used by WzImageTile and WzTiledImage ---
    bool allocateBuffer(WzImageTile *tile);
    void releaseBuffer(WzImageTile *tile);
    void addImage(WzTiledImage *image);
    void removeImage(WzTiledImage *image);
    // The eviction pass: moves the least recently used unlocked tiles out of memory.
    void trimMemory();
    // Writes the tile's buffer to its slot (taking one when it has none); false on failure.
    bool writeTile(WzImageTile *tile);
    // Reads the tile's slot into its buffer; a failed or short read leaves zeros.
    bool readTile(WzImageTile *tile);
    // Returns a destroyed tile's slot for reuse by a tile of the same depth.
    void releaseSlot(int depth, qint64 slot);
    qint64 fileEnd() const;

private:
    WzTileCache();
    bool openSwapFileLocked();
    void noteSwapError(const QString &text);
    void dropSpareBuffers();

    std::atomic<int> m_memoryHint{4000};
    std::atomic<int> m_memoryInUse{0};
    std::unique_ptr<QTemporaryFile> m_swapFile;
    QMutex m_trimMutex;
    QMutex m_imagesMutex;
    QMutex m_allocationMutex;
    QMutex m_residentMutex;
    QList<qint64> m_freeSlots[5];
    // Freed tile buffers kept for reuse while the budget has room for them, per depth:
    // reusing them spares page faults, and nothing beyond the budget stays with the process.
    QList<uchar *> m_spareBuffers[5];
    int m_spareMiB = 0; // under the resident mutex
    QSet<WzTiledImage *> m_images;
    QSet<WzImageTile *> m_resident;
    QString m_fileName;
    mutable QMutex m_swapMutex;
    qint64 m_fileEnd = 0;
    int m_swapFd = -1;
    std::atomic<Allocator> m_allocator;
    std::atomic<int> m_firstRetryMs{100};
    std::atomic<int> m_laterRetryMs{1000};
    QString m_lastSwapError;
};
