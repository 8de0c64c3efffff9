/*
 * Computes for each pixel the Euclidean distance to the nearest mask pixel and paints a colour
 * that fades out with it. The work is split by axis: vertical distances per column come first,
 * then each row combines them into exact distances in linear time. The order is setMask, compute,
 * applyColor, as each step reads what the one before stored.
 */
#include "image/wzmaskdistancemap.h"

#include "image/wzimagelog.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <vector>

namespace {

// Far enough for any image: the vertical distance of a column without mask pixels.
constexpr int kNoMaskDistance = 100000;

// Plain division truncates towards zero; here -7 / 2 must give -4, not -3.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void WzMaskDistanceMap::setMask(const QImage &mask)
{
    QImage::operator=(mask);
    m_width = mask.width();
    m_height = mask.height();
    const size_t count = size_t(m_width) * size_t(m_height);
    // Both arrays start out as zeros, so the distances mean nothing until compute has run.
    m_columnDistances = std::make_unique<int[]>(count);
    m_distances = std::make_unique<float[]>(count);
}

void WzMaskDistanceMap::compute()
{
    QElapsedTimer timer;
    timer.start();
    const int w = m_width, h = m_height;
    int *g = m_columnDistances.get();
    for (int y = 0; y < h; ++y) {
        // Read as one byte per pixel, so the mask has to be an 8-bit image; any nonzero byte is
        // inside.
        const uchar *grey = constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool inside = grey[x] != 0;
            g[size_t(y) * w + x] = inside ? 0 : (y == 0 ? kNoMaskDistance : g[size_t(y - 1) * w + x] + 1);
        }
    }
    // The first pass saw only mask pixels above; this one adds those below. A column 0, 1, 0, 0
    // holds 100000, 0, 1, 2 before and 1, 0, 1, 2 after.
    for (int y = h - 2; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            int &here = g[size_t(y) * w + x];
            const int below = g[size_t(y + 1) * w + x];
            if (below < here)
                here = below + 1;
        }
    }

    // Lower envelope of the parabolas (x - i)^2 + g(i)^2 per row. 64-bit: g may be 100000.
    std::vector<int> s(std::max(w, 1));
    std::vector<qint64> t(std::max(w, 1));
    for (int y = 0; y < h; ++y) {
        const int *row = g + size_t(y) * w;
        const auto f = [row](qint64 x, int i) { return (x - i) * (x - i) + qint64(row[i]) * row[i]; };
        int q = 0;
        s[0] = 0;
        t[0] = 0;
        for (int u = 1; u < w; ++u) {
            // s[q] is a column and t[q] the first x where it is nearest. If u is already closer
            // there, the last entry wins nowhere and is dropped.
            while (q >= 0 && f(t[q], u) < f(t[q], s[q]))
                --q;
            if (q < 0) {
                q = 0;
                s[0] = u;
                t[0] = 0;
                continue;
            }
            const qint64 numerator =
                qint64(u) * u - qint64(s[q]) * s[q] + qint64(row[u]) * row[u] - qint64(row[s[q]]) * row[s[q]];
            // The first x at which u is closer. For columns 0 and 5 with g = 0 this is 25 / 10 + 1
            // = 3, so column 0 keeps 0 to 2.
            const qint64 separation = floorDiv(numerator, 2 * qint64(u - s[q])) + 1;
            if (separation < w) {
                ++q;
                s[q] = u;
                t[q] = separation;
            }
        }
        float *distances = m_distances.get() + size_t(y) * w;
        // Walks back through the ranges; t[0] is 0, so q falls below 0 only after the last pixel.
        for (int u = w - 1; u >= 0; --u) {
            distances[u] = float(std::sqrt(double(f(u, s[q]))));
            if (u == t[q])
                --q;
        }
    }
    qCDebug(lcImage) << "dist map time: " << timer.elapsed() << " ms"
                     << " Threads:" << 0;
}

void WzMaskDistanceMap::applyColor(const WzImageSPtr &destination, float radius, WzRgbaF colour)
{
    if (!destination || !m_distances)
        return;
    QElapsedTimer timer;
    timer.start();
    const int w = std::min(m_width, destination->width());
    const int h = std::min(m_height, destination->height());
    for (int y = 0; y < h; ++y) {
        destination->lockRow(y);
        for (int x = 0; x < w; ++x) {
            const float d = distance(x, y);
            if (d > radius)
                continue;
            if (d == 0.0f) {
                destination->setPixelRgba(x, y, colour);
                continue;
            }
            if (radius <= 0.0f)
                continue;
            // Opacity falls linearly: at radius 10, distance 2.5 keeps three quarters of it.
            const float a = colour.a * (1.0f - d / radius);
            const WzRgbaF p = destination->pixelF(x, y);
            const float weight = (1.0f - a) * p.a;
            float alpha = weight + a;
            WzRgbaF blended{p.r * weight + colour.r * a, p.g * weight + colour.g * a, p.b * weight + colour.b * a,
                            alpha};
            // The sums are weighted by alpha and are divided back to plain colour; a fully
            // transparent result would divide by zero.
            if (alpha > 0.0f) {
                blended.r /= alpha;
                blended.g /= alpha;
                blended.b /= alpha;
            }
            destination->setPixelRgba(x, y, blended);
        }
        destination->unlockRow(y);
        // Trimmed once per 512 rows, after the row's lock is dropped.
        if ((y & 511) == 511)
            destination->trimMemory();
    }
    qCDebug(lcImage) << "mask image time: " << timer.elapsed() << " ms";
}
