#pragma once

// Pictures a stranger's skin may carry in its archive, made small by the test: an SVG document of
// rectangles of any size, gzip data (an ".svgz" picture) of it, and the start of a PNG file whose
// header claims any number of pixels; and an archive whose header claims less than its entry holds.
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

// Data compressed as gzip: qCompress's raw deflate stream between the gzip header and trailer.
inline QByteArray gzipOf(const QByteArray &data)
{
    constexpr qsizetype LengthAndZlibHeader = 6;
    constexpr qsizetype Adler32 = 4;
    const QByteArray compressed = qCompress(data, 9);
    QByteArray trailer(8, '\0');
    qToLittleEndian(ZipArchive().crc32(data), trailer.data());
    qToLittleEndian(quint32(data.size()), trailer.data() + 4);
    return QByteArray::fromHex("1f8b0800000000000203")
           + compressed.mid(LengthAndZlibHeader, compressed.size() - LengthAndZlibHeader - Adler32) + trailer;
}

// The bytes of an archive holding one deflated entry whose headers claim it inflates to fewer
// bytes than it does.
inline QByteArray archiveUnderclaiming(const QString &name, const QByteArray &data)
{
    ZipArchive archive;
    archive.addFile(data, name);
    QByteArray bytes = archive.toByteArray();
    const quint32 claimed = quint32(data.size() / 2);
    qToLittleEndian(claimed, bytes.data() + bytes.indexOf("PK\x03\x04") + 22); // local header
    qToLittleEndian(claimed, bytes.data() + bytes.indexOf("PK\x01\x02") + 24); // central directory
    return bytes;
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
