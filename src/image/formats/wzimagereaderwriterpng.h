#pragma once

#include "image/formats/wzimagereaderwriter.h"

// PNG through libpng: files into 8 or 16-bit images with their texts, EXIF, XMP and ICC
// profile; any image out as 8 or 16-bit RGBA with an sRGB chunk or its embedded profile.
class WzImageReaderWriterPng : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterPng(WzImage *image);

    QString formatName() const override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
};
