#pragma once

// Integer box with inclusive bounds, used for regions of tiles and of pixels.
// Coordinates are never negative, so -1 in any bound marks the box empty.
class WzBoundingBox
{
public:
    WzBoundingBox() = default;

    void set(int minimumX, int minimumY, int maximumX, int maximumY);
    bool isEmpty() const;
    bool contains(int x, int y) const;
    void addPoint(int x, int y);
    void unite(const WzBoundingBox &other);

    bool operator==(const WzBoundingBox &) const = default;

    int minX = -1;
    int maxX = -1;
    int minY = -1;
    int maxY = -1;
};
