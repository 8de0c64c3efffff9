/*
 * Checks the waiting spinner's defaults, timing, size, effect on its parent and painting. A
 * function with a _data partner runs once per row of the table built there. Expected numbers rest
 * on the default look, 20 bars of length 10 around a hole of radius 10. The fade table and the
 * painting test share one rule: a bar's alpha depends on how many bars it lags behind the leader.
 */
#include "widgets/controls/waitingspinnerwidget.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

class TestSpinner : public QObject
{
    Q_OBJECT
private slots:
    void newSpinner();
    void timerInterval_data();
    void timerInterval();
    void roundnessIsClamped_data();
    void roundnessIsClamped();
    void sizeFollowsRadiusAndLength();
    void startAndStopCentreAndDisableTheParent();
    void trailFades_data();
    void trailFades();
    void paintsTheLeadingBarDarkest();
};

void TestSpinner::newSpinner()
{
    WaitingSpinnerWidget spinner(nullptr, false, false);
    // Twice the inner radius plus the bar length: 2 * (10 + 10) = 40.
    QCOMPARE(spinner.size(), QSize(40, 40));
    QCOMPARE(spinner.minimumSize(), spinner.maximumSize());
    QVERIFY(spinner.isHidden());
    QVERIFY(!spinner.isSpinning());
}

void TestSpinner::timerInterval_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("revolutions");
    QTest::addColumn<int>("interval");
    // The interval is 1000 ms over lines times turns per second, cut to a whole number: 1000 / (20
    // * 1.5708) = 31.8 gives 31.
    QTest::newRow("defaults") << 20 << M_PI / 2 << 31;
    QTest::newRow("ten lines, one turn") << 10 << 1.0 << 100;
}

void TestSpinner::timerInterval()
{
    QFETCH(int, lines);
    QFETCH(double, revolutions);
    QFETCH(int, interval);

    WaitingSpinnerWidget spinner(nullptr, false, false);
    spinner.setNumberOfLines(lines);
    spinner.setRevolutionsPerSecond(revolutions);
    QCOMPARE(spinner.timerInterval(), interval);

    // Ticks advance the leading bar once started.
    spinner.start();
    QTRY_VERIFY(spinner.currentCounter() > 0);
    spinner.stop();
    QCOMPARE(spinner.currentCounter(), 0);
}

void TestSpinner::roundnessIsClamped_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("above") << 150.0 << 100.0;
    QTest::newRow("below") << -5.0 << 0.0;
    QTest::newRow("inside") << 40.0 << 40.0;
}

void TestSpinner::roundnessIsClamped()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    WaitingSpinnerWidget spinner(nullptr, false, false);
    spinner.setRoundness(given);
    QCOMPARE(spinner.roundness(), stored);
}

void TestSpinner::sizeFollowsRadiusAndLength()
{
    WaitingSpinnerWidget spinner(nullptr, false, false);
    // The default length of 10 still applies, so the side is 2 * (20 + 10) = 60; with length 5 it
    // is 2 * (20 + 5) = 50.
    spinner.setInnerRadius(20);
    QCOMPARE(spinner.size(), QSize(60, 60));
    spinner.setLineLength(5);
    QCOMPARE(spinner.size(), QSize(50, 50));
}

void TestSpinner::startAndStopCentreAndDisableTheParent()
{
    QWidget window;
    window.resize(301, 200);
    auto *spinner = new WaitingSpinnerWidget(&window, true, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    spinner->start();
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isSpinning());
    QVERIFY(!window.isEnabled());
    // Half the window less half the spinner; 301 / 2 is cut to 150, so the corner lands at (130,
    // 80).
    QCOMPARE(spinner->pos(), QPoint(150 - 20, 100 - 20));

    spinner->stop();
    QVERIFY(spinner->isHidden());
    QVERIFY(window.isEnabled());

    // Without the flags the parent stays enabled and the spinner where it was put.
    auto *plain = new WaitingSpinnerWidget(&window, false, false);
    plain->move(3, 4);
    plain->start();
    QVERIFY(window.isEnabled());
    QCOMPARE(plain->pos(), QPoint(3, 4));
}

void TestSpinner::trailFades_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("current");
    QTest::addColumn<double>("alpha");
    const double minimum = M_PI / 100;
    // 20 bars at 80 %: the 16 bars behind the leader fade evenly, the rest stay at the minimum.
    QTest::newRow("leader") << 5 << 5 << 1.0;
    // One step is (1 - 0.0314) / 17, about 0.057. Dividing by 17 and not 16 keeps the last fading
    // bar, at 0.088, above the minimum.
    QTest::newRow("one behind") << 4 << 5 << 1.0 - (1.0 - minimum) / 17;
    // The lag wraps round the 20 bars, so bar 19 is one behind bar 0. By the same count bar 6 is
    // 19 behind bar 5 and gets the minimum.
    QTest::newRow("behind across zero") << 19 << 0 << 1.0 - (1.0 - minimum) / 17;
    QTest::newRow("end of the fade") << 0 << 16 << 1.0 - 16 * (1.0 - minimum) / 17;
    QTest::newRow("past the fade") << 0 << 17 << minimum;
    QTest::newRow("just ahead") << 6 << 5 << minimum;
}

void TestSpinner::trailFades()
{
    QFETCH(int, line);
    QFETCH(int, current);
    QFETCH(double, alpha);
    WaitingSpinnerWidget spinner(nullptr, false, false);
    QVERIFY(std::abs(spinner.lineColor(line, current).alphaF() - alpha) < 0.002);
}

void TestSpinner::paintsTheLeadingBarDarkest()
{
    WaitingSpinnerWidget spinner(nullptr, false, false);
    spinner.setColor(QColor(0, 0, 200));
    spinner.start();
    // No event loop runs between start() and the grab, so the timer cannot move the leader any
    // further.
    spinner.rotate(); // the leader is now bar 1, 18 degrees below the right-hand bar 0

    const QImage image = spinner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        image.save(QStringLiteral("spinner.png"));
    // The grab shows the bars over the window background, which the hole in the middle shows.
    const QColor background = image.pixelColor(20, 20);
    const double angle = qDegreesToRadians(18.0);
    // The middle of a bar lies 10 + 10 / 2 = 15 from the centre, and y grows downwards, so bar 1
    // is near (34, 25). The search around that point allows for rounding.
    const QPoint leader(int(std::lround(20 + 15 * std::cos(angle))), int(std::lround(20 + 15 * std::sin(angle))));
    bool leaderInFullColour = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(leader + QPoint(dx, dy));
            leaderInFullColour |= c.red() <= 2 && c.green() <= 2 && std::abs(c.blue() - 200) <= 2;
        }
    }
    QVERIFY(leaderInFullColour);
    // Bar 0 just behind the leader is nearly as dark; bar 10 on the far side shows its
    // faded alpha over the background.
    QVERIFY(image.pixelColor(35, 20).red() < 40);
    const double alpha = spinner.lineColor(10, 1).alphaF();
    QVERIFY(alpha > 0.2 && alpha < 0.6);
    // The bar colour has no red, so the red that shows is the background's share. Bar 10 lags 11
    // steps behind bar 1, which gives an alpha of about 0.37.
    QVERIFY(std::abs(image.pixelColor(5, 20).red() - background.red() * (1 - alpha)) < 8);
}

QTEST_MAIN(TestSpinner)
#include "tst_spinner.moc"
