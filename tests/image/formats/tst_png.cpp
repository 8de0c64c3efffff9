/*
 * Builds PNG files in memory with libpng and hands them to the reader and writer under test, then
 * compares pixels, metadata, profiles and error texts with known values. A PngSpec describes a
 * file, writePng turns it into bytes, and richSpec fills one with everything the metadata tests
 * look for. Other cases patch or cut those bytes, to see that broken input is refused, or give the
 * calls a canceled progress or a small memory budget. Output of the writer is checked by reading
 * it back, by looking for chunk names and, where installed, with the identify tool.
 */
#include "support/hostilepictures.h"
#include "support/peakmemory.h"

#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "image/formats/formatfixtures.h"
#include "image/formats/tiffblockbuilder.h"
#include "image/formats/wzimagereaderwriterpng.h"
#include "image/wzimage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

namespace {

// What the test writes into a PNG file through libpng itself.
struct PngSpec
{
    // The defaults make an 8-bit RGB picture of 4 x 3 pixels, so a case sets only what it is
    // about. The samples have to match these numbers: nothing checks them against width, colour
    // type or bit depth.
    int width = 4;
    int height = 3;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Rows follow each other without gaps, and 16-bit samples have their high byte first, which is
    // the order in a PNG file.
    QByteArray samples; // rows of packed samples, as libpng takes them
    QList<png_color> palette;
    QByteArray transparency; // tRNS: palette alphas, or one grey value
    QList<QPair<QByteArray, QByteArray>> texts;
    // Written as iTXt chunks, which hold UTF-8; the plain texts go into tEXt chunks.
    QList<QPair<QByteArray, QByteArray>> internationalTexts;
    // Written behind the image data, where a reader that stops at the header never meets them.
    QList<QPair<QByteArray, QByteArray>> textsAfterImage;
    QByteArray iccProfile;
    QByteArray exif;
};

// libpng calls this for each piece it has ready; the io pointer is the QByteArray that writePng
// registered, so the file grows in place.
void appendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// The length field stays zero because libpng measures uncompressed texts itself, up to the first
// null byte. It also copies key and value, so the strings need to live only as long as the call.
// The zeroed language fields count as empty.
void setTexts(png_structp png, png_infop info, const QList<QPair<QByteArray, QByteArray>> &texts, bool international)
{
    for (const auto &[key, value] : texts) {
        png_text text{};
        text.compression = international ? PNG_ITXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char *>(key.constData());
        text.text = const_cast<char *>(value.constData());
        png_set_text(png, info, &text, 1);
    }
}

// Returns the finished file, or an empty array when libpng reports an error. The order matters:
// everything set before png_write_info lands ahead of the image data, then come the rows, then the
// texts given to png_write_end.
QByteArray writePng(const PngSpec &spec)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler is given, so libpng's own one jumps back here on a failure in a later call;
    // the half-written bytes are then dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendToBuffer, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.isEmpty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.isEmpty()) {
        // For a palette picture tRNS lists one alpha per palette entry; for a grey one it names
        // the single grey value that counts as transparent, here taken from the first byte.
        if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, reinterpret_cast<png_const_bytep>(spec.transparency.constData()),
                         int(spec.transparency.size()), nullptr);
        } else {
            png_color_16 grey{};
            grey.gray = png_uint_16(uchar(spec.transparency[0]));
            png_set_tRNS(png, info, nullptr, 0, &grey);
        }
    }
    setTexts(png, info, spec.texts, false);
    setTexts(png, info, spec.internationalTexts, true);
    if (!spec.iccProfile.isEmpty())
        png_set_iCCP(png, info, "Embedded", 0, reinterpret_cast<png_const_bytep>(spec.iccProfile.constData()),
                     png_uint_32(spec.iccProfile.size()));
    if (!spec.exif.isEmpty())
        png_set_eXIf_1(png, info, png_uint_32(spec.exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char *>(spec.exif.constData())));
    png_write_info(png, info);
    // The row length comes from the data and not from the format, so the samples must hold whole
    // rows: the rich picture has 1908000 bytes in 530 rows, which gives 3600 bytes, or 600 pixels
    // of 6 bytes.
    const qsizetype rowBytes = spec.samples.size() / spec.height;
    for (int y = 0; y < spec.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(spec.samples.constData() + y * rowBytes));
    // A second info structure carries only the late texts, so that png_write_end puts them after
    // the image data and does not mix them with those written before it.
    png_infop endInfo = png_create_info_struct(png);
    setTexts(png, endInfo, spec.textsAfterImage, false);
    png_write_end(png, endInfo);
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The chunk checksum, so that a patched header still passes libpng's check.
QByteArray crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= uchar(byte);
        // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // PNG stores its numbers with the high byte first, whatever the order of the machine.
    const char bytesOut[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    return QByteArray(bytesOut, 4);
}

// Runs the writer directly, without a file; a failed write gives an empty array, so callers can
// tell it from a finished one.
QByteArray encode(WzImage *image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WzImageReaderWriterPng writer(image);
    return writer.write(&buffer, nullptr) ? bytes : QByteArray();
}

// The four channels of one pixel as plain integers, so that pictures of 8 and 16 bits compare
// alike. Any depth other than 2 is read as single bytes, so a float picture must be encoded and
// decoded before it is looked at here.
QList<int> components(WzImage &image, int x, int y)
{
    QList<int> result;
    const uchar *p = image.pixel(x, y, false);
    for (int c = 0; c < 4; ++c)
        result << (image.depth() == 2 ? reinterpret_cast<const quint16 *>(p)[c] : p[c]);
    return result;
}

// A 16-bit RGB file with texts before and after the image data, XMP, EXIF and a profile.
PngSpec richSpec()
{
    PngSpec spec;
    spec.width = 600;
    spec.height = 530;
    spec.bitDepth = 16;
    // Each channel follows its own formula of x and y, so swapped channels, shifted rows or
    // swapped bytes show up as wrong values. Values above 16 bits wrap: in row 529 the green one
    // is 529 * 131 + 7 = 69306, stored as 3770.
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            for (int v : {x * 97 + y, y * 131 + 7, (x ^ y) * 53})
                spec.samples += char((v >> 8) & 0xff), spec.samples += char(v & 0xff);
        }
    }
    // The blanks around the title are there to be trimmed, while the blanks after the XMP packet
    // below have to survive.
    spec.texts = {{"Title", "  A title  "}, {"Copyright", "(c) me"}, {"Ignored", "x"}};
    spec.internationalTexts = {{"Author", "Zo\xc3\xab"},
                               {"XML:com.adobe.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>  "}};
    spec.textsAfterImage = {{"Source", "after the image"}};
    spec.iccProfile = makeIccProfile("Test RGB");
    TiffBlockBuilder b;
    // Tag 271 is the camera maker in EXIF; the reader is expected to report it as the camera.
    spec.exif = b.build({TiffBlockBuilder::Ifd{{b.ascii(271, "Maker")}, -1}});
    return spec;
}

} // namespace

// Qt Test runs each private slot as a test of its own; one with a partner ending in _data runs
// once for each row that the partner adds.
class TestPng : public QObject
{
    Q_OBJECT

private slots:
    void readsRichFile();
    void roundTripKeepsPixelsAndProfile();
    void readsColourTypes_data();
    void readsColourTypes();
    void writesFloatAsSixteenBit();
    void colourSpaceChunk_data();
    void colourSpaceChunk();
    void readInfoIgnoresImageData();
    void refusesMismatchedTarget();
    void damagedFilesFailCleanly();
    void cancelingStopsReadAndWrite();
    void compressedTextsAreInflatedAsFarAsTheyAreUsed_data();
    void compressedTextsAreInflatedAsFarAsTheyAreUsed();
    void aDecodeSpendsFromItsJobsBudget_data();
    void aDecodeSpendsFromItsJobsBudget();
};

void TestPng::readsRichFile()
{
    WzImage image;
    QVERIFY(image.loadFromData(writePng(richSpec()), nullptr));
    QCOMPARE(image.depth(), 2);
    QCOMPARE(image.size(), QSize(600, 530));
    // The file has no alpha, so the fourth channel has to come back as full opacity, 65535.
    QCOMPARE(components(image, 0, 0), (QList<int>{0, 7, 0, 65535}));
    QCOMPARE(components(image, 599, 529),
             (QList<int>{(599 * 97 + 529) & 0xffff, (529 * 131 + 7) & 0xffff, ((599 ^ 529) * 53) & 0xffff, 65535}));
    const WzImageMetadata &meta = *image.metadata();
    QCOMPARE(meta.title, QStringLiteral("A title"));
    QCOMPARE(meta.author, QStringLiteral("Zo\u00eb"));
    QCOMPARE(meta.copyright, QStringLiteral("(c) me"));
    // The source text stands after the image data, and the reader is expected to leave it out
    // although its keyword is known.
    QVERIFY(meta.source.isEmpty());
    QCOMPARE(meta.xmpData, QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>  "));
    QCOMPARE(meta.camera, QStringLiteral("Maker"));
    QCOMPARE(image.iccProfile(), makeIccProfile("Test RGB"));
}

void TestPng::roundTripKeepsPixelsAndProfile()
{
    WzImage image;
    QVERIFY(image.loadFromData(writePng(richSpec()), nullptr));
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("round.png"));
    QVERIFY(image.save(fileName, nullptr));

    WzImage loaded;
    QVERIFY(loaded.load(fileName, nullptr));
    QCOMPARE(loaded.depth(), 2);
    QCOMPARE(loaded.size(), image.size());
    // Steps of 7 and 5 visit a spread of rows and columns without comparing all 318000 pixels.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 5)
            QCOMPARE(components(loaded, x, y), components(image, x, y));
    }
    QCOMPARE(loaded.iccProfile(), image.iccProfile());

    // A second opinion from another program, since a fault shared by the writer and the reader
    // would cancel out in the round trip. The source was plain RGB, but the saved file is expected
    // to have an alpha channel, hence srgba.
    const QString seen = runTool(QStringLiteral("identify"),
                                 {QStringLiteral("-format"), QStringLiteral("%z %[channels] %wx%h"), fileName});
    if (seen.isNull())
        QSKIP("identify is not installed");
    QCOMPARE(seen, QStringLiteral("16 srgba 600x530"));
}

void TestPng::readsColourTypes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QList<int>>("firstPixel");

    // Each row holds a finished file, whether it can be read, the bytes per channel and the first
    // pixel as RGBA. For a refused file the last two are not looked at.
    PngSpec greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.samples = QByteArray(4 * 3 * 2, '\x40');
    QTest::newRow("grey with alpha is refused") << writePng(greyAlpha) << false << 1 << QList<int>{};

    PngSpec greyTrns;
    greyTrns.colorType = PNG_COLOR_TYPE_GRAY;
    greyTrns.samples = QByteArray(4 * 3, '\x40');
    // The transparent grey equals the grey of the samples, 0x40 or 64, so the pixel keeps its
    // colour and gets alpha 0.
    greyTrns.transparency = QByteArray(1, '\x40');
    QTest::newRow("grey with tRNS") << writePng(greyTrns) << true << 1 << QList<int>{64, 64, 64, 0};

    PngSpec oneBit;
    oneBit.colorType = PNG_COLOR_TYPE_GRAY;
    oneBit.bitDepth = 1;
    oneBit.samples = QByteArray(3, '\x80'); // first pixel of each row white
    QTest::newRow("1-bit grey") << writePng(oneBit) << true << 1 << QList<int>{255, 255, 255, 255};

    PngSpec palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    palette.transparency = QByteArray("\x7f\xff", 2);
    // Every sample is index 0, so the first palette entry and its alpha 0x7f, or 127, make up the
    // pixel.
    palette.samples = QByteArray(4 * 3, '\0');
    QTest::newRow("palette with tRNS") << writePng(palette) << true << 1 << QList<int>{10, 20, 30, 127};

    PngSpec sixteen;
    sixteen.bitDepth = 16;
    // The samples 0x1234, 0xabcd and 0x0001 would read as 0x3412, 0xcdab and 0x0100 if the bytes
    // were not swapped on a little-endian machine.
    sixteen.samples = QByteArray("\x12\x34\xab\xcd\x00\x01", 6).repeated(4 * 3);
    QTest::newRow("16-bit RGB") << writePng(sixteen) << true << 2 << QList<int>{0x1234, 0xabcd, 1, 65535};
}

void TestPng::readsColourTypes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QFETCH(int, depth);
    QFETCH(QList<int>, firstPixel);
    // An empty file means that writePng failed, which would otherwise look like a correct refusal.
    QVERIFY(!file.isEmpty());
    WzImage image;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    WzImageReaderWriterPng reader(&image);
    QCOMPARE(reader.read(&buffer, nullptr), readable);
    if (!readable) {
        // A refused file must leave the empty image as it was, without a size taken from the
        // header.
        QCOMPARE(image.width(), 0);
        return;
    }
    QCOMPARE(image.depth(), depth);
    QCOMPARE(components(image, 0, 0), firstPixel);
}

void TestPng::writesFloatAsSixteenBit()
{
    WzImage image(2, 1, 4, WzRgbaF{0, 0, 0, 0});
    auto *p = reinterpret_cast<float *>(image.pixel(0, 0, true));
    // Two pixels: the first has ordinary values, the second goes past both ends of the range with
    // 2.0 and -1.0, which must clamp to 65535 and 0 and not wrap.
    const float values[8] = {1.0f, 0.5f, 0.0f, 0.5f, 2.0f, -1.0f, 0.25f, 1.0f};
    std::copy(std::begin(values), std::end(values), p);
    WzImage decoded;
    QVERIFY(decoded.loadFromData(encode(&image), nullptr));
    QCOMPARE(decoded.depth(), 2);
    // The writer raises values to the power 0.4545 and scales by 65536: 0.5 gives about 0.7297, or
    // 47824, and 1.0 is held at 65535. The alpha of 0.5 is expected to go through the same curve.
    QCOMPARE(components(decoded, 0, 0), (QList<int>{65535, 47824, 0, 47824}));
    QCOMPARE(components(decoded, 1, 0),
             (QList<int>{65535, 0, int(std::floor(std::pow(0.25f, 0.45454547f) * 65536.0)), 65535}));
}

// The two flags never hold together: a profile recognised as sRGB is replaced by the short sRGB
// chunk, another one is embedded, and without a profile neither chunk is written.
void TestPng::colourSpaceChunk_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("srgbChunk");
    QTest::addColumn<bool>("iccpChunk");
    QTest::newRow("no profile") << QByteArray() << false << false;
    QTest::newRow("sRGB profile") << makeIccProfile("sRGB built-in") << true << false;
    QTest::newRow("other profile") << makeIccProfile("Wide RGB") << false << true;
}

void TestPng::colourSpaceChunk()
{
    QFETCH(QByteArray, profile);
    QFETCH(bool, srgbChunk);
    QFETCH(bool, iccpChunk);
    WzImageSPtr image = makePatternImage(8, 8, 1);
    image->setIccProfile(profile);
    const QByteArray bytes = encode(image.data());
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.contains("sRGB"), srgbChunk);
    QCOMPARE(bytes.contains("iCCP"), iccpChunk);
}

void TestPng::readInfoIgnoresImageData()
{
    PngSpec spec = richSpec();
    QByteArray bytes = writePng(spec);
    const qsizetype data = bytes.indexOf("IDAT");
    QVERIFY(data > 0);
    // Starts 8 bytes after the chunk name's first letter, so the name and the first four data
    // bytes stay and only compressed data is spoiled. The header and the texts before it are
    // untouched.
    for (qsizetype i = data + 8; i < data + 200; ++i)
        bytes[i] = char(0xee);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    WzImage image;
    WzImageReaderWriterPng reader(&image);
    QVERIFY(reader.readInfo(&buffer));
    // After readInfo the image knows its header and metadata but has no pixels, which state 1
    // stands for here.
    QCOMPARE(image.state(), 1);
    QCOMPARE(image.metadata()->title, QStringLiteral("A title"));
    // Reading the info moved the buffer on, so the full read has to begin again at the signature.
    // It must fail with a message, which shows that the damage is real and that readInfo passed it
    // by.
    buffer.seek(0);
    WzImage full;
    WzImageReaderWriterPng fullReader(&full);
    QVERIFY(!fullReader.read(&buffer, nullptr));
    QVERIFY(!fullReader.errorString().isEmpty());
}

// A reader given an image that already has a size must not resize it: a file of 600 x 530 pixels
// at 16 bits does not fit a target of 10 x 10 at 8 bits. The read fails, the image keeps its size
// and is marked incomplete.
void TestPng::refusesMismatchedTarget()
{
    WzImage image(10, 10, 1, WzRgbaF{0.5f, 0.5f, 0.5f, 1});
    QBuffer buffer;
    buffer.setData(writePng(richSpec()));
    buffer.open(QIODevice::ReadOnly);
    WzImageReaderWriterPng reader(&image);
    QVERIFY(!reader.read(&buffer, nullptr));
    QVERIFY(!image.isComplete());
    QCOMPARE(image.size(), QSize(10, 10));
}

void TestPng::damagedFilesFailCleanly()
{
    PngSpec spec = richSpec();
    spec.width = 40;
    spec.height = 30;
    // Six bytes a pixel: three channels of two bytes. The smaller picture keeps the many damaged
    // copies quick to read.
    spec.samples.truncate(40 * 30 * 6);
    const QByteArray good = writePng(spec);
    // Where the data of the last image data chunk ends.
    const qsizetype lastData = good.lastIndexOf("IDAT");
    // The chunk's length stands in the four bytes before its name, so the end is the name's
    // position plus its 4 letters plus that length.
    const qsizetype dataEnd = lastData + 4 + qFromBigEndian<quint32>(good.constData() + lastData - 4);
    for (const QByteArray &bytes : damagedVariants(good)) {
        WzImage image;
        const bool loaded = image.loadFromData(bytes, nullptr);
        // Only copies cut off before the end of the image data must fail to load. A cut behind it
        // loses no pixels, and changed bytes may still decode, so those copies only have to be
        // survived.
        if (bytes.size() < dataEnd && good.startsWith(bytes))
            QVERIFY2(!loaded, qPrintable(QStringLiteral("cut at %1").arg(bytes.size())));
    }
    // A header claiming more pixels than any machine holds is refused before allocating.
    QByteArray huge = good;
    const qsizetype ihdr = huge.indexOf("IHDR");
    // Width and height follow the chunk name directly; 0x000f4240 is 1000000, so the header claims
    // a million by a million pixels.
    huge.replace(ihdr + 4, 8, QByteArray("\x00\x0f\x42\x40\x00\x0f\x42\x40", 8));
    // The checksum covers the 4 letters of the name and 13 bytes of header, 17 in all, and stands
    // right after them. Without the new one the file would be refused for its checksum and the
    // size would never be tried.
    huge.replace(ihdr + 17, 4, crc32(huge.mid(ihdr, 17)));
    WzImage image;
    QVERIFY(!image.loadFromData(huge, nullptr));
}

void TestPng::cancelingStopsReadAndWrite()
{
    auto canceled = WzProgressSPtr::create();
    canceled->setCanceled(true);
    WzImage image;
    QVERIFY(!image.loadFromData(writePng(richSpec()), canceled));
    QVERIFY(!image.isComplete());

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("kept.png"));
    QVERIFY(makePatternImage(8, 8, 1)->save(fileName, nullptr));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    // A canceled save over an existing file must leave the old content as it was, byte for byte.
    QVERIFY(!makePatternImage(64, 64, 2)->save(fileName, canceled));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden files are listed too, so that a temporary file left beside the target would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
}

void TestPng::compressedTextsAreInflatedAsFarAsTheyAreUsed_data()
{
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<bool>("international");
    QTest::addColumn<QString>("title");
    // A used title is kept up to the metadata limit and cut there, so the expected text is that
    // many letters and not the 7.9 million in the file.
    const QString cut(int(PhotographBounds.maxMetadataTextBytes), u'a');
    QTest::newRow("zTXt of a keyword not used") << QByteArray("Comment") << false << QString();
    QTest::newRow("iTXt of a keyword not used") << QByteArray("Comment") << true << QString();
    QTest::newRow("zTXt titles") << QByteArray("Title") << false << cut;
    QTest::newRow("iTXt titles") << QByteArray("Title") << true << cut;
    QTest::newRow("XMP packets") << QByteArray("XML:com.adobe.xmp") << true << QString();
}

// A photograph of 64 x 48 pixels holding a hundred compressed texts that each inflate to 7.9 MB
// took 790 MB as it was read (a thousand: 7.9 GB): texts of keywords not used are not inflated,
// and those used are inflated once and as far as they are kept.
void TestPng::compressedTextsAreInflatedAsFarAsTheyAreUsed()
{
    QFETCH(QByteArray, keyword);
    QFETCH(bool, international);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photograph.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngOfInflatingTexts(QSize(64, 48), 100, 7900000, keyword, international));
    file.close();
    WzImage image;
    // Measuring starts once the file is on disk, so that building it does not count towards the
    // peak.
    const PeakMemory peak;
    QVERIFY(image.load(path, WzProgressSPtr::create()));
    // The limit of 48 MB leaves room for the library and the picture but not for all hundred
    // texts, which would take 790 MB.
    QVERIFY2(peak.grown() < (48 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    QCOMPARE(image.size(), QSize(64, 48));
    QCOMPARE(image.metadata()->title, title);
}

// The first row runs out of memory budget, the second is canceled before it starts. Each has its
// own message, so the test can tell which of the two stopped the reading.
void TestPng::aDecodeSpendsFromItsJobsBudget_data()
{
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a megabyte") << qint64(
        1 << 20) << false << QStringLiteral("The picture is not read: reading it needs more than 1 MB of memory.");
    QTest::newRow("canceled") << qint64(0) << true
                              << QStringLiteral("The picture is not read: the reading was canceled.");
}

// The decode of a picture made inside a job spends from the job's budget, in total: the library's
// buffers and the rows of a picture of four megabytes do not fit one.
void TestPng::aDecodeSpendsFromItsJobsBudget()
{
    QFETCH(qint64, maxBytes);
    QFETCH(bool, canceled);
    QFETCH(QString, reason);
    const QByteArray bytes = pngOfSize(QSize(1024, 1024));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The budget keeps a pointer to this flag and the scope works with the budget, so they are
    // declared in this order and go away in the reverse one.
    const std::atomic<bool> flag{canceled};
    WzJobBudget budget({.maxBytes = maxBytes}, &flag);
    const WzJobBudgetScope job(budget);
    WzImage image;
    WzImageReaderWriterPng reader(&image);
    QVERIFY(!reader.read(&buffer, nullptr));
    QCOMPARE(reader.errorString(), reason);
    // The peak may reach the limit but not pass it; the canceled row has 0 as its limit and is
    // left out of this check.
    QVERIFY(budget.peak() <= std::max<qint64>(maxBytes, 0) || maxBytes == 0);
    // Checked while reader and image still exist: a failed read has to give back all it took by
    // itself, without waiting for their destructors.
    QCOMPARE(budget.held(), 0);
}

// The guiless variant runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPng)
#include "tst_png.moc"
