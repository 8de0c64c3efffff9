#include "image/formats/wzpicturedigest.h"

#include "base/wzboundedreader.h"
#include "base/wzdigest.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Files are read in pieces of this size.
constexpr quint64 pictureChunkBytes = 1 << 20;

// The three digests that the parts of a file go into, in the order they are read.
struct PictureParts
{
    WzDigest::Stream picture;
    WzDigest::Stream tags;
    WzDigest::Stream trailing;

    WzPictureDigest result() { return {picture.result(), tags.result(), trailing.result()}; }
};

// Reads a file from its start in large pieces, within the bounds of its reading, and hands its
// bytes on to digests.
class PictureReader
{
public:
    explicit PictureReader(WzBoundedReader &in)
        : m_in(in)
    {
    }

    // The next byte; -1 at the end.
    int byte()
    {
        if (m_pos >= m_buffer.size() && !fill())
            return -1;
        return uchar(m_buffer.at(m_pos++));
    }

    // The next count bytes (fewer at the end).
    QByteArray bytes(qsizetype count)
    {
        QByteArray taken;
        while (taken.size() < count && (m_pos < m_buffer.size() || fill())) {
            const qsizetype n = std::min(count - taken.size(), m_buffer.size() - m_pos);
            taken.append(m_buffer.constData() + m_pos, n);
            m_pos += n;
        }
        return taken;
    }

    // Hands the next count bytes to hash (or passes over them without one); false when the file
    // ends first.
    bool take(quint64 count, WzDigest::Stream *hash)
    {
        while (count > 0) {
            if (m_pos >= m_buffer.size() && !fill())
                return false;
            const qsizetype n = qsizetype(std::min<quint64>(count, quint64(m_buffer.size() - m_pos)));
            if (hash)
                hash->add(QByteArrayView(m_buffer.constData() + m_pos, n));
            m_pos += n;
            count -= quint64(n);
        }
        return true;
    }

    // The rest of the file into hash; false when a bound of the reading stopped it first.
    bool takeRest(WzDigest::Stream &hash)
    {
        while (m_pos < m_buffer.size() || fill()) {
            hash.add(QByteArrayView(m_buffer.constData() + m_pos, m_buffer.size() - m_pos));
            m_pos = m_buffer.size();
        }
        return m_in.stop() == WzBoundedReader::Stop::None;
    }

    // The entropy-coded data of a JPEG scan, restart markers and stuffed bytes included, into
    // hash: the marker that ends it, or -1 when the file ends first.
    int takeScan(WzDigest::Stream &hash)
    {
        for (;;) {
            if (m_pos >= m_buffer.size() && !fill())
                return -1;
            const char *start = m_buffer.constData() + m_pos;
            const auto *mark = static_cast<const char *>(std::memchr(start, 0xff, size_t(m_buffer.size() - m_pos)));
            if (!mark) {
                hash.add(QByteArrayView(start, m_buffer.size() - m_pos));
                m_pos = m_buffer.size();
                continue;
            }
            hash.add(QByteArrayView(start, mark - start));
            m_pos += (mark - start) + 1;
            int next = byte();
            while (next == 0xff)
                next = byte();
            if (next < 0)
                return -1;
            if (next != 0x00 && (next < 0xd0 || next > 0xd7))
                return next;
            const char pair[2] = {char(0xff), char(next)};
            hash.add(QByteArrayView(pair, 2));
        }
    }

private:
    bool fill()
    {
        m_buffer = m_in.readUpTo(m_filePos, pictureChunkBytes);
        m_filePos += quint64(m_buffer.size());
        m_pos = 0;
        return !m_buffer.isEmpty();
    }

    WzBoundedReader &m_in;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint64 m_filePos = 0;
};

void addMarker(WzDigest::Stream &hash, int marker)
{
    const char bytes[2] = {char(0xff), char(marker)};
    hash.add(QByteArrayView(bytes, 2));
}

// The marker after a segment: 0xff (any number of fill bytes) and its code; -1 when something
// else stands there.
int nextMarker(PictureReader &in)
{
    int code = in.byte();
    if (code != 0xff)
        return -1;
    while (code == 0xff)
        code = in.byte();
    return code;
}

// Application segments and comments are tags; every other segment decodes the picture.
bool isJpegTag(int marker)
{
    return (marker >= 0xe0 && marker <= 0xef) || marker == 0xfe;
}

bool isStandaloneJpegMarker(int marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

WzPictureDigest jpegDigest(WzBoundedReader &file)
{
    PictureReader in(file);
    PictureParts parts;
    if (in.byte() != 0xff || in.byte() != 0xd8)
        return {};
    addMarker(parts.picture, 0xd8);
    int marker = nextMarker(in);
    for (;;) {
        if (marker < 0)
            return {};
        if (marker == 0xd9) {
            addMarker(parts.picture, marker);
            return in.takeRest(parts.trailing) ? parts.result() : WzPictureDigest();
        }
        if (isStandaloneJpegMarker(marker)) {
            addMarker(parts.picture, marker);
            marker = nextMarker(in);
            continue;
        }
        const QByteArray length = in.bytes(2);
        const int size = length.size() == 2 ? qFromBigEndian<quint16>(length.constData()) : 0;
        if (size < 2)
            return {};
        WzDigest::Stream &part = isJpegTag(marker) ? parts.tags : parts.picture;
        addMarker(part, marker);
        part.add(length);
        if (!in.take(quint64(size - 2), &part))
            return {};
        marker = marker == 0xda ? in.takeScan(parts.picture) : nextMarker(in);
    }
}

WzPictureDigest pngDigest(WzBoundedReader &file)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    PictureReader in(file);
    PictureParts parts;
    if (in.bytes(signature.size()) != signature)
        return {};
    parts.picture.add(signature);
    for (;;) {
        const QByteArray header = in.bytes(8);
        if (header.size() != 8)
            return {};
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        constexpr quint32 crcBytes = 4;
        if (type == "IDAT") {
            // Only the data: the same image split into other chunks is the same picture.
            if (!in.take(length, &parts.picture) || !in.take(crcBytes, nullptr))
                return {};
            continue;
        }
        const bool decodes = type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IEND";
        WzDigest::Stream &part = decodes ? parts.picture : parts.tags;
        part.add(decodes ? type : header);
        if (!in.take(length, &part) || !in.take(crcBytes, decodes ? nullptr : &part))
            return {};
        if (type == "IEND") {
            return in.takeRest(parts.trailing) ? parts.result() : WzPictureDigest();
        }
    }
}

// A big-endian number of size bytes from the reader into part; none when the file ends first.
std::optional<quint64> bigEndianNumber(PictureReader &in, int size, WzDigest::Stream &part)
{
    const QByteArray bytes = in.bytes(size);
    if (bytes.size() != size)
        return std::nullopt;
    part.add(bytes);
    quint64 value = 0;
    for (const char c : bytes)
        value = value << 8 | uchar(c);
    return value;
}

// Sums and products of a file's numbers, none where they wrap: such a file is not read.
std::optional<quint64> checkedProduct(std::optional<quint64> a, quint64 b)
{
    quint64 product = 0;
    if (!a || __builtin_mul_overflow(*a, b, &product))
        return std::nullopt;
    return product;
}

std::optional<quint64> checkedSum(std::optional<quint64> a, quint64 b)
{
    quint64 sum = 0;
    if (!a || __builtin_add_overflow(*a, b, &sum))
        return std::nullopt;
    return sum;
}

// Photoshop files: the header and the colour mode data, then the composite image; the image
// resources and the layers (which the reader does not show) count as tags.
WzPictureDigest photoshopDigest(WzBoundedReader &file)
{
    PictureReader in(file);
    PictureParts parts;
    const QByteArray header = in.bytes(26);
    if (header.size() != 26 || !header.startsWith("8BPS"))
        return {};
    parts.picture.add(header);
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    const int version = qFromBigEndian<quint16>(h + 4);
    const quint64 channels = qFromBigEndian<quint16>(h + 12);
    const quint64 height = qFromBigEndian<quint32>(h + 14);
    const quint64 width = qFromBigEndian<quint32>(h + 18);
    const quint64 depthBits = qFromBigEndian<quint16>(h + 22);
    if (version != 1 && version != 2)
        return {};
    const std::optional<quint64> colourMode = bigEndianNumber(in, 4, parts.picture);
    if (!colourMode || !in.take(*colourMode, &parts.picture))
        return {};
    const std::optional<quint64> resources = bigEndianNumber(in, 4, parts.tags);
    if (!resources || !in.take(*resources, &parts.tags))
        return {};
    const std::optional<quint64> layers = bigEndianNumber(in, version == 2 ? 8 : 4, parts.tags);
    if (!layers || !in.take(*layers, &parts.tags))
        return {};
    const std::optional<quint64> compression = bigEndianNumber(in, 2, parts.picture);
    if (!compression)
        return {};
    const quint64 rows = channels * height;
    if (*compression == 0) {
        const std::optional<quint64> rowBits = checkedSum(checkedProduct(width, depthBits), 7);
        const std::optional<quint64> bytes = rowBits ? checkedProduct(*rowBits / 8, rows) : std::nullopt;
        if (!bytes || !in.take(*bytes, &parts.picture))
            return {};
    } else if (*compression == 1) {
        std::optional<quint64> packed = 0;
        // Each row's count is read from the file: a claim of more rows than it holds ends there.
        for (quint64 row = 0; row < rows && packed; ++row) {
            const std::optional<quint64> count = bigEndianNumber(in, version == 2 ? 4 : 2, parts.picture);
            if (!count)
                return {};
            packed = checkedSum(packed, *count);
        }
        if (!packed || !in.take(*packed, &parts.picture))
            return {};
    } else {
        // Compressed to the end of the file: nothing after it can be told apart.
        if (!in.takeRest(parts.picture))
            return {};
    }
    return in.takeRest(parts.trailing) ? parts.result() : WzPictureDigest();
}

WzPictureDigest kroDigest(WzBoundedReader &file)
{
    constexpr int headerBytes = 20;
    PictureReader in(file);
    PictureParts parts;
    const QByteArray header = in.bytes(headerBytes);
    if (header.size() != headerBytes || !header.startsWith(QByteArray("KRO\x01", 4)))
        return {};
    parts.picture.add(header);
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    const quint64 pixels = quint64(qFromBigEndian<quint32>(h + 4)) * qFromBigEndian<quint32>(h + 8);
    const std::optional<quint64> pixelBytes =
        checkedProduct(checkedProduct(pixels, qFromBigEndian<quint32>(h + 12) / 8), qFromBigEndian<quint32>(h + 16));
    if (!pixelBytes || !in.take(*pixelBytes, &parts.picture))
        return {};
    return in.takeRest(parts.trailing) ? parts.result() : WzPictureDigest();
}

// The first image of a TIFF file: the tags that decode it and its strips or tiles, wherever in
// the file they lie. What else the file holds is not told apart. Tables are read a piece at a
// time, never held whole: a table's values may cost many times the bytes that hold them.
class TiffPicture
{
public:
    explicit TiffPicture(WzBoundedReader &file)
        : m_file(file)
    {
    }

    QByteArray digest()
    {
        const QByteArray header = m_file.readUpTo(0, 16);
        if (header.size() < 8 || (!header.startsWith("II") && !header.startsWith("MM")))
            return {};
        m_bigEndian = header.startsWith("MM");
        const quint64 magic = number(header.constData() + 2, 2);
        if (magic == 43 && header.size() == 16)
            m_big = true;
        else if (magic != 42)
            return {};
        const quint64 directory = m_big ? number(header.constData() + 8, 8) : number(header.constData() + 4, 4);
        if (!readDirectory(directory))
            return {};
        WzDigest::Stream hash;
        // The tags that tell how the strips or tiles decode; their places in the file do not.
        static const QList<quint16> decoding{256, 257, 258, 259, 262, 266, 277, 278, 284, 317,
                                             320, 322, 323, 338, 339, 347, 529, 530, 531, 532};
        for (const quint16 tag : decoding) {
            const auto entry = m_entries.find(tag);
            if (entry == m_entries.end())
                continue;
            hash.add(QByteArrayView(reinterpret_cast<const char *>(&tag), sizeof tag));
            if (!hashNormalisedValues(entry->second, hash))
                return {};
        }
        const bool tiled = m_entries.count(324) != 0;
        Values offsets(*this, tiled ? 324 : 273);
        Values counts(*this, tiled ? 325 : 279);
        if (!offsets.isInteger() || !counts.isInteger() || offsets.count() != counts.count() || offsets.count() == 0)
            return {};
        // Strips that name the same bytes again cost reading again, within the file's budget.
        const auto add = [&hash](QByteArrayView piece) { hash.add(piece); };
        for (quint64 i = 0; i < offsets.count(); ++i) {
            // Empty strips read nothing: the time and the flag are looked at all the same.
            if (i % valuesBetweenLooks == 0 && !m_file.goesOn())
                return {};
            const std::optional<quint64> offset = offsets.next();
            const std::optional<quint64> count = counts.next();
            if (!offset || !count || !m_file.feed(*offset, *count, add))
                return {};
        }
        return hash.result();
    }

private:
    struct Entry
    {
        quint16 type = 0;
        quint64 count = 0;
        QByteArray field;
    };

    // One entry per tag number: a directory with more is no directory of an image.
    static constexpr quint64 mostEntries = 1 << 16;
    // Values are read in pieces of this size (a multiple of every value's size).
    static constexpr quint64 valuePieceBytes = 1 << 20;
    static constexpr quint64 valuesBetweenLooks = 4096;

    // The values of an entry as numbers, one after another, read a piece at a time.
    class Values
    {
    public:
        Values(TiffPicture &picture, quint16 tag)
            : m_picture(picture)
        {
            const auto entry = picture.m_entries.find(tag);
            if (entry != picture.m_entries.end() && TiffPicture::isInteger(entry->second.type)
                && picture.valuesHeld(entry->second))
                m_entry = &entry->second;
        }

        bool isInteger() const { return m_entry != nullptr; }
        quint64 count() const { return m_entry ? m_entry->count : 0; }

        // The next value; none past the last or when the file stops the reading.
        std::optional<quint64> next()
        {
            const int size = typeSize(m_entry->type);
            if (m_at >= m_piece.size()) {
                m_read += quint64(m_piece.size());
                m_at = 0;
                if (!m_picture.valuePiece(*m_entry, m_read, m_piece))
                    return std::nullopt;
            }
            const quint64 value = m_picture.number(m_piece.constData() + m_at, size);
            m_at += size;
            return value;
        }

    private:
        TiffPicture &m_picture;
        const Entry *m_entry = nullptr;
        QByteArray m_piece;
        qsizetype m_at = 0;
        quint64 m_read = 0;
    };

    static int typeSize(quint16 type)
    {
        switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 0;
        }
    }

    static bool isInteger(quint16 type)
    {
        return type == 1 || type == 3 || type == 4 || type == 16 || type == 13 || type == 18;
    }

    quint64 number(const char *bytes, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            const int at = m_bigEndian ? i : size - 1 - i;
            value = value << 8 | uchar(bytes[at]);
        }
        return value;
    }

    bool readDirectory(quint64 position)
    {
        const int countBytes = m_big ? 8 : 2;
        const int entryBytes = m_big ? 20 : 12;
        const std::optional<QByteArray> count = m_file.read(position, quint64(countBytes));
        if (!count)
            return false;
        // The count is checked against the bytes after it before it is multiplied.
        const quint64 entries = number(count->constData(), countBytes);
        const quint64 tableStart = position + quint64(countBytes);
        if (entries == 0 || entries > mostEntries || !m_file.holds(tableStart, 0)
            || entries > (m_file.size() - tableStart) / quint64(entryBytes))
            return false;
        const std::optional<QByteArray> table = m_file.read(tableStart, entries * quint64(entryBytes));
        if (!table)
            return false;
        const int fieldBytes = m_big ? 8 : 4;
        for (quint64 i = 0; i < entries; ++i) {
            const char *e = table->constData() + i * quint64(entryBytes);
            Entry entry;
            entry.type = quint16(number(e + 2, 2));
            entry.count = m_big ? number(e + 4, 8) : number(e + 4, 4);
            entry.field = QByteArray(e + entryBytes - fieldBytes, fieldBytes);
            m_entries.emplace(quint16(number(e, 2)), entry);
        }
        return true;
    }

    // Whether the entry's values are all in the field itself or in the file where it points.
    bool valuesHeld(const Entry &entry) const
    {
        const int size = typeSize(entry.type);
        if (size == 0 || entry.count > m_file.size())
            return false;
        const quint64 bytes = entry.count * quint64(size);
        return bytes <= quint64(entry.field.size())
               || m_file.holds(number(entry.field.constData(), int(entry.field.size())), bytes);
    }

    // The piece of an entry's value bytes from the byte from on; false at their end or when the file
    // stops the reading.
    bool valuePiece(const Entry &entry, quint64 from, QByteArray &piece)
    {
        const quint64 bytes = entry.count * quint64(typeSize(entry.type));
        if (from >= bytes)
            return false;
        if (bytes <= quint64(entry.field.size())) {
            piece = entry.field.left(qsizetype(bytes));
            return true;
        }
        const quint64 start = number(entry.field.constData(), int(entry.field.size()));
        const std::optional<QByteArray> read = m_file.read(start + from, std::min(valuePieceBytes, bytes - from));
        if (!read)
            return false;
        piece = *read;
        return true;
    }

    // The values into hash as numbers in one byte order, whatever the file's order and integer
    // width, a piece at a time.
    bool hashNormalisedValues(const Entry &entry, WzDigest::Stream &hash)
    {
        if (!valuesHeld(entry))
            return false;
        const int size = typeSize(entry.type);
        // Rationals are two numbers of four bytes; bytes and text stay as they are.
        const int unit = entry.type == 5 || entry.type == 10 ? 4 : size;
        const int width = isInteger(entry.type) ? 8 : unit;
        QByteArray piece;
        QByteArray values;
        for (quint64 from = 0; valuePiece(entry, from, piece); from += quint64(piece.size())) {
            if (unit == 1) {
                hash.add(piece);
                continue;
            }
            values.resize(0);
            for (qsizetype at = 0; at + unit <= piece.size(); at += unit) {
                const quint64 value = qToLittleEndian(number(piece.constData() + at, unit));
                values.append(reinterpret_cast<const char *>(&value), width);
            }
            hash.add(values);
        }
        return m_file.stop() == WzBoundedReader::Stop::None;
    }

    WzBoundedReader &m_file;
    bool m_bigEndian = false;
    bool m_big = false;
    std::map<quint16, Entry> m_entries;
};

// The format the file's first bytes show, whatever its name says.
enum class PictureFormat { Unknown, Jpeg, Png, Photoshop, Kro, Tiff };

PictureFormat formatOf(const QByteArray &head)
{
    if (head.startsWith("\xff\xd8"))
        return PictureFormat::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (head.startsWith("8BPS"))
        return PictureFormat::Photoshop;
    if (head.startsWith(QByteArray("KRO\x01", 4)))
        return PictureFormat::Kro;
    for (const char *tiff : {"II*\0", "MM\0*", "II+\0", "MM\0+"}) {
        if (head.startsWith(QByteArray(tiff, 4)))
            return PictureFormat::Tiff;
    }
    return PictureFormat::Unknown;
}

} // namespace

WzPictureDigest WzPictureDigest::of(QIODevice &file)
{
    return of(file, WzReadBounds());
}

WzPictureDigest WzPictureDigest::of(QIODevice &file, const WzReadBounds &bounds)
{
    if (!file.isOpen())
        return {};
    WzBoundedReader in(file, bounds);
    switch (formatOf(in.readUpTo(0, 8))) {
    case PictureFormat::Jpeg:
        return jpegDigest(in);
    case PictureFormat::Png:
        return pngDigest(in);
    case PictureFormat::Photoshop:
        return photoshopDigest(in);
    case PictureFormat::Kro:
        return kroDigest(in);
    case PictureFormat::Tiff:
        return {TiffPicture(in).digest(), {}, {}};
    case PictureFormat::Unknown:
        break;
    }
    return {};
}
