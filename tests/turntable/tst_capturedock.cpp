// The capture dock with a fake PTP camera and the manual turntable script: connecting the devices,
// a whole capture with pause, single step and abort, the checks before a start, the settings
// that reach the sequence, and a camera that is unplugged while the sequence holds it.
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/sony/wzsonycameracontrol.h"
#include "capture/camera/sony/wzsonydiscovery.h"
#include "capture/camera/wzcameras.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"
#include "capture/turntable/widgets/wzturntableview2.h"
#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzserialportlist.h"
#include "image/formats/wzframedecoder.h"
#include "panels/capturepropertieswidget.h"
#include "project/wzprojecthost.h"
#include "support/camera/fakeptpdevice.h"
#include "support/camera/fakesonycamera.h"
#include "support/capturefiles.h"
#include "support/hostilepictures.h"
#include "support/paneltestsupport.h"
#include "support/peakmemory.h"
#include "turntable/xyimagercontroller.h"
#include "widgets/fields/wzfilelabel.h"
#include "widgets/fields/wzfilelineedit.h"

#include "app/capturefolderanswers.h"
#include "support/modalanswerer.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <cstdlib>

namespace {

const QString scriptsDir = QStringLiteral(RTV_SOURCE_DIR "/resources/turntables");

// What the descriptors of this process are open on, as canonical paths.
QStringList openFiles()
{
    QStringList files;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        files << QFileInfo(fd.symLinkTarget()).canonicalFilePath();
    return files;
}

// Capture settings of a user without a camera: shots by hand, files of a watched folder.
void useWatchedFolder(const QString &folder, int folderMode = WzTurntableSequence::CopyToCaptureFolder)
{
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", folderMode);
    settings.setValue("capture/watchedfolder", folder);
}

// A dock on a project of columns x rows, with the turntable control dock it asks for and a log.
struct CaptureRig
{
    explicit CaptureRig(int columns = 36, int rows = 1)
        : controller(makeController(columns, rows))
    {
        controller->project()->config()->setBasePath(captureDir.path());
        dock = std::make_unique<DockWidgetCapture>(controller);
        QObject::connect(dock.get(), &DockWidgetCapture::toggleTurntableControlPanel, dock.get(),
                         [this](WzTurntableControl *table) {
                             tableDock = std::make_unique<DockWidgetTurntableControl>(controller, table);
                         });
        QObject::connect(dock.get(), &DockWidgetCapture::addLogMsg, dock.get(),
                         [this](const QString &text, bool error) { (error ? errors : log).append(text); });
        dock->show();
    }

    ~CaptureRig()
    {
        dock.reset();
        tableDock.reset();
        // The dock's turntable hands its script engine and panels to the runtime, which deletes
        // them from the event loop: let them go now, not in the next test (or never, after the last).
        QCoreApplication::processEvents();
    }

    // The script by its file's base name.
    void loadTable(const QString &name)
    {
        dock->scriptCombo()->setCurrentIndex(
            dock->scriptCombo()->findData(scriptsDir + u'/' + name + QStringLiteral(".qs")));
        dock->tableConnectButton()->click();
    }

    void connectCamera()
    {
        dock->cameraCombo(0)->setCurrentIndex(0);
        dock->cameraConnectButton(0)->click();
    }

    WzTurntableSequence *sequence() const { return WzTurntableSequence::ofProject(controller->project()); }
    QStringList capturedFiles() const { return QDir(captureDir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir captureDir;
    std::shared_ptr<WzObjectProjectController> controller;
    std::unique_ptr<DockWidgetCapture> dock;
    std::unique_ptr<DockWidgetTurntableControl> tableDock;
    QStringList log;
    QStringList errors;
};

} // namespace

class TestCaptureDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void capturesTheWholeRow();
    void startNeedsCameraAndTable_data();
    void startNeedsCameraAndTable();
    void settingsReachTheSequence();
    void rowAndStateChoice();
    void unpluggedCameraStopsTheCapture();
    void networkCameraThatStopsEndsTheCapture_data();
    void networkCameraThatStopsEndsTheCapture();
    void longErrorOfANetworkCameraIsShownInPart();
    void turntableWhoseLineHangsUpEndsTheCapture_data();
    void turntableWhoseLineHangsUpEndsTheCapture();
    void stoppedTurntableScriptIsNotLoaded();
    void failedConnectionShowsOnTheButton();
    void multirowTableVisitsEveryCell();
    void positionView_data();
    void screenshot();
    void positionView();
    void startFollowsTheSettings();
    void noCameraFound();
    void disabledDeviceButtonsLookDisabled();
    void turntablesByTitle();
    void watchedFolderCaptureBesideTheProject();
    void watchedFolderDeliveriesFillEveryCell();
    void overwriteQuestionAsksOnlyAboutTheCapturedCells();
    void missingWatchedFolderIsNamedBeforeStart();
    void watchedCaptureFolderAsksNothingAboutOverwriting();
    void captureFolderIsAskedOncePerProject();
    void returnAtTheFolderQuestionSavesNothing();
    void imagesThatStayInAWatchedFolderNotSetYet();
    void longTextsKeepTheDockWidth();
    void readingTheEarlierFilesIsShown();
    void newTurntableScriptsAreOffered();
    void liveViewFramesAreDecodedBesideTheWindow();
    void aLiveViewFrameBeyondItsBoundsIsDropped();

private:
    std::shared_ptr<FakePtpBus> m_bus;
    // The watched folder of the capture settings, unless a test names another.
    QTemporaryDir m_watched;
};

void TestCaptureDock::initTestCase()
{
    m_bus = installFakePtpBus(cameraList());
}

void TestCaptureDock::init()
{
    QSettings().clear();
    QSettings().setValue("General/turntable/dir", scriptsDir);
    QSettings().setValue("capture/pretriggerdelay", 0);
    QSettings().setValue("capture/posttriggerdelay", 0);
    QSettings().setValue("capture/watchedfolder", m_watched.path());
    m_bus->plug(QStringLiteral("usb:1-2"), std::make_shared<FakePtpDevice>());
}

void TestCaptureDock::cleanup()
{
    m_bus->unplug(QStringLiteral("usb:1-2"));
    cameraList()->refresh();
}

void TestCaptureDock::capturesTheWholeRow()
{
    CaptureRig rig;
    DockWidgetCapture &dock = *rig.dock;
    QVERIFY(!dock.startButton()->isEnabled());
    QCOMPARE(dock.view()->progressText(), QStringLiteral("0.0 %"));
    rig.loadTable(QStringLiteral("manual"));
    QVERIFY(dock.table() && dock.table()->isConnected());
    QCOMPARE(dock.tableConnectButton()->toolTip(), QStringLiteral("Disconnect Turntable"));
    QVERIFY(dock.tablePanelButton()->isEnabled());
    QCOMPARE(QSettings().value("turntable/currentscript").toString(), scriptsDir + QStringLiteral("/manual.qs"));
    // A table alone is not enough while the camera triggers and delivers.
    QVERIFY(!dock.startButton()->isEnabled());
    QCOMPARE(dock.cameraCombo(0)->count(), 1);
    rig.connectCamera();
    QCOMPARE(dock.cameraConnectButton(0)->toolTip(), QStringLiteral("Disconnect Camera"));
    QVERIFY(!dock.cameraCombo(0)->isEnabled());
    QVERIFY(dock.startButton()->isEnabled());
    QVERIFY(!dock.quickShootButton()->isVisible());

    // Paused at once: the first state change is held back.
    dock.startButton()->click();
    QVERIFY(!dock.startButton()->isEnabled());
    QVERIFY(dock.pauseButton()->isEnabled());
    dock.pauseButton()->click();
    QCOMPARE(dock.pauseButton()->toolTip(), QStringLiteral("Resume"));
    QVERIFY(dock.singleStepButton()->isEnabled());
    QTRY_COMPARE(dock.statusLabel()->text(), QStringLiteral("Paused"));
    QCOMPARE(rig.capturedFiles().size(), 0);

    // One image, one move, paused again.
    dock.singleStepButton()->click();
    QTRY_COMPARE(rig.capturedFiles().size(), 1);
    QTRY_COMPARE(dock.statusLabel()->text(), QStringLiteral("Paused"));
    QCOMPARE(rig.sequence()->downloadPosition().column, 1);
    QVERIFY(rig.controller->project()->image(1, 0, 0, 0)->isSelected());

    dock.pauseButton()->click();
    QCOMPARE(dock.pauseButton()->toolTip(), QStringLiteral("Pause"));
    QVERIFY(!dock.singleStepButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dock.statusLabel()->text(), QStringLiteral("Finished"), 60000);
    // The dock takes the next start one pass of the event loop after the label says so.
    QTRY_VERIFY(dock.startButton()->isEnabled());
    QCOMPARE(rig.capturedFiles().size(), 36);
    QCOMPARE(rig.controller->undoStack()->count(), 36);
    for (int column = 0; column < 36; ++column) {
        const QString file = rig.controller->project()->image(column, 0, 0, 0)->fileName();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0')));
        QVERIFY(QFileInfo(file).size() > 0);
    }
    QCOMPARE(dock.view()->progressText(), QStringLiteral("100.0 %"));
    QVERIFY(!dock.pauseButton()->isEnabled());
    QVERIFY(rig.errors.isEmpty());
    QVERIFY(rig.log.contains(QStringLiteral("State: Finished")));

    // A second run, aborted after its third image: the buttons come back, nothing more is taken.
    QObject::connect(rig.controller->undoStack(), &QUndoStack::indexChanged, &dock, [&dock](int index) {
        if (index == 39)
            dock.abortButton()->click();
    });
    dock.startButton()->click();
    QTRY_COMPARE(rig.controller->undoStack()->count(), 39);
    QCOMPARE(dock.statusLabel()->text(), QStringLiteral("Aborted"));
    QVERIFY(dock.startButton()->isEnabled());
    QVERIFY(!dock.pauseButton()->isEnabled());
    // Once the steps that were waiting have run and found the run over, nothing more is taken.
    QTRY_VERIFY(!rig.sequence()->hasStepWaiting());
    QCOMPARE(rig.controller->undoStack()->count(), 39);
}

void TestCaptureDock::startNeedsCameraAndTable_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("triggerMode");
    QTest::addColumn<QString>("message");
    // What the start hint says, as a message.
    QTest::newRow("no camera") << false << true << 0
                               << "Start needs a connected camera, or a trigger and an image source without one "
                                  "(capture settings: Turntable or Manual trigger, Watched Folder or Manual source).";
    QTest::newRow("no table") << true << false << 0 << "Start needs a turntable: choose one and connect it.";
    // The table triggers and the files come from a folder: no camera needed.
    QTest::newRow("table triggers, folder") << false << true << 1 << "";
}

void TestCaptureDock::startNeedsCameraAndTable()
{
    QFETCH(bool, camera);
    QFETCH(bool, table);
    QFETCH(int, triggerMode);
    QFETCH(QString, message);
    QSettings().setValue("capture/triggermode", triggerMode);
    QSettings().setValue("capture/downloadmode", triggerMode == 0 ? 0 : 1);
    CaptureRig rig;
    if (camera)
        rig.connectCamera();
    if (table)
        rig.loadTable(QStringLiteral("manual"));
    QCOMPARE(rig.dock->startButton()->isEnabled(), message.isEmpty());
    QString shown;
    if (!message.isEmpty())
        answerNextMessageBox(QMessageBox::Ok, &shown);
    // The button may be off; the slot checks for itself.
    rig.dock->doSequence();
    QCOMPARE(shown, message);
    // A connected camera keeps its resting sequence for the viewer's test shots.
    const bool started = rig.sequence() && rig.sequence()->currentState() != WzTurntableSequence::Unknown;
    QCOMPARE(started, message.isEmpty());
    if (started)
        rig.dock->abortButton()->click();
}

void TestCaptureDock::settingsReachTheSequence()
{
    QSettings settings;
    settings.setValue("capture/pretriggerdelay", 2.5);
    settings.setValue("capture/posttriggerdelay", 0.0004);
    settings.setValue("capture/interleavedownload", true);
    settings.setValue("capture/renamefiles", true);
    settings.setValue("capture/renamepattern", QStringLiteral("'shot' + column + '.jpg'"));
    CaptureRig rig(4, 1);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("manual"));

    // Files of the pattern are there: declining the question starts nothing.
    QFile existing(rig.captureDir.filePath(QStringLiteral("shot2.jpg")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QSignalSpy replaced(rig.controller->project().data(), &WzObjectProject::captureSequenceChanged);
    answerNextMessageBox(QMessageBox::No);
    rig.dock->startButton()->click();
    QCOMPARE(replaced.size(), 0);
    QCOMPARE(rig.sequence()->currentState(), WzTurntableSequence::Unknown);
    QVERIFY(rig.dock->startButton()->isEnabled());

    answerNextMessageBox(QMessageBox::Yes);
    rig.dock->startButton()->click();
    WzTurntableSequence *sequence = rig.sequence();
    QCOMPARE(sequence->currentState(), WzTurntableSequence::Start);
    QCOMPARE(sequence->preTriggerDelay(), 2500);
    QCOMPARE(sequence->postTriggerDelay(), 0);
    QVERIFY(sequence->interleaved());
    QVERIFY(sequence->renameFiles());
    QCOMPARE(sequence->renamePattern(), QStringLiteral("'shot' + column + '.jpg'"));
    QCOMPARE(QDir(sequence->captureFolder()).canonicalPath(), QDir(rig.captureDir.path()).canonicalPath());
    rig.dock->abortButton()->click();
}

void TestCaptureDock::rowAndStateChoice()
{
    CaptureRig single(3, 1);
    QVERIFY(single.dock->rowStateGroup()->isHidden());
    CaptureRig rows(3, 5);
    QVERIFY(!rows.dock->rowStateGroup()->isHidden());
    QCOMPARE(rows.dock->rowSpin()->maximum(), 5);
    rows.dock->rowSpin()->setValue(3);
    rows.connectCamera();
    rows.loadTable(QStringLiteral("manual"));
    rows.dock->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows.dock->statusLabel()->text(), QStringLiteral("Finished"), 30000);
    // One row of the grid, into the third row of the project.
    for (int column = 0; column < 3; ++column)
        QVERIFY(rows.controller->project()->image(column, 2, 0, 0)->fileName().endsWith(QStringLiteral(".JPG")));
    QCOMPARE(rows.controller->project()->image(0, 1, 0, 0)->fileName(), QStringLiteral("3"));
    QCOMPARE(rows.controller->undoStack()->count(), 3);
}

void TestCaptureDock::unpluggedCameraStopsTheCapture()
{
    QSettings().setValue("capture/pretriggerdelay", 60);
    CaptureRig rig(4, 1);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("manual"));
    rig.dock->startButton()->click();
    QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Move Pause"));
    m_bus->unplug(QStringLiteral("usb:1-2"));
    cameraList()->refresh();
    QCOMPARE(rig.dock->cameras(), QList<WzCameraControl *>{nullptr});
    // The capture stops at once, not when the pause ends, naming the camera.
    QTRY_VERIFY(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Aborted: The camera ")));
    QVERIFY2(rig.dock->statusLabel()->toolTip().endsWith(QStringLiteral(" went away: it is no longer found")),
             qPrintable(rig.dock->statusLabel()->toolTip()));
    QVERIFY(rig.dock->cameraConnectButton(0)->toolTip().contains(QStringLiteral("went away: it is no longer found")));
    QVERIFY(!rig.dock->startButton()->isEnabled());
}

void TestCaptureDock::networkCameraThatStopsEndsTheCapture_data()
{
    QTest::addColumn<bool>("hangs");
    QTest::addColumn<QString>("why");
    QTest::newRow("switched off") << false << QStringLiteral("Connection refused");
    QTest::newRow("takes the request and never answers")
        << true << QStringLiteral("it did not answer within 0.5 seconds");
}

// A Sony camera on the network that is switched off, or hangs, after ten shots: the capture stops
// at the next shot, naming the camera and why; the camera is shown disconnected and leaves the
// list, so that nothing asks it any more, and Start wants a camera again.
void TestCaptureDock::networkCameraThatStopsEndsTheCapture()
{
    QFETCH(bool, hangs);
    QFETCH(QString, why);
    FakeSonyCamera fake;
    fake.picture = noisyJpeg(1);
    cameraList()->setBackend(WzCameraList::NetworkBackend,
                             std::make_unique<WzSonyDiscovery>(QHostAddress::LocalHost, fake.udpPort(), 0));
    cameraList()->refresh();
    CaptureRig rig(20, 1);
    QComboBox *combo = rig.dock->cameraCombo(0);
    const QString sony = QStringLiteral("ILCE-FAKE (Sony)");
    QTRY_VERIFY(combo->findText(sony) >= 0);
    combo->setCurrentIndex(combo->findText(sony));
    rig.dock->cameraConnectButton(0)->click();
    QPointer<WzCameraControl> camera = rig.dock->cameras().first();
    QVERIFY(camera && camera->typeName() == QLatin1String("Sony"));
    rig.loadTable(QStringLiteral("manual"));
    QObject::connect(rig.controller->undoStack(), &QUndoStack::indexChanged, &fake, [&fake, &camera, hangs](int index) {
        if (index != 10)
            return;
        if (!hangs) {
            fake.stop();
            return;
        }
        fake.silentMethods = {QStringLiteral("setPostviewImageSize"), QStringLiteral("actTakePicture")};
        qobject_cast<WzSonyCameraControl *>(camera.data())->setRequestTimeoutMs(500);
    });
    rig.dock->startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Aborted:")), 30000);
    const QString reason = rig.dock->statusLabel()->toolTip();
    QCOMPARE(reason, QStringLiteral("The camera ILCE-FAKE (Sony) went away: %1").arg(why));
    QCOMPARE(rig.controller->undoStack()->count(), 10);
    QCOMPARE(rig.dock->cameras(), QList<WzCameraControl *>{nullptr});
    QVERIFY2(rig.dock->cameraConnectButton(0)->toolTip().contains(QStringLiteral("went away: %1").arg(why)),
             qPrintable(rig.dock->cameraConnectButton(0)->toolTip()));
    QVERIFY(!rig.dock->startButton()->isEnabled());
    QTRY_VERIFY(!camera);
    // A camera that still answers searches is found anew, as another camera.
    if (!hangs)
        QCOMPARE(combo->findText(sony), -1);
    auto *message = rig.dock->findChild<QMessageBox *>(QStringLiteral("captureStoppedMessage"));
    QVERIFY(message && message->text().contains(reason));
    cameraList()->setBackend(WzCameraList::NetworkBackend, nullptr);
}

// A Sony camera of a long name that answers the shutter with an error of 4 MB: the capture stops
// and says why in the dock, its tool tip and a message, each showing the start of the reason
// within bounds, the message whole on the screen, rather than laying out megabytes on the
// window's thread.
void TestCaptureDock::longErrorOfANetworkCameraIsShownInPart()
{
    FakeSonyCamera fake;
    fake.picture = noisyJpeg(1);
    fake.friendlyName = QStringLiteral("ILCE-") + QString(200000, QLatin1Char('N'));
    const QByteArray error = QByteArray("the shutter jammed ").repeated(220000);
    cameraList()->setBackend(WzCameraList::NetworkBackend,
                             std::make_unique<WzSonyDiscovery>(QHostAddress::LocalHost, fake.udpPort(), 0));
    cameraList()->refresh();
    CaptureRig rig(20, 1);
    rig.dock->show();
    QComboBox *combo = rig.dock->cameraCombo(0);
    const QString sony = fake.friendlyName + QStringLiteral(" (Sony)");
    QTRY_VERIFY(combo->findText(sony) >= 0);
    combo->setCurrentIndex(combo->findText(sony));
    rig.dock->cameraConnectButton(0)->click();
    QVERIFY(!rig.dock->cameras().isEmpty() && rig.dock->cameras().first());
    rig.loadTable(QStringLiteral("manual"));
    QObject::connect(rig.controller->undoStack(), &QUndoStack::indexChanged, &fake, [&fake, &error](int index) {
        if (index != 3)
            return;
        fake.failingMethods = {QStringLiteral("actTakePicture")};
        fake.failureBodies.insert(QStringLiteral("actTakePicture"), error);
    });
    rig.dock->startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Aborted:")), 30000);
    // What the user reads: the start of the reason, the camera's name first, within bounds.
    auto *message = rig.dock->findChild<QMessageBox *>(QStringLiteral("captureStoppedMessage"));
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    QLabel *status = rig.dock->statusLabel();
    QTRY_VERIFY(status->text().size() < 30000);
    const QString statusTip = status->toolTip();
    const QString messageText = message->text();
    for (const QString &shown : {status->text(), statusTip, messageText}) {
        QVERIFY2(shown.size() < 30000, qPrintable(QString::number(shown.size())));
        QVERIFY2(shown.contains(QStringLiteral("ILCE-NNNN")), qPrintable(shown.left(200)));
    }
    const QRect screen = message->screen()->availableGeometry();
    // Whole on the screen: as wide as it at most (on a small screen Qt makes a box of long words as
    // wide as the screen, its frame beyond) and as tall with its title bar.
    QVERIFY2(message->width() <= screen.width() && message->frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(message->width())
                            .arg(message->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    message->close();
    // The dock's status asks for the lines of what it shows, not of the whole reason: a label
    // millions of pixels tall held the window at every paint.
    QVERIFY2(status->minimumHeight() <= screen.height() && status->height() <= screen.height(),
             qPrintable(QString::number(status->height())));
    // Switched off, the camera goes from the list, as any camera that goes away: the tests after
    // this one find none of it.
    fake.stop();
    QTRY_COMPARE(combo->findText(sony), -1);
    cameraList()->setBackend(WzCameraList::NetworkBackend, nullptr);
}

void TestCaptureDock::turntableWhoseLineHangsUpEndsTheCapture_data()
{
    QTest::addColumn<bool>("moving");
    QTest::newRow("while the table waits") << false;
    QTest::newRow("as the table moves") << true;
}

// An XY imager on a serial line through socat, whose far end closes during a capture: the capture
// stops, naming the table and why, the table is shown disconnected, and the hung-up line is no
// longer open in this process (whose event loop would otherwise poll it without end).
void TestCaptureDock::turntableWhoseLineHangsUpEndsTheCapture()
{
    QFETCH(bool, moving);
    XyImagerController controller;
    QVERIFY2(controller.start(FakeSerialController::Line::ThroughSocat), "no socat line for the controller");
    const WidenedReplyWindows widenedReplyWindows;
    WzSerialPortList::replaceAvailablePorts(QStringList{controller.portName()});
    QSettings().setValue("turntable/settings/xyimager/port", controller.portName());
    QSettings().setValue("capture/pretriggerdelay", moving ? 0 : 600);
    CaptureRig rig(12, 1);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("xyimager"));
    QVERIFY(rig.dock->table()->isConnected());
    const QString line = QFileInfo(controller.portName()).canonicalFilePath();
    QVERIFY(openFiles().contains(line));
    if (moving) {
        QObject::connect(rig.controller->undoStack(), &QUndoStack::indexChanged, rig.dock.get(),
                         [&controller](int index) {
                             if (index == 3)
                                 controller.hangUp();
                         });
    }
    rig.dock->startButton()->click();
    if (!moving) {
        QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Move Pause"));
        controller.hangUp();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Aborted:")), 30000);
    const QString reason = rig.dock->statusLabel()->toolTip();
    const QString lost =
        QStringLiteral("The turntable XY-Imager lost its port %1: the line hung up").arg(controller.portName());
    QVERIFY2(reason.endsWith(lost), qPrintable(reason));
    // Said once in the log.
    QCOMPARE(rig.errors.count(lost), 1);
    QVERIFY(!rig.dock->table()->isConnected());
    QTRY_VERIFY2(rig.dock->tableConnectButton()->toolTip().contains(QLatin1String("lost its port")),
                 qPrintable(rig.dock->tableConnectButton()->toolTip()));
    QTRY_VERIFY(!openFiles().contains(line));
    QVERIFY(rig.dock->startButton()->isEnabled() == false);
    WzSerialPortList::replaceAvailablePorts(std::nullopt);
}

// A turntable script that takes memory without end is stopped while it loads: it is not loaded,
// and the button says why.
void TestCaptureDock::stoppedTurntableScriptIsNotLoaded()
{
    QTemporaryDir scripts;
    writeWholeFile(scripts.filePath(QStringLiteral("hog.qs")),
                   "// Title: Hog\nfunction exIsConnected() { return true; }\n"
                   "var kept = [];\nfor (;;)\n    kept.push(new ArrayBuffer(1 << 20));\n");
    QSettings().setValue("General/turntable/dir", scripts.path());
    WzScriptRuntime &runtime = WzScriptRuntime::instance();
    const qint64 limit = runtime.memoryLimitBytes();
    runtime.setMemoryLimitBytes(qint64(32) << 20);
    CaptureRig rig(3, 1);
    QCOMPARE(rig.dock->scriptCombo()->currentText(), QStringLiteral("Hog"));
    rig.dock->tableConnectButton()->click();
    runtime.setMemoryLimitBytes(limit);
    QVERIFY(!rig.dock->table());
    const QString tip = rig.dock->tableConnectButton()->toolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("Loading failed: The turntable script Hog took more than 32 MB of memory")),
             qPrintable(tip));
    QVERIFY(!rig.dock->tablePanelButton()->isEnabled());
    QVERIFY(rig.dock->scriptCombo()->isEnabled());
    QVERIFY(!rig.dock->startButton()->isEnabled());
}

// A camera that cannot be opened is not shown as connected: its button and a message say why, and
// the next click tries again.
void TestCaptureDock::failedConnectionShowsOnTheButton()
{
    CaptureRig rig;
    m_bus->openFailure = QStringLiteral("no permission");
    {
        ModalAnswerer answerer;
        rig.connectCamera();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().contains(QLatin1String("no permission")));
    }
    m_bus->openFailure.clear();
    QCOMPARE(rig.dock->cameras(), QList<WzCameraControl *>{nullptr});
    QVERIFY(rig.dock->cameraConnectButton(0)->toolTip().contains(QLatin1String("no permission")));
    QVERIFY(rig.errors.join(u'|').contains(QLatin1String("no permission")));
    QVERIFY(rig.dock->cameraCombo(0)->isEnabled());

    rig.dock->cameraConnectButton(0)->click();
    QVERIFY(rig.dock->cameras().first());
    QCOMPARE(rig.dock->cameraConnectButton(0)->toolTip(), QStringLiteral("Disconnect Camera"));
}

void TestCaptureDock::multirowTableVisitsEveryCell()
{
    XyImagerController controller;
    QVERIFY2(controller.start(), "no pseudo-terminal for the controller");
    const WidenedReplyWindows widenedReplyWindows;
    WzSerialPortList::replaceAvailablePorts(QStringList{controller.portName()});
    QSettings().setValue("turntable/settings/xyimager/port", controller.portName());
    // Four columns: the driver lets each move settle for two seconds, and two turns of four show
    // the order of rows as well as two of twelve.
    constexpr int columns = 4;
    constexpr int stepsPerCell = 9000 / columns;
    CaptureRig rig(columns, 2);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("xyimager"));
    QVERIFY(rig.dock->table()->isMultirow());
    controller.takeTranscript();
    rig.dock->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dock->statusLabel()->text(), QStringLiteral("Finished"), 60000);
    WzSerialPortList::replaceAvailablePorts(std::nullopt);

    // The table goes forward a quarter of a turn per cell; the boom goes to the second row after
    // the first turn and back to the first after the last.
    QStringList expected{QStringLiteral("WD D93=100")};
    for (int row = 0; row < 2; ++row) {
        for (int column = 1; column < columns; ++column)
            expected.append(QStringLiteral("WD D92=%1").arg(column * stepsPerCell));
        expected.append(QStringLiteral("WD D93=%1").arg(row == 0 ? 400 : 100));
        expected.append(QStringLiteral("WD D92=9000"));
    }
    QStringList targets;
    for (const QString &command : controller.takeTranscript()) {
        if (command.startsWith(QLatin1String("WD D92=")) || command.startsWith(QLatin1String("WD D93=")))
            targets.append(command);
    }
    QCOMPARE(targets, expected);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < columns; ++column)
            QVERIFY(rig.controller->project()->image(column, row, 0, 0)->fileName().endsWith(QStringLiteral(".JPG")));
    }
    QCOMPARE(rig.controller->undoStack()->count(), 2 * columns);
    QVERIFY(rig.errors.isEmpty());
}

using Colours = QList<QColor>;

void TestCaptureDock::positionView_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("progress");
    // Dots 0, 17, 18 and 19 of the one ring.
    QTest::addColumn<Colours>("dots");
    const QColor done(115, 179, 51);
    const QColor current(235, 89, 0);
    const QColor pending(128, 128, 128);
    const QColor all(0, 255, 0);
    QTest::newRow("before any start") << -1 << 0 << "0.0 %" << Colours{current, pending, pending, pending};
    QTest::newRow("half way") << 18 << 0 << "50.0 %" << Colours{done, done, current, pending};
    // After the last cell the position has wrapped to the next state: the download counts the
    // whole grid, the table (placed there as well) none of it.
    QTest::newRow("past the end") << 0 << 1 << "48.6 %" << Colours{all, all, all, all};
}

void TestCaptureDock::positionView()
{
    QFETCH(int, column);
    QFETCH(int, state);
    QFETCH(QString, progress);
    QFETCH(Colours, dots);
    CaptureRig rig(36, 1);
    rig.loadTable(QStringLiteral("manual"));
    if (column >= 0) {
        auto *sequence = new WzTurntableSequence(rig.controller, {}, rig.dock->table());
        sequence->setPreTriggerDelay(60000);
        rig.controller->project()->setCaptureSequence(sequence);
        sequence->reshoot(column, 0, state);
    }
    WzTurnTableView2 *view = rig.dock->view();
    QCOMPARE(view->progressText(), progress);
    const QImage picture = view->grab().toImage();
    const int shown[] = {0, 17, 18, 19};
    for (int i = 0; i < 4; ++i) {
        const QPointF centre = view->dotCentre(0, shown[i], 1, 36);
        QCOMPARE(picture.pixelColor(int(centre.x()), int(centre.y())), dots.at(i));
    }
}

// The dock in the middle of a capture, paused after ten images; saved when RTV_SCREENSHOT_DIR
// names a folder (run on a real X server to see what a user sees).
void TestCaptureDock::screenshot()
{
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("RTV_SCREENSHOT_DIR names no folder");
    CaptureRig rig(36, 2);
    rig.dock->resize(380, 720);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("manual"));
    QObject::connect(rig.controller->undoStack(), &QUndoStack::indexChanged, rig.dock.get(), [&rig](int index) {
        if (index == 10)
            rig.dock->pauseButton()->click();
    });
    rig.dock->startButton()->click();
    QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Paused"));
    QVERIFY(QTest::qWaitForWindowExposed(rig.dock.get()));
    QCoreApplication::processEvents();
    QVERIFY(rig.dock->grab().save(folder + QStringLiteral("/capture-dock.png")));
}

// The capture settings panel changes the trigger and the image source: Start follows at once,
// and says why it cannot start while it cannot.
void TestCaptureDock::startFollowsTheSettings()
{
    CaptureRig rig(3, 1);
    CapturePropertiesWidget settings(rig.controller);
    rig.loadTable(QStringLiteral("manual"));
    QVERIFY(!rig.dock->startButton()->isEnabled());
    QVERIFY(rig.dock->startHint()->isVisibleTo(rig.dock.get()));
    QVERIFY(rig.dock->startHint()->text().contains(QStringLiteral("connected camera")));

    settings.triggerMode->setCurrentIndex(WzTurntableSequence::TriggerByHand);
    QVERIFY(!rig.dock->startButton()->isEnabled());
    settings.imageSource->setCurrentIndex(WzTurntableSequence::DownloadFromFolder);
    QVERIFY(rig.dock->startButton()->isEnabled());
    QVERIFY(!rig.dock->startHint()->isVisibleTo(rig.dock.get()));

    // Without a table it is the table that is missing.
    rig.dock->tableConnectButton()->click();
    QVERIFY(!rig.dock->startButton()->isEnabled());
    QVERIFY(rig.dock->startHint()->text().contains(QStringLiteral("turntable")));
}

void TestCaptureDock::noCameraFound()
{
    m_bus->unplug(QStringLiteral("usb:1-2"));
    cameraList()->refresh();
    CaptureRig rig(3, 1);
    QComboBox *combo = rig.dock->cameraCombo(0);
    QCOMPARE(combo->count(), 0);
    QCOMPARE(combo->placeholderText(), QStringLiteral("No camera found"));
    QVERIFY(rig.dock->cameraHint()->isVisibleTo(rig.dock.get()));
    QVERIFY(rig.dock->cameraHint()->text().contains(QStringLiteral("mounted")));
    QVERIFY(rig.dock->cameraHint()->text().contains(QStringLiteral("permission")));
    QVERIFY(!rig.dock->cameraConnectButton(0)->isEnabled());
    QVERIFY(!rig.dock->cameraPanelButton(0)->isEnabled());

    // Plugged in: the camera is offered and the hint goes.
    m_bus->plug(QStringLiteral("usb:1-2"), std::make_shared<FakePtpDevice>());
    cameraList()->refresh();
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!rig.dock->cameraHint()->isVisibleTo(rig.dock.get()));
    QVERIFY(rig.dock->cameraConnectButton(0)->isEnabled());
}

namespace {

// How far a button's picture stands out from its face, in the dark look: the mean difference in
// grey of the pixels under its icon from the face beside it.
double iconProminence(QPushButton *button)
{
    QPalette dark = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(45, 45, 45));
        dark.setColor(group, QPalette::Button, QColor(53, 53, 53));
    }
    button->setPalette(dark);
    const QImage face = button->grab().toImage();
    const QRect icon(QPoint(0, 0), button->iconSize());
    const QRect area = icon.translated(face.rect().center() - icon.center());
    const int background = qGray(face.pixel(face.width() / 2, 4));
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += std::abs(qGray(face.pixel(x, y)) - background);
    }
    return sum / (area.width() * area.height());
}

} // namespace

// A disabled device button looks disabled, whatever the tones of its picture: the turntable's
// white picture as much as the camera's grey one.
void TestCaptureDock::disabledDeviceButtonsLookDisabled()
{
    CaptureRig rig;
    for (QPushButton *button : {rig.dock->tablePanelButton(), rig.dock->cameraPanelButton(0)}) {
        QVERIFY(!button->isEnabled());
        const double disabled = iconProminence(button);
        button->setEnabled(true);
        const double enabled = iconProminence(button);
        QVERIFY2(disabled < 0.6 * enabled,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(button->toolTip()).arg(disabled).arg(enabled)));
    }
}

void TestCaptureDock::turntablesByTitle()
{
    {
        CaptureRig rig(3, 1);
        QComboBox *combo = rig.dock->scriptCombo();
        QStringList titles;
        for (int i = 0; i < combo->count(); ++i)
            titles.append(combo->itemText(i));
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Manual turntable"), QStringLiteral("Kaidan"), QStringLiteral("Mecha"),
                              QStringLiteral("MIOPS Capsule"), QStringLiteral("Panotable"),
                              QStringLiteral("Rodeon (direct)"), QStringLiteral("Stage On Air"),
                              QStringLiteral("TopShow 3D"), QStringLiteral("XY-Imager")}));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentData().toString(), scriptsDir + QStringLiteral("/manual.qs"));
    }
    // The last table the user loaded stays the choice.
    QSettings().setValue("turntable/currentscript", scriptsDir + QStringLiteral("/kaidan.qs"));
    CaptureRig rig(3, 1);
    QCOMPARE(rig.dock->scriptCombo()->currentText(), QStringLiteral("Kaidan"));
}

// A user without a supported camera: a saved project, the manual table and images copied into a
// watched folder. The images go beside the project; a name that is taken stops the run, visibly.
void TestCaptureDock::watchedFolderCaptureBesideTheProject()
{
    QTemporaryDir watched;
    QSettings settings;
    useWatchedFolder(watched.path());
    CaptureRig rig(3, 1);
    const WzObjectProjectSPtr project = rig.controller->project();
    project->config()->setBasePath(QString());
    const QString projectFolder = rig.captureDir.filePath(QStringLiteral("demo"));
    QVERIFY(QDir().mkpath(projectFolder));
    project->setFileName(projectFolder + QStringLiteral("/demo.rtvx"));
    rig.loadTable(QStringLiteral("manual"));
    QVERIFY(rig.dock->startButton()->isEnabled());
    rig.dock->startButton()->click();
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'));
        QImage(8, 6, QImage::Format_RGB32).save(watched.filePath(name));
        // A file counts once it has stood unchanged for a check of the folder (about a second).
        QTRY_COMPARE_WITH_TIMEOUT(project->image(column, 0, 0, 0)->fileName(), QDir(projectFolder).filePath(name),
                                  15000);
    }
    QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Finished"));
    // The dock takes the next start one pass of the event loop after the label says so.
    QTRY_VERIFY(rig.dock->startButton()->isEnabled());
    QCOMPARE(
        QDir(projectFolder).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0003.JPG")}));
    QCOMPARE(QDir(watched.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // Named by the pattern, whose file another program writes after the start: the run stops
    // and says so in the dock and in a message.
    settings.setValue("capture/renamefiles", true);
    settings.setValue("capture/renamepattern", QStringLiteral("'shot' + column + '.jpg'"));
    rig.dock->startButton()->click();
    QFile intruder(QDir(projectFolder).filePath(QStringLiteral("shot0.jpg")));
    QVERIFY(intruder.open(QIODevice::WriteOnly));
    intruder.write("another program's file");
    intruder.close();
    QImage(8, 6, QImage::Format_RGB32).save(watched.filePath(QStringLiteral("IMG_0004.JPG")));
    QTRY_VERIFY2_WITH_TIMEOUT(
        rig.dock->statusLabel()->text().startsWith(QStringLiteral("Aborted: The file")),
        qPrintable(rig.dock->statusLabel()->text() + u'|' + rig.log.join(u'|') + u'|' + rig.errors.join(u'|')), 15000);
    auto *message = rig.dock->findChild<QMessageBox *>(QStringLiteral("captureStoppedMessage"));
    QVERIFY(message && message->isVisible());
    QVERIFY(message->text().contains(intruder.fileName()));
    // Over the capture log, which stays on top of the window; the stop told once.
    QVERIFY(message->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(message->text().count(QStringLiteral("capture stopped"), Qt::CaseInsensitive), 1);
    QVERIFY(intruder.open(QIODevice::ReadOnly));
    QCOMPARE(intruder.readAll(), QByteArray("another program's file"));
    QCOMPARE(project->image(0, 0, 0, 0)->fileName(), QDir(projectFolder).filePath(QStringLiteral("IMG_0001.JPG")));
    QVERIFY(rig.dock->startButton()->isEnabled());
}

// A 12-shot spin with the manual table and a watched folder that tethering tools write in every
// way they do: slowly and held open, under a temporary name renamed into place, closed and
// appended to later, deleted while written, hidden, with a sidecar and a raw file beside the JPEG,
// two at once, and one more than there are cells. Every cell gets its whole image, the log says
// what became of each file, the run ends, and nothing is written into the watched folder.
void TestCaptureDock::watchedFolderDeliveriesFillEveryCell()
{
    QTemporaryDir watchDir;
    const QDir watched(watchDir.path());
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", WzTurntableSequence::CopyToCaptureFolder);
    settings.setValue("capture/watchedfolder", watchDir.path());
    settings.setValue("capture/showdebuglog", true);
    CaptureRig rig(12, 1);
    const WzObjectProjectSPtr project = rig.controller->project();
    rig.loadTable(QStringLiteral("manual"));
    rig.dock->startButton()->click();
    WzTurntableSequence *sequence = rig.sequence();
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    const auto logged = [&rig](const QString &line) { return rig.log.contains(line); };
    const auto cellFile = [&project](int column) { return project->image(column, 0, 0, 0)->fileName(); };
    QStringList shots;
    const auto shot = [&](const QString &name) {
        shots << name;
        return noisyJpeg(int(shots.size()));
    };

    // Slowly, held open: not taken while its writer has it open.
    {
        const QByteArray bytes = shot(QStringLiteral("IMG_0001.JPG"));
        QFile file(watched.filePath(QStringLiteral("IMG_0001.JPG")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
        QVERIFY(file.flush());
        QTRY_VERIFY(logged(QStringLiteral("Waiting for '%1': it is open for writing").arg(file.fileName())));
        QCOMPARE(cellFile(0), QStringLiteral("0"));
        file.write(bytes.mid(bytes.size() / 2));
    }
    QTRY_COMPARE(cellFile(0), rig.captureDir.filePath(QStringLiteral("IMG_0001.JPG")));

    // Under temporary names, renamed into place once whole.
    for (const QString &temporary : {QStringLiteral("IMG_0002.JPG.part"), QStringLiteral("IMG_0003.tmp")}) {
        const QString name = QStringLiteral("IMG_000%1.JPG").arg(shots.size() + 1);
        writeWholeFile(watched.filePath(temporary), shot(name));
        QTRY_VERIFY(
            logged(QStringLiteral("Ignored '%1': a hidden or temporary file").arg(watched.filePath(temporary))));
        QVERIFY(QFile::rename(watched.filePath(temporary), watched.filePath(name)));
        QTRY_COMPARE(cellFile(int(shots.size()) - 1), rig.captureDir.filePath(name));
    }

    // Closed with the first part, the rest appended later.
    {
        const QByteArray bytes = shot(QStringLiteral("IMG_0004.JPG"));
        const QString path = watched.filePath(QStringLiteral("IMG_0004.JPG"));
        writeWholeFile(path, bytes.left(bytes.size() * 5 / 8));
        QTRY_VERIFY(logged(QStringLiteral("Waiting for the rest of a shot: The file is incomplete: it ends before its "
                                          "image data does (%1)")
                               .arg(path)));
        QCOMPARE(cellFile(3), QStringLiteral("3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(bytes.mid(bytes.size() * 5 / 8));
    }
    QTRY_COMPARE(cellFile(3), rig.captureDir.filePath(QStringLiteral("IMG_0004.JPG")));

    // Deleted by its writer before it was done, and a hidden file: neither is a shot.
    {
        QFile file(watched.filePath(QStringLiteral("IMG_0099.JPG")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(noisyJpeg(99));
        QVERIFY(file.flush());
        QTRY_VERIFY(logged(QStringLiteral("Waiting for '%1': it is open for writing").arg(file.fileName())));
        QVERIFY(file.remove());
        QTRY_VERIFY(logged(QStringLiteral("Ignored '%1': it went away before it was complete").arg(file.fileName())));
    }
    writeWholeFile(watched.filePath(QStringLiteral(".IMG_0098.JPG")), noisyJpeg(98));
    QTRY_VERIFY(logged(QStringLiteral("Ignored '%1': a hidden or temporary file")
                           .arg(watched.filePath(QStringLiteral(".IMG_0098.JPG")))));

    // A RAW+JPEG pair with its sidecar: the JPEG takes one cell.
    writeWholeFile(watched.filePath(QStringLiteral("DSC_0005.NEF")),
                   QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(5000, '\x33'));
    writeWholeFile(watched.filePath(QStringLiteral("DSC_0005.xmp")), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    writeWholeFile(watched.filePath(QStringLiteral("DSC_0005.JPG")), shot(QStringLiteral("DSC_0005.JPG")));
    QTRY_COMPARE(cellFile(4), rig.captureDir.filePath(QStringLiteral("DSC_0005.JPG")));
    QVERIFY(logged(
        QStringLiteral("Skipped '%1': not an image file").arg(watched.filePath(QStringLiteral("DSC_0005.NEF")))));
    QVERIFY(logged(
        QStringLiteral("Skipped '%1': not an image file").arg(watched.filePath(QStringLiteral("DSC_0005.xmp")))));

    // Random bytes under an image's name: skipped at once, never waited for.
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0097.JPG")), QByteArray(20000, '\x5a'));
    QTRY_VERIFY(logged(
        QStringLiteral("Skipped '%1': not an image file").arg(watched.filePath(QStringLiteral("IMG_0097.JPG")))));

    // Two at once, then the rest one by one, and one more than there are cells.
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0006.JPG")), shot(QStringLiteral("IMG_0006.JPG")));
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0007.JPG")), shot(QStringLiteral("IMG_0007.JPG")));
    QTRY_COMPARE(cellFile(6), rig.captureDir.filePath(QStringLiteral("IMG_0007.JPG")));
    while (shots.size() < 12) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(shots.size() + 1, 4, 10, QLatin1Char('0'));
        writeWholeFile(watched.filePath(name), shot(name));
        QTRY_COMPARE(cellFile(int(shots.size()) - 1), rig.captureDir.filePath(name));
    }
    QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Finished"));
    QTRY_VERIFY(rig.dock->startButton()->isEnabled());
    QCOMPARE(rig.dock->view()->progressText(), QStringLiteral("100.0 %"));
    // The finished run takes no more files: a late whole file and one that never becomes whole
    // are named in the log as not filed, and leave it finished.
    QVERIFY(!sequence->takesFiles());
    const QByteArray late = noisyJpeg(13);
    sequence->setIncompleteFileTimeout(quickFileCheckMs);
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0013.JPG")), late);
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0014.JPG")), late.left(late.size() / 2));
    for (const QString &name : {QStringLiteral("IMG_0013.JPG"), QStringLiteral("IMG_0014.JPG")})
        QTRY_VERIFY(logged(QStringLiteral("Not filed: '%1': the run has finished").arg(watched.filePath(name))));
    QCOMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Finished"));
    QCOMPARE(rig.dock->view()->progressText(), QStringLiteral("100.0 %"));
    QVERIFY(!rig.dock->findChild<QMessageBox *>(QStringLiteral("captureStoppedMessage")));

    // Every cell holds the whole image it was given, named in the log with where it went.
    for (int column = 0; column < 12; ++column) {
        const QString source = watched.filePath(shots.at(column));
        const QString target = rig.captureDir.filePath(shots.at(column));
        QCOMPARE(cellFile(column), target);
        QCOMPARE(fileBytes(target), noisyJpeg(column + 1));
        // Counted from 1, as in the viewer.
        QVERIFY2(logged(QStringLiteral("Filed (%1/1) '%2' as '%3'").arg(column + 1).arg(source, target)),
                 qPrintable(rig.log.join(u'\n')));
    }
    QCOMPARE(rig.controller->undoStack()->count(), 12);
    QCOMPARE(rig.errors, QStringList());
    // The watched folder holds what the tools left there, and nothing else.
    QStringList left = shots;
    left << QStringLiteral(".IMG_0098.JPG") << QStringLiteral("DSC_0005.NEF") << QStringLiteral("DSC_0005.xmp")
         << QStringLiteral("IMG_0097.JPG") << QStringLiteral("IMG_0013.JPG") << QStringLiteral("IMG_0014.JPG");
    left.sort();
    QCOMPARE(watched.entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    rig.dock->abortButton()->click();
}

// Only the cells of the row being captured decide whether the overwrite question comes: a
// second row can be captured whatever the first row's files are.
void TestCaptureDock::overwriteQuestionAsksOnlyAboutTheCapturedCells()
{
    QSettings().setValue("capture/renamefiles", true);
    QSettings().setValue(QStringLiteral("capture/renamepattern"),
                         QStringLiteral("'shot_' + row + '_' + column + '.jpg'"));
    CaptureRig rig(3, 2);
    rig.connectCamera();
    rig.loadTable(QStringLiteral("manual"));
    for (int column = 0; column < 3; ++column)
        writeWholeFile(rig.captureDir.filePath(QStringLiteral("shot_0_%1.jpg").arg(column)), "first row");
    rig.dock->rowSpin()->setValue(2);
    {
        ModalAnswerer answerer(QMessageBox::No);
        rig.dock->startButton()->click();
        QCOMPARE(answerer.texts, QStringList());
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.dock->statusLabel()->text(), QStringLiteral("Finished"), 30000);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(rig.controller->project()->image(column, 1, 0, 0)->fileName(),
                 rig.captureDir.filePath(QStringLiteral("shot_1_%1.jpg").arg(column)));
        QCOMPARE(fileBytes(rig.captureDir.filePath(QStringLiteral("shot_0_%1.jpg").arg(column))),
                 QByteArray("first row"));
    }
    QTRY_VERIFY(rig.dock->startButton()->isEnabled());

    // The first row's files are there: capturing that row asks, and Return, which takes the
    // default, starts nothing.
    rig.dock->rowSpin()->setValue(1);
    ModalAnswerer answerer(ModalAnswerer::pressReturn);
    rig.dock->startButton()->click();
    QCOMPARE(answerer.texts,
             QStringList{QStringLiteral("There are images in the folder %1 matching the capture pattern that will get "
                                        "overwritten.\nDo you want to continue?")
                             .arg(QDir::toNativeSeparators(rig.captureDir.path()))});
    QVERIFY(!rig.dock->pauseButton()->isEnabled());
    QVERIFY(rig.dock->startButton()->isEnabled());
    QCOMPARE(rig.controller->undoStack()->count(), 3);
}

// Files of a watched folder that is the capture folder are used where they are: the pattern's
// names overwrite nothing, and Start does not say they would.
void TestCaptureDock::watchedCaptureFolderAsksNothingAboutOverwriting()
{
    CaptureRig rig(3, 1);
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", WzTurntableSequence::CopyToCaptureFolder);
    settings.setValue("capture/watchedfolder", rig.captureDir.path());
    settings.setValue("capture/renamefiles", true);
    settings.setValue("capture/renamepattern", QStringLiteral("'shot_' + column + '.jpg'"));
    writeWholeFile(rig.captureDir.filePath(QStringLiteral("shot_0.jpg")), noisyJpeg(1));
    rig.loadTable(QStringLiteral("manual"));
    ModalAnswerer answerer(QMessageBox::No);
    rig.dock->startButton()->click();
    QCOMPARE(answerer.texts, QStringList());
    QVERIFY(rig.sequence());
    QTRY_VERIFY(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Download Image")));
    rig.dock->abortButton()->click();
}

// An unsaved project asks where its images go once: the folder chosen is the project's from then on.
void TestCaptureDock::captureFolderIsAskedOncePerProject()
{
    QTemporaryDir chosen;
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", WzTurntableSequence::CopyToCaptureFolder);
    CaptureRig rig(3, 1);
    rig.controller->project()->config()->setBasePath(QString());
    rig.loadTable(QStringLiteral("manual"));
    CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), chosen.path());
    for (int start = 0; start < 2; ++start) {
        rig.dock->startButton()->click();
        QTRY_VERIFY(rig.dock->statusLabel()->text().startsWith(QStringLiteral("Download Image")));
        QCOMPARE(rig.sequence()->captureFolder(), chosen.path());
        rig.dock->abortButton()->click();
    }
    QCOMPARE(answers.questions.size(), 1);
}

namespace {

// A Save dialog answered as a user who presses Return: the suggested name is taken.
class ReturnSavesHost : public WzProjectHost
{
public:
    QString saveFileName(QWidget *, const QString &, const QString &suggestion, const QString &) override
    {
        asked << suggestion;
        return suggestion;
    }
    QStringList asked;
};

} // namespace

// Return at the question about an unsaved project takes no choice: nothing is saved (which would
// put the project and its captures beside the photographs the Save dialog suggests), and no capture
// starts.
void TestCaptureDock::returnAtTheFolderQuestionSavesNothing()
{
    useWatchedFolderWithoutCamera();
    CaptureRig rig(3, 1);
    rig.controller->project()->config()->setBasePath(QString());
    rig.loadTable(QStringLiteral("manual"));
    auto host = std::make_unique<ReturnSavesHost>();
    ReturnSavesHost *saves = host.get();
    WzProjectHost::install(std::move(host));
    {
        ModalAnswerer answerer(ModalAnswerer::pressReturn);
        rig.dock->startButton()->click();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().startsWith(QStringLiteral("The project has not been saved yet")));
        QCOMPARE(answerer.dialogs, 0);
    }
    const QStringList asked = saves->asked;
    WzProjectHost::install(nullptr);
    QCOMPARE(asked, QStringList());
    QVERIFY(rig.controller->project()->fileName().isEmpty());
    QVERIFY(!rig.dock->pauseButton()->isEnabled());
    QVERIFY(rig.dock->startButton()->isEnabled());
}

// Images used where they are in the watched folder: with no watched folder set yet, the dock says
// so where the folder would be named.
void TestCaptureDock::imagesThatStayInAWatchedFolderNotSetYet()
{
    QSettings settings;
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", WzTurntableSequence::UseInPlace);
    settings.remove("capture/watchedfolder");
    CaptureRig rig(3, 1);
    QCOMPARE(rig.dock->targetCaption()->text(),
             QStringLiteral("Images stay in the watched folder, which is not set yet."));
    QVERIFY(!rig.dock->targetFolder()->isVisibleTo(rig.dock.get()));
    settings.setValue("capture/watchedfolder", m_watched.path());
    rig.dock->updateButtons();
    QCOMPARE(rig.dock->targetCaption()->text(), QStringLiteral("Images stay in:"));
    QCOMPARE(rig.dock->targetFolder()->text(), QDir::toNativeSeparators(m_watched.path()));
}

// A watched folder that is not there would let the run wait for ever: Start says so instead.
void TestCaptureDock::missingWatchedFolderIsNamedBeforeStart()
{
    QTemporaryDir parent;
    const QString missing = parent.filePath(QStringLiteral("not-yet"));
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/watchedfolder", missing);
    CaptureRig rig(3, 1);
    rig.loadTable(QStringLiteral("manual"));
    QVERIFY(!rig.dock->startButton()->isEnabled());
    QVERIFY(rig.dock->startHint()->isVisibleTo(rig.dock.get()));
    // As the user reads it: the label may break the path after each folder.
    const QString hint = rig.dock->startHint()->text().remove(QChar(0x200b));
    QVERIFY2(hint.contains(QDir::toNativeSeparators(missing)), qPrintable(hint));
    // Made after all: Start follows the disk, without a change of the settings.
    QVERIFY(QDir().mkpath(missing));
    QTRY_VERIFY(rig.dock->startButton()->isEnabled());
    QVERIFY(!rig.dock->startHint()->isVisibleTo(rig.dock.get()));

    // Gone again since: Start names it and starts nothing.
    QVERIFY(QDir(missing).removeRecursively());
    QVERIFY(rig.dock->startButton()->isEnabled());
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        rig.dock->startButton()->click();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QDir::toNativeSeparators(missing)),
                 qPrintable(answerer.texts.first()));
    }
    QVERIFY(!rig.sequence());
    QVERIFY(!rig.dock->startButton()->isEnabled());
    QVERIFY(rig.dock->startHint()->isVisibleTo(rig.dock.get()));

    // Moved away during a run and another put in its place, with a file from before the run:
    // only what is written after the start is a shot.
    QVERIFY(QDir().mkpath(missing));
    const QString earlier = parent.filePath(QStringLiteral("earlier"));
    QVERIFY(QDir().mkpath(earlier));
    writeWholeFile(QDir(earlier).filePath(QStringLiteral("IMG_0001.JPG")), noisyJpeg(1));
    QTRY_VERIFY(rig.dock->startButton()->isEnabled());
    rig.dock->startButton()->click();
    WzTurntableSequence *sequence = rig.sequence();
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    QVERIFY(QDir().rename(missing, parent.filePath(QStringLiteral("away"))));
    QVERIFY(QDir().rename(earlier, missing));
    const QString shot = QDir(missing).filePath(QStringLiteral("IMG_0002.JPG"));
    writeWholeFile(shot, noisyJpeg(2));
    QTRY_COMPARE(rig.controller->project()->image(0, 0, 0, 0)->absoluteFileName(), shot);
    QVERIFY2(!rig.log.join(u'\n').contains(QStringLiteral("IMG_0001.JPG")), qPrintable(rig.log.join(u'\n')));
    QCOMPARE(rig.controller->undoStack()->count(), 1);
    rig.dock->abortButton()->click();
}

// The reason of a stop naming a file in a folder of a long name, and the hint naming that folder
// when it has gone: both wrap in the dock, which keeps its width.
void TestCaptureDock::longTextsKeepTheDockWidth()
{
    QTemporaryDir parent;
    const QString watched =
        parent.filePath(QStringLiteral("watched_tethered_session_of_the_blue_mug_from_the_left_side_of_the_table"));
    QVERIFY(QDir().mkpath(watched));
    QSettings settings;
    settings.setValue("capture/triggermode", WzTurntableSequence::TriggerByHand);
    settings.setValue("capture/downloadmode", WzTurntableSequence::DownloadFromFolder);
    settings.setValue("capture/foldermode", WzTurntableSequence::CopyToCaptureFolder);
    settings.setValue("capture/watchedfolder", watched);
    CaptureRig rig(3, 1);
    rig.loadTable(QStringLiteral("manual"));
    const int width = rig.dock->minimumSizeHint().width();
    rig.dock->startButton()->click();
    WzTurntableSequence *sequence = rig.sequence();
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    sequence->setIncompleteFileTimeout(quickFileCheckMs * 5);
    const QByteArray shot = noisyJpeg(1);
    writeWholeFile(QDir(watched).filePath(QStringLiteral("IMG_0001.JPG")), shot.left(shot.size() / 2));
    QLabel *status = rig.dock->statusLabel();
    QTRY_VERIFY(status->text().startsWith(QStringLiteral("Aborted:")));
    QVERIFY2(rig.dock->minimumSizeHint().width() <= width, qPrintable(status->text()));
    // Whole, however many lines it takes.
    QTRY_VERIFY2(
        status->height() >= status->heightForWidth(status->width()),
        qPrintable(QStringLiteral("%1 of %2 px").arg(status->height()).arg(status->heightForWidth(status->width()))));

    QVERIFY(QDir(watched).removeRecursively());
    QTRY_VERIFY(rig.dock->startHint()->isVisibleTo(rig.dock.get()));
    QVERIFY2(rig.dock->minimumSizeHint().width() <= width, qPrintable(rig.dock->startHint()->text()));
}

// Beside many files from earlier sessions, the dock says that it reads them (no new file is filed
// meanwhile), and shows the state alone once they are known.
void TestCaptureDock::readingTheEarlierFilesIsShown()
{
    QTemporaryDir watchDir;
    constexpr int earlier = 40;
    for (int i = 0; i < earlier; ++i)
        writeWholeFile(QDir(watchDir.path()).filePath(QStringLiteral("OLD_%1.JPG").arg(i)), noisyJpeg(i));
    useWatchedFolder(watchDir.path());
    CaptureRig rig(4, 1);
    rig.loadTable(QStringLiteral("manual"));
    rig.dock->startButton()->click();
    QVERIFY(rig.sequence());
    QCOMPARE(rig.dock->statusLabel()->text(),
             QStringLiteral("Start\nReading the files that were in the watched folder: 0 of %1").arg(earlier));
    QVERIFY(
        rig.log.contains(QStringLiteral("Reading the files that were in the watched folder before the run (%1): new "
                                        "files are filed once they are known")
                             .arg(earlier)));
    QTRY_COMPARE(rig.dock->statusLabel()->text(), QStringLiteral("Download Image (1/1)"));
    QVERIFY(rig.log.contains(QStringLiteral("The files that were in the watched folder before the run are known")));
    rig.dock->abortButton()->click();
}

// A driver script copied into the scripts folder is offered at once, and one the user retitled
// shows its new title when the list opens; the chosen script stays chosen.
void TestCaptureDock::newTurntableScriptsAreOffered()
{
    QTemporaryDir scripts;
    QVERIFY(QFile::copy(scriptsDir + QStringLiteral("/manual.qs"), scripts.filePath(QStringLiteral("manual.qs"))));
    QVERIFY(QFile::copy(scriptsDir + QStringLiteral("/kaidan.qs"), scripts.filePath(QStringLiteral("kaidan.qs"))));
    QSettings().setValue("General/turntable/dir", scripts.path());
    QSettings().setValue("turntable/currentscript", scripts.filePath(QStringLiteral("kaidan.qs")));
    CaptureRig rig(3, 1);
    QComboBox *combo = rig.dock->scriptCombo();
    const auto titles = [combo] {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    QCOMPARE(titles(), (QStringList{QStringLiteral("Manual turntable"), QStringLiteral("Kaidan")}));
    writeWholeFile(scripts.filePath(QStringLiteral("bench.qs")), "// Title: Workbench rotator\n");
    QTRY_COMPARE(titles(), (QStringList{QStringLiteral("Manual turntable"), QStringLiteral("Kaidan"),
                                        QStringLiteral("Workbench rotator")}));
    QCOMPARE(combo->currentText(), QStringLiteral("Kaidan"));
    {
        QFile bench(scripts.filePath(QStringLiteral("bench.qs")));
        QVERIFY(bench.open(QIODevice::ReadWrite));
        QCOMPARE(bench.write("// Title: Bench   rotator\n"), qint64(26));
    }
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(titles(), (QStringList{QStringLiteral("Manual turntable"), QStringLiteral("Bench   rotator"),
                                    QStringLiteral("Kaidan")}));
    QCOMPARE(combo->currentText(), QStringLiteral("Kaidan"));
    combo->hidePopup();
}

// A live-view frame is decoded beside the window: the camera's frame leaves the window at once, and
// its picture comes later; of frames that come while one is decoded only the newest is shown.
void TestCaptureDock::liveViewFramesAreDecodedBesideTheWindow()
{
    CaptureRig rig(2, 1);
    QSignalSpy decoded(rig.dock->liveViewFrames(), &WzFrameDecoder::frameDecoded);
    QSignalSpy dropped(rig.dock->liveViewFrames(), &WzFrameDecoder::frameDropped);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(frame.save(&buffer, "JPG"));
    for (int i = 0; i < 3; ++i)
        rig.dock->newLiveViewImageRaw(jpeg);
    QCOMPARE(decoded.size(), 0);
    QTRY_COMPARE(decoded.size(), 2);
    QCOMPARE(dropped.size(), 1);
    const WzImageSPtr shown = decoded.last().at(0).value<WzImageSPtr>();
    QCOMPARE(QSize(shown->width(), shown->height()), QSize(640, 480));
    QCOMPARE(shown->thread(), QThread::currentThread());
}

// A frame announcing 12000 x 12000 pixels was decoded on the window's thread (1.5 GB, clicks held
// for seconds): it is dropped, with why, before a pixel of it is made.
void TestCaptureDock::aLiveViewFrameBeyondItsBoundsIsDropped()
{
    CaptureRig rig(2, 1);
    QSignalSpy dropped(rig.dock->liveViewFrames(), &WzFrameDecoder::frameDropped);
    const PeakMemory peak;
    rig.dock->newLiveViewImageRaw(jpegAnnouncing(QSize(12000, 12000)));
    QTRY_COMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(0).toString(),
             QStringLiteral("The frame of 12,000 x 12,000 pixels is larger than a live view's."));
    QVERIFY2(peak.grown() < (64 << 20), qPrintable(QString::number(peak.grown())));
}

QTEST_MAIN(TestCaptureDock)
#include "tst_capturedock.moc"
