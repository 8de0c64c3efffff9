/*
 * Lays out a TIFF block in one forward pass by computing every offset beforehand. Directories name
 * each other by list index, and ifdOffset() turns an index into a position by adding up ifdSize()
 * of those before it, so links may point forward or back. build() then writes the bytes, and its
 * layout has to match ifdSize() exactly or every later offset is wrong. The entry helpers encode
 * values in the builder's byte order, so entries belong with a builder of the same order.
 */
#pragma once

// Builds small TIFF/EXIF blocks for the tests: a header, then the directories in list order,
// each followed by the values that do not fit into its entries.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

class TiffBlockBuilder
{
public:
    struct Entry
    {
        quint16 tag = 0;
        quint16 type = 0;
        quint32 count = 0;
        QByteArray value; // already in the block's byte order
        // When set, this wins over value, and the directory's offset is written instead.
        int subIfd = -1;  // index of the directory this entry points to
    };
    struct Ifd
    {
        QList<Entry> entries;
        // Index of the following directory; a negative value writes offset 0, which ends the
        // chain.
        int next = -1;
    };

    explicit TiffBlockBuilder(bool littleEndian = true)
        : m_little(littleEndian)
    {
    }

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, '\0');
        m_little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, '\0');
        m_little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }

    Entry ascii(quint16 tag, const QByteArray &text) const { return {tag, 2, quint32(text.size() + 1), text + '\0'}; }
    Entry asciiNoNul(quint16 tag, const QByteArray &text) const { return {tag, 2, quint32(text.size()), text}; }
    Entry byteValue(quint16 tag, quint8 v) const { return {tag, 1, 1, QByteArray(1, char(v))}; }
    Entry shortValue(quint16 tag, quint16 v) const { return {tag, 3, 1, u16(v)}; }
    Entry longValue(quint16 tag, quint32 v) const { return {tag, 4, 1, u32(v)}; }
    Entry rationals(quint16 tag, const QList<QPair<quint32, quint32>> &values) const
    {
        Entry e{tag, 5, quint32(values.size()), {}};
        for (const auto &[n, d] : values)
            e.value += u32(n) + u32(d);
        return e;
    }
    // Count and value are taken as given, so they can disagree.
    Entry raw(quint16 tag, quint16 type, quint32 count, const QByteArray &value) const
    {
        return {tag, type, count, value};
    }
    // The zero is a placeholder that build() replaces with the real offset.
    Entry pointer(quint16 tag, int ifdIndex) const { return {tag, 4, 1, u32(0), ifdIndex}; }

    // Offset at which directory i starts in the built block.
    quint32 ifdOffset(const QList<Ifd> &ifds, int index) const
    {
        // The first directory follows the 8-byte header. The index must not exceed the list's
        // size.
        quint32 offset = 8;
        for (int i = 0; i < index; ++i)
            offset += ifdSize(ifds[i]);
        return offset;
    }

    QByteArray build(const QList<Ifd> &ifds) const
    {
        QByteArray block = m_little ? QByteArray("II") : QByteArray("MM");
        block += u16(42) + u32(ifds.isEmpty() ? 0 : 8);
        for (int i = 0; i < ifds.size(); ++i) {
            const Ifd &ifd = ifds[i];
            const quint32 start = ifdOffset(ifds, i);
            // Long values start right after the entry table and the next link: one entry at offset
            // 8 puts them at 8 + 2 + 12 + 4 = 26.
            quint32 dataOffset = start + 2 + 12 * quint32(ifd.entries.size()) + 4;
            QByteArray outOfLine;
            block += u16(quint16(ifd.entries.size()));
            for (const Entry &e : ifd.entries) {
                block += u16(e.tag) + u16(e.type) + u32(e.count);
                if (e.subIfd >= 0) {
                    block += u32(ifdOffset(ifds, e.subIfd));
                } else if (e.value.size() <= 4) {
                    // Short values are stored in the entry itself, at its left end in both byte
                    // orders, with zeros behind.
                    block += e.value.leftJustified(4, '\0', true);
                } else {
                    block += u32(dataOffset + quint32(outOfLine.size()));
                    outOfLine += padded(e.value);
                }
            }
            block += u32(ifd.next >= 0 ? ifdOffset(ifds, ifd.next) : 0);
            block += outOfLine;
        }
        return block;
    }

private:
    // An even length keeps the following values and directories on even offsets; the entry's count
    // stays unpadded.
    static QByteArray padded(const QByteArray &value) { return value.size() % 2 ? value + '\0' : value; }

    quint32 ifdSize(const Ifd &ifd) const
    {
        quint32 size = 2 + 12 * quint32(ifd.entries.size()) + 4;
        for (const Entry &e : ifd.entries) {
            // The same test as in build(): only values over four bytes take room outside the
            // entry, counted with their padding.
            if (e.subIfd < 0 && e.value.size() > 4)
                size += quint32(padded(e.value).size());
        }
        return size;
    }

    bool m_little;
};
