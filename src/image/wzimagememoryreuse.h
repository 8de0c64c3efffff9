#pragma once

#include <QtGlobal>

#include <cstddef>

// While one of these lives, the pixel blocks of images (from 64 KiB, not only the large ones)
// and of scratch memory that are released are kept (up to a limit) for the next block of the
// same size instead of going back to the system: work that makes image after image of one
// size, such as cutting a series of photographs into tiles, then writes into memory that is
// already mapped, where fresh pages cost the system a page-clearing trap each. The kept blocks
// are released when the last one ends.
class WzImageMemoryReuse
{
public:
    WzImageMemoryReuse();
    ~WzImageMemoryReuse();
    WzImageMemoryReuse(const WzImageMemoryReuse &) = delete;
    WzImageMemoryReuse &operator=(const WzImageMemoryReuse &) = delete;

    // Blocks kept now, for tests.
    static int keptBlockCount();
};

// Scratch memory of an image operation (a band of rows of the scaler), from the same blocks as
// image pixels, so that it is reused like them. Contents undefined; throws std::bad_alloc.
class WzScratchMemory
{
public:
    explicit WzScratchMemory(size_t bytes);
    ~WzScratchMemory();
    WzScratchMemory(const WzScratchMemory &) = delete;
    WzScratchMemory &operator=(const WzScratchMemory &) = delete;

    uchar *data() const { return m_data; }

private:
    size_t m_mappedBytes = 0;
    uchar *m_data = nullptr;
};
