/*
 * Reads TIFF directories from a QIODevice and patches their values in place, without moving a
 * byte. read() takes byte order and first offset from the header, readEntries() turns the 12-byte
 * records into a map keyed by tag, and each entry loads its value bytes during that walk. Entry
 * accessors decode these cached bytes; setters change them in memory, and write() then puts them
 * back at the same place through writeAt(). Entries hold a plain pointer to their directory for
 * byte order and device, so they must not outlive it. Sub-directories are new objects that share
 * the device, and with it one read position.
 */
#include "image/formats/wztiffifd.h"

#include "base/wzreaderkinds.h"
#include "image/wzimagelog.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Inclusive limit: a directory of exactly this many entries is still read, one more and it is
// refused whole.
constexpr int MaxEntries = 1000;
// Exclusive limit: an entry whose count reaches this value is dropped and ends the walk.
constexpr quint32 MaxCount = 100000;

void logInvalidFormat()
{
    qCDebug(lcImage, "Exif: Invalid format");
}

// Restores the device position when it goes out of scope, so that reading or patching one
// entry never disturbs the walk through the directory.
class DevicePositionGuard
{
public:
    // Takes the position at once, so create it before the first seek. The device must be non-null
    // and outlive the guard.
    explicit DevicePositionGuard(QIODevice *device)
        : m_device(device)
        , m_position(device->pos())
    {
    }
    ~DevicePositionGuard() { m_device->seek(m_position); }
    DevicePositionGuard(const DevicePositionGuard &) = delete;
    DevicePositionGuard &operator=(const DevicePositionGuard &) = delete;

private:
    QIODevice *m_device;
    qint64 m_position;
};

// Divides both parts by their greatest common divisor, so 50/100 and 1/2 compare equal.
WzRational reduced(WzRational r)
{
    const int n = r.first;
    const int d = r.second;
    if (n == 0 || std::abs(qint64(n)) == 1 || d == 1 || d == 0)
        return r;
    // Widened to 64 bits because the absolute value of the smallest int does not fit in an int.
    const qint64 divisor = std::gcd(std::abs(qint64(n)), qint64(d));
    return divisor > 1 ? WzRational(int(n / divisor), int(d / divisor)) : r;
}

} // namespace

bool rationalsDiffer(WzRational a, WzRational b)
{
    return reduced(a) != reduced(b);
}

// ---------------------------------------------------------------------------------------------
// WzTiffIFDEntry

int WzTiffIFDEntry::typeSize(int type)
{
    switch (type) {
    case Byte:
    case Ascii:
    case SByte:
    case Undefined:
        return 1;
    case Short:
    case SShort:
        return 2;
    case Long:
    case SLong:
    case Float:
        return 4;
    case Rational:
    case SRational:
    case Double:
        return 8;
    // Zero marks an unknown type: dataSize() becomes 0 and readEntries() ends its walk at such an
    // entry.
    default:
        return 0;
    }
}

// Values of up to 4 bytes sit in the value field itself, larger ones at the offset stored there.
// Two Shorts take 4 bytes and are inline; one Rational takes 8 and is not. dataPosition stays 0
// for inline values, which write() and makerNoteIfd() rely on.
void WzTiffIFDEntry::readData()
{
    dataPosition = 0;
    const quint64 size = dataSize();
    if (size <= 4) {
        data = valueField;
        return;
    }
    data.clear();
    QIODevice *device = m_ifd->device();
    if (!device)
        return;
    // readEntries() calls this in the middle of its walk and must find the device at the next
    // record afterwards.
    DevicePositionGuard guard(device);
    const qint64 offset = offsetValue();
    if (!m_ifd->seekDevice(offset))
        return;
    dataPosition = offset;
    if (size >= quint64(TiffValueBounds.maxBytes)) {
        qCDebug(lcImage, "EXIF: RLY? %llu", static_cast<unsigned long long>(size));
        return;
    }
    // Only what the device really holds is read; accessors check the length they need.
    const qint64 available = device->isSequential() ? qint64(size) : device->size() - offset;
    // A value cut off by the end of the device leaves data shorter than dataSize(). Three
    // rationals starting 10 bytes before the end give 10 bytes, and hasThreeRationals() then
    // refuses them.
    data = device->read(qMin<qint64>(qint64(size), available));
}

// Reads the first value from the value field, not from data. Signed types are not sign-extended:
// an SShort of -1 comes back as 65535. The field has 4 bytes because readEntries() pads it.
quint32 WzTiffIFDEntry::intValue() const
{
    const char *bytes = valueField.constData();
    switch (type) {
    case Byte:
    case SByte:
        return quint8(bytes[0]);
    case Short:
    case SShort:
        return m_ifd->toUInt16(bytes);
    default:
        return m_ifd->toUInt32(bytes);
    }
}

quint32 WzTiffIFDEntry::offsetValue() const
{
    return m_ifd->toUInt32(valueField.constData());
}

// The fallback 0/1 lets callers divide without a check. Both parts pass through int, so an
// unsigned part above 2147483647 comes out negative; the setters cast back and restore the same
// bits.
WzRational WzTiffIFDEntry::rational() const
{
    if (count == 0 || !isRationalType() || data.size() < 8) {
        logInvalidFormat();
        return {0, 1};
    }
    return {int(m_ifd->toUInt32(data.constData())), int(m_ifd->toUInt32(data.constData() + 4))};
}

QList<WzRational> WzTiffIFDEntry::rationals() const
{
    QList<WzRational> result;
    // All or nothing: if the device held fewer values than count claims, the list is empty rather
    // than short.
    if (!isRationalType() || quint64(data.size() / 8) != count) {
        logInvalidFormat();
        return result;
    }
    result.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char *bytes = data.constData() + i * 8;
        result.append({int(m_ifd->toUInt32(bytes)), int(m_ifd->toUInt32(bytes + 4))});
    }
    return result;
}

bool WzTiffIFDEntry::hasThreeRationals() const
{
    // Checks the bytes really read as well as the count, since callers index up to byte 23 without
    // further tests.
    return count == 3 && type == Rational && data.size() == 24;
}

// Adds degrees, minutes and seconds: 48/1, 51/1, 2960/100 gives 48 + 0.85 + 0.00822, about
// 48.8582. The result has no sign; signedDegrees() takes that from the reference entry.
double WzTiffIFDEntry::degrees() const
{
    if (!hasThreeRationals()) {
        logInvalidFormat();
        return 0;
    }
    static constexpr double scale[3] = {1.0, 60.0, 3600.0};
    double result = 0;
    for (int i = 0; i < 3; ++i) {
        const quint32 n = m_ifd->toUInt32(data.constData() + i * 8);
        const quint32 d = m_ifd->toUInt32(data.constData() + i * 8 + 4);
        // A part with a zero denominator counts as absent and adds nothing.
        if (d != 0)
            result += double(n) / double(d) / scale[i];
    }
    return result;
}

// Milliseconds since midnight: 12/1, 30/1, 1550/100 gives 43200000 + 1800000 + 15500 = 45015500.
// The -1 for bad data makes QTime invalid in gpsDateTime().
int WzTiffIFDEntry::timeOfDay() const
{
    if (!hasThreeRationals()) {
        logInvalidFormat();
        return -1;
    }
    static constexpr double msPerUnit[3] = {3600000.0, 60000.0, 1000.0};
    double t = 0;
    for (int i = 0; i < 3; ++i) {
        const quint32 n = m_ifd->toUInt32(data.constData() + i * 8);
        const quint32 d = m_ifd->toUInt32(data.constData() + i * 8 + 4);
        if (d != 0)
            t = std::trunc(double(n) * msPerUnit[i] / double(d) + t);
    }
    // The range is tested while still a double, because large numerators can give a sum that does
    // not fit in an int.
    return t >= 0 && t < 86400000.0 ? int(t) : -1;
}

// Encodes the value in the width of the entry's own type and leaves the remaining bytes of the
// field alone. As with the other value setters here, nothing reaches the device until write().
void WzTiffIFDEntry::setIntValue(quint32 value)
{
    valueField.resize(4);
    char *bytes = valueField.data();
    switch (type) {
    case Byte:
    case SByte:
        bytes[0] = char(value);
        break;
    case Short:
    case SShort:
        m_ifd->fromUInt16(quint16(value), bytes);
        break;
    default:
        m_ifd->fromUInt32(value, bytes);
        break;
    }
    data = valueField;
}

bool WzTiffIFDEntry::setRational(int numerator, int denominator)
{
    if (count != 1 || !isRationalType() || data.size() != 8) {
        logInvalidFormat();
        return false;
    }
    m_ifd->fromUInt32(quint32(numerator), data.data());
    m_ifd->fromUInt32(quint32(denominator), data.data() + 4);
    return true;
}

bool WzTiffIFDEntry::setRationals(const QList<WzRational> &values)
{
    if (!isRationalType() || quint64(data.size()) < quint64(count) * 8) {
        logInvalidFormat();
        return false;
    }
    // Surplus values are ignored, and with too few the remaining rationals keep their old
    // contents.
    const qsizetype n = qMin<qsizetype>(qsizetype(count), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        m_ifd->fromUInt32(quint32(values[i].first), data.data() + i * 8);
        m_ifd->fromUInt32(quint32(values[i].second), data.data() + i * 8 + 4);
    }
    return true;
}

bool WzTiffIFDEntry::setDegrees(double value)
{
    if (!hasThreeRationals()) {
        logInvalidFormat();
        return false;
    }
    const double v = std::abs(value);
    const double wholeDegrees = std::floor(v);
    const double f = (v - wholeDegrees) * 60;
    const double minutes = std::floor(f);
    const double hundredthSeconds = std::floor((f - minutes) * 60 * 100 + 0.5);
    const quint32 parts[6] = {quint32(wholeDegrees), 1, quint32(minutes), 1, quint32(hundredthSeconds), 100};
    for (int i = 0; i < 6; ++i)
        m_ifd->fromUInt32(parts[i], data.data() + i * 4);
    return true;
}

bool WzTiffIFDEntry::write()
{
    if (!m_ifd->isDeviceWritable()) {
        qCDebug(lcImage, "Can not write EXIF data");
        return false;
    }
    // The value field starts 8 bytes into the record, after tag (2), type (2) and count (4). Four
    // bytes are written whatever the value's size, so data must hold at least that many.
    if (dataSize() <= 4)
        return data.size() >= 4 && m_ifd->writeAt(qint64(entryPosition) + 8, data.left(4));
    // Data that could not be read has no place in the file to go back to.
    if (data.isEmpty() || dataPosition == 0)
        return false;
    // Writes as many bytes as data holds, so a setter must keep its length or it would overwrite
    // whatever follows the value.
    return m_ifd->writeAt(dataPosition, data);
}

// Changes the tag in the file first and in memory only if that worked. The directory's map keeps
// its old key, so entry() still finds this one under the number it was read with.
bool WzTiffIFDEntry::setTag(int newTag)
{
    if (!m_ifd->isDeviceWritable()) {
        qCDebug(lcImage, "Can not write EXIF data");
        return false;
    }
    QByteArray bytes(2, '\0');
    m_ifd->fromUInt16(quint16(newTag), bytes.data());
    if (!m_ifd->writeAt(entryPosition, bytes))
        return false;
    tag = quint16(newTag);
    return true;
}

// ---------------------------------------------------------------------------------------------
// WzTiffIFD

WzTiffIFD::WzTiffIFD(QIODevice *device)
    : m_device(device)
{
}

WzTiffIFD::~WzTiffIFD() = default;

// m_device is a non-owning QPointer, so m_ownedDevice is what keeps the buffer alive. The buffer
// is read-only, hence write() and setTag() fail on such a directory.
QSharedPointer<WzTiffIFD> WzTiffIFD::readFromBytes(const QByteArray &bytes)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto ifd = QSharedPointer<WzTiffIFD>::create(buffer.get());
    ifd->m_ownedDevice = buffer;
    return ifd->read() ? ifd : nullptr;
}

// Like the three helpers below, this cannot check a length: the caller must know that the bytes
// are there.
quint16 WzTiffIFD::toUInt16(const char *bytes) const
{
    return m_littleEndian ? qFromLittleEndian<quint16>(bytes) : qFromBigEndian<quint16>(bytes);
}

quint32 WzTiffIFD::toUInt32(const char *bytes) const
{
    return m_littleEndian ? qFromLittleEndian<quint32>(bytes) : qFromBigEndian<quint32>(bytes);
}

void WzTiffIFD::fromUInt16(quint16 value, char *bytes) const
{
    m_littleEndian ? qToLittleEndian(value, bytes) : qToBigEndian(value, bytes);
}

void WzTiffIFD::fromUInt32(quint32 value, char *bytes) const
{
    m_littleEndian ? qToLittleEndian(value, bytes) : qToBigEndian(value, bytes);
}

// A position equal to the size passes; a read there yields nothing, and readEntries() returns at
// once.
bool WzTiffIFD::seekDevice(qint64 position) const
{
    // A writable buffer grows when seeked past its end; an offset read from the file must
    // never make us allocate or write outside the bytes that are really there.
    if (!m_device || position < 0 || (!m_device->isSequential() && position > m_device->size()))
        return false;
    return m_device->seek(position);
}

// The whole range must fit: 8 bytes at position 96 of a 100-byte device are refused, not written
// in part. The device position is put back afterwards.
bool WzTiffIFD::writeAt(qint64 position, const QByteArray &bytes) const
{
    // Patching only ever overwrites bytes that are there: a cut-off entry must not make the
    // block grow.
    if (!m_device || m_device->isSequential() || position + bytes.size() > m_device->size())
        return false;
    DevicePositionGuard guard(m_device);
    return seekDevice(position) && m_device->write(bytes) == bytes.size();
}

bool WzTiffIFD::isDeviceWritable() const
{
    return m_device && m_device->isWritable();
}

// A failed read gives 65535, which fails the header check for 42, exceeds MaxEntries as an entry
// count and is an unknown type.
quint16 WzTiffIFD::readUInt16()
{
    char bytes[2];
    if (!m_device || m_device->read(bytes, 2) != 2)
        return std::numeric_limits<quint16>::max();
    return toUInt16(bytes);
}

// A failed read gives the largest value, which as a count is over MaxCount and so ends the walk.
quint32 WzTiffIFD::readUInt32()
{
    char bytes[4];
    if (!m_device || m_device->read(bytes, 4) != 4)
        return std::numeric_limits<quint32>::max();
    return toUInt32(bytes);
}

// Expects the device at the header. Offsets are used as absolute device positions, so the TIFF
// block must begin at position 0.
bool WzTiffIFD::read()
{
    if (!m_device)
        return false;
    const QByteArray order = m_device->read(2);
    if (order != "II" && order != "MM")
        return false;
    m_littleEndian = order == "II";
    if (readUInt16() != 42)
        return false;
    const quint32 offset = readUInt32();
    // The result speaks for the header only. With a bad offset or damaged directory it is still
    // true, and lookups find fewer entries or none.
    if (seekDevice(offset))
        readEntries();
    return true;
}

// Starts at the current device position. When it returns false midway, the entries stored so far
// stay usable.
bool WzTiffIFD::readEntries()
{
    // Reset first, so that a walk that breaks off leaves no next directory to follow.
    m_nextOffset = 0;
    if (!m_device || m_device->atEnd())
        return false;
    const quint16 entryCount = readUInt16();
    if (entryCount > MaxEntries) {
        qCDebug(lcImage, "EXIF IFD Entries: RLY? %d", int(entryCount));
        return false;
    }
    for (int i = 0; i < entryCount; ++i) {
        auto entry = std::make_unique<WzTiffIFDEntry>(this);
        // Taken before the fields are read, because setTag() and write() address the record from
        // its first byte.
        entry->entryPosition = quint32(m_device->pos());
        entry->tag = readUInt16();
        entry->type = readUInt16();
        entry->count = readUInt32();
        // Padding a short read to 4 bytes lets the decoders read the field without a length check.
        entry->valueField = m_device->read(4).leftJustified(4, '\0', true);
        entry->readData();
        if (entry->typeSize() == 0 || entry->count >= MaxCount)
            return false;
        // A repeated tag replaces the earlier entry. std::move is only a cast here; ownership
        // passes in the assignment, after entry->tag has been read.
        m_entries[entry->tag] = std::move(entry);
        // A block may end right after its last record, without a next offset. The entries are
        // kept, but the result is false.
        if (m_device->atEnd())
            return false;
    }
    m_nextOffset = readUInt32();
    return true;
}

// The map owns the entry, so the pointer is valid only as long as this directory lives. Null means
// the tag is absent.
WzTiffIFDEntry *WzTiffIFD::entry(int tag) const
{
    const auto it = m_entries.find(tag);
    return it == m_entries.end() ? nullptr : it->second.get();
}

// A sub-directory has no header of its own, so it inherits the byte order, and it shares ownership
// of the buffer. A bad position gives an empty directory, not null. The device position is left
// moved.
QSharedPointer<WzTiffIFD> WzTiffIFD::subIfdAt(qint64 position) const
{
    auto ifd = QSharedPointer<WzTiffIFD>::create(m_device.data());
    ifd->m_ownedDevice = m_ownedDevice;
    ifd->m_littleEndian = m_littleEndian;
    if (seekDevice(position))
        ifd->readEntries();
    return ifd;
}

// Null means the tag is missing; an offset that cannot be reached gives an empty directory
// instead.
QSharedPointer<WzTiffIFD> WzTiffIFD::subIfdOfTag(int tag) const
{
    const WzTiffIFDEntry *e = entry(tag);
    return e ? subIfdAt(e->offsetValue()) : nullptr;
}

QSharedPointer<WzTiffIFD> WzTiffIFD::exifIfd() const
{
    return subIfdOfTag(34665);
}

QSharedPointer<WzTiffIFD> WzTiffIFD::gpsIfd() const
{
    return subIfdOfTag(34853);
}

QSharedPointer<WzTiffIFD> WzTiffIFD::makerSubIfd() const
{
    return subIfdOfTag(16385);
}

QSharedPointer<WzTiffIFD> WzTiffIFD::makerNoteIfd() const
{
    // The maker note must open with a vendor name, a NUL and one more zero byte.
    const WzTiffIFDEntry *e = entry(37500);
    if (!e || e->dataPosition == 0)
        return nullptr;
    // n is the length of the name. The size test leaves room for the second zero and the start of
    // a directory.
    const qsizetype n = e->data.indexOf('\0');
    if (n <= 0 || n >= e->data.size() - 10 || e->data.at(n + 1) != '\0')
        return nullptr;
    // With a five-letter name the NUL is at index 5, the second zero at 6, byte 7 is skipped and
    // the directory starts at 8.
    return subIfdAt(e->dataPosition + n + 3);
}

QSharedPointer<WzTiffIFD> WzTiffIFD::nextIfd() const
{
    return m_nextOffset != 0 ? subIfdAt(m_nextOffset) : nullptr;
}

QString WzTiffIFD::stringValue(int tag) const
{
    const WzTiffIFDEntry *e = entry(tag);
    if (!e)
        return {};
    QByteArray bytes = e->data;
    bytes.replace('\0', QByteArray());
    // Texts are written as UTF-8; older files may hold Latin-1, which is seldom valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoder runs when its result is converted to QString here, so hasError() means something
    // only after this line. Being stateless, it reports a character cut off at the end as an error
    // too.
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Returns a null array when either entry is missing, but an empty non-null one when the offset
// lies outside the device.
QByteArray WzTiffIFD::thumbnailData() const
{
    const WzTiffIFDEntry *offset = entry(513);
    const WzTiffIFDEntry *length = entry(514);
    if (!offset || !length || !m_device)
        return {};
    DevicePositionGuard guard(m_device);
    const qint64 start = offset->intValue();
    if (!seekDevice(start))
        return QByteArray("");
    // Never more than the device holds, whatever the stored length says.
    const qint64 available = m_device->isSequential() ? qint64(length->intValue()) : m_device->size() - start;
    // With a stored length of 5000 at offset 100 of a 3000-byte device, 2900 bytes are read.
    return m_device->read(qMin<qint64>(length->intValue(), available));
}

// Text that does not match the pattern exactly, apart from outer spaces, gives an invalid
// QDateTime.
QDateTime WzTiffIFD::exifDateTime(int tag) const
{
    return QDateTime::fromString(stringValue(tag).trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

int WzTiffIFD::orientation() const
{
    const WzTiffIFDEntry *e = entry(274);
    return e ? int(e->intValue()) : -1;
}

int WzTiffIFD::colorSpace() const
{
    const WzTiffIFDEntry *e = entry(40961);
    return e ? int(e->intValue()) : 0;
}

QList<WzRational> WzTiffIFD::rationalsOf(int tag) const
{
    const WzTiffIFDEntry *e = entry(tag);
    return e ? e->rationals() : QList<WzRational>();
}

// Three cases to tell apart: a missing entry gives the absent value, a zero denominator gives NaN,
// and a malformed entry gives 0 through the fallback of rational().
double WzTiffIFD::rationalValue(int tag, double absent) const
{
    const WzTiffIFDEntry *e = entry(tag);
    if (!e)
        return absent;
    const WzRational r = e->rational();
    return r.second == 0 ? std::numeric_limits<double>::quiet_NaN() : double(r.first) / double(r.second);
}

double WzTiffIFD::poseHeading() const
{
    return rationalValue(4, 0);
}

double WzTiffIFD::gpsImgDirection() const
{
    return rationalValue(17, 0);
}

double WzTiffIFD::gpsAltitude() const
{
    const double altitude = rationalValue(6, -1000000);
    // Returns the marker for a missing altitude before the reference is looked at, which could
    // otherwise flip it to +1000000.
    if (!entry(6))
        return altitude;
    const WzTiffIFDEntry *ref = entry(5);
    // A reference of 1 means below sea level; the stored altitude itself carries no sign.
    return ref && ref->intValue() == 1 ? -altitude : altitude;
}

// Only the first byte of the reference is compared, and without a reference the value counts as
// positive. A missing value gives 0, the same as a real zero.
double WzTiffIFD::signedDegrees(int valueTag, int refTag, char negativeRef) const
{
    const WzTiffIFDEntry *value = entry(valueTag);
    if (!value)
        return 0;
    const WzTiffIFDEntry *ref = entry(refTag);
    const bool negative = ref && !ref->data.isEmpty() && ref->data.at(0) == negativeRef;
    return negative ? -value->degrees() : value->degrees();
}

QDateTime WzTiffIFD::gpsDateTime() const
{
    const WzTiffIFDEntry *time = entry(7);
    const WzTiffIFDEntry *date = entry(29);
    if (!time || !date)
        return {};
    // The date is NUL-terminated in the file; the terminator is not part of the text.
    QString text = QString::fromUtf8(date->data);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // Repairs years written without their century: "0024:05:01" becomes "2024:05:01".
    if (text.size() == 10 && text.startsWith(QLatin1String("00")))
        text[0] = QLatin1Char('2');
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy:MM:dd"));
    const QTime timeOfDay = QTime::fromMSecsSinceStartOfDay(time->timeOfDay());
    if (!day.isValid() || !timeOfDay.isValid())
        return {};
    return QDateTime(day, timeOfDay, Qt::UTC);
}

void WzTiffIFD::setStringValue(int tag, const QString &text)
{
    WzTiffIFDEntry *e = entry(tag);
    if (!e || e->data.isEmpty())
        return;
    // The entry keeps its size: longer texts are cut, shorter ones padded with NULs.
    const qsizetype n = e->data.size();
    QByteArray bytes = text.trimmed().toUtf8();
    // Keep room for the NUL, and never cut a character in half.
    if (bytes.size() > n - 1) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of a character. In a
        // 4-byte entry, "abé" takes 4 bytes, so cut starts at 3, on the second byte of "é", moves
        // to 2 and leaves "ab".
        qsizetype cut = n - 1;
        while (cut > 0 && (uchar(bytes[cut]) & 0xc0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    bytes = bytes.leftJustified(n, '\0');
    e->data = bytes;
    // Inline values exist twice, and intValue() reads the value field, so both copies must agree.
    if (e->dataSize() <= 4)
        e->valueField = e->data.leftJustified(4, '\0', true);
    e->write();
}

void WzTiffIFD::setExifDateTime(int tag, const QDateTime &value)
{
    WzTiffIFDEntry *e = entry(tag);
    if (!e || !value.isValid())
        return;
    const QByteArray text = value.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
    // The text has 19 characters, so only an entry of 20 bytes is patched; its last byte, the
    // terminator, stays untouched.
    if (text.size() + 1 != e->data.size())
        return;
    e->data.replace(0, text.size(), text);
    e->write();
}

// Each dimension is stored in the width its entry already has; a missing entry is skipped, not
// created.
void WzTiffIFD::setPixelSize(const QSize &size)
{
    const std::pair<int, int> dimensions[] = {{40962, size.width()}, {40963, size.height()}};
    for (const auto &[tag, value] : dimensions) {
        if (WzTiffIFDEntry *e = entry(tag)) {
            e->setIntValue(quint32(value));
            e->write();
        }
    }
}

// Splits the sign from the magnitude: -33.5 is stored as 33.5 degrees with the negative letter,
// and zero takes the positive one.
void WzTiffIFD::setSignedDegrees(int valueTag, int refTag, double degrees, const char *negativeRef,
                                 const char *positiveRef)
{
    WzTiffIFDEntry *value = entry(valueTag);
    if (!value)
        return;
    if (value->setDegrees(degrees))
        value->write();
    setStringValue(refTag, QString::fromLatin1(degrees < 0 ? negativeRef : positiveRef));
}

// Finds an entry disabled before this directory was read and gives it back its real number in the
// file. It stays in the map under disabledTag, so use the returned pointer instead of looking up
// tag again.
WzTiffIFDEntry *WzTiffIFD::entryOrRenumbered(int tag, int disabledTag)
{
    if (WzTiffIFDEntry *e = entry(tag))
        return e;
    WzTiffIFDEntry *disabled = entry(disabledTag);
    if (disabled)
        disabled->setTag(tag);
    return disabled;
}

void WzTiffIFD::setGpsAltitude(double metres)
{
    WzTiffIFDEntry *altitude = entryOrRenumbered(6, 4102);
    WzTiffIFDEntry *ref = entryOrRenumbered(5, 4101);
    if (!altitude)
        return;
    // Entries disabled by clearGpsAltitude may still be listed under their old numbers.
    if (altitude->tag != 6)
        altitude->setTag(6);
    // Stored in hundredths without a sign: -12.34 metres becomes 1234/100, with the reference set
    // to 1 below.
    if (altitude->setRational(qRound(std::abs(metres) * 100), 100))
        altitude->write();
    if (!ref)
        return;
    if (ref->tag != 5)
        ref->setTag(5);
    // The value is the first byte, but the field is filled to 4 because write() refuses inline
    // data that is shorter.
    ref->valueField = QByteArray(4, '\0');
    ref->valueField[0] = metres > 0 ? 0 : 1;
    ref->data = ref->valueField;
    ref->write();
}

void WzTiffIFD::clearGpsAltitude()
{
    // The entries stay in place under tag numbers that no reader looks at, so that a later
    // setGpsAltitude can bring them back.
    WzTiffIFDEntry *altitude = entry(6);
    if (!altitude)
        return;
    altitude->setTag(4102);
    if (WzTiffIFDEntry *ref = entry(5))
        ref->setTag(4101);
}

// Kept to hundredths of a degree: 271.5 is stored as 27150/100.
void WzTiffIFD::setGpsImgDirection(double degrees)
{
    WzTiffIFDEntry *e = entry(17);
    if (e && e->setRational(qRound(std::abs(degrees) * 100), 100))
        e->write();
}

void WzTiffIFD::setPoseAngles(const QList<WzRational> &angles)
{
    WzTiffIFDEntry *e = entry(3);
    if (e && e->setRationals(angles))
        e->write();
}

void WzTiffIFD::setPoseHeading(double value)
{
    WzTiffIFDEntry *e = entry(4);
    if (!e)
        return;
    // Keeps the precision the file already uses: 12.5 with a denominator of 10 is stored as
    // 125/10. For a malformed entry rational() yields 1 here, and setRational() then refuses the
    // change.
    const int denominator = e->rational().second;
    if (e->setRational(qRound(std::abs(value) * denominator), denominator))
        e->write();
}

// The new bytes must fit the old slot: longer data is cut, shorter data padded with zeros, which
// also overwrites what was left of the old thumbnail. The stored offset and length do not change.
void WzTiffIFD::setThumbnailData(const QByteArray &bytes)
{
    const WzTiffIFDEntry *offset = entry(513);
    const WzTiffIFDEntry *length = entry(514);
    if (!offset || !length || !isDeviceWritable())
        return;
    // The stored length may claim more than the block holds; writeAt refuses that.
    writeAt(offset->intValue(), bytes.leftJustified(length->intValue(), '\0', true));
}
