// Our readers of GIF, BMP and WebP pictures: the pixels Qt's handlers give for ordinary files, and a
// decode that stays within its job's budget of memory and time and ends when canceled half way.

#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "image/formats/wzboundedpicture.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzstrangerpictures.h"
#include "image/wzimage.h"

#include "strangerpicturefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace strangerpictures;

namespace {

QImage comparable(const QImage &image)
{
    // Premultiplied: a transparent pixel is one whatever colour it keeps.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// No format is named, so Qt finds the handler from the contents. Bytes it cannot read give a null
// image.
QImage qtDecode(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// One frame that fills a square screen, with 256 colours.
QByteArray largeGif(int side)
{
    return gif({QSize(side, side), QRect(0, 0, side, side), 256});
}

} // namespace

class TestStrangerPictures : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void decodePassingTheBudgetIsRefused_data();
    void decodePassingTheBudgetIsRefused();
    void decodeEndsWhenCanceledHalfWay_data();
    void decodeEndsWhenCanceledHalfWay();
    void damagedFilesAreRefusedOrShownInPart_data();
    void damagedFilesAreRefusedOrShownInPart();
    void photographsOfTheseFormatsSpendFromTheirJob_data();
    void photographsOfTheseFormatsSpendFromTheirJob();
    void photographsOfOtherFormatsAreRefused_data();
    void photographsOfOtherFormatsAreRefused();
};

void TestStrangerPictures::samePixelsAsQt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // After the colour count come the interlace flag, the transparent index (-1 for none) and the
    // flag for a local colour table.
    QTest::newRow("gif plain") << gif({QSize(37, 23), QRect(0, 0, 37, 23), 256});
    QTest::newRow("gif few colours") << gif({QSize(64, 40), QRect(0, 0, 64, 40), 4});
    QTest::newRow("gif two colours") << gif({QSize(19, 7), QRect(0, 0, 19, 7), 2});
    QTest::newRow("gif interlaced") << gif({QSize(41, 29), QRect(0, 0, 41, 29), 16, true});
    // The frame covers columns 7 to 36 and rows 5 to 24 of a 50 x 40 screen. The uncovered border
    // on all four sides must come out as Qt shows it.
    QTest::newRow("gif frame on its screen") << gif({QSize(50, 40), QRect(7, 5, 30, 20), 32});
    QTest::newRow("gif frame on its screen, transparent") << gif({QSize(50, 40), QRect(3, 9, 30, 20), 32, false, 0});
    QTest::newRow("gif transparent") << gif({QSize(33, 17), QRect(0, 0, 33, 17), 16, false, 3});
    QTest::newRow("gif local table") << gif({QSize(25, 25), QRect(0, 0, 25, 25), 64, false, -1, true});
    QTest::newRow("gif long codes") << gif({QSize(300, 200), QRect(0, 0, 300, 200), 256});

    // Makes the sample function for bmpRows(). The inner lambda holds colours by value because it
    // is used after the outer call has returned.
    const auto index = [](int colours) {
        return [colours](int x, int y) { return quint32(patternIndex(x, y, colours)); };
    };
    QTest::newRow("bmp 24 bits (Qt's writer)") << [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        patternImage(31, 17, false).save(&buffer, "BMP");
        return bytes;
    }();
    // The arguments are header size, width, height, bits, compression, the bytes between header
    // and pixels, the rows and, where given, the number of colours in the table. A width of 29 is
    // no multiple of 4, so the rows need padding: 29 bytes are stored as 32.
    QTest::newRow("bmp 8 bits") << bmp(40, 29, 13, 8, 0, bmpColourTable(256, false), bmpRows(29, 13, 8, index(256)));
    QTest::newRow("bmp 8 bits, fewer colours")
        << bmp(40, 29, 13, 8, 0, bmpColourTable(20, false), bmpRows(29, 13, 8, index(20)), 20);
    QTest::newRow("bmp 4 bits") << bmp(40, 27, 11, 4, 0, bmpColourTable(16, false), bmpRows(27, 11, 4, index(16)));
    QTest::newRow("bmp 1 bit") << bmp(40, 45, 9, 1, 0, bmpColourTable(2, false), bmpRows(45, 9, 1, index(2)));
    // Index 0 is white and index 1 black, so a reader that takes 0 for black without looking at
    // the table would swap them. The explicit length keeps the zero bytes in the array.
    QTest::newRow("bmp 1 bit, light first")
        << bmp(40, 45, 9, 1, 0, QByteArray("\xff\xff\xff\0\0\0\0\0", 8), bmpRows(45, 9, 1, index(2)));
    // The 12-byte core header goes with a colour table of three bytes per entry instead of four.
    QTest::newRow("bmp core header 8 bits")
        << bmp(12, 21, 10, 8, 0, bmpColourTable(256, true), bmpRows(21, 10, 8, index(256)));
    QTest::newRow("bmp core header 24 bits")
        << bmp(12, 21, 10, 24, 0, {},
               bmpRows(21, 10, 24, [](int x, int y) { return quint32(paletteColour(patternIndex(x, y, 256))); }));
    QTest::newRow("bmp 32 bits") << bmp(40, 19, 14, 32, 0, {}, bmpRows(19, 14, 32, [](int x, int y) {
                                            return quint32(paletteColour(patternIndex(x, y, 256)));
                                        }));
    // The mask keeps the top bit clear, which has no meaning in 5-5-5.
    QTest::newRow("bmp 16 bits 5-5-5") << bmp(40, 23, 12, 16, 0, {}, bmpRows(23, 12, 16, [](int x, int y) {
                                                  return quint32(patternIndex(x, y, 256) * 131) & 0x7fff;
                                              }));
    // Compression 3 announces bit masks, which here follow the 40-byte header in the place of a
    // colour table. The factor 257 spreads an index over the 16 bits: 255 * 257 = 65535.
    QTest::newRow("bmp 16 bits fields 5-6-5")
        << bmp(40, 23, 12, 16, 3, le32(0xf800) + le32(0x07e0) + le32(0x001f),
               bmpRows(23, 12, 16, [](int x, int y) { return quint32(patternIndex(x, y, 256) * 257) & 0xffff; }));
    // The masks of a v5 header lie inside it, at 14 bytes of file header plus 40, so they are
    // patched in at offset 54 in the order red, green, blue, alpha. The alpha grows by 15 per
    // column and reaches 16 * 15 = 240, still within a byte.
    QTest::newRow("bmp 32 bits fields with alpha (v5 header)")
        << bmp(124, 17, 9, 32, 3, {},
               bmpRows(17, 9, 32,
                       [](int x, int y) {
                           const QRgb c = paletteColour(patternIndex(x, y, 256));
                           return quint32(qRgba(qRed(c), qGreen(c), qBlue(c), x * 15));
                       }))
               .replace(54, 16, le32(0x00ff0000) + le32(0x0000ff00) + le32(0x000000ff) + le32(0xff000000));
    QTest::newRow("bmp top-down") << [&] {
        // The height stands at offset 22, and a negative one means that the first stored row is
        // the top one. The rows are unchanged, so this picture is the "bmp 8 bits" one upside
        // down.
        QByteArray bytes = bmp(40, 29, 13, 8, 0, bmpColourTable(256, false), bmpRows(29, 13, 8, index(256)));
        return bytes.replace(22, 4, le32(quint32(-13)));
    }();
    QTest::newRow("bmp run-length 8 bits") << bmp(40, 35, 14, 8, 1, bmpColourTable(256, false), bmpRuns8(35, 14, 256));
    QTest::newRow("bmp run-length 4 bits") << bmp(40, 33, 12, 4, 2, bmpColourTable(16, false), bmpRuns4(33, 12, 16));

    QTest::newRow("webp lossless") << webp(patternImage(47, 31, false), true);
    QTest::newRow("webp lossless with alpha") << webp(patternImage(47, 31, true), true);
    QTest::newRow("webp lossy") << webp(patternImage(64, 48, false), false);
    QTest::newRow("webp lossy with alpha") << webp(patternImage(40, 30, true), false);
    QTest::newRow("webp large lossless") << webp(patternImage(700, 500, false), true);
}

void TestStrangerPictures::samePixelsAsQt()
{
    QFETCH(QByteArray, bytes);
    const QImage expected = qtDecode(bytes);
    // Checked first, because the comparison below means nothing if Qt itself fails on the fixture.
    QVERIFY2(!expected.isNull(), "Qt reads the file");
    WzJobBudget budget(pictureJobBounds(SkinPictureBounds));
    QString why;
    const QImage ours = readStrangerPicture(bytes, budget, &why);
    QVERIFY2(!ours.isNull(), qPrintable(why));
    QCOMPARE(comparable(ours), comparable(expected));
    // What the reader took from the budget is given back by the time it returns, although the
    // picture still exists.
    QCOMPARE(budget.held(), 0);
    // And on the program's road, where Qt's handler used to take them.
    QCOMPARE(comparable(decodeBoundedQImage(bytes, SkinPictureBounds)), comparable(expected));
}

void TestStrangerPictures::decodePassingTheBudgetIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // At four bytes a pixel the two square pictures need 16 MB and the WebP one 8 MB, all beyond
    // the 4 MB that decodePassingTheBudgetIsRefused() allows. The cancel and photograph tests use
    // the same files.
    QTest::newRow("gif") << largeGif(2048);
    QTest::newRow("bmp") << bmp(40, 2048, 2048, 8, 0, bmpColourTable(256, false),
                                bmpRows(2048, 2048, 8, [](int x, int y) { return quint32((x + y) & 255); }));
    QTest::newRow("webp") << webp(patternImage(2048, 1024, true, true), true);
}

void TestStrangerPictures::decodePassingTheBudgetIsRefused()
{
    QFETCH(QByteArray, bytes);
    // Within its pixels, its bytes and its time, but its decode needs more memory than the job holds.
    WzPictureBounds bounds = SkinPictureBounds;
    // Only the copy's memory limit is lowered, so the other bounds stay those of
    // SkinPictureBounds.
    bounds.job.maxBytes = 4 << 20;
    QString why;
    const QImage image = decodeBoundedQImage(bytes, bounds, &why);
    QVERIFY(image.isNull());
    QVERIFY2(why.contains(QLatin1String("more than 4 MB of memory")), qPrintable(why));
}

void TestStrangerPictures::decodeEndsWhenCanceledHalfWay_data()
{
    // The large files keep a reader busy long enough to look at the budget four times.
    decodePassingTheBudgetIsRefused_data();
}

void TestStrangerPictures::decodeEndsWhenCanceledHalfWay()
{
    QFETCH(QByteArray, bytes);
    WzJobBudget budget(pictureJobBounds(SkinPictureBounds));
    // Canceled after the reader has looked a few times: it has begun and must end there.
    int looks = 0;
    // The first three looks answer no and the fourth answers yes.
    budget.setCancelCheck([&looks] { return ++looks > 3; });
    QString why;
    const QImage image = readStrangerPicture(bytes, budget, &why);
    QVERIFY(image.isNull());
    QCOMPARE(budget.stop(), WzJobBudget::Stop::Canceled);
    // Exactly four looks: the reader does not ask again after it has been told to stop.
    QCOMPARE(looks, 4);
    QCOMPARE(why, budget.reason());
    QCOMPARE(budget.held(), 0);
    // Memory was taken before the stop, so the zero held above shows a release and not a decode
    // that never began.
    QVERIFY(budget.peak() > 0);
}

void TestStrangerPictures::damagedFilesAreRefusedOrShownInPart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray plainGif = gif({QSize(37, 23), QRect(0, 0, 37, 23), 256});
    // The GIF rows count from fixed sizes: 13 bytes of header and screen descriptor, 768 for 256
    // colours of three bytes, 10 for the image descriptor, and then the code size.
    QTest::newRow("gif cut in its codes") << plainGif.left(plainGif.size() / 2);
    QTest::newRow("gif cut in its header") << plainGif.left(9);
    QTest::newRow("gif of no frame") << plainGif.left(13 + 768) + ';';
    QTest::newRow("gif code size 0") << QByteArray(plainGif).replace(13 + 768 + 10, 1, QByteArray(1, '\0'));
    // Codes start one bit wider than the code size, so 12 would need 13 bits, and GIF codes end at
    // 12.
    QTest::newRow("gif code size 12") << QByteArray(plainGif).replace(13 + 768 + 10, 1, QByteArray(1, '\x0c'));
    // The frame's header is kept; then comes one block of 255 bytes, its end mark and the file's
    // trailer, so only the codes are wrong.
    QTest::newRow("gif codes of garbage")
        << plainGif.left(13 + 768 + 11) + QByteArray("\xff", 1) + QByteArray(255, '\xa7') + QByteArray("\0;", 2);
    const QByteArray plainBmp = bmp(40, 29, 13, 8, 0, bmpColourTable(256, false),
                                    bmpRows(29, 13, 8, [](int x, int y) { return quint32(patternIndex(x, y, 256)); }));
    // A row takes 32 bytes, so the last three and part of a fourth are gone.
    QTest::newRow("bmp cut in its rows") << plainBmp.left(plainBmp.size() - 100);
    // The colour table runs from offset 54 to 1078, and the cut at 200 falls inside it.
    QTest::newRow("bmp cut in its colours") << plainBmp.left(200);
    // Offset 10 tells where the pixels begin; it now points 1 GB into a file of some 1500 bytes.
    QTest::newRow("bmp pixels beyond its end") << QByteArray(plainBmp).replace(10, 4, le32(1 << 30));
    // The escape 00 02 moves the position by 255 columns and 255 rows in a picture of 8 x 8. Then
    // come a run of five pixels, the end of the row and the end of the picture.
    QTest::newRow("bmp runs jumping beyond")
        << bmp(40, 8, 8, 8, 1, bmpColourTable(4, false), QByteArray("\x00\x02\xff\xff\x05\x01\x00\x00\x00\x01", 10), 4);
    // A run of 255 pixels in a row of 8, followed by seven literal pixels with a padding byte.
    QTest::newRow("bmp run beyond its row")
        << bmp(40, 8, 8, 8, 1, bmpColourTable(4, false),
               QByteArray("\xff\x01\x00\x07\x01\x02\x03\x01\x02\x03\x01\x00", 12), 4);
    const QByteArray plainWebp = webp(patternImage(47, 31, false), true);
    QTest::newRow("webp cut") << plainWebp.left(plainWebp.size() / 2);
    QTest::newRow("webp garbage") << plainWebp.left(30) + QByteArray(200, '\x5a');
}

void TestStrangerPictures::damagedFilesAreRefusedOrShownInPart()
{
    QFETCH(QByteArray, bytes);
    WzJobBudget budget(pictureJobBounds(SkinPictureBounds));
    QString why;
    const QImage image = readStrangerPicture(bytes, budget, &why);
    // Either there is a picture and no message, or no picture and a message. A partial picture
    // counts as a success.
    QVERIFY(image.isNull() != why.isEmpty());
    QCOMPARE(budget.held(), 0);
}

void TestStrangerPictures::photographsOfTheseFormatsSpendFromTheirJob_data()
{
    decodePassingTheBudgetIsRefused_data();
}

// A photograph (or a thumbnail inside one) of these formats, from a file or from memory: read by our
// readers, the pixels Qt's handler gives, within the budget of the job that reads it.
void TestStrangerPictures::photographsOfTheseFormatsSpendFromTheirJob()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The suffix names none of the formats, so the contents have to decide which reader is used.
    const QString path = dir.filePath(QStringLiteral("photograph.img"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // This load runs before the small budget is put in place below, so it succeeds.
    WzImage fromFile;
    QVERIFY(fromFile.load(path, WzProgressSPtr()));
    QCOMPARE(comparable(fromFile.toQImage()), comparable(qtDecode(bytes)));

    WzJobBudget small({4 << 20, 20000});
    // While this object lives, loads spend from small without being handed it. It is declared
    // after the budget and so is destroyed first.
    const WzJobBudgetScope job(small);
    WzImage fromMemory;
    QVERIFY(!fromMemory.loadFromData(bytes, WzProgressSPtr()));
    QCOMPARE(small.stop(), WzJobBudget::Stop::OverMemory);
    WzImage again;
    // The same job also refuses the file on disk, so both ways of loading are bound by it.
    QVERIFY(!again.load(path, WzProgressSPtr()));
}

void TestStrangerPictures::photographsOfOtherFormatsAreRefused_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ico") << QByteArray("ICO") << QStringLiteral("ico");
    QTest::newRow("xpm") << QByteArray("XPM") << QStringLiteral("xpm");
    QTest::newRow("ppm") << QByteArray("PPM") << QStringLiteral("ppm");
    QTest::newRow("xpm named as a gif") << QByteArray("XPM") << QStringLiteral("gif");
}

// A photograph of a format Qt reads but none of our readers does is refused with a message that
// names the file and the formats the program reads, not handed to Qt's handler.
void TestStrangerPictures::photographsOfOtherFormatsAreRefused()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photograph.") + suffix);
    // The format is passed by name, so the row "xpm named as a gif" really holds XPM data behind a
    // .gif suffix.
    QVERIFY(patternImage(48, 32, false).save(path, format.constData()));
    QVERIFY2(!QImage(path, format.constData()).isNull(), "Qt reads it");
    WzImage image;
    const auto progress = WzProgressSPtr::create();
    QVERIFY(!image.load(path, progress));
    QVERIFY2(progress->lastError().contains(QDir::toNativeSeparators(path)), qPrintable(progress->lastError()));
    for (const char *read : {"JPG", "PNG", "TIF", "GIF", "BMP", "WEBP"})
        QVERIFY2(progress->lastError().contains(QLatin1String(read)), qPrintable(progress->lastError()));
}

QTEST_MAIN(TestStrangerPictures)
#include "tst_strangerpictures.moc"
