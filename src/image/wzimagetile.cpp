/*
 * Keeps the state of one tile: how often it is pinned, whether it was changed, and the stamps that
 * order uses and changes across the process. Buffers and swap slots are obtained from and returned
 * to the shared tile cache, never handled here directly. Code that writes pixels marks the tile
 * dirty, and dropping a lock turns that mark into the Modified state. Fills and edge replication
 * need a loaded buffer and write no pixels without one.
 */
#include "image/wzimagetile.h"

#include "image/wzpixelformat.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <cstring>

namespace {
std::atomic<quint64> g_stampCounter{0};
}

quint64 nextTileStamp()
{
    // The value before the increment is returned, so the first stamp is 0 and currentTileStamp
    // shows the next one to be given out. Relaxed order is enough because no other data is
    // published through the counter.
    return g_stampCounter.fetch_add(1, std::memory_order_relaxed);
}

quint64 currentTileStamp()
{
    return g_stampCounter.load(std::memory_order_relaxed);
}

WzImageTile::WzImageTile(WzTiledImage *owner, int id)
    : tileMutex(QSharedPointer<QMutex>::create())
    , id(id)
    , owner(owner)
{
}

WzImageTile::~WzImageTile()
{
    freeData();
    // The slot is released by the owner's depth, so an owner that is set must still be alive when
    // its tile is destroyed.
    if (swapSlot >= 0 && owner)
        WzTileCache::instance().releaseSlot(owner->depth(), swapSlot);
}

int WzImageTile::depth() const
{
    return owner ? owner->depth() : 1;
}

int WzImageTile::lock()
{
    return lockCount.fetch_add(1);
}

int WzImageTile::unlock()
{
    // State and stamps are settled while the lock is still counted, so a thread that sees the
    // count drop finds the change already marked. A dirty Filling tile becomes Modified here, as
    // markWritten leaves that state alone.
    if (dirty.load() && hasData() && state.load() != Modified)
        state.store(Modified);
    if (state.load() == Modified) {
        const quint64 stamp = nextTileStamp();
        lastUsed.store(stamp, std::memory_order_relaxed);
        modified.store(stamp, std::memory_order_relaxed);
    }
    return lockCount.fetch_sub(1);
}

void WzImageTile::setState(int newState)
{
    if (state.load() != newState)
        state.store(newState);
}

bool WzImageTile::allocate()
{
    return WzTileCache::instance().allocateBuffer(this);
}

void WzImageTile::freeData()
{
    WzTileCache::instance().releaseBuffer(this);
}

void WzImageTile::fill(WzRgbaF colour)
{
    uchar *buffer = bytes();
    if (!buffer)
        return;
    const uint d = uint(depth());
    uchar pattern[16];
    // Tiles store the 8-bit value scaled by 257 at 16 bits, so that white stays white.
    const uchar byteValue[4] = {
        uchar(std::clamp(std::floor(colour.r * 256.0f), 0.0f, 255.0f)),
        uchar(std::clamp(std::floor(colour.g * 256.0f), 0.0f, 255.0f)),
        uchar(std::clamp(std::floor(colour.b * 256.0f), 0.0f, 255.0f)),
        uchar(std::clamp(std::floor(colour.a * 256.0f), 0.0f, 255.0f)),
    };
    // At depth 1 a component of 0.5 gives 128, at depth 2 it gives 128 * 257 = 32896. Other depths
    // store the float itself, without clamping.
    for (int i = 0; i < 4; ++i) {
        if (d == 1)
            pattern[i] = byteValue[i];
        else if (d == 2)
            reinterpret_cast<quint16 *>(pattern)[i] = quint16(byteValue[i] * 257);
        else
            reinterpret_cast<float *>(pattern)[i] = (&colour.r)[i];
    }
    const int pixelBytes = 4 * int(d);
    // Fill one row, then copy it down.
    for (int x = 0; x < Size; ++x)
        std::memcpy(buffer + x * pixelBytes, pattern, size_t(pixelBytes));
    const size_t rowBytes = size_t(Size) * pixelBytes;
    for (int y = 1; y < Size; ++y)
        std::memcpy(buffer + y * rowBytes, buffer, rowBytes);
}

void WzImageTile::extendRight(int column)
{
    uchar *buffer = bytes();
    if (buffer) {
        // An image column is reduced to its place in the tile: column 700 becomes 188, and 189 to
        // 511 repeat it.
        const int c = column & Mask;
        const int pixelBytes = 4 * depth();
        for (int y = 0; y < Size; ++y) {
            uchar *row = buffer + size_t(y) * Size * pixelBytes;
            for (int x = c + 1; x < Size; ++x)
                std::memcpy(row + x * pixelBytes, row + c * pixelBytes, size_t(pixelBytes));
        }
    }
    if (state.load() != Source && state.load() != Lazy)
        markChanged();
}

void WzImageTile::extendDown(int row)
{
    uchar *buffer = bytes();
    if (buffer) {
        const int r = row & Mask;
        const size_t rowBytes = size_t(Size) * 4 * depth();
        for (int y = r + 1; y < Size; ++y)
            std::memcpy(buffer + y * rowBytes, buffer + r * rowBytes, rowBytes);
    }
    if (state.load() != Source && state.load() != Lazy)
        markChanged();
}

void WzImageTile::markWritten()
{
    const int s = state.load();
    if (s != Filling && s != Modified)
        state.store(Modified);
    dirty.store(true);
}

void WzImageTile::markChanged()
{
    // Both fields get the same stamp, so an edit also counts as the latest use.
    const quint64 stamp = nextTileStamp();
    lastUsed.store(stamp, std::memory_order_relaxed);
    modified.store(stamp, std::memory_order_relaxed);
    markWritten();
}
