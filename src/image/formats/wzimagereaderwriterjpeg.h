#pragma once

#include "image/formats/wzimagereaderwriter.h"

struct jpeg_compress_struct;

// Baseline and progressive JPEG through libjpeg: greyscale and RGB files into 8-bit images,
// any image out as 8-bit RGB, with the ICC profile, EXIF, XMP and the image's own properties
// carried in application markers.
class WzImageReaderWriterJpeg : public WzImageReaderWriter
{
public:
    WzImageReaderWriterJpeg(WzImage *image, int quality, bool subsampling);

    QString formatName() const override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;

    static QStringList extensions();

    // The subsampling the last write used (or the constructor's).
    bool subsampling() const { return m_subsampling; }

    // The property text of the "WZImage" marker and back. Separators inside keys and values
    // are escaped, so every key and value survives the round trip.
    static QByteArray encodeProperties(const QMap<QString, QString> &properties);
    static QMap<QString, QString> decodeProperties(const QByteArray &text);

private:
    int m_quality;
    bool m_subsampling;
};
