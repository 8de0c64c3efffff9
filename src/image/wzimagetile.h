#pragma once

#include "image/wzimage.h"

#include <QMutex>
#include <QSharedPointer>

#include <atomic>

class WzTiledImage;

// A new stamp from the process-wide counter; stamps order uses and changes of tiles.
quint64 nextTileStamp();
// The counter's current value without taking a stamp.
quint64 currentTileStamp();

// One 512 x 512 tile of a WzTiledImage. The buffer always holds the whole square at the
// image depth. Fields shared between threads are atomic; the rest is written only by a
// thread that holds the tile (a lock or its mutex).
struct WzImageTile
{
    enum State { Empty = 0, Source = 1, Filling = 2, SwapCopy = 3, SwappedOut = 4, Modified = 5, Lazy = 6 };

    static constexpr int Size = 512;
    static constexpr int Shift = 9;
    static constexpr int Mask = 511;
    static constexpr int Pixels = Size * Size;

    explicit WzImageTile(WzTiledImage *owner, int id);
    ~WzImageTile();
    WzImageTile(const WzImageTile &) = delete;
    WzImageTile &operator=(const WzImageTile &) = delete;

    // Adds a lock (pins the tile in memory once loaded); returns the previous count.
    int lock();
    // Marks a changed tile Modified with fresh stamps, then drops one lock; never writes anywhere.
    int unlock();
    void setState(int newState);
    QSharedPointer<QMutex> mutex() const { return tileMutex; }

    // Gives the tile a buffer within the tile budget; false when malloc failed.
    bool allocate();
    void freeData();

    void fill(WzRgbaF colour);
    // Edge replication: pixels right of column (or rows below row) repeat it.
    void extendRight(int column);
    void extendDown(int row);

    // Marks a write through a pixel pointer: Modified unless Filling, and dirty.
    void markWritten();
    // Marks an in-place edit: new stamps, Modified unless Filling, and dirty.
    void markChanged();
    void touch() { lastUsed.store(nextTileStamp(), std::memory_order_relaxed); }

    uchar *bytes() const { return data.load(std::memory_order_acquire); }
    bool hasData() const { return bytes() != nullptr; }
    int depth() const;
    int byteCount() const { return depth() << 20; }

    std::atomic<int> state{Empty};
    std::atomic<bool> dirty{false};
    QSharedPointer<QMutex> tileMutex;
    std::atomic<int> lockCount{0};
    std::atomic<uchar *> data{nullptr};
    int id = -1;
    std::atomic<int> loadCount{0};
    qint64 swapSlot = -1; // written under the tile mutex only
    std::atomic<quint64> lastUsed{0};
    std::atomic<quint64> modified{0};
    WzTiledImage *owner = nullptr;
};

using WzImageTileSPtr = QSharedPointer<WzImageTile>;
