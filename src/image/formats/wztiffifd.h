#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <map>
#include <memory>

class QIODevice;
class WzTiffIFD;

// Numerator and denominator of a TIFF rational.
using WzRational = QPair<int, int>;

// Tells whether two rationals differ once both are reduced to lowest terms.
bool rationalsDiffer(WzRational a, WzRational b);

// One entry of a TIFF directory. Holds the raw value field and the value bytes, so that an
// entry can be patched in place without moving anything in the file.
class WzTiffIFDEntry
{
public:
    enum Type { Byte = 1, Ascii, Short, Long, Rational, SByte, Undefined, SShort, SLong, SRational, Float, Double };

    explicit WzTiffIFDEntry(WzTiffIFD *ifd)
        : m_ifd(ifd)
    {
    }

    static int typeSize(int type);
    int typeSize() const { return typeSize(type); }
    // Bytes the values take: computed wide, because a hostile count times 8 overflows 32 bits.
    quint64 dataSize() const { return quint64(typeSize()) * count; }

    void readData();
    quint32 intValue() const;
    quint32 offsetValue() const;
    WzRational rational() const;
    QList<WzRational> rationals() const;
    double degrees() const;
    int timeOfDay() const;

    void setIntValue(quint32 value);
    bool setRational(int numerator, int denominator);
    bool setRationals(const QList<WzRational> &values);
    bool setDegrees(double value);
    bool write();
    bool setTag(int newTag);

    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    quint32 entryPosition = 0;
    QByteArray valueField;
    QByteArray data;
    qint64 dataPosition = 0;

private:
    bool isRationalType() const { return type == Rational || type == SRational; }
    bool hasThreeRationals() const;

    WzTiffIFD *m_ifd;
};

// One TIFF image file directory on a random-access device, with typed access to its entries
// and in-place patching. It never adds, removes or moves an entry.
class WzTiffIFD
{
public:
    explicit WzTiffIFD(QIODevice *device);
    virtual ~WzTiffIFD();
    WzTiffIFD(const WzTiffIFD &) = delete;
    WzTiffIFD &operator=(const WzTiffIFD &) = delete;

    // A directory over its own copy of the bytes, kept alive by it and every directory opened
    // from it; null when the header cannot be read.
    static QSharedPointer<WzTiffIFD> readFromBytes(const QByteArray &bytes);

    bool read();
    bool readEntries();

    QSharedPointer<WzTiffIFD> exifIfd() const;
    QSharedPointer<WzTiffIFD> gpsIfd() const;
    QSharedPointer<WzTiffIFD> makerNoteIfd() const;
    QSharedPointer<WzTiffIFD> makerSubIfd() const;
    QSharedPointer<WzTiffIFD> nextIfd() const;

    WzTiffIFDEntry *entry(int tag) const;
    int entryCount() const { return int(m_entries.size()); }
    QString stringValue(int tag) const;
    QByteArray thumbnailData() const;

    QString documentName() const { return stringValue(269).trimmed(); }
    QString imageDescription() const { return stringValue(270).trimmed(); }
    QString make() const { return stringValue(271).trimmed(); }
    QString model() const { return stringValue(272).trimmed(); }
    QString dateTime() const { return stringValue(306).trimmed(); }
    QString artist() const { return stringValue(315).trimmed(); }
    QString copyright() const { return stringValue(33432).trimmed(); }
    QDateTime dateTimeOriginal() const { return exifDateTime(36867); }
    QDateTime dateTimeDigitized() const { return exifDateTime(36868); }
    int orientation() const;
    int colorSpace() const;
    QList<WzRational> whitePoint() const { return rationalsOf(318); }
    QList<WzRational> primaryChromaticities() const { return rationalsOf(319); }
    QList<WzRational> yCbCrCoefficients() const { return rationalsOf(529); }
    QList<WzRational> poseAngles() const { return rationalsOf(3); }
    double poseHeading() const;
    double gpsLatitude() const { return signedDegrees(2, 1, 'S'); }
    double gpsLongitude() const { return signedDegrees(4, 3, 'W'); }
    double gpsAltitude() const;
    double gpsImgDirection() const;
    bool hasGpsImgDirection() const { return entry(17) != nullptr; }
    QDateTime gpsDateTime() const;

    void setDocumentName(const QString &text) { setStringValue(269, text); }
    void setImageDescription(const QString &text) { setStringValue(270, text); }
    void setSoftware(const QString &text) { setStringValue(305, text); }
    void setDateTime(const QString &text) { setStringValue(306, text); }
    void setArtist(const QString &text) { setStringValue(315, text); }
    void setCopyright(const QString &text) { setStringValue(33432, text); }
    void setDateTimeOriginal(const QDateTime &value) { setExifDateTime(36867, value); }
    void setDateTimeDigitized(const QDateTime &value) { setExifDateTime(36868, value); }
    void setPixelSize(const QSize &size);
    void setGpsLatitude(double degrees) { setSignedDegrees(2, 1, degrees, "S", "N"); }
    void setGpsLongitude(double degrees) { setSignedDegrees(4, 3, degrees, "W", "E"); }
    void setGpsAltitude(double metres);
    void clearGpsAltitude();
    void setGpsImgDirection(double degrees);
    void setPoseAngles(const QList<WzRational> &angles);
    void setPoseHeading(double value);
    void setThumbnailData(const QByteArray &bytes);

    // Byte-order helpers shared with the entries.
    QIODevice *device() const { return m_device.data(); }
    quint16 toUInt16(const char *bytes) const;
    quint32 toUInt32(const char *bytes) const;
    void fromUInt16(quint16 value, char *bytes) const;
    void fromUInt32(quint32 value, char *bytes) const;
    bool seekDevice(qint64 position) const;
    bool writeAt(qint64 position, const QByteArray &bytes) const;
    bool isDeviceWritable() const;

private:
    quint16 readUInt16();
    quint32 readUInt32();
    QSharedPointer<WzTiffIFD> subIfdAt(qint64 position) const;
    QSharedPointer<WzTiffIFD> subIfdOfTag(int tag) const;
    QDateTime exifDateTime(int tag) const;
    QList<WzRational> rationalsOf(int tag) const;
    double rationalValue(int tag, double absent) const;
    double signedDegrees(int valueTag, int refTag, char negativeRef) const;
    void setStringValue(int tag, const QString &text);
    void setExifDateTime(int tag, const QDateTime &value);
    void setSignedDegrees(int valueTag, int refTag, double degrees, const char *negativeRef, const char *positiveRef);
    WzTiffIFDEntry *entryOrRenumbered(int tag, int disabledTag);

    QPointer<QIODevice> m_device;
    std::shared_ptr<QIODevice> m_ownedDevice;
    std::map<int, std::unique_ptr<WzTiffIFDEntry>> m_entries;
    bool m_littleEndian = false;
    quint32 m_nextOffset = 0;
};

using WzTiffIFDSPtr = QSharedPointer<WzTiffIFD>;
