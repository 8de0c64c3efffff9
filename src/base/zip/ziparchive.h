#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "base/zip/zipformat.h"

#include <memory>

class QIODevice;
class ZipFileReader;

// One file or folder of a ZipArchive. save() recomputes every number from data and
// name, so a caller that replaces data needs to touch nothing else.
struct ZipEntry : ZipFormat::EntryRecord
{
    QByteArray data; // uncompressed content; empty for a folder (and for an entry not read yet)
    QString name;    // path inside the archive, "/" separated; a folder's ends in "/"

    // An entry that load() found but nobody asked for yet: the archive it is read from, and its
    // place in that archive's directory. Null once data is read.
    std::shared_ptr<const ZipFileReader> source;
    qsizetype sourceIndex = -1;
    bool isRead() const { return !source; }
};

// The ZIP archive of skin files (".wzsk") and skin component packages (".wzskc"), held in
// memory; it reads through ZipFileReader and writes through ZipStreamWriter, the package code.
//
// Only the methods stored and deflated are known; no encryption. Reading is bounded and lazy:
// load() reads the directory and refuses entries whose names could escape a folder ("..",
// absolute paths, "\"), and an entry's data is inflated only when it is asked for (fileData(),
// readAll()), so that a skin of a few megabytes that claims gigabytes costs nothing for what
// its document never names. Inflated data must match the directory's length and CRC, and entry
// and total inflated sizes are capped. Entries that cannot be taken are removed from entries and
// listed in rejections().
class ZipArchive
{
    Q_DISABLE_COPY_MOVE(ZipArchive)

public:
    // Largest data of one entry and of all entries together that are read; no archive file
    // larger than the total is read either.
    static constexpr qint64 MaxEntrySize = qint64(256) << 20;
    static constexpr qint64 MaxTotalSize = qint64(512) << 20;

    enum class RejectReason {
        CrcMismatch,   // the decoded data do not match the stored CRC-32
        SizeMismatch,  // a damaged stream, or data of another length than the header says
        UnknownMethod, // neither stored nor deflated
        UnsafeName,    // "..", an absolute path, "\" or an empty name
        TooLarge,      // beyond MaxEntrySize or MaxTotalSize
        Truncated,     // the archive ends inside the entry, or before its directory
    };
    struct Rejection
    {
        QString name;
        RejectReason reason;
    };

    ZipArchive();
    ~ZipArchive();

    // 1 when the file cannot be opened for reading; otherwise 0 after listing every entry
    // of its directory that may be taken (also when nothing in it was usable). Their data is
    // read later.
    int load(const QString &fileName);
    // The same from a device open for reading (a file a gate opened).
    int load(QIODevice &device);
    // The same on archive bytes already in memory; always 0.
    int loadFromData(const QByteArray &bytes);
    // Reads the data of every entry not read yet; damaged ones are removed and listed.
    void readAll();

    // 0 when every byte was written, 1 when the file cannot be opened for writing,
    // 2 when not all bytes reached it. The file is replaced only on success; savedBytes, when
    // given, then holds the bytes the file holds.
    int save(const QString &fileName, QByteArray *savedBytes = nullptr);
    // Why the last save failed, in the system's words ("No space left on device").
    QString saveError() const { return m_saveError; }
    // The bytes that save() writes, with every entry's numbers recomputed.
    QByteArray toByteArray();

    // Appends the data under path ("\" becomes "/") after any missing folder entries.
    // Returns 0, or 1 when the path is refused (".." or absolute) and nothing is added.
    int addFile(const QByteArray &data, const QString &path);
    // The data of the first entry of that name, read now if it was not yet; empty when there
    // is none, or when it is damaged or larger than maxSize (it is then removed and listed in
    // rejections()). An entry whose header claims more than maxSize is not inflated at all, and
    // inflating stops one byte past what the header claims, so no header can make it read more.
    QByteArray fileData(const QString &name, qint64 maxSize = MaxEntrySize);
    // Removes the entry of that name and lists it in rejections(): for a reader that finds its
    // data unfit (a picture of too many pixels). Nothing happens when there is none.
    void refuse(const QString &name, RejectReason reason);
    // Index in entries of the first entry of exactly that name (case-sensitive), or -1.
    int indexOf(const QString &name) const;

    // What was kept out since the last load: damaged headers in file order, then the
    // entries whose data failed when read.
    const QList<Rejection> &rejections() const { return m_rejections; }

    // The CRC-32 of ZIP and zlib.
    quint32 crc32(const QByteArray &bytes) const;
    // The four bytes of value, least significant first.
    static QByteArray intToBytes(qint32 value);

    // Whether a name may be stored in or taken from an archive.
    static bool isSafeEntryName(const QString &name);

    bool compress = true;      // whether save() tries to deflate each entry
    QList<ZipEntry *> entries; // owned; written in this order

private:
    void reject(const QString &name, RejectReason reason);
    // Inflates and checks the entry's stored bytes; false (and a rejection) when they fail.
    bool read(ZipEntry *entry);
    // Writes every entry to device, their numbers recomputed; false with the reason in error.
    bool write(QIODevice *device, QString *error);

    qint64 m_readTotal = 0; // data read since the last load, against MaxTotalSize
    QList<Rejection> m_rejections;
    QString m_saveError;
};
