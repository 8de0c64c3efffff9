#pragma once

// In-memory JPEG and PNG encoding through the program's own format writers.
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/formats/wzimagereaderwriterpng.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The file WzImage::save writes, of the format fileName's suffix names (the image's options
// deciding its quality and metadata), written to device instead, for a caller that puts it in place
// itself. False with the reason in the progress.
bool encodeImageFile(WzImage &image, QIODevice &device, const QString &fileName, const WzProgressSPtr &progress);

// A JPEG file of the image at the given quality with chroma subsampling; empty for an empty image
// and when the writer fails (short of memory, a side beyond what JPEG holds): never a cut file.
inline QByteArray encodeJpegBytes(const WzImageSPtr &image, int quality)
{
    if (!image || image->width() == 0)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterJpeg writer(image.data(), quality, true);
    if (!writer.write(&buffer, {}))
        return {};
    buffer.close();
    return bytes;
}

// The same for a picture; empty as well when its pixels could not be copied for the writer.
inline QByteArray qImageToJpeg(const QImage &picture, int quality)
{
    if (picture.width() == 0)
        return {};
    WzImageSPtr image(new WzImage);
    image->setQImage(picture, 1);
    if (image->width() != picture.width() || image->height() != picture.height())
        return {};
    return encodeJpegBytes(image, quality);
}

// A PNG file of the image; empty for an empty image and when the writer fails.
inline QByteArray imageToPng(const WzImageSPtr &image)
{
    if (!image || image->width() == 0)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterPng writer(image.data());
    if (!writer.write(&buffer, {}))
        return {};
    buffer.close();
    return bytes;
}

inline QByteArray qImageToPng(const QImage &picture)
{
    const WzImageSPtr image(new WzImage(picture));
    if (image->width() != picture.width() || image->height() != picture.height())
        return {};
    return imageToPng(image);
}
