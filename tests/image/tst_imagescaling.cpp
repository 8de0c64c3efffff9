/*
 * Checks the scaling operations of WzImage (scaled, scaleImage, fastScaled and scaledNoThread)
 * together with the weighted sampling functions. The operations share one signature, so a test
 * table can hold them as member function pointers, and a single test body runs a row with
 * whichever one it names. Results are compared across job counts, between tiled and plain storage,
 * and with stored reference files. The filter is not an argument but is read from the application
 * settings, so a test has to write it before it scales. Cancelled and refused calls must leave the
 * target unchanged.
 */
#include "generatedimages.h"

#include "image/wzimagescaling.h"
#include "image/wzimagethread.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace GeneratedImages;

// Cancels as soon as the operation first reports progress.
class CancelingProgress : public WzProgress
{
public:
    // Unlike a test on the value, this cancels even on a report of 0, so the operation is stopped
    // at the earliest point it can notice.
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        setCanceled(true);
    }
};

class TestImageScaling : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowRadius_data();
    void windowRadius();
    void filteredSampleWindow_data();
    void filteredSampleWindow();
    void transparentWindow();
    void sampleOfUniformImage();
    void fastScaledPicksTopLeft();
    void emptySizes();
    void independentOfJobCount_data();
    void independentOfJobCount();
    void tiledMatchesPlain_data();
    void tiledMatchesPlain();
    void uniformStaysUniform_data();
    void uniformStaysUniform();
    void cancelLeavesTargetUnchanged_data();
    void cancelLeavesTargetUnchanged();
    void scaleIntoItself();
    void matchesReference_data();
    void matchesReference();
};

// Runs before every data row. uniformStaysUniform and matchesReference store other filter numbers,
// and QSettings keeps them beyond the test, so 12, the number of the mitchell rows, is put back
// each time.
void TestImageScaling::init()
{
    QSettings().setValue(QStringLiteral("image/filter"), 12);
}

// Undoes the job counts set by independentOfJobCount, also when a comparison there fails and
// leaves the test early.
void TestImageScaling::cleanup()
{
    setImageJobCount(0);
}

void TestImageScaling::windowRadius_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("expectedTaps");

    // scaled: 2 r + 2 taps with r = floor(2 x 4) when reducing, floor(2) when enlarging.
    QTest::newRow("scaled 4000 -> 1000") << "scaled" << 4000 << 1000 << 18;
    QTest::newRow("scaled 1000 -> 4000") << "scaled" << 1000 << 4000 << 6;
    // At equal size the window is the same as for enlarging, r = 2 and 6 taps, since it never gets
    // narrower than the filter itself.
    QTest::newRow("scaled 1000 -> 1000") << "scaled" << 1000 << 1000 << 6;
    // scaleImage: integer factor, radius floor(2 x factor).
    QTest::newRow("scaleImage 1000 -> 600 radius") << "scaleImage" << 1000 << 600 << 2;
    // In the scaleImage rows the last column holds the radius itself and not a number of taps: 2 x
    // 3 = 6.
    QTest::newRow("scaleImage 3000 -> 1000 radius") << "scaleImage" << 3000 << 1000 << 6;
}

void TestImageScaling::windowRadius()
{
    QFETCH(QString, entry);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(int, expectedTaps);
    // scaled is checked by its number of taps, scaleImage by its bare radius, so the shared column
    // means something different in each branch.
    if (entry == QStringLiteral("scaled"))
        QCOMPARE(2 * scaledWindowRadius(2.0f, source, target) + 2, expectedTaps);
    else
        QCOMPARE(scaleImageRadius(2.0f, source, target), expectedTaps);
}

// x0 is the first column of a window four columns wide, while the rows always start at 2 and lie
// inside the image. The alpha column gives the expected coverage.
void TestImageScaling::filteredSampleWindow_data()
{
    QTest::addColumn<int>("x0");
    QTest::addColumn<bool>("normalise");
    QTest::addColumn<float>("alpha");

    // An opaque 8 x 8 image and a symmetric 4-tap window.
    QTest::newRow("inside") << 2 << false << 1.0f;
    // Columns -4 to -1 all miss the image. Border extension does not apply then, and the result is
    // transparent.
    QTest::newRow("left of the image") << -4 << false << 0.0f;
    QTest::newRow("right of the image") << 8 << true << 0.0f;
    // Columns -2 to 1 hang over the left edge. Without normalise the border counts as continued,
    // so alpha stays 1.
    QTest::newRow("half outside, border extended") << -2 << false << 1.0f;
    // The same window with normalise set: the inner columns have weights 2 + 1 out of 6 in total,
    // so alpha is 3 / 6 = 0.5.
    QTest::newRow("half outside, fading") << -2 << true << 0.5f;
}

void TestImageScaling::filteredSampleWindow()
{
    QFETCH(int, x0);
    QFETCH(bool, normalise);
    QFETCH(float, alpha);

    const WzImageSPtr image = uniform(8, 8, 1, WzRgbaF{0.5f, 0.5f, 0.5f, 1.0f});
    const float columns[4] = {1, 2, 2, 1};
    const float rows[4] = {1, 2, 2, 1};
    // The column and row weights add up to 6 each and not to 1, so the function has to divide by
    // their sum itself.
    const WzRgbaF value = image->filteredSample(x0, 2, 4, 4, columns, rows, normalise, nullptr);
    QVERIFY2(qAbs(value.a - alpha) < 1e-5f, qPrintable(QString::number(value.a)));
    if (alpha > 0)
        QVERIFY(qAbs(value.r - std::pow(128.0f / 255.0f, 2.2f)) < 1e-4f);
    else
        QCOMPARE(value.r, 0.0f);
}

// Fully transparent pixels still hold a colour, here 0.9, 0.2 and 0.4. It must not show in the
// result, and an alpha sum of 0 must give plain zeros instead of a division by zero.
void TestImageScaling::transparentWindow()
{
    const WzImageSPtr image = uniform(4, 4, 2, WzRgbaF{0.9f, 0.2f, 0.4f, 0.0f});
    const float weights[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    QCOMPARE(image->filteredSample(0, 0, 3, 3, weights, weights, false, nullptr), (WzRgbaF{0, 0, 0, 0}));
    // weightedSum takes one weight for each of the 3 x 3 pixels, while filteredSample above takes
    // separate column and row weights.
    QCOMPARE(image->weightedSum(0, 0, 3, 3, weights), (WzRgbaF{0, 0, 0, 0}));
}

void TestImageScaling::sampleOfUniformImage()
{
    // The image's own kernel (Mitchell) is normalised by the weights inside the image.
    const WzImageSPtr image = uniform(10, 10, 4, WzRgbaF{0.25f, 0.5f, 0.75f, 1.0f});
    // The position lies between pixels, so the kernel weights are uneven, and only dividing by
    // their sum returns the exact colour. The float values come back as they were stored, with no
    // power applied.
    const WzRgbaF value = image->sample(4.3f, 5.7f, false);
    QVERIFY(qAbs(value.r - 0.25f) < 1e-5f && qAbs(value.g - 0.5f) < 1e-5f && qAbs(value.b - 0.75f) < 1e-5f);
    QVERIFY(qAbs(value.a - 1.0f) < 1e-5f);
}

// Halving takes source pixel (2x, 2y) for target pixel (x, y) and mixes nothing: target (1, 1) is
// source (2, 2).
void TestImageScaling::fastScaledPicksTopLeft()
{
    const WzImageSPtr source = pattern(4, 4, 1);
    WzImageSPtr target(new WzImage);
    QVERIFY(target->fastScaled(source, {}, 2, 2));
    QCOMPARE(target->size(), QSize(2, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(components8(target, x, y), components8(source, 2 * x, 2 * y));
}

void TestImageScaling::emptySizes()
{
    const WzImageSPtr source = pattern(8, 8, 1);
    WzImageSPtr target(new WzImage);
    // A target size of 0 x 0 is refused, and so is an empty source for fastScaled and
    // scaledNoThread.
    QVERIFY(!target->scaled(source, {}, 0, 0));
    QVERIFY(!target->scaleImage(source, {}, 0, 0));
    QVERIFY(!target->fastScaled(WzImageSPtr(new WzImage), {}, 4, 4));
    QVERIFY(!target->scaledNoThread(WzImageSPtr(new WzImage), {}, 4, 4));
    // This has to come before the next call, which fills the same target. It shows that the
    // refused calls above left it empty.
    QCOMPARE(target->width(), 0);
    // An empty source still gives a target of transparent black from scaled.
    QVERIFY(target->scaled(WzImageSPtr(new WzImage), {}, 3, 2));
    // 3 x 2 pixels with four components of one byte each, so the result is an 8-bit image.
    QCOMPARE(bytes(target), QByteArray(3 * 2 * 4, '\0'));
}

using ScaleFn = bool (WzImage::*)(const WzImageSPtr &, const WzProgressSPtr &, int, int);
// Lets the member function pointer be a column of the test table. It must stand before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ScaleFn)

static void addScaleRows()
{
    QTest::addColumn<ScaleFn>("scale");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QSize>("targetSize");

    QTest::newRow("scaled reduce 8-bit") << ScaleFn(&WzImage::scaled) << 1 << QSize(37, 29) << QSize(11, 9);
    QTest::newRow("scaled enlarge 16-bit") << ScaleFn(&WzImage::scaled) << 2 << QSize(9, 7) << QSize(23, 20);
    QTest::newRow("scaleImage reduce 8-bit") << ScaleFn(&WzImage::scaleImage) << 1 << QSize(40, 31) << QSize(13, 10);
    QTest::newRow("scaleImage float") << ScaleFn(&WzImage::scaleImage) << 4 << QSize(30, 30) << QSize(14, 9);
    // Reduces the width from 33 to 12 and enlarges the height from 17 to 40 in one call.
    QTest::newRow("fastScaled") << ScaleFn(&WzImage::fastScaled) << 1 << QSize(33, 17) << QSize(12, 40);
}

void TestImageScaling::independentOfJobCount_data()
{
    addScaleRows();
}

void TestImageScaling::independentOfJobCount()
{
    QFETCH(ScaleFn, scale);
    QFETCH(int, depth);
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);

    const WzImageSPtr source = pattern(sourceSize.width(), sourceSize.height(), depth);
    QByteArray reference;
    // The run with one job supplies the reference, and the runs with 3 and 7 jobs must match it
    // byte for byte. So no pixel may depend on how the work is divided.
    for (int jobs : {1, 3, 7}) {
        setImageJobCount(jobs);
        WzImageSPtr target(new WzImage(1, 1, depth, WzRgbaF{}));
        QVERIFY(((*target).*scale)(source, {}, targetSize.width(), targetSize.height()));
        QCOMPARE(target->size(), targetSize);
        if (reference.isEmpty())
            reference = bytes(target);
        else
            QCOMPARE(bytes(target), reference);
    }
}

// The shared rows fit into a single tile, so the rows added below are the ones that make a window
// read from several tiles.
void TestImageScaling::tiledMatchesPlain_data()
{
    addScaleRows();
    // Across tile boundaries (512 pixels) in source and target.
    QTest::newRow("scaled across tiles") << ScaleFn(&WzImage::scaled) << 1 << QSize(1100, 530) << QSize(520, 515);
    QTest::newRow("scaleImage across tiles")
        << ScaleFn(&WzImage::scaleImage) << 2 << QSize(1100, 1030) << QSize(530, 515);
    QTest::newRow("fastScaled across tiles")
        << ScaleFn(&WzImage::fastScaled) << 1 << QSize(600, 520) << QSize(1030, 600);
}

void TestImageScaling::tiledMatchesPlain()
{
    QFETCH(ScaleFn, scale);
    QFETCH(int, depth);
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);

    const WzImageSPtr plainSource = pattern(sourceSize.width(), sourceSize.height(), depth);
    const WzImageSPtr tiledSource = pattern(sourceSize.width(), sourceSize.height(), depth, true);
    WzImageSPtr plain(new WzImage(1, 1, depth, WzRgbaF{}));
    WzImageSPtr tiled(new WzTiledImage);
    // The target gets the depth of the row before scaling, just as the plain target does in its
    // constructor, so that both start out alike.
    tiled->create(1, 1, depth, WzRgbaF{});
    QVERIFY(((*plain).*scale)(plainSource, {}, targetSize.width(), targetSize.height()));
    QVERIFY(((*tiled).*scale)(tiledSource, {}, targetSize.width(), targetSize.height()));
    // Tiling is only a way of storing pixels, so the comparison is exact and allows no rounding
    // difference.
    QCOMPARE(bytes(tiled), bytes(plain));
}

void TestImageScaling::uniformStaysUniform_data()
{
    QTest::addColumn<ScaleFn>("scale");
    QTest::addColumn<int>("filter");

    QTest::newRow("scaled mitchell") << ScaleFn(&WzImage::scaled) << 12;
    QTest::newRow("scaled lanczos3") << ScaleFn(&WzImage::scaled) << 14;
    QTest::newRow("scaleImage box") << ScaleFn(&WzImage::scaleImage) << 1;
    QTest::newRow("scaleImage catmull-rom") << ScaleFn(&WzImage::scaleImage) << 11;
    QTest::newRow("scaledNoThread blackman/bessel") << ScaleFn(&WzImage::scaledNoThread) << 15;
}

// A flat image must come out flat for any kernel. If the weights of a window did not add up to 1
// after normalising, the level would shift from pixel to pixel.
void TestImageScaling::uniformStaysUniform()
{
    QFETCH(ScaleFn, scale);
    QFETCH(int, filter);

    // Linear light round trip: 8-bit 100 -> (100/255)^2.2 -> back to 100.
    QSettings().setValue(QStringLiteral("image/filter"), filter);
    const WzImageSPtr source = uniform(50, 40, 1, WzRgbaF{100 / 256.0f, 200 / 256.0f, 30 / 256.0f, 0.999f});
    WzImageSPtr target(new WzImage(1, 1, 1, WzRgbaF{}));
    QVERIFY(((*target).*scale)(source, {}, 17, 13));
    // Steps of 4 reach y = 12 and x = 16, the last row and column, so the borders are covered
    // along with the inside.
    for (int y = 0; y < 13; y += 4)
        for (int x = 0; x < 17; x += 4)
            QCOMPARE(components8(target, x, y), (QList<int>{100, 200, 30, 255}));
}

void TestImageScaling::cancelLeavesTargetUnchanged_data()
{
    addScaleRows();
}

// The target starts with its own size, pixels and ICC profile, and all three must survive. An
// operation that resized the target or copied the profile before its last check for cancelling
// would fail here.
void TestImageScaling::cancelLeavesTargetUnchanged()
{
    QFETCH(ScaleFn, scale);
    QFETCH(int, depth);
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);

    const WzImageSPtr source = pattern(sourceSize.width(), sourceSize.height(), depth);
    const WzImageSPtr target = pattern(5, 4, depth);
    target->setIccProfile("profile");
    const QByteArray before = bytes(target);
    const auto progress = QSharedPointer<CancelingProgress>::create();
    QVERIFY(!((*target).*scale)(source, progress, targetSize.width(), targetSize.height()));
    // A cancelled operation still has to stop its progress before it returns.
    QVERIFY(!progress->isRunning());
    QCOMPARE(target->size(), QSize(5, 4));
    QCOMPARE(bytes(target), before);
    QCOMPARE(target->iccProfile(), QByteArray("profile"));
}

// The image is source and target at once, so the old pixels must stay readable until the last new
// one is computed. Its profile must survive the exchange too.
void TestImageScaling::scaleIntoItself()
{
    const WzImageSPtr image = pattern(20, 20, 1);
    image->setIccProfile("mine");
    QVERIFY(image->scaled(image, {}, 10, 10));
    QCOMPARE(image->size(), QSize(10, 10));
    QCOMPARE(image->iccProfile(), QByteArray("mine"));
}

// The last column names a file of stored pixels made with exactly the filter, depth and sizes of
// its row. Changing one of these calls for a new file.
void TestImageScaling::matchesReference_data()
{
    QTest::addColumn<ScaleFn>("scale");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QSize>("targetSize");
    QTest::addColumn<QString>("reference");

    const ScaleFn scaled = &WzImage::scaled;
    const ScaleFn scaleImage = &WzImage::scaleImage;
    // 97 x 61 gives ratios that are not whole numbers, such as 97 / 31 = 3.13, so the window
    // weights vary from pixel to pixel.
    const QSize source(97, 61);
    QTest::newRow("scaled third lanczos3")
        << scaled << 14 << 1 << false << source << QSize(31, 20) << "scaled-third-lanczos3";
    QTest::newRow("scaled opaque mitchell")
        << scaled << 12 << 1 << true << source << QSize(40, 27) << "scaled-opaque-mitchell";
    QTest::newRow("scaled enlarge lanczos3")
        << scaled << 14 << 1 << false << QSize(40, 30) << QSize(97, 71) << "scaled-enlarge-lanczos3";
    // Enlarges the width from 97 to 150 and reduces the height from 61 to 20, so the two
    // directions need windows of different size.
    QTest::newRow("scaled wide, short") << scaled << 12 << 1 << false << source << QSize(150, 20)
                                        << "scaled-wide-short";
    QTest::newRow("scaled 16-bit") << scaled << 12 << 2 << false << source << QSize(45, 29) << "scaled-16bit";
    QTest::newRow("scaled float") << scaled << 14 << 4 << false << source << QSize(31, 20) << "scaled-float";
    QTest::newRow("scaleImage third lanczos3")
        << scaleImage << 14 << 1 << false << source << QSize(31, 20) << "scaleimage-third-lanczos3";
    QTest::newRow("scaleImage enlarge mitchell")
        << scaleImage << 12 << 1 << false << QSize(40, 30) << QSize(97, 71) << "scaleimage-enlarge-mitchell";
    QTest::newRow("scaleImage 16-bit") << scaleImage << 12 << 2 << true << source << QSize(45, 29)
                                       << "scaleimage-16bit";
    QTest::newRow("scaleImage float") << scaleImage << 11 << 4 << false << source << QSize(31, 20)
                                      << "scaleimage-float";
}

// The results of earlier versions of the operations, stored bytes of every pixel: a faster
// form must stay within one level at 8 bits of them everywhere.
void TestImageScaling::matchesReference()
{
    QFETCH(ScaleFn, scale);
    QFETCH(int, filter);
    QFETCH(int, depth);
    QFETCH(bool, opaque);
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, targetSize);
    QFETCH(QString, reference);

    // Has to be written before the scaling call, which takes the filter from the settings.
    QSettings().setValue(QStringLiteral("image/filter"), filter);
    const WzImageSPtr source = pattern(sourceSize.width(), sourceSize.height(), depth, false, opaque);
    WzImageSPtr target(new WzImage(1, 1, depth, WzRgbaF{}));
    QVERIFY(((*target).*scale)(source, {}, targetSize.width(), targetSize.height()));
    const QByteArray actual = bytes(target);

    // RTV_FIXTURES_DIR must be a macro holding a string literal, because it is joined to the rest
    // of the path at compile time.
    QFile file(QStringLiteral(RTV_FIXTURES_DIR "/scaling/%1.rgba").arg(reference));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray expected = file.readAll();
    // Stops the test on a size mismatch, so the loop below cannot read past the end of the
    // expected data.
    QCOMPARE(actual.size(), expected.size());
    // The depth is the number of bytes per component, so this counts components and not pixels.
    const int count = int(actual.size()) / depth;
    for (int i = 0; i < count; ++i) {
        // level is the size of one 8-bit step in the units of the depth: 1 at 8 bits, 256 at 16
        // bits and 1 / 255 for float.
        double a = 0, e = 0, level = 1;
        switch (depth) {
        case 1:
            a = uchar(actual[i]), e = uchar(expected[i]);
            break;
        case 2:
            // Both buffers are read in the byte order of the machine, so the stored files have to
            // match it.
            a = reinterpret_cast<const quint16 *>(actual.constData())[i];
            e = reinterpret_cast<const quint16 *>(expected.constData())[i];
            level = 256;
            break;
        default:
            a = reinterpret_cast<const float *>(actual.constData())[i];
            e = reinterpret_cast<const float *>(expected.constData())[i];
            level = 1.0 / 255;
        }
        // Turns the component index into a position for the message: with a target 31 wide, i =
        // 1000 is pixel 250, which is x = 2, y = 8, component 0.
        const int pixel = i / 4;
        // The factor 1.0001 leaves room for float rounding when the difference is exactly one
        // level.
        QVERIFY2(std::abs(a - e) <= level * 1.0001, qPrintable(QStringLiteral("pixel %1, %2 component %3: %4, was %5")
                                                                   .arg(pixel % targetSize.width())
                                                                   .arg(pixel / targetSize.width())
                                                                   .arg(i % 4)
                                                                   .arg(a)
                                                                   .arg(e)));
    }
}

QTEST_GUILESS_MAIN(TestImageScaling)
#include "tst_imagescaling.moc"
