#pragma once

// Small generated images for the image operation tests.
#include "image/wzimage.h"
#include "image/wztiledimage.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace GeneratedImages {

// A deterministic colourful pattern with varying alpha, at any depth, plain or tiled.
inline WzImageSPtr pattern(int width, int height, int depth, bool tiled = false, bool opaque = false)
{
    WzImageSPtr image(tiled ? static_cast<WzImage *>(new WzTiledImage) : new WzImage);
    image->create(width, height, depth, WzRgbaF{});
    for (int y = 0; y < height; ++y) {
        image->lockRow(y);
        for (int x = 0; x < width; ++x) {
            const float r = float((x * 37 + y * 11) % 256) / 256.0f;
            const float g = float((x * 5 + y * 53) % 256) / 256.0f;
            const float b = float((x * y + 7) % 256) / 256.0f;
            const float a = opaque ? 0.999f : float(128 + (x * 13 + y * 29) % 128) / 256.0f;
            image->setPixel(x, y, r, g, b, a);
        }
        image->unlockRow(y);
    }
    return image;
}

// One colour everywhere, through the direct write.
inline WzImageSPtr uniform(int width, int height, int depth, WzRgbaF colour)
{
    WzImageSPtr image(new WzImage(width, height, depth, WzRgbaF{}));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixelRgba(x, y, colour);
    return image;
}

// The stored bytes of every pixel, row by row, for exact comparisons of any image kind.
inline QByteArray bytes(const WzImageSPtr &image)
{
    QByteArray result;
    const int pixelBytes = 4 * image->depth();
    result.reserve(image->width() * image->height() * pixelBytes);
    for (int y = 0; y < image->height(); ++y) {
        image->lockRow(y);
        for (int x = 0; x < image->width(); ++x)
            result.append(reinterpret_cast<const char *>(image->pixel(x, y, false)), pixelBytes);
        image->unlockRow(y);
    }
    return result;
}

// The stored components of one pixel: 8-bit bytes, 16-bit words or floats, as ints x 1.
inline QList<int> components8(const WzImageSPtr &image, int x, int y)
{
    image->lockTile(x, y);
    const uchar *p = image->pixel(x, y, false);
    QList<int> result{p[0], p[1], p[2], p[3]};
    image->unlockTile(x, y);
    return result;
}

} // namespace GeneratedImages
