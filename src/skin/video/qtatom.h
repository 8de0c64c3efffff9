#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The atoms of a QuickTime (or ISO base media / MP4) movie file. Every number in such a file is
// big-endian; an atom starts with its 32-bit size and its four-character type, and every field
// offset here counts from the first byte of that header.
//
// The reader works on untrusted bytes: every read is bounds-checked (a read past the end yields
// zero), sizes are taken as unsigned and never allowed past the bytes that are there, containers
// nest at most kMaxAtomDepth levels deep, and a compressed movie header is inflated at most once
// per container, all of them together into at most kMaxInflatedHeaderSize bytes.

class QuickTimeFile;
class QTAtomContainer;

using FourCC = quint32;

constexpr FourCC fourCC(const char (&text)[5])
{
    return (FourCC(quint8(text[0])) << 24) | (FourCC(quint8(text[1])) << 16) | (FourCC(quint8(text[2])) << 8)
           | FourCC(quint8(text[3]));
}

// The type as four characters, for messages.
QString fourCCText(FourCC type);

constexpr int kMaxAtomDepth = 16;
constexpr qsizetype kMaxInflatedHeaderSize = 8 * 1024 * 1024;

class QTAtom
{
public:
    explicit QTAtom(QTAtomContainer *parent = nullptr)
        : m_parent(parent)
    {
    }
    QTAtom(const QTAtom &) = delete;
    QTAtom &operator=(const QTAtom &) = delete;

    virtual void setSize(qint64 size);
    virtual ~QTAtom() = default;
    virtual void readFrom(const QuickTimeFile &file, qint64 offset);
    virtual FourCC type() const { return m_type; }
    virtual qint64 size() const { return m_size; }
    virtual bool isLargeSize() const { return m_largeSize; }
    virtual QString describe() const;

    QTAtomContainer *parent() const { return m_parent; }
    void setParent(QTAtomContainer *parent) { m_parent = parent; }
    // The number of ancestors.
    int depth() const;

protected:
    qint64 m_size = 0;
    FourCC m_type = 0;
    bool m_largeSize = false; // the size field was 1 and a 64-bit size follows the type
    QTAtomContainer *m_parent = nullptr;
};

class QTAtomData : public QTAtom
{
public:
    using QTAtom::QTAtom;

    void setSize(qint64 size) override;
    void readFrom(const QuickTimeFile &file, qint64 offset) override;
    qint64 size() const override { return m_data.size(); }
    // Reads the atom's header at offset of its data.
    virtual void read(qint64 offset);

    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

    // Big-endian reads at a byte offset of the data; zero where the bytes are not all there.
    quint8 readUInt8(qint64 offset) const;
    quint16 readUInt16(qint64 offset) const;
    quint32 readUInt24(qint64 offset) const;
    quint32 readUInt32(qint64 offset) const;
    quint64 readUInt48(qint64 offset) const;
    quint64 readUInt64(qint64 offset) const;
    // A signed 16.16 fixed-point number.
    float readFixed(qint64 offset) const;
    // A string of a length byte followed by that many bytes, cut at the end of the data.
    QString readPascalString(qint64 offset) const;

protected:
    bool has(qint64 offset, qint64 count) const;

    QByteArray m_data; // the atom's bytes, header included
};

class QTAtomContainer : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    ~QTAtomContainer() override;

    void read(qint64 offset) override;
    QString describe() const override;

    const QList<QTAtom *> &children() const { return m_children; }
    // This container when its type matches, else the first child of that type; with recursive set
    // a child container is searched the same way before the next child is looked at.
    QTAtom *findAtom(FourCC type, bool recursive) const;

private:
    QByteArray inflateMovieHeader(qint64 offset, qint64 length);

    QList<QTAtom *> m_children; // owned, in file order
    bool m_mayInflate = true;
    qsizetype m_inflatedTotal = 0; // kept by the root for the whole tree
};

class QTAtomTrackContainer : public QTAtomContainer
{
public:
    using QTAtomContainer::QTAtomContainer;
};

class QTMediaDataAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
};

class QTMovieHeaderAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

// The track header has two layouts: version 0 with 32-bit times and version 1 with 64-bit
// creation and modification times and duration, which moves every later field.
class QTTrackHeaderAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;

    int version() const { return readUInt8(8); }
    // The data holds the whole header of its version, up to the height.
    bool isComplete() const;
    quint32 trackId() const;
    quint64 duration() const;
    float width() const;
    float height() const;
};

class QTMediaHeaderAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTHdlrAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTVideoMediaInformationHeaderAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTBaseMediaInfoAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

// A user data text ("©nam" and its kind); its type is kept as 0xA9 followed by three zero bytes.
class QTUserDataAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    void read(qint64 offset) override;
    QString describe() const override;
};

class QTDataReferenceAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTTrackLoadAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTSampleDescriptionAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTSampleSizeAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

// The sample tables that only carry an entry count worth showing.
class QTCountAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTSampleChunkAtom : public QTCountAtom
{
public:
    using QTCountAtom::QTCountAtom;
};

class QTTimeSampleAtom : public QTCountAtom
{
public:
    using QTCountAtom::QTCountAtom;
};

class QTChunkOffsetAtom : public QTCountAtom
{
public:
    using QTCountAtom::QTCountAtom;
};

class QTEditListAtom : public QTCountAtom
{
public:
    using QTCountAtom::QTCountAtom;
};

class QTTrackRefAtom : public QTAtomData
{
public:
    using QTAtomData::QTAtomData;
    QString describe() const override;
};

class QTImageTagRefAtom : public QTTrackRefAtom
{
public:
    using QTTrackRefAtom::QTTrackRefAtom;
};

class QTHotspotRefAtom : public QTTrackRefAtom
{
public:
    using QTTrackRefAtom::QTTrackRefAtom;
};

class QTPanoRefAtom : public QTTrackRefAtom
{
public:
    using QTTrackRefAtom::QTTrackRefAtom;
};

// The first track header at or below the atom, searched as findAtom does with recursion.
QTTrackHeaderAtom *findTrackHeader(QTAtom *atom);
