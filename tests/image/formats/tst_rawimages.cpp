/*
 * Checks two readers that need outside help to know what an image looks like: raw dumps, which
 * have no header, and fake images, which are drawn from a JSON description. The raw tests supply
 * width and height as options and expect the reader to work out sample size and alpha from the
 * number of bytes. The fake tests look at the colours of the tiles and at the metadata taken from
 * the JSON.
 */
#include "formatfixtures.h"
#include "pixelcompare.h"

#include "image/formats/wzimagereaderwriterfake.h"
#include "image/formats/wzimagereaderwriterraw.h"
#include "image/wzimage.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The bytes carry no dimensions, so both options are set on the image before the reader runs.
bool readRaw(WzImage &image, const QByteArray &bytes, int width, int height)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    image.setOption("width", width);
    image.setOption("height", height);
    WzImageReaderWriterRaw reader(&image);
    return reader.read(&buffer, nullptr);
}

} // namespace

class TestRawImages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this ahead of the test slots, so the tile cache is open before a WzTiledImage
    // is made.
    void initTestCase() { WzTileCache::open(); }
    void rawLayoutFromSize_data();
    void rawLayoutFromSize();
    void rawRoundTrip_data();
    void rawRoundTrip();
    void rawSwapAndInvertedAlpha();
    void fakeCheckerboard();
    void fakeDescriptions_data();
    void fakeDescriptions();
};

void TestRawImages::rawLayoutFromSize_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("alpha");
    // The layout follows from the bytes per pixel, here with 100 * 50 = 5000 pixels: 20000 bytes
    // are 4 per pixel, 30000 are 6, 15000 are 3 and 80000 are 16. Stored alpha is inverted, so
    // 0x11 is read as 255 - 17 = 238; without stored alpha the pixel is opaque.
    QTest::newRow("8-bit rgba") << 20000 << true << 1 << 255 - 0x11;
    QTest::newRow("16-bit rgb") << 30000 << true << 2 << 65535;
    QTest::newRow("8-bit rgb") << 15000 << true << 1 << 255;
    // The alpha of 0 is not compared: the float case works out its own expected value.
    QTest::newRow("float rgba") << 80000 << true << 4 << 0;
    // 9000 bytes are less than two per pixel, too few even for 8-bit RGB.
    QTest::newRow("too short") << 9000 << false << 0 << 0;
}

void TestRawImages::rawLayoutFromSize()
{
    QFETCH(int, bytes);
    QFETCH(bool, readable);
    QFETCH(int, depth);
    QFETCH(int, alpha);
    WzImage image;
    QCOMPARE(readRaw(image, QByteArray(bytes, '\x11'), 100, 50), readable);
    if (!readable)
        return;
    QCOMPARE(image.depth(), depth);
    // The last pixel is right only if the reader kept the correct stride through the whole input.
    const uchar *p = image.pixel(99, 49, false);
    switch (depth) {
    case 1:
        QCOMPARE(int(p[3]), alpha);
        break;
    case 2:
        QCOMPARE(int(reinterpret_cast<const quint16 *>(p)[3]), alpha);
        break;
    default: {
        // The stored float is inverted back: 1 - a.
        float stored = 0;
        // The same byte everywhere gives the float that the file holds, whichever byte order is
        // used.
        std::memset(&stored, 0x11, sizeof stored);
        QCOMPARE(reinterpret_cast<const float *>(p)[3], 1.0f - stored);
        break;
    }
    }
}

void TestRawImages::rawRoundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("alpha");
    for (int depth : {1, 2, 4}) {
        QTest::addRow("depth %d rgb", depth) << depth << false;
        QTest::addRow("depth %d rgba", depth) << depth << true;
    }
}

void TestRawImages::rawRoundTrip()
{
    QFETCH(int, depth);
    QFETCH(bool, alpha);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dump.bin"));
    const WzImageSPtr original = makePatternImage(600, 530, depth);
    if (alpha)
        original->setPixel(3, 4, 0.5f, 0.25f, 0.125f, 0.5f);
    original->setOption("alpha", alpha);
    QVERIFY(original->save(file, nullptr));
    WzImage read;
    // Only the dimensions are given back to the reader; depth and alpha must come out of the file
    // size.
    read.setOption("width", 600);
    read.setOption("height", 530);
    QVERIFY(read.load(file, nullptr));
    QCOMPARE(firstDifference(*original, read), QString());
}

void TestRawImages::rawSwapAndInvertedAlpha()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("swapped.bin"));
    WzImage image(1, 1, 2, WzRgbaF{0, 0, 0, 0});
    auto *p = reinterpret_cast<quint16 *>(image.pixel(0, 0, true));
    p[0] = 0x1234, p[1] = 0x5678, p[2] = 0x9abc, p[3] = 0xffff;
    image.setOption("alpha", true);
    image.setOption("swap", true);
    QVERIFY(image.save(file, nullptr));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // With swap the samples stand high byte first, and the alpha ffff is written inverted as 0000.
    QCOMPARE(written.readAll().toHex(), QByteArray("123456789abc0000"));
}

void TestRawImages::fakeCheckerboard()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("board.fakeimg"));
    QFile description(file);
    QVERIFY(description.open(QIODevice::WriteOnly));
    description.write(R"({"width": 2048, "height": 1024})");
    // Closing flushes the text to disk before load() opens the same file.
    description.close();
    WzTiledImage image;
    QVERIFY(image.load(file, nullptr));
    QCOMPARE(image.depth(), 1);
    // 2048 / 4 and 1024 / 2 give tiles of 512 pixels, so x = 600 lies in the second column and y =
    // 600 in the second row. Tiles (0, 0) and (1, 1) share a colour, as on a checkerboard.
    QCOMPARE(image.tilesAcross(), 4);
    QCOMPARE(image.tilesDown(), 2);
    QCOMPARE(image.metadata()->description, QStringLiteral("Fake Image 2,048 x 1,024,8"));
    QCOMPARE(image.pixelRgb(10, 10), qRgb(128, 0, 128));
    QCOMPARE(image.pixelRgb(600, 10), qRgb(128, 0, 0));
    QCOMPARE(image.pixelRgb(600, 600), qRgb(128, 0, 128));
    QCOMPARE(WzImageReaderWriterFake::tileColour(0, 0, 1), qRgb(128, 128, 128));
    // Olive with half its saturation.
    QCOMPARE(WzImageReaderWriterFake::tileColour(1, 0, 1),
             QColor::fromHsv(QColor(128, 128, 0).hsvHue(), 255 / 2, 128).rgba());
}

void TestRawImages::fakeDescriptions_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    // The tags lose the repeated "b" and the empty entry but keep their order, the title is
    // trimmed, and a heading that is not a number is read as 0. A depth of 16 bits becomes 2 bytes
    // per sample.
    QTest::newRow("metadata") << QByteArray(R"({"width": 10, "height": 10, "depth": 16, "metadata":
        {"tags": ["b", "a", "b", ""], "title": " T ", "latitude": 47.5, "heading": "x"}})")
                              << true;
    QTest::newRow("no width") << QByteArray(R"({"height": 10})") << false;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << false;
    QTest::newRow("not json") << QByteArray("{width") << false;
}

void TestRawImages::fakeDescriptions()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QBuffer buffer(&json);
    buffer.open(QIODevice::ReadOnly);
    WzTiledImage image;
    WzImageReaderWriterFake reader(&image);
    QCOMPARE(reader.read(&buffer, nullptr), readable);
    if (!readable)
        return;
    QCOMPARE(image.depth(), 2);
    QCOMPARE(image.metadata()->tags, QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(image.metadata()->title, QStringLiteral("T"));
    QCOMPARE(image.metadata()->latitude, 47.5);
    QCOMPARE(image.metadata()->heading, 0.0);
}

QTEST_GUILESS_MAIN(TestRawImages)
#include "tst_rawimages.moc"
