/*
 * Each entry is written as a local header followed by its data, and its record is kept in
 * m_written, from which finish() later builds the central directory and the end records. Bytes
 * whose size, CRC and stored form are worked out beforehand go out in one pass. Content read from
 * a device is deflated as it arrives, so its header is written provisionally and patched by
 * seeking back. Offsets count from m_start, and m_error is shared by all steps: once set, it
 * blocks further entries and finish(). bytes() and save() work on the in-memory form and finish
 * the archive themselves where needed.
 */
#include "base/zip/zipwriter.h"

#include "base/wzsavefile.h"
#include "base/zip/zipformat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <zlib.h>

using namespace ZipFormat;

namespace {

constexpr qint64 StreamChunk = 256 * 1024;
// Versions are written as ten times the ZIP specification number, so 20 stands for 2.0 and 45 for
// 4.5.
constexpr quint16 VersionStore = 10;
constexpr quint16 VersionDeflate = 20;
constexpr quint16 VersionZip64 = 45;
// Two bytes of id and two of length, then two 64-bit sizes. localHeader() writes this layout and
// completeLocalHeader() patches it, so the two must change together.
constexpr qsizetype Zip64LocalExtraSize = 4 + 16;

bool beyond32(quint64 value)
{
    // The marker value itself counts as beyond, because in a 32-bit field it tells a reader to
    // look in the ZIP64 extra field instead.
    return value >= Zip64Marker32;
}

// Whether an entry of that many bytes may deflate to 4 GB or more: deflate adds at most a few
// bytes per 16 KB block to data it cannot compress.
bool mayNeedZip64(quint64 size)
{
    // The margin is 0.1 percent plus 1024 bytes. 4,290,000,000 bytes give 4,294,291,024, which
    // still fits in 32 bits; 4,291,000,000 give 4,295,292,024, which does not.
    return beyond32(size + size / 1000 + 1024);
}

// The version a reader needs to extract an entry of that method and form.
quint16 versionNeeded(quint16 method, bool zip64)
{
    return zip64 ? VersionZip64 : method == MethodDeflated ? VersionDeflate : VersionStore;
}

// zlib's state for one entry, ended however the entry ends.
struct Deflater
{
    z_stream stream{};
    // Set only when zlib has set up its state, so the destructor does not end a stream that was
    // never started.
    bool ready = false;
    explicit Deflater(int level = Z_DEFAULT_COMPRESSION)
    {
        // Negative window bits make zlib emit raw deflate data without its own header and
        // checksum, which is the form ZIP entries hold.
        ready = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    // A copy would share zlib's internal state and end it a second time.
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
};

// The raw deflate stream of data at the best level; empty when zlib fails.
QByteArray deflateBest(const QByteArray &data)
{
    Deflater deflater(Z_BEST_COMPRESSION);
    if (!deflater.ready)
        return {};
    z_stream &stream = deflater.stream;
    // deflateBound() is asked after the stream is initialised, so that it reflects this level and
    // window. A buffer of that size lets one Z_FINISH call take the whole input.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    // The narrowing holds because addEntry() sends data that may need ZIP64 to the streaming path
    // before it gets here.
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Anything but a completed stream shrinks the result to empty, which addEntry() takes as a
    // reason to store the data as they are.
    out.resize(deflate(&stream, Z_FINISH) == Z_STREAM_END ? qsizetype(stream.total_out) : 0);
    return out;
}

} // namespace

ZipWriter::ZipWriter(QIODevice *device)
    : m_device(device)
    , m_start(device->pos())
{
}

ZipWriter::ZipWriter()
    : m_memory(std::make_unique<QBuffer>())
    , m_device(m_memory.get())
    , m_start(0)
    , m_compression(Compression::DeflateWhereSmaller)
{
    m_memory->open(QIODevice::ReadWrite);
}

// Defined here because the header only declares QBuffer, and unique_ptr needs the complete type to
// delete it.
ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString &reason)
{
    // The first reason is kept, so a caller may report a failure again on its way out without
    // hiding the original cause.
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

qint64 ZipWriter::position() const
{
    return m_device->pos() - m_start;
}

bool ZipWriter::writeAll(const char *data, qint64 length)
{
    while (length > 0) {
        const qint64 written = m_device->write(data, length);
        // A device may take only part of the bytes, hence the loop. Zero counts as failure, since
        // otherwise the loop could spin forever. A length of zero succeeds without touching the
        // device.
        if (written <= 0)
            return fail(m_device->errorString());
        data += written;
        length -= written;
    }
    return true;
}

bool ZipWriter::writeAll(const QByteArray &bytes)
{
    return writeAll(bytes.constData(), bytes.size());
}

bool ZipWriter::startEntry(const QString &name, const QDateTime &modified, Entry *entry)
{
    // After an earlier failure fail() keeps that reason, so this message is stored only when the
    // archive really was finished.
    if (!m_error.isEmpty() || m_finished)
        return fail(QCoreApplication::translate("ZipWriter", "The archive is already complete."));
    // Encoding comes first because it also sets the flags, and because the limit below applies to
    // encoded bytes, not characters: the header's name length has 16 bits.
    entry->name = encodeName(name, &entry->flags);
    if (!isSafeEntryName(name) || entry->name.size() > 0xFFFF)
        return fail(QCoreApplication::translate("ZipWriter", "The name '%1' cannot stand in a ZIP archive.").arg(name));
    dosDateTime(modified, &entry->date, &entry->time);
    entry->localHeaderOffset = quint64(position());
    // addFile() looks here to write each folder once.
    m_names.insert(name);
    return true;
}

QByteArray ZipWriter::localHeader(const Entry &entry) const
{
    QByteArray header;
    put32(header, LocalHeaderSignature);
    put16(header, versionNeeded(entry.method, entry.zip64Local));
    put16(header, entry.flags);
    put16(header, entry.method);
    put16(header, entry.time);
    put16(header, entry.date);
    // For a streamed entry the CRC and the sizes are still zero here; completeLocalHeader()
    // overwrites them in place, so the order and width of the fields before them must not change.
    put32(header, entry.crc);
    put32(header, entry.zip64Local ? Zip64Marker32 : quint32(entry.compressedSize));
    put32(header, entry.zip64Local ? Zip64Marker32 : quint32(entry.uncompressedSize));
    put16(header, quint16(entry.name.size()));
    put16(header, entry.zip64Local ? quint16(Zip64LocalExtraSize) : 0);
    header += entry.name;
    if (entry.zip64Local) {
        put16(header, Zip64ExtraId);
        put16(header, 16);
        // The ZIP64 extra field puts the uncompressed size first, the reverse of the two 32-bit
        // fields above.
        put64(header, entry.uncompressedSize);
        put64(header, entry.compressedSize);
    }
    return header;
}

bool ZipWriter::addEntry(const QString &name, const QByteArray &data, const QDateTime &modified)
{
    // Bytes beyond what a local header holds without the ZIP64 form go the streaming way.
    if (m_compression == Compression::Deflate || mayNeedZip64(quint64(data.size()))) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        return addEntry(name, &buffer, modified);
    }
    Entry entry;
    if (!startEntry(name, modified, &entry))
        return false;
    QByteArray stored = data;
    entry.method = MethodStored;
    // Empty data, such as a folder's, stay stored, since even an empty deflate stream takes some
    // bytes.
    if (m_compression == Compression::DeflateWhereSmaller && !data.isEmpty()) {
        const QByteArray deflated = deflateBest(data);
        // Equal size is not enough: 1,000 bytes that deflate to 1,000 are stored, which spares the
        // reader the inflating.
        if (!deflated.isEmpty() && deflated.size() < data.size()) {
            stored = deflated;
            entry.method = MethodDeflated;
        }
    }
    // The CRC covers the original data, also when the deflated form is what gets written.
    entry.crc =
        quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    entry.uncompressedSize = quint64(data.size());
    entry.compressedSize = quint64(stored.size());
    return addPrepared(entry, stored);
}

bool ZipWriter::addPrepared(Entry entry, const QByteArray &stored)
{
    if (!writeAll(localHeader(entry)) || !writeAll(stored))
        return false;
    // The record is added only after header and data are both written, so the directory does not
    // list a partial entry.
    m_written.append(entry);
    return true;
}

bool ZipWriter::addEntry(const QString &name, QIODevice *source, const QDateTime &modified)
{
    Entry entry;
    if (!startEntry(name, modified, &entry))
        return false;
    entry.method = MethodDeflated;
    // A source whose size is known decides the form of its header now; an entry that grows past
    // 4 GB without the ZIP64 form fails below rather than overflow its header. CRC and sizes are
    // filled in once the data are written.
    const qint64 known = source->isSequential() ? -1 : source->size() - source->pos();
    entry.zip64Local = known >= 0 && mayNeedZip64(quint64(known));
    // Without ZIP64 the limit is one below the marker, the largest value a 32-bit size field can
    // hold as a real size. With ZIP64 the limit is the largest 64-bit number.
    if (!writeAll(localHeader(entry)) || !writeData(source, &entry, entry.zip64Local ? ~quint64(0) : Zip64Marker32 - 1)
        || !completeLocalHeader(entry))
        return false;
    m_written.append(entry);
    return true;
}

bool ZipWriter::writeData(QIODevice *source, Entry *entry, quint64 sizeLimit)
{
    Deflater deflater;
    if (!deflater.ready)
        return fail(QCoreApplication::translate("ZipWriter", "The compressor could not be started."));
    z_stream &stream = deflater.stream;
    QByteArray in(StreamChunk, Qt::Uninitialized);
    QByteArray out(StreamChunk, Qt::Uninitialized);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const qint64 read = source->read(in.data(), in.size());
        if (read < 0)
            return fail(source->errorString());
        // A read of zero bytes is the end of the source and starts one last pass that flushes
        // zlib. With full reads, 300 KiB take three passes: 262,144 bytes, 45,056 bytes, then 0.
        flush = read == 0 ? Z_FINISH : Z_NO_FLUSH;
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(in.constData()), uInt(read));
        entry->uncompressedSize += quint64(read);
        stream.next_in = reinterpret_cast<Bytef *>(in.data());
        stream.avail_in = uInt(read);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            const int result = deflate(&stream, flush);
            // Z_BUF_ERROR is no failure here: it can come when the previous call filled the output
            // exactly and nothing is left to give.
            if (result == Z_STREAM_ERROR)
                return fail(QCoreApplication::translate("ZipWriter", "The compressor failed."));
            const qint64 produced = out.size() - qint64(stream.avail_out);
            if (!writeAll(out.constData(), produced))
                return false;
            entry->compressedSize += quint64(produced);
        } while (stream.avail_out == 0);
        // Checked after each chunk, so an entry that outgrows its header stops early. What was
        // written stays on the device, and the error set here keeps the archive from being
        // finished.
        if (entry->uncompressedSize > sizeLimit || entry->compressedSize > sizeLimit)
            return fail(
                QCoreApplication::translate("ZipWriter", "The file is too large for its entry in the archive."));
    }
    entry->crc = quint32(crc);
    return true;
}

bool ZipWriter::completeLocalHeader(const Entry &entry)
{
    // The end of the data is remembered, because the next entry must begin there after the seeks
    // back.
    const qint64 end = m_device->pos();
    QByteArray fields;
    put32(fields, entry.crc);
    // In the ZIP64 form the 32-bit sizes keep their markers and only the CRC is patched here.
    if (!entry.zip64Local) {
        put32(fields, quint32(entry.compressedSize));
        put32(fields, quint32(entry.uncompressedSize));
    }
    // The CRC lies 14 bytes into the header, after the signature (4) and five 16-bit fields (10).
    if (!m_device->seek(m_start + qint64(entry.localHeaderOffset) + 14) || !writeAll(fields))
        return fail(m_device->errorString());
    if (entry.zip64Local) {
        QByteArray sizes;
        put64(sizes, entry.uncompressedSize);
        put64(sizes, entry.compressedSize);
        // The last 4 bytes skip the extra field's id and length. With the fixed 30-byte header and
        // a 7-byte name, the sizes begin 41 bytes after the header's start.
        const qint64 extra = m_start + qint64(entry.localHeaderOffset) + LocalHeaderSize + entry.name.size() + 4;
        if (!m_device->seek(extra) || !writeAll(sizes))
            return fail(m_device->errorString());
    }
    return m_device->seek(end) || fail(m_device->errorString());
}

QByteArray ZipWriter::centralHeader(const Entry &entry) const
{
    QByteArray extra;
    // The extra field holds just the values that do not fit, in this fixed order, and a reader
    // tells which they are by the markers in the 32-bit fields. Small sizes at an offset of 5 GB
    // give 8 bytes of content, the offset alone.
    if (beyond32(entry.uncompressedSize))
        put64(extra, entry.uncompressedSize);
    if (beyond32(entry.compressedSize))
        put64(extra, entry.compressedSize);
    if (beyond32(entry.localHeaderOffset))
        put64(extra, entry.localHeaderOffset);
    if (!extra.isEmpty()) {
        QByteArray field;
        put16(field, Zip64ExtraId);
        put16(field, quint16(extra.size()));
        extra.prepend(field);
    }
    // An entry that began in the ZIP64 form keeps its version even when its final sizes fit in 32
    // bits, so that both headers ask for the same one.
    const bool zip64 = entry.zip64Local || !extra.isEmpty();
    const auto field32 = [](quint64 value) { return beyond32(value) ? Zip64Marker32 : quint32(value); };
    QByteArray header;
    put32(header, CentralHeaderSignature);
    // Made by a writer of the version whose features the archive uses: 2.0, or 4.5 for ZIP64.
    put16(header, quint16((madeBy(entry.flags) & 0xFF00) | (zip64 ? VersionZip64 : VersionDeflate)));
    put16(header, versionNeeded(entry.method, zip64));
    put16(header, entry.flags);
    put16(header, entry.method);
    put16(header, entry.time);
    put16(header, entry.date);
    put32(header, entry.crc);
    put32(header, field32(entry.compressedSize));
    put32(header, field32(entry.uncompressedSize));
    put16(header, quint16(entry.name.size()));
    put16(header, quint16(extra.size()));
    put16(header, 0); // comment
    put16(header, 0); // disk number start
    put16(header, 0); // internal attributes
    put32(header, 0); // external attributes
    put32(header, field32(entry.localHeaderOffset));
    header += entry.name;
    header += extra;
    return header;
}

QByteArray ZipWriter::endRecords(quint64 directoryOffset, quint64 directorySize) const
{
    const quint64 count = quint64(m_written.size());
    // 65,534 entries still fit the 16-bit count; 65,535 is the marker itself and brings in the
    // ZIP64 records.
    const bool zip64 = count >= Zip64Marker16 || beyond32(directoryOffset) || beyond32(directorySize);
    QByteArray records;
    if (zip64) {
        const quint64 recordOffset = directoryOffset + directorySize;
        put32(records, Zip64EndOfCentralDirectorySignature);
        // The 12 bytes left out are the signature (4) and this size field (8).
        put64(records, Zip64EndOfCentralDirectorySize - 12); // the record's size after this field
        put16(records, VersionZip64);
        put16(records, VersionZip64);
        put32(records, 0); // this disk
        put32(records, 0); // the disk of the directory
        // The count stands twice, for this disk and for the whole archive, which are the same in
        // an archive of one disk.
        put64(records, count);
        put64(records, count);
        put64(records, directorySize);
        put64(records, directoryOffset);
        put32(records, Zip64LocatorSignature);
        put32(records, 0);
        // The locator gives the place of the ZIP64 record, directly behind the directory, so that
        // a reader coming from the end can find it.
        put64(records, recordOffset);
        put32(records, 1); // disks in all
    }
    put32(records, EndOfCentralDirectorySignature);
    put16(records, 0);
    put16(records, 0);
    // Each field turns into its marker on its own; values that fit are written as they are even
    // beside a ZIP64 record.
    put16(records, count >= Zip64Marker16 ? Zip64Marker16 : quint16(count));
    put16(records, count >= Zip64Marker16 ? Zip64Marker16 : quint16(count));
    put32(records, beyond32(directorySize) ? Zip64Marker32 : quint32(directorySize));
    put32(records, beyond32(directoryOffset) ? Zip64Marker32 : quint32(directoryOffset));
    put16(records, 0); // comment
    return records;
}

bool ZipWriter::addFile(const QByteArray &data, const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A refused name leaves the archive as it was: the rest of a document is still written.
    if (!isSafeEntryName(name))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList parts = name.split(QLatin1Char('/'));
    QString folder;
    // The last part is the file itself and is left out. For "a/b/c.png" the folders are "a/" and
    // "a/b/", the closing slash marking them as folders; a plain "c.png" has none.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts.at(i) + QLatin1Char('/');
        if (!m_names.contains(folder) && !addEntry(folder, QByteArray(), now))
            return false;
    }
    return addEntry(name, data, now);
}

QByteArray ZipWriter::bytes()
{
    Q_ASSERT(m_memory);
    // finish() fails when called twice, so it is skipped for an archive already complete.
    if (!m_finished && !finish())
        return {};
    return m_error.isEmpty() ? m_memory->data() : QByteArray();
}

int ZipWriter::save(const QString &fileName, QByteArray *savedBytes)
{
    const QByteArray archive = bytes();
    // An earlier failure ends here, before the target file is opened.
    if (!m_error.isEmpty())
        return 2;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    WzSaveFile file(fileName);
    if (!file.open()) {
        m_error = file.errorString();
        return 1;
    }
    // A short write and a failed commit are handled alike: the writing is cancelled and savedBytes
    // stays untouched.
    if (file.write(archive) != archive.size() || !file.commit()) {
        m_error = !file.writeError().isEmpty() ? file.writeError() : file.errorString();
        file.cancelWriting();
        return 2;
    }
    if (savedBytes)
        *savedBytes = archive;
    return 0;
}

bool ZipWriter::finish()
{
    if (!m_error.isEmpty() || m_finished)
        return fail(QCoreApplication::translate("ZipWriter", "The archive is already complete."));
    const quint64 directoryOffset = quint64(position());
    QByteArray directory;
    for (const Entry &entry : std::as_const(m_written)) {
        directory += centralHeader(entry);
        // The directory goes out in pieces of about 256 KiB, so one of very many entries need not
        // be held whole.
        if (directory.size() >= StreamChunk) {
            if (!writeAll(directory))
                return false;
            directory.clear();
        }
    }
    if (!writeAll(directory))
        return false;
    // Measured from the device's position, as the buffer may have been emptied several times. With
    // no entries it is 0, and the end record alone makes the archive.
    const quint64 directorySize = quint64(position()) - directoryOffset;
    if (!writeAll(endRecords(directoryOffset, directorySize)))
        return false;
    // Set only after the end records are written, so a failed attempt does not count as a complete
    // archive.
    m_finished = true;
    return true;
}
