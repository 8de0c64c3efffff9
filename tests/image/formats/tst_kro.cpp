/*
 * Checks the KRO reader and writer against files built byte by byte and against images saved and
 * loaded again. The header helper serves both directions: it makes input for the reader, good and
 * bad, and the expected start of a written file. Unlike the lossy formats, the round trip here
 * must reproduce the pixels exactly at each tested depth.
 */
#include "formatfixtures.h"
#include "pixelcompare.h"

#include "image/formats/wzimagereaderwriterkro.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Builds 20 bytes: three letters, one version byte and four big-endian 32-bit numbers. No value is
// checked, so tests can make invalid headers with it.
QByteArray kroHeader(quint32 width, quint32 height, quint32 bits, quint32 channels, char version = '\x01')
{
    QByteArray header("KRO");
    header += version;
    for (quint32 value : {width, height, bits, channels}) {
        char bytes[4];
        qToBigEndian(value, bytes);
        header += QByteArray(bytes, 4);
    }
    return header;
}

bool readKro(WzImage &image, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    WzImageReaderWriterKro reader(&image);
    return reader.read(&buffer, nullptr);
}

} // namespace

class TestKro : public QObject
{
    Q_OBJECT

private slots:
    void sixteenBitRgb();
    void refusedFiles_data();
    void refusedFiles();
    void roundTrip_data();
    void roundTrip();
    void writesRgbWithoutAlpha();
};

void TestKro::sixteenBitRgb()
{
    QByteArray file = kroHeader(3, 2, 16, 3);
    // 3 * 2 pixels of three components make 18 samples, or 36 bytes after the 20 of the header.
    // Pixel (2, 1) is the sixth, so its samples start at index 15.
    for (int i = 0; i < 18; ++i) {
        char bytes[2];
        qToBigEndian(quint16(i * 3000), bytes);
        file += QByteArray(bytes, 2);
    }
    QCOMPARE(file.size(), 56);
    WzImage image;
    QVERIFY(readKro(image, file));
    QCOMPARE(image.depth(), 2);
    const auto *p = reinterpret_cast<const quint16 *>(image.pixel(2, 1, false));
    QCOMPARE(p[0], quint16(15 * 3000));
    QCOMPARE(p[2], quint16(17 * 3000));
    // A file without alpha must load as fully opaque.
    QCOMPARE(p[3], quint16(65535));
}

void TestKro::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    // Exactly enough for 3 by 2 pixels of four 8-bit channels. Rows that claim more per pixel
    // append it twice, so that they are refused for their header and not for missing data.
    const QByteArray body(3 * 2 * 4, '\x10');
    QTest::newRow("good, for contrast") << kroHeader(3, 2, 8, 4) + body;
    QTest::newRow("short header") << kroHeader(3, 2, 8, 4).left(19);
    QTest::newRow("version 2") << kroHeader(3, 2, 8, 4, '\x02') + body;
    QTest::newRow("zero width") << kroHeader(0, 2, 8, 4) + body;
    QTest::newRow("two channels") << kroHeader(3, 2, 8, 2) + body;
    QTest::newRow("five channels") << kroHeader(3, 2, 8, 5) + body + body;
    QTest::newRow("12 bits") << kroHeader(3, 2, 12, 4) + body + body;
    QTest::newRow("rows missing") << kroHeader(3, 2, 8, 4) + body.left(20);
    // Claims 57.6 billion bytes but brings 24, and the size does not fit in 32 bits.
    QTest::newRow("huge size claimed") << kroHeader(60000, 60000, 32, 4) + body;
}

void TestKro::refusedFiles()
{
    QFETCH(QByteArray, file);
    WzImage image;
    // The expected result comes from the row's name: only names starting with "good" may load, so
    // renaming a row can change the test.
    QCOMPARE(readKro(image, file), QByteArray(QTest::currentDataTag()).startsWith("good"));
}

void TestKro::roundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("alpha");
    for (int depth : {1, 2, 4}) {
        QTest::addRow("depth %d rgb", depth) << depth << false;
        QTest::addRow("depth %d rgba", depth) << depth << true;
    }
}

void TestKro::roundTrip()
{
    QFETCH(int, depth);
    QFETCH(bool, alpha);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.kro"));
    const WzImageSPtr original = makePatternImage(700, 530, depth);
    // One half transparent pixel makes a lost alpha channel visible.
    if (alpha)
        original->setPixel(5, 5, 0.25f, 0.5f, 0.75f, 0.5f);
    original->setOption("alpha", alpha);
    QVERIFY(original->save(file, nullptr));
    // The file has no padding or trailer: at depth 2 without alpha it is 20 + 700 * 530 * 6 =
    // 2226020 bytes.
    QCOMPARE(QFileInfo(file).size(), 20 + 700LL * 530 * depth * (alpha ? 4 : 3));
    WzImage read;
    QVERIFY(read.load(file, nullptr));
    QCOMPARE(firstDifference(*original, read), QString());
}

void TestKro::writesRgbWithoutAlpha()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rgb.kro"));
    WzImage image(1, 1, 1, WzRgbaF{0, 0, 0, 0});
    // The fractions are over 256, which the 8-bit image stores as 200, 100 and 50, the bytes c8,
    // 64 and 32 expected below. The alpha option is left unset, so three channels are written.
    image.setPixel(0, 0, 200 / 256.0f, 100 / 256.0f, 50 / 256.0f, 0.5f);
    QVERIFY(image.save(file, nullptr));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Bits 8, channels 3, and the colour as it was: alpha dropped, not multiplied in.
    QCOMPARE(written.readAll(), kroHeader(1, 1, 8, 3) + QByteArray("\xc8\x64\x32"));
}

QTEST_GUILESS_MAIN(TestKro)
#include "tst_kro.moc"
