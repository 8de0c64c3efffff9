#pragma once

#include "image/formats/wzimagereaderwriter.h"

// Synthetic tiled images from a small JSON description: every 512 x 512 tile painted in a flat
// colour that shows its position and pyramid level. Exercises the tiled-image machinery
// without real image files.
class WzImageReaderWriterFake : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterFake(WzImage *image);

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    bool readTile(WzImageTile *tile) override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;

    // The colour of a tile at the given column, row and pyramid level.
    static QRgb tileColour(int column, int row, int level);
};
