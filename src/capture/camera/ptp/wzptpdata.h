#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// Reading and writing PTP data: little-endian integers, strings of a count byte and 16-bit
// characters, arrays of a 32-bit count and their elements, and values by PTP data type.
//
// Every read is bounds-checked. A read that runs past the end yields all bits set (0xFF, 0xFFFF,
// ...) as the protocol's own tools expect, and marks the data damaged; the dataset decoders
// below reject damaged data as a whole, so a short or hostile reply never becomes a value.
class WzPtpDataReader
{
public:
    explicit WzPtpDataReader(const QByteArray &data, int offset = 0);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();
    // A count byte N (terminating null included) and N 16-bit characters; nulls are skipped.
    QString string();
    // A 32-bit count and that many 16-bit elements; a count larger than the data is damage.
    QList<quint16> u16Array();
    // A value of a PTP data type (wzptpcodes.h). Undefined types yield an invalid value and
    // read nothing; arrays are skipped whole and yield an invalid value.
    QVariant value(quint16 dataType);

    int offset() const { return m_offset; }
    bool atEnd() const { return m_offset >= m_data.size(); }
    bool isDamaged() const { return m_damaged; }

private:
    quint64 readLittleEndian(int bytes);
    void skipArray(int elementSize);

    const QByteArray &m_data;
    int m_offset;
    bool m_damaged = false;
};

class WzPtpDataWriter
{
public:
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    // A count byte, the characters and a null; the empty text is a single 0. Texts longer than
    // a count byte can describe are cut.
    void string(const QString &text);
    void u16Array(const QList<quint16> &values);
    // The value as the device expects it for its data type: integers little-endian in the type's
    // size (the number taken as an unsigned 64-bit value), strings as PTP strings, nothing for
    // undefined and array types.
    void value(quint16 dataType, const QVariant &v);
    void raw(const QByteArray &bytes) { m_data.append(bytes); }

    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

// Bytes a value of the data type takes: 1, 2, 4, 8 or 16 for the integers, 512 for strings (an
// upper bound), 0 for anything else.
int ptpDataTypeSize(quint16 dataType);

struct WzPtpDeviceInfo
{
    quint16 standardVersion = 0;
    quint32 vendorExtensionId = 0;
    quint16 vendorExtensionVersion = 0;
    QString vendorExtensionDesc;
    quint16 functionalMode = 0;
    QList<quint16> operations;
    QList<quint16> events;
    QList<quint16> properties;
    QList<quint16> captureFormats;
    QList<quint16> imageFormats;
    // Left empty when the dataset ends before them.
    QString manufacturer;
    QString model;
    QString deviceVersion;
    QString serialNumber;
};

// The texts the DeviceInfo dataset ends with, in their order there: what the camera says of
// itself, kept and shown as written.
struct WzPtpDeviceInfoText
{
    const char *name;
    QString WzPtpDeviceInfo::*field;
};
inline constexpr std::array<WzPtpDeviceInfoText, 4> kPtpDeviceInfoTexts{{
    {"Manufacturer", &WzPtpDeviceInfo::manufacturer},
    {"Model", &WzPtpDeviceInfo::model},
    {"DeviceVersion", &WzPtpDeviceInfo::deviceVersion},
    {"SerialNumber", &WzPtpDeviceInfo::serialNumber},
}};

struct WzPtpPropertyDescription
{
    enum Form : quint8 { FormNone = 0, FormRange = 1, FormEnumeration = 2, FormMissing = 255 };

    quint16 code = 0;
    quint16 dataType = 0;
    // A missing GetSet byte counts as writable.
    bool writable = true;
    QVariant factoryDefault;
    QVariant currentValue;
    // FormMissing when the description ends before it; then only writable counts.
    quint8 formFlag = FormMissing;
    QVariant minimum;
    QVariant maximum;
    QVariant step;
    QList<QVariant> values;
};

struct WzPtpObjectInfo
{
    quint32 compressedSize = 0;
    QString fileName;
};

// One event: from the interrupt pipe (up to three parameters) or from Nikon's event list (one).
struct WzPtpEvent
{
    quint16 code = 0;
    QList<quint32> parameters;
    friend bool operator==(const WzPtpEvent &, const WzPtpEvent &) = default;
};

// The decoders yield nothing for damaged data.
std::optional<WzPtpDeviceInfo> decodePtpDeviceInfo(const QByteArray &data);
std::optional<WzPtpPropertyDescription> decodePtpPropertyDescription(const QByteArray &data);
std::optional<WzPtpObjectInfo> decodePtpObjectInfo(const QByteArray &data);
std::optional<QList<WzPtpEvent>> decodeNikonEvents(const QByteArray &data);
// The value of a GetDevicePropValue answer.
std::optional<QVariant> decodePtpValue(quint16 dataType, const QByteArray &data);

// Writers of the same datasets, for devices of our own (tests, fuzzing seeds).
QByteArray encodePtpDeviceInfo(const WzPtpDeviceInfo &info);
QByteArray encodePtpPropertyDescription(const WzPtpPropertyDescription &description);
QByteArray encodePtpObjectInfo(const WzPtpObjectInfo &info);
QByteArray encodeNikonEvents(const QList<WzPtpEvent> &events);
QByteArray encodePtpValue(quint16 dataType, const QVariant &value);

// The JPEG image inside a Nikon live-view frame (which starts with a header of the camera's own):
// empty for a frame of 600 bytes or fewer.
QByteArray nikonLiveViewJpeg(const QByteArray &frame);
