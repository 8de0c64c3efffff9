/*
 * Exercises the pixel operations of WzImage (levels, unsharp mask, blur, circular cover,
 * combining) and the distance map of WzMaskDistanceMap on small generated images. Most tests build
 * a source with known stored values, run one operation and compare the result with fixed integers,
 * with a second run or with a slow direct calculation. A slot ending in _data fills a table, and
 * the slot of the same name without that ending runs once for each row, fetching columns by name
 * and type, so both must change together. Refusals and cancelled runs are checked too: the call
 * must return false and leave its destination as it was.
 */
#include "generatedimages.h"

#include "image/wzimagethread.h"
#include "image/wzmaskdistancemap.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace GeneratedImages;

namespace {

// A 7 x 1 opaque grey row with one bright pixel in the middle.
WzImageSPtr spikeRow(int depth = 1)
{
    WzImageSPtr image(new WzImage(7, 1, depth, WzRgbaF{}));
    for (int x = 0; x < 7; ++x) {
        // Dividing by 256 gives exact stored values, because an 8-bit component is v x 256 rounded
        // to the nearest integer: 200 / 256 is stored as 200.
        const float v = (x == 3 ? 200 : 50) / 256.0f;
        // Alpha 0.999 x 256 = 255.7 rounds to 256 and is held at 255, so the row counts as fully
        // opaque.
        image->setPixel(x, 0, v, v, v, 0.999f);
    }
    return image;
}

// Reads the red component along row 0 only. That is enough for the grey rows used here, where
// green and blue carry the same value.
QList<int> reds(const WzImageSPtr &image)
{
    QList<int> result;
    for (int x = 0; x < image->width(); ++x)
        result << components8(image, x, 0).at(0);
    return result;
}

class CancelingProgress : public WzProgress
{
public:
    // A report of 0 passes without effect, so an operation that starts with setValue(0) gets past
    // its set-up and is stopped at its first real step.
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        if (value > 0)
            setCanceled(true);
    }
};

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared there to run
// at all.
class TestImageProcessing : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, also after a failed one, so the job counts that unsharpMask sets
    // do not leak into later tests.
    void cleanup() { setImageJobCount(0); }
    void levels8_data();
    void levels8();
    void levels16();
    void levelsClampsProjectValues_data();
    void levelsClampsProjectValues();
    void levelsRefusesFloatAndMismatch();
    void unsharpMask_data();
    void unsharpMask();
    void unsharpThresholdSuppresses();
    void sharpenZeroCopies();
    void gaussianBlurRow();
    void gaussianKernelSize_data();
    void gaussianKernelSize();
    void cancelLeavesDestinationUnchanged_data();
    void cancelLeavesDestinationUnchanged();
    void circularCover();
    void combineImages();
    void combineImagesRefuses_data();
    void combineImagesRefuses();
    void distanceMapMatchesBruteForce_data();
    void distanceMapMatchesBruteForce();
    void applyColor();
};

// The expected values follow ((input - black) / (white - black)) ^ (1 / gamma), scaled by 256,
// rounded and held at 255. The neutral columns divide the channels further.
void TestImageProcessing::levels8_data()
{
    QTest::addColumn<int>("blackpoint");
    QTest::addColumn<float>("gamma");
    QTest::addColumn<int>("whitepoint");
    QTest::addColumn<QList<float>>("neutral");
    QTest::addColumn<int>("input");
    QTest::addColumn<QList<int>>("expected");

    const QList<float> grey{1, 1, 1};
    QTest::newRow("identity 0") << 0 << 1.0f << 255 << grey << 0 << QList<int>{0, 0, 0};
    // The identity settings still move mid greys by one: 128 / 255 x 256 = 128.5, which rounds to
    // 129. The ends stay at 0 and 255.
    QTest::newRow("identity 128") << 0 << 1.0f << 255 << grey << 128 << QList<int>{129, 129, 129};
    QTest::newRow("identity 255") << 0 << 1.0f << 255 << grey << 255 << QList<int>{255, 255, 255};
    QTest::newRow("at the black point") << 16 << 1.0f << 255 << grey << 16 << QList<int>{0, 0, 0};
    // (100 - 16) / (255 - 16) = 0.3515, and 0.3515 x 256 = 89.97, so 90.
    QTest::newRow("above the black point") << 16 << 1.0f << 255 << grey << 100 << QList<int>{90, 90, 90};
    QTest::newRow("near white") << 16 << 1.0f << 255 << grey << 250 << QList<int>{251, 251, 251};
    // (64 / 255) ^ (1 / 2.2) = 0.5335, and x 256 that is 136.6, so 137. A gamma above 1 brightens.
    QTest::newRow("gamma 2.2, 64") << 0 << 2.2f << 255 << grey << 64 << QList<int>{137, 137, 137};
    QTest::newRow("gamma 2.2, 128") << 0 << 2.2f << 255 << grey << 128 << QList<int>{187, 187, 187};
    // A neutral component of 0 must give 0 in that channel instead of a division by zero, while
    // red and blue keep finite values.
    QTest::newRow("no green") << 10 << 0.8f << 230 << QList<float>{1, 0, 1} << 50 << QList<int>{20, 0, 20};
    QTest::newRow("no green, bright") << 10 << 0.8f << 230 << QList<float>{1, 0, 1} << 200 << QList<int>{141, 0, 141};
    // The neutral values average 1 and divide the channels: 100 / 1.2 = 83.3 and 100 / 0.8 = 125.
    // A white point of 256 keeps the unscaled input at exactly 100.
    QTest::newRow("white balance") << 0 << 1.0f << 256 << QList<float>{1.2f, 1.0f, 0.8f} << 100
                                   << QList<int>{83, 100, 125};
}

void TestImageProcessing::levels8()
{
    QFETCH(int, blackpoint);
    QFETCH(float, gamma);
    QFETCH(int, whitepoint);
    QFETCH(QList<float>, neutral);
    QFETCH(int, input);
    QFETCH(QList<int>, expected);

    // Alpha is 0.5, stored as 128, so that the comparison below also shows that levels leaves
    // alpha alone.
    const WzImageSPtr source = uniform(3, 2, 1, WzRgbaF{input / 256.0f, input / 256.0f, input / 256.0f, 0.5f});
    const WzImageSPtr destination(new WzImage(3, 2, 1, WzRgbaF{}));
    QVERIFY(source->levels(destination, blackpoint, gamma, whitepoint, neutral[0], neutral[1], neutral[2]));
    // Pixel (2, 1) is the last one of the 3 x 2 image, so a loop that stops a row or a column
    // early fails here.
    QCOMPARE(components8(destination, 2, 1), (expected + QList<int>{128}));
}

void TestImageProcessing::levels16()
{
    const WzImageSPtr source = uniform(2, 2, 2, WzRgbaF{30000 / 65536.0f, 0, 1.0f, 0.25f});
    // Source and destination are the same image: levels must work in place.
    QVERIFY(source->levels(source, 20, 1.5f, 250, 1, 1, 1));
    // The tile stays locked for as long as the raw pointer from pixel() is in use, and the unlock
    // below must name the same pixel.
    source->lockTile(1, 1);
    const auto *p = reinterpret_cast<const quint16 *>(source->pixel(1, 1, false));
    QCOMPARE(int(p[0]), 36854);
    QCOMPARE(int(p[1]), 0);
    // Blue was stored at full scale, above the white point of 250, so it is held at 65535 and must
    // not wrap around.
    QCOMPARE(int(p[2]), 65535);
    // Alpha is unchanged: 0.25 x 65536 = 16384.
    QCOMPARE(int(p[3]), 16384);
    source->unlockTile(1, 1);
}

// The first three columns are what a project may hold, the last three the values that levels has
// to use in their place.
void TestImageProcessing::levelsClampsProjectValues_data()
{
    QTest::addColumn<int>("blackpoint");
    QTest::addColumn<float>("gamma");
    QTest::addColumn<int>("whitepoint");
    QTest::addColumn<int>("clampedBlackpoint");
    QTest::addColumn<float>("clampedGamma");
    QTest::addColumn<int>("clampedWhitepoint");

    // Gamma is used as 1 / gamma, so 0 and negative values are raised to 0.01 before use.
    QTest::newRow("gamma 0") << 0 << 0.0f << 255 << 0 << 0.01f << 255;
    QTest::newRow("negative gamma") << 0 << -2.0f << 255 << 0 << 0.01f << 255;
    // With the black point at 0, raising the white point to 1 keeps the range between them from
    // being empty.
    QTest::newRow("whitepoint 0") << 0 << 1.0f << 0 << 0 << 1.0f << 1;
    // Here black and white both end up at 255, an empty range, and levels must still return true.
    QTest::newRow("blackpoint 256") << 256 << 1.0f << 255 << 255 << 1.0f << 255;
}

// Runs levels once with the raw and once with the clamped values and asks for identical bytes, so
// no expected pixel values need to be stored.
void TestImageProcessing::levelsClampsProjectValues()
{
    QFETCH(int, blackpoint);
    QFETCH(float, gamma);
    QFETCH(int, whitepoint);
    QFETCH(int, clampedBlackpoint);
    QFETCH(float, clampedGamma);
    QFETCH(int, clampedWhitepoint);

    const WzImageSPtr source = pattern(16, 16, 1);
    const WzImageSPtr clamped(new WzImage(16, 16, 1, WzRgbaF{}));
    const WzImageSPtr expected(new WzImage(16, 16, 1, WzRgbaF{}));
    QVERIFY(source->levels(clamped, blackpoint, gamma, whitepoint, 1, 1, 1));
    QVERIFY(source->levels(expected, clampedBlackpoint, clampedGamma, clampedWhitepoint, 1, 1, 1));
    QCOMPARE(bytes(clamped), bytes(expected));
}

// A depth is the number of bytes per component, and 4 means float, which levels does not accept.
// It also refuses a destination that differs from the source in size or depth.
void TestImageProcessing::levelsRefusesFloatAndMismatch()
{
    const WzImageSPtr floats = pattern(4, 4, 4);
    const WzImageSPtr floatDestination = pattern(4, 4, 4, false, true);
    // Taken before the call, because a refusal must not write anything into the destination
    // either.
    const QByteArray before = bytes(floatDestination);
    QVERIFY(!floats->levels(floatDestination, 10, 1.2f, 240, 1, 1, 1));
    QCOMPARE(bytes(floatDestination), before);

    const WzImageSPtr source = pattern(4, 4, 1);
    QVERIFY(!source->levels(WzImageSPtr(new WzImage(5, 4, 1, WzRgbaF{})), 0, 1, 255, 1, 1, 1));
    QVERIFY(!source->levels(WzImageSPtr(new WzImage(4, 4, 2, WzRgbaF{})), 0, 1, 255, 1, 1, 1));
}

// The expected rows are symmetric about the spike at x = 3. For the same radius the threaded form
// reaches further than the direct one: at radius 1 it already changes x = 1 from 50 to 47.
void TestImageProcessing::unsharpMask_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<float>("amount");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("threshold");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("threaded, radius 1") << true << 1.0f << 1.0f << 0.0f << QList<int>{50, 47, 0, 232, 0, 47, 50};
    QTest::newRow("threaded, radius 2, half") << true << 0.5f << 2.0f << 0.0f << QList<int>{49, 34, 0, 224, 0, 34, 49};
    // Same settings as the first row apart from the threshold. The small change from 50 to 47
    // falls below it and disappears, while the strong changes to 0 and 232 stay exactly the same.
    QTest::newRow("threaded, threshold") << true << 1.0f << 1.0f << 0.05f << QList<int>{50, 50, 0, 232, 0, 50, 50};
    QTest::newRow("direct, radius 1") << false << 1.0f << 1.0f << 0.0f << QList<int>{50, 50, 0, 218, 0, 50, 50};
    QTest::newRow("direct, radius 2") << false << 1.0f << 2.0f << 0.0f << QList<int>{50, 0, 0, 245, 0, 0, 50};
}

void TestImageProcessing::unsharpMask()
{
    QFETCH(bool, threaded);
    QFETCH(float, amount);
    QFETCH(float, radius);
    QFETCH(float, threshold);
    QFETCH(QList<int>, expected);

    // The expected values do not depend on the number of jobs, so both counts share one row of the
    // table.
    for (int jobs : {1, 4}) {
        setImageJobCount(jobs);
        const WzImageSPtr source = spikeRow();
        const WzImageSPtr destination(new WzImage(7, 1, 1, WzRgbaF{}));
        QVERIFY(threaded ? source->unsharpMask(destination, amount, radius, threshold)
                         : source->unsharpMaskDirect(destination, amount, radius, threshold));
        QCOMPARE(reds(destination), expected);
        // Sharpening must not touch alpha, even at the spike where the colour changes most.
        QCOMPARE(components8(destination, 3, 0).at(3), 255);
    }
}

void TestImageProcessing::unsharpThresholdSuppresses()
{
    // The mean linear difference never exceeds 1, so a threshold of 1 changes nothing.
    const WzImageSPtr source = pattern(20, 12, 2, false, true);
    const WzImageSPtr threaded(new WzImage(20, 12, 2, WzRgbaF{}));
    const WzImageSPtr direct(new WzImage(20, 12, 2, WzRgbaF{}));
    QVERIFY(source->unsharpMask(threaded, 1.0f, 1.5f, 1.0f));
    QVERIFY(source->unsharpMaskDirect(direct, 1.0f, 1.5f, 1.0f));
    // The comparison is on the raw 16-bit data, so the pixels have to be passed through and not
    // converted to linear light and back with a rounding error.
    QCOMPARE(bytes(threaded), bytes(source));
    QCOMPARE(bytes(direct), bytes(source));
}

void TestImageProcessing::sharpenZeroCopies()
{
    // 600 x 520 exceeds the tile size of 512 in both directions, so the tiled image has four tiles
    // and the copy has to cover all of them.
    const WzImageSPtr source = pattern(600, 520, 1, true, true);
    QVERIFY(source->sharpen(source, 0.0f));
    // The source was its own destination, so the pattern is generated again as the reference. This
    // needs pattern() to return the same pixels for the same arguments.
    QCOMPARE(bytes(source), bytes(pattern(600, 520, 1, true, true)));
}

void TestImageProcessing::gaussianBlurRow()
{
    const WzImageSPtr source = spikeRow();
    const WzImageSPtr destination(new WzImage(7, 1, 1, WzRgbaF{}));
    const WzProgressSPtr progress(new WzProgress);
    QVERIFY(source->gaussianBlur(destination, 1.0f, progress));
    // The weights are applied in linear light, (v / 255) ^ 2.2, so the stored values do not add up
    // but the light does. The spike has 0.558 above its surroundings, and the result has 2 x 0.059
    // + 0.437 = 0.555, the rest being rounding. The outer pixels keep 50, so the border does not
    // darken.
    QCOMPARE(reds(destination), (QList<int>{50, 50, 84, 180, 84, 50, 50}));
    QCOMPARE(progress->label(), QStringLiteral("Apply gaussian blur"));
    // The progress ends at 1 for this image of one row and must have been stopped by the time the
    // call returns.
    QCOMPARE(progress->value(), 1);
    QVERIFY(!progress->isRunning());
}

void TestImageProcessing::gaussianKernelSize_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("reach");

    // n = ceil(2 r) + 1, made odd: radius 1 gives 3 x 3, 1.5 gives 5 x 5 (4 made odd).
    QTest::newRow("radius 1") << 1.0f << 1;
    QTest::newRow("radius 1.5") << 1.5f << 2;
    // ceil(4.4) + 1 = 6, made odd gives 7 x 7. The reach is the half width, (7 - 1) / 2 = 3.
    QTest::newRow("radius 2.2") << 2.2f << 3;
}

// Blurs a single bright pixel and measures how far its light gets. In a 13 x 13 image the centre
// is 6, so even reach 3 plus the pixel after it, 6 + 3 + 1 = 10, lies inside.
void TestImageProcessing::gaussianKernelSize()
{
    QFETCH(float, radius);
    QFETCH(int, reach);

    // Float storage keeps the tiny weights at the edge of the kernel visible, which 8-bit rounding
    // could swallow.
    WzImageSPtr source = uniform(13, 13, 4, WzRgbaF{0.1f, 0.1f, 0.1f, 1.0f});
    source->setPixel(6, 6, 1.0f, 1.0f, 1.0f, 1.0f);
    const WzImageSPtr destination(new WzImage(13, 13, 4, WzRgbaF{}));
    QVERIFY(source->gaussianBlur(destination, radius, {}));
    QVERIFY(destination->pixelF(6 + reach, 6).r > 0.1f);
    // The corner of the window must receive light as well, so the kernel is a full square and not
    // a cross or a disc.
    QVERIFY(destination->pixelF(6 - reach, 6 - reach).r > 0.1f);
    QCOMPARE(destination->pixelF(6 + reach + 1, 6).r, 0.1f);
}

using Operation = std::function<bool(const WzImageSPtr &, const WzImageSPtr &, const WzProgressSPtr &)>;
// Lets the std::function travel through the test table as a meta type. It has to stand before the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Operation)

void TestImageProcessing::cancelLeavesDestinationUnchanged_data()
{
    QTest::addColumn<Operation>("operation");

    QTest::newRow("gaussian blur") << Operation(
        [](auto source, auto destination, auto progress) { return source->gaussianBlur(destination, 1.5f, progress); });
    QTest::newRow("circular cover") << Operation(
        [](auto source, auto destination, auto progress) { return source->circularCoverBlur(destination, progress); });
    // combineImages runs on the destination and takes the sources as arguments, the other way
    // round from the blurs above.
    QTest::newRow("combine") << Operation([](auto source, auto destination, auto progress) {
        return destination->combineImages({source, source}, progress);
    });
}

void TestImageProcessing::cancelLeavesDestinationUnchanged()
{
    QFETCH(Operation, operation);

    const WzImageSPtr source = pattern(600, 40, 1);
    const WzImageSPtr destination = pattern(600, 40, 1, false, true);
    const QByteArray before = bytes(destination);
    const auto progress = QSharedPointer<CancelingProgress>::create();
    QVERIFY(!operation(source, destination, progress));
    // Shows that the operation did report a value above 0 and was cancelled, and did not return
    // false for some other reason.
    QVERIFY(progress->isCanceled());
    QCOMPARE(bytes(destination), before);
}

void TestImageProcessing::circularCover()
{
    const WzImageSPtr source = uniform(100, 100, 1, WzRgbaF{100 / 256.0f, 150 / 256.0f, 50 / 256.0f, 0.999f});
    // Starts empty: the operation has to give the destination its size.
    const WzImageSPtr destination(new WzImage);
    const WzProgressSPtr progress(new WzProgress);
    QVERIFY(source->circularCoverBlur(destination, progress));
    QCOMPARE(destination->size(), QSize(100, 100));
    QCOMPARE(progress->label(), QStringLiteral("Create circular cover"));
    QCOMPARE(progress->value(), 100);
    // The corners lie outside the circle, where colour and alpha must both be zero.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        QCOMPARE(components8(destination, corner.x(), corner.y()), (QList<int>{0, 0, 0, 0}));
    // A uniform rim gives its own colour inside; full alpha inside the inner radius.
    QCOMPARE(components8(destination, 50, 50), (QList<int>{100, 150, 50, 255}));
    QCOMPARE(components8(destination, 30, 60), (QList<int>{100, 150, 50, 255}));
    // A null destination and a source only one pixel wide are refused with false.
    QVERIFY(!source->circularCoverBlur(WzImageSPtr(), {}));
    QVERIFY(!WzImageSPtr(new WzImage(1, 5, 1, WzRgbaF{}))->circularCoverBlur(destination, {}));
}

void TestImageProcessing::combineImages()
{
    // 530 pixels is wider than one 512-pixel tile, so copying this plain image into a tiled one
    // crosses a tile boundary. Combining a single source must reproduce its bytes exactly.
    const WzImageSPtr single = pattern(530, 20, 1, false, true);
    WzImageSPtr copy(new WzTiledImage);
    QVERIFY(copy->combineImages({single}, {}));
    QCOMPARE(bytes(copy), bytes(single));

    // The two alphas differ, 1.0 and 0.5, to show that the colours are averaged with equal weight
    // and not by alpha.
    const WzImageSPtr dark = uniform(4, 3, 2, WzRgbaF{0.2f, 0.0f, 0.5f, 1.0f});
    const WzImageSPtr bright = uniform(4, 3, 2, WzRgbaF{0.8f, 0.4f, 0.5f, 0.5f});
    // The destination may be one of the sources.
    QVERIFY(dark->combineImages({dark, bright}, {}));
    const WzRgbaF mean = dark->pixelLinear(3, 2);
    // Repeats the 16-bit storage before the conversion to linear light: 0.8 x 65536 rounds to
    // 52429, and 52429 / 65535 is raised to 2.2.
    const auto linear = [](float v) { return std::pow(std::round(v * 65536.0f) / 65535.0f, 2.2f); };
    QVERIFY(qAbs(mean.r - (linear(0.2f) + linear(0.8f)) / 2) < 1e-4f);
    QVERIFY(qAbs(mean.g - linear(0.4f) / 2) < 1e-4f);
    // Alpha is averaged as it is, without the power: (1.0 + 0.5) / 2 = 0.75.
    QVERIFY(qAbs(mean.a - 0.75f) < 1e-4f);
}

void TestImageProcessing::combineImagesRefuses_data()
{
    QTest::addColumn<QList<WzImageSPtr>>("sources");
    QTest::addColumn<QSize>("outputSize");
    QTest::addColumn<QString>("message");

    const WzImageSPtr a = pattern(4, 4, 1);
    // QSize() is invalid and means that the output starts as an empty image.
    QTest::newRow("no sources") << QList<WzImageSPtr>{} << QSize() << "Combine Images:No source images!";
    // Different depths are reported with the same message as different sizes.
    QTest::newRow("different depths") << QList<WzImageSPtr>{a, pattern(4, 4, 2)} << QSize()
                                      << "Combine Images:Source sizes don't match!";
    QTest::newRow("different sizes") << QList<WzImageSPtr>{a, pattern(4, 5, 1)} << QSize()
                                     << "Combine Images:Source sizes don't match!";
    QTest::newRow("output size") << QList<WzImageSPtr>{a} << QSize(3, 4)
                                 << "Combine Images: Output image doesn't match source size!";
}

void TestImageProcessing::combineImagesRefuses()
{
    QFETCH(QList<WzImageSPtr>, sources);
    QFETCH(QSize, outputSize);
    QFETCH(QString, message);

    WzImageSPtr output(new WzImage);
    if (outputSize.isValid())
        output->create(outputSize.width(), outputSize.height(), 1, WzRgbaF{});
    // The text must match exactly, including the space after the colon that only the output size
    // message has. The test also fails if the message never arrives.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QVERIFY(!output->combineImages(sources, {}));
    QCOMPARE(output->size(), outputSize.isValid() ? outputSize : QSize(0, 0));
}

// Each row needs at least one point, because the direct search has no distance to offer for an
// empty mask. The one-row and one-column sizes leave one direction with nothing to search.
void TestImageProcessing::distanceMapMatchesBruteForce_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("points");
    QTest::addColumn<quint32>("seed");

    QTest::newRow("single point") << QSize(9, 7) << 1 << 1u;
    QTest::newRow("sparse") << QSize(41, 23) << 5 << 2u;
    QTest::newRow("dense") << QSize(30, 30) << 120 << 3u;
    QTest::newRow("one row") << QSize(50, 1) << 3 << 4u;
    QTest::newRow("one column") << QSize(1, 40) << 2 << 5u;
}

void TestImageProcessing::distanceMapMatchesBruteForce()
{
    QFETCH(QSize, size);
    QFETCH(int, points);
    QFETCH(quint32, seed);

    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    // The fixed seed gives the same points in each run, so a failure can be repeated. Two draws
    // may hit the same pixel, which does not change the nearest distance.
    QRandomGenerator random(seed);
    QList<QPoint> inside;
    for (int i = 0; i < points; ++i) {
        const QPoint p(random.bounded(size.width()), random.bounded(size.height()));
        mask.setPixel(p, qRgb(255, 255, 255));
        inside << p;
    }
    // setMask, then compute, and only then distance: the map is worked out in compute.
    WzMaskDistanceMap map;
    map.setMask(mask);
    map.compute();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The squared distance stays an exact integer until the final square root, so the
            // tolerance below covers only the float arithmetic.
            qint64 best = std::numeric_limits<qint64>::max();
            for (const QPoint &p : inside)
                best = std::min(best, qint64(p.x() - x) * (p.x() - x) + qint64(p.y() - y) * (p.y() - y));
            QVERIFY2(qAbs(map.distance(x, y) - std::sqrt(float(best))) < 1e-4f,
                     qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(map.distance(x, y))
                                    .arg(std::sqrt(float(best)))));
        }
    }
}

// The colour's weight falls in a line from 1 on the mask to 0 at the radius. With radius 2 and the
// mask at x = 0, the pixels at x = 0, 1 and 2 get weights 1, 0.5 and 0.
void TestImageProcessing::applyColor()
{
    QImage mask(5, 1, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    WzMaskDistanceMap map;
    map.setMask(mask);
    map.compute();
    const WzImageSPtr image = uniform(5, 1, 1, WzRgbaF{10 / 256.0f, 20 / 256.0f, 30 / 256.0f, 200 / 256.0f});
    map.applyColor(image, 2.0f, WzRgbaF{1.0f, 0.0f, 0.0f, 1.0f});
    QCOMPARE(components8(image, 0, 0), (QList<int>{255, 0, 0, 255}));
    // Half way: a = 0.5 over the old pixel.
    const float w = 0.5f * 200 / 256.0f, alpha = w + 0.5f;
    // Blends the stored values directly, without linear light, and divides by the new alpha. With
    // w = 0.3906 and alpha = 0.8906, red is (0.0153 + 0.5) / 0.8906 x 256 = 148, and the new alpha
    // is stored as 228.
    QCOMPARE(components8(image, 1, 0), (QList<int>{int(std::floor((10 / 256.0f * w + 0.5f) / alpha * 256 + 0.5f)),
                                                   int(std::floor((20 / 256.0f * w) / alpha * 256 + 0.5f)),
                                                   int(std::floor((30 / 256.0f * w) / alpha * 256 + 0.5f)),
                                                   int(std::floor(alpha * 256 + 0.5f))}));
    // At the radius the colour has no weight left; beyond it nothing is touched.
    QCOMPARE(components8(image, 2, 0), (QList<int>{10, 20, 30, 200}));
    QCOMPARE(components8(image, 4, 0), (QList<int>{10, 20, 30, 200}));
}

// A core application is enough here, as QImage needs no GUI. The .moc file has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImageProcessing)
#include "tst_imageprocessing.moc"
