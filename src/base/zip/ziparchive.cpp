/*
 * Holds a ZIP archive in memory as a list of entries whose data is inflated on demand. Loading
 * checks the directory alone and appends entries that share one reader; read() later turns such an
 * entry into one with its own data, for fileData() one name at a time and for readAll() all that
 * are left. Writing starts with readAll(), so saving can itself remove damaged entries and add
 * rejections. A load adds to the entries already there and does not replace them.
 */
#include "base/zip/ziparchive.h"

#include "base/wzsavefile.h"
#include "base/zip/zipfilereader.h"
#include "base/zip/zipformat.h"
#include "base/zip/zipstreamwriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcZip, "rotavista.zip")

namespace {

using namespace ZipFormat;

// read() asks only about failed results, so Read is listed just to keep the switch complete
// without a default; it shares the fallback with SizeMismatch.
ZipArchive::RejectReason rejectReason(ZipFileReader::ReadResult result)
{
    switch (result) {
    case ZipFileReader::ReadResult::TooLarge:
        return ZipArchive::RejectReason::TooLarge;
    case ZipFileReader::ReadResult::CrcMismatch:
        return ZipArchive::RejectReason::CrcMismatch;
    case ZipFileReader::ReadResult::Unreadable:
        return ZipArchive::RejectReason::Truncated;
    case ZipFileReader::ReadResult::Read:
    case ZipFileReader::ReadResult::SizeMismatch:
        break;
    }
    return ZipArchive::RejectReason::SizeMismatch;
}

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    qDeleteAll(entries);
}

quint32 ZipArchive::crc32(const QByteArray &bytes) const
{
    // The leading :: picks zlib's function over this method of the same name. The inner call with
    // Z_NULL yields zlib's starting value for the checksum.
    return quint32(
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

QByteArray ZipArchive::intToBytes(qint32 value)
{
    QByteArray out;
    // The cast keeps the bit pattern, so -1 becomes four bytes of 0xFF.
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
    // Whole path parts are compared: "a/../b" is refused, while "a..b" passes.
    return !parts.contains(QStringLiteral(".."));
}

// Only records the refusal; taking the entry out of entries and deleting it is left to the caller.
void ZipArchive::reject(const QString &name, RejectReason reason)
{
    m_rejections.append({name, reason});
}

int ZipArchive::load(const QString &fileName)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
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
        // loadFromData(), which otherwise clears the old rejections, is not reached on this path.
        m_rejections.clear();
        reject(QString(), RejectReason::TooLarge);
        return 0;
    }
    return loadFromData(device.read(MaxTotalSize));
}

int ZipArchive::loadFromData(const QByteArray &bytes)
{
    m_rejections.clear();
    m_readTotal = 0;
    // Data already held by entries of an earlier load or from addFile() counts against
    // MaxTotalSize too. Removing an entry later gives nothing back to the total until the next
    // load counts again.
    for (const ZipEntry *entry : std::as_const(entries))
        m_readTotal += entry->data.size();

    auto reader = std::make_shared<ZipFileReader>(bytes);
    if (!reader->open()) {
        qCDebug(lcZip) << "Zip - No directory:" << reader->errorString();
        // An archive cut short before its directory begins as one; other bytes are no archive.
        if (bytes.startsWith(QByteArray::fromRawData("PK\x03\x04", 4)))
            reject(QString(), RejectReason::Truncated);
        return 0;
    }
    const QList<ZipFileReader::Entry> &found = reader->entries();
    for (qsizetype i = 0; i < found.size(); ++i) {
        const ZipFileReader::Entry &stored = found.at(i);
        if (!isSafeEntryName(stored.name)) {
            qCDebug(lcZip) << "Zip - Refused entry name:" << stored.name;
            reject(stored.name, RejectReason::UnsafeName);
            continue;
        }
        if (stored.uncompressedSize > quint64(MaxEntrySize)) {
            qCDebug(lcZip) << "Zip - Entry too large:" << stored.name << stored.uncompressedSize;
            reject(stored.name, RejectReason::TooLarge);
            continue;
        }
        const bool known = stored.method == MethodStored || stored.method == MethodDeflated;
        // An empty entry of an unknown method is let through, as it has no content to decode; an
        // encrypted one is refused whatever its size.
        if ((!known && stored.uncompressedSize != 0) || (stored.flags & FlagEncrypted)) {
            qCDebug(lcZip) << stored.name << " - ZIP unknown method" << stored.method;
            reject(stored.name, RejectReason::UnknownMethod);
            continue;
        }
        auto *entry = new ZipEntry;
        static_cast<ZipFormat::EntryRecord &>(*entry) = stored;
        entry->name = stored.name;
        // The entry shares the archive bytes (no copy) until its data is asked for.
        entry->source = reader;
        // The index is the place in the reader's directory, not in entries: the two differ once an
        // entry was refused or entries held something before this load.
        entry->sourceIndex = i;
        entries.append(entry);
    }
    return 0;
}

// Must be called only for an entry that still has its source. On false the entry has no data but
// already counts as read, so the caller has to delete it, as readAll() and fileData() do; left in
// the list it would pass for an empty file.
bool ZipArchive::read(ZipEntry *entry)
{
    // The entry may take no more than what is left of the total: with 500 MiB already read, 12 MiB
    // remain of the 512.
    const ZipFileReader::ReadResult result =
        entry->source->readEntry(entry->sourceIndex, MaxTotalSize - m_readTotal, &entry->data);
    // Letting go of the reader here frees the archive bytes it shares once the last entry waiting
    // on it is read or deleted.
    entry->source.reset();
    entry->sourceIndex = -1;
    if (result != ZipFileReader::ReadResult::Read) {
        qCDebug(lcZip) << entry->name << " - ZIP entry refused:" << int(result);
        entry->data.clear();
        reject(entry->name, rejectReason(result));
        return false;
    }
    m_readTotal += entry->data.size();
    return true;
}

void ZipArchive::readAll()
{
    // The index moves on only past an entry that stays; after a removal the next entry has slid
    // into the same place.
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
    // Stops before the last part, which is the file itself: "a/b/c.png" makes sure of "a/" and
    // then "a/b/", parents before children.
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
    // For an entry not read yet the size claimed by the directory decides, so an oversized one is
    // turned away before anything is inflated.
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

bool ZipArchive::write(QIODevice *device, QString *error)
{
    // Entries still waiting on their archive have empty data and would be written as empty files.
    // This also drops the damaged ones before the loop below walks the list.
    readAll();
    ZipStreamWriter writer(device);
    writer.setCompression(compress ? ZipStreamWriter::Compression::DeflateWhereSmaller
                                   : ZipStreamWriter::Compression::Store);
    const QDateTime now = QDateTime::currentDateTime();
    for (ZipEntry *entry : std::as_const(entries)) {
        if (!writer.addEntry(entry->name, entry->data, now)) {
            *error = writer.errorString();
            return false;
        }
        // Takes over the record the writer has just made for this entry, so the numbers in memory
        // match what was written.
        static_cast<ZipFormat::EntryRecord &>(*entry) = writer.entries().last();
    }
    if (!writer.finish()) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

QByteArray ZipArchive::toByteArray()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QString error;
    if (!write(&buffer, &error))
        qCDebug(lcZip) << "Error writing archive:" << error;
    return buffer.data();
}

int ZipArchive::save(const QString &fileName, QByteArray *savedBytes)
{
    m_saveError.clear();
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    WzSaveFile file(fileName);
    if (!file.open()) {
        m_saveError = file.errorString();
        return 1;
    }
    QString error;
    // Whoever asks for the bytes gets exactly those the file holds: written from one buffer.
    QBuffer kept;
    kept.open(QIODevice::ReadWrite);
    // With savedBytes the archive is built in the buffer first and then written in one go, where a
    // short count is a failure; without it the entries go straight to the file.
    const bool written =
        savedBytes ? write(&kept, &error) && file.write(kept.data()) == kept.size() : write(&file, &error);
    // commit() is tried only after everything was written, so a failed write never replaces the
    // existing file.
    if (!written || !file.commit()) {
        qCDebug(lcZip) << "Error writing file!" << error;
        // The file's own write error comes first, then the archive writer's reason, then the
        // general error, which covers a failed commit. It is picked before the writing is
        // cancelled.
        m_saveError = !file.writeError().isEmpty() ? file.writeError() : !error.isEmpty() ? error : file.errorString();
        file.cancelWriting();
        return 2;
    }
    // Set only after the commit, so on failure the caller's bytes stay as they were.
    if (savedBytes)
        *savedBytes = kept.data();
    return 0;
}
