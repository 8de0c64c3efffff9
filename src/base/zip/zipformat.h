#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The record layouts and numbers of the ZIP format that the reader and the writer share.
namespace ZipFormat {

constexpr quint32 LocalHeaderSignature = 0x04034B50;
constexpr quint32 CentralHeaderSignature = 0x02014B50;
constexpr quint32 EndOfCentralDirectorySignature = 0x06054B50;
constexpr quint32 Zip64EndOfCentralDirectorySignature = 0x06064B50;
constexpr quint32 Zip64LocatorSignature = 0x07064B50;
constexpr quint16 Zip64ExtraId = 0x0001;

constexpr quint16 FlagEncrypted = 0x0001;
constexpr quint16 FlagDataDescriptor = 0x0008;
constexpr quint16 FlagUtf8Names = 0x0800;
constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflated = 8;

constexpr qsizetype LocalHeaderSize = 30;
constexpr qsizetype CentralHeaderSize = 46;
constexpr qsizetype EndOfCentralDirectorySize = 22;
constexpr qsizetype Zip64EndOfCentralDirectorySize = 56;
constexpr qsizetype Zip64LocatorSize = 20;
// A field of 32 or 16 bits that holds this says that the value is in the ZIP64 records.
constexpr quint32 Zip64Marker32 = 0xFFFFFFFFu;
constexpr quint16 Zip64Marker16 = 0xFFFF;

// What the central directory says of an entry besides its name.
struct EntryRecord
{
    quint16 flags = 0;
    quint16 method = 0; // 0 stored, 8 deflated
    quint16 time = 0;   // MS-DOS time
    quint16 date = 0;   // MS-DOS date
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localHeaderOffset = 0;
};

void put16(QByteArray &out, quint16 value);
void put32(QByteArray &out, quint32 value);
void put64(QByteArray &out, quint64 value);
// Little-endian values at a position the caller has checked to lie inside bytes.
quint16 get16(const char *bytes);
quint32 get32(const char *bytes);
quint64 get64(const char *bytes);

// Names are UTF-8 when the writer says so. Without the flag, older archives (ours included)
// stored Latin-1, while many tools store UTF-8 anyway: take UTF-8 when the bytes are valid
// UTF-8, else Latin-1.
QString decodeName(const QByteArray &bytes, bool utf8Flag);
// How a name is stored: ASCII names keep the plain form every reader knows; others are UTF-8
// and flagged as such.
QByteArray encodeName(const QString &name, quint16 *flags);
// The "version made by" of a central header for those flags. Info-ZIP reads names made on
// MS-DOS as OEM text even with the UTF-8 flag; made on NTFS, the flag is honoured and the
// attributes still mean DOS ones.
quint16 madeBy(quint16 flags);

// The CRC-32 of ZIP, zlib and PNG.
quint32 crc32(const QByteArray &bytes);

// Whether a name may be stored in or taken from an archive: not empty, "/" separated, no "..",
// no absolute path or drive letter, so that no name can lead out of the folder it is unpacked in.
bool isSafeEntryName(const QString &name);

// The local time as MS-DOS stores it, clamped to the years it can hold.
void dosDateTime(const QDateTime &when, quint16 *date, quint16 *time);

} // namespace ZipFormat
