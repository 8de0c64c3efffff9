/*
 * Feeds synthetic video frames to the camera control and checks what comes out, so no camera
 * hardware is needed. frameOf() paints a tiny frame in a chosen pixel format, and near() compares
 * converted pixels with the colour that went in. The live view tests push such frames through
 * videoFrameChanged() and wait in the event loop for the images, which are made on pool threads.
 * The remaining tests use a control built on a null QCameraDevice to check failure results and
 * display texts.
 */
#include "capture/camera/multimedia/wzqtcameracontrol.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QTest>
#include <QThreadPool>

namespace {

// A 4 × 2 frame of one colour in the pixel format, its planes written as that format lays them out.
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat format, QColor colour)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), format));
    frame.map(QVideoFrame::WriteOnly);
    // BT.601 limited range, as cameras deliver YUV.
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    // Red (220, 30, 40) gives y = 92, u = 104 and v = 211 after rounding.
    const int y = qRound(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    const int u = qRound(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    const int v = qRound(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    // Repeats the pattern over the whole mapped plane, line padding included. It runs on across
    // line ends, so a pattern stays aligned only where the bytes per line are a multiple of its
    // length.
    const auto fill = [&](int plane, std::initializer_list<int> pattern) {
        uchar *bits = frame.bits(plane);
        for (int i = 0; i < frame.mappedBytes(plane); ++i)
            bits[i] = uchar(pattern.begin()[i % pattern.size()]);
    };
    const int red = colour.red(), green = colour.green(), blue = colour.blue();
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
        fill(0, {blue, green, red, 0xFF});
        break;
    case QVideoFrameFormat::Format_RGBX8888:
        fill(0, {red, green, blue, 0xFF});
        break;
    case QVideoFrameFormat::Format_NV12:
        fill(0, {y});
        fill(1, {u, v});
        break;
    case QVideoFrameFormat::Format_YUYV:
        // Two neighbouring pixels share one u and one v; with a single colour in the frame nothing
        // is lost by that.
        fill(0, {y, u, y, v});
        break;
    case QVideoFrameFormat::Format_YUV420P:
        fill(0, {y});
        fill(1, {u});
        fill(2, {v});
        break;
    default:
        // qFatal ends the whole test program, so a new format in frameColours_data() needs its
        // case here first.
        qFatal("frameOf: no layout for this format");
    }
    frame.unmap();
    return frame;
}

bool near(QRgb actual, QColor expected)
{
    // Allowed difference per channel, since the way through 8-bit YUV rounds: red (220, 30, 40)
    // comes back as about (221, 30, 40).
    constexpr int kTolerance = 6;
    return qAbs(qRed(actual) - expected.red()) <= kTolerance && qAbs(qGreen(actual) - expected.green()) <= kTolerance
           && qAbs(qBlue(actual) - expected.blue()) <= kTolerance;
}

} // namespace

class TestQtCamera : public QObject
{
    Q_OBJECT

private slots:
    void frameColours_data();
    void frameColours();
    void liveViewFrames();
    void framesDuringAConversionAreDropped();
    void noDevice();
    void formatText();
    void exposureModeTexts_data();
    void exposureModeTexts();
};

void TestQtCamera::frameColours_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("BGRA red") << int(QVideoFrameFormat::Format_BGRA8888) << QColor(220, 30, 40);
    QTest::newRow("RGBX blue") << int(QVideoFrameFormat::Format_RGBX8888) << QColor(20, 40, 200);
    QTest::newRow("NV12 green") << int(QVideoFrameFormat::Format_NV12) << QColor(40, 180, 60);
    QTest::newRow("YUYV orange") << int(QVideoFrameFormat::Format_YUYV) << QColor(230, 140, 30);
    QTest::newRow("YUV420P purple") << int(QVideoFrameFormat::Format_YUV420P) << QColor(130, 50, 160);
}

void TestQtCamera::frameColours()
{
    QFETCH(int, format);
    QFETCH(QColor, colour);
    const QImage image = WzQtCameraControl::frameToImage(frameOf(QVideoFrameFormat::PixelFormat(format), colour));
    QCOMPARE(image.size(), QSize(4, 2));
    // The first and the last pixel, so the second line and the right edge are covered too.
    for (const QPoint &p : {QPoint(0, 0), QPoint(3, 1)})
        QVERIFY2(near(image.pixel(p), colour),
                 qPrintable(QColor(image.pixel(p)).name() + QStringLiteral(" for ") + colour.name()));
}

// Frames become images only while live view is on; the image arrives in the GUI thread.
void TestQtCamera::liveViewFrames()
{
    WzQtCameraControl camera{QCameraDevice()};
    QList<WzImageSPtr> images;
    QObject receiver;
    // With receiver as context the lambda runs in receiver's thread. It is declared after images,
    // so it is destroyed first and the connection ends before the list goes.
    connect(&camera, &WzCameraControl::newLiveViewWzImage, &receiver, [&](WzImageSPtr image) {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        QCOMPARE(image->thread(), qApp->thread());
        images.append(image);
    });
    const QColor red(220, 30, 40);
    // Live view is still off, so this frame must not even start a conversion.
    camera.videoFrameChanged(frameOf(QVideoFrameFormat::Format_NV12, red));
    QVERIFY(!camera.isConverting());
    QVERIFY(images.isEmpty());
    camera.startLiveView();
    QVERIFY(camera.isLiveViewActive());
    camera.videoFrameChanged(frameOf(QVideoFrameFormat::Format_NV12, red));
    QTRY_COMPARE(images.size(), 1);
    QCOMPARE(images.first()->size(), QSize(4, 2));
    QVERIFY(near(images.first()->pixelRgb(1, 1), red));
    // The image may arrive before the conversion is marked as ended, hence the wait.
    QTRY_VERIFY(!camera.isConverting());
}

// While a frame is being converted, the next ones are dropped: with every pool thread held, the
// first conversion cannot even start.
void TestQtCamera::framesDuringAConversionAreDropped()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    QSemaphore started;
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&] {
            started.release();
            release.acquire();
        });
    // Waits until every blocker is really running; otherwise a thread could still be free to take
    // the conversion.
    started.acquire(pool->maxThreadCount());
    // The held threads have let go of the semaphores before these go, also when a check fails.
    bool letGo = false;
    // A failing check returns early, and then the guard itself must release the threads, or
    // waitForDone() would block forever. letGo keeps it from releasing them twice.
    const auto waitForTheHeldThreads = qScopeGuard([&] {
        if (!letGo)
            release.release(pool->maxThreadCount());
        pool->waitForDone();
    });

    WzQtCameraControl camera{QCameraDevice()};
    int images = 0;
    QObject receiver;
    connect(&camera, &WzCameraControl::newLiveViewWzImage, &receiver, [&] { ++images; });
    camera.startLiveView();
    for (int i = 0; i < 3; ++i)
        camera.videoFrameChanged(frameOf(QVideoFrameFormat::Format_YUYV, Qt::white));
    // The first frame counts as converting while it is only queued, which is why the other two are
    // dropped.
    QVERIFY(camera.isConverting());
    release.release(pool->maxThreadCount());
    letGo = true;
    QTRY_COMPARE(images, 1);
    QTRY_VERIFY(!camera.isConverting());
    // The one conversion has posted its image before it ended.
    QCoreApplication::processEvents();
    QCOMPARE(images, 1);
}

// A camera whose device is not there says so at once and takes no picture.
void TestQtCamera::noDevice()
{
    WzQtCameraControl camera{QCameraDevice()};
    QCOMPARE(camera.typeName(), QStringLiteral("System"));
    QSignalSpy errors(&camera, &WzCameraControl::errorLog);
    QVERIFY(!camera.open());
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().first().toString().startsWith(QLatin1String("Camera: ")));
    QCOMPARE(camera.trigger(), 2);
    // The property exists without a device, only with no values and "-" as its text.
    QVERIFY(camera.imageFormat());
    QVERIFY(camera.imageFormat()->values().isEmpty());
    QCOMPARE(camera.imageFormat()->valueText(0), QStringLiteral("-"));
    QVERIFY(!camera.imageFormat()->commitValue(0));
    QCOMPARE(camera.programMode()->value(), QVariant(0));
    QVERIFY(!camera.close());
}

void TestQtCamera::formatText()
{
    const QLocale previous;
    // German groups thousands with a dot, so the expected "1.920" shows that formatText() follows
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(WzQtCameraPropertyFormat::formatText(QSize(1920, 1080), QVideoFrameFormat::Format_NV12),
             QStringLiteral("1.920 × 1.080, NV12"));
    QLocale::setDefault(previous);
    // Both numbers are below 1000, so no group separator of the restored locale can appear.
    QCOMPARE(WzQtCameraPropertyFormat::formatText(QSize(640, 480), QVideoFrameFormat::Format_Jpeg),
             QStringLiteral("640 × 480, Jpeg"));
}

void TestQtCamera::exposureModeTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("automatic") << 0 << "Automatic";
    QTest::newRow("night") << 3 << "Night";
    // Modes 3 and 9 share a text, so a text does not identify one mode. Numbers without a name,
    // such as 17 and -1, are shown as they are.
    QTest::newRow("night again") << 9 << "Night";
    QTest::newRow("barcode") << 16 << "Barcode";
    QTest::newRow("unknown") << 17 << "17";
    QTest::newRow("negative") << -1 << "-1";
}

void TestQtCamera::exposureModeTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    WzQtCameraControl camera{QCameraDevice()};
    // Fails without a device, as noDevice() checks; the texts must be there all the same.
    camera.open();
    QCOMPARE(camera.programMode()->valueText(mode), text);
}

// Creates the application object whose thread and event loop the live view tests rely on.
QTEST_MAIN(TestQtCamera)
#include "tst_qtcamera.moc"
