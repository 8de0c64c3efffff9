#pragma once

// In-memory JPEG and PNG encoding through the program's own format writers.
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/formats/wzimagereaderwriterpng.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A JPEG file of the image at the given quality with chroma subsampling; empty for an empty image.
inline QByteArray encodeJpegBytes(const WzImageSPtr &image, int quality)
{
    if (!image || image->width() == 0)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterJpeg writer(image.data(), quality, true);
    writer.write(&buffer, {});
    buffer.close();
    return bytes;
}

inline QByteArray qImageToJpeg(const QImage &picture, int quality)
{
    if (picture.width() == 0)
        return {};
    WzImageSPtr image(new WzImage);
    image->setQImage(picture, 1);
    return encodeJpegBytes(image, quality);
}

// A PNG file of the image; the bytes written so far when the writer fails, empty for an empty image.
inline QByteArray imageToPng(const WzImageSPtr &image)
{
    if (!image || image->width() == 0)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterPng writer(image.data());
    if (writer.write(&buffer, {}))
        buffer.close();
    return bytes;
}

inline QByteArray qImageToPng(const QImage &picture)
{
    return imageToPng(WzImageSPtr(new WzImage(picture)));
}
