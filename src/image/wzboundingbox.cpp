/*
 * Grows boxes with inclusive bounds by points or by other boxes, treating the empty state apart
 * before it takes minimum and maximum.
 */
#include "image/wzboundingbox.h"

#include <algorithm>

void WzBoundingBox::set(int minimumX, int minimumY, int maximumX, int maximumY)
{
    minX = minimumX;
    minY = minimumY;
    maxX = maximumX;
    maxY = maximumY;
}

bool WzBoundingBox::isEmpty() const
{
    return minX == -1 || maxX == -1 || minY == -1 || maxY == -1;
}

bool WzBoundingBox::contains(int x, int y) const
{
    return !isEmpty() && minX <= x && x <= maxX && minY <= y && y <= maxY;
}

void WzBoundingBox::addPoint(int x, int y)
{
    // Without this case, adding (5, 7) to an empty box would give minX = min(-1, 5) = -1, and the
    // box would stay empty.
    if (isEmpty()) {
        set(x, y, x, y);
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void WzBoundingBox::unite(const WzBoundingBox &other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
}
