// A picture is known by the bytes that decode to its pixels: the same image saved with other tags,
// or with bytes appended after its end, has the same picture digest and says what else differs;
// another pixel gives another picture; a file cut short has no picture at all.
#include "formatfixtures.h"
#include "tiffblockbuilder.h"

#include "base/wzboundedreader.h"
#include "image/formats/wzpicturedigest.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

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

QTEST_MAIN(TestPictureDigest)
#include "tst_picturedigest.moc"
