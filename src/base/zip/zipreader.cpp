#include "base/zip/zipreader.h"

#include "base/wzreaderkinds.h"
#include "base/zip/zipformat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <limits>

using namespace ZipFormat;

namespace {

constexpr qint64 InputChunk = 64 * 1024;
// The end record with the longest comment it may carry.
constexpr qint64 EndSearchSize = EndOfCentralDirectorySize + 0xFFFF;

QString damagedText()
{
    return QCoreApplication::translate("ZipReader", "The archive is damaged.");
}

// One entry's content, read from its own handle on the archive and inflated as it is read.
class ZipEntryDevice : public QIODevice
{
public:
    // checkCrc false for a part of an entry, whose CRC cannot be known.
    ZipEntryDevice(std::unique_ptr<QIODevice> file, qint64 storedSize, qint64 size, quint32 crc, bool deflated,
                   bool checkCrc = true)
        : m_file(std::move(file))
        , m_storedLeft(storedSize)
        , m_size(size)
        , m_expectedCrc(crc)
        , m_deflated(deflated)
        , m_checkCrc(checkCrc)
    {
        m_inflating = !deflated || inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
        m_input.resize(InputChunk);
    }
    ~ZipEntryDevice() override
    {
        if (m_deflated && m_inflating)
            inflateEnd(&m_stream);
    }

    bool isSequential() const override { return true; }
    qint64 size() const override { return m_size; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (m_size - m_produced); }
    // Why a read failed: the data's length or stream, or their CRC.
    ZipReader::ReadResult failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failure != ZipReader::ReadResult::Read || !m_inflating)
            return failed(ZipReader::ReadResult::SizeMismatch);
        const qint64 wanted = std::min({maxSize, m_size - m_produced, qint64(1) << 30});
        if (wanted <= 0)
            return 0;
        const qint64 got = m_deflated ? inflateInto(data, wanted) : readStored(data, wanted);
        if (got <= 0)
            return failed(ZipReader::ReadResult::SizeMismatch);
        m_crc = quint32(::crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(got)));
        m_produced += got;
        // The last bytes are given only when the whole entry proves sound.
        if (m_produced == m_size && !streamEndsHere())
            return failed(ZipReader::ReadResult::SizeMismatch);
        if (m_checkCrc && m_produced == m_size && m_crc != m_expectedCrc)
            return failed(ZipReader::ReadResult::CrcMismatch);
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 failed(ZipReader::ReadResult why)
    {
        if (m_failure == ZipReader::ReadResult::Read)
            m_failure = why;
        setErrorString(damagedText());
        return -1;
    }

    qint64 readStored(char *data, qint64 wanted)
    {
        const qint64 got = m_file->read(data, std::min(wanted, m_storedLeft));
        if (got > 0)
            m_storedLeft -= got;
        return got;
    }

    // Gives the stream more of the stored bytes, when it has taken all it had and some are left.
    void feed()
    {
        if (m_stream.avail_in > 0 || m_storedLeft <= 0)
            return;
        const qint64 got = m_file->read(m_input.data(), std::min<qint64>(m_input.size(), m_storedLeft));
        if (got <= 0)
            return;
        m_storedLeft -= got;
        m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
        m_stream.avail_in = uInt(got);
    }

    // One step of the stream; false when it is damaged or ends short of its data. zlib may still
    // hold output when all input is taken (the rest of a long match).
    bool step()
    {
        feed();
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        m_streamEnded = result == Z_STREAM_END;
        return m_streamEnded || result == Z_OK;
    }

    qint64 inflateInto(char *data, qint64 wanted)
    {
        m_stream.next_out = reinterpret_cast<Bytef *>(data);
        m_stream.avail_out = uInt(wanted);
        // Fills the request as a file would: short only at the end.
        while (m_stream.avail_out > 0 && !m_streamEnded) {
            if (!step())
                return -1;
        }
        const qint64 got = wanted - qint64(m_stream.avail_out);
        // A stream that ends before the promised size is damaged.
        return m_streamEnded && m_produced + got < m_size ? -1 : got;
    }

    // Whether the data end exactly with the promised size: a stream that would give more is damaged.
    bool streamEndsHere()
    {
        if (!m_deflated)
            return true;
        char extra;
        while (!m_streamEnded) {
            m_stream.next_out = reinterpret_cast<Bytef *>(&extra);
            m_stream.avail_out = 1;
            if (!step() || m_stream.avail_out == 0)
                return false;
        }
        return true;
    }

    std::unique_ptr<QIODevice> m_file;
    qint64 m_storedLeft;
    qint64 m_size;
    qint64 m_produced = 0;
    quint32 m_expectedCrc;
    quint32 m_crc = 0;
    bool m_deflated;
    bool m_checkCrc;
    bool m_inflating = false;
    bool m_streamEnded = false;
    ZipReader::ReadResult m_failure = ZipReader::ReadResult::Read;
    z_stream m_stream{};
    QByteArray m_input;
};

// The fields of a ZIP64 extra block that stand for the 32-bit fields holding the marker, in their
// fixed order; false when the block is missing or too short for them.
bool readZip64Extra(const char *extra, qsizetype length, quint64 *uncompressed, quint64 *compressed, quint64 *offset)
{
    quint64 *const wanted[] = {*uncompressed == Zip64Marker32 ? uncompressed : nullptr,
                               *compressed == Zip64Marker32 ? compressed : nullptr,
                               *offset == Zip64Marker32 ? offset : nullptr};
    if (std::none_of(std::begin(wanted), std::end(wanted), [](quint64 *field) { return field != nullptr; }))
        return true;
    for (qsizetype at = 0; at + 4 <= length;) {
        const quint16 id = get16(extra + at);
        const qsizetype size = get16(extra + at + 2);
        at += 4;
        if (at + size > length)
            return false;
        if (id == Zip64ExtraId) {
            qsizetype field = at;
            for (quint64 *value : wanted) {
                if (!value)
                    continue;
                if (field + 8 > at + size)
                    return false;
                *value = get64(extra + field);
                field += 8;
            }
            return true;
        }
        at += size;
    }
    return false;
}

} // namespace

ZipReader::ZipReader(const QString &fileName, Bounds bounds)
    : m_fileName(fileName)
    , m_bounds(bounds)
{
}

ZipReader::ZipReader(const QByteArray &bytes, Bounds bounds)
    : m_bytes(bytes)
    , m_inMemory(true)
    , m_bounds(bounds)
{
}

ZipReader::~ZipReader() = default;

std::unique_ptr<QIODevice> ZipReader::openArchive(QString *error) const
{
    std::unique_ptr<QIODevice> device;
    if (m_inMemory) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_bytes);
        device = std::move(buffer);
    } else {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        device = std::make_unique<QFile>(m_fileName);
    }
    if (device->open(QIODevice::ReadOnly))
        return device;
    if (error)
        *error = device->errorString();
    return nullptr;
}

bool ZipReader::open()
{
    m_entries.clear();
    m_rejections.clear();
    m_readTotal = 0;
    m_error.clear();
    // A pipe or a device has no end to find the directory at, and opening one may block.
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    if (!m_inMemory && !QFileInfo(m_fileName).isFile()) {
        m_error = QCoreApplication::translate("ZipReader", "It is not a file.");
        return false;
    }
    const std::unique_ptr<QIODevice> file = openArchive(&m_error);
    if (!file)
        return false;
    m_fileSize = file->size();
    // An archive larger than all the data it may give cannot be a document's, and reading its
    // directory would only begin to exhaust memory.
    if (m_bounds == Bounds::Received && m_fileSize > ReceivedArchiveBounds.maxBytes) {
        reject(QString(), RejectReason::TooLarge);
        // Counted apart: lupdate's reader never ends on a shift inside a translation's arguments.
        const int megabytes = int(ReceivedArchiveBounds.maxBytes >> 20);
        m_error = QCoreApplication::translate("ZipReader", "It is larger than %n MB.", nullptr, megabytes);
        return false;
    }
    qint64 offset = 0;
    qint64 size = 0;
    quint64 count = 0;
    if (!locateDirectory(*file, &offset, &size, &count)) {
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("ZipReader", "It is no ZIP archive.");
        // An archive cut short before its directory begins as one; other bytes are no archive.
        if (file->seek(0) && file->read(4) == QByteArrayLiteral("PK\x03\x04"))
            reject(QString(), RejectReason::Truncated);
        return false;
    }
    QByteArray directory(size, Qt::Uninitialized);
    if (!file->seek(offset) || file->read(directory.data(), size) != size) {
        m_error = file->errorString();
        return false;
    }
    m_directoryOffset = offset;
    if (!readDirectory(directory, count)) {
        m_entries.clear();
        m_error = damagedText();
        return false;
    }
    return true;
}

bool ZipReader::locateDirectory(QIODevice &file, qint64 *offset, qint64 *size, quint64 *count)
{
    const qint64 tailStart = std::max<qint64>(0, m_fileSize - EndSearchSize);
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.read(m_fileSize - tailStart);
    // The last end record whose comment reaches exactly to the end of the file.
    qsizetype end = tail.size() - EndOfCentralDirectorySize;
    for (; end >= 0; --end) {
        if (get32(tail.constData() + end) == EndOfCentralDirectorySignature
            && end + EndOfCentralDirectorySize + get16(tail.constData() + end + 20) == tail.size())
            break;
    }
    if (end < 0)
        return false;
    const char *record = tail.constData() + end;
    const qint64 endOffset = tailStart + end;
    quint64 entries = get16(record + 10);
    quint64 directorySize = get32(record + 12);
    quint64 directoryOffset = get32(record + 16);
    qint64 directoryEnd = endOffset;
    if (entries == Zip64Marker16 || directorySize == Zip64Marker32 || directoryOffset == Zip64Marker32) {
        QByteArray locator(Zip64LocatorSize, Qt::Uninitialized);
        if (endOffset < Zip64LocatorSize || !file.seek(endOffset - Zip64LocatorSize)
            || file.read(locator.data(), Zip64LocatorSize) != Zip64LocatorSize
            || get32(locator.constData()) != Zip64LocatorSignature)
            return false;
        const quint64 recordOffset = get64(locator.constData() + 8);
        QByteArray zip64(Zip64EndOfCentralDirectorySize, Qt::Uninitialized);
        if (recordOffset > quint64(endOffset - Zip64LocatorSize - Zip64EndOfCentralDirectorySize)
            || !file.seek(qint64(recordOffset))
            || file.read(zip64.data(), Zip64EndOfCentralDirectorySize) != Zip64EndOfCentralDirectorySize
            || get32(zip64.constData()) != Zip64EndOfCentralDirectorySignature)
            return false;
        entries = get64(zip64.constData() + 32);
        directorySize = get64(zip64.constData() + 40);
        directoryOffset = get64(zip64.constData() + 48);
        directoryEnd = qint64(recordOffset);
    }
    if (directorySize > quint64(ArchiveDirectoryBounds.maxBytes)) {
        const int limitMb = int(ArchiveDirectoryBounds.maxBytes >> 20);
        m_error = QCoreApplication::translate("ZipReader", "Its directory is larger than %n MB.", nullptr, limitMb);
        return false;
    }
    // Every entry takes a central header: a count the directory cannot hold is a lie.
    if (directoryOffset > quint64(directoryEnd) || directorySize > quint64(directoryEnd) - directoryOffset
        || entries > directorySize / CentralHeaderSize)
        return false;
    *offset = qint64(directoryOffset);
    *size = qint64(directorySize);
    *count = entries;
    return true;
}

bool ZipReader::readDirectory(const QByteArray &directory, quint64 count)
{
    const char *bytes = directory.constData();
    qsizetype at = 0;
    m_entries.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        if (at + CentralHeaderSize > directory.size() || get32(bytes + at) != CentralHeaderSignature)
            return false;
        const char *header = bytes + at;
        Entry entry;
        entry.flags = get16(header + 8);
        entry.method = get16(header + 10);
        entry.time = get16(header + 12);
        entry.date = get16(header + 14);
        entry.crc = get32(header + 16);
        entry.compressedSize = get32(header + 20);
        entry.uncompressedSize = get32(header + 24);
        const qsizetype nameLength = get16(header + 28);
        const qsizetype extraLength = get16(header + 30);
        const qsizetype commentLength = get16(header + 32);
        entry.localHeaderOffset = get32(header + 42);
        const qsizetype next = at + CentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return false;
        entry.name = decodeName(QByteArray(header + CentralHeaderSize, nameLength), entry.flags & FlagUtf8Names);
        if (!readZip64Extra(header + CentralHeaderSize + nameLength, extraLength, &entry.uncompressedSize,
                            &entry.compressedSize, &entry.localHeaderOffset))
            return false;
        if (takes(entry))
            m_entries.append(entry);
        at = next;
    }
    return true;
}

bool ZipReader::takes(const Entry &entry)
{
    if (!isSafeEntryName(entry.name)) {
        reject(entry.name, RejectReason::UnsafeName);
        return false;
    }
    if (m_bounds == Bounds::Received && entry.uncompressedSize > quint64(ReceivedArchiveEntryBounds.maxBytes)) {
        reject(entry.name, RejectReason::TooLarge);
        return false;
    }
    // An empty entry of another method (a folder some tools mark so) has nothing to decode.
    const bool known = entry.method == MethodStored || entry.method == MethodDeflated;
    if ((!known && entry.uncompressedSize != 0) || (entry.flags & FlagEncrypted)) {
        reject(entry.name, RejectReason::UnknownMethod);
        return false;
    }
    return true;
}

void ZipReader::reject(const QString &name, RejectReason reason, const QString &why)
{
    m_rejections.append({name, reason, why});
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names << entry.name;
    return names;
}

const ZipReader::Entry *ZipReader::find(const QString &name) const
{
    const auto it =
        std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry &entry) { return entry.name == name; });
    return it == m_entries.cend() ? nullptr : &*it;
}

bool ZipReader::contains(const QString &name) const
{
    return find(name) != nullptr;
}

std::unique_ptr<QIODevice> ZipReader::openEntry(const QString &name) const
{
    const Entry *entry = find(name);
    return entry ? openEntry(entry - m_entries.constData()) : nullptr;
}

std::unique_ptr<QIODevice> ZipReader::openStored(const Entry &entry, ReadResult *why) const
{
    *why = ReadResult::Unreadable;
    if ((entry.flags & FlagEncrypted) || (entry.method != MethodStored && entry.method != MethodDeflated)
        || (entry.method == MethodStored && entry.compressedSize != entry.uncompressedSize)
        || (entry.uncompressedSize == 0 && entry.crc != 0)
        || entry.uncompressedSize > quint64(std::numeric_limits<qint64>::max()))
        return nullptr;
    std::unique_ptr<QIODevice> file = openArchive(nullptr);
    QByteArray local(LocalHeaderSize, Qt::Uninitialized);
    if (!file || entry.localHeaderOffset > quint64(m_directoryOffset) || !file->seek(qint64(entry.localHeaderOffset))
        || file->read(local.data(), LocalHeaderSize) != LocalHeaderSize
        || get32(local.constData()) != LocalHeaderSignature)
        return nullptr;
    // Without a data descriptor the local header repeats the method, the CRC and the sizes (or
    // marks them as ZIP64): one that says otherwise belongs to other data than the directory's.
    const auto sameOrZip64 = [](quint32 inHeader, quint64 central) {
        return inHeader == central || inHeader == Zip64Marker32;
    };
    if (get16(local.constData() + 8) != entry.method
        || (!(get16(local.constData() + 6) & FlagDataDescriptor)
            && (get32(local.constData() + 14) != entry.crc
                || !sameOrZip64(get32(local.constData() + 18), entry.compressedSize)
                || !sameOrZip64(get32(local.constData() + 22), entry.uncompressedSize)))) {
        *why = ReadResult::SizeMismatch;
        return nullptr;
    }
    // The data follow the local header's own name and extra field, and end before the directory.
    const quint64 dataStart =
        entry.localHeaderOffset + LocalHeaderSize + get16(local.constData() + 26) + get16(local.constData() + 28);
    if (dataStart > quint64(m_directoryOffset) || entry.compressedSize > quint64(m_directoryOffset) - dataStart
        || !file->seek(qint64(dataStart)))
        return nullptr;
    *why = ReadResult::Read;
    return file;
}

std::unique_ptr<QIODevice> ZipReader::openEntry(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    const Entry &entry = m_entries.at(index);
    ReadResult why = ReadResult::Read;
    std::unique_ptr<QIODevice> file = openStored(entry, &why);
    if (!file)
        return nullptr;
    auto device =
        std::make_unique<ZipEntryDevice>(std::move(file), qint64(entry.compressedSize), qint64(entry.uncompressedSize),
                                         entry.crc, entry.method == MethodDeflated);
    if (!device->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return device;
}

qsizetype ZipReader::indexOf(const QString &name) const
{
    const Entry *entry = find(name);
    return entry ? entry - m_entries.constData() : -1;
}

std::unique_ptr<QIODevice> ZipReader::openStoredEntryFrom(qsizetype index, qint64 offset) const
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    const Entry &entry = m_entries.at(index);
    if (entry.method != MethodStored || offset < 0 || quint64(offset) >= entry.uncompressedSize)
        return nullptr;
    ReadResult why = ReadResult::Read;
    std::unique_ptr<QIODevice> file = openStored(entry, &why);
    if (!file || !file->seek(file->pos() + offset))
        return nullptr;
    const qint64 left = qint64(entry.uncompressedSize) - offset;
    auto device = std::make_unique<ZipEntryDevice>(std::move(file), left, left, entry.crc, false, false);
    if (!device->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return device;
}

ZipReader::ReadResult ZipReader::readEntry(qsizetype index, qint64 maxSize, QByteArray *data) const
{
    data->clear();
    if (index < 0 || index >= m_entries.size())
        return ReadResult::Unreadable;
    const Entry &entry = m_entries.at(index);
    if (entry.uncompressedSize > quint64(std::max<qint64>(0, maxSize)))
        return ReadResult::TooLarge;
    ReadResult why = ReadResult::Read;
    std::unique_ptr<QIODevice> file = openStored(entry, &why);
    if (!file)
        return why;
    ZipEntryDevice device(std::move(file), qint64(entry.compressedSize), qint64(entry.uncompressedSize), entry.crc,
                          entry.method == MethodDeflated);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ReadResult::Unreadable;
    // The buffer grows with what the stream really gives: a directory that claims much costs
    // nothing by itself.
    const qint64 size = qint64(entry.uncompressedSize);
    qint64 got = 0;
    while (got < size) {
        if (got == data->size())
            data->resize(qsizetype(std::min<qint64>(size, std::max<qint64>(InputChunk, got * 2))));
        const qint64 read = device.read(data->data() + got, data->size() - got);
        if (read <= 0) {
            data->clear();
            return device.failure() == ReadResult::Read ? ReadResult::SizeMismatch : device.failure();
        }
        got += read;
    }
    return ReadResult::Read;
}

namespace {

ZipReader::RejectReason rejectReason(ZipReader::ReadResult result)
{
    switch (result) {
    case ZipReader::ReadResult::TooLarge:
        return ZipReader::RejectReason::TooLarge;
    case ZipReader::ReadResult::CrcMismatch:
        return ZipReader::RejectReason::CrcMismatch;
    case ZipReader::ReadResult::Unreadable:
        return ZipReader::RejectReason::Truncated;
    case ZipReader::ReadResult::Read:
    case ZipReader::ReadResult::SizeMismatch:
        break;
    }
    return ZipReader::RejectReason::SizeMismatch;
}

} // namespace

bool ZipReader::read(qsizetype index)
{
    Entry &entry = m_entries[index];
    const qint64 left = m_bounds == Bounds::Received ? ReceivedArchiveBounds.maxBytes - m_readTotal
                                                     : std::numeric_limits<qint64>::max();
    const ReadResult result = readEntry(index, left, &entry.data);
    if (result != ReadResult::Read) {
        reject(entry.name, rejectReason(result));
        m_entries.removeAt(index);
        return false;
    }
    entry.isRead = true;
    m_readTotal += entry.data.size();
    return true;
}

QByteArray ZipReader::fileData(const QString &name, qint64 maxSize)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return {};
    const Entry &entry = m_entries.at(index);
    const qint64 size = entry.isRead ? qint64(entry.data.size()) : qint64(entry.uncompressedSize);
    if (size > maxSize) {
        refuse(name, RejectReason::TooLarge);
        return {};
    }
    if (!entry.isRead && !read(index))
        return {};
    return m_entries.at(index).data;
}

void ZipReader::readAll()
{
    for (qsizetype i = 0; i < m_entries.size();) {
        if (m_entries.at(i).isRead || read(i))
            ++i;
    }
}

void ZipReader::refuse(const QString &name, RejectReason reason, const QString &why)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return;
    m_entries.removeAt(index);
    reject(name, reason, why);
}
