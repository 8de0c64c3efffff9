#include "base/zip/ziparchive.h"

#include "base/wzsavefile.h"
#include "base/zip/zipformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcZip, "rotavista.zip")

namespace {

using namespace ZipFormat;

constexpr qint64 WriteChunk = 0x100000;

// Inflates a raw deflate stream that must yield exactly expectedSize bytes. The buffer grows
// with what the stream really gives, so a header that claims much costs nothing by itself.
bool inflateRaw(const QByteArray &stored, qint64 expectedSize, QByteArray *out)
{
    constexpr qint64 firstBuffer = 64 * 1024;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // One byte beyond the expected size shows a stream that is longer than the header claims.
    const qint64 limit = expectedSize + 1;
    out->resize(qsizetype(std::min(limit, firstBuffer)));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()));
    stream.avail_in = uInt(stored.size());
    // Ends at the stream's end, at an error, or with Z_BUF_ERROR when, with room for output,
    // the input ended before the stream did.
    int result = Z_OK;
    while (result == Z_OK) {
        const qint64 produced = qint64(stream.total_out);
        if (produced == out->size()) {
            if (out->size() >= limit)
                break; // more output than the header promised
            out->resize(qsizetype(std::min(limit, qint64(out->size()) * 2)));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out->data()) + produced;
        stream.avail_out = uInt(out->size() - produced);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const bool complete = result == Z_STREAM_END && stream.total_out == uLong(expectedSize);
    inflateEnd(&stream);
    if (complete)
        out->resize(qsizetype(expectedSize));
    else
        out->clear();
    return complete;
}

// Raw deflate at the best level: the stream that a zlib container would carry.
QByteArray deflateRaw(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? qsizetype(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

// The fields that the local and the central header share, from the version needed to
// extract to the name length.
void putSharedFields(QByteArray &out, const ZipEntry &entry, quint16 flags, const QByteArray &name)
{
    put16(out, entry.method == MethodDeflated ? 20 : 10);
    put16(out, flags);
    put16(out, entry.method);
    put16(out, entry.time);
    put16(out, entry.date);
    put32(out, entry.crc32);
    put32(out, entry.compressedSize);
    put32(out, entry.uncompressedSize);
    put16(out, quint16(name.size()));
}

} // namespace

ZipArchive::ZipArchive()
{
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        m_crcTable[i] = c;
    }
}

ZipArchive::~ZipArchive()
{
    qDeleteAll(entries);
}

quint32 ZipArchive::crc32(const QByteArray &bytes) const
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ m_crcTable[(crc ^ quint8(byte)) & 0xFF];
    return ~crc;
}

QByteArray ZipArchive::intToBytes(qint32 value)
{
    QByteArray out;
    put32(out, quint32(value));
    return out;
}

bool ZipArchive::isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false; // a drive letter
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

quint16 ZipArchive::read16()
{
    const quint16 value = get16(m_bytes.constData() + m_readPos);
    m_readPos += 2;
    return value;
}

quint32 ZipArchive::read32()
{
    const quint32 value = get32(m_bytes.constData() + m_readPos);
    m_readPos += 4;
    return value;
}

void ZipArchive::reject(const QString &name, RejectReason reason)
{
    m_rejections.append({name, reason});
}

int ZipArchive::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    return load(file);
}

int ZipArchive::load(QIODevice &device)
{
    // An archive larger than all the data it may give cannot be one of ours, and reading it
    // whole would only exhaust memory.
    if (device.size() > MaxTotalSize) {
        qCDebug(lcZip) << "Zip - File too large:" << device.size();
        m_rejections.clear();
        reject(QString(), RejectReason::TooLarge);
        return 0;
    }
    return loadFromData(device.read(MaxTotalSize));
}

int ZipArchive::loadFromData(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_readPos = 0;
    m_rejections.clear();
    m_readTotal = 0;
    for (const ZipEntry *entry : std::as_const(entries))
        m_readTotal += entry->data.size();

    while (fits(4)) {
        const quint32 signature = read32();
        if (signature == CentralHeaderSignature)
            break;
        if (signature != LocalHeaderSignature) {
            qCDebug(lcZip) << "Zip - Unknown ID: " << signature;
            break;
        }
        if (!fits(26)) {
            reject(QString(), RejectReason::Truncated);
            break;
        }
        m_readPos += 2; // version needed to extract
        const quint16 flags = read16();
        auto entry = std::make_unique<ZipEntry>();
        entry->method = read16();
        entry->time = read16();
        entry->date = read16();
        entry->crc32 = read32();
        entry->compressedSize = read32();
        entry->uncompressedSize = read32();
        const quint16 nameLength = read16();
        const quint16 extraLength = read16();
        if (!fits(qsizetype(nameLength) + extraLength)) {
            reject(QString(), RejectReason::Truncated);
            break;
        }
        const QByteArray nameBytes = m_bytes.mid(m_readPos, nameLength);
        m_readPos += qsizetype(nameLength) + extraLength;
        entry->name = decodeName(nameBytes, flags & FlagUtf8Names);

        if (flags & FlagDataDescriptor) {
            qCDebug(lcZip) << "ZIP: Data descriptor not supported!";
            // Without sizes in the header the end of the data cannot be found; taking
            // the entry as empty would lose its content on the next save.
            if (entry->compressedSize == 0 && entry->crc32 == 0) {
                reject(entry->name, RejectReason::DataDescriptor);
                break;
            }
        }
        if (!fits(entry->compressedSize)) {
            reject(entry->name, RejectReason::Truncated);
            break;
        }
        entry->storedOffset = m_readPos;
        m_readPos += entry->compressedSize;

        if (!isSafeEntryName(entry->name)) {
            qCDebug(lcZip) << "Zip - Refused entry name:" << nameBytes;
            reject(entry->name, RejectReason::UnsafeName);
            continue;
        }
        if (qint64(entry->uncompressedSize) > MaxEntrySize) {
            qCDebug(lcZip) << "Zip - Entry too large:" << nameBytes << entry->uncompressedSize;
            reject(entry->name, RejectReason::TooLarge);
            continue;
        }
        if (entry->method != MethodStored && entry->method != MethodDeflated && entry->uncompressedSize != 0) {
            qCDebug(lcZip) << nameBytes << " - ZIP unknown method" << entry->method;
            reject(entry->name, RejectReason::UnknownMethod);
            continue;
        }
        // The entry shares the archive bytes (no copy) until its data is asked for.
        entry->archive = m_bytes;
        entries.append(entry.release());
    }
    m_bytes.clear();
    return 0;
}

bool ZipArchive::read(ZipEntry *entry)
{
    const QByteArray stored =
        QByteArray::fromRawData(entry->archive.constData() + entry->storedOffset, entry->compressedSize);
    const QByteArray nameBytes = entry->name.toUtf8();
    std::optional<RejectReason> failure;
    if (m_readTotal + entry->uncompressedSize > MaxTotalSize) {
        qCDebug(lcZip) << "Zip - Entry beyond the total size:" << nameBytes << entry->uncompressedSize;
        failure = RejectReason::TooLarge;
    } else if (entry->method == MethodStored) {
        entry->data = QByteArray(stored.constData(), stored.size());
    } else if (entry->method == MethodDeflated && !inflateRaw(stored, entry->uncompressedSize, &entry->data)) {
        qCDebug(lcZip) << nameBytes << " - ZIP inflate error!";
        failure = RejectReason::SizeMismatch;
    }
    if (!failure && quint32(entry->data.size()) != entry->uncompressedSize) {
        qCDebug(lcZip) << nameBytes << " - ZIP size error!";
        failure = RejectReason::SizeMismatch;
    }
    if (!failure && crc32(entry->data) != entry->crc32) {
        qCDebug(lcZip) << nameBytes << " - ZIP CRC Error!";
        failure = RejectReason::CrcMismatch;
    }
    entry->archive = QByteArray();
    if (failure) {
        entry->data.clear();
        reject(entry->name, *failure);
        return false;
    }
    m_readTotal += entry->data.size();
    return true;
}

void ZipArchive::readAll()
{
    for (qsizetype i = 0; i < entries.size();) {
        ZipEntry *entry = entries.at(i);
        if (entry->isRead() || read(entry)) {
            ++i;
            continue;
        }
        delete entry;
        entries.removeAt(i);
    }
}

int ZipArchive::addFile(const QByteArray &data, const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isSafeEntryName(name))
        return 1;
    const QStringList parts = name.split(QLatin1Char('/'));
    QString prefix;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += parts.at(i) + QLatin1Char('/');
        if (indexOf(prefix) < 0) {
            auto *folder = new ZipEntry;
            folder->name = prefix;
            entries.append(folder);
        }
    }
    auto *entry = new ZipEntry;
    entry->data = data;
    entry->name = name;
    entries.append(entry);
    return 0;
}

QByteArray ZipArchive::fileData(const QString &name, qint64 maxSize)
{
    const int index = indexOf(name);
    if (index < 0)
        return {};
    ZipEntry *entry = entries.at(index);
    const qint64 size = entry->isRead() ? qint64(entry->data.size()) : qint64(entry->uncompressedSize);
    if (size > maxSize) {
        qCDebug(lcZip) << "Zip - Entry beyond the reader's size:" << name << size;
        refuse(name, RejectReason::TooLarge);
        return {};
    }
    if (!entry->isRead() && !read(entry)) {
        delete entry;
        entries.removeAt(index);
        return {};
    }
    return entry->data;
}

void ZipArchive::refuse(const QString &name, RejectReason reason)
{
    const int index = indexOf(name);
    if (index < 0)
        return;
    delete entries.takeAt(index);
    reject(name, reason);
}

int ZipArchive::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->name == name)
            return int(i);
    }
    return -1;
}

QByteArray ZipArchive::toByteArray()
{
    readAll();
    QByteArray out;
    QList<QByteArray> names;
    QList<quint16> flags;
    names.reserve(entries.size());
    for (ZipEntry *entry : std::as_const(entries)) {
        QByteArray stored;
        entry->method = MethodStored;
        if (compress && !entry->data.isEmpty()) {
            const QByteArray deflated = deflateRaw(entry->data);
            if (!deflated.isEmpty() && deflated.size() < entry->data.size()) {
                stored = deflated;
                entry->method = MethodDeflated;
            }
        }
        if (entry->method == MethodStored)
            stored = entry->data;
        entry->crc32 = crc32(entry->data);
        entry->uncompressedSize = quint32(entry->data.size());
        entry->compressedSize = quint32(stored.size());
        dosDateTime(QDateTime::currentDateTime(), &entry->date, &entry->time);
        quint16 nameFlags = 0;
        names.append(encodeName(entry->name, &nameFlags));
        flags.append(nameFlags);

        entry->localHeaderOffset = quint32(out.size());
        put32(out, LocalHeaderSignature);
        putSharedFields(out, *entry, flags.last(), names.last());
        put16(out, 0); // extra field
        out.append(names.last());
        out.append(stored);
    }
    const quint32 directoryOffset = quint32(out.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ZipEntry *entry = entries.at(i);
        put32(out, CentralHeaderSignature);
        put16(out, madeBy(flags.at(i)));
        putSharedFields(out, *entry, flags.at(i), names.at(i));
        put16(out, 0); // extra field
        put16(out, 0); // comment
        put16(out, 0); // disk number start
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, entry->localHeaderOffset);
        out.append(names.at(i));
    }
    const quint32 directorySize = quint32(out.size()) - directoryOffset;
    put32(out, EndOfCentralDirectorySignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

int ZipArchive::save(const QString &fileName, QByteArray *savedBytes)
{
    m_saveError.clear();
    const QByteArray bytes = toByteArray();
    // Beyond 32-bit offsets and 16-bit counts the archive would be corrupt.
    if (bytes.size() > qsizetype(0xFFFFFFFFu) || entries.size() > 0xFFFF) {
        qCDebug(lcZip) << "Error writing file!" << QStringLiteral("(%1/%2)").arg(0).arg(bytes.size());
        m_saveError = QCoreApplication::translate("ZipArchive", "More than a ZIP file can hold (4 GB, 65,535 files).");
        return 2;
    }
    WzSaveFile file(fileName);
    if (!file.open()) {
        m_saveError = file.errorString();
        return 1;
    }
    qint64 written = 0;
    for (qint64 offset = 0; offset < bytes.size(); offset += WriteChunk) {
        const qint64 length = std::min<qint64>(WriteChunk, bytes.size() - offset);
        const qint64 result = file.write(bytes.constData() + offset, length);
        if (result <= 0)
            break;
        written += result;
    }
    if (written != bytes.size() || !file.commit()) {
        qCDebug(lcZip) << "Error writing file!" << QStringLiteral("(%1/%2)").arg(written).arg(bytes.size());
        m_saveError = file.writeError().isEmpty() ? file.errorString() : file.writeError();
        file.cancelWriting();
        return 2;
    }
    if (savedBytes)
        *savedBytes = bytes;
    return 0;
}
