#pragma once

// While one of these lives, the pixel blocks of large images that are released are kept (a few
// of them) for the next large image of the same size instead of going back to the system: work
// that makes image after image of one size, such as cutting a series of photographs into tiles,
// then writes into memory that is already mapped, where fresh pages cost the system a
// page-clearing trap each. The kept blocks are released when the last one ends.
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
