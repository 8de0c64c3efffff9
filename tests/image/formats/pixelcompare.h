#pragma once

// Pixel-exact comparison of two images of any kind and depth, for the format round trips.

#include "image/wzimage.h"

#include <QString>

#include <cstring>

// The first pixel where the two differ as "x,y", or an empty string when they are identical.
inline QString firstDifference(WzImage &a, WzImage &b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth())
        return QStringLiteral("size %1x%2/%3 against %4x%5/%6")
            .arg(a.width())
            .arg(a.height())
            .arg(a.depth())
            .arg(b.width())
            .arg(b.height())
            .arg(b.depth());
    const int bytes = 4 * a.depth();
    for (int y = 0; y < a.height(); ++y) {
        a.lockRow(y);
        b.lockRow(y);
        for (int x = 0; x < a.width(); ++x) {
            if (std::memcmp(a.pixel(x, y, false), b.pixel(x, y, false), size_t(bytes)) != 0) {
                a.unlockRow(y);
                b.unlockRow(y);
                return QStringLiteral("%1,%2").arg(x).arg(y);
            }
        }
        a.unlockRow(y);
        b.unlockRow(y);
    }
    return {};
}
