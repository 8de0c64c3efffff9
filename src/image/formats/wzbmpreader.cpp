/*
 * Turns the bytes of a BMP file into a QImage within a job's budget. readBmpPicture runs the steps
 * in a fixed order: readHeader accepts or refuses the layout, readColours loads the table of the
 * low depths, and then readRuns or PlainRows fills the buffer. The later steps index without
 * checks of their own where readHeader has already limited depth, size and colour count, so a
 * looser check there must be matched further down. A refusal gives a null image and a reason,
 * while pixel data that ends early still gives a picture.
 */
#include "base/wzjobbudget.h"
#include "base/wzpictureclaims.h"
#include "image/formats/wzpicturebuffer.h"
#include "image/formats/wzstrangerpictures.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace {

QString bmpText(const char *text)
{
    return QCoreApplication::translate("WzBmpReader", text);
}

constexpr int FileHeaderBytes = 14;
enum Compression { Plain = 0, Runs8 = 1, Runs4 = 2, Fields = 3 };

// One channel of a pixel told by a mask of its bits, scaled to 8 bits.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    quint32 maximum = 0;

    static Channel of(quint32 mask)
    {
        // The zeros below the mask become the shift and what remains is the largest value of the
        // field: 0x03e0 gives shift 5 and maximum 31.
        Channel channel{mask, 0, 0};
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++channel.shift;
        }
        channel.maximum = mask;
        return channel;
    }
    // Examples: a field of 5 bits has maximum 31 and is multiplied by 256 / 32 = 8, so full
    // intensity is 248, not 255. One of 10 bits loses its lowest 2 bits.
    int value(quint32 pixel) const
    {
        if (!maximum)
            return 0;
        const quint32 raw = (pixel & mask) >> shift;
        // As Qt's handler scales: a field of fewer bits is shifted up, its low bits left 0.
        return maximum > 255 ? int(raw >> (std::bit_width(maximum) - 8)) : int(raw * (256 / (maximum + 1)));
    }
};

struct BmpHeader
{
    quint32 size = 0;
    qint64 width = 0;
    // Held without its sign, which bottomUp keeps.
    qint64 height = 0;
    bool bottomUp = true;
    int depth = 0;
    quint32 compression = 0;
    // 0 stands for as many colours as the depth can index.
    quint32 colours = 0;
    // Counted from the start of the file, not from the end of the header.
    qint64 pixelsAt = 0;
    std::array<Channel, 4> channels{}; // red, green, blue, alpha
};

// Fills header from the fixed offsets of the file; when it returns false, why is set and header
// may be half filled.
bool readHeader(QByteArrayView bmp, BmpHeader &header, QString &why)
{
    // The 4 bytes more are the header's own size, read next.
    if (!bmp.startsWith("BM") || bmp.size() < FileHeaderBytes + 4) {
        why = bmpText("it is no BMP picture");
        return false;
    }
    header.size = littleEndianAt(bmp, FileHeaderBytes, 4);
    const quint32 size = header.size;
    // With the whole header known to be there, the reads at fixed offsets below stay inside the
    // file.
    if ((size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
        || bmp.size() < FileHeaderBytes + qint64(size)) {
        why = bmpText("it has a header that is not read");
        return false;
    }
    // The header of 12 bytes keeps width and height in 16 bits, so its later fields stand at other
    // offsets and it has neither compression nor colour count.
    const bool core = size == 12;
    header.width = core ? qint64(qint16(littleEndianAt(bmp, 18, 2))) : qint64(qint32(littleEndianAt(bmp, 18, 4)));
    const qint64 height =
        core ? qint64(qint16(littleEndianAt(bmp, 20, 2))) : qint64(qint32(littleEndianAt(bmp, 22, 4)));
    // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart there; it
    // becomes 2147483648 and is refused below.
    header.height = height < 0 ? -height : height;
    header.bottomUp = height > 0;
    const quint32 planes = littleEndianAt(bmp, core ? 22 : 26, 2);
    header.depth = int(littleEndianAt(bmp, core ? 24 : 28, 2));
    header.compression = core ? quint32(Plain) : littleEndianAt(bmp, 30, 4);
    header.colours = core ? 0 : littleEndianAt(bmp, 46, 4);
    header.pixelsAt = littleEndianAt(bmp, 10, 4);
    // The limits below carry the rest of the code: the width times 32 bits still fits an int, 256
    // colours fill the table's array exactly, and runs must be bottom-up because readRuns writes
    // from the last row upwards.
    const int depth = header.depth;
    const quint32 compression = header.compression;
    // Its pixels are held as a budget allows; its rows as an int counts them.
    if (header.width <= 0 || header.height <= 0 || header.width > std::numeric_limits<qint32>::max() / 32
        || header.height > std::numeric_limits<qint32>::max() || planes != 1
        || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        || !(compression == Plain || (compression == Runs8 && depth == 8) || (compression == Runs4 && depth == 4)
             || (compression == Fields && (depth == 16 || depth == 32)))
        || ((compression == Runs4 || compression == Runs8) && !header.bottomUp) || header.colours > 256) {
        why = bmpText("it claims a size, depth or compression that is not read");
        return false;
    }
    // The masks: after a header of 40 bytes when its pixels are in fields, inside larger headers.
    std::array<quint32, 4> masks{};
    if (compression == Fields || size >= 52) {
        // Byte 54 serves both layouts: it follows a header of 40 bytes and lies inside the larger
        // ones.
        const qsizetype at = FileHeaderBytes + 40;
        // A header of 40 bytes only proves 54 bytes present, so the three masks need a check of
        // their own.
        if (bmp.size() < at + 12) {
            why = bmpText("it ends inside its header");
            return false;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = littleEndianAt(bmp, at + 4 * i, 4);
        if (size >= 56 && bmp.size() >= at + 16)
            masks[3] = littleEndianAt(bmp, at + 12, 4);
    }
    // Masks read above count only for pixels in fields. The others get 5 bits a channel at depth
    // 16 and 8 bits otherwise, with no alpha.
    if (compression != Fields) {
        masks = depth == 16 ? std::array<quint32, 4>{0x7c00, 0x03e0, 0x001f, 0}
                            : std::array<quint32, 4>{0xff0000, 0x00ff00, 0x0000ff, 0};
    }
    for (int i = 0; i < 4; ++i)
        header.channels[i] = Channel::of(masks[i]);
    return true;
}

// The colour table that follows the header: three bytes an entry after a header of 12 bytes, four
// after the others.
bool readColours(QByteArrayView bmp, const BmpHeader &header, std::array<QRgb, 256> &table, int &count)
{
    if (header.depth > 8) {
        count = 0;
        return true;
    }
    // Without a count of its own, a picture of depth 4 has 1 << 4 = 16 entries.
    count = header.colours ? int(header.colours) : 1 << header.depth;
    const int entry = header.size == 12 ? 3 : 4;
    const qsizetype at = FileHeaderBytes + (header.compression == Fields ? 52 : header.size);
    // 256 entries of 4 bytes after a header of 40 bytes need 54 + 1024 = 1078 bytes.
    if (bmp.size() < at + qint64(count) * entry)
        return false;
    for (int i = 0; i < count; ++i) {
        const qsizetype colour = at + qsizetype(i) * entry;
        // Entries are stored blue, green, red; a fourth byte is ignored and the colour is opaque.
        table[i] = qRgb(uchar(bmp.at(colour + 2)), uchar(bmp.at(colour + 1)), uchar(bmp.at(colour)));
    }
    return true;
}

// Rows of pixels stored as they are, of any depth.
class PlainRows
{
public:
    // Header and table are kept by reference, so both must outlive this object.
    PlainRows(const BmpHeader &header, const std::array<QRgb, 256> &table, int count, bool alpha)
        : m_header(header)
        , m_table(table)
        , m_count(count)
        , m_alpha(alpha)
    {
    }

    // The row must hold all its bytes and out must have room for the whole width; neither is
    // checked here.
    void read(QByteArrayView row, QRgb *out) const
    {
        const int depth = m_header.depth;
        for (qint64 x = 0; x < m_header.width; ++x) {
            if (depth <= 8) {
                const qint64 bit = x * depth;
                // The leftmost pixel sits in the highest bits: at depth 4, x = 0 shifts the byte
                // by 4 and x = 1 by 0.
                const int index = (uchar(row.at(bit / 8)) >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                out[x] = index < m_count ? m_table[index] : qRgb(0, 0, 0);
                continue;
            }
            const int bytes = depth / 8;
            const quint32 pixel = littleEndianAt(row, x * bytes, bytes);
            const auto &channels = m_header.channels;
            out[x] = qRgba(channels[0].value(pixel), channels[1].value(pixel), channels[2].value(pixel),
                           m_alpha ? channels[3].value(pixel) : 255);
        }
    }

private:
    const BmpHeader &m_header;
    const std::array<QRgb, 256> &m_table;
    int m_count;
    bool m_alpha;
};

// Run-length encoded rows of 4 or 8 bits, as Qt's handler reads them: a run beyond its row cut at
// the row's end, a jump beyond the picture to its last column or row, and what no run covers left
// as the first colour.
bool readRuns(QByteArrayView runs, const BmpHeader &header, const std::array<QRgb, 256> &table, int count,
              WzPictureBuffer &pixels, WzJobBudget &budget)
{
    const bool four = header.depth == 4;
    const int width = int(header.width);
    const int height = int(header.height);
    // An index beyond the table shows black instead of reading an entry the file never gave.
    const auto colour = [&](int index) { return index < count ? table[index] : qRgb(0, 0, 0); };
    for (int y = 0; y < height; ++y)
        std::fill_n(pixels.row(y), width, colour(0));
    qsizetype at = 0;
    int x = 0;
    int y = 0;
    // Here y counts from the bottom, so y = 0 is the last row of the image. Pixels past the width
    // are dropped without moving x.
    const auto put = [&](int index) {
        if (x < width)
            pixels.row(height - 1 - y)[x++] = colour(index);
    };
    while (y < height && at + 1 < runs.size()) {
        const int first = uchar(runs.at(at));
        const int second = uchar(runs.at(at + 1));
        at += 2;
        if (first > 0) {
            // In 4 bits the two halves of the byte alternate: a count of 3 with 0x12 writes 1, 2,
            // 1.
            for (int i = 0; i < first; ++i)
                put(four ? (i % 2 ? second & 15 : second >> 4) : second);
            continue;
        }
        // After a zero, 0 ends the row, 1 ends the picture, 2 is a jump, and a larger number
        // counts pixels stored one by one.
        if (second == 0 || second == 1) {
            if (second == 1)
                break;
            x = 0;
            ++y;
            if (budget.isSpent())
                return false;
            continue;
        }
        if (second == 2) {
            if (at + 1 >= runs.size())
                break;
            // The clamp keeps y below the height, so a jump cannot end the loop; each one uses up
            // 4 bytes, so the data still runs out.
            x = std::min(x + uchar(runs.at(at)), width - 1);
            y = std::min(y + uchar(runs.at(at + 1)), height - 1);
            at += 2;
            continue;
        }
        // Five pixels of 4 bits take 3 bytes, and the padding below makes them 4.
        const qsizetype held = four ? (second + 1) / 2 : second;
        if (at + held > runs.size())
            break;
        for (int i = 0; i < second; ++i) {
            const int byte = uchar(runs.at(at + (four ? i / 2 : i)));
            put(four ? (i % 2 ? byte & 15 : byte >> 4) : byte);
        }
        // Each absolute run takes whole 16-bit words.
        at += held + (held & 1);
    }
    return !budget.isSpent();
}

} // namespace

QImage readBmpPicture(QByteArrayView bmp, WzJobBudget &budget, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = budget.reason().isEmpty() ? why : budget.reason();
        return QImage();
    };
    BmpHeader header;
    QString why;
    if (!readHeader(bmp, header, why))
        return fail(why);
    std::array<QRgb, 256> table{};
    int count = 0;
    if (!readColours(bmp, header, table, count))
        return fail(bmpText("it ends inside its colour table"));
    // An offset equal to the size passes and leaves no pixel data; a larger one would break the
    // slice below.
    if (header.pixelsAt > bmp.size())
        return fail(bmpText("it claims its pixels beyond its end"));
    const bool alpha = header.compression == Fields && header.channels[3].mask != 0;
    WzPictureBuffer pixels(budget, int(header.width), int(header.height),
                           alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (pixels.image().isNull())
        return fail(bmpText("it needs more memory than there is"));
    const QByteArrayView data = bmp.sliced(header.pixelsAt);
    // readRuns returns false only for a spent budget, so no reason is passed and fail takes the
    // budget's.
    if (header.compression == Runs4 || header.compression == Runs8)
        return readRuns(data, header, table, count, pixels, budget) ? pixels.image() : fail(QString());
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which gives 12 bytes, 9 of them
    // used.
    const qint64 rowBytes = (header.width * header.depth + 31) / 32 * 4;
    const PlainRows rows(header, table, count, alpha);
    for (qint64 stored = 0; stored < header.height; ++stored) {
        if (budget.isSpent())
            return fail(QString());
        // Rows the file lacks stay as they were made, as the handler leaves them.
        if ((stored + 1) * rowBytes > data.size())
            break;
        // In a bottom-up file the first stored row is the last of the image.
        const int y = int(header.bottomUp ? header.height - 1 - stored : stored);
        rows.read(data.sliced(stored * rowBytes, rowBytes), pixels.row(y));
    }
    return pixels.image();
}
