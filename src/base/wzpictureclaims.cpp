/*
 * Measures a GIF, WebP, BMP or JPEG picture from its headers alone, without decoding a pixel, and
 * refuses it with a translated reason when those sizes exceed maxPixels or do not fit the bytes.
 * pictureClaims picks a reader by the first bytes; that reader checks the full signature, then
 * walks the blocks, chunks or markers. Each step first tests that the bytes it needs are there,
 * since the number readers do not check bounds themselves. An accepted picture comes back as a
 * copy of its bytes with its size; the views used on the way point into the caller's bytes. The
 * functions share no state, so they can be called in any order.
 */
#include "base/wzpictureclaims.h"

#include <QCoreApplication>
#include <QList>

#include <limits>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("WzPictureClaims", text);
}

WzPictureClaims refused(const QString &reason)
{
    // The empty first member is what isRefused() tests, so a refusal must never carry bytes.
    return {{}, {}, reason};
}

QString claimed(const QString &what, qint64 width, qint64 height, qint64 maxPixels)
{
    return tr("%1 claims %2 × %3 pixels, more than the %4 a picture may hold")
        .arg(what)
        .arg(width)
        .arg(height)
        .arg(maxPixels);
}

bool beyond(qint64 width, qint64 height, qint64 maxPixels)
{
    // The product needs 64 bits: a WebP canvas can reach 2^24 on each side, which makes 2^48, and
    // BMP sides just under 2^31 still stay below 2^62.
    return width * height > maxPixels;
}

quint32 big(QByteArrayView bytes, qsizetype at, int size)
{
    // Most significant byte first, as JPEG writes its numbers: 0x03 0x20 gives 800. The caller
    // must have checked that the bytes exist, and size may be at most 4.
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}

bool holds(QByteArrayView bytes, qsizetype at, qint64 size)
{
    // Subtracting at from the size, instead of adding size to at, keeps a huge claimed size from
    // overflowing. An at past the end makes the right side negative, which no accepted size can
    // satisfy.
    return at >= 0 && size >= 0 && size <= qint64(bytes.size()) - at;
}

// GIF

// The end of the data sub-blocks from at on (after their empty block); -1 when the bytes end first.
qsizetype afterSubBlocks(QByteArrayView gif, qsizetype at)
{
    while (at < gif.size()) {
        const int length = uchar(gif.at(at));
        ++at;
        if (length == 0)
            return at;
        // This may step past the end of the bytes; the loop condition then stops the walk and the
        // result is -1.
        at += length;
    }
    return -1;
}

qsizetype colourTableBytes(uchar flags)
{
    // The top bit says whether a table is present and the low three bits n give 2^(n+1) colours of
    // three bytes each: flags 0xf7 mean 256 colours, so 768 bytes.
    return flags & 0x80 ? 3 * (qsizetype(2) << (flags & 7)) : 0;
}

} // namespace

WzPictureClaims gifFirstFrame(QByteArrayView gif, qint64 maxPixels)
{
    // Six bytes of signature and seven of screen description. The size test below covers the fixed
    // reads up to byte 10.
    constexpr qsizetype ScreenEnd = 13;
    if (!(gif.startsWith("GIF87a") || gif.startsWith("GIF89a")) || gif.size() < ScreenEnd)
        return refused(tr("it is no GIF picture"));
    const qint64 width = littleEndianAt(gif, 6, 2);
    const qint64 height = littleEndianAt(gif, 8, 2);
    if (width == 0 || height == 0)
        return refused(tr("it claims an empty screen"));
    if (beyond(width, height, maxPixels))
        return refused(claimed(tr("its screen"), width, height, maxPixels));
    qsizetype at = ScreenEnd + colourTableBytes(uchar(gif.at(10)));
    if (at > gif.size())
        return refused(tr("it ends inside its colours"));
    // Starts as the signature, screen and shared colours; the first complete frame is appended
    // further down.
    QByteArray handed = gif.first(at).toByteArray();
    // The graphic control of the frame that follows it: its transparency.
    QByteArrayView control;
    int frames = 0;
    // 0x3b is the trailer that closes a GIF. A file without it is still read, up to where its
    // bytes end.
    while (at < gif.size() && gif.at(at) != 0x3b) {
        const char introducer = gif.at(at);
        // An extension: the introducer, a label byte, then sub-blocks, hence the start at at + 2.
        if (introducer == 0x21 && at + 1 < gif.size()) {
            const qsizetype end = afterSubBlocks(gif, at + 2);
            // A cut extension only ends the walk. With a frame already taken the picture is still
            // accepted; with none it is refused after the loop.
            if (end < 0)
                break;
            // Only the graphic control (0xf9) is kept, and a later one replaces an earlier one.
            // Other extensions, such as comments, are stepped over and so do not reach the handed
            // bytes.
            if (uchar(gif.at(at + 1)) == 0xf9)
                control = gif.sliced(at, end - at);
            at = end;
            continue;
        }
        if (introducer != 0x2c || !holds(gif, at, 10))
            break;
        ++frames;
        const qint64 left = littleEndianAt(gif, at + 1, 2);
        const qint64 top = littleEndianAt(gif, at + 3, 2);
        const qint64 frameWidth = littleEndianAt(gif, at + 5, 2);
        const qint64 frameHeight = littleEndianAt(gif, at + 7, 2);
        const QString frame = tr("its frame %1").arg(frames);
        // Later frames are measured too, although only the first is handed on: an oversized third
        // frame refuses the whole file.
        if (beyond(frameWidth, frameHeight, maxPixels))
            return refused(claimed(frame, frameWidth, frameHeight, maxPixels));
        if (left + frameWidth > width || top + frameHeight > height)
            return refused(tr("%1 claims %2 × %3 pixels at %4, %5, beyond its screen of %6 × %7")
                               .arg(frame)
                               .arg(frameWidth)
                               .arg(frameHeight)
                               .arg(left)
                               .arg(top)
                               .arg(width)
                               .arg(height));
        // The image descriptor takes ten bytes, its last one holding the flags of the frame's own
        // colour table, which follows directly.
        const qsizetype data = at + 10 + colourTableBytes(uchar(gif.at(at + 9)));
        // The code size, then the image's data.
        const qsizetype end = data < gif.size() ? afterSubBlocks(gif, data + 1) : -1;
        if (end < 0) {
            if (frames == 1)
                return refused(tr("it ends inside its first frame"));
            break;
        }
        // The slice runs from the image descriptor through the empty closing block, with the
        // frame's own colours inside it. The ';' is 0x3b, the trailer that makes the result a
        // complete file.
        if (frames == 1)
            handed += control.toByteArray() + gif.sliced(at, end - at).toByteArray() + ';';
        // A graphic control applies to one frame only, so it must not carry over to the next.
        control = {};
        at = end;
    }
    if (frames == 0)
        return refused(tr("it holds no frame"));
    // The size is that of the screen, which may be larger than the frame placed on it.
    return {handed, QSize(int(width), int(height)), {}};
}

namespace {

// WebP

// The size a VP8 or VP8L bitstream tells; invalid when it tells none.
QSize bitstreamSize(QByteArrayView type, QByteArrayView data)
{
    // A VP8 key frame has a three-byte tag, this start code, then two 16-bit numbers. Their top
    // two bits are a scaling hint, so the mask keeps the 14 bits of the size.
    if (type == "VP8 " && data.size() >= 10 && data.sliced(3, 3) == QByteArrayView("\x9d\x01\x2a", 3))
        return QSize(int(littleEndianAt(data, 6, 2) & 0x3fff), int(littleEndianAt(data, 8, 2) & 0x3fff));
    if (type == "VP8L" && data.size() >= 5 && uchar(data.at(0)) == 0x2f) {
        const quint32 bits = littleEndianAt(data, 1, 4);
        // VP8L packs both sides less one into 14 bits each, width lowest: bits of 0 mean 1 × 1,
        // and the largest side is 16384.
        return QSize(int(bits & 0x3fff) + 1, int(bits >> 14 & 0x3fff) + 1);
    }
    return {};
}

// One RIFF chunk as views into the picture's bytes, without its length field or padding; it is
// valid only while those bytes live.
struct WebpChunk
{
    QByteArrayView type;
    QByteArrayView data;
};

// The chunks from at to end, each within it; false when one claims more than there is.
bool webpChunks(QByteArrayView bytes, qsizetype at, qsizetype end, QList<WebpChunk> *chunks)
{
    while (at < end) {
        if (!holds(bytes, at, 8) || at + 8 > end)
            return false;
        const qint64 size = littleEndianAt(bytes, at + 4, 4);
        // Compared before the slice is taken, and against end instead of the file's size, so that
        // a chunk inside a frame cannot reach beyond that frame.
        if (size > qint64(end - at - 8))
            return false;
        chunks->append({bytes.sliced(at, 4), bytes.sliced(at + 8, qsizetype(size))});
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes. A
        // missing last padding byte leaves at one past end, which ends the loop normally.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return true;
}

// Why the bitstreams among the chunks claim other than size; empty when each tells it.
QString bitstreamsOtherThan(const QList<WebpChunk> &chunks, QSize size, const QString &what)
{
    bool found = false;
    for (const WebpChunk &chunk : chunks) {
        if (chunk.type != "VP8 " && chunk.type != "VP8L")
            continue;
        const QSize told = bitstreamSize(chunk.type, chunk.data);
        // A bitstream that cannot be read gives an invalid size. That never equals the expected
        // one, as both callers pass sides of at least 1.
        if (told != size)
            return tr("%1 holds a picture of %2 × %3 pixels, not %4 × %5")
                .arg(what)
                .arg(told.width())
                .arg(told.height())
                .arg(size.width())
                .arg(size.height());
        found = true;
    }
    // Finding no bitstream at all counts as a mismatch too; an empty string means that at least
    // one was found and all agreed.
    return found ? QString() : tr("%1 holds no picture").arg(what);
}

} // namespace

WzPictureClaims webpClaims(QByteArrayView webp, qint64 maxPixels)
{
    if (webp.size() < 12 || !webp.startsWith("RIFF") || webp.sliced(8, 4) != "WEBP")
        return refused(tr("it is no WebP picture"));
    // The RIFF length counts from byte 8, so the file ends at 8 plus that number. It is widened
    // first because the sum can exceed 32 bits.
    const qint64 riffEnd = 8 + qint64(littleEndianAt(webp, 4, 4));
    if (riffEnd > webp.size() || riffEnd < 12)
        return refused(tr("it claims %1 bytes and holds %2").arg(riffEnd).arg(webp.size()));
    QList<WebpChunk> chunks;
    if (!webpChunks(webp, 12, qsizetype(riffEnd), &chunks) || chunks.isEmpty())
        return refused(tr("it holds a part that claims more bytes than there are"));
    const WebpChunk &first = chunks.first();
    // Bytes after the RIFF end are left out of what is handed on.
    const QByteArray handed = webp.first(qsizetype(riffEnd)).toByteArray();
    // Without the extended header the first chunk is itself the bitstream, and its size is the
    // picture's size.
    if (first.type != "VP8X") {
        const QSize size = bitstreamSize(first.type, first.data);
        // isValid() accepts a side of 0, which a VP8 header can state; isEmpty() catches it.
        if (!size.isValid() || size.isEmpty())
            return refused(tr("it holds no picture"));
        if (beyond(size.width(), size.height(), maxPixels))
            return refused(claimed(tr("it"), size.width(), size.height(), maxPixels));
        return {handed, size, {}};
    }
    if (first.data.size() < 10)
        return refused(tr("it holds no canvas"));
    // The canvas sides follow four bytes of flags and reserved space, as 24-bit numbers less one:
    // a stored 799 means 800.
    const qint64 width = qint64(littleEndianAt(first.data, 4, 3)) + 1;
    const qint64 height = qint64(littleEndianAt(first.data, 7, 3)) + 1;
    if (beyond(width, height, maxPixels))
        return refused(claimed(tr("its canvas"), width, height, maxPixels));
    const QSize canvas{int(width), int(height)};
    int frames = 0;
    for (const WebpChunk &chunk : std::as_const(chunks)) {
        if (chunk.type != "ANMF")
            continue;
        ++frames;
        const QString frame = tr("its frame %1").arg(frames);
        if (chunk.data.size() < 16)
            return refused(tr("%1 is cut short").arg(frame));
        // Frame offsets are stored halved, so a stored 10 places the frame at 20.
        const qint64 left = 2 * qint64(littleEndianAt(chunk.data, 0, 3));
        const qint64 top = 2 * qint64(littleEndianAt(chunk.data, 3, 3));
        const qint64 frameWidth = qint64(littleEndianAt(chunk.data, 6, 3)) + 1;
        const qint64 frameHeight = qint64(littleEndianAt(chunk.data, 9, 3)) + 1;
        // A frame that fits the canvas needs no pixel test of its own, as the canvas has already
        // passed it.
        if (left + frameWidth > width || top + frameHeight > height)
            return refused(tr("%1 claims %2 × %3 pixels at %4, %5, beyond its canvas of %6 × %7")
                               .arg(frame)
                               .arg(frameWidth)
                               .arg(frameHeight)
                               .arg(left)
                               .arg(top)
                               .arg(width)
                               .arg(height));
        QList<WebpChunk> inside;
        // The frame's own chunks begin after its 16-byte header and are walked with the same rules
        // as the file's.
        if (!webpChunks(chunk.data, 16, chunk.data.size(), &inside))
            return refused(tr("%1 holds a part that claims more bytes than there are").arg(frame));
        const QString other = bitstreamsOtherThan(inside, QSize(int(frameWidth), int(frameHeight)), frame);
        if (!other.isEmpty())
            return refused(other);
    }
    // With no animation frames this is a still picture, and its bitstream lies among the top-level
    // chunks and must match the canvas.
    if (frames == 0) {
        const QString other = bitstreamsOtherThan(chunks, canvas, tr("it"));
        if (!other.isEmpty())
            return refused(other);
    }
    return {handed, canvas, {}};
}

WzPictureClaims bmpClaims(QByteArrayView bmp, qint64 maxPixels)
{
    constexpr qsizetype FileHeader = 14;
    // Twelve bytes past the file header cover the header size and every field of the 12-byte core
    // header; the longer headers are checked once their size is known.
    if (!bmp.startsWith("BM") || !holds(bmp, FileHeader, 12))
        return refused(tr("it is no BMP picture"));
    const quint32 headerSize = littleEndianAt(bmp, FileHeader, 4);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108
        && headerSize != 124)
        return refused(tr("it has a header of %1 bytes, which is not read").arg(headerSize));
    if (!holds(bmp, FileHeader, headerSize))
        return refused(tr("it ends inside its header"));
    const bool core = headerSize == 12;
    // The core header stores both sides as unsigned 16-bit numbers, the others as signed 32-bit
    // ones. A negative height there means that the rows run from top to bottom.
    const qint64 width = core ? qint64(littleEndianAt(bmp, 18, 2)) : qint64(qint32(littleEndianAt(bmp, 18, 4)));
    const qint64 signedHeight = core ? qint64(littleEndianAt(bmp, 20, 2)) : qint64(qint32(littleEndianAt(bmp, 22, 4)));
    const quint32 planes = littleEndianAt(bmp, core ? 22 : 26, 2);
    const quint32 depth = littleEndianAt(bmp, core ? 24 : 28, 2);
    const quint32 compression = core ? 0 : littleEndianAt(bmp, 30, 4);
    const quint32 colours = core ? 0 : littleEndianAt(bmp, 46, 4);
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight;
    // The lowest 32-bit height is refused because its positive counterpart, 2^31, does not fit the
    // int that QSize holds.
    if (width <= 0 || height == 0 || signedHeight == std::numeric_limits<qint32>::min())
        return refused(tr("it claims %1 × %2 pixels").arg(width).arg(signedHeight));
    if (beyond(width, height, maxPixels))
        return refused(claimed(tr("it"), width, height, maxPixels));
    if (planes != 1 || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return refused(tr("it claims %1 planes of %2 bits").arg(planes).arg(depth));
    // Compression 1 is run-length coding for 8 bits, 2 the same for 4 bits, and 3 colour masks for
    // 16 or 32 bits. Runs are accepted only with rows from bottom to top.
    const bool runs = compression == 1 || compression == 2;
    const bool fields = compression == 3;
    if ((compression == 1 && depth != 8) || (compression == 2 && depth != 4) || (fields && depth != 16 && depth != 32)
        || compression > 3 || (runs && signedHeight < 0))
        return refused(tr("it claims a compression (%1) of %2 bits that is not read").arg(compression).arg(depth));
    if (colours > 256)
        return refused(tr("it claims %1 colours").arg(colours));
    const qint64 offset = littleEndianAt(bmp, 10, 4);
    // Pixels may not start inside the headers. An offset equal to the file's size passes here, but
    // an uncompressed picture then fails the row test below.
    if (offset < FileHeader + qint64(headerSize) || offset > bmp.size())
        return refused(tr("it claims its pixels at byte %1 of %2").arg(offset).arg(bmp.size()));
    // Run-length rows are as long as their runs: their pixels are bounded above.
    const qint64 rowBytes = (width * depth + 31) / 32 * 4;
    if (!runs && rowBytes * height > bmp.size() - offset)
        return refused(tr("it claims %1 rows of %2 bytes and holds %3 bytes of pixels")
                           .arg(height)
                           .arg(rowBytes)
                           .arg(bmp.size() - offset));
    return {bmp.toByteArray(), QSize(int(width), int(height)), {}};
}

namespace {

bool isFrameMarker(uchar marker)
{
    // The range 0xc0 to 0xcf holds the frame headers, except for Huffman tables (0xc4), a reserved
    // marker (0xc8) and arithmetic coding settings (0xcc).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// The end of the coded data from at on: the first marker that is no restart.
qsizetype afterCodedData(QByteArrayView jpeg, qsizetype at)
{
    for (; at + 1 < jpeg.size(); ++at) {
        if (uchar(jpeg.at(at)) != 0xff)
            continue;
        const uchar next = uchar(jpeg.at(at + 1));
        // Within coded data 0xff 0x00 is an escaped 0xff, a further 0xff is filling, and 0xd0 to
        // 0xd7 are restarts; none of these ends the scan.
        if (next != 0 && next != 0xff && (next < 0xd0 || next > 0xd7))
            return at;
    }
    return jpeg.size();
}

} // namespace

WzPictureClaims jpegClaims(QByteArrayView jpeg, qint64 maxPixels)
{
    if (!jpeg.startsWith(QByteArrayView("\xff\xd8", 2)))
        return refused(tr("it is no JPEG picture"));
    QSize size;
    int scans = 0;
    // Each branch either moves at forward or leaves the loop, and the condition guarantees that
    // the marker byte after at can be read.
    for (qsizetype at = 2; holds(jpeg, at, 2);) {
        // Bytes between parts are passed over, as the decoder passes over them.
        if (uchar(jpeg.at(at)) != 0xff) {
            ++at;
            continue;
        }
        const uchar marker = uchar(jpeg.at(at + 1));
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0xd9)
            break;
        // These markers stand alone with no length field; reading one would take the following
        // bytes for a length.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        if (!holds(jpeg, at + 2, 2))
            break;
        const qsizetype length = qsizetype(big(jpeg, at + 2, 2));
        // The length counts its own two bytes, so less than 2 is impossible, and the next part
        // starts at at + 2 + length.
        if (length < 2 || !holds(jpeg, at + 2, length))
            return refused(tr("it holds a part that claims more bytes than there are"));
        if (isFrameMarker(marker) && !size.isValid()) {
            // Two bytes of length, one of precision, two each of height and width and one for the
            // component count make 8, so the read at at + 9 stays inside the part.
            if (length < 8)
                return refused(tr("it holds a frame cut short"));
            // JPEG writes the height before the width.
            const qint64 height = big(jpeg, at + 5, 2);
            const qint64 width = big(jpeg, at + 7, 2);
            const int components = uchar(jpeg.at(at + 9));
            if (width == 0 || height == 0)
                return refused(tr("it claims %1 × %2 pixels").arg(width).arg(height));
            if (beyond(width, height, maxPixels))
                return refused(claimed(tr("it"), width, height, maxPixels));
            if (components < 1 || components > 4)
                return refused(tr("it claims %1 components").arg(components));
            size = QSize(int(width), int(height));
        }
        at += 2 + length;
        if (marker == 0xda) {
            // Counted before the comparison, so scan 100 still passes and scan 101 refuses the
            // file.
            if (++scans > MaxJpegScans)
                return refused(tr("it holds more than %1 scans").arg(MaxJpegScans));
            // The length of a scan part covers only its header; the coded data after it has no
            // length and must be searched for the next marker.
            at = afterCodedData(jpeg, at);
        }
    }
    if (!size.isValid())
        return refused(tr("it holds no frame"));
    return {jpeg.toByteArray(), size, {}};
}

WzPictureClaims pictureClaims(QByteArrayView bytes, qint64 maxPixels)
{
    // These short prefixes only choose the reader, which then checks the rest: "GIF8" still has to
    // go on as 87a or 89a, and "RIFF" has to hold "WEBP".
    if (bytes.startsWith("GIF8"))
        return gifFirstFrame(bytes, maxPixels);
    if (bytes.startsWith("RIFF"))
        return webpClaims(bytes, maxPixels);
    if (bytes.startsWith("BM"))
        return bmpClaims(bytes, maxPixels);
    if (bytes.startsWith(QByteArrayView("\xff\xd8", 2)))
        return jpegClaims(bytes, maxPixels);
    return refused(tr("it is no picture of a format that can be read"));
}

quint32 littleEndianAt(QByteArrayView bytes, qsizetype at, int size)
{
    quint32 value = 0;
    // Runs from the last byte down, so the bytes 0x20 0x03 give 0x0320, which is 800. There is no
    // bounds check beyond the view's own, and size may be at most 4.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}
