#pragma once

// Generated inputs of the benchmarks that read photographs.

#include "image/wzimage.h"

#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>

namespace BenchImages {

// A photograph-like picture saved as a JPEG of the given quality: smooth shading, bands of edges
// and some grain, different per index (so that it compresses as a photograph does). The edges
// lie on a grid of `edgeCell` pixels, moved `edgeShift` pixels to the right per index.
inline bool savePhotographLike(const QString &fileName, QSize size, int index, QSize edgeCell, int edgeShift,
                               int quality)
{
    const int width = size.width(), height = size.height();
    WzImageSPtr image(new WzImage(width, height, 1, WzRgbaF{}));
    if (image->width() != width)
        return false;
    quint32 seed = 2166136261u ^ quint32(index * 7919);
    for (int y = 0; y < height; ++y) {
        uchar *p = image->scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int((seed >> 24) & 15) - 8;
            const double u = double(x) / width, v = double(y) / height;
            const double shade = 0.5 + 0.35 * std::sin(6.0 * u + index) * std::cos(4.0 * v);
            const bool edge = ((x + index * edgeShift) / edgeCell.width() + y / edgeCell.height()) % 5 == 0;
            p[0] = uchar(std::clamp(int(255 * shade * (edge ? 0.6 : 1.0)) + grain, 0, 255));
            p[1] = uchar(std::clamp(int(200 * v + 40 * u) + grain, 0, 255));
            p[2] = uchar(std::clamp(int(180 * (1.0 - shade) + 50 * u) + grain, 0, 255));
            p[3] = 255;
        }
    }
    image->setOption("quality", quality);
    return image->save(fileName, {});
}

} // namespace BenchImages
