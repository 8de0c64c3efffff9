/*
 * Trims and measures picture files from their bytes alone, decoding no pixels. For PNG it walks
 * the chunks after the signature and copies the listed ones unchanged, or reads the size at fixed
 * places in the header. For TIFF it first loads the first directory into a map by tag, then
 * compares the strip and tile tables' entry counts with what the image's measures call for.
 */
#include "base/wzpicturehandoff.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>

#include <array>
#include <utility>

namespace {

constexpr QByteArrayView Signature("\x89PNG\r\n\x1a\n", 8);
// Length and type before a chunk's data, its CRC after it.
constexpr qsizetype ChunkHead = 8;
constexpr qsizetype ChunkCrc = 4;
constexpr qsizetype HeaderData = 13;

constexpr std::array<QByteArrayView, 9> PictureChunks{"IHDR", "PLTE", "tRNS", "gAMA", "cHRM",
                                                      "sRGB", "iCCP", "IDAT", "IEND"};

bool tellsPicture(QByteArrayView type)
{
    for (const QByteArrayView kept : PictureChunks) {
        if (type == kept)
            return true;
    }
    return false;
}

} // namespace

QByteArray pngPictureChunks(QByteArrayView png)
{
    if (!png.startsWith(Signature))
        return {};
    QByteArray kept = Signature.toByteArray();
    bool profile = false;
    // Eight bytes are sure to follow the position here, so the length and type can be read. A file
    // without IEND still gives the chunks copied so far.
    for (qsizetype at = Signature.size(); at + ChunkHead <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.data() + at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        // Kept signed: with fewer than four bytes left for the CRC the difference below goes
        // negative, and even a chunk of length 0 ends the walk.
        const qsizetype rest = png.size() - at - ChunkHead;
        // A chunk that claims more than the file holds ends the file here.
        if (qint64(length) > qint64(rest) - ChunkCrc)
            break;
        const qsizetype whole = ChunkHead + qsizetype(length) + ChunkCrc;
        // One profile: a handler inflates each it finds.
        const bool second = type == "iCCP" && std::exchange(profile, true);
        if (tellsPicture(type) && !second)
            kept += png.sliced(at, whole);
        if (type == "IEND")
            break;
        at += whole;
    }
    return kept;
}

QSize pngAnnouncedSize(QByteArrayView png)
{
    // Signature, chunk head and header data make 8 + 8 + 13 = 29 bytes, which covers the reads of
    // the width at 16 and the height at 20.
    if (!png.startsWith(Signature) || png.size() < Signature.size() + ChunkHead + HeaderData
        || png.sliced(Signature.size() + 4, 4) != "IHDR"
        || qFromBigEndian<quint32>(png.data() + Signature.size()) != HeaderData)
        return {};
    const quint32 width = qFromBigEndian<quint32>(png.data() + Signature.size() + ChunkHead);
    const quint32 height = qFromBigEndian<quint32>(png.data() + Signature.size() + ChunkHead + 4);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return {};
    return QSize(int(width), int(height));
}

namespace {

// The first directory of a TIFF file, its entries by tag: their type, count and value field.
class TiffDirectory
{
public:
    explicit TiffDirectory(QByteArrayView tiff)
        : m_tiff(tiff)
    {
        if (tiff.size() < 8 || (!tiff.startsWith("II") && !tiff.startsWith("MM")))
            return;
        m_bigEndian = tiff.startsWith("MM");
        const quint64 magic = number(2, 2);
        m_big = magic == 43;
        if (!m_big && magic != 42)
            return;
        const quint64 at = m_big ? number(8, 8) : number(4, 4);
        const int countBytes = m_big ? 8 : 2;
        const int entryBytes = m_big ? 20 : 12;
        if (!holds(at, countBytes))
            return;
        const quint64 entries = number(at, countBytes);
        // Divides the bytes left, as multiplying a count taken from the file could wrap. In 200
        // bytes, a classic directory at 8 leaves 190, room for 15 entries; 16 leave it unread.
        if (entries > (quint64(tiff.size()) - at - quint64(countBytes)) / quint64(entryBytes))
            return;
        for (quint64 i = 0; i < entries; ++i) {
            const quint64 e = at + quint64(countBytes) + i * quint64(entryBytes);
            const int fieldBytes = m_big ? 8 : 4;
            // A tag that occurs twice keeps its last entry. The value field ends the entry: it
            // starts at 12 - 4 = 8 in a classic file, at 20 - 8 = 12 in a BigTIFF one.
            m_entries[quint16(number(e, 2))] = {quint16(number(e + 2, 2)), m_big ? number(e + 4, 8) : number(e + 4, 4),
                                                e + quint64(entryBytes - fieldBytes)};
        }
        m_read = true;
    }

    bool isRead() const { return m_read; }
    bool has(quint16 tag) const { return m_entries.count(tag) != 0; }
    // How many values an entry holds; 0 when there is none.
    quint64 count(quint16 tag) const
    {
        const auto entry = m_entries.find(tag);
        return entry == m_entries.end() ? 0 : entry->second.count;
    }
    // The one value of a short or long entry; the default when there is none.
    quint64 value(quint16 tag, quint64 otherwise) const
    {
        const auto entry = m_entries.find(tag);
        if (entry == m_entries.end() || entry->second.count != 1)
            return otherwise;
        // Short, long and BigTIFF's 8-byte integer; a short fills the first two bytes of its field
        // in either byte order.
        switch (entry->second.type) {
        case 3:
            return number(entry->second.field, 2);
        case 4:
            return number(entry->second.field, 4);
        case 16:
            return number(entry->second.field, 8);
        default:
            return otherwise;
        }
    }

private:
    struct Entry
    {
        quint16 type;
        quint64 count;
        quint64 field;
    };

    bool holds(quint64 at, quint64 bytes) const
    {
        return at <= quint64(m_tiff.size()) && bytes <= quint64(m_tiff.size()) - at;
    }

    // Gives 0 when the number would reach past the end. The bytes 01 00 are 256 in an MM file and
    // 1 in an II file, where they are taken last to first.
    quint64 number(quint64 at, int size) const
    {
        if (!holds(at, quint64(size)))
            return 0;
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | uchar(m_tiff.at(qsizetype(at) + (m_bigEndian ? i : size - 1 - i)));
        return value;
    }

    QByteArrayView m_tiff;
    bool m_bigEndian = false;
    bool m_big = false;
    bool m_read = false;
    std::map<quint16, Entry> m_entries;
};

quint64 parts(quint64 length, quint64 part)
{
    // Rounds up without a sum that could overflow: 1000 by 256 is 3 + 1 = 4. A missing tile size
    // arrives as 0 and gives 0.
    return part == 0 ? 0 : length / part + (length % part != 0);
}

} // namespace

bool tiffTablesExceedItsSize(QByteArrayView tiff)
{
    const TiffDirectory directory(tiff);
    if (!directory.isRead())
        return false;
    const quint64 width = directory.value(256, 0);
    const quint64 height = directory.value(257, 0);
    // Separate planes have a table of their own each.
    const quint64 planes = directory.value(284, 1) == 2 ? std::max<quint64>(directory.value(277, 1), 1) : 1;
    // Within these ranges height * planes stays below 2^48, so the product below cannot wrap.
    if (width > 0xffffffffu || height > 0xffffffffu || planes > 0xffff)
        return true;
    quint64 most = height * planes;
    // Either tile table switches the limit to tiles, for the strip tables too. An image of 1000 ×
    // 600 in tiles of 256 × 256 needs 4 * 3 = 12, or 36 in three separate planes.
    if (directory.has(324) || directory.has(325))
        most = parts(width, directory.value(322, 0)) * parts(height, directory.value(323, 0)) * planes;
    for (const quint16 table : {quint16(273), quint16(279), quint16(324), quint16(325)}) {
        if (directory.count(table) > most)
            return true;
    }
    return false;
}
