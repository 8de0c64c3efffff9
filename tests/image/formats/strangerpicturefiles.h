/*
 * Builds whole picture files in memory from one shared pattern: patternIndex() picks a palette
 * index for a position and paletteColour() turns it into a colour, so the colour tables and the
 * pixels agree without any stored state. gif() assembles a complete file by itself. For a BMP the
 * caller first makes the colour table or masks and the rows or runs, then hands them to bmp(),
 * which works out sizes and offsets. webp() encodes a QImage, such as one from patternImage().
 */
#pragma once

// Ordinary GIF, BMP and WebP files made here, byte by byte as their writers lay them out (WebP by
// libwebp's encoder), for the tests that compare our readers' pixels with Qt's.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QRgb>
#include <QtEndian>

#include <functional>

#include <webp/encode.h>

namespace strangerpictures {

inline QByteArray le16(int value)
{
    // Only the low 16 bits survive, and the byte order is little-endian whatever the host's.
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A picture with every colour of a small palette, in a pattern that shows a row or column out of place.
inline int patternIndex(int x, int y, int colours)
{
    // The result lies in 0 to colours - 1 for coordinates that are not negative; (1, 1) gives 11 %
    // colours.
    return (x * 7 + y * 3 + (x * y) % 5) % colours;
}

inline QRgb paletteColour(int index)
{
    // The multipliers are odd, so the 256 indexes give 256 different colours; index 1 is (53, 141,
    // 31).
    return qRgb((index * 53) & 255, (index * 101 + 40) & 255, (index * 197 + 90) & 255);
}

// LZW codes as a GIF writer may give them without compressing: a clear code often enough that the
// code size never grows.
inline QByteArray gifCodes(const QList<int> &indexes, int minimumBits)
{
    const int clear = 1 << minimumBits;
    // Codes are one bit wider than the indexes to make room for the clear code (1 << minimumBits)
    // and the end code after it. Every index must therefore be below the clear code.
    const int bits = minimumBits + 1;
    QByteArray packed;
    quint32 accumulator = 0;
    int held = 0;
    const auto put = [&](int code) {
        accumulator |= quint32(code) << held;
        held += bits;
        while (held >= 8) {
            packed.append(char(accumulator & 255));
            accumulator >>= 8;
            held -= 8;
        }
    };
    int sinceClear = 0;
    put(clear);
    for (const int index : indexes) {
        // A decoder adds a table entry for each code after the first since a clear, and widens its
        // codes once the table fills the current width. With 8 minimum bits the clear comes after
        // 253 indexes, when the next free entry is 510, still short of 512.
        if (sinceClear == clear - 3) {
            put(clear);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(clear + 1);
    if (held > 0)
        packed.append(char(accumulator & 255));
    QByteArray blocks(1, char(minimumBits));
    // Data goes out in sub-blocks with a one-byte length, hence 255 bytes at most; the zero length
    // appended at the end closes the list.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks += char(block.size()) + block;
    }
    return blocks + '\0';
}

struct GifShape
{
    // The frame may be smaller than the screen or lie away from its corner; the pattern is counted
    // from the frame's own corner.
    QSize screen;
    QRect frame;
    int colours = 256;
    bool interlaced = false;
    // Index that is to be transparent; a negative value leaves out the graphic control extension.
    int transparent = -1;
    bool localTable = false;
};

inline QByteArray colourTable(int colours)
{
    QByteArray table;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = paletteColour(i);
        table += char(qRed(c));
        table += char(qGreen(c));
        table += char(qBlue(c));
    }
    return table;
}

inline QByteArray gif(const GifShape &shape)
{
    int tableBits = 0;
    // A GIF table holds 2 << tableBits colours, so the count is rounded up to a power of two: 5
    // colours give tableBits 2 and a table of 8.
    while ((2 << tableBits) < shape.colours)
        ++tableBits;
    QByteArray bytes = "GIF89a" + le16(shape.screen.width()) + le16(shape.screen.height());
    bytes += char(shape.localTable ? 0 : 0x80 | tableBits);
    bytes += '\0';
    bytes += '\0';
    if (!shape.localTable)
        bytes += colourTable(2 << tableBits);
    // The length is given because the literal contains zero bytes, which would otherwise end it
    // early.
    if (shape.transparent >= 0)
        bytes += QByteArray("\x21\xf9\x04\x01\x00\x00", 6) + char(shape.transparent) + '\0';
    bytes += ',' + le16(shape.frame.left()) + le16(shape.frame.top()) + le16(shape.frame.width())
             + le16(shape.frame.height());
    bytes += char((shape.localTable ? 0x80 | tableBits : 0) | (shape.interlaced ? 0x40 : 0));
    if (shape.localTable)
        bytes += colourTable(2 << tableBits);
    QList<int> rows;
    for (int y = 0; y < shape.frame.height(); ++y)
        rows.append(y);
    if (shape.interlaced) {
        rows.clear();
        // Rows are stored in four passes; a frame 10 high is written as 0, 8, 4, 2, 6, 1, 3, 5, 7,
        // 9. The indexes still come from the real y, so the decoded picture matches the plain one.
        for (const auto &[start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < shape.frame.height(); y += step)
                rows.append(y);
    }
    QList<int> indexes;
    for (const int y : rows)
        for (int x = 0; x < shape.frame.width(); ++x)
            indexes.append(patternIndex(x, y, shape.colours));
    // GIF allows no minimum code size below 2, even for a table of two colours.
    return bytes + gifCodes(indexes, std::max(2, tableBits + 1)) + ';';
}

// A BMP file: the file header, an information header of headerSize bytes, then what follows it
// (masks or colour table) and the pixels.
inline QByteArray bmp(int headerSize, int width, int height, int depth, int compression, const QByteArray &afterHeader,
                      const QByteArray &pixels, int colours = 0)
{
    QByteArray info = le32(quint32(headerSize));
    // The 12-byte header has 16-bit dimensions and no compression, size or colour count, so those
    // arguments are not written for it.
    if (headerSize == 12) {
        info += le16(width) + le16(height) + le16(1) + le16(depth);
    } else {
        info += le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(depth) + le32(quint32(compression))
                + le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(quint32(colours)) + le32(0);
        // The fields above take 40 bytes; longer headers get zeros for the rest.
        info += QByteArray(headerSize - info.size(), '\0');
    }
    // The pixels start after the 14-byte file header, the information header and the table: 14 +
    // 40 + 1024 = 1078 with 256 four-byte colours.
    const int offset = 14 + info.size() + int(afterHeader.size());
    return "BM" + le32(quint32(offset + pixels.size())) + le32(0) + le32(quint32(offset)) + info + afterHeader + pixels;
}

inline QByteArray bmpColourTable(int colours, bool core)
{
    QByteArray table;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = paletteColour(i);
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        // Entries take three bytes after a 12-byte header and four after the longer ones.
        if (!core)
            table += '\0';
    }
    return table;
}

// Uncompressed rows, bottom first, of indexes or of pixels packed as depth bits.
inline QByteArray bmpRows(int width, int height, int depth, const std::function<quint32(int, int)> &value)
{
    QByteArray rows;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits need 9 and take 12.
    const int rowBytes = (width * depth + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const quint32 v = value(x, y);
            if (depth < 8) {
                const int bit = x * depth;
                // The leftmost pixel takes the highest bits. At depth 4, x = 1 is shifted by 0
                // into the low half of byte 0. A value wider than depth would spill into its
                // neighbours.
                row[bit / 8] = char(uchar(row[bit / 8]) | uchar(v << (8 - depth - bit % 8)));
            } else {
                for (int b = 0; b < depth / 8; ++b)
                    row[x * depth / 8 + b] = char((v >> (8 * b)) & 255);
            }
        }
        rows += row;
    }
    return rows;
}

// Rows of 8 bits run-length encoded: runs of equal indexes, absolute runs, end of line and of file.
inline QByteArray bmpRuns8(int width, int height, int colours)
{
    QByteArray runs;
    for (int y = height - 1; y >= 0; --y) {
        int x = 0;
        while (x < width) {
            const int index = patternIndex(x, y, colours);
            int same = 1;
            while (x + same < width && same < 255 && patternIndex(x + same, y, colours) == index)
                ++same;
            // An absolute run needs at least three pixels, because counts 0 to 2 after a zero byte
            // are escape codes. One or two leftover pixels thus go out as an ordinary run, even of
            // length 1.
            if (same >= 2 || width - x < 3) {
                runs += char(same) + QByteArray(1, char(index));
                x += same;
                continue;
            }
            const int count = std::min(width - x, 6);
            runs += '\0' + QByteArray(1, char(count));
            for (int i = 0; i < count; ++i)
                runs += char(patternIndex(x + i, y, colours));
            // Absolute runs are padded to an even number of bytes; the padding is not part of the
            // count.
            if (count & 1)
                runs += '\0';
            x += count;
        }
        runs += QByteArray("\0\0", 2);
    }
    return runs + QByteArray("\0\1", 2);
}

// Rows of 4 bits run-length encoded, alternating index pairs.
inline QByteArray bmpRuns4(int width, int height, int colours)
{
    QByteArray runs;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; x += 2) {
            const int count = std::min(2, width - x);
            const int first = patternIndex(x, y, colours);
            const int second = count > 1 ? patternIndex(x + 1, y, colours) : 0;
            // The first pixel sits in the high four bits, so colours may not exceed 16. An odd
            // width ends in a run of one pixel.
            runs += char(count) + QByteArray(1, char(first << 4 | second));
        }
        runs += QByteArray("\0\0", 2);
    }
    return runs + QByteArray("\0\1", 2);
}

// A picture of the palette's pattern, or of noise that no encoder compresses much.
inline QImage patternImage(int width, int height, bool alpha, bool noise = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The fixed seed gives the same noise on every call.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = noise ? random.generate() : paletteColour(patternIndex(x, y, 256));
            // Alpha rises from 0 at the left but stays below 255: the last column of 64 gets 63 *
            // 255 / 64 = 251.
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha ? (x * 255 / width) : 255));
        }
    return image;
}

inline QByteArray webp(const QImage &image, bool lossless)
{
    // Format_ARGB32 lies in memory as B, G, R, A on a little-endian host, the order the encoder
    // calls expect.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    uint8_t *output = nullptr;
    const auto *pixels = argb.constBits();
    // The simple lossless call may still change the colour of fully transparent pixels, such as
    // column 0 of a patternImage() with alpha.
    const size_t size =
        lossless ? WebPEncodeLosslessBGRA(pixels, argb.width(), argb.height(), int(argb.bytesPerLine()), &output)
                 : WebPEncodeBGRA(pixels, argb.width(), argb.height(), int(argb.bytesPerLine()), 80, &output);
    const QByteArray bytes(reinterpret_cast<const char *>(output), qsizetype(size));
    // The encoder allocated the buffer, so it is released with libwebp's own function, after
    // QByteArray has copied it.
    WebPFree(output);
    return bytes;
}

} // namespace strangerpictures
