#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class QIODevice;

// Writes a ZIP archive entry by entry to a seekable device, holding no more of it than a buffer of
// the entry being compressed and one small record per entry: a package of many thousand tiles
// costs the memory of one. Every entry is deflated at zlib's default level; its sizes and CRC
// stand in its local header (no data descriptors), which is completed once its data are written.
// The archive takes the ZIP64 form only where a size, an offset or the number of entries needs it.
class ZipStreamWriter
{
    Q_DISABLE_COPY_MOVE(ZipStreamWriter)

public:
    // The archive begins at the device's current position; the device stays the caller's.
    explicit ZipStreamWriter(QIODevice *device);
    ~ZipStreamWriter();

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
    struct Written
    {
        QByteArray name;
        quint16 flags = 0;
        quint16 date = 0;
        quint16 time = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint64 offset = 0;
        bool zip64Local = false;
    };

    bool fail(const QString &reason);
    bool writeAll(const QByteArray &bytes);
    bool writeAll(const char *data, qint64 length);
    // Deflates what source holds, from its position to its end, after the local header.
    bool writeData(QIODevice *source, Written *entry, quint64 sizeLimit);
    // Fills in the local header's CRC and sizes once the data are written.
    bool completeLocalHeader(const Written &entry);
    QByteArray centralHeader(const Written &entry) const;
    QByteArray endRecords(quint64 directoryOffset, quint64 directorySize) const;
    qint64 position() const;

    QIODevice *m_device;
    qint64 m_start;
    QList<Written> m_written;
    QString m_error;
    bool m_finished = false;
};
