/*
 * Tests how the skin code takes in pictures and SVG documents, and how a skin's sounds, files and
 * colours survive saving and loading. The helpers at the top make pictures in memory, and hostile
 * ones come from the support headers; a test hands them to the decoders and compares size, pixels
 * or stored bytes. Most slots are paired: a slot ending in _data fills a table, and its partner
 * runs once for each row. Tests of hostile input start a PeakMemory only after that input is
 * built, so the growth they bound is that of the code under test.
 */
#include "base/wzpictureclaims.h"
#include "base/zip/zipreader.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"
#include "support/hostilepictures.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Gives a red picture of 4 × 3; imageFormat and svgIsNoBitmap compare decoded sizes with exactly
// these numbers, so they must change together.
QByteArray encoded(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A document whose view box is filled with opaque blue.
QByteArray svgDocument(const QByteArray &size, const QByteArray &viewBox)
{
    // The view box must be four numbers with single spaces between them, since at() needs all four
    // parts. For "0 0 600 400" the rectangle gets x 0, y 0, width 600 and height 400, which covers
    // the box exactly.
    const QList<QByteArray> box = viewBox.split(' ');
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size + " viewBox='" + viewBox + "'><rect x='" + box.at(0)
           + "' y='" + box.at(1) + "' width='" + box.at(2) + "' height='" + box.at(3) + "' fill='#0000ff'/></svg>";
}

// A red picture of 16 × 12 in the format.
QByteArray redPicture(const char *format)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG file of its one scan and that many copies of it: a progressive decode walks every block
// again for each scan.
QByteArray jpegOfScans(int scans)
{
    const QByteArray jpeg = redPicture("JPEG");
    // The scan runs from its start marker, ff da, up to the end-of-image marker, ff d9, so what is
    // copied below holds the scan's header and its coded data but not the end of the file.
    const qsizetype scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xff\xd9", 2));
    // left(end) already holds the first scan, hence one copy fewer: the file has as many scans as
    // asked for, and with 1 it is the picture unchanged.
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(scans - 1) + jpeg.mid(end);
}

// A picture of colours that change from pixel to pixel, as a photograph's do.
QImage patterned(int width, int height, QImage::Format format)
{
    // Built with straight alpha, then converted, so each format starts from the same colours.
    // Pixel (10, 3) is red 73, green 15, blue 9, alpha 242. Alpha stays within 128 to 255: no
    // pixel is so transparent that storing it premultiplied would lose its colour.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7 + y) & 255, (y * 5) & 255, (x ^ y) & 255, 255 - ((x + y) & 127)));
    return image.convertToFormat(format);
}

// A quality of -1 leaves the choice to Qt's writer. Qt must have a writer for the format,
// otherwise the bytes stay empty and the row using them fails.
QByteArray saved(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The largest difference of a channel between two pictures of the same size, straight alpha.
int largestDifference(const QImage &ours, const QImage &theirs)
{
    // Channels differ by 255 at most, so 256 fails whatever rounding a caller allows. A picture
    // that failed to decode has the size 0 × 0 and ends here too.
    if (ours.size() != theirs.size())
        return 256;
    // Both are brought to straight alpha first; comparing a premultiplied picture with a straight
    // one directly would report differences where the colours agree.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Takes the worst of the four channels over all pixels rather than an average, so a
            // single wrong pixel is enough to fail.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// Qt Test finds the private slots by name: a function x takes its rows from x_data, and the
// columns added there must match the QFETCH names and types in x.
class tst_SkinMedia : public QObject
{
    Q_OBJECT

private slots:
    void picturesOfEveryFormatAreReadByOurReaders_data();
    void picturesOfEveryFormatAreReadByOurReaders();
    // Qt Test calls this slot once before the first test, wherever it is declared, so the
    // vocabulary is filled before a skin is read or written.
    void initTestCase() { fillSkinVocabulary(); }

    void imageFormat_data();
    void imageFormat();
    void svgIsNoBitmap();
    void assetSuffix_data();
    void assetSuffix();
    void renderSvg_data();
    void renderSvg();
    void picturesInsideSvgAreBounded();
    void aPictureIsBoundedWithoutInflatingItsTexts_data();
    void aPictureIsBoundedWithoutInflatingItsTexts();
    void aPictureInsideSvgIsDrawnWithoutItsTexts_data();
    void aPictureInsideSvgIsDrawnWithoutItsTexts();
    void picturesOfQtsHandlersAreTakenWithinTheirClaims_data();
    void picturesOfQtsHandlersAreTakenWithinTheirClaims();
    void picturesInsideSvgAreHandedWithinTheirClaims_data();
    void picturesInsideSvgAreHandedWithinTheirClaims();
    void skinListsRoundTrip();
    void skinListDefaults();
};

void tst_SkinMedia::imageFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");
    // True where the given bytes must be stored untouched; false where they must be replaced by a
    // new PNG.
    QTest::addColumn<bool>("bytesKept");
    QTest::addColumn<QString>("mimeType");

    // The length is given because the text holds zero bytes: without it the array would end after
    // the fifth byte. A header alone is enough here, as the format is told without decoding.
    const QByteArray webp = QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16);
    QTest::newRow("png sniffed") << encoded("PNG") << QString() << "png" << true << "image/png";
    QTest::newRow("jpeg sniffed") << encoded("JPG") << QString() << "jpg" << true << "image/jpeg";
    QTest::newRow("gif sniffed") << QByteArray("GIF89a\1\0\1\0", 10) << QString() << "gif" << true << "image/gif";
    QTest::newRow("webp sniffed") << webp << QString() << "webp" << true << "image/webp";
    // With no file name, bytes of no recognised format are labelled png yet kept as they are;
    // nothing is decoded or converted.
    QTest::newRow("unknown kept as png") << QByteArray("BMxxxx") << QString() << "png" << true << "image/png";
    // The suffix counts regardless of case, and the directory before it does not matter.
    QTest::newRow("jpg suffix kept") << encoded("JPG") << "a/b.JPG"
                                     << "jpg" << true << "image/jpeg";
    // The same JPEG bytes as above, but the suffix is spelt jpeg: the name decides, and the
    // picture is converted although its content would have been accepted as jpg.
    QTest::newRow("jpeg suffix re-encoded") << encoded("JPG") << "b.jpeg"
                                            << "png" << false << "image/png";
    QTest::newRow("bmp suffix re-encoded") << encoded("BMP") << "b.bmp"
                                           << "png" << false << "image/png";
    // A name without a suffix is not the same as no name: even PNG bytes are encoded again here,
    // while in the first row they were kept.
    QTest::newRow("no suffix re-encoded") << encoded("PNG") << "noext"
                                          << "png" << false << "image/png";
}

void tst_SkinMedia::imageFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    QFETCH(bool, bytesKept);
    QFETCH(QString, mimeType);

    WzSkinImage record;
    record.setData(bytes, fileName);
    QCOMPARE(record.format(), format);
    QCOMPARE(record.mimeType(), mimeType);
    if (bytesKept) {
        QCOMPARE(record.data(), bytes);
    } else {
        // Stored anew as PNG from the decoded bitmap.
        QVERIFY(!record.image().isNull());
        QVERIFY(record.data().startsWith("\x89PNG"));
        // Decoding the stored bytes once more shows that they are a whole picture and not just a
        // PNG signature.
        QCOMPARE(QImage::fromData(record.data()).size(), QSize(4, 3));
    }
}

// An SVG document where a bitmap belongs (an image element's picture, a component's preview, an
// icon file) is no picture: Qt's readers would draw it, with the style sheet it names from disk.
void tst_SkinMedia::svgIsNoBitmap()
{
    QTemporaryDir dir;
    const QString styleSheet = dir.filePath(QStringLiteral("private.css"));
    QFile css(styleSheet);
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("rect { fill: #ff0000 }");
    css.close();
    const QByteArray svg = "<?xml-stylesheet type=\"text/css\" href=\"" + styleSheet.toUtf8()
                           + "\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
                             "<rect width=\"4\" height=\"3\"/></svg>";
    // The name claims a PNG, so neither the suffix nor the SVG content may lead to a drawing.
    const QString file = dir.filePath(QStringLiteral("picture.png"));
    QFile named(file);
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.write(svg);
    named.close();

    WzSkinImage record;
    record.setData(svg, QStringLiteral("picture.png"));
    QVERIFY(record.image().isNull());
    QVERIFY(decodeRasterImage(svg).isNull());
    QVERIFY(readRasterImage(file, WzFileGate::unconfined()).isNull());
    // Raster bytes read as before, and only plain files are read.
    QCOMPARE(decodeRasterImage(encoded("PNG")).size(), QSize(4, 3));
    // Checks that refusing SVG does not cost the raster formats: the same calls must still return
    // the 4 × 3 picture.
    QCOMPARE(decodeRasterImage(encoded("JPG")).size(), QSize(4, 3));
    // Opening for writing alone empties the file first, so the same path now holds nothing but the
    // PNG.
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.write(encoded("PNG"));
    named.close();
    QCOMPARE(readRasterImage(file, WzFileGate::unconfined()).size(), QSize(4, 3));
    QVERIFY(readRasterImage(dir.path(), WzFileGate::unconfined()).isNull());
    // This device has no end, so reading it whole would never finish; it has to be refused before
    // its content is read.
    QVERIFY(readRasterImage(QStringLiteral("/dev/zero"), WzFileGate::unconfined()).isNull());
}

void tst_SkinMedia::assetSuffix_data()
{
    // The suffix is what follows the last dot, with its case kept. The rows allow up to eight
    // characters; a longer one, a path separator or a letter outside ASCII gives an empty suffix,
    // not a shortened or cleaned one.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "script.js"
                           << "js";
    QTest::newRow("last dot") << "a.min.CSS"
                              << "CSS";
    QTest::newRow("eight") << "f.abcdefgh"
                           << "abcdefgh";
    QTest::newRow("nine") << "f.abcdefghi"
                          << "";
    QTest::newRow("none") << "README"
                          << "";
    QTest::newRow("trailing dot") << "f."
                                  << "";
    // What follows the last dot is "/etc/passwd", which must not become part of a stored name.
    QTest::newRow("path after dot") << "x.y/../../etc/passwd"
                                    << "";
    // The candidate is a\b, only three characters long, so it is the backslash and not the length
    // that rules it out.
    QTest::newRow("backslash") << "x.a\\b"
                               << "";
    QTest::newRow("not ascii") << QString::fromUtf8("x.d\u00e9") << "";
}

void tst_SkinMedia::assetSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(QString, suffix);
    QCOMPARE(skinAssetSuffix(fileName), suffix);
}

void tst_SkinMedia::renderSvg_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("drawn"); // the opaque part

    // With no size requested the document's own is doubled to 1200 × 800, then fitted into a width
    // of 1024: 1024 × 400 / 600 is 682.67, cut to 682.
    QTest::newRow("doubled and fitted") << svgDocument("width='600' height='400'", "0 0 600 400") << QSize()
                                        << QSize(1024, 682) << QRect(0, 0, 1024, 682);
    // A box of 200 × 100 fits a square of 100 at half scale, as 100 × 50; the 50 rows left over
    // are shared, so the drawing starts at row 25.
    QTest::newRow("wide view box centred") << svgDocument("width='100' height='100'", "0 0 200 100") << QSize(100, 100)
                                           << QSize(100, 100) << QRect(0, 25, 100, 50);
    QTest::newRow("tall view box centred") << svgDocument("width='100' height='100'", "0 0 50 100") << QSize(100, 100)
                                           << QSize(100, 100) << QRect(25, 0, 50, 100);
    // The rectangle has no area, so there is nothing opaque to look for: only the size, 10 × 10
    // doubled, and the pixel format are checked.
    QTest::newRow("zero view box fills") << svgDocument("width='10' height='10'", "0 0 0 0") << QSize() << QSize(20, 20)
                                         << QRect();
    QTest::newRow("no size at all") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>") << QSize() << QSize()
                                    << QRect();
    QTest::newRow("no data") << QByteArray() << QSize(10, 10) << QSize() << QRect();
}

void tst_SkinMedia::renderSvg()
{
    QFETCH(QByteArray, svg);
    QFETCH(QSize, requested);
    QFETCH(QSize, size);
    QFETCH(QRect, drawn);

    const QImage image = renderSvgToImage(svg, requested);
    // An invalid size in the table stands for a document that must give no image at all.
    if (!size.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    if (drawn.isNull())
        return;
    QCOMPARE(qAlpha(image.pixel(drawn.center())), 255);
    // One pixel in from the corner, so that a blended edge would not count against the result.
    QCOMPARE(qAlpha(image.pixel(drawn.topLeft() + QPoint(1, 1))), 255);
    // When the drawing is centred, the corner lies in the margin and must be untouched, colour
    // channels included.
    if (drawn.top() > 0)
        QCOMPARE(image.pixel(0, 0), 0u); // outside the fitted rectangle: transparent black
    if (drawn.left() > 0)
        QCOMPARE(image.pixel(0, 0), 0u);
}

// The renderer decodes every picture inside a document whole: however an SVG file reaches it,
// those beyond what one picture may hold are left out, and all are counted.
void tst_SkinMedia::picturesInsideSvgAreBounded()
{
    // Each picture has 4096 × 4096 = 16,777,216 pixels, exactly what one picture may hold: the
    // first uses up the allowance and the second no longer fits.
    const QByteArray svg = svgOfEmbeddedPictures(2, pngOfSize(QSize(4096, 4096), PngGrey));
    qint64 pixels = 0;
    const QByteArray drawn = svgWithoutExternalReferences(svg, &pixels);
    QCOMPARE(drawn.count("<image"), 1);
    // The count includes the picture that was left out; a count of the kept one alone would hide
    // that the document went beyond the limit.
    QCOMPARE(pixels, 2 * MaxSkinPicturePixels);
    QCOMPARE(svgContents(svg).rasterPixels, pixels);
    // A document that loses a picture has to be drawn through the changed copy, not from its own
    // text.
    QVERIFY(!svgContents(svg).drawableAsWritten);
    const SvgContents drawing = svgContents(svgDocument("width='4' height='4'", "0 0 4 4"));
    QCOMPARE(drawing.rasterPixels, 0);
    QVERIFY(drawing.drawableAsWritten);
}

void tst_SkinMedia::aPictureIsBoundedWithoutInflatingItsTexts_data()
{
    // Chooses between the two kinds of PNG text chunk that can be compressed, so that both are
    // covered.
    QTest::addColumn<bool>("international");
    QTest::newRow("zTXt") << false;
    QTest::newRow("iTXt") << true;
}

// A skin's picture of 64 x 48 pixels with a hundred compressed texts of 7.9 MB each: the check of its
// bounds asked Qt's handler for its size, which inflated every text first, and so did its decode.
void tst_SkinMedia::aPictureIsBoundedWithoutInflatingItsTexts()
{
    QFETCH(bool, international);
    const QByteArray png = pngOfInflatingTexts(QSize(64, 48), 100, 7900000, "Comment", international);
    // Started after the picture is built and before the first check, so each of the four ways of
    // reading below falls under one bound.
    const PeakMemory peak;
    QVERIFY(isWithinPictureBounds(png));
    QCOMPARE(announcedRasterPixels(png), 64 * 48);
    // With no archive the value itself is the picture in Base64. The bytes come back unchanged,
    // texts included: reading does not rewrite them.
    QCOMPARE(readSkinPicture(nullptr, QString::fromLatin1(png.toBase64())), png);
    QCOMPARE(decodeRasterImage(png).size(), QSize(64, 48));
    // The bound is 67,108,864 bytes, while the hundred texts inflate to 790,000,000; nine of them
    // held at once would already break it.
    QVERIFY2(peak.grown() < (64 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
}

void tst_SkinMedia::aPictureInsideSvgIsDrawnWithoutItsTexts_data()
{
    // Qt Test has set up a table for this test by now, so calling the other slot adds the same
    // columns and rows to it.
    aPictureIsBoundedWithoutInflatingItsTexts_data();
}

// The renderer reads a PNG picture inside an SVG document with Qt's handler, which inflated every
// text first: the document it is given holds the picture without them, its pixels as they were.
void tst_SkinMedia::aPictureInsideSvgIsDrawnWithoutItsTexts()
{
    QFETCH(bool, international);
    QImage red(64, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(red.save(&buffer, "PNG"));
    // The 8 bytes of the PNG signature and the 25 of the header chunk: 4 of length, 4 of type, 13
    // of data and 4 of checksum.
    const qsizetype header = 8 + 25;
    const QByteArray texts = pngOfInflatingTexts(QSize(64, 48), 40, 7900000, "Comment", international);
    // The text chunks are set between the header and the rest of the plain picture. A chunk's
    // length stands in the 4 bytes before its type, so the cut ends 4 bytes ahead of IDAT. Each
    // chunk carries its own checksum, so moving whole chunks keeps the file valid, and its pixels
    // are known to be red.
    const QByteArray png =
        plain.left(header) + texts.mid(header, texts.indexOf("IDAT") - 4 - header) + plain.mid(header);
    const QByteArray svg = svgOfEmbeddedPictures(1, png);
    const PeakMemory peak;
    const QByteArray drawn = svgWithoutExternalReferences(svg);
    QCOMPARE(drawn.count("<image"), 1);
    // Reads the changed document, not svg, as the original would bring the texts to Qt's handler.
    QSvgRenderer renderer(drawn);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QVERIFY2(peak.grown() < (64 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    QCOMPARE(image.pixelColor(20, 10), QColor(Qt::red));
    // Base64 adds a third, which leaves room for the markup. Forty texts would not fit: deflate
    // shrinks by little more than 1000 to one, so they take some 300 KB, while the plain picture
    // has only about 12 KB of pixels even before compression.
    QVERIFY(drawn.size() < plain.size() * 4);
    // The picture inside must lose its texts, so this document too is drawn only through its copy.
    QVERIFY(!svgContents(svg).drawableAsWritten);
}

void tst_SkinMedia::picturesOfQtsHandlersAreTakenWithinTheirClaims_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // empty: refused

    QTest::newRow("GIF") << gifOfFrames(QSize(16, 12), {QRect(0, 0, 16, 12)}) << QSize(16, 12);
    QTest::newRow("GIF of two frames, its first shown")
        << gifOfFrames(QSize(16, 12), {QRect(0, 0, 16, 12), QRect(2, 2, 4, 4)}) << QSize(16, 12);
    // Its header query tells its first frame; its screen is what the handler makes room for.
    QTest::newRow("GIF of a screen beyond its frame") << gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)}) << QSize();
    QTest::newRow("GIF of a frame beyond its screen")
        << gifOfFrames(QSize(1, 1), {QRect(0, 0, 60000, 60000)}) << QSize();
    // The second frame starts at (8, 8) and would end at (24, 20), outside the 16 × 12 screen; a
    // good first frame does not save the file.
    QTest::newRow("GIF of a later frame beyond its screen")
        << gifOfFrames(QSize(16, 12), {QRect(0, 0, 16, 12), QRect(8, 8, 16, 12)}) << QSize();
    // The frame's 16,000,000 pixels are within what a picture may hold, so it is the empty screen
    // that has it refused.
    QTest::newRow("GIF of an empty screen") << gifOfFrames(QSize(0, 0), {QRect(0, 0, 4000, 4000)}) << QSize();
    QTest::newRow("GIF ending inside its first frame")
        << gifOfFrames(QSize(16, 12), {QRect(0, 0, 16, 12)}).left(30) << QSize();
    QTest::newRow("BMP") << redPicture("BMP") << QSize(16, 12);
    // Its claim is exactly the pixel limit and so not beyond it: the rows missing from the file
    // are the reason to refuse.
    QTest::newRow("BMP claiming rows it does not hold") << bmpClaiming(QSize(4096, 4096)) << QSize();
    // A negative height is how a BMP says that its rows run from the top down; its magnitude has
    // to be checked like any other height.
    QTest::newRow("BMP of rows from the top, claiming rows it does not hold")
        << bmpClaiming(QSize(4096, -4096)) << QSize();
    // This value has no positive counterpart in 32 bits, so turning the height around in that type
    // would overflow.
    QTest::newRow("BMP of the most negative height")
        << bmpClaiming(QSize(1, std::numeric_limits<qint32>::min())) << QSize();
    // 25,000,000 pixels, beyond the 16,777,216 allowed.
    QTest::newRow("BMP beyond the pixels") << bmpClaiming(QSize(5000, 5000), 5000 * 15000) << QSize();
    QTest::newRow("WebP") << redPicture("WEBP") << QSize(16, 12);
    // Each frame alone would pass the pixel limit with 16,000,000; it is refused against the
    // canvas of 16 × 16.
    QTest::newRow("WebP animation of frames beyond its canvas")
        << webpOfAnimation(QSize(16, 16), QSize(4000, 4000), 2) << QSize();
    QTest::newRow("WebP animation of a canvas beyond the pixels")
        << webpOfAnimation(QSize(16000, 16000), QSize(16, 16), 2) << QSize();
    QTest::newRow("JPEG") << redPicture("JPEG") << QSize(16, 12);
    // One scan more than allowed, on a picture of only 192 pixels: its size gives no hint of the
    // work it asks for.
    QTest::newRow("JPEG of scans beyond a decode's") << jpegOfScans(MaxJpegScans + 1) << QSize();
}

// Qt's handlers of GIF, WebP, BMP and JPEG files make room for and walk what a file claims, not
// what its header query tells: a picture is decoded only when every claim is within its bounds,
// and is otherwise beyond them.
void tst_SkinMedia::picturesOfQtsHandlersAreTakenWithinTheirClaims()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    const PeakMemory peak;
    const QImage decoded = decodeRasterImage(bytes);
    // 33,554,432 bytes: room for even 4000 × 4000 pixels of four bytes, 64,000,000, would show.
    QVERIFY2(peak.grown() < (32 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    // A null image reports 0 × 0, whereas the table's empty QSize is -1 × -1, so the refused rows
    // are translated before comparing.
    QCOMPARE(decoded.size(), shown.isEmpty() ? QSize(0, 0) : shown);
    // The check of bounds and the decoder must agree on each row; otherwise a picture could be
    // accepted and then not shown, or the reverse.
    QCOMPARE(isWithinPictureBounds(bytes), !shown.isEmpty());
}

void tst_SkinMedia::picturesInsideSvgAreHandedWithinTheirClaims_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("GIF of two frames") << svgOfEmbeddedPictures(
        1, gifOfFrames(QSize(16, 12), {QRect(0, 0, 16, 12), QRect(2, 2, 4, 4)}), "image/gif")
                                       << true;
    QTest::newRow("GIFs of screens beyond their frames")
        << svgOfEmbeddedPictures(30, gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)}), "image/gif") << false;
    QTest::newRow("JPEG") << svgOfEmbeddedPictures(1, redPicture("JPEG"), "image/jpeg") << true;
    // 60000 × 60000 is 3,600,000,000, more than a signed 32-bit number holds, which is why pixel
    // counts are kept in 64 bits.
    QTest::newRow("JPEG of huge claims") << svgOfEmbeddedPictures(1, jpegAnnouncing(QSize(60000, 60000)), "image/jpeg")
                                         << false;
    QTest::newRow("JPEG of scans beyond a decode's")
        << svgOfEmbeddedPictures(1, jpegOfScans(MaxJpegScans + 1), "image/jpeg") << false;
    QTest::newRow("BMP claiming rows it does not hold")
        << svgOfEmbeddedPictures(1, bmpClaiming(QSize(4096, 4096)), "image/bmp") << false;
}

// The renderer would decode each picture inside a document with Qt's handlers: it is given only
// those we decoded, whose claims are within a picture's, as PNG pictures of our own (the document
// then drawn through that copy); a document of others is beyond a picture's pixels, and none of
// them is drawn.
void tst_SkinMedia::picturesInsideSvgAreHandedWithinTheirClaims()
{
    QFETCH(QByteArray, svg);
    QFETCH(bool, drawn);
    const PeakMemory peak;
    qint64 pixels = 0;
    const QByteArray handed = svgWithoutExternalReferences(svg, &pixels);
    QSvgRenderer renderer(handed);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QVERIFY2(peak.grown() < (64 << 20), qPrintable(QStringLiteral("a peak of %1 bytes").arg(peak.grown())));
    // A refused picture has to push the count over the limit whatever its own size: the BMP row
    // claims exactly the limit and the JPEG of many scans only 192 pixels, yet both documents must
    // come out as beyond it.
    QCOMPARE(pixels <= MaxSkinPicturePixels, drawn);
    QCOMPARE(handed.count("<image"), drawn ? 1 : 0);
    // The canvas began transparent, so an opaque centre proves that the picture was really drawn.
    if (drawn)
        QCOMPARE(image.pixelColor(20, 10).alpha(), 255);
    // Handed to the renderer as we decoded it (of a GIF's two frames, the first alone), written
    // again as PNG: none of the file's own bytes reaches the renderer's readers.
    if (drawn) {
        QVERIFY(!svgContents(svg).drawableAsWritten);
        QCOMPARE(handed.count("data:image/png;base64,"), 1);
        QVERIFY(!handed.contains("image/gif") && !handed.contains("image/jpeg"));
    }
}

// Fills each list of a skin, saves it, looks into the archive, loads it again and compares, then
// repeats a part of this with XML alone. Values differ from item to item, so a swapped or repeated
// entry is noticed.
void tst_SkinMedia::skinListsRoundTrip()
{
    auto skin = Skin::create();
    for (int i = 0; i < 4; ++i) {
        auto sound = SkinSoundSPtr::create(skin);
        sound->setId(QStringLiteral("s%1").arg(i));
        // Steps of a quarter are exact both in binary and as short decimals, so the levels can be
        // compared for equality after the trip through text.
        sound->level = 0.25f * float(i);
        // Runs from -1 to 2, so a negative and a zero count are covered too.
        sound->loop = i - 1;
        sound->frame = 100 * i;
        sound->data = QByteArray("sound") + QByteArray::number(i);
        skin->sounds.append(sound);
    }
    for (int type : {0, 1}) {
        auto file = QSharedPointer<SkinExternalFile>::create();
        file->fileType = type;
        file->url = QStringLiteral("https://example.org/%1").arg(type);
        skin->externalFiles.append(file);
    }
    // Two files share a name and the third looks like a path out of the directory: entries must
    // neither overwrite each other nor take their place from the name.
    for (const char *name : {"lib.js", "lib.js", "../../x.sh/evil"}) {
        auto file = QSharedPointer<SkinLocalFile>::create();
        file->fileName = QString::fromLatin1(name);
        // The list's size before appending makes the contents distinct, "lib.jsdata0" and
        // "lib.jsdata1", although the names are equal.
        file->data = QByteArray(name) + "data" + QByteArray::number(skin->localFiles.size());
        skin->localFiles.append(file);
    }
    SkinElementSPtr element = QSharedPointer<SkinElementContainer>::create(skin);
    element->setSharedThis(element);
    element->setId(QStringLiteral("box"));
    skin->root()->appendChild(element);
    // Each colour names an element that the skin lacks, "other", next to the one given, so it also
    // shows what a partly unresolved list does.
    const auto color = [](const QString &title, int category, const QString &id) {
        auto c = QSharedPointer<SkinExternalizedColor>::create();
        c->title = title;
        c->withAlpha = true;
        auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
        sub->color = QColor(1, 2, 3, 4);
        sub->category = category;
        sub->skinElements = {QStringLiteral("other"), id};
        c->subColors.append(sub);
        return c;
    };
    // Only the first comes back from the round trip: the second has category 0, and the third
    // names no element that the skin has.
    skin->externalizedColors = {color(QStringLiteral("used"), 1, QStringLiteral("box")),
                                color(QStringLiteral("master only"), 0, QStringLiteral("box")),
                                color(QStringLiteral("nobody"), 1, QStringLiteral("gone"))};

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("media.wzsk"));
    QCOMPARE(skin->save(fileName, false), 0);
    ZipReader archive(fileName);
    QVERIFY(archive.open());
    QStringList names;
    for (const ZipReader::Entry &entry : archive.entries())
        names << entry.name;
    // One counter runs on through sounds and local files, which keeps entry names unique. Of a
    // local file's name only the suffix is used; the third has none, since a slash follows its
    // last dot, and so becomes __cb_6. The XML comes last.
    QCOMPARE(names, QStringList({QStringLiteral("snd_0.mp3"), QStringLiteral("snd_1.mp3"), QStringLiteral("snd_2.mp3"),
                                 QStringLiteral("snd_3.mp3"), QStringLiteral("__cb_4.js"), QStringLiteral("__cb_5.js"),
                                 QStringLiteral("__cb_6"), QStringLiteral("skin.xml")}));
    QCOMPARE(archive.fileData(QStringLiteral("snd_3.mp3")), QByteArray("sound3"));

    auto loaded = Skin::create();
    QCOMPARE(loaded->load(fileName, false), 0);
    QCOMPARE(loaded->sounds.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const SkinSoundSPtr sound = loaded->sounds.at(i);
        QCOMPARE(sound->id(), QStringLiteral("s%1").arg(i));
        QCOMPARE(sound->level, 0.25f * float(i));
        QCOMPARE(sound->loop, i - 1);
        QCOMPARE(sound->frame, 100 * i);
        QCOMPARE(sound->data, skin->sounds.at(i)->data);
    }
    QCOMPARE(loaded->externalFiles.size(), 2);
    QCOMPARE(loaded->externalFiles.at(0)->fileType, 0);
    QCOMPARE(loaded->externalFiles.at(1)->url, QStringLiteral("https://example.org/1"));
    QCOMPARE(loaded->localFiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The original name returns in full, path included, although the entry in the archive is
        // called something else.
        QCOMPARE(loaded->localFiles.at(i)->fileName, skin->localFiles.at(i)->fileName);
        QCOMPARE(loaded->localFiles.at(i)->data, skin->localFiles.at(i)->data);
    }
    QCOMPARE(loaded->externalizedColors.size(), 1);
    const auto kept = loaded->externalizedColors.first();
    QCOMPARE(kept->title, QStringLiteral("used"));
    QVERIFY(kept->withAlpha);
    QCOMPARE(kept->subColors.first()->color, QColor(1, 2, 3, 4));
    QCOMPARE(kept->subColors.first()->category, 1);
    // One element that exists is enough to keep the colour, and the list stays whole, with the
    // unresolved name still in it.
    QCOMPARE(kept->subColors.first()->skinElements, QStringList({QStringLiteral("other"), QStringLiteral("box")}));

    // Without an archive a local file travels as Base64.
    const QByteArray plain = skin->writeXml(nullptr);
    QVERIFY(plain.contains(skin->localFiles.at(2)->data.toBase64()));
    auto fromText = Skin::create();
    QCOMPARE(fromText->readXml(plain, nullptr), 0);
    QCOMPARE(fromText->localFiles.at(2)->data, skin->localFiles.at(2)->data);
    // Sounds differ from local files here: without an archive their data is not carried in the
    // text, and the sound returns with its other values but empty.
    QVERIFY(fromText->sounds.first()->data.isEmpty());
}

void tst_SkinMedia::skinListDefaults()
{
    // Each item leaves out a value or gives one that is not known, so what is read back are the
    // defaults.
    const QByteArray xml =
        "<skin><version>5</version><sound><id>a</id></sound><externalfile><url>u</url></externalfile>"
        "<externalfile><filetype>sass</filetype></externalfile>"
        "<localfile><filename>x.js</filename><binfilename>missing</binfilename></localfile>"
        "<externalizedcolor><subcolor><colorcategory>nothing</colorcategory></subcolor>"
        "</externalizedcolor></skin>";
    auto skin = Skin::create();
    // The braces matter: with round brackets this line would declare a function instead of a
    // reader.
    ZipReader archive{QByteArray()}; // no entries
    // Zero is success: unknown words and an entry missing from the archive do not make the whole
    // skin fail.
    QCOMPARE(skin->readXml(xml, &archive), 0);
    const SkinSoundSPtr sound = skin->sounds.first();
    QCOMPARE(sound->level, 1.0f);
    QCOMPARE(sound->loop, 1);
    QCOMPARE(sound->frame, 3000);
    QCOMPARE(skin->externalFiles.at(0)->fileType, 1);
    // An unknown word ends at the same type as a missing one.
    QCOMPARE(skin->externalFiles.at(1)->fileType, 1);
    QCOMPARE(skin->localFiles.first()->fileName, QStringLiteral("x.js"));
    // The entry named in the XML is not in the archive: the file stays in the list with its name,
    // but without data.
    QVERIFY(skin->localFiles.first()->data.isEmpty());
    const auto sub = skin->externalizedColors.first()->subColors.first();
    // No colour given means opaque white, and an unknown category becomes 0. Reading the XML keeps
    // a colour even though no element uses it.
    QCOMPARE(sub->color, QColor(255, 255, 255, 255));
    QCOMPARE(sub->category, 0);
}

void tst_SkinMedia::picturesOfEveryFormatAreReadByOurReaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Of the same pixels as Qt's handler gives, but for a level of rounding where alpha is stored
    // premultiplied (our reader gives it straight, Qt's premultiplied).
    QTest::addColumn<int>("rounding");
    // The sizes are chosen to go beyond the 1 MB that the test leaves Qt, which counts at least 32
    // bits for a pixel: 700 × 500 × 4 is 1,400,000 bytes, and grey at 900 × 700 counts as
    // 2,520,000. The 600 × 400 picture gets there with 8 bytes a pixel, 1,920,000.
    const QImage::Format rgb = QImage::Format_RGB32;
    QTest::newRow("png") << saved(patterned(700, 500, rgb), "PNG") << 0;
    QTest::newRow("png with alpha") << saved(patterned(700, 500, QImage::Format_ARGB32), "PNG") << 0;
    QTest::newRow("png grey") << saved(patterned(900, 700, QImage::Format_Grayscale8), "PNG") << 0;
    QTest::newRow("png 16 bits") << saved(patterned(600, 400, QImage::Format_RGBA64), "PNG") << 0;
    QTest::newRow("png indexed") << saved(patterned(900, 700, QImage::Format_Indexed8), "PNG") << 0;
    QTest::newRow("jpeg") << saved(patterned(700, 500, rgb), "JPEG", 90) << 0;
    QTest::newRow("jpeg grey") << saved(patterned(900, 700, QImage::Format_Grayscale8), "JPEG", 90) << 0;
    QTest::newRow("tiff") << saved(patterned(700, 500, rgb), "TIFF") << 0;
    QTest::newRow("tiff with alpha") << saved(patterned(700, 500, QImage::Format_ARGB32), "TIFF") << 1;
}

// A skin's picture of any format, from its bytes, a file or the clipboard, is read by our readers
// within a skin picture's budget: with Qt's handlers held to less than the picture, it still
// reads, with the pixels Qt's handler gives.
void tst_SkinMedia::picturesOfEveryFormatAreReadByOurReaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rounding);
    QImage expected;
    // Must come before the limit is lowered, because Qt's own handler makes the picture that the
    // others are compared with.
    QVERIFY(expected.loadFromData(bytes));
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    // The limit holds for the whole process, and a failing check returns early; the guard restores
    // it on each way out, so the other tests are not affected.
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    // Proves that the limit works: without this, the comparisons below could pass through Qt's
    // handlers unnoticed.
    QVERIFY2(QImage::fromData(bytes).isNull(), "Qt's handlers are held below the picture");

    QVERIFY(largestDifference(decodeRasterImage(bytes), expected) <= rounding);
    QTemporaryDir dir;
    // The name has no suffix, so the format can only be told from the content.
    const QString file = dir.filePath(QStringLiteral("picture"));
    QFile named(file);
    QVERIFY(named.open(QIODevice::WriteOnly) && named.write(bytes) == bytes.size());
    named.close();
    QVERIFY(largestDifference(readRasterImage(file, WzFileGate::unconfined()), expected) <= rounding);
    QMimeData offered;
    // The type offered names no real format either, so here too the bytes must decide.
    offered.setData(QStringLiteral("image/x-picture"), bytes);
    QVERIFY(largestDifference(offeredPicture(offered).image, expected) <= rounding);
    QCOMPARE(announcedRasterPixels(bytes), qint64(expected.width()) * expected.height());
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the code moc makes
// for it has to be included after it.
QTEST_MAIN(tst_SkinMedia)
#include "tst_skinmedia.moc"
