/*
 * Turns the bytes of a QuickTime or MP4 movie into a tree of atom objects and describes them for
 * the log. QTAtomContainer::read() walks its own bytes, has createAtom() pick a class for each
 * child type, hands the child its piece of the bytes and calls its read(), which recurses where
 * the child is a container. A compressed movie header is inflated on the way and replaces the
 * bytes of the container that held it. Beyond the header, typed atoms decode nothing in advance:
 * getters and describe() pick fields from fixed offsets when called.
 */
#include "skin/video/qtatom.h"

#include "skin/video/quicktimefile.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QtEndian>

#include <zlib.h>

#include <memory>

Q_LOGGING_CATEGORY(lcQuickTime, "rotavista.quicktime", QtInfoMsg)

namespace {

// One common type for the user data texts, so that findAtom() can look for them without knowing
// their last three characters.
constexpr FourCC kUserDataTextType = 0xA9000000u;

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The atom object for a child of the given type; null for the padding atoms that are skipped.
QTAtomData *createAtom(FourCC type)
{
    switch (type) {
    case fourCC("dinf"):
    case fourCC("edts"):
    case fourCC("gmhd"):
    case fourCC("mdia"):
    case fourCC("minf"):
    case fourCC("moov"):
    case fourCC("stbl"):
    case fourCC("tref"):
    case fourCC("udta"):
        return new QTAtomContainer;
    case fourCC("trak"):
        return new QTAtomTrackContainer;
    case fourCC("mvhd"):
        return new QTMovieHeaderAtom;
    case fourCC("tkhd"):
        return new QTTrackHeaderAtom;
    case fourCC("mdhd"):
        return new QTMediaHeaderAtom;
    case fourCC("hdlr"):
        return new QTHdlrAtom;
    case fourCC("vmhd"):
        return new QTVideoMediaInformationHeaderAtom;
    case fourCC("gmin"):
        return new QTBaseMediaInfoAtom;
    case fourCC("dref"):
        return new QTDataReferenceAtom;
    case fourCC("stsd"):
        return new QTSampleDescriptionAtom;
    case fourCC("stsz"):
        return new QTSampleSizeAtom;
    case fourCC("stts"):
        return new QTTimeSampleAtom;
    case fourCC("stsc"):
        return new QTSampleChunkAtom;
    case fourCC("stco"):
        return new QTChunkOffsetAtom;
    case fourCC("elst"):
        return new QTEditListAtom;
    case fourCC("load"):
        return new QTTrackLoadAtom;
    case fourCC("imgt"):
        return new QTImageTagRefAtom;
    case fourCC("hott"):
        return new QTHotspotRefAtom;
    case fourCC("pano"):
        return new QTPanoRefAtom;
    case fourCC("mdat"):
        return new QTMediaDataAtom;
    case fourCC("free"):
    case fourCC("skip"):
    case fourCC("wide"):
        return nullptr;
    default:
        break;
    }
    // The other three bytes vary, so these types cannot be cases of the switch: "©nam" is
    // 0xA96E616D, and its top byte is 0xA9.
    if ((type >> 24) == 0xA9)
        return new QTUserDataAtom;
    // Unknown types keep their bytes as plain data. "cmvd" comes this way too, and
    // inflateMovieHeader() reads it as QTAtomData.
    return new QTAtomData;
}

// Inflates a zlib stream into at most limit bytes; a null array when the stream is broken,
// incomplete or would grow past the limit.
QByteArray inflateLimited(const char *input, qsizetype length, qsizetype limit)
{
    // Zeroed, because inflateInit() reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    // Releases zlib's state on every way out of the loop below.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
    stream.avail_in = uInt(length);
    QByteArray output;
    constexpr qsizetype kChunk = 64 * 1024;
    for (;;) {
        if (output.size() >= limit)
            return QByteArray();
        // The last chunk is cut to what the limit leaves: with a limit of 100000 the chunks are
        // 65536 and then 34464 bytes.
        const qsizetype chunk = qMin(kChunk, limit - output.size());
        const qsizetype start = output.size();
        output.resize(start + chunk);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + start);
        stream.avail_out = uInt(chunk);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Drops the part of the chunk that inflate() left unfilled, so the next pass appends right
        // after the real output.
        output.resize(start + chunk - qsizetype(stream.avail_out));
        if (result == Z_STREAM_END)
            return output;
        // Out of input before the stream's end, or a corrupt stream.
        if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
            return QByteArray();
    }
}

} // namespace

// Takes the bytes from the top down, each as one Latin-1 character: 0x6D6F6F76 gives "moov".
QString fourCCText(FourCC type)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar(char16_t((type >> shift) & 0xFF));
    return text;
}

// ---- QTAtom

void QTAtom::setSize(qint64 size)
{
    m_size = size;
}

void QTAtom::readFrom(const QuickTimeFile &, qint64) {}

QString QTAtom::describe() const
{
    return fourCCText(type());
}

int QTAtom::depth() const
{
    int depth = 0;
    for (const QTAtom *atom = m_parent; atom; atom = atom->parent())
        ++depth;
    return depth;
}

// ---- QTAtomData

void QTAtomData::setSize(qint64 size)
{
    // Bytes already there stay, added ones are zero, and a negative size empties the data.
    m_data.resize(qMax<qint64>(0, size), '\0');
}

void QTAtomData::readFrom(const QuickTimeFile &file, qint64 offset)
{
    const QByteArray &bytes = file.data();
    // A negative offset takes the whole file as the content of an atom without a header of its
    // own. The offset is passed on, because QTAtomContainer::read() uses it to place the first
    // child.
    if (offset < 0) {
        m_data = bytes;
        read(offset);
        return;
    }
    if (offset >= bytes.size()) {
        // Reading from empty data sets size and type to zero, so nothing from an earlier read
        // remains.
        m_data.clear();
        read(0);
        return;
    }
    // 0 stands for the rest of the bytes; a size past the end gets the bytes that are there.
    const qint64 remaining = bytes.size() - offset;
    quint32 declared = 0;
    if (remaining >= 4)
        declared = qFromBigEndian<quint32>(bytes.constData() + offset);
    // A declared 1 means that a 64-bit size follows; it takes the rest of the bytes as 0 does.
    // With 100 bytes left, a declared 40 gives 40 and a declared 400 gives 100.
    const qint64 length = declared <= 1 ? remaining : qMin<qint64>(declared, remaining);
    m_data = bytes.mid(offset, length);
    read(0);
}

// Fills in the header fields from the data already set. Data too short for a header gives zeros
// through the checked readers. The size stored here is the declared one, while size() of a data
// atom reports the bytes it holds.
void QTAtomData::read(qint64 offset)
{
    m_size = readUInt32(offset);
    m_type = readUInt32(offset + 4);
    m_largeSize = m_size == 1;
    if (m_largeSize)
        m_size = readUInt64(offset + 8) & 0xFFFFFFFFu;
    // Spares building the text for each atom when debug output is off.
    if (lcQuickTime().isDebugEnabled()) {
        const QString indent = m_parent ? QString(2 * depth() + 2, QLatin1Char('-')) : QString();
        qCDebug(lcQuickTime).noquote()
            << indent + QStringLiteral("Tag: ofs %1 size %2 typ %3").arg(offset).arg(m_size).arg(fourCCText(m_type));
    }
}

bool QTAtomData::has(qint64 offset, qint64 count) const
{
    // The count is subtracted from the size instead of added to the offset, so a huge offset
    // cannot overflow. With 3 bytes and a count of 4 the bound is -1, which no valid offset meets.
    return offset >= 0 && offset <= m_data.size() - count;
}

quint8 QTAtomData::readUInt8(qint64 offset) const
{
    return has(offset, 1) ? quint8(m_data.at(offset)) : 0;
}

quint16 QTAtomData::readUInt16(qint64 offset) const
{
    return has(offset, 2) ? qFromBigEndian<quint16>(m_data.constData() + offset) : 0;
}

quint32 QTAtomData::readUInt24(qint64 offset) const
{
    // The high byte is joined to the 16 bits after it: 0x01 and 0x0203 give 0x010203.
    return has(offset, 3) ? (quint32(readUInt8(offset)) << 16) | readUInt16(offset + 1) : 0;
}

quint32 QTAtomData::readUInt32(qint64 offset) const
{
    return has(offset, 4) ? qFromBigEndian<quint32>(m_data.constData() + offset) : 0;
}

quint64 QTAtomData::readUInt48(qint64 offset) const
{
    return has(offset, 6) ? (quint64(readUInt16(offset)) << 32) | readUInt32(offset + 2) : 0;
}

quint64 QTAtomData::readUInt64(qint64 offset) const
{
    return has(offset, 8) ? qFromBigEndian<quint64>(m_data.constData() + offset) : 0;
}

float QTAtomData::readFixed(qint64 offset) const
{
    if (!has(offset, 4))
        return 0;
    // Only the upper half carries the sign; the lower half is a fraction that is added. 0x01408000
    // gives 320 + 0.5 = 320.5, and 0xFFFF8000 gives -1 + 0.5 = -0.5.
    return float(qint16(readUInt16(offset))) + float(readUInt16(offset + 2)) / 65536.0f;
}

QString QTAtomData::readPascalString(qint64 offset) const
{
    if (!has(offset, 1))
        return QString();
    const qint64 length = qMin<qint64>(readUInt8(offset), m_data.size() - offset - 1);
    return QString::fromLatin1(m_data.constData() + offset + 1, length);
}

// ---- QTAtomContainer

QTAtomContainer::~QTAtomContainer()
{
    qDeleteAll(m_children);
}

QString QTAtomContainer::describe() const
{
    return fourCCText(type());
}

QTAtom *QTAtomContainer::findAtom(FourCC wanted, bool recursive) const
{
    if (type() == wanted)
        return const_cast<QTAtomContainer *>(this);
    for (QTAtom *child : m_children) {
        if (child->type() == wanted)
            return child;
        if (recursive) {
            if (const auto *container = dynamic_cast<const QTAtomContainer *>(child)) {
                if (QTAtom *found = container->findAtom(wanted, true))
                    return found;
            }
        }
    }
    return nullptr;
}

// Reads the header, then walks the atoms that follow it. Each one gets a copy of its own bytes, so
// offsets within a child start at its own header.
void QTAtomContainer::read(qint64 offset)
{
    // The root made from a whole file has no header to read; type 0 keeps it from matching a real
    // atom type in findAtom().
    if (offset < 0) {
        m_type = 0;
        m_size = m_data.size();
    } else {
        QTAtomData::read(offset);
    }
    // Deeper containers keep their bytes but are not parsed: no real movie nests this far.
    if (depth() >= kMaxAtomDepth)
        return;
    // The first child follows a header of 8 bytes, or 16 with a 64-bit size. A root read at -8
    // starts at -8 + 8 = 0.
    qint64 e = offset + (m_largeSize ? 16 : 8);
    bool inflated = false;
    while (e < m_data.size() - 8) {
        const quint32 declared = readUInt32(e);
        const FourCC t = readUInt32(e + 4);
        const qint64 remaining = m_data.size() - e;
        // A 64-bit size ends this container, as does a size too small for a header.
        if (declared == 1 || (declared != 0 && declared < 8))
            break;
        // A declared 0 reaches to the end of the container, which makes this child the last one.
        const qint64 n = declared == 0 ? remaining : qMin<qint64>(declared, remaining);
        if (t == fourCC("cmov")) {
            // At most one replacement per container: without the flag, inflated bytes holding
            // another "cmov" would start the process again.
            if (!inflated && m_mayInflate) {
                const QByteArray header = inflateMovieHeader(e, n);
                if (!header.isNull()) {
                    // The inflated bytes are a complete movie atom that takes this one's place.
                    m_data = header;
                    inflated = true;
                    // Named explicitly to refresh just the header fields; the virtual read() would
                    // enter this loop a second time.
                    QTAtomData::read(0);
                    // The walk starts over at the first child of the new bytes, and the loop
                    // condition follows their new size.
                    e = m_largeSize ? 16 : 8;
                    continue;
                }
            }
            // A compressed header that was not inflated is stepped over and leaves no child.
            e += n;
            continue;
        }
        qCDebug(lcQuickTime).noquote() << "Tag: next" << fourCCText(t);
        QTAtomData *child = createAtom(t);
        if (!child) {
            e += n;
            continue;
        }
        // The parent has to be set before read(): the depth limit, the shared inflation budget and
        // the log's indent are all found by climbing the parents.
        child->setParent(this);
        child->setData(m_data.mid(e, n));
        child->read(0);
        qCDebug(lcQuickTime).noquote() << "Data:" << child->describe();
        m_children.append(child);
        e += n;
    }
}

// Returns the inflated bytes of the "cmov" atom at offset, or a null array when there is no usable
// "cmvd" in it or the budget is spent.
QByteArray QTAtomContainer::inflateMovieHeader(qint64 offset, qint64 length)
{
    // The whole tree shares one budget of inflated bytes.
    QTAtomContainer *root = this;
    while (root->parent())
        root = root->parent();
    // If 3000000 bytes were inflated before, 8388608 - 3000000 = 5388608 remain for this header.
    const qsizetype budget = kMaxInflatedHeaderSize - root->m_inflatedTotal;
    if (budget <= 0)
        return QByteArray();
    // A temporary container, linked upwards for the depth limit but not listed among the children.
    // It deletes its own children at the end of this method, so the atom found below must not be
    // kept.
    QTAtomContainer compressed(this);
    compressed.m_mayInflate = false; // a compressed header inside a compressed header means nothing
    compressed.setData(m_data.mid(offset, length));
    compressed.read(0);
    const auto *cmvd = dynamic_cast<const QTAtomData *>(compressed.findAtom(fourCC("cmvd"), true));
    if (!cmvd)
        return QByteArray();
    // From byte 8: the 32-bit length of the inflated header, then a zlib stream.
    const QByteArray &bytes = cmvd->data();
    // 8 bytes of header and 4 of length come before the stream.
    if (bytes.size() < 12)
        return QByteArray();
    const QByteArray header = inflateLimited(bytes.constData() + 12, bytes.size() - 12, budget);
    root->m_inflatedTotal += header.size();
    // The length stated in the file is just logged; the limit on the output comes from the budget.
    if (!header.isNull())
        qCDebug(lcQuickTime) << "Header decompressed:" << cmvd->readUInt32(8) << "=" << header.size();
    return header;
}

// ---- typed atoms

QString QTMovieHeaderAtom::describe() const
{
    // Version at 8, flags at 9, timescale at 20 and duration at 24.
    return QStringLiteral("MovieHeader: V %1 flags %2 ts %3 dur %4")
        .arg(readUInt8(8))
        .arg(readUInt24(9))
        .arg(readUInt32(20))
        .arg(readUInt32(24));
}

bool QTTrackHeaderAtom::isComplete() const
{
    // The height is the last field needed and takes 4 bytes: 88 + 4 = 92 in version 0, 100 + 4 =
    // 104 in version 1.
    return m_data.size() >= (version() == 1 ? 104 : 92);
}

quint32 QTTrackHeaderAtom::trackId() const
{
    // Two times come before the id, each 4 bytes wider in version 1: 20 + 8 = 28.
    return readUInt32(version() == 1 ? 28 : 20);
}

quint64 QTTrackHeaderAtom::duration() const
{
    // Also moved by the two wider times: 28 + 8 = 36.
    return version() == 1 ? readUInt64(36) : readUInt32(28);
}

float QTTrackHeaderAtom::width() const
{
    // The duration is 4 bytes wider as well, so from here on the shift is 12: 84 + 12 = 96.
    return readFixed(version() == 1 ? 96 : 84);
}

float QTTrackHeaderAtom::height() const
{
    return readFixed(version() == 1 ? 100 : 88);
}

QString QTTrackHeaderAtom::describe() const
{
    return QStringLiteral("Track Id: %1 (%2,%3) duration %4")
        .arg(trackId())
        .arg(number(width()), number(height()))
        .arg(duration());
}

QString QTMediaHeaderAtom::describe() const
{
    // The text shows the duration at 24 before the timescale at 20.
    return QStringLiteral("ct:%1/%2 dur %3 timescale %4")
        .arg(readUInt32(12))
        .arg(readUInt32(16))
        .arg(readUInt32(24))
        .arg(readUInt32(20));
}

QString QTHdlrAtom::describe() const
{
    // The name follows the 12 bytes of header, version and flags and five 4-byte fields: 12 + 20 =
    // 32.
    return QStringLiteral("HDLR: %1/%2 (%3,%4) %5")
        .arg(fourCCText(readUInt32(12)), fourCCText(readUInt32(16)))
        .arg(readUInt32(24))
        .arg(readUInt32(28))
        .arg(readPascalString(32));
}

QString QTVideoMediaInformationHeaderAtom::describe() const
{
    // The colour is three 16-bit channels, read as one 48-bit number.
    return QStringLiteral("vmhd graphic-mode: %1 color %2").arg(readUInt16(12)).arg(readUInt48(14));
}

QString QTBaseMediaInfoAtom::describe() const
{
    return QStringLiteral("gmin graphic-mode: %1 color %2").arg(readUInt16(12)).arg(readUInt48(14));
}

void QTUserDataAtom::read(qint64 offset)
{
    // The base call stores the type found in the bytes, so the common type has to be set after it.
    QTAtomData::read(offset);
    m_type = kUserDataTextType;
}

QString QTUserDataAtom::describe() const
{
    // The text starts at 12, and its stated length is held to the bytes from there on: 50 in an
    // atom of 32 bytes becomes 20.
    const qint64 length = qBound<qint64>(0, readUInt16(8), m_data.size() - 12);
    return QStringLiteral("string: %1").arg(QString::fromLatin1(m_data.constData() + 12, length));
}

QString QTDataReferenceAtom::describe() const
{
    // Describes the first entry, which starts at 16 with its size, followed by its type at 20 and
    // its flags at 25.
    return QStringLiteral("count %1, %2,%3 size (%4)")
        .arg(readUInt32(12))
        .arg(fourCCText(readUInt32(20)))
        .arg(readUInt24(25))
        .arg(readUInt32(16));
}

QString QTTrackLoadAtom::describe() const
{
    return QStringLiteral("hints %1").arg(readUInt32(20));
}

QString QTSampleDescriptionAtom::describe() const
{
    // The first description starts at 16: size, format at 20, six reserved bytes, then the data
    // reference index at 30.
    return QStringLiteral("count %1 dref %2 format %3")
        .arg(readUInt32(12))
        .arg(readUInt16(30))
        .arg(fourCCText(readUInt32(20)));
}

QString QTSampleSizeAtom::describe() const
{
    // The sample size shared by all samples comes first in the atom, at 12, and the count after
    // it.
    return QStringLiteral("count %1, def: %2").arg(readUInt32(16)).arg(readUInt32(12));
}

QString QTCountAtom::describe() const
{
    return QStringLiteral("count %1").arg(readUInt32(12));
}

QString QTTrackRefAtom::describe() const
{
    // The track ids fill the atom after its header, 4 bytes each: 28 bytes hold (28 - 8) / 4 = 5.
    return QStringLiteral("count (%1) ref0: %2").arg(qMax<qint64>(0, (m_data.size() - 8) / 4)).arg(readUInt32(8));
}

QTTrackHeaderAtom *findTrackHeader(QTAtom *atom)
{
    if (!atom)
        return nullptr;
    // A header passed in directly is returned as it is, so callers may hand over a track or its
    // header.
    if (auto *header = dynamic_cast<QTTrackHeaderAtom *>(atom))
        return header;
    if (auto *container = dynamic_cast<QTAtomContainer *>(atom))
        return dynamic_cast<QTTrackHeaderAtom *>(container->findAtom(fourCC("tkhd"), true));
    return nullptr;
}
