/*
 * Tests the resampling kernels chosen by number, the Bessel function J1 and the stored filter
 * choice. Each kernel test passes a number to selectResampleFilter(), which fills in a function
 * pointer and a support radius, and then calls the kernel with a position and that radius.
 * Expected values come from the closed formulas, so a changed coefficient shows up at a known
 * point.
 */
#include "image/wzresamplefilter.h"

#include <QSettings>
#include <QTest>

#include <cmath>
#include <numbers>

// The table tests share no state; only settingDefault() touches stored settings.
class TestResampleFilter : public QObject
{
    Q_OBJECT

private slots:
    void supportAndCentre_data();
    void supportAndCentre();
    void kernelValues_data();
    void kernelValues();
    void besselJ1_data();
    void besselJ1();
    void settingDefault();
};

void TestResampleFilter::supportAndCentre_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<float>("support");
    QTest::addColumn<float>("centre");

    const float pi = std::numbers::pi_v<float>;
    QTest::newRow("box") << 1 << 0.5f << 1.0f;
    QTest::newRow("triangle") << 2 << 1.0f << 1.0f;
    QTest::newRow("hermite") << 3 << 1.0f << 1.0f;
    QTest::newRow("hanning") << 4 << 1.0f << 1.0f;
    QTest::newRow("hamming") << 5 << 1.0f << 1.0f;
    QTest::newRow("blackman") << 6 << 1.0f << 1.0f;
    QTest::newRow("gaussian blurry") << 7 << 1.25f << std::sqrt(2.0f / pi);
    QTest::newRow("gaussian sharp") << 8 << 1.0f << 1.0f / std::sqrt(2.0f * pi);
    QTest::newRow("quadratic") << 9 << 1.5f << 0.75f;
    QTest::newRow("cubic") << 10 << 2.0f << 2.0f / 3.0f;
    QTest::newRow("catmull-rom") << 11 << 2.0f << 1.0f;
    QTest::newRow("mitchell") << 12 << 2.0f << 8.0f / 9.0f;
    QTest::newRow("lanczos2") << 13 << 2.0f << 1.0f;
    QTest::newRow("lanczos3") << 14 << 3.0f << 1.0f;
    // The limit at 0, not a plain evaluation: J1(pi x) / (2x) tends to pi / 4 because J1(z) is
    // close to z / 2 for small z.
    QTest::newRow("blackman/bessel") << 15 << 3.2383f << pi / 4.0f;
    QTest::newRow("blackman/sinc") << 16 << 4.0f << 1.0f;
    // Anything outside 1..16 falls back to the cubic B-spline.
    QTest::newRow("zero") << 0 << 2.0f << 2.0f / 3.0f;
    QTest::newRow("seventeen") << 17 << 2.0f << 2.0f / 3.0f;
    QTest::newRow("negative") << -1 << 2.0f << 2.0f / 3.0f;
}

void TestResampleFilter::supportAndCentre()
{
    QFETCH(int, number);
    QFETCH(float, support);
    QFETCH(float, centre);

    // Starts as null so that the check below notices a number for which no kernel was set.
    WzResampleKernel kernel = nullptr;
    float actualSupport = 0;
    selectResampleFilter(number, kernel, actualSupport);
    QVERIFY(kernel);
    QCOMPARE(actualSupport, support);
    QVERIFY2(std::fabs(kernel(0.0f, actualSupport) - centre) < 1e-6f,
             qPrintable(QString::number(kernel(0.0f, actualSupport))));
}

void TestResampleFilter::kernelValues_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");

    // The box is half open: -0.5 is inside, +0.5 outside.
    QTest::newRow("box -0.5") << 1 << -0.5f << 1.0f;
    QTest::newRow("box 0.5") << 1 << 0.5f << 0.0f;
    QTest::newRow("triangle 0.25") << 2 << 0.25f << 0.75f;
    QTest::newRow("hermite 0.5") << 3 << 0.5f << 0.5f;
    QTest::newRow("hanning 0.5") << 4 << 0.5f << 0.5f;
    // 0.54 + 0.46 * cos(pi) = 0.08: unlike the Hanning window, this one does not reach 0 at its
    // edge.
    QTest::newRow("hamming 1") << 5 << 1.0f << 0.08f;
    // A negative position checks symmetry as well: 0.42 - 0.5 + 0.08 = 0.
    QTest::newRow("blackman 1") << 6 << -1.0f << 0.0f;
    QTest::newRow("quadratic 1") << 9 << 1.0f << 0.125f;
    QTest::newRow("cubic 1") << 10 << 1.0f << 1.0f / 6.0f;
    QTest::newRow("cubic 2") << 10 << 2.0f << 0.0f;
    QTest::newRow("catmull-rom 1") << 11 << 1.0f << 0.0f;
    // The inner piece at 0.5: 1.5 * 0.125 - 2.5 * 0.25 + 1 = 0.5625, the same for -0.5.
    QTest::newRow("catmull-rom 0.5") << 11 << -0.5f << 0.5625f;
    QTest::newRow("mitchell 1") << 12 << 1.0f << 1.0f / 18.0f;
    // The outer piece, -7/18 x^3 + 2 x^2 - 10/3 x + 16/9, at x = 1.5. The result is about -0.035,
    // so this kernel has negative lobes.
    QTest::newRow("mitchell 1.5") << 12 << 1.5f << -(7.0f / 18.0f) * 3.375f + 4.5f - 5.0f + 16.0f / 9.0f;
    QTest::newRow("lanczos2 1") << 13 << 1.0f << 0.0f;
    // sinc(0.5) * sinc(0.5 / 3) = 0.63662 * 0.95493 = 0.60793.
    QTest::newRow("lanczos3 0.5") << 14 << 0.5f << 0.6079271f;
    QTest::newRow("lanczos3 3") << 14 << 3.0f << 0.0f;
    // The Gaussians are not cut at their support.
    QTest::newRow("gaussian sharp 2") << 8 << 2.0f << float(std::exp(-16.0) / std::sqrt(2.0 * std::numbers::pi));
    QTest::newRow("blackman/sinc 4") << 16 << 4.0f << 0.0f;
    // J1(pi) / 2 times the Blackman window stretched to the support 3.2383. J1(pi) is the number
    // also checked in the "pi" row of besselJ1_data().
    QTest::newRow("blackman/bessel 1") << 15 << 1.0f
                                       << float(0.28461534 / 2.0
                                                * (0.42 + 0.5 * std::cos(std::numbers::pi / 3.2383)
                                                   + 0.08 * std::cos(2.0 * std::numbers::pi / 3.2383)));
}

void TestResampleFilter::kernelValues()
{
    QFETCH(int, number);
    QFETCH(float, x);
    QFETCH(float, expected);

    WzResampleKernel kernel = nullptr;
    float support = 0;
    selectResampleFilter(number, kernel, support);
    const float actual = kernel(x, support);
    // An absolute tolerance, since several expected values are 0 and the relative comparison
    // QCOMPARE uses for floats is of no use there.
    QVERIFY2(std::fabs(actual - expected) < 2e-6f,
             qPrintable(QStringLiteral("%1 instead of %2").arg(actual, 0, 'g', 9).arg(expected, 0, 'g', 9)));
}

void TestResampleFilter::besselJ1_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");

    QTest::newRow("0") << 0.0f << 0.0f;
    QTest::newRow("1") << 1.0f << 0.44005059f;
    QTest::newRow("pi") << std::numbers::pi_v<float> << 0.28461534f;
    // J1 is odd, so negative arguments have to flip the sign of the result.
    QTest::newRow("-2") << -2.0f << -0.57672481f;
    QTest::newRow("7.9") << 7.9f << 0.21917940f;
    QTest::newRow("10") << 10.0f << 0.04347275f;
    QTest::newRow("-20") << -20.0f << -0.06683312f;
}

void TestResampleFilter::besselJ1()
{
    QFETCH(float, x);
    QFETCH(float, expected);
    // The :: is needed: inside the class, the plain name finds this test method instead of the
    // function under test.
    QVERIFY2(std::fabs(::besselJ1(x) - expected) < 1e-5f, qPrintable(QString::number(::besselJ1(x), 'g', 9)));
}

void TestResampleFilter::settingDefault()
{
    // QSettings outlives the process, so the 14 stored below by an earlier run would otherwise
    // hide the default.
    QSettings().remove(QStringLiteral("image/filter"));
    QCOMPARE(resampleFilterSetting(), 12);
    QSettings().setValue(QStringLiteral("image/filter"), 14);
    QCOMPARE(resampleFilterSetting(), 14);
    QCOMPARE(resampleFilterLabels().size(), 16);
    // Filter numbers start at 1 but list indexes at 0, so the default filter 12 has its label at
    // index 11.
    QCOMPARE(resampleFilterLabels().at(11), QStringLiteral("Mitchell"));
}

QTEST_GUILESS_MAIN(TestResampleFilter)
#include "tst_resamplefilter.moc"
