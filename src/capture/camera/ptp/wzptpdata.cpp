/*
 * Turns the bytes of PTP datasets into structs and values, and back. The reader walks a byte array
 * with one offset and a damage flag that stays set once a read fails, so a decoder can read a run
 * of fields and check the flag afterwards. Where a dataset carries its own data type code, value()
 * picks the matching read or write by it. The encoders write their fields in the order the
 * decoders expect, through a writer that appends to its own array and reports no errors.
 */
#include "capture/camera/ptp/wzptpdata.h"

#include "capture/camera/ptp/wzptpcodes.h"

#include <QtEndian>

#include <limits>

namespace {

// The longest text a count byte can describe, its terminating null excluded.
constexpr int kMaxStringLength = 254;
// The longest string takes 1 + 255 * 2 = 511 bytes, count byte and null included, so 512 covers
// it.
constexpr int kStringTypeSize = 512;
constexpr int kInt128Size = 16;

// Size of an integer type's value, 0 for anything else.
int integerSize(quint16 dataType)
{
    switch (dataType) {
    case WzPtp::TypeInt8:
    case WzPtp::TypeUInt8:
        return 1;
    case WzPtp::TypeInt16:
    case WzPtp::TypeUInt16:
        return 2;
    case WzPtp::TypeInt32:
    case WzPtp::TypeUInt32:
        return 4;
    case WzPtp::TypeInt64:
    case WzPtp::TypeUInt64:
        return 8;
    case WzPtp::TypeInt128:
    case WzPtp::TypeUInt128:
        return kInt128Size;
    // Strings and arrays end here too; callers take 0 to mean that there is no integer to read or
    // write.
    default:
        return 0;
    }
}

// The bits a number takes on the wire: negative numbers in two's complement.
quint64 valueBits(const QVariant &v)
{
    // Example: -2 becomes 0xFFFFFFFFFFFFFFFE, and its two lowest bytes, FE FF, are again -2 as a
    // 16-bit integer. A variant that does not convert to a number gives 0.
    bool ok = false;
    const qlonglong signedValue = v.toLongLong(&ok);
    if (ok && signedValue < 0)
        return quint64(signedValue);
    return v.toULongLong();
}

} // namespace

// Keeps a reference to the array, not a copy, so the array must outlive the reader. The offset is
// not checked here: one past the end makes the first read fail.
WzPtpDataReader::WzPtpDataReader(const QByteArray &data, int offset)
    : m_data(data)
    , m_offset(offset)
{
}

// The one place where integers leave the array, so its bounds check covers the strings and arrays
// built from them as well.
quint64 WzPtpDataReader::readLittleEndian(int bytes)
{
    if (m_offset < 0 || bytes > m_data.size() - m_offset) {
        m_damaged = true;
        // Moving to the end makes later reads fail too, instead of picking up bytes from the wrong
        // place. It also makes atEnd() true, so atEnd() alone does not prove a clean end.
        m_offset = int(m_data.size());
        // Two bytes give (1 << 16) - 1 = 0xFFFF. Eight need their own case because shifting a
        // 64-bit number by 64 is undefined.
        return bytes >= 8 ? std::numeric_limits<quint64>::max() : (quint64(1) << (8 * bytes)) - 1;
    }
    quint64 value = 0;
    // Goes from the last byte to the first, since the highest byte comes last: 34 12 gives 0x12,
    // then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(m_data[m_offset + i]);
    m_offset += bytes;
    return value;
}

quint8 WzPtpDataReader::u8()
{
    return quint8(readLittleEndian(1));
}

quint16 WzPtpDataReader::u16()
{
    return quint16(readLittleEndian(2));
}

quint32 WzPtpDataReader::u32()
{
    return quint32(readLittleEndian(4));
}

quint64 WzPtpDataReader::u64()
{
    return readLittleEndian(8);
}

QString WzPtpDataReader::string()
{
    const int count = u8();
    // A failed count reads as 255, a valid length, so only the flag tells the two apart.
    if (m_damaged)
        return {};
    QString text;
    for (int i = 0; i < count; ++i) {
        const quint16 character = u16();
        // The text read so far is still returned; the flag is what tells the caller to drop it.
        if (m_damaged)
            break;
        if (character != 0)
            text.append(QChar(character));
    }
    return text;
}

QList<quint16> WzPtpDataReader::u16Array()
{
    const quint32 count = u32();
    if (m_damaged)
        return {};
    // Checked before reserve(), so a false count cannot ask for gigabytes. Dividing the remaining
    // bytes avoids the overflow that count * 2 could cause: with 10 bytes left, 5 elements pass
    // and 6 are damage.
    if (count > quint32(m_data.size() - m_offset) / 2) {
        m_damaged = true;
        m_offset = int(m_data.size());
        return {};
    }
    QList<quint16> values;
    values.reserve(int(count));
    for (quint32 i = 0; i < count; ++i)
        values.append(u16());
    return values;
}

void WzPtpDataReader::skipArray(int elementSize)
{
    const quint32 count = u32();
    if (m_damaged)
        return;
    // The zero test must come first, as it guards the division. Past this check count *
    // elementSize fits in the remaining bytes, so the product below cannot overflow an int.
    if (elementSize == 0 || count > quint32(m_data.size() - m_offset) / quint32(elementSize)) {
        m_damaged = true;
        m_offset = int(m_data.size());
        return;
    }
    m_offset += int(count) * elementSize;
}

QVariant WzPtpDataReader::value(quint16 dataType)
{
    // The 8-bit and 16-bit types are widened to int. The inner cast sets the sign: byte 0xFE is -2
    // as TypeInt8 but 254 as TypeUInt8.
    switch (dataType) {
    case WzPtp::TypeInt8:
        return int(qint8(u8()));
    case WzPtp::TypeUInt8:
        return int(u8());
    case WzPtp::TypeInt16:
        return int(qint16(u16()));
    case WzPtp::TypeUInt16:
        return int(u16());
    case WzPtp::TypeInt32:
        return int(qint32(u32()));
    case WzPtp::TypeUInt32:
        return uint(u32());
    case WzPtp::TypeInt64:
        return qlonglong(u64());
    case WzPtp::TypeUInt64:
        return qulonglong(u64());
    case WzPtp::TypeInt128:
    case WzPtp::TypeUInt128: {
        // No setting of this program has such a type: the low half stands for the value.
        const quint64 low = u64();
        // Read just to move past the high half; without it the next field would start 8 bytes too
        // early.
        u64();
        return qulonglong(low);
    }
    case WzPtp::TypeString:
        return string();
    default:
        // For 0x4004 the flag is removed, leaving TypeUInt16 and 2 bytes per element. With an
        // unknown element type nothing is read and no damage is marked, so the offset stays where
        // it was.
        if ((dataType & WzPtp::TypeArrayFlag) && integerSize(dataType & ~WzPtp::TypeArrayFlag) > 0)
            skipArray(integerSize(dataType & ~WzPtp::TypeArrayFlag));
        return {};
    }
}

void WzPtpDataWriter::u8(quint8 v)
{
    m_data.append(char(v));
}

void WzPtpDataWriter::u16(quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    m_data.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void WzPtpDataWriter::u32(quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    m_data.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void WzPtpDataWriter::u64(quint64 v)
{
    const quint64 le = qToLittleEndian(v);
    m_data.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void WzPtpDataWriter::string(const QString &text)
{
    if (text.isEmpty()) {
        u8(0);
        return;
    }
    const QString cut = text.left(kMaxStringLength);
    // The count includes the null: 254 characters give 255, the most a byte holds.
    u8(quint8(cut.size() + 1));
    for (QChar c : cut)
        u16(c.unicode());
    u16(0);
}

void WzPtpDataWriter::u16Array(const QList<quint16> &values)
{
    u32(quint32(values.size()));
    for (quint16 v : values)
        u16(v);
}

void WzPtpDataWriter::value(quint16 dataType, const QVariant &v)
{
    if (dataType == WzPtp::TypeString) {
        string(v.toString());
        return;
    }
    const int size = integerSize(dataType);
    const quint64 bits = valueBits(v);
    // Lowest byte first: 300 as TypeUInt16 becomes 2C 01. The 128-bit types get zeros for their
    // upper 8 bytes, since a 64-bit number cannot be shifted that far.
    for (int i = 0; i < size; ++i)
        u8(i < 8 ? quint8(bits >> (8 * i)) : 0);
}

int ptpDataTypeSize(quint16 dataType)
{
    if (dataType == WzPtp::TypeString)
        return kStringTypeSize;
    return integerSize(dataType);
}

std::optional<WzPtpDeviceInfo> decodePtpDeviceInfo(const QByteArray &data)
{
    WzPtpDataReader reader(data);
    WzPtpDeviceInfo info;
    // Each read starts where the previous one stopped, so the order is the dataset's layout and a
    // field nobody uses must still be read.
    info.standardVersion = reader.u16();
    info.vendorExtensionId = reader.u32();
    info.vendorExtensionVersion = reader.u16();
    info.vendorExtensionDesc = reader.string();
    info.functionalMode = reader.u16();
    info.operations = reader.u16Array();
    info.events = reader.u16Array();
    info.properties = reader.u16Array();
    info.captureFormats = reader.u16Array();
    info.imageFormats = reader.u16Array();
    // Devices may end the dataset before the texts; a text cut in half is damage.
    for (const WzPtpDeviceInfoText &text : kPtpDeviceInfoTexts) {
        if (reader.isDamaged() || reader.atEnd())
            break;
        info.*text.field = reader.string();
    }
    // Catches damage in the fixed fields as well, where a failed read has left fill values such as
    // 0xFFFF in info.
    if (reader.isDamaged())
        return std::nullopt;
    return info;
}

std::optional<WzPtpPropertyDescription> decodePtpPropertyDescription(const QByteArray &data)
{
    WzPtpDataReader reader(data);
    WzPtpPropertyDescription description;
    description.code = reader.u16();
    description.dataType = reader.u16();
    if (reader.isDamaged())
        return std::nullopt;
    // A description may end at any field before its form: then it only says whether it is writable.
    if (reader.atEnd())
        return description;
    description.writable = reader.u8() != 0;
    if (reader.atEnd())
        return description;
    description.factoryDefault = reader.value(description.dataType);
    // A failed read also ends at the end of the data. Without the damage test, a value cut in half
    // would pass for a description that stops here.
    if (reader.atEnd() && !reader.isDamaged())
        return description;
    description.currentValue = reader.value(description.dataType);
    if (reader.atEnd() && !reader.isDamaged())
        return description;
    // If the current value was damaged, this reads 0xFF, which equals FormMissing; neither branch
    // runs and the check at the end rejects the data.
    description.formFlag = reader.u8();
    if (description.formFlag == WzPtpPropertyDescription::FormRange) {
        description.minimum = reader.value(description.dataType);
        description.maximum = reader.value(description.dataType);
        description.step = reader.value(description.dataType);
    } else if (description.formFlag == WzPtpPropertyDescription::FormEnumeration) {
        const quint16 count = reader.u16();
        for (int i = 0; i < count && !reader.isDamaged(); ++i) {
            // A list of values of a type that takes no bytes cannot be a real list.
            const int before = reader.offset();
            // An empty string still takes its count byte and so moves the offset, which lets lists
            // with empty texts through the test below.
            description.values.append(reader.value(description.dataType));
            if (reader.offset() == before)
                return std::nullopt;
        }
    }
    if (reader.isDamaged())
        return std::nullopt;
    return description;
}

namespace {
// Offsets in the ObjectInfo dataset.
constexpr int kObjectInfoCompressedSize = 8;
// Follows from the fields before it: 8 bytes up to the size, 4 for the size, 2 for the thumb
// format, 7 * 4 = 28, then 2 + 4 + 4, which makes 52.
constexpr int kObjectInfoFileName = 52;
} // namespace

std::optional<WzPtpObjectInfo> decodePtpObjectInfo(const QByteArray &data)
{
    WzPtpObjectInfo info;
    // Two readers jump straight to the wanted fields. Each has its own damage flag, so both must
    // be checked.
    WzPtpDataReader sizeReader(data, kObjectInfoCompressedSize);
    info.compressedSize = sizeReader.u32();
    WzPtpDataReader nameReader(data, kObjectInfoFileName);
    info.fileName = nameReader.string();
    if (sizeReader.isDamaged() || nameReader.isDamaged())
        return std::nullopt;
    return info;
}

namespace {
// A 2-byte code and a 4-byte parameter.
constexpr int kNikonEventSize = 6;
}

std::optional<QList<WzPtpEvent>> decodeNikonEvents(const QByteArray &data)
{
    WzPtpDataReader reader(data);
    const quint16 count = reader.u16();
    // Checks the whole list at once, so the reads in the loop cannot fail: 3 events need 18 bytes
    // after the count. A count of 0 gives an empty list, not a failure.
    if (reader.isDamaged() || data.size() - 2 < qsizetype(count) * kNikonEventSize)
        return std::nullopt;
    QList<WzPtpEvent> events;
    for (int i = 0; i < count; ++i) {
        WzPtpEvent event;
        event.code = reader.u16();
        event.parameters.append(reader.u32());
        events.append(event);
    }
    return events;
}

std::optional<QVariant> decodePtpValue(quint16 dataType, const QByteArray &data)
{
    WzPtpDataReader reader(data);
    const QVariant value = reader.value(dataType);
    // Array and undefined types come back as an invalid QVariant inside a filled optional; nullopt
    // stands for damage alone.
    if (reader.isDamaged())
        return std::nullopt;
    return value;
}

QByteArray encodePtpDeviceInfo(const WzPtpDeviceInfo &info)
{
    WzPtpDataWriter writer;
    writer.u16(info.standardVersion);
    writer.u32(info.vendorExtensionId);
    writer.u16(info.vendorExtensionVersion);
    writer.string(info.vendorExtensionDesc);
    writer.u16(info.functionalMode);
    writer.u16Array(info.operations);
    writer.u16Array(info.events);
    writer.u16Array(info.properties);
    writer.u16Array(info.captureFormats);
    writer.u16Array(info.imageFormats);
    // Empty texts are written too, as one 0 byte each, so the encoded dataset has its four texts
    // even if the decoded one ended earlier.
    for (const WzPtpDeviceInfoText &text : kPtpDeviceInfoTexts)
        writer.string(info.*text.field);
    return writer.data();
}

QByteArray encodePtpPropertyDescription(const WzPtpPropertyDescription &description)
{
    WzPtpDataWriter writer;
    writer.u16(description.code);
    writer.u16(description.dataType);
    writer.u8(description.writable ? 1 : 0);
    writer.value(description.dataType, description.factoryDefault);
    writer.value(description.dataType, description.currentValue);
    // Stopping before the form byte lets the decoder meet the end of the data here and keep
    // FormMissing. FormNone, in contrast, is written as a 0 byte.
    if (description.formFlag == WzPtpPropertyDescription::FormMissing)
        return writer.data();
    writer.u8(description.formFlag);
    if (description.formFlag == WzPtpPropertyDescription::FormRange) {
        writer.value(description.dataType, description.minimum);
        writer.value(description.dataType, description.maximum);
        writer.value(description.dataType, description.step);
    } else if (description.formFlag == WzPtpPropertyDescription::FormEnumeration) {
        // The count field has 16 bits, so the list must not exceed 65535 values.
        writer.u16(quint16(description.values.size()));
        for (const QVariant &v : description.values)
            writer.value(description.dataType, v);
    }
    return writer.data();
}

QByteArray encodePtpObjectInfo(const WzPtpObjectInfo &info)
{
    constexpr quint32 kFirstStore = 0x00010001;
    constexpr quint16 kExifJpeg = 0x3801;
    WzPtpDataWriter writer;
    writer.u32(kFirstStore);
    writer.u16(kExifJpeg);
    writer.u16(0); // protection status
    writer.u32(info.compressedSize);
    writer.u16(0); // thumb format
    // These zeros cannot be left out: decodePtpObjectInfo finds the file name by its fixed offset.
    for (int i = 0; i < 7; ++i)
        writer.u32(0); // thumb size and pixel sizes, image pixel sizes and bit depth, parent
    writer.u16(0);     // association type
    writer.u32(0);     // association description
    writer.u32(0);     // sequence number
    writer.string(info.fileName);
    writer.string(QString()); // capture date
    writer.string(QString()); // modification date
    writer.string(QString()); // keywords
    return writer.data();
}

QByteArray encodeNikonEvents(const QList<WzPtpEvent> &events)
{
    WzPtpDataWriter writer;
    writer.u16(quint16(events.size()));
    for (const WzPtpEvent &event : events) {
        writer.u16(event.code);
        // value(0) gives 0 for an event without parameters, and further parameters are not
        // written, so each entry keeps the 6 bytes the decoder counts on.
        writer.u32(event.parameters.value(0));
    }
    return writer.data();
}

QByteArray encodePtpValue(quint16 dataType, const QVariant &value)
{
    WzPtpDataWriter writer;
    writer.value(dataType, value);
    return writer.data();
}

QByteArray nikonLiveViewJpeg(const QByteArray &frame)
{
    constexpr int kSmallestFrame = 600;
    constexpr int kFallbackOffset = 64;
    // Also keeps the search below in bounds, as its furthest access is byte 513.
    if (frame.size() <= kSmallestFrame)
        return {};
    // FF D8 is the marker a JPEG starts with. The largest offset is tried first, so a match at 512
    // wins over one at 128.
    for (int offset : {512, 384, 256, 128}) {
        if (quint8(frame[offset]) == 0xFF && quint8(frame[offset + 1]) == 0xD8)
            return frame.mid(offset);
    }
    // No marker was found at the four offsets; the rest of the frame is returned unchecked, so a
    // result that is not empty need not start with a JPEG marker.
    return frame.mid(kFallbackOffset);
}
