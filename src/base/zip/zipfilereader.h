#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QIODevice;

// Reads entries of a ZIP file without loading it: open() reads the central directory, and an
// entry's content is inflated as it is read. Packages come from anywhere: every size and offset
// is checked against the file, the directory is bounded, the ZIP64 records are understood, and an
// entry whose data turn out other than its directory says (their length, their CRC) fails its
// last read instead of ending quietly. Methods stored and deflated; no encryption.
class ZipFileReader
{
public:
    // Largest central directory read: far more entries than any package holds.
    static constexpr qint64 MaxDirectorySize = qint64(64) << 20;

    explicit ZipFileReader(const QString &fileName);
    ~ZipFileReader();

    // Reads the directory; false with the reason in errorString() when the file cannot be read or
    // is no ZIP file this reader understands.
    bool open();
    QString errorString() const { return m_error; }

    // Every entry's name, in directory order.
    QStringList entryNames() const;
    bool contains(const QString &name) const;
    // The content of the first entry of exactly that name, as a sequential device opened for
    // reading whose size() is the entry's size; null when there is none or it cannot be read (an
    // unknown method, encryption, data beyond the file's end).
    std::unique_ptr<QIODevice> openEntry(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint64 localHeaderOffset = 0;
    };
    // Finds the directory through the end records; false when they are missing or damaged.
    bool locateDirectory(QIODevice &file, qint64 *offset, qint64 *size, quint64 *count);
    bool readDirectory(const QByteArray &directory, quint64 count);
    const Entry *find(const QString &name) const;

    QString m_fileName;
    qint64 m_fileSize = 0;
    qint64 m_directoryOffset = 0; // entries' data end before it
    QList<Entry> m_entries;
    QString m_error;
};
