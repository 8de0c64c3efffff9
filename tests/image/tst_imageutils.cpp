/*
 * Runs small images of one colour through the image helpers and compares a single far-corner pixel
 * with an exact expected value. The tables carry the helper itself as a function pointer, so one
 * test body serves several helpers: a Filter changes its image in place, an Exposure returns a new
 * one. The QR code test instead looks at the size, the light border and one corner of the drawn
 * symbol.
 */
#include "image/wzimageutils.h"

#include <QTest>

using Filter = void (*)(QImage &);
// Makes the pointer type known to Qt's meta-type system, so that a test table can store it in a
// column.
Q_DECLARE_METATYPE(Filter)
using Exposure = QImage (*)(const QImage &);
Q_DECLARE_METATYPE(Exposure)

class TestImageUtils : public QObject
{
    Q_OBJECT

private slots:
    void multiplyAlpha_data();
    void multiplyAlpha();
    void tone_data();
    void tone();
    void exposure_data();
    void exposure();
    void qrCode_data();
    void qrCode();
};

void TestImageUtils::multiplyAlpha_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("expected");

    // The product is cut, not rounded: 255 * 0.5 = 127.5 gives 127, and 1 * 0.5 gives 0.
    QTest::newRow("opaque halved") << 255 << 0.5f << 127;
    QTest::newRow("one halved") << 1 << 0.5f << 0;
    QTest::newRow("unchanged") << 200 << 1.0f << 200;
}

void TestImageUtils::multiplyAlpha()
{
    QFETCH(int, alpha);
    QFETCH(float, factor);
    QFETCH(int, expected);

    QImage image(3, 2, QImage::Format_ARGB32);
    // ARGB32 stores colour apart from alpha, so 10, 20, 30 must survive while alpha changes. The
    // helper is called with :: because the slot of the same name would hide it.
    image.fill(qRgba(10, 20, 30, alpha));
    ::multiplyAlpha(image, factor);
    QCOMPARE(image.pixel(2, 1), qRgba(10, 20, 30, expected));
}

void TestImageUtils::tone_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");

    // White ends at 254, not 255. The casts give each value the exact type of its column.
    QTest::newRow("grey of white") << Filter(grayscaleImage) << qRgb(255, 255, 255) << qRgb(254, 254, 254);
    QTest::newRow("grey of red") << Filter(grayscaleImage) << qRgb(255, 0, 0) << qRgb(79, 79, 79);
    QTest::newRow("grey is opaque") << Filter(grayscaleImage) << qRgba(0, 255, 0, 10) << qRgb(159, 159, 159);
    QTest::newRow("sepia of white") << Filter(sepiaImage) << qRgb(255, 255, 255) << qRgb(254, 177, 63);
}

void TestImageUtils::tone()
{
    QFETCH(Filter, filter);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);

    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(input);
    filter(image);
    QCOMPARE(image.pixel(1, 1), expected);
}

void TestImageUtils::exposure_data()
{
    QTest::addColumn<Exposure>("view");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("over: near white in false colour")
        << Exposure(overexposureImage) << qRgb(250, 245, 240) << qRgb(213, 42, 0);
    // One channel at 239 is enough to turn the result black, while 240 in the row above still
    // counts as near white.
    QTest::newRow("over: below the threshold") << Exposure(overexposureImage) << qRgb(239, 255, 255) << qRgb(0, 0, 0);
    QTest::newRow("over: pure white") << Exposure(overexposureImage) << qRgb(255, 255, 255) << qRgb(255, 255, 255);
    QTest::newRow("under: near black in false colour")
        << Exposure(underexposureImage) << qRgb(15, 0, 0) << qRgb(255, 0, 0);
    // Here one channel at 16 makes the pixel white, and 15 is still near black.
    QTest::newRow("under: above the threshold")
        << Exposure(underexposureImage) << qRgb(0, 16, 0) << qRgb(255, 255, 255);
    QTest::newRow("under: pure black") << Exposure(underexposureImage) << qRgb(0, 0, 0) << qRgb(0, 0, 0);
}

void TestImageUtils::exposure()
{
    QFETCH(Exposure, view);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(input);
    const QImage result = view(image);
    QCOMPARE(result.size(), image.size());
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(result.pixel(3, 2), expected);
}

void TestImageUtils::qrCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules");

    // Version 1 has 21 modules, version 2 has 25.
    QTest::newRow("short link") << "https://example.com/p" << 25;
    QTest::newRow("tiny") << "A" << 21;
}

void TestImageUtils::qrCode()
{
    QFETCH(QString, text);
    QFETCH(int, modules);

    const QImage image = qrCodeImage(text);
    // One pixel per module plus four for the margins: 21 modules give a 25 x 25 image. The loop
    // below uses i for both axes, which needs this square shape.
    QCOMPARE(image.size(), QSize(modules + 4, modules + 4));
    const auto dark = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    for (int i = 0; i < image.width(); ++i) {
        QVERIFY(!dark(i, 0) && !dark(i, 1) && !dark(0, i) && !dark(1, i));
        QVERIFY(!dark(i, image.height() - 1) && !dark(image.width() - 1, i));
    }
    // The finder pattern of the top-left corner starts right after the quiet zone.
    QVERIFY(dark(2, 2) && dark(8, 2) && dark(2, 8) && !dark(3, 3) && dark(4, 4));
}

QTEST_GUILESS_MAIN(TestImageUtils)
#include "tst_imageutils.moc"
