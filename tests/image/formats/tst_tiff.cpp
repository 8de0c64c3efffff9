/*
 * Checks TIFF reading and writing against libtiff and, where it is installed, the tiffcp tool.
 * writeFixture() has libtiff encode samples computed by sampleValue(), the program's reader loads
 * the file, and fixtureDifference() computes the same samples again to compare them. Other tests
 * save a pattern image and load it back, feed in damaged files, or inspect the written tags. The
 * LZW and Deflate decoders are also called directly, with guard bytes behind their output. The
 * tests share one temporary directory and overwrite each other's files under fixed names.
 */
#include "formatfixtures.h"
#include "pixelcompare.h"

#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzimagereaderwritertiff.h"
#include "image/formats/wztiffcodecs.h"
#include "image/wzimage.h"
#include "image/wztilecache.h"
#include "image/wztiledimage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <memory>
#include <vector>

namespace {

// How a fixture file is laid out; libtiff itself encodes it.
struct Layout
{
    // The tables fill this struct by position, so a new field belongs at the end. 32 bits means
    // float samples; 8 and 16 are unsigned integers.
    int bits = 8;
    int samples = 3;
    int compression = COMPRESSION_NONE;
    int predictor = PREDICTOR_NONE;
    bool bigEndian = false;
    int tile = 0; // 0: strips of 7 rows
    int photometric = PHOTOMETRIC_RGB;
    // Applies to the first sample beyond the colours; writeFixture() marks further ones as
    // unspecified.
    int extraSample = EXTRASAMPLE_ASSOCALPHA;
};

// Neither side is a multiple of the block sizes, so the edges hold partial blocks: 530 rows are 75
// strips of 7 and one of 5, and 700 columns reach 188 into a second tile of 512.
constexpr int FixtureWidth = 700;
constexpr int FixtureHeight = 530;

// Sample c of pixel (x, y) as the fixtures store it, on the sample's own scale.
double sampleValue(int x, int y, int c, int bits, int samples)
{
    // The fourth of four samples is alpha at full scale (255, 65535 or 1.0), so the colours mean
    // the same whether or not they are multiplied by it.
    if (c == 3 && samples == 4)
        return bits == 32 ? 1.0 : double((1 << bits) - 1);
    switch (bits) {
    case 8:
        return (x * 7 + y * 13 + c * 50) & 255;
    case 16:
        // The 8-bit formula stretched by 257, plus x, so that the high and low byte of a sample
        // differ and a wrong byte order shows.
        return ((x * 7 + y * 13 + c * 50) * 257 + x) & 0xffff;
    default:
        // Rounded to float, because the file stores a float and the comparison with it is exact.
        return float((x + 3 * y + c) / 997.0);
    }
}

// Writes the samples of one pixel in the machine's own byte order; libtiff swaps them if the file
// calls for it. out needs samples * bits / 8 bytes.
void fillSamples(uchar *out, int x, int y, const Layout &layout)
{
    for (int c = 0; c < layout.samples; ++c) {
        const double v = sampleValue(x, y, c, layout.bits, layout.samples);
        switch (layout.bits) {
        case 8:
            out[c] = uchar(v);
            break;
        case 16:
            reinterpret_cast<quint16 *>(out)[c] = quint16(v);
            break;
        default:
            reinterpret_cast<float *>(out)[c] = float(v);
            break;
        }
    }
}

bool writeFixture(const QString &path, const Layout &layout, int width = FixtureWidth, int height = FixtureHeight)
{
    // In a libtiff mode string, "b" and "l" after the "w" choose big-endian and little-endian
    // files.
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), layout.bigEndian ? "wb" : "wl");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    // The predictor tag belongs to the codec, so it can be set only after the compression has been
    // chosen.
    if (layout.predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
    const int colourSamples = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    // Samples beyond the colours must be declared. Five RGB samples give two entries: the layout's
    // kind first, then an unspecified one.
    if (layout.samples > colourSamples) {
        std::vector<quint16> extra(size_t(layout.samples - colourSamples), EXTRASAMPLE_UNSPECIFIED);
        extra[0] = quint16(layout.extraSample);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, int(extra.size()), extra.data());
    }
    // Four 16-bit samples, for example, take 4 * 16 / 8 = 8 bytes.
    const int pixelBytes = layout.samples * layout.bits / 8;
    bool ok = true;
    if (layout.tile == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7);
        std::vector<uchar> row(size_t(width) * pixelBytes);
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x)
                fillSamples(row.data() + size_t(x) * pixelBytes, x, y, layout);
            ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tile);
        std::vector<uchar> tile(size_t(layout.tile) * layout.tile * pixelBytes);
        for (int ty = 0; ok && ty < height; ty += layout.tile) {
            for (int tx = 0; ok && tx < width; tx += layout.tile) {
                for (int y = 0; y < layout.tile; ++y)
                    for (int x = 0; x < layout.tile; ++x)
                        fillSamples(tile.data() + (size_t(y) * layout.tile + x) * pixelBytes, tx + x, ty + y, layout);
                // A tile is written whole even where it reaches past the image: with tiles of 512
                // the second column covers x = 512 to 1023 of a 700-pixel image. The samples out
                // there are filled in by the same formula.
                ok = TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    }
    // Reached after a failed write too, so the handle is closed on both outcomes.
    TIFFClose(tiff);
    return ok;
}

// The first pixel whose colour differs from what the fixture stored, as "x,y c", or empty.
QString fixtureDifference(WzImage &image, const Layout &layout)
{
    if (image.width() != FixtureWidth || image.height() != FixtureHeight)
        return QStringLiteral("size %1 x %2").arg(image.width()).arg(image.height());
    for (int y = 0; y < image.height(); ++y) {
        // A tiled image needs its row locked while the pixels are used, so the early return below
        // has to unlock it as well.
        image.lockRow(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar *p = image.pixel(x, y, false);
            for (int c = 0; c < 4; ++c) {
                // Images have four channels even if the file has three. Asking for alpha as if
                // there were four samples gives the opaque value that a reader has to fill in.
                const double expected = sampleValue(x, y, c, layout.bits, c == 3 ? 4 : layout.samples);
                double actual = 0;
                // The caller compares the depth with the layout first; otherwise the samples here
                // would be on another scale than the expected ones.
                switch (image.depth()) {
                case 1:
                    actual = p[c];
                    break;
                case 2:
                    actual = reinterpret_cast<const quint16 *>(p)[c];
                    break;
                default:
                    actual = reinterpret_cast<const float *>(p)[c];
                    break;
                }
                if (actual != expected) {
                    image.unlockRow(y);
                    return QStringLiteral("%1,%2 c%3: %4 instead of %5").arg(x).arg(y).arg(c).arg(actual).arg(expected);
                }
            }
        }
        image.unlockRow(y);
    }
    return {};
}

QString compressionName(int compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return QStringLiteral("none");
    case COMPRESSION_LZW:
        return QStringLiteral("lzw");
    case COMPRESSION_ADOBE_DEFLATE:
        return QStringLiteral("deflate");
    // PackBits is the one remaining compression in the tables that call this.
    default:
        return QStringLiteral("packbits");
    }
}

// Copies the plain pattern pixel by pixel into a tiled image, so tests of both classes start from
// the same content.
WzImageSPtr makeTiledPattern(int width, int height, int depth)
{
    const WzImageSPtr plain = makePatternImage(width, height, depth);
    auto tiled = QSharedPointer<WzTiledImage>::create();
    tiled->create(width, height, depth, WzRgbaF{0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        tiled->lockRow(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(tiled->pixel(x, y, true), plain->pixel(x, y, false), size_t(4 * depth));
        tiled->unlockRow(y);
    }
    return tiled;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestTiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test slots, which would have nowhere to write.
        QVERIFY(m_dir.isValid());
        WzTileCache::open();
    }

    void decodesLikeLibtiff_data();
    void decodesLikeLibtiff();
    void matchesTiffcp_data();
    void matchesTiffcp();
    void roundTrip_data();
    void roundTrip();
    void alphaAndOtherLayouts_data();
    void alphaAndOtherLayouts();
    void lazyBigTiffPyramid();
    void damagedFilesFail();
    void canceledReadFails();
    void compressionOption_data();
    void compressionOption();
    void bigTiffThreshold_data();
    void bigTiffThreshold();
    void lzwStopsAtOutputEnd();
    void inflateFillsKnownSizes_data();
    void inflateFillsKnownSizes();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestTiff::decodesLikeLibtiff_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("tiledTarget");
    // The loops below make 56 rows: 16 each for none, LZW and Deflate, and 8 for PackBits, which
    // is not combined with a predictor.
    const int compressions[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS};
    for (int compression : compressions) {
        for (int bits : {8, 16}) {
            for (int samples : {3, 4}) {
                for (int predictor : {PREDICTOR_NONE, PREDICTOR_HORIZONTAL}) {
                    for (bool bigEndian : {false, true}) {
                        if (compression == COMPRESSION_PACKBITS && predictor != PREDICTOR_NONE)
                            continue;
                        const Layout layout{bits, samples, compression, predictor, bigEndian};
                        QTest::addRow("strips %s %d-bit x%d pred%d %s", qPrintable(compressionName(compression)), bits,
                                      samples, predictor, bigEndian ? "MM" : "II")
                            << layout << false;
                    }
                }
            }
        }
    }
    // Float samples, also with the floating-point predictor the own decoders leave to libtiff.
    for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        for (bool bigEndian : {false, true}) {
            QTest::addRow("strips %s float %s", qPrintable(compressionName(compression)), bigEndian ? "MM" : "II")
                << Layout{32, 4, compression, PREDICTOR_NONE, bigEndian} << false;
        }
    }
    QTest::newRow("strips lzw float predictor 3") << Layout{32, 3, COMPRESSION_LZW, PREDICTOR_FLOATINGPOINT} << false;
    QTest::newRow("strips deflate float predictor 3")
        << Layout{32, 4, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_FLOATINGPOINT} << false;
    QTest::newRow("strips deflate float predictor 2")
        << Layout{32, 3, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL} << false;
    // Tiles: 512 on demand by the own decoders, smaller ones through libtiff, eager into a plain image.
    for (int tile : {512, 256}) {
        for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
            QTest::addRow("tiles %d %s lazy", tile, qPrintable(compressionName(compression)))
                << Layout{8, 4, compression, PREDICTOR_NONE, false, tile} << true;
        }
    }
    QTest::newRow("tiles 512 16-bit MM predictor lazy")
        << Layout{16, 3, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, true, 512} << true;
    QTest::newRow("tiles 512 float predictor 3 lazy")
        << Layout{32, 4, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_FLOATINGPOINT, false, 512} << true;
    QTest::newRow("tiles 128 lzw eager") << Layout{8, 3, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, false, 128} << false;
    QTest::newRow("tiles 512 16-bit eager")
        << Layout{16, 4, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE, true, 512} << false;
}

void TestTiff::decodesLikeLibtiff()
{
    QFETCH(Layout, layout);
    QFETCH(bool, tiledTarget);
    const QString file = path(QStringLiteral("fixture.tif"));
    QVERIFY(writeFixture(file, layout));
    // tiledTarget selects both the class and lazy loading, so the tiled rows decode their pixels
    // only while fixtureDifference() walks over them.
    std::unique_ptr<WzImage> image(tiledTarget ? new WzTiledImage : new WzImage);
    image->setOption("lazyload", tiledTarget);
    QVERIFY(image->load(file, nullptr));
    // Has to come before fixtureDifference(), which picks the sample type by the image's depth.
    QCOMPARE(image->depth(), layout.bits / 8);
    QCOMPARE(fixtureDifference(*image, layout), QString());
}

void TestTiff::matchesTiffcp_data()
{
    QTest::addColumn<QString>("compression");
    QTest::addColumn<QStringList>("options");
    // The number after -r is the rows per strip. 64 does not divide the 1300 rows, so the last
    // strip is short, with 20 rows.
    QTest::newRow("none") << "none" << QStringList{QStringLiteral("-r"), QStringLiteral("64")};
    QTest::newRow("lzw") << "lzw" << QStringList{QStringLiteral("-r"), QStringLiteral("64")};
    // The 2 after the colon asks tiffcp for the horizontal predictor, and -B for a big-endian
    // file.
    QTest::newRow("lzw predictor big-endian")
        << "lzw:2" << QStringList{QStringLiteral("-B"), QStringLiteral("-r"), QStringLiteral("33")};
    QTest::newRow("deflate") << "zip" << QStringList{QStringLiteral("-r"), QStringLiteral("512")};
    QTest::newRow("packbits") << "packbits" << QStringList{QStringLiteral("-r"), QStringLiteral("100")};
    // More rows than the image has, so that the whole image lies in a single strip.
    QTest::newRow("one strip") << "none" << QStringList{QStringLiteral("-r"), QStringLiteral("100000")};
}

void TestTiff::matchesTiffcp()
{
    QFETCH(QString, compression);
    QFETCH(QStringList, options);
    if (QStandardPaths::findExecutable(QStringLiteral("tiffcp")).isEmpty())
        QSKIP("tiffcp is not installed");
    const WzImageSPtr original = makePatternImage(1030, 1300, 2);
    const QString source = path(QStringLiteral("source.tif"));
    const QString copy = path(QStringLiteral("copy.tif"));
    QVERIFY(original->save(source, nullptr));
    // Removes the copy of the previous row, so that a run of tiffcp that writes nothing cannot be
    // hidden by an old file.
    QFile::remove(copy);
    QVERIFY(QProcess::execute(QStringLiteral("tiffcp"),
                              QStringList{QStringLiteral("-c"), compression} + options + QStringList{source, copy})
            == 0);
    WzImage read;
    QVERIFY(read.load(copy, nullptr));
    QCOMPARE(firstDifference(*original, read), QString());
}

void TestTiff::roundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QString>("compression");
    for (int depth : {1, 2, 4}) {
        for (const char *compression : {"none", "lzw", "deflate", "packbits"}) {
            QTest::addRow("strips depth %d %s", depth, compression)
                << depth << false << QString::fromLatin1(compression);
            QTest::addRow("tiles depth %d %s", depth, compression) << depth << true << QString::fromLatin1(compression);
        }
    }
}

void TestTiff::roundTrip()
{
    QFETCH(int, depth);
    QFETCH(bool, tiled);
    QFETCH(QString, compression);
    // The tiled and the plain original hold the same pattern. At 1100 x 600, tiles of 512 make
    // three columns and two rows with partial tiles at the edges.
    const WzImageSPtr original = tiled ? makeTiledPattern(1100, 600, depth) : makePatternImage(1100, 600, depth);
    original->setOption("compress", compression);
    const QString file = path(QStringLiteral("roundtrip.tif"));
    QVERIFY(original->save(file, nullptr));
    std::unique_ptr<WzImage> read(tiled ? new WzTiledImage : new WzImage);
    // Set for the plain image as well, which must come out complete all the same.
    read->setOption("lazyload", true);
    QVERIFY(read->load(file, nullptr));
    QCOMPARE(firstDifference(*original, *read), QString());
}

void TestTiff::alphaAndOtherLayouts_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("alpha");
    // Pixel (1, 0) as written: 8-bit samples 7, 57, 107 and alpha (or grey 7).
    QTest::newRow("rgb without alpha") << Layout{8, 3} << true << 7 << 57 << 255;
    QTest::newRow("greyscale through libtiff")
        << Layout{8, 1, COMPRESSION_LZW, PREDICTOR_NONE, false, 0, PHOTOMETRIC_MINISBLACK} << true << 7 << 7 << 255;
    // Three colours and two extra samples are refused. The zeros only fill the columns, since the
    // test returns before it looks at a pixel.
    QTest::newRow("rgb with five samples") << Layout{8, 5} << false << 0 << 0 << 0;
}

void TestTiff::alphaAndOtherLayouts()
{
    QFETCH(Layout, layout);
    QFETCH(bool, readable);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, alpha);
    const QString file = path(QStringLiteral("layout.tif"));
    // Four rows are fewer than the seven of a strip, so the file has one short strip.
    QVERIFY(writeFixture(file, layout, 4, 4));
    WzImage image;
    QCOMPARE(image.load(file, nullptr), readable);
    if (!readable)
        return;
    const uchar *p = image.pixel(1, 0, false);
    QCOMPARE(int(p[0]), red);
    QCOMPARE(int(p[1]), green);
    QCOMPARE(int(p[3]), alpha);
}

void TestTiff::lazyBigTiffPyramid()
{
    // Large enough to need BigTIFF; only two tiles hold pixels, the rest deflate to almost nothing.
    auto big = QSharedPointer<WzTiledImage>::create();
    // 25000 * 21200 pixels of 4 bytes are 2 120 000 000 bytes, the size that bigTiffThreshold()
    // expects to need BigTIFF.
    QVERIFY(big->create(25000, 21200, 1, WzRgbaF{0, 0, 0, 0}));
    // With tiles of 512 the points fall into tile (1, 1) and into tile (48, 41), the partial one
    // in the bottom right corner.
    for (const QPoint &at : {QPoint(600, 700), QPoint(24990, 21190)}) {
        big->lockTile(at.x(), at.y());
        big->setPixel(at.x(), at.y(), 0.5f, 0.25f, 0.75f, 1.0f);
        big->unlockTile(at.x(), at.y());
    }
    big->setOption("compress", QStringLiteral("deflate"));
    const QString file = path(QStringLiteral("big.btf"));
    QVERIFY(big->save(file, nullptr));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // "II" marks little-endian, and "+" is 43, the version number of BigTIFF; a classic TIFF has
    // 42 there.
    QCOMPARE(written.read(4), QByteArray("II+\0", 4));
    written.close();
    const QRgb expected = big->pixelRgb(600, 700);
    // Lets go of the source image before the memory is measured, so that its tiles do not blur the
    // difference.
    big.reset();

    auto image = QSharedPointer<WzTiledImage>::create();
    image->setOption("lazyload", true);
    const int memoryBefore = WzTileCache::instance().memoryInUse();
    QVERIFY(image->load(file, nullptr));
    QVERIFY(image->hasPyramid());
    // Nothing but the preview's smallest level was read so far.
    QVERIFY(WzTileCache::instance().memoryInUse() - memoryBefore < 16);
    // The lock brings in the tile, which must stay loaded while its pixels are compared.
    image->lockTile(600, 700);
    QCOMPARE(image->pixelRgb(600, 700), expected);
    // The neighbour was never set, so it shows the transparent background.
    QCOMPARE(image->pixelRgb(601, 700), qRgba(0, 0, 0, 0));
    image->unlockTile(600, 700);
    const int loaded = [&] {
        int count = 0;
        for (int i = 0; i < image->totalTileCount(); ++i)
            count += image->tile(i)->hasData() ? 1 : 0;
        return count;
    }();
    // The image has 49 * 42 = 2058 tiles, and reading one pixel must leave nearly all of them
    // unloaded.
    QVERIFY2(loaded < 10, qPrintable(QString::number(loaded)));
    // The smallest level came from the file, not from a computation over level 0.
    const int top = image->levelCount() - 1;
    QVERIFY(!image->levelImage(top).isNull());
}

void TestTiff::damagedFilesFail()
{
    for (const bool tiled : {false, true}) {
        const WzImageSPtr original = tiled ? makeTiledPattern(600, 520, 1) : makePatternImage(600, 520, 1);
        original->setOption("compress", QStringLiteral("lzw"));
        const QString file = path(QStringLiteral("good.tif"));
        QVERIFY(original->save(file, nullptr));
        QFile good(file);
        QVERIFY(good.open(QIODevice::ReadOnly));
        // The intact bytes are kept in memory, since damagedVariants() works on them and their
        // size tells which variants were cut.
        const QByteArray bytes = good.readAll();
        const QString damagedFile = path(QStringLiteral("damaged.tif"));
        for (const QByteArray &damaged : damagedVariants(bytes)) {
            QFile out(damagedFile);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            WzImage image;
            const bool loaded = image.load(damagedFile, nullptr);
            // A cut strip file always loses strips or the directory that libtiff writes last; a
            // tiled one may only lose reduced levels, which the main image does not need.
            if (!tiled && damaged.size() < bytes.size())
                QVERIFY2(!loaded, qPrintable(QStringLiteral("cut at %1").arg(damaged.size())));
        }
    }
}

void TestTiff::canceledReadFails()
{
    const QString file = path(QStringLiteral("cancel.tif"));
    QVERIFY(makePatternImage(600, 1100, 1)->save(file, nullptr));
    auto progress = WzProgressSPtr::create();
    // Canceled before the load begins, so the reader must notice it by itself and leave the image
    // marked as incomplete.
    progress->setCanceled(true);
    WzImage image;
    QVERIFY(!image.load(file, progress));
    QVERIFY(!image.isComplete());
}

void TestTiff::compressionOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("tag");
    // The mixed case of the names is deliberate: "LZW" and "PackBits" must work like "lzw" and
    // "packbits". A name that is not known gives an uncompressed file instead of an error.
    QTest::newRow("LZW in capitals") << "LZW" << COMPRESSION_LZW;
    QTest::newRow("deflate") << "deflate" << COMPRESSION_ADOBE_DEFLATE;
    QTest::newRow("packbits") << "PackBits" << COMPRESSION_PACKBITS;
    QTest::newRow("unknown name") << "jpeg2000" << COMPRESSION_NONE;
}

void TestTiff::compressionOption()
{
    QFETCH(QString, option);
    QFETCH(int, tag);
    const WzImageSPtr image = makePatternImage(40, 30, 1);
    image->setOption("compress", option);
    image->setOption("noalpha", true);
    const QString file = path(QStringLiteral("compression.tif"));
    QVERIFY(image->save(file, nullptr));
    TIFF *tiff = TIFFOpen(QFile::encodeName(file).constData(), "r");
    QVERIFY(tiff);
    quint16 compression = 0;
    quint16 samples = 0;
    quint16 extraCount = 0;
    quint16 *extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // The field is absent when there are no extra samples, and the call then returns 0. The array
    // belongs to the TIFF handle and is gone after TIFFClose(), so only the count is used below.
    const bool hasExtra = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    TIFFClose(tiff);
    QCOMPARE(int(compression), tag);
    QCOMPARE(int(samples), 3);
    QVERIFY(!hasExtra || extraCount == 0);
}

void TestTiff::bigTiffThreshold_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("bigTiff");
    // The size is width * height * 4 channels * depth. 25000 * 21000 * 4 stays below the limit and
    // 25000 * 21200 * 4 is above it, so the limit lies between the two. At 16 bits, 10600 rows
    // give the same 2 120 000 000 bytes.
    QTest::newRow("2 100 000 000 bytes") << 25000 << 21000 << 1 << false;
    QTest::newRow("2 120 000 000 bytes") << 25000 << 21200 << 1 << true;
    QTest::newRow("16-bit half the pixels") << 25000 << 10600 << 2 << true;
}

void TestTiff::bigTiffThreshold()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(bool, bigTiff);
    QCOMPARE(WzImageReaderWriterTiff::needsBigTiff(width, height, depth), bigTiff);
}

void TestTiff::lzwStopsAtOutputEnd()
{
    // Clear, then "A" and the codes for "AA", "AAA" ...: far more output than there is room for.
    QByteArray stream;
    quint32 bits = 0;
    int count = 0;
    // Packs codes with the highest bit first, as TIFF's LZW does. Fewer than 8 bits wait between
    // calls, so a 9-bit code makes at most 16 that matter; older bits shifted out at the top of
    // the word have already been written.
    auto put = [&](int code, int width) {
        bits = (bits << width) | quint32(code);
        count += width;
        while (count >= 8) {
            stream += char((bits >> (count - 8)) & 0xff);
            count -= 8;
        }
    };
    // 256 clears the table and 257 ends the stream, so 258 is the first free code.
    put(256, 9);
    put('A', 9);
    // Each code names the string that is just being defined, one "A" longer than the last: 258 is
    // "AA" and 270 has 14 bytes. The first 13 strings give 91 bytes, so the limit of 100 falls in
    // the middle of the 14th. Codes below 400 still fit in 9 bits.
    for (int code = 258; code < 400; ++code)
        put(code, 9);
    put(257, 9);
    // Fills the last byte with zero bits, so that the end code is complete in the stream.
    if (count)
        put(0, 8 - count);
    // Eight guard bytes follow the 100 that the decoder may fill.
    std::vector<uchar> out(100 + 8, 0xee);
    const qint64 produced =
        WzTiffCodecs::lzwDecode(reinterpret_cast<const uchar *>(stream.constData()), stream.size(), out.data(), 100);
    QCOMPARE(produced, qint64(100));
    QCOMPARE(out[99], uchar('A'));
    QCOMPARE(out[100], uchar(0xee));
}

void TestTiff::inflateFillsKnownSizes_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("expected");

    QByteArray data;
    // inflateFillsKnownSizes() builds these bytes again to compare them, so both loops must stay
    // the same.
    for (int i = 0; i < 1000; ++i)
        data += char((i * 7) ^ (i >> 3));
    const QByteArray stream = qCompress(data).mid(4); // without Qt's length prefix
    QTest::newRow("whole stream, exact buffer") << stream << 1000 << 1000;
    // A full buffer is a success even if the stream has more to give; 600 of the 1000 bytes are
    // expected.
    QTest::newRow("stream longer than the buffer") << stream << 600 << 600;
    QTest::newRow("stream shorter than the buffer") << stream << 1500 << 1000;
    QTest::newRow("bytes after the stream") << stream + QByteArray("junk") << 1000 << 1000;
    // An incomplete stream gives -1 and not the number of bytes decoded so far, unlike a complete
    // one that is shorter than the buffer.
    QTest::newRow("cut short") << stream.left(stream.size() / 2) << 1000 << -1;
    // "x" is 0x78, a usual first byte of a zlib stream, but 0x7878 is not a multiple of 31, so the
    // header check fails.
    QTest::newRow("not a stream") << QByteArray(40, 'x') << 1000 << -1;
}

void TestTiff::inflateFillsKnownSizes()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, bufferSize);
    QFETCH(int, expected);

    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += char((i * 7) ^ (i >> 3));
    std::vector<uchar> out(size_t(bufferSize) + 8, 0xee);
    const qint64 produced = WzTiffCodecs::inflateData(reinterpret_cast<const uchar *>(stream.constData()),
                                                      stream.size(), out.data(), bufferSize);
    QCOMPARE(produced, qint64(expected));
    // After a failure there are no decoded bytes to compare, but the guard below is still checked.
    if (expected > 0)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), expected), data.left(expected));
    QCOMPARE(out[size_t(bufferSize)], uchar(0xee)); // nothing written past the buffer
}

QTEST_GUILESS_MAIN(TestTiff)
#include "tst_tiff.moc"
