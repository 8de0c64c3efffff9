#pragma once

#include "image/wzimage.h"
#include "image/wzprogress.h"
#include "image/wzrowbandlock.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

// Copies between a contiguous RGBA row and a row of an image, in pieces that never cross a
// 512-pixel tile boundary, so the same code serves plain and tiled images. The row must be locked.
namespace WzFormatRows {

inline void store(WzImage *image, int y, const uchar *row, int x0 = 0, int count = -1)
{
    const int pixelBytes = 4 * image->depth();
    const int end = count < 0 ? image->width() : std::min(image->width(), x0 + count);
    for (int x = x0; x < end;) {
        const int piece = std::min(end, (x | 511) + 1) - x;
        std::memcpy(image->pixel(x, y, true), row + size_t(x - x0) * pixelBytes, size_t(piece) * pixelBytes);
        x += piece;
    }
}

inline void fetch(WzImage *image, int y, uchar *row, int x0 = 0, int count = -1)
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
inline bool readFully(QIODevice *device, char *data, qint64 size)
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

// The writers' walk over an image, top to bottom: keeps the current 512-row band locked, copies
// each row into an RGBA buffer of the image's depth and hands it to writeRow(y, row), reports the
// row to the progress and trims tile memory after each band. Stops at the first row writeRow
// rejects and at a cancel: the result is false in both cases.
template <typename WriteRow>
bool writeEachRow(WzImage *image, const WzProgressSPtr &progress, WriteRow &&writeRow)
{
    std::vector<uchar> row(size_t(image->width()) * 4 * image->depth());
    bool ok = true;
    WzRowBandLock band(image);
    for (int y = 0; ok && y < image->height(); ++y) {
        if (progress) {
            progress->setValue(y);
            if (progress->isCanceled()) {
                ok = false;
                break;
            }
        }
        band.moveTo(y);
        fetch(image, y, row.data());
        if ((y & 511) == 511) {
            band.release();
            image->trimMemory();
        }
        ok = writeRow(y, row.data());
    }
    band.release();
    image->trimMemory();
    return ok;
}

} // namespace WzFormatRows
