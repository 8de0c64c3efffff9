#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include "base/zip/zipformat.h"

#include <memory>

class QBuffer;
class QIODevice;

// The one writer of ZIP archives. It writes entry by entry to a seekable device, holding no more
// of it than a buffer of the entry being compressed and one small record per entry: a package of
// many thousand tiles costs the memory of one. Or it gathers a small archive in memory (a skin, a
// skin component), whose bytes() are checked or read back, and which save() puts into place whole
// or not at all. The sizes and CRC of each entry stand in its local header (no data descriptors),
// which is completed once its data are written. The archive takes the ZIP64 form only where a
// size, an offset or the number of entries needs it. Every name is checked before it is written
// (ZipFormat::isSafeEntryName).
class ZipWriter
{
    Q_DISABLE_COPY_MOVE(ZipWriter)

public:
    // How entries given as bytes are stored. Entries read from a device are always deflated at
    // zlib's default level, as they are read.
    enum class Compression {
        Deflate,             // at zlib's default level, every entry (a package's)
        DeflateWhereSmaller, // at the best level, and stored as they are where that is not smaller
        Store,               // as they are
    };
    // One entry as it was written.
    struct Entry : ZipFormat::EntryRecord
    {
        QByteArray name;
        bool zip64Local = false;
    };

    // The archive begins at the device's current position; the device stays the caller's.
    explicit ZipWriter(QIODevice *device);
    // An archive gathered in memory, its entries deflated where that makes them smaller.
    ZipWriter();
    ~ZipWriter();

    void setCompression(Compression compression) { m_compression = compression; }
    // The entries written so far, in order.
    const QList<Entry> &entries() const { return m_written; }

    // Adds an entry of that name and content, stamped with the given time. False, with the reason
    // in errorString(), when the name is refused (ZipFormat::isSafeEntryName) or a write fails;
    // after a failure the archive cannot be completed.
    bool addEntry(const QString &name, const QByteArray &data, const QDateTime &modified);
    // The same with the content read from source, from its current position to its end.
    bool addEntry(const QString &name, QIODevice *source, const QDateTime &modified);
    // Adds the data under path ("\" becomes "/") now, after an entry for each of its folders that
    // has none yet, as a skin's files are stored. False when the path is refused (nothing is
    // added, the archive stays usable) or a write fails.
    bool addFile(const QByteArray &data, const QString &path);
    // Writes the central directory: the archive is complete when this returns true.
    bool finish();

    QString errorString() const { return m_error; }

    // The complete archive gathered in memory (finished now if it was not); empty when a write
    // failed.
    QByteArray bytes();
    // Puts the archive gathered in memory into the file: written beside it and renamed over it
    // once complete (WzSaveFile), so a failure leaves the file as it was. 0 when every byte was
    // written, 1 when the file cannot be opened for writing, 2 when not all bytes reached it, with
    // the system's reason in errorString(). savedBytes, when given, then holds the bytes the file
    // holds.
    int save(const QString &fileName, QByteArray *savedBytes = nullptr);

private:
    bool fail(const QString &reason);
    bool writeAll(const QByteArray &bytes);
    bool writeAll(const char *data, qint64 length);
    // A new entry's record with its name, time and place; false when the name is refused or the
    // archive cannot take entries.
    bool startEntry(const QString &name, const QDateTime &modified, Entry *entry);
    QByteArray localHeader(const Entry &entry) const;
    // Writes bytes stored as they are or deflated already, their sizes and CRC known.
    bool addPrepared(Entry entry, const QByteArray &stored);
    // Deflates what source holds, from its position to its end, after the local header.
    bool writeData(QIODevice *source, Entry *entry, quint64 sizeLimit);
    // Fills in the local header's CRC and sizes once the data are written.
    bool completeLocalHeader(const Entry &entry);
    QByteArray centralHeader(const Entry &entry) const;
    QByteArray endRecords(quint64 directoryOffset, quint64 directorySize) const;
    qint64 position() const;

    std::unique_ptr<QBuffer> m_memory; // the device of an archive gathered in memory
    QIODevice *m_device;
    qint64 m_start;
    QSet<QString> m_names; // the names written
    Compression m_compression = Compression::Deflate;
    QList<Entry> m_written;
    QString m_error;
    bool m_finished = false;
};
