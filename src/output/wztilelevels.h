#pragma once

#include <QList>
#include <QSize>

// What the resolution levels of an output's images depend on.
struct WzTileLevelSettings
{
    // The image size with the crop applied.
    QSize imageSize;
    // Edge of a tile without the overlap, as stored in the output.
    int tileSize = 510;
    // Widths of the output's explicit levels, in the order they should appear; none = automatic.
    QList<int> levelWidths;
    // Off: the automatic levels start at tileWidth instead of the full image width.
    bool tileWidthAuto = true;
    int tileWidth = 0;
};

// The resolution levels of every image of an output, largest first. The player configuration
// and the tiler both take their level list from here, so that they agree. Explicit widths give
// one level each, with the height in the image's proportion (widths of 0 or less are left out);
// without any, the levels run from the full (or chosen) size, halving, down to the first one
// that fits into one tile.
// Empty when no level can be computed: an empty image, a tile size of 0 or less (which would
// never let the halving end), or a start size that is empty.
QList<QSize> computeLevels(const WzTileLevelSettings &settings);
