#pragma once

// Pictures a stranger's skin may carry in its archive, made small by the test: an SVG document of
// rectangles of any size, gzip data (an ".svgz" picture) of it, the start of a PNG file whose
// header claims any number of pixels, a whole PNG picture of any size that deflates to almost
// nothing (also with an XMP packet of any shape, or with compressed texts that inflate far), a JPEG file announcing any
// size, an SVG document of such pictures, Lottie animations of many copies (counted in a number or a text), layers,
// keyframes or gradient stops (and beside them one a designer makes), skin documents of long names, and an archive
// whose header claims less than its entry holds.
#include "base/zip/zipwriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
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
    qToLittleEndian(ZipFormat::crc32(data), trailer.data());
    qToLittleEndian(quint32(data.size()), trailer.data() + 4);
    return QByteArray::fromHex("1f8b0800000000000203")
           + compressed.mid(LengthAndZlibHeader, compressed.size() - LengthAndZlibHeader - Adler32) + trailer;
}

// The bytes of an archive holding one deflated entry whose headers claim it inflates to fewer
// bytes than it does.
inline QByteArray archiveUnderclaiming(const QString &name, const QByteArray &data)
{
    ZipWriter archive;
    archive.addFile(data, name);
    QByteArray bytes = archive.bytes();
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
    qToBigEndian(ZipFormat::crc32(type + data), crc.data());
    return length + type + data + crc;
}

// PNG colour types: grey, and red, green, blue and alpha.
enum PngColourType : char { PngGrey = 0, PngRgba = 6 };

// The signature and header chunk of a PNG picture of that size, 8 bits per sample.
inline QByteArray pngHeader(QSize size, PngColourType colourType)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8;
    header[9] = colourType; // no interlacing
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header);
}

// A grey PNG picture of that size whose image data ends after a few bytes: its header is sound,
// so a reader learns the size without decoding.
inline QByteArray pngClaiming(QSize size)
{
    return pngHeader(size, PngGrey) + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
}

// A whole PNG picture of that size, black or transparent: every row its filter byte and its
// pixels, all zero, which deflate to a thousandth of what they decode into (four bytes a pixel,
// one when grey).
inline QByteArray pngOfSize(QSize size, PngColourType colourType = PngRgba)
{
    const qsizetype bytesPerPixel = colourType == PngGrey ? 1 : 4;
    const QByteArray rows((bytesPerPixel * size.width() + 1) * size.height(), '\0');
    constexpr qsizetype LengthPrefix = 4; // qCompress's own, ahead of the zlib stream
    return pngHeader(size, colourType) + pngChunk("IDAT", qCompress(rows, 9).sliced(LengthPrefix))
           + pngChunk("IEND", {});
}

// A whole PNG picture of that size carrying the XMP packet in an iTXt chunk right after its
// header, where editors put it.
inline QByteArray pngWithXmp(QSize size, const QByteArray &packet)
{
    QByteArray png = pngOfSize(size);
    const QByteArray xmp = pngChunk("iTXt", QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0') + packet);
    return png.insert(pngHeader(size, PngRgba).size(), xmp);
}

// A whole PNG picture of that size with count compressed text chunks after its header, each of
// the keyword and inflating to inflated bytes: zTXt chunks, or compressed iTXt ones (international).
inline QByteArray pngOfInflatingTexts(QSize size, int count, qsizetype inflated, const QByteArray &keyword = "Comment",
                                      bool international = false)
{
    constexpr qsizetype LengthPrefix = 4; // qCompress's own, ahead of the zlib stream
    const QByteArray text = qCompress(QByteArray(inflated, 'a'), 9).sliced(LengthPrefix);
    const QByteArray chunk = international ? pngChunk("iTXt", keyword + QByteArray("\0\1\0\0\0", 5) + text)
                                           : pngChunk("zTXt", keyword + QByteArray(2, '\0') + text);
    QByteArray png = pngOfSize(size);
    return png.insert(pngHeader(size, PngRgba).size(), chunk.repeated(count));
}

// A JPEG file whose frame header announces the size, for a few bytes: a reader learns the size
// without decoding, and a decoder would make room for every pixel it claims.
inline QByteArray jpegAnnouncing(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

// A GIF file of a screen of that size, black and white, and its frames where they are said to be,
// each of one pixel's data: a decoder makes room for the screen and walks the frames.
inline QByteArray gifOfFrames(QSize screen, const QList<QRect> &frames)
{
    const auto little = [](int value) {
        QByteArray bytes(2, '\0');
        qToLittleEndian(quint16(value), bytes.data());
        return bytes;
    };
    QByteArray gif = "GIF89a" + little(screen.width()) + little(screen.height()) + QByteArray("\x80\0\0", 3)
                     + QByteArray("\0\0\0\xff\xff\xff", 6);
    // Clear, the first colour, end: codes of three bits.
    const QByteArray data("\x02\x02\x44\x01\0", 5);
    for (const QRect &frame : frames)
        gif +=
            ',' + little(frame.x()) + little(frame.y()) + little(frame.width()) + little(frame.height()) + '\0' + data;
    return gif + ';';
}

// The same frame count times.
inline QByteArray gifOfFrames(QSize screen, QRect frame, int count)
{
    return gifOfFrames(screen, QList<QRect>(count, frame));
}

// A BMP file of 24-bit rows whose header claims the size (a negative height: rows from the top)
// and which holds pixelBytes bytes of rows.
inline QByteArray bmpClaiming(QSize size, qsizetype pixelBytes = 16)
{
    QByteArray bmp("BM", 2);
    bmp += QByteArray(12, '\0');
    QByteArray header(40, '\0');
    qToLittleEndian(quint32(40), header.data());
    qToLittleEndian(qint32(size.width()), header.data() + 4);
    qToLittleEndian(qint32(size.height()), header.data() + 8);
    qToLittleEndian(quint16(1), header.data() + 12);
    qToLittleEndian(quint16(24), header.data() + 14);
    bmp += header + QByteArray(pixelBytes, '\0');
    qToLittleEndian(quint32(bmp.size()), bmp.data() + 2);
    qToLittleEndian(quint32(54), bmp.data() + 10);
    return bmp;
}

// A WebP animation on a canvas of that size, of count frames, each claiming the frame's size
// and holding a lossless picture that says the same of its own.
inline QByteArray webpOfAnimation(QSize canvas, QSize frame, int count)
{
    const auto little = [](quint32 value, int size) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes.left(size);
    };
    const auto chunk = [&little](const QByteArray &type, const QByteArray &data) {
        return type + little(quint32(data.size()), 4) + data + (data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    const QByteArray lossless =
        '\x2f' + little(quint32(frame.width() - 1) | quint32(frame.height() - 1) << 14, 4) + QByteArray(5, '\0');
    const QByteArray each =
        chunk("ANMF", little(0, 3) + little(0, 3) + little(quint32(frame.width() - 1), 3)
                          + little(quint32(frame.height() - 1), 3) + little(100, 3) + '\0' + chunk("VP8L", lossless));
    const QByteArray body = "WEBP"
                            + chunk("VP8X", QByteArray("\x02\0\0\0", 4) + little(quint32(canvas.width() - 1), 3)
                                                + little(quint32(canvas.height() - 1), 3))
                            + chunk("ANIM", QByteArray(6, '\0')) + each.repeated(count);
    return "RIFF" + little(quint32(body.size()), 4) + body;
}

// An SVG document drawing the same raster picture count times, each inside the document.
inline QByteArray svgOfEmbeddedPictures(int count, const QByteArray &picture, const QByteArray &type = "image/png")
{
    const QByteArray image =
        "<image width=\"40\" height=\"20\" xlink:href=\"data:" + type + ";base64," + picture.toBase64() + "\"/>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
           "height=\"20\">"
           + image.repeated(count) + "</svg>";
}

// A grey picture of the most pixels a skin's picture may hold, each index giving other bytes.
inline QByteArray largestPicture(int index)
{
    return pngOfSize(QSize(4096, 4096 - index), PngGrey);
}

// A skin file of one element "p<n>" for each picture, each picture in an entry of its own: an
// SVG element for an SVG document, an image element for any other picture.
inline bool writeSkinOfPictures(const QString &file, const QList<QByteArray> &pictures)
{
    ZipWriter archive;
    QByteArray xml = "<skin><elements>";
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const bool svg = pictures.at(i).startsWith("<svg");
        const QByteArray entry = "p" + QByteArray::number(i) + (svg ? ".svg" : ".png");
        xml += "<element><type>" + QByteArray(svg ? "svg" : "image") + "</type><id>p" + QByteArray::number(i)
               + "</id><width>40</width><height>20</height><image>" + entry + "</image></element>";
        archive.addFile(pictures.at(i), QString::fromLatin1(entry));
    }
    archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
    return archive.save(file) == 0;
}

// A skin file of that many elements of one kind (image, svg or lottie) that all name the entry
// of that name, holding the picture (or animation).
inline bool writeSkinWithPicture(const QString &file, const QByteArray &kind, const QString &entry,
                                 const QByteArray &picture, int elements = 1)
{
    const QByteArray key = kind == "lottie" ? "lottiefile" : "image";
    QByteArray xml = "<skin><elements>";
    for (int i = 0; i < elements; ++i)
        xml += "<element><type>" + kind + "</type><id>big" + QByteArray::number(i)
               + "</id><width>40</width><height>20</height><" + key + ">" + entry.toUtf8() + "</" + key + "></element>";
    ZipWriter archive;
    archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
    archive.addFile(picture, entry);
    return archive.save(file) == 0;
}

// Beside them, an animation as a designer makes one: a red square of 40 × 40 in the middle of
// 64 × 64.
inline const QByteArray redSquareLottie =
    R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[{"ty":4,"ind":1,"ip":0,"op":30,"st":0,)"
    R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[32,32,0]},"a":{"a":0,"k":[0,0,0]},)"
    R"("s":{"a":0,"k":[100,100,100]}},"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"p":{"a":0,"k":[0,0]},)"
    R"("s":{"a":0,"k":[40,40]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},)"
    R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)"
    R"("o":{"a":0,"k":100}}]}]}]})";

// A Lottie animation of one shape layer whose rectangle a repeater copies that many times.
inline QByteArray lottieOfCopies(qint64 copies)
{
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":60,"w":100,"h":100,"layers":[{"ty":4,"ind":1,"ip":0,"op":60,"st":0,)"
           R"("ks":{},"shapes":[{"ty":"gr","it":[{"ty":"rc","p":{"a":0,"k":[50,50]},"s":{"a":0,"k":[20,20]},)"
           R"("r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},{"ty":"rp","c":{"a":0,"k":)"
           + QByteArray::number(copies)
           + R"(},"o":{"a":0,"k":0},"tr":{"p":{"a":0,"k":[1,0]}}},{"ty":"tr","p":{"a":0,"k":[0,0]}}]}]}]})";
}

// The same with the count of copies written as text, which Qt Lottie reads as the number too.
inline QByteArray lottieOfCopiesAsText(qint64 copies)
{
    const QByteArray count = QByteArray::number(copies);
    return lottieOfCopies(copies).replace("\"k\":" + count + '}', "\"k\":\"" + count + "\"}");
}

// A Lottie animation whose precomposition "c" holds one shape layer of a rectangle that a repeater
// copies that many times, shown by that many precomposition layers; with selfShowing, the
// precomposition also shows itself.
inline QByteArray lottieOfCopiesInPrecomposition(qint64 copies, int showings, bool selfShowing = false)
{
    const QByteArray shapes =
        R"([{"ty":"gr","it":[{"ty":"rc","p":{"a":0,"k":[50,50]},"s":{"a":0,"k":[20,20]},)"
        R"("r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},)"
        R"({"ty":"rp","c":{"a":0,"k":)"
        + QByteArray::number(copies)
        + R"(},"o":{"a":0,"k":0},"tr":{"p":{"a":0,"k":[1,0]}}},{"ty":"tr","p":{"a":0,"k":[0,0]}}]}])";
    const QByteArray showing = R"({"ty":0,"refId":"c","ip":0,"op":60,"st":0,"ks":{},"w":100,"h":100})";
    QByteArray showingLayers = (showing + ',').repeated(showings);
    showingLayers.chop(1);
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":60,"w":100,"h":100,"assets":[{"id":"c","layers":[)"
           + (selfShowing ? showing + ',' : QByteArray()) + R"({"ty":4,"ip":0,"op":60,"st":0,"ks":{},"shapes":)"
           + shapes + R"(}]}],"layers":[)" + showingLayers + "]}";
}

// A Lottie animation of one rectangle filled with a gradient that claims that many colour stops.
inline QByteArray lottieOfGradientStops(qint64 stops)
{
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":60,"w":100,"h":100,"layers":[{"ty":4,"ind":1,"ip":0,"op":60,"st":0,)"
           R"("ks":{},"shapes":[{"ty":"gr","it":[{"ty":"rc","p":{"a":0,"k":[50,50]},"s":{"a":0,"k":[20,20]},)"
           R"("r":{"a":0,"k":0}},{"ty":"gf","t":1,"s":{"a":0,"k":[0,0]},"e":{"a":0,"k":[100,0]},"g":{"p":)"
           + QByteArray::number(stops)
           + R"(,"k":{"a":0,"k":[0,1,0,0,1,0,0,1]}},"o":{"a":0,"k":100}},{"ty":"tr","p":{"a":0,"k":[0,0]}}]}]}]})";
}

// A Lottie animation of that many shape layers, each of that many rectangles (the first of them
// moving over that many keyframes) and a fill.
inline QByteArray lottieOfLayers(int layers, int keyframes, int rectangles = 1)
{
    QByteArray frames;
    for (int i = 0; i < keyframes; ++i)
        frames += (i ? "," : "") + QByteArray(R"({"t":)") + QByteArray::number(i) + R"(,"s":[0,0]})";
    const QByteArray still = R"({"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}},)";
    const QByteArray layer = R"({"ty":4,"ip":0,"op":60,"st":0,"ks":{},"shapes":[{"ty":"rc","p":{"a":1,"k":[)" + frames
                             + R"(]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}},)" + still.repeated(rectangles - 1)
                             + R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}}]},)";
    QByteArray all = layer.repeated(layers);
    all.chop(1);
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":60,"w":100,"h":100,"layers":[)" + all + "]}";
}

// A skin document of that many notes, each with that many empty attributes whose names are that
// long: a few kilobytes of names deflate to almost nothing.
inline QByteArray skinXmlOfLongNames(int notes, int attributes, int nameLength)
{
    QByteArray tag = "<n";
    for (int i = 0; i < attributes; ++i)
        tag += ' ' + QByteArray(nameLength - 1, 'a') + char('a' + i) + "=\"\"";
    return "<skin><skinnotes>" + (tag + "/>").repeated(notes) + "</skinnotes></skin>";
}
