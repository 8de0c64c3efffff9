/*
 * Drives a HistogramWidget with made-up grey images and simulated mouse input, and checks its
 * scale, its painted pixels and the levels it signals. Each function ending in _data fills a
 * table, and Qt Test runs the function of the same base name once per row. Every run builds its
 * own controller and widget, so no image, level or undo entry carries over between rows. The
 * widget is 532 pixels wide throughout, which the pixel positions rely on. In the mouse tests an
 * empty expected string means that no signal may come.
 */
#include "procpanelstestsupport.h"

#include "panels/wzlevelshistogram.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// An image of grey pixels: count pixels of each listed level.
WzImageSPtr greyImage(const QList<QPair<int, int>> &levelsAndCounts)
{
    // The counts are summed first because the image is a single row exactly as wide as the number
    // of pixels asked for.
    int total = 0;
    for (const auto &[level, count] : levelsAndCounts)
        total += count;
    // The minimum width of 1 keeps an empty list from giving a null image of zero width.
    QImage image(std::max(total, 1), 1, QImage::Format_RGB32);
    int x = 0;
    for (const auto &[level, count] : levelsAndCounts) {
        for (int i = 0; i < count; ++i)
            image.setPixel(x++, 0, qRgb(level, level, level));
    }
    return WzImageSPtr::create(image);
}

RtvConfigObjectLevels *levelsOf(const std::shared_ptr<WzObjectProjectController> &c)
{
    return c->project()->config()->imageProcessing()->levels();
}

} // namespace

// The levels histogram: bars scaled by the second-largest bin, handles that clamp while dragged,
// double-clicks that reset a handle, and no division by an empty scale.
class TestLevelsHistogram : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other test functions, so the project tables are set up
    // before any controller is made.
    void initTestCase() { setUpProjectTables(&m_warnings); }
    void scale_data();
    void scale();
    void barsOfAWideGraph();
    void drags_data();
    void drags();
    void doubleClicks_data();
    void doubleClicks();

private:
    QStringList m_warnings;
};

void TestLevelsHistogram::scale_data()
{
    QTest::addColumn<WzImageSPtr>("image");
    QTest::addColumn<int>("scale");
    // Each grey pixel counts in red, green and blue alike.
    QTest::newRow("no image yet") << WzImageSPtr() << 0;
    // The bin of 300 is passed over and the next largest sets the scale: 10 pixels times 3
    // channels is 30.
    QTest::newRow("one huge background bin") << greyImage({{0, 300}, {100, 10}, {200, 5}}) << 30;
    // With a tie the second-largest count equals the largest, so 40 times 3 gives 120.
    QTest::newRow("two bins share the largest count") << greyImage({{10, 40}, {20, 40}, {30, 5}}) << 120;
    // No second bin is filled here, so the expected scale comes from the only one, 50 times 3, and
    // not from 0.
    QTest::newRow("every pixel in one bin") << greyImage({{128, 50}}) << 150;
}

void TestLevelsHistogram::scale()
{
    QFETCH(WzImageSPtr, image);
    QFETCH(int, scale);
    const auto controller = makeController();
    HistogramWidget histogram(controller);
    histogram.resize(532, 140);
    // The connection has to exist before the image is set below, since that signal is what makes
    // the histogram read it.
    QObject::connect(controller->project().data(), &WzObjectProject::currentImageChanged, &histogram,
                     &HistogramWidget::setImage);
    controller->project()->setCurrentImage(image);
    QCOMPARE(histogram.scaleCount(), scale);
    // Painting divides by the scale: it must hold for an empty one too.
    QVERIFY(!histogram.grab().isNull());
}

void TestLevelsHistogram::barsOfAWideGraph()
{
    const auto controller = makeController();
    HistogramWidget histogram(controller);
    histogram.resize(532, 140);
    histogram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&histogram));
    // The graph leaves 10 pixels free on each side: 532 - 20 = 512, which is 2 pixels for each of
    // the 256 levels.
    QCOMPARE(histogram.graphWidth(), 512);
    // The second-largest bin, level 10 with 20 pixels, sets the scale to 60. Level 11 counts 30 of
    // that, and level 12 stays empty.
    controller->project()->setCurrentImage(greyImage({{0, 100}, {10, 20}, {11, 10}}));
    // Nothing connects the project's signal to the widget in this test, so it is told to read the
    // new image directly.
    histogram.setImage();
    const QImage shot = histogram.grab().toImage();
    const QRgb bar = QColor(Qt::lightGray).lighter(120).rgb();
    const int bottom = histogram.graphHeight() - 1;
    // Bar i covers x = 10 + 2i and the pixel after it.
    QCOMPARE(shot.pixel(10 + 2 * 10, bottom), bar);
    QCOMPARE(shot.pixel(10 + 2 * 10 + 1, bottom), bar);
    QCOMPARE(shot.pixel(10 + 2 * 11, bottom), bar);
    QVERIFY(shot.pixel(10 + 2 * 12, bottom) != bar);
    // Level 11 holds half the scale: its bar reaches half way up, level 10's to the top.
    QCOMPARE(shot.pixel(10 + 2 * 10, 1), bar);
    QVERIFY(shot.pixel(10 + 2 * 11, 1) != bar);
    QCOMPARE(shot.pixel(10 + 2 * 11, histogram.graphHeight() / 2 + 1), bar);
}

void TestLevelsHistogram::drags_data()
{
    QTest::addColumn<int>("pressLevel");
    QTest::addColumn<int>("pressOffsetY");
    QTest::addColumn<int>("moveToX");
    QTest::addColumn<QString>("emitted");

    // Stored levels 0, gamma 1, 255: the gamma handle stands at level 127. A level is two pixels.
    QTest::newRow("black stops 10 below white") << 0 << 0 << 600 << QStringLiteral("245 1 255");
    // Dragging far past the left edge leaves white at 0 + 10 = 10, just as black ends at 255 - 10
    // = 245 in the row above. The press 3 pixels off the centre must still catch the handle.
    QTest::newRow("white stops 10 above black") << 255 << 3 << -100 << QStringLiteral("0 1 10");
    // The handle stops one level above black, at 1/255 of the range. Gamma is the logarithm of
    // that position to base 0.5, about 7.9944; the middle position, 0.5, would give 1.
    QTest::newRow("gamma stops inside black")
        << 127 << -5 << -600 << QString::number(std::log(1.0 / 255.0) / std::log(0.5), 'f', 4);
    QTest::newRow("press beside every handle") << 60 << 0 << 300 << QString();
    // The press is at the black handle's level but 8 pixels below its centre, which must already
    // miss it.
    QTest::newRow("press below the handles") << 0 << 8 << 300 << QString();
}

void TestLevelsHistogram::drags()
{
    QFETCH(int, pressLevel);
    QFETCH(int, pressOffsetY);
    QFETCH(int, moveToX);
    QFETCH(QString, emitted);

    const auto controller = makeController();
    HistogramWidget histogram(controller);
    histogram.resize(532, 140);
    histogram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&histogram));
    // The spy starts after the window is shown, so only signals from the mouse input are counted.
    QSignalSpy changes(&histogram, &HistogramWidget::signalLevelsChanged);
    const QPoint press = histogram.handleCenter(pressLevel) + QPoint(0, pressOffsetY);
    QTest::mousePress(&histogram, Qt::LeftButton, {}, press);
    // The target may lie outside the widget, such as x = 600 or -100, to force the clamping.
    QTest::mouseMove(&histogram, QPoint(moveToX, press.y()));
    QTest::mouseRelease(&histogram, Qt::LeftButton, {}, QPoint(moveToX, press.y()));
    if (emitted.isEmpty()) {
        QCOMPARE(changes.size(), 0);
        return;
    }
    // A whole drag of press, move and release must give exactly one signal.
    QCOMPARE(changes.size(), 1);
    const QList<QVariant> args = changes.first();
    // Expected text with spaces lists black, gamma and white. Text without one is gamma alone,
    // compared to 4 decimals so that small rounding differences don't matter.
    if (emitted.contains(u' '))
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(args[0].toInt()).arg(args[1].toDouble()).arg(args[2].toInt()), emitted);
    else
        QCOMPARE(QString::number(args[1].toDouble(), 'f', 4), emitted);
    // The widget only reports the change. makeController cleared the stack, so any entry here
    // would have been pushed during the drag.
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestLevelsHistogram::doubleClicks_data()
{
    QTest::addColumn<int>("black");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<int>("white");
    QTest::addColumn<int>("clickLevel");
    QTest::addColumn<QString>("emitted");

    // The gamma handle's place depends on all three levels, so it is computed instead of written
    // as a number. Black and white must come back unchanged.
    QTest::newRow("gamma back to 1") << 20 << 1.8 << 230 << gammaHandleLevel(20, 1.8, 230)
                                     << QStringLiteral("20 1 230");
    QTest::newRow("white back to 255") << 20 << 1.0 << 230 << 230 << QStringLiteral("20 1 255");
    QTest::newRow("black back to 0") << 20 << 1.0 << 230 << 20 << QStringLiteral("0 1 230");
    // A handle already at its default must stay silent, so a double-click that changes nothing
    // sends no signal.
    QTest::newRow("white already at 255") << 0 << 1.0 << 255 << 255 << QString();
    QTest::newRow("gamma already 1") << 0 << 1.0 << 255 << 127 << QString();
}

void TestLevelsHistogram::doubleClicks()
{
    QFETCH(int, black);
    QFETCH(double, gamma);
    QFETCH(int, white);
    QFETCH(int, clickLevel);
    QFETCH(QString, emitted);

    const auto controller = makeController();
    // The levels are stored before the widget is built, and clickLevel is chosen to match where
    // these values put the handles.
    levelsOf(controller)->setBlackPoint(black);
    levelsOf(controller)->setGamma(float(gamma));
    levelsOf(controller)->setWhitePoint(white);
    HistogramWidget histogram(controller);
    histogram.resize(532, 140);
    histogram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&histogram));
    QSignalSpy changes(&histogram, &HistogramWidget::signalLevelsChanged);
    QTest::mouseDClick(&histogram, Qt::LeftButton, {}, histogram.handleCenter(clickLevel));
    if (emitted.isEmpty()) {
        QCOMPARE(changes.size(), 0);
        return;
    }
    QCOMPARE(changes.size(), 1);
    const QList<QVariant> args = changes.first();
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(args[0].toInt()).arg(args[1].toDouble()).arg(args[2].toInt()), emitted);
}

QTEST_MAIN(TestLevelsHistogram)
#include "tst_levelshistogram.moc"
