#pragma once

// Pictures a stranger's skin may carry in its archive, made small by the test: an SVG document of
// rectangles of any size, and the start of a PNG file whose header claims any number of pixels.
#include "base/zip/ziparchive.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtEndian>

inline QByteArray svgOfRectangles(qsizetype bytes)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">";
    const QByteArray tail = "</svg>";
    const QByteArray rectangle = "<rect width=\"1\" height=\"1\"/>";
    const qsizetype count = (bytes - head.size() - tail.size()) / rectangle.size() + 1;
    return head + rectangle.repeated(count) + tail;
}

// A PNG chunk: its length, type, data and the CRC-32 of type and data.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(ZipArchive().crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A grey PNG picture of that size whose image data ends after a few bytes: its header is sound,
// so a reader learns the size without decoding.
inline QByteArray pngClaiming(QSize size)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits per sample; colour type 0 (grey), no interlacing
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header)
           + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
}

// A skin file of one element of that kind (image or svg) whose picture is the entry of that name.
inline bool writeSkinWithPicture(const QString &file, const QByteArray &kind, const QString &entry,
                                 const QByteArray &picture)
{
    ZipArchive archive;
    archive.addFile("<skin><elements><element><type>" + kind
                        + "</type><id>big</id><width>40</width><height>20</height><image>" + entry.toUtf8()
                        + "</image></element></elements></skin>",
                    QStringLiteral("skin.xml"));
    archive.addFile(picture, entry);
    return archive.save(file) == 0;
}
