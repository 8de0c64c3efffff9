#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "base/zip/zipformat.h"

class QIODevice;

// Writes a ZIP archive entry by entry to a seekable device, holding no more of it than a buffer of
// the entry being compressed and one small record per entry: a package of many thousand tiles
// costs the memory of one. Entries are deflated; the sizes and CRC of each stand in its local
// header (no data descriptors), which is completed once its data are written. The archive takes
// the ZIP64 form only where a size, an offset or the number of entries needs it.
class ZipStreamWriter
{
    Q_DISABLE_COPY_MOVE(ZipStreamWriter)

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
    explicit ZipStreamWriter(QIODevice *device);
    ~ZipStreamWriter();

    void setCompression(Compression compression) { m_compression = compression; }
    // The entries written so far, in order.
    const QList<Entry> &entries() const { return m_written; }

    // Adds an entry of that name and content, stamped with the given time. False, with the reason
    // in errorString(), when the name is refused (ZipArchive::isSafeEntryName) or a write fails;
    // after a failure the archive cannot be completed.
    bool addEntry(const QString &name, const QByteArray &data, const QDateTime &modified);
    // The same with the content read from source, from its current position to its end.
    bool addEntry(const QString &name, QIODevice *source, const QDateTime &modified);
    // Writes the central directory: the archive is complete when this returns true.
    bool finish();

    QString errorString() const { return m_error; }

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

    QIODevice *m_device;
    qint64 m_start;
    Compression m_compression = Compression::Deflate;
    QList<Entry> m_written;
    QString m_error;
    bool m_finished = false;
};
