#pragma once

#include "image/wzimage.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

// Copies between a contiguous RGBA row and a row of an image, in pieces that never cross a
// 512-pixel tile boundary, so the same code serves plain and tiled images. The row must be locked.
namespace WzFormatRows {

inline void store(WzImage* image, int y, const uchar* row, int x0 = 0, int count = -1)
{
    const int pixelBytes = 4 * image->depth();
    const int end = count < 0 ? image->width() : std::min(image->width(), x0 + count);
    for (int x = x0; x < end;) {
        const int piece = std::min(end, (x | 511) + 1) - x;
        std::memcpy(image->pixel(x, y, true), row + size_t(x - x0) * pixelBytes, size_t(piece) * pixelBytes);
        x += piece;
    }
}

inline void fetch(WzImage* image, int y, uchar* row, int x0 = 0, int count = -1)
{
    const int pixelBytes = 4 * image->depth();
    const int end = count < 0 ? image->width() : std::min(image->width(), x0 + count);
    for (int x = x0; x < end;) {
        const int piece = std::min(end, (x | 511) + 1) - x;
        std::memcpy(row + size_t(x - x0) * pixelBytes, image->pixel(x, y, false), size_t(piece) * pixelBytes);
        x += piece;
    }
}

// Reads exactly size bytes or reports a short read.
inline bool readFully(QIODevice* device, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device->read(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace WzFormatRows
