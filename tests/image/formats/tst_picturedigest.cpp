// A picture is known by the bytes that decode to its pixels: the same image saved with other tags,
// or with bytes appended after its end, has the same picture digest and says what else differs;
// another pixel gives another picture; a file cut short has no picture at all.
#include "formatfixtures.h"
#include "tiffblockbuilder.h"

#include "support/peakmemory.h"

#include "base/wzboundedreader.h"
#include "image/formats/wzpicturedigest.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstring>

namespace {

QByteArray xmpPacket(const QString &artist)
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>%1</dc:creator>"
                          "</rdf:Description></rdf:RDF></x:xmpmeta>")
        .arg(artist)
        .toUtf8();
}

// The PNG file with a text chunk after its header, as a tagging tool adds one.
QByteArray withTextChunk(const QByteArray &png, const QByteArray &text)
{
    const QByteArray type("tEXt");
    quint32 crc = 0xffffffffu;
    for (const char c : type + text) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(text.size()), chunk.data());
    chunk += type + text;
    QByteArray check(4, '\0');
    qToBigEndian(~crc, check.data());
    // After the signature (8 bytes) and the header chunk (25 bytes).
    return png.left(33) + chunk + check + png.mid(33);
}

WzPictureDigest digestOf(const QByteArray &bytes, const WzReadBounds &bounds = WzReadBounds())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return WzPictureDigest::of(buffer, bounds);
}

// A file in memory that counts the bytes read from it.
class CountingBuffer : public QBuffer
{
public:
    explicit CountingBuffer(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 got = QBuffer::readData(data, size);
        bytesRead += std::max<qint64>(got, 0);
        return got;
    }
};

QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// A BigTIFF file whose first directory, right after the header, claims count entries and holds
// the entries given (20 bytes each), followed by padding bytes.
QByteArray bigTiff(quint64 count, const QByteArray &entries, qsizetype padding = 0)
{
    return QByteArray("II+\0", 4) + littleEndian(8, 2) + littleEndian(0, 2) + littleEndian(16, 8)
           + littleEndian(count, 8) + entries + QByteArray(padding, '\0');
}

QByteArray bigTiffEntry(quint16 tag, quint16 type, quint64 count, quint64 field)
{
    return littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(count, 8) + littleEndian(field, 8);
}

// A classic TIFF of width x 1 grey pixels in strips that each name the pixels, or the whole file.
QByteArray tiffWithStrips(int strips, quint32 width, bool wholeFile)
{
    TiffBlockBuilder tiff;
    const auto block = [&tiff, strips, width](quint32 offset, quint32 count) {
        QByteArray offsets;
        QByteArray counts;
        for (int i = 0; i < strips; ++i) {
            offsets += tiff.u32(offset);
            counts += tiff.u32(count);
        }
        return tiff.build(
            {{{tiff.longValue(256, width), tiff.shortValue(257, 1), tiff.shortValue(258, 8), tiff.shortValue(259, 1),
               tiff.shortValue(262, 1), tiff.raw(273, 4, quint32(strips), offsets), tiff.shortValue(277, 1),
               tiff.longValue(278, 1), tiff.raw(279, 4, quint32(strips), counts)},
              -1}});
    };
    const quint32 header = quint32(block(0, 0).size());
    return block(wholeFile ? 0 : header, wholeFile ? header + width : width) + QByteArray(width, 'p');
}

// A classic TIFF of one strip.
QByteArray tiffWithStrip(quint32 offset, quint32 count)
{
    TiffBlockBuilder tiff;
    return tiff.build({{{tiff.longValue(256, 16), tiff.shortValue(257, 1), tiff.shortValue(258, 8),
                         tiff.longValue(273, offset), tiff.longValue(279, count)},
                        -1}})
           + QByteArray(16, 'p');
}

// A file of size bytes that holds head at its start and zeros after it, as a sparse file reads,
// made as it is read: what it claims costs no memory here. Once flagAfter bytes have been read it
// sets the flag it is given.
class SparseFile : public QIODevice
{
public:
    SparseFile(const QByteArray &head, qint64 size)
        : m_head(head)
        , m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    std::atomic<bool> *flag = nullptr;
    qint64 flagAfter = 0;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 at = pos();
        const qint64 count = std::min(most, m_size - at);
        if (count <= 0)
            return 0;
        std::memset(data, 0, size_t(count));
        if (at < m_head.size())
            std::memcpy(data, m_head.constData() + at, size_t(std::min(count, m_head.size() - at)));
        m_read += count;
        if (flag && m_read >= flagAfter)
            *flag = true;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    qint64 m_size;
    qint64 m_read = 0;
};

// The first bytes of a classic TIFF of one column of `strips` rows, a strip each, whose strip
// offsets and byte counts are tables of bytes (type BYTE) at the offsets given.
QByteArray tiffOfByteTables(quint32 strips, quint32 offsetsAt, quint32 countsAt)
{
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(count, 4) + littleEndian(value, 4);
    };
    return QByteArray("II*\0", 4) + littleEndian(8, 4) + littleEndian(4, 2) + entry(256, 4, 1, 1)
           + entry(257, 4, 1, strips) + entry(273, 1, strips, offsetsAt) + entry(279, 1, strips, countsAt)
           + littleEndian(0, 4);
}

} // namespace

class TestPictureDigest : public QObject
{
    Q_OBJECT

private slots:
    void aPictureIsItsImageData_data();
    void aPictureIsItsImageData();
    void aFileWhoseNumbersLieHasNoPicture_data();
    void aFileWhoseNumbersLieHasNoPicture();
    void partsThatNameTheSameBytesCostABoundedRead_data();
    void partsThatNameTheSameBytesCostABoundedRead();
    void aReadingStopsAtItsBounds_data();
    void aReadingStopsAtItsBounds();
    void tablesOfBytesCostNoMoreThanTheirPieces();
    void aCancelIsSeenAmongEmptyStrips();

private:
    // The bytes of the pattern image saved as suffix, tagged by artist, with one pixel changed
    // when asked.
    QByteArray saved(const QString &suffix, const QString &artist, bool otherPixel);

    QTemporaryDir m_dir;
};

QByteArray TestPictureDigest::saved(const QString &suffix, const QString &artist, bool otherPixel)
{
    const WzImageSPtr image = makePatternImage(37, 23, 1);
    if (otherPixel)
        image->setPixel(5, 7, 1.0f, 0.0f, 0.0f, 1.0f);
    if (!artist.isEmpty())
        image->setXmpData(xmpPacket(artist));
    const QString path = m_dir.filePath(QStringLiteral("picture.") + suffix);
    if (!image->save(path, WzProgressSPtr()))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPictureDigest::aPictureIsItsImageData_data()
{
    QTest::addColumn<QString>("suffix");
    // Whether the format tells its tags and the bytes after its end apart from the picture.
    QTest::addColumn<bool>("toldApart");
    QTest::newRow("JPEG") << "jpg" << true;
    QTest::newRow("PNG") << "png" << true;
    QTest::newRow("TIFF") << "tif" << false;
    QTest::newRow("Photoshop") << "psd" << true;
    QTest::newRow("Photoshop big") << "psb" << true;
    QTest::newRow("KRO") << "kro" << true;
}

void TestPictureDigest::aPictureIsItsImageData()
{
    QFETCH(QString, suffix);
    QFETCH(bool, toldApart);
    const QByteArray plain = saved(suffix, QString(), false);
    const QByteArray artist("A photographer with a long name");
    // The PNG writer keeps no tags: added as a tool adds them.
    const QByteArray tagged = suffix == QLatin1String("png") ? withTextChunk(plain, QByteArray("Author\0", 7) + artist)
                                                             : saved(suffix, QString::fromLatin1(artist), false);
    const QByteArray other = saved(suffix, QString(), true);
    QVERIFY(!plain.isEmpty() && !tagged.isEmpty() && !other.isEmpty());
    const WzPictureDigest first = digestOf(plain);
    QVERIFY(!first.picture.isEmpty());

    // Tagged: the same picture; told apart where the format has its own place for tags.
    const WzPictureDigest retagged = digestOf(tagged);
    QCOMPARE(retagged.picture, first.picture);
    if (suffix != QLatin1String("kro")) {
        QVERIFY(tagged != plain);
        QCOMPARE(retagged.sameSurroundings(first), false);
    }
    QCOMPARE(retagged.trailing, first.trailing);

    // Bytes after the end: the same picture with the same tags.
    const WzPictureDigest appended = digestOf(plain + QByteArray("appended by a tool"));
    QCOMPARE(appended.picture, first.picture);
    QCOMPARE(appended.tags, first.tags);
    if (toldApart) {
        QVERIFY(appended.trailing != first.trailing);
        QVERIFY(first.sameSurroundings(digestOf(plain)));
    }

    // Another pixel: another picture.
    QVERIFY(digestOf(other).picture != first.picture);
    // Cut short: no picture at all.
    QCOMPARE(digestOf(plain.left(plain.size() * 3 / 4)).picture, QByteArray());
}

void TestPictureDigest::aFileWhoseNumbersLieHasNoPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    TiffBlockBuilder tiff;
    // 88 bytes: the count times the entry's 20 bytes wraps to nothing.
    QTest::newRow("BigTIFF directory of 2^62 entries") << bigTiff(quint64(1) << 62, {}, 64);
    QTest::newRow("BigTIFF directory of 2^64-1 entries") << bigTiff(~quint64(0), {}, 64);
    QTest::newRow("BigTIFF directory with more entries than bytes") << bigTiff(4, {}, 64);
    QTest::newRow("BigTIFF directory beyond the end")
        << QByteArray("II+\0", 4) + littleEndian(8, 2) + littleEndian(0, 2) + littleEndian(~quint64(0) - 3, 8);
    QTest::newRow("classic directory beyond the end") << QByteArray("II*\0", 4) + tiff.u32(0xfffffff0u);
    QTest::newRow("strip beyond the end") << tiffWithStrip(0xfffffff0u, 16);
    QTest::newRow("strip running past the end") << tiffWithStrip(8, 0xffffffffu);
    QTest::newRow("BigTIFF strip whose end wraps")
        << bigTiff(2, bigTiffEntry(273, 16, 1, 8) + bigTiffEntry(279, 16, 1, ~quint64(0) - 6) + littleEndian(0, 8), 32);
    QTest::newRow("BigTIFF values whose size wraps") << bigTiff(
        2, bigTiffEntry(273, 16, quint64(1) << 61, 8) + bigTiffEntry(279, 16, 1, 8) + littleEndian(0, 8), 32);
    // Width 2^31, height 2, 8 bytes a sample, 2^29 channels: 2^64 bytes, which wrap to none.
    const QByteArray kro = QByteArray("KRO\x01", 4)
                           + QByteArray::fromHex("80000000"
                                                 "00000002"
                                                 "00000040"
                                                 "20000000");
    QTest::newRow("KRO whose size wraps") << kro + QByteArray(16, 'k');
    // 2^21 rows of 2^43 bytes: 2^64, which wrap to none.
    QByteArray psd = QByteArray("8BPS\0\x01", 6) + QByteArray(6, '\0')
                     + QByteArray::fromHex("0020"
                                           "00010000"
                                           "80000000"
                                           "8000"
                                           "0003");
    psd += QByteArray(4 * 3, '\0') + QByteArray::fromHex("0000");
    QTest::newRow("Photoshop row whose size wraps") << psd + QByteArray(8, 'p');
}

void TestPictureDigest::aFileWhoseNumbersLieHasNoPicture()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(digestOf(bytes).picture, QByteArray());
}

void TestPictureDigest::partsThatNameTheSameBytesCostABoundedRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasPicture");
    constexpr quint32 width = 200000;
    // Each strip names the whole file (as far as the file goes: the header is the first bytes).
    QTest::newRow("every strip the whole file") << tiffWithStrips(64, width, true) << false;
    QTest::newRow("every strip the pixels") << tiffWithStrips(64, width, false) << false;
    // Two strips that share their bytes are read within the budget: such files exist.
    QTest::newRow("two strips of the same pixels") << tiffWithStrips(2, width, false) << true;
}

void TestPictureDigest::partsThatNameTheSameBytesCostABoundedRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasPicture);
    CountingBuffer file(bytes);
    const WzReadBounds bounds;
    const WzPictureDigest digest = WzPictureDigest::of(file, bounds);
    QCOMPARE(!digest.picture.isEmpty(), hasPicture);
    QVERIFY2(quint64(file.bytesRead) <= bounds.timesSize * quint64(bytes.size()) + bounds.extraBytes,
             qPrintable(QString::number(file.bytesRead)));
}

void TestPictureDigest::aReadingStopsAtItsBounds_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("canceled");
    for (const char *suffix : {"jpg", "png", "tif", "psd", "kro"}) {
        QTest::addRow("%s canceled", suffix) << suffix << true;
        QTest::addRow("%s late", suffix) << suffix << false;
    }
}

void TestPictureDigest::aReadingStopsAtItsBounds()
{
    QFETCH(QString, suffix);
    QFETCH(bool, canceled);
    const QByteArray bytes = saved(suffix, QString(), false);
    QVERIFY(!digestOf(bytes).picture.isEmpty());
    const std::atomic<bool> flag{true};
    WzReadBounds bounds;
    if (canceled)
        bounds.canceled = &flag;
    else
        bounds.deadline = QDeadlineTimer(0);
    CountingBuffer file(bytes);
    QCOMPARE(WzPictureDigest::of(file, bounds).picture, QByteArray());
    QCOMPARE(file.bytesRead, 0);
}

// Strip tables of type BYTE cost one byte a strip in the file and were held as eight-byte numbers:
// a file of 64 MB claiming 32 million strips held more than half a gigabyte. Read a piece at a
// time, they cost the pieces.
void TestPictureDigest::tablesOfBytesCostNoMoreThanTheirPieces()
{
    constexpr quint32 strips = 32 << 20;
    SparseFile file(tiffOfByteTables(strips, 1 << 20, (1 << 20) + strips), qint64(1 << 20) + 2 * qint64(strips));
    const PeakMemory peak;
    const WzPictureDigest digest = WzPictureDigest::of(file, WzReadBounds());
    QVERIFY2(peak.grown() < (24 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    // Empty strips all: a picture of nothing, but one.
    QVERIFY(!digest.picture.isEmpty());
}

// Canceled once its tables are read: the walk over millions of empty strips, which reads nothing,
// stops all the same.
void TestPictureDigest::aCancelIsSeenAmongEmptyStrips()
{
    constexpr quint32 strips = 8 << 20;
    SparseFile file(tiffOfByteTables(strips, 1 << 20, (1 << 20) + strips), qint64(1 << 20) + 2 * qint64(strips));
    std::atomic<bool> canceled{false};
    file.flag = &canceled;
    file.flagAfter = qint64(2) * strips;
    WzReadBounds bounds;
    bounds.canceled = &canceled;
    QCOMPARE(WzPictureDigest::of(file, bounds).picture, QByteArray());
    QVERIFY(canceled);
}

QTEST_MAIN(TestPictureDigest)
#include "tst_picturedigest.moc"
