#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "base/wzreaderkinds.h"
#include "base/zip/zipformat.h"

#include <memory>

class QIODevice;

// The one reader of ZIP archives: skins and skin components received from anyone, output packages
// served or checked. It reads a file or bytes in memory without loading them whole: open() reads
// the central directory, and an entry's content is inflated only when it is asked for, so that an
// archive that claims gigabytes costs nothing for what nobody names. Archives come from anywhere:
// every size and offset is checked against the archive, the directory is bounded, the ZIP64
// records are understood, an entry's local header must agree with its directory entry, and an
// entry whose data turn out other than its directory says (their length, their CRC) fails its last
// read instead of ending quietly. Methods stored and deflated; no encryption.
//
// open() leaves out, and lists in rejections(), every entry whose name could escape a folder
// (ZipFormat::isSafeEntryName) and every one it cannot read (another method, encryption). A
// received document's archive (Bounds::Received, the default) is bounded besides: no archive file
// larger than a received archive's cap (ReceivedArchiveBounds) is read, no entry whose directory claims
// more than an entry's cap (ReceivedArchiveEntryBounds) is taken, and the data that fileData() gives stay within that
// cap together. A package read as streams, or an archive read back as the program has just written it, has none
// (Bounds::Unbounded).
class ZipReader
{
public:
    enum class Bounds {
        Received,  // a document's archive, read whole entry by entry: bounded as said above
        Unbounded, // a package whose entries are read as streams, an archive the program just wrote
    };

    // One entry as the central directory gives it.
    struct Entry : ZipFormat::EntryRecord
    {
        QString name;
        QByteArray data; // the content once fileData() read it
        bool isRead = false;
    };
    // How a whole read of an entry ended.
    enum class ReadResult {
        Read,
        TooLarge,     // the directory claims more than the reader's size
        SizeMismatch, // a damaged stream, data of another length, or a local header that disagrees
        CrcMismatch,  // the data do not match their CRC-32
        Unreadable,   // an unknown method, encryption, or data beyond the archive's end
    };
    // Why an entry was left out.
    enum class RejectReason {
        CrcMismatch,   // the decoded data do not match the stored CRC-32
        SizeMismatch,  // a damaged stream, or data of another length than the header says
        UnknownMethod, // neither stored nor deflated, or encrypted
        UnsafeName,    // "..", an absolute path, "\" or an empty name
        TooLarge,      // beyond an entry's cap or the archive's cap, or the size a caller reads
        Truncated,     // the archive ends inside the entry, or before its directory
        Malformed,     // its data claim what their reader does not take; the reader tells why
    };
    struct Rejection
    {
        QString name; // empty for the whole archive
        RejectReason reason;
        QString why; // the reader's words for Malformed, a clause of its own about the entry
    };

    explicit ZipReader(const QString &fileName, Bounds bounds = Bounds::Received);
    // An archive held in memory; the bytes are shared, not copied.
    explicit ZipReader(const QByteArray &bytes, Bounds bounds = Bounds::Received);
    ~ZipReader();

    // Reads the directory; false with the reason in errorString() when the file cannot be read or
    // is no ZIP file this reader understands. A received archive too large to read, or cut short
    // before its directory, is listed in rejections() under an empty name.
    bool open();
    QString errorString() const { return m_error; }

    // Every entry's name, in directory order.
    QStringList entryNames() const;
    // Every entry taken, in directory order.
    const QList<Entry> &entries() const { return m_entries; }
    bool contains(const QString &name) const;
    // The place in entries() of the first entry of exactly that name (case-sensitive); -1 when
    // there is none.
    qsizetype indexOf(const QString &name) const;

    // The content of the first entry of that name, read now if it was not yet; empty when there
    // is none, or when it is damaged or larger than maxSize (it is then left out and listed in
    // rejections()). An entry whose directory claims more than maxSize is not inflated at all, and
    // inflating stops one byte past what it claims, so no header can make it read more.
    QByteArray fileData(const QString &name, qint64 maxSize = ReceivedArchiveEntryBounds.maxBytes);
    // Reads every entry not read yet; damaged ones are left out and listed.
    void readAll();
    // Leaves out the entry of that name and lists it in rejections(): for a reader that finds its
    // data unfit (a picture of too many pixels), with its words why. Nothing happens when there is none.
    void refuse(const QString &name, RejectReason reason, const QString &why = {});
    // What was left out: at open in directory order, then the entries whose data failed when read.
    const QList<Rejection> &rejections() const { return m_rejections; }

    // The content of the first entry of exactly that name, as a sequential device opened for
    // reading whose size() is the entry's size; null when there is none or it cannot be read (an
    // unknown method, encryption, data beyond the archive's end, a local header that disagrees).
    std::unique_ptr<QIODevice> openEntry(const QString &name) const;
    // The same for the entry at that place of entries().
    std::unique_ptr<QIODevice> openEntry(qsizetype index) const;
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
    // Whether an entry of the directory may be taken; false after listing why not.
    bool takes(const Entry &entry);
    // Reads the entry at that place whole, within what is left of the total; false when it fails,
    // and it is then left out and listed.
    bool read(qsizetype index);
    void reject(const QString &name, RejectReason reason, const QString &why = {});
    const Entry *find(const QString &name) const;
    // A device of its own on the archive, open for reading; null, with the reason in error when
    // one is given, when it cannot be opened.
    std::unique_ptr<QIODevice> openArchive(QString *error) const;
    // The entry's data as stored, positioned at their start; null when the entry cannot be read.
    std::unique_ptr<QIODevice> openStored(const Entry &entry, ReadResult *why) const;

    QString m_fileName;
    QByteArray m_bytes;
    bool m_inMemory = false;
    Bounds m_bounds;
    qint64 m_fileSize = 0;
    qint64 m_directoryOffset = 0; // entries' data end before it
    qint64 m_readTotal = 0;       // data fileData() gave, against the archive's cap
    QList<Entry> m_entries;
    QList<Rejection> m_rejections;
    QString m_error;
};
