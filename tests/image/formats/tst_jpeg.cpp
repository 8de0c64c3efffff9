/*
 * Exercises the JPEG reader and writer through real files and memory buffers: pixels and metadata
 * surviving a round trip, writer options, colour conversion, damaged or canceled input, and
 * decoding at reduced size. Most checks build an image, encode it with the encode helper or save
 * it under the shared temporary directory, then load the bytes back and compare. Where the written
 * file itself matters, external tools read it too, and that part is skipped when the tool is
 * absent. Pixel comparisons allow a small tolerance because JPEG is lossy, except where two code
 * paths must agree exactly.
 */
#include "image/formats/formatfixtures.h"
#include "image/formats/tiffblockbuilder.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/wzimage.h"
#include "support/cmykjpeg.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>

using Ifd = TiffBlockBuilder::Ifd;
using Properties = QMap<QString, QString>;

namespace {

// The values here are the source of the numbers expected in roundTripKeepsPixelsAndMetadata,
// writtenFileSeenByTools and readInfoReadsHeaderAndMetadata, so change them together.
QByteArray exifWithGps()
{
    // The second argument of pointer() is the position of the target directory in the list given
    // to build(): 1 is exif and 2 is gps. Reordering that list without changing the pointers would
    // swap the two.
    TiffBlockBuilder b;
    Ifd main, exif, gps;
    main.entries << b.ascii(269, "Title text") << b.ascii(271, "Maker") << b.ascii(272, "Cam")
                 << b.ascii(315, "Zo\xc3\xab Artist") << b.ascii(305, "some software of old") << b.pointer(34665, 1)
                 << b.pointer(34853, 2);
    // The stored pixel dimensions are deliberately 1 by 1. The image is 300 wide and exiftool is
    // expected to report 300, which shows that saving replaces these values.
    exif.entries << b.ascii(36867, "2021:07:14 10:20:30") << b.longValue(40962, 1) << b.longValue(40963, 1);
    // Angles are degrees, minutes and seconds as fractions: 47, 30, 0 gives 47.5, and 8, 15,
    // 3600/100 gives 8.26, negative because the reference is W. The time 12, 30, 1550/100 is
    // 12:30:15.5, and altitude 12345/100 is 123.45.
    gps.entries << b.ascii(1, "N") << b.rationals(2, {{47, 1}, {30, 1}, {0, 100}}) << b.ascii(3, "W")
                << b.rationals(4, {{8, 1}, {15, 1}, {3600, 100}}) << b.byteValue(5, 0) << b.rationals(6, {{12345, 100}})
                << b.rationals(7, {{12, 1}, {30, 1}, {1550, 100}}) << b.rationals(17, {{9000, 100}})
                << b.ascii(29, "2021:07:14");
    return b.build({main, exif, gps});
}

// The packet ends in blank lines on purpose: the round trip compares the XMP byte for byte, so
// trimming or reformatting it would show up.
QByteArray panoramaXmp()
{
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""
           " GPano:ProjectionType=\"equirectangular\" GPano:PosePitchDegrees=\"12.5\" GPano:PoseRollDegrees=\"-3\"/>"
           "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>\n   \n";
}

// Returns an empty array when the writer fails, so callers can test isEmpty(). The image's own
// options, such as quality, must be set before the call.
QByteArray encode(const WzImageSPtr &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterJpeg writer(image.data(), 90, true);
    return writer.write(&buffer, nullptr) ? bytes : QByteArray();
}

// Largest difference of a single component, alpha included. Both images must hold 8-bit components
// and b must be at least as large as a. For a tiled image the caller has to lock the whole region
// first, as plainAndTiledAgree does.
int maxDifference(WzImage &a, WzImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const uchar *p = a.pixel(x, y, false);
            const uchar *q = b.pixel(x, y, false);
            for (int c = 0; c < 4; ++c)
                worst = qMax(worst, qAbs(int(p[c]) - int(q[c])));
        }
    }
    return worst;
}

} // namespace

// Qt Test runs the private slots as tests, except init and the ones ending in _data, which supply
// the rows for the test of the same name.
class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripKeepsPixelsAndMetadata();
    void writtenFileSeenByTools();
    void propertiesSurvive_data();
    void propertiesSurvive();
    void pixelConversion_data();
    void pixelConversion();
    void writerOptions_data();
    void writerOptions();
    void oversizedMetadataIsLeftOut();
    void readsGreyscale();
    void refusesCmyk();
    void readInfoReadsHeaderAndMetadata();
    void damagedFilesFailCleanly();
    void damageIsNamed_data();
    void damageIsNamed();
    void cancelingStopsReadAndWrite();
    void plainAndTiledAgree();
    void reducedLoad_data();
    void reducedLoad();
    void reducedLoadOnlyForJpeg();

private:
    // Kept out of the slots so that Qt Test does not run it as a test.
    WzImageSPtr richImage();
    // Shared by the tests and removed with its contents when the object is destroyed. Tests use
    // different file names; rows of one test overwrite the same file.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row, so a missing temporary directory
// fails at once instead of as a puzzling save error.
void TestJpeg::init()
{
    QVERIFY(m_dir.isValid());
}

WzImageSPtr TestJpeg::richImage()
{
    WzImageSPtr image = makePatternImage(300, 200, 1);
    // Large enough to need three markers.
    QByteArray profile = makeIccProfile("Test RGB");
    // A marker holds at most 65519 bytes of profile after its signature and counters, so 150000
    // bytes split into 65519, 65519 and 18962. The padding goes at the end, leaving the profile's
    // header and description where readers look for them.
    profile += QByteArray(150000 - profile.size(), '\x11');
    image->setIccProfile(profile);
    image->setExifData(exifWithGps());
    image->setXmpData(panoramaXmp());
    // Commas and equals signs in both key and value, plus text outside Latin-1, catch an encoding
    // that splits on separators or loses characters.
    image->properties() = {{QStringLiteral("camera,angle"), QStringLiteral("a=b, c")},
                           {QStringLiteral("name"), QStringLiteral("Zo\u00eb \u00dcn\u00efcode \u6f22")}};
    // Full quality keeps the compression error within the tolerance of 4 used by the round trip.
    image->setOption("quality", 100);
    return image;
}

void TestJpeg::roundTripKeepsPixelsAndMetadata()
{
    WzImageSPtr image = richImage();
    const QString fileName = m_dir.filePath(QStringLiteral("round.jpg"));
    QVERIFY(image->save(fileName, nullptr));

    WzImage loaded;
    QVERIFY(loaded.load(fileName, nullptr));
    // State 3 is what a full load leaves behind; readInfoReadsHeaderAndMetadata expects 1 after
    // reading the metadata alone.
    QCOMPARE(loaded.state(), 3);
    QCOMPARE(loaded.format(), QStringLiteral("jpg"));
    QCOMPARE(loaded.size(), QSize(300, 200));
    QVERIFY(maxDifference(*image, loaded) <= 4);
    QCOMPARE(loaded.iccProfile(), image->iccProfile());
    QCOMPARE(loaded.properties(), image->properties());
    QCOMPARE(loaded.metadata()->xmpData, panoramaXmp());

    // These fields are derived from the raw blocks: the camera joins the maker and model entries
    // with a space, and pitch and roll come from the XMP while the position comes from the EXIF.
    const WzImageMetadata &meta = *loaded.metadata();
    QCOMPARE(meta.title, QStringLiteral("Title text"));
    QCOMPARE(meta.author, QStringLiteral("Zo\u00eb Artist"));
    QCOMPARE(meta.camera, QStringLiteral("Maker Cam"));
    QCOMPARE(meta.dateTime, QDateTime(QDate(2021, 7, 14), QTime(10, 20, 30)));
    QCOMPARE(meta.latitude, 47.5);
    QCOMPARE(meta.longitude, -(8 + 15 / 60.0 + 36 / 3600.0));
    QCOMPARE(meta.altitude, 123.45);
    QCOMPARE(meta.heading, 90.0);
    QCOMPARE(meta.pitch, 12.5);
    QCOMPARE(meta.roll, -3.0);
    QCOMPARE(meta.gpsDateTime, QDateTime(QDate(2021, 7, 14), QTime(12, 30, 15, 500), Qt::UTC));
}

void TestJpeg::writtenFileSeenByTools()
{
    const QString fileName = m_dir.filePath(QStringLiteral("tools.jpg"));
    QVERIFY(richImage()->save(fileName, nullptr));
    // With -s3 exiftool prints bare values, one per line, and -n keeps them numeric, so the
    // latitude reads 47.5 rather than degrees and minutes. The expected list below must follow the
    // order of the tags asked for.
    const QString seen =
        runTool(QStringLiteral("exiftool"),
                {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-GPSLatitude"),
                 QStringLiteral("-GPSLongitudeRef"), QStringLiteral("-ExifImageWidth"),
                 QStringLiteral("-XMP-GPano:PosePitchDegrees"), QStringLiteral("-ProfileDescription"), fileName});
    if (seen.isNull())
        QSKIP("exiftool is not installed");
    QCOMPARE(seen.split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("47.5"), QStringLiteral("W"), QStringLiteral("300"), QStringLiteral("12.5"),
                          QStringLiteral("Test RGB")}));
}

void TestJpeg::propertiesSurvive_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::newRow("separators in values")
        << Properties{{QStringLiteral("k"), QStringLiteral("a,b=c")}, {QStringLiteral("other"), QStringLiteral("=")}};
    QTest::newRow("separators in keys") << Properties{{QStringLiteral("a=b"), QStringLiteral("1")},
                                                      {QStringLiteral("c,d"), QStringLiteral("2")}};
    // Text that already looks escaped must come back unchanged: the key %2C stays three characters
    // and does not turn into a comma, so the percent sign needs escaping as well.
    QTest::newRow("escape look-alikes") << Properties{{QStringLiteral("%2C"), QStringLiteral("100%")},
                                                      {QStringLiteral("p"), QStringLiteral("%3D%25")}};
    QTest::newRow("non-ASCII") << Properties{{QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u65e5\u672c")}};
    QTest::newRow("empty value") << Properties{{QStringLiteral("empty"), QStringLiteral("")}};
}

// Tests the text encoding on its own, without a JPEG file, so a failure here points at the encode
// and decode pair rather than at marker handling.
void TestJpeg::propertiesSurvive()
{
    QFETCH(Properties, properties);
    QCOMPARE(WzImageReaderWriterJpeg::decodeProperties(WzImageReaderWriterJpeg::encodeProperties(properties)),
             properties);
}

void TestJpeg::pixelConversion_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QList<double>>("components");
    QTest::addColumn<QList<int>>("expected");
    // Colour is multiplied by alpha because JPEG has none: 200 * 128 / 255 is 100.4, stored as
    // 100, and likewise 100 gives 50 and 50 gives 25.
    QTest::newRow("8-bit, half transparent") << 1 << QList<double>{200, 100, 50, 128} << QList<int>{100, 50, 25};
    // 32768 of 65535 is 127.5 on the 8-bit scale, hence 128.
    QTest::newRow("16-bit") << 2 << QList<double>{65535, 32768, 0, 65535} << QList<int>{255, 128, 0};
    // Float components are linear and get a gamma of 2.2 on the way out: 0.5 to the power 1/2.2 is
    // about 0.73, and times 255 that is 186.
    QTest::newRow("float, linear light") << 4 << QList<double>{1.0, 0.5, 0.0, 1.0} << QList<int>{255, 186, 0};
    QTest::newRow("float, transparent") << 4 << QList<double>{1.0, 1.0, 1.0, 0.0} << QList<int>{0, 0, 0};
}

void TestJpeg::pixelConversion()
{
    QFETCH(int, depth);
    QFETCH(QList<double>, components);
    QFETCH(QList<int>, expected);
    // Depth is the number of bytes per component, so the loop below has to write the pixel as
    // uchar, quint16 or float to match. A single flat colour leaves the compression almost nothing
    // to distort, which allows a tolerance of 1.
    auto image = WzImageSPtr::create(16, 16, depth, WzRgbaF{0, 0, 0, 0});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uchar *p = image->pixel(x, y, true);
            for (int c = 0; c < 4; ++c) {
                if (depth == 1)
                    p[c] = uchar(components[c]);
                else if (depth == 2)
                    reinterpret_cast<quint16 *>(p)[c] = quint16(components[c]);
                else
                    reinterpret_cast<float *>(p)[c] = float(components[c]);
            }
        }
    }
    image->setOption("quality", 100);
    WzImage decoded;
    QVERIFY(decoded.loadFromData(encode(image), nullptr));
    const uchar *p = decoded.pixel(8, 8, false);
    for (int c = 0; c < 3; ++c)
        QVERIFY2(qAbs(p[c] - expected[c]) <= 1, qPrintable(QStringLiteral("component %1 is %2").arg(c).arg(p[c])));
    // The file carries no alpha, so a decoded image is opaque even when the source was fully
    // transparent.
    QCOMPARE(int(p[3]), 255);
}

void TestJpeg::writerOptions_data()
{
    QTest::addColumn<QVariant>("quality");
    QTest::addColumn<bool>("subsampling");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("identified");
    QTest::addColumn<bool>("subsamplingAfter");
    // Quality out of range is not treated alike at both ends: a negative value gives 75, while one
    // above 100 is cut to 100. The text is what identify reports: quality, sampling factors per
    // component, then the interlace mode.
    QTest::newRow("negative quality") << QVariant(-5) << true << false << "75 2x2,1x1,1x1 None" << true;
    QTest::newRow("quality above 100") << QVariant(150) << true << false << "100 1x1,1x1,1x1 None" << false;
    // Subsampling is asked for but dropped at 95, while the row at 80 keeps it. The last column
    // checks that the writer also reports what it really used.
    QTest::newRow("high quality forces 4:4:4") << QVariant(95) << true << false << "95 1x1,1x1,1x1 None" << false;
    QTest::newRow("subsampling off") << QVariant(50) << false << false << "50 1x1,1x1,1x1 None" << false;
    QTest::newRow("progressive") << QVariant(80) << true << true << "80 2x2,1x1,1x1 JPEG" << true;
}

void TestJpeg::writerOptions()
{
    QFETCH(QVariant, quality);
    QFETCH(bool, subsampling);
    QFETCH(bool, progressive);
    QFETCH(QString, identified);
    QFETCH(bool, subsamplingAfter);
    WzImageSPtr image = makePatternImage(64, 64, 1);
    image->setOption("quality", quality);
    image->setOption("subsampling", subsampling);
    image->setOption("progressive", progressive);
    const QString fileName = m_dir.filePath(QStringLiteral("options.jpg"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The quality comes from the image's options rather than from the 90 given here: the row
    // asking for 50 must be identified as 50.
    WzImageReaderWriterJpeg writer(image.data(), 90, true);
    QVERIFY(writer.write(&file, nullptr));
    // Closing flushes the data; the load and identify below open the file by name and could
    // otherwise see only part of it.
    file.close();
    QCOMPARE(writer.subsampling(), subsamplingAfter);

    WzImage loaded;
    QVERIFY(loaded.load(fileName, nullptr));
    const QString seen =
        runTool(QStringLiteral("identify"),
                {QStringLiteral("-format"), QStringLiteral("%Q %[jpeg:sampling-factor] %[interlace]"), fileName});
    if (seen.isNull())
        QSKIP("identify is not installed");
    QCOMPARE(seen, identified);
}

void TestJpeg::oversizedMetadataIsLeftOut()
{
    WzImageSPtr image = makePatternImage(16, 16, 1);
    // The first eight bytes are a big-endian TIFF header whose first directory starts at offset 8.
    // The length is spelled out because the literal contains zero bytes and would otherwise end
    // after MM.
    image->metadata()->exifData = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray(64000, '\0');
    image->setXmpData(QByteArray(64000, ' '));
    // The blocks are 64008 and 64000 bytes. The write must still succeed, with the pixels saved
    // and both blocks left out.
    const QByteArray bytes = encode(image);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains(QByteArray("Exif\0\0", 6)));
    QVERIFY(!bytes.contains("http://ns.adobe.com/xap/1.0/"));

    // The blocks set next are small enough to be written, as the round trip shows, so here it is
    // the option alone that keeps them out.
    image->setOption("nometadata", true);
    image->metadata()->exifData = exifWithGps();
    image->setXmpData(panoramaXmp());
    const QByteArray bare = encode(image);
    QVERIFY(!bare.contains(QByteArray("Exif\0\0", 6)));
    QVERIFY(!bare.contains("http://ns.adobe.com/xap/1.0/"));
}

// Rows of a plain image reach the library in place when opaque and converted otherwise; tiled
// images always go through a buffer. Every path must give the same file and the same pixels.
void TestJpeg::plainAndTiledAgree()
{
    const int width = 600, height = 40; // two tiles across
    WzImageSPtr plain(new WzImage(width, height, 1, WzRgbaF{}));
    WzImageSPtr tiled(new WzTiledImage);
    QVERIFY(tiled->create(width, height, 1, WzRgbaF{}));
    // Tiled pixels may be touched only while their region is locked. The bounds are inclusive,
    // hence the minus one.
    tiled->lockRegion(0, 0, width - 1, height - 1);
    for (int y = 0; y < height; ++y) {
        // Bands of eight rows (one block, half a batch of library rows): opaque, then half
        // transparent from x = 504 on.
        const bool opaque = (y / 8) % 2 == 0;
        // The switch at 504 falls on a block boundary, 63 * 8, so the compression does not smear
        // the opaque and half transparent parts into each other.
        for (int x = 0; x < width; ++x) {
            const uchar pixel[4] = {uchar(x * 255 / width), uchar(y * 6), uchar((x + y) & 255),
                                    uchar(opaque || x < 504 ? 255 : 128)};
            std::memcpy(plain->pixel(x, y, true), pixel, 4);
            std::memcpy(tiled->pixel(x, y, true), pixel, 4);
        }
    }
    tiled->unlockRegion(0, 0, width - 1, height - 1);

    const QByteArray bytes = encode(plain);
    QVERIFY(!bytes.isEmpty());
    // Identical bytes show that the two ways of feeding rows to the library convert pixels in the
    // same way; the exact comparison of the decoded images below does the same for reading.
    QCOMPARE(encode(tiled), bytes);

    WzImage decodedPlain;
    QVERIFY(decodedPlain.loadFromData(bytes, nullptr));
    WzTiledImage decodedTiled;
    QVERIFY(decodedTiled.loadFromData(bytes, nullptr));
    decodedTiled.lockRegion(0, 0, width - 1, height - 1);
    QCOMPARE(maxDifference(decodedPlain, decodedTiled), 0);
    decodedTiled.unlockRegion(0, 0, width - 1, height - 1);
    // Transparency is multiplied in: the half transparent part comes back at half its value.
    for (const QPoint &at : {QPoint(550, 4), QPoint(550, 12), QPoint(100, 12)}) {
        // The points cover an opaque band, the half transparent part, and opaque pixels in a row
        // that needs converting. At (550, 12) red is 550 * 255 / 600 = 233, and with alpha 128 it
        // should decode to about 116.
        const uchar *original = plain->pixel(at.x(), at.y(), false);
        const uchar *decoded = decodedPlain.pixel(at.x(), at.y(), false);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(qAbs(int(decoded[c]) - int(original[c]) * original[3] / 255) <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        QCOMPARE(int(decoded[3]), 255);
    }
}

void TestJpeg::readsGreyscale()
{
    // Qt writes this as a one-component JPEG, which the reader has to spread over three equal
    // colour components. Row 7 holds 40 + 7 * 10 = 110.
    QImage grey(20, 10, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        memset(grey.scanLine(y), 40 + y * 10, size_t(grey.width()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(grey.save(&buffer, "JPG", 100));

    WzImage image;
    QVERIFY(image.loadFromData(bytes, nullptr));
    const uchar *p = image.pixel(5, 7, false);
    QVERIFY(qAbs(int(p[0]) - 110) <= 1);
    QCOMPARE(p[1], p[0]);
    QCOMPARE(p[2], p[0]);
    QCOMPARE(int(p[3]), 255);
}

void TestJpeg::refusesCmyk()
{
    const QByteArray bytes = cmykJpeg();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    WzImage image;
    WzImageReaderWriterJpeg reader(&image, 90, true);
    QVERIFY(!reader.readInfo(&buffer));
    // readInfo has already consumed part of the buffer, so it is rewound before the full read.
    buffer.seek(0);
    QVERIFY(!reader.read(&buffer, nullptr));
    // A width of 0 shows that the refusal comes before the image is given a size.
    QCOMPARE(image.width(), 0);
    QVERIFY(!reader.errorString().isEmpty());
}

void TestJpeg::readInfoReadsHeaderAndMetadata()
{
    const QString fileName = m_dir.filePath(QStringLiteral("info.jpg"));
    QVERIFY(richImage()->save(fileName, nullptr));
    WzImage image;
    QVERIFY(image.loadMetadata(fileName));
    QCOMPARE(image.state(), 1);
    QCOMPARE(image.size(), QSize(300, 200));
    // The profile was split over three markers, so the full length shows that reading just the
    // metadata joins them again.
    QCOMPARE(image.iccProfile().size(), 150000);
    QCOMPARE(image.metadata()->latitude, 47.5);
    QCOMPARE(image.metadata()->pitch, 12.5);
    QCOMPARE(image.properties().value(QStringLiteral("camera,angle")), QStringLiteral("a=b, c"));
}

void TestJpeg::damagedFilesFailCleanly()
{
    WzImageSPtr source = richImage();
    source->setIccProfile(makeIccProfile("Small"));
    const QByteArray good = encode(source);
    // FF DA is the marker that starts the compressed image data; whatever precedes it is headers
    // and metadata.
    const qsizetype scanStart = good.indexOf("\xff\xda");
    QVERIFY(scanStart > 0);
    // Only plain truncations have a predictable result, and startsWith picks them out. For the
    // other variants, loading may succeed or fail; the test then merely requires that it returns.
    for (const QByteArray &bytes : damagedVariants(good)) {
        WzImage image;
        const bool loaded = image.loadFromData(bytes, nullptr);
        // A file cut before its image data cannot be read; one cut inside it reads to the end.
        if (bytes.size() < scanStart && good.startsWith(bytes))
            QVERIFY(!loaded);
    }
    WzImage cut;
    QVERIFY(cut.loadFromData(good.left(good.size() - 500), nullptr));
    QCOMPARE(cut.size(), QSize(300, 200));
}

using Cut = QByteArray (*)(const QByteArray &);
// Lets Qt Test store the function pointer in a data column. The rows wrap each lambda in Cut(...)
// because a lambda does not convert by itself when streamed; it must capture nothing.
Q_DECLARE_METATYPE(Cut)

void TestJpeg::damageIsNamed_data()
{
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("check");
    // What the load (its warning, or its error when it fails) says, before the file's name.
    QTest::addColumn<QString>("said");
    QTest::newRow("whole") << Cut([](const QByteArray &good) { return good; }) << true
                           << int(WzImageFileCheck::Complete) << "";
    // The first 30,000 of 48,000 bytes, as a writer leaves a file it appends to later.
    QTest::newRow("cut inside the image data")
        << Cut([](const QByteArray &good) { return good.left(good.size() * 5 / 8); }) << true
        << int(WzImageFileCheck::Damaged) << "The file is incomplete: it ends before its image data does";
    // Just the two bytes of the closing marker are gone, yet the file counts as damaged, with the
    // same message as one cut much earlier.
    QTest::newRow("without its end marker")
        << Cut([](const QByteArray &good) { return good.chopped(2); }) << true << int(WzImageFileCheck::Damaged)
        << "The file is incomplete: it ends before its image data does";
    // Its full length, with a marker where image data should be.
    QTest::newRow("damaged image data")
        << Cut([](const QByteArray &good) {
               // An end marker overwrites two bytes halfway through the image data, so the length
               // stays the same and a check of size or of the last bytes would miss it. The text
               // after the colon is the JPEG library's own warning.
               QByteArray bytes = good;
               const qsizetype scan = bytes.indexOf("\xff\xda");
               return bytes.replace(scan + (bytes.size() - scan) / 2, 2, "\xff\xd9");
           })
        << true << int(WzImageFileCheck::Damaged)
        << "The image data is damaged: Corrupt JPEG data: premature end of data segment";
    QTest::newRow("cut in the header") << Cut([](const QByteArray &good) { return good.left(300); }) << false
                                       << int(WzImageFileCheck::Unreadable) << "The file ends before its image data";
    QTest::newRow("empty") << Cut([](const QByteArray &) { return QByteArray(); }) << false
                           << int(WzImageFileCheck::Unreadable) << "The file is empty";
}

// A damaged or cut-short file is read as far as it goes, and the load says what is wrong and
// with which file; the file check used where files arrive tells it from a whole image.
void TestJpeg::damageIsNamed()
{
    QFETCH(Cut, cut);
    QFETCH(bool, loads);
    QFETCH(int, check);
    QFETCH(QString, said);
    const QString path = m_dir.filePath(QStringLiteral("shot.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray good = encode(makePatternImage(400, 300, 1));
    // Guards the fixed cuts in the rows: the first 300 bytes must be a small part of the file that
    // stops within its headers.
    QVERIFY(good.size() > 2000);
    file.write(cut(good));
    file.close();

    WzImage image;
    const auto progress = WzProgressSPtr::create();
    QCOMPARE(image.load(path, progress), loads);
    // An undamaged file must leave the message entirely empty, without even the path.
    const QString named = said.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(said, path);
    // A load that succeeds keeps its warning in the image, while one that fails reports through
    // the progress object. That is why a real progress object is passed here.
    QCOMPARE(loads ? image.loadWarning() : progress->lastError(), named);
    if (loads)
        QCOMPARE(image.size(), QSize(400, 300));
    const WzImageFileCheck checked = WzImageFileCheck::of(path);
    QCOMPARE(int(checked.result), check);
    QCOMPARE(checked.problem, named);
}

void TestJpeg::cancelingStopsReadAndWrite()
{
    auto canceled = WzProgressSPtr::create();
    canceled->setCanceled(true);
    const QByteArray good = encode(makePatternImage(64, 600, 1));

    WzImage image;
    QBuffer buffer;
    buffer.setData(good);
    buffer.open(QIODevice::ReadOnly);
    WzImageReaderWriterJpeg reader(&image, 90, true);
    QVERIFY(!reader.read(&buffer, canceled));
    QVERIFY(!image.isComplete());
    // The header is read before the cancellation takes effect: the image already has its size but
    // is not marked complete.
    QCOMPARE(image.size(), QSize(64, 600));

    // A directory of its own, because the listing at the end must contain nothing but this one
    // file.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("kept.jpg"));
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous content");
    old.close();
    QVERIFY(!makePatternImage(64, 600, 1)->save(fileName, canceled));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous content"));
    // Hidden files are listed too, so a temporary file left behind by the canceled save would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.jpg")});
}

void TestJpeg::reducedLoad_data()
{
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("reduction");
    QTest::addColumn<QSize>("loaded");

    // The expected reduction is the largest of 1, 2, 4 and 8 whose result still covers the minimum
    // in both directions. Here 1000 / 8 = 125 and 600 / 8 = 75 are enough for 100 by 60; in the
    // next row 75 falls short of 76, so it drops to 4.
    QTest::newRow("eighth") << QSize(1000, 600) << QSize(100, 60) << false << 8 << QSize(125, 75);
    QTest::newRow("height decides") << QSize(1000, 600) << QSize(100, 76) << false << 4 << QSize(250, 150);
    // Sizes round up: 1001 / 8 is 125.1 and becomes 126, which just meets the minimum.
    QTest::newRow("partial blocks count") << QSize(1001, 601) << QSize(126, 76) << false << 8 << QSize(126, 76);
    QTest::newRow("half") << QSize(1000, 600) << QSize(251, 10) << false << 2 << QSize(500, 300);
    QTest::newRow("too small to reduce") << QSize(1000, 600) << QSize(501, 300) << false << 1 << QSize(1000, 600);
    QTest::newRow("tiled eighth") << QSize(1000, 600) << QSize(100, 60) << true << 8 << QSize(125, 75);
}

// A reduced decode gives the file's picture at the reduced size: each pixel the mean of the
// block of the full decode it stands for, the colours and metadata of the file kept.
void TestJpeg::reducedLoad()
{
    QFETCH(QSize, file);
    QFETCH(QSize, minimum);
    QFETCH(bool, tiled);
    QFETCH(int, reduction);
    QFETCH(QSize, loaded);

    // Smooth shading, so that the mean of a block is well defined after compression.
    WzImageSPtr source(new WzImage(file.width(), file.height(), 1, WzRgbaF{}));
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x) {
            uchar *p = source->pixel(x, y, true);
            p[0] = uchar(x * 255 / file.width());
            p[1] = uchar(y * 255 / file.height());
            // Stays between 28 and 228, so the conversion to uchar cannot wrap.
            p[2] = uchar(128 + 100 * std::sin(x / 60.0) * std::cos(y / 45.0));
            p[3] = 255;
        }
    }
    source->setIccProfile(makeIccProfile("Test RGB"));
    // At 95 the writer does not subsample colour, so block means are not blurred across
    // neighbouring pixels.
    source->setOption("quality", 95);
    const QString path = m_dir.filePath(QStringLiteral("reduced.jpg"));
    QVERIFY(source->save(path, nullptr));

    WzImage full;
    QVERIFY(full.load(path, nullptr));
    QSize asked;
    WzImageSPtr image = tiled ? WzImageSPtr(new WzTiledImage) : WzImageSPtr(new WzImage);
    // The callback receives the size stored in the file and answers with the smallest size the
    // caller can use; the loader picks the reduction from that.
    QVERIFY(image->loadReduced(path, nullptr, [&](const QSize &size) {
        asked = size;
        return minimum;
    }));
    QCOMPARE(asked, file);
    QCOMPARE(image->size(), loaded);
    QCOMPARE(image->loadReduction(), reduction);
    QCOMPARE(image->fileImageSize(), file);
    QCOMPARE(image->iccProfile(), source->iccProfile());

    image->lockRegion(0, 0, loaded.width() - 1, loaded.height() - 1);
    int worst = 0;
    for (int y = 0; y < loaded.height(); ++y) {
        for (int x = 0; x < loaded.width(); ++x) {
            int sum[3] = {}, count = 0;
            // Blocks at the right and bottom edge are clipped to the file. For 1001 by 601 at 8,
            // the corner pixel (125, 75) stands for the single pixel (1000, 600), so count is 1
            // there instead of 64.
            for (int v = y * reduction; v < std::min((y + 1) * reduction, file.height()); ++v) {
                for (int u = x * reduction; u < std::min((x + 1) * reduction, file.width()); ++u, ++count) {
                    const uchar *q = full.pixel(u, v, false);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += q[c];
                }
            }
            const uchar *p = image->pixel(x, y, false);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(p[c]) - (sum[c] + count / 2) / count));
            QCOMPARE(int(p[3]), 255);
        }
    }
    image->unlockRegion(0, 0, loaded.width() - 1, loaded.height() - 1);
    QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
}

// Formats without a reduced decode load in full and say so.
void TestJpeg::reducedLoadOnlyForJpeg()
{
    const QString path = m_dir.filePath(QStringLiteral("full.png"));
    QVERIFY(makePatternImage(400, 240, 1)->save(path, nullptr));
    WzImage image;
    // A minimum of 10 by 10 would allow a reduction of 8 in a JPEG of this size, so the full size
    // is down to the format.
    QVERIFY(image.loadReduced(path, nullptr, [](const QSize &) { return QSize(10, 10); }));
    QCOMPARE(image.size(), QSize(400, 240));
    QCOMPARE(image.loadReduction(), 1);
    QCOMPARE(image.fileImageSize(), QSize(400, 240));
}

// Runs without a GUI application, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestJpeg)
#include "tst_jpeg.moc"
