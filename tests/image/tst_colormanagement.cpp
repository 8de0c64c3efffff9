/*
 * Checks white balance arithmetic, ICC profile conversion of stored pixels, and the conversion to
 * a QImage for display. Generated images, plain or tiled, are given a profile, converted, and
 * compared with their earlier bytes or with a second image made the same way. An empty profile is
 * a valid argument throughout: as a target it stands for sRGB. Conversion in place changes both
 * pixels and profile or, when it returns false, neither; display conversion still delivers a
 * picture when a profile is corrupt. Expected debug messages are registered just before the calls
 * that log them.
 */
#include "generatedimages.h"

#include "image/wzcolormanagement.h"

#include <QTest>

#include <cmath>

using namespace GeneratedImages;

class TestColorManagement : public QObject
{
    Q_OBJECT

private slots:
    void neutralColor_data();
    void neutralColor();
    void temperatureTintRoundTrip_data();
    void temperatureTintRoundTrip();
    void temperatureKeptWithoutRedOrBlue();
    void adobeRgbProfile();
    void nothingToConvert();
    void roundTripThroughAdobeRgb_data();
    void roundTripThroughAdobeRgb();
    void corruptProfiles_data();
    void corruptProfiles();
    void displayImage_data();
    void displayImage();
    void displayImageAlpha_data();
    void displayImageAlpha();
    void displayColorProfileIsSrgb();
};

void TestColorManagement::neutralColor_data()
{
    QTest::addColumn<float>("temperature");
    QTest::addColumn<float>("tint");
    QTest::addColumn<QList<float>>("expected");

    // Temperature 1 halves red and doubles blue, giving 0.5, 1 and 2. Dividing by their mean, 3.5
    // / 3, brings the average of the three channels back to 1.
    const float m = 3.5f / 3.0f;
    QTest::newRow("neutral") << 0.0f << 0.0f << QList<float>{1, 1, 1};
    QTest::newRow("warm") << 1.0f << 0.0f << QList<float>{0.5f / m, 1 / m, 2 / m};
    // Tint -1 makes green twice the other two, and the average is again 1: (0.75 + 1.5 + 0.75) /
    // 3.
    QTest::newRow("green tint") << 0.0f << -1.0f << QList<float>{0.75f, 1.5f, 0.75f};
}

void TestColorManagement::neutralColor()
{
    QFETCH(float, temperature);
    QFETCH(float, tint);
    QFETCH(QList<float>, expected);

    const WzNeutralColor colour = neutralColorFromTemperatureTint(temperature, tint);
    QVERIFY(qAbs(colour.red - expected[0]) < 1e-6f);
    QVERIFY(qAbs(colour.green - expected[1]) < 1e-6f);
    QVERIFY(qAbs(colour.blue - expected[2]) < 1e-6f);
}

void TestColorManagement::temperatureTintRoundTrip_data()
{
    QTest::addColumn<float>("temperature");
    QTest::addColumn<float>("tint");

    QTest::newRow("zero") << 0.0f << 0.0f;
    QTest::newRow("warm magenta") << 0.7f << 0.3f;
    QTest::newRow("cold green") << -1.2f << -0.8f;
}

void TestColorManagement::temperatureTintRoundTrip()
{
    QFETCH(float, temperature);
    QFETCH(float, tint);

    // Both start far from any expected result, so an output that is never written fails the test.
    float t = 123.0f, n = 456.0f;
    temperatureTintFromNeutralColor(neutralColorFromTemperatureTint(temperature, tint), t, n);
    QVERIFY2(qAbs(t - temperature) < 1e-5f, qPrintable(QString::number(t)));
    QVERIFY2(qAbs(n - tint) < 1e-5f, qPrintable(QString::number(n)));
}

void TestColorManagement::temperatureKeptWithoutRedOrBlue()
{
    float temperature = 0.4f, tint = 9.0f;
    // With red at 0 the ratio of blue to red has no finite value, so temperature must keep the 0.4
    // it came in with. The parameter is therefore input as well as output. Tint only has to come
    // out finite.
    temperatureTintFromNeutralColor(WzNeutralColor{0.0f, 1.0f, 1.0f}, temperature, tint);
    QCOMPARE(temperature, 0.4f);
    QVERIFY(std::isfinite(tint));
}

void TestColorManagement::adobeRgbProfile()
{
    WzImage image;
    // The leading :: is needed because this slot has the same name and would hide the global
    // function.
    image.setIccProfile(::adobeRgbProfile());
    QVERIFY(!image.iccProfile().isEmpty());
    QCOMPARE(image.profileDescription(), QStringLiteral("Adobe RGB (1998)"));
    image.setIccProfile({});
    // The description follows the current profile, so clearing the profile clears it too.
    QCOMPARE(image.profileDescription(), QString());
}

void TestColorManagement::nothingToConvert()
{
    const WzImageSPtr image = pattern(4, 4, 1);
    const QByteArray before = bytes(image);
    // false means that nothing was converted, which covers this case, with no profile on either
    // side, as well as a failure.
    QVERIFY(!image->convertColorProfile({}));
    QCOMPARE(bytes(image), before);
    QVERIFY(image->iccProfile().isEmpty());
}

void TestColorManagement::roundTripThroughAdobeRgb_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("8-bit") << 1 << false << 1;
    // 160 of 65536 levels is about 0.6 of one 8-bit level, so this row is the stricter one in
    // relative terms.
    QTest::newRow("16-bit") << 2 << false << 160;
    QTest::newRow("8-bit tiled") << 1 << true << 1;
}

void TestColorManagement::roundTripThroughAdobeRgb()
{
    QFETCH(int, depth);
    QFETCH(bool, tiled);
    QFETCH(int, tolerance);

    // Mid tones, where neither encoding runs short of levels; x 600 spans two tiles.
    const QList<QList<int>> colours{{200, 30, 40}, {60, 180, 90}, {120, 120, 240}, {250, 250, 250}, {128, 128, 128}};
    // Conversion works in place, so a second, identical image is built to serve as the reference.
    const auto makeImage = [&] {
        WzImageSPtr image(tiled ? static_cast<WzImage *>(new WzTiledImage) : new WzImage);
        image->create(600, 1, depth, WzRgbaF{});
        for (int x = 0; x < 600; ++x) {
            const QList<int> &c = colours.at(x % colours.size());
            // Alpha runs through all 256 steps, so the exact alpha check further down covers each
            // 8-bit value.
            image->setPixel(x, 0, c[0] / 256.0f, c[1] / 256.0f, c[2] / 256.0f, (x % 256) / 256.0f);
        }
        return image;
    };
    const WzImageSPtr original = makeImage();
    const WzImageSPtr image = makeImage();
    QVERIFY(image->convertColorProfile(::adobeRgbProfile()));
    QCOMPARE(image->profileDescription(), QStringLiteral("Adobe RGB (1998)"));
    // Shows that the first conversion did change pixels; without this, two conversions that do
    // nothing would pass the round trip.
    QVERIFY(bytes(image) != bytes(original));

    QVERIFY(image->convertColorProfile({}));
    QVERIFY(!image->iccProfile().isEmpty()); // Little CMS's own sRGB profile, written out
    QVERIFY(!image->profileDescription().isEmpty());
    for (int x = 0; x < 600; ++x) {
        // The pixel pointers are read while the tiles of both images are locked, and the locks are
        // released only after all four components are compared.
        image->lockTile(x, 0);
        original->lockTile(x, 0);
        for (int c = 0; c < 4; ++c) {
            const auto component = [&](const WzImageSPtr &from) {
                const uchar *p = from->pixel(x, 0, false);
                return depth == 1 ? int(p[c]) : int(reinterpret_cast<const quint16 *>(p)[c]);
            };
            const int a = component(image), b = component(original);
            // Alpha takes no part in colour conversion and must match exactly; only the three
            // colours get the tolerance.
            QVERIFY2(qAbs(a - b) <= (c == 3 ? 0 : tolerance),
                     qPrintable(QStringLiteral("x %1 [%2]: %3 instead of %4").arg(x).arg(c).arg(a).arg(b)));
        }
        original->unlockTile(x, 0);
        image->unlockTile(x, 0);
    }
}

void TestColorManagement::corruptProfiles_data()
{
    QTest::addColumn<QByteArray>("imageProfile");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("message");

    // The message tells which side failed: the target is the output profile, the image's own
    // profile the input.
    QTest::newRow("corrupt target") << QByteArray() << QByteArray("not a profile") << "error in output color profile";
    QTest::newRow("corrupt image profile") << QByteArray("garbage") << QByteArray() << "error in input color profile";
}

void TestColorManagement::corruptProfiles()
{
    QFETCH(QByteArray, imageProfile);
    QFETCH(QByteArray, target);
    QFETCH(QString, message);

    const WzImageSPtr image = pattern(6, 5, 1);
    image->setIccProfile(imageProfile);
    const QByteArray before = bytes(image);
    // One expectation covers one message, so it is registered again before the display conversion
    // below.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QVERIFY(!image->convertColorProfile(target));
    // A failed conversion must leave the pixels and the profile as they were, even when that
    // profile is the corrupt one.
    QCOMPARE(bytes(image), before);
    QCOMPARE(image->iccProfile(), imageProfile);

    // The display picture falls back to the unmanaged conversion.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QCOMPARE(image->toDisplayImage(target), image->toQImage());
}

void TestColorManagement::displayImage_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("profile");

    QTest::newRow("8-bit sRGB to sRGB target") << 1 << QByteArray();
    QTest::newRow("8-bit Adobe RGB") << 1 << ::adobeRgbProfile();
    QTest::newRow("16-bit Adobe RGB") << 2 << ::adobeRgbProfile();
}

void TestColorManagement::displayImage()
{
    QFETCH(int, depth);
    QFETCH(QByteArray, profile);

    // Tiled images are read through their tiles and give the same picture as plain ones.
    const WzImageSPtr plain = pattern(600, 7, depth);
    const WzImageSPtr tiled = pattern(600, 7, depth, true);
    plain->setIccProfile(profile);
    tiled->setIccProfile(profile);
    // Registered twice because toDisplayImage runs twice, once for the plain image and once for
    // the tiled one.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(" src profile ")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(" src profile ")));
    // The target is chosen to differ from the source: an image without a profile goes to Adobe
    // RGB, an Adobe RGB image to the empty target.
    const QByteArray target = profile.isEmpty() ? ::adobeRgbProfile() : QByteArray();
    const QImage fromPlain = plain->toDisplayImage(target);
    QCOMPARE(fromPlain.size(), QSize(600, 7));
    QCOMPARE(tiled->toDisplayImage(target), fromPlain);

    // Managed or not, a colour stays close to the unmanaged picture for sRGB-like profiles,
    // and alpha is carried over.
    const QImage unmanaged = plain->toQImage();
    // The pattern is translucent here: 128 + (517 * 13 + 3 * 29) % 128 gives 152, an alpha of 152
    // / 256, so a picture made opaque would fail.
    QCOMPARE(qAlpha(fromPlain.pixel(517, 3)), qAlpha(unmanaged.pixel(517, 3)));
}

void TestColorManagement::displayImageAlpha_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<float>("alpha");
    QTest::addColumn<int>("expected");

    QTest::newRow("8-bit") << 1 << 0.5f << 128;
    QTest::newRow("16-bit") << 2 << 0.5f << 128;
    // Float alpha passes through the gamma curve like a colour: 0.5 to the power 1 / 2.2 is about
    // 0.73, which is 186 of 255. The integer depths keep 0.5 as 128.
    QTest::newRow("float, gamma encoded") << 4 << 0.5f << 186;
}

void TestColorManagement::displayImageAlpha()
{
    QFETCH(int, depth);
    QFETCH(float, alpha);
    QFETCH(int, expected);

    const WzImageSPtr image = uniform(3, 2, depth, WzRgbaF{0.2f, 0.4f, 0.6f, alpha});
    image->setIccProfile(::adobeRgbProfile());
    const QImage picture = image->toDisplayImage({});
    QCOMPARE(qAlpha(picture.pixel(2, 1)), expected);
}

void TestColorManagement::displayColorProfileIsSrgb()
{
    // The empty result can go straight to toDisplayImage as its target.
    QVERIFY(displayColorProfile(nullptr).isEmpty());
}

QTEST_GUILESS_MAIN(TestColorManagement)
#include "tst_colormanagement.moc"
