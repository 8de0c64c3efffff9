#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "base/zip/zipformat.h"

#include <memory>

class QIODevice;

// Reads entries of a ZIP archive, a file or bytes in memory, without loading it whole: open()
// reads the central directory, and an entry's content is inflated as it is read. Archives come
// from anywhere: every size and offset is checked against the archive, the directory is bounded,
// the ZIP64 records are understood, an entry's local header must agree with its directory entry,
// and an entry whose data turn out other than its directory says (their length, their CRC) fails
// its last read instead of ending quietly. Methods stored and deflated; no encryption.
class ZipFileReader
{
public:
    // Largest central directory read: far more entries than any package holds.
    static constexpr qint64 MaxDirectorySize = qint64(64) << 20;

    // One entry as the central directory gives it.
    struct Entry : ZipFormat::EntryRecord
    {
        QString name;
    };
    // How a whole read of an entry ended.
    enum class ReadResult {
        Read,
        TooLarge,     // the directory claims more than the reader's size
        SizeMismatch, // a damaged stream, data of another length, or a local header that disagrees
        CrcMismatch,  // the data do not match their CRC-32
        Unreadable,   // an unknown method, encryption, or data beyond the archive's end
    };

    explicit ZipFileReader(const QString &fileName);
    // An archive held in memory; the bytes are shared, not copied.
    explicit ZipFileReader(const QByteArray &bytes);
    ~ZipFileReader();

    // Reads the directory; false with the reason in errorString() when the file cannot be read or
    // is no ZIP file this reader understands.
    bool open();
    QString errorString() const { return m_error; }

    // Every entry's name, in directory order.
    QStringList entryNames() const;
    // Every entry, in directory order.
    const QList<Entry> &entries() const { return m_entries; }
    bool contains(const QString &name) const;
    // The content of the first entry of exactly that name, as a sequential device opened for
    // reading whose size() is the entry's size; null when there is none or it cannot be read (an
    // unknown method, encryption, data beyond the archive's end, a local header that disagrees).
    std::unique_ptr<QIODevice> openEntry(const QString &name) const;
    // The same for the entry at that place of entries().
    std::unique_ptr<QIODevice> openEntry(qsizetype index) const;
    // The place in entries() of the first entry of exactly that name; -1 when there is none.
    qsizetype indexOf(const QString &name) const;
    // The content of a stored (not compressed) entry from offset on, read where it lies: a part of
    // it costs only what is read. Its CRC is not checked, as only a part is read. Null for a
    // compressed entry, an offset at or beyond its end, or an entry that cannot be read.
    std::unique_ptr<QIODevice> openStoredEntryFrom(qsizetype index, qint64 offset) const;
    // Reads the entry at that place of entries() whole into data, which grows with what the
    // stream really gives; an entry whose directory claims more than maxSize is not read at all.
    // data is empty unless the result is Read.
    ReadResult readEntry(qsizetype index, qint64 maxSize, QByteArray *data) const;

private:
    // Finds the directory through the end records; false when they are missing or damaged.
    bool locateDirectory(QIODevice &file, qint64 *offset, qint64 *size, quint64 *count);
    bool readDirectory(const QByteArray &directory, quint64 count);
    const Entry *find(const QString &name) const;
    // A device of its own on the archive, open for reading; null, with the reason in error when
    // one is given, when it cannot be opened.
    std::unique_ptr<QIODevice> openArchive(QString *error) const;
    // The entry's data as stored, positioned at their start; null when the entry cannot be read.
    std::unique_ptr<QIODevice> openStored(const Entry &entry, ReadResult *why) const;

    QString m_fileName;
    QByteArray m_bytes;
    bool m_inMemory = false;
    qint64 m_fileSize = 0;
    qint64 m_directoryOffset = 0; // entries' data end before it
    QList<Entry> m_entries;
    QString m_error;
};
