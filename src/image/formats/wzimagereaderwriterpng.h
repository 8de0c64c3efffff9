#pragma once

#include "image/formats/wzimagereaderwriter.h"

// PNG through libpng: files into 8 or 16-bit images with their texts, EXIF, XMP and ICC
// profile; any image out as 8 or 16-bit RGBA with an sRGB chunk or its embedded profile.
class WzImageReaderWriterPng : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterPng(WzImage *image);

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    using WzImageReaderWriter::readInfo;
    bool readInfo(QIODevice *device) override;
    bool readPng(QIODevice *device, const WzProgressSPtr &progress, bool infoOnly);
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
};
