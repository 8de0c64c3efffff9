// The control docks that the capture dock asks the main window for: made on the first request
// for a device, shown and hidden on later ones, removed on request or with their device.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "camera/cameratestrig.h"
#include "capture/camera/widgets/wzcamerapropertywidget.h"
#include "capture/camera/wzcameras.h"
#include "capture/turntable/widgets/dockwidgetcameracontrol.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "capture/turntable/wzturntablesequence.h"
#include "capturefolderanswers.h"
#include "mainwindowfixture.h"
#include "support/capturefiles.h"
#include "support/hostiletext.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/fields/wzfilelabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

class TestControlDocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void turntableDockTogglesAndGoes();
    void aHostThatGoesTakesItsDock();
    void cameraDockShowsTheCameraSettings();
    void aSettingTheCameraLacksShowsNoValue();
    void aCameraShowsWhatItSaysAsWritten();
    void captureDockDrivesTheWindow();
    void captureIntoANewProject();
    void turntablePanelsShowWhole();

private:
    QPointer<DlgObjectMainWindow> m_window;
};

void TestControlDocks::init()
{
    QSettings().clear();
    installRecordingHost();
    m_window = new DlgObjectMainWindow;
    m_window->show();
}

void TestControlDocks::cleanup()
{
    delete m_window.data();
}

void TestControlDocks::turntableDockTogglesAndGoes()
{
    WzTurntableControl host;
    m_window->toggleTurntableControlPanel(&host);
    QPointer<WzDockWidget> dock = m_window->controlDock(&host);
    auto *turntableDock = qobject_cast<DockWidgetTurntableControl *>(dock.data());
    QVERIFY(turntableDock);
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Turntable Control"));
    // It floats over the viewer, not over the menu bar.
    const QWidget *viewer = m_window->centralWidget();
    const QRect viewerArea(viewer->mapToGlobal(QPoint(0, 0)), viewer->size());
    QVERIFY(viewerArea.contains(dock->geometry().topLeft()));
    QVERIFY(dock->geometry().top() > m_window->menuBar()->mapToGlobal(QPoint(0, m_window->menuBar()->height())).y());

    // The dock is there before the script loads, so the script's widgets land in its boxes.
    QVERIFY(host.loadScript(QStringLiteral(RTV_SOURCE_DIR "/resources/turntables/manual.qs")));
    auto *grid = qobject_cast<QGridLayout *>(turntableDock->controlBox()->layout());
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 1)->widget())->text(), QStringLiteral("Manual table"));

    // A second request hides it, a third shows it again.
    m_window->toggleTurntableControlPanel(&host);
    QVERIFY(!dock->isVisible());
    m_window->toggleTurntableControlPanel(&host);
    QVERIFY(dock->isVisible());
    QCOMPARE(m_window->controlDock(&host), dock.data());

    host.unloadScript();
    m_window->removeTurntableControlPanel(&host);
    QVERIFY(!m_window->controlDock(&host));
    QTRY_VERIFY(!dock);
    // Nothing recorded: nothing to do.
    m_window->removeTurntableControlPanel(&host);
}

void TestControlDocks::aHostThatGoesTakesItsDock()
{
    auto *host = new WzTurntableControl;
    m_window->toggleTurntableControlPanel(host);
    QPointer<WzDockWidget> dock = m_window->controlDock(host);
    QVERIFY(dock);
    delete host;
    QVERIFY(!m_window->controlDock(host));
    QTRY_VERIFY(!dock);
}

void TestControlDocks::cameraDockShowsTheCameraSettings()
{
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    WzCameraControl *camera = rig.camera;
    m_window->toggleCameraControlPanel(camera);
    QPointer<WzDockWidget> dock = m_window->controlDock(camera);
    auto *cameraDock = qobject_cast<DockWidgetCameraControl *>(dock.data());
    QVERIFY(cameraDock);
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->objectName(), QStringLiteral("dockWidgetCameraControl"));
    QCOMPARE(dock->windowTitle(), camera->name() + QStringLiteral(" - Camera Control"));

    // Every widget shows the camera's setting of its own meaning.
    const QList<std::pair<WzCameraPropertyWidget *, WzCameraProperty *>> attached{
        {cameraDock->batteryWidget(), camera->battery()},
        {cameraDock->focalLengthWidget(), camera->focalLength()},
        {cameraDock->exposureIndicatorWidget(), camera->exposureIndicator()},
        {cameraDock->apertureWidget(), camera->aperture()},
        {cameraDock->shutterWidget(), camera->shutter()},
        {cameraDock->isoWidget(), camera->iso()},
        {cameraDock->programWidget(), camera->programMode()},
        {cameraDock->whiteBalanceWidget(), camera->whiteBalance()},
        {cameraDock->imageFormatWidget(), camera->imageFormat()},
        {cameraDock->compressionWidget(), camera->compression()}};
    for (const auto &[widget, setting] : attached) {
        QVERIFY(widget->isVisibleTo(dock));
        QCOMPARE(widget->property(), setting);
    }
    QVERIFY(cameraDock->whiteBalanceWidget()->property());
    QVERIFY(cameraDock->whiteBalanceWidget()->comboBox()->count() > 1);
    // Wide enough that no setting's text is cut.
    auto *scroll = qobject_cast<QScrollArea *>(dock->widget());
    QTRY_VERIFY(scroll->widget()->width() >= scroll->widget()->sizeHint().width());

    // The settings grid: the exposure program across the top, two columns of settings below.
    auto *grid = qobject_cast<QGridLayout *>(cameraDock->programWidget()->parentWidget()->layout());
    QVERIFY(grid);
    const auto labelAt = [grid](int row, int column) {
        return qobject_cast<QLabel *>(grid->itemAtPosition(row, column)->widget())->text();
    };
    QCOMPARE(labelAt(0, 0), QStringLiteral("Exposure Program:"));
    QCOMPARE(grid->itemAtPosition(0, 3)->widget(), cameraDock->programWidget());
    QCOMPARE(labelAt(1, 3), QStringLiteral("White Balance:"));
    QCOMPARE(grid->itemAtPosition(1, 4)->widget(), cameraDock->whiteBalanceWidget());
    QCOMPARE(labelAt(3, 0), QStringLiteral("ISO:"));
    QCOMPARE(grid->itemAtPosition(3, 4)->widget(), cameraDock->compressionWidget());

    m_window->removeCameraControlPanel(camera);
    QVERIFY(!m_window->controlDock(camera));
    QTRY_VERIFY(!dock);
}

void TestControlDocks::aSettingTheCameraLacksShowsNoValue()
{
    PtpCameraRig rig{FakePtpDevice::Generic,
                     [](FakePtpDevice &device) { device.properties.remove(WzPtp::PropWhiteBalance); }};
    rig.connectCamera();
    QVERIFY(!rig.camera->whiteBalance());
    m_window->toggleCameraControlPanel(rig.camera);
    auto *cameraDock = qobject_cast<DockWidgetCameraControl *>(m_window->controlDock(rig.camera));
    QVERIFY(cameraDock);
    WzCameraPropertyWidget *whiteBalance = cameraDock->whiteBalanceWidget();
    QVERIFY(whiteBalance->isVisibleTo(cameraDock));
    QVERIFY(!whiteBalance->property());
    QCOMPARE(whiteBalance->label()->text(), QStringLiteral("n/a"));
    QVERIFY(!whiteBalance->comboBox()->isVisibleTo(cameraDock));
}

// What a camera says of itself is shown as written and nothing it names is opened: in the pipe's
// place a device would end the program.
void TestControlDocks::aCameraShowsWhatItSaysAsWritten()
{
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    const QString said = QStringLiteral("<img src=\"%1\">").arg(canary.path());
    PtpCameraRig rig{FakePtpDevice::Generic, [&said](FakePtpDevice &device) { device.info.model = said; }};
    rig.connectCamera();
    QVERIFY(rig.camera->name().contains(said));
    m_window->toggleCameraControlPanel(rig.camera);
    QPointer<WzDockWidget> dock = m_window->controlDock(rig.camera);
    QVERIFY(dock && dock->isVisible());
    dock->grab();
    QVERIFY(!canary.opened());
    QStringList shown;
    for (const QLabel *label : dock->findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::PlainText)
            shown << label->text();
    }
    QVERIFY(shown.contains(rig.camera->name() + QStringLiteral(" - Camera Control")));
    m_window->removeCameraControlPanel(rig.camera);
}

// The capture dock of the window: its camera gets a control dock, the viewer's camera buttons
// appear and take a shot, its log lines reach the window and its focus shows the capture settings.
void TestControlDocks::captureDockDrivesTheWindow()
{
    QVERIFY(action(*m_window, "Main_Capture")->isVisible());
    auto *dock = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(dock);
    QCOMPARE(dock->viewer.data(), m_window->viewer());
    const auto bus = installFakePtpBus(cameraList());
    auto device = std::make_shared<FakePtpDevice>();
    bus->plug(QStringLiteral("usb:1-1"), device);
    cameraList()->refresh();
    QToolButton *shot = nullptr;
    for (QToolButton *button : m_window->viewer()->findChildren<QToolButton *>()) {
        if (button->toolTip() == QStringLiteral("Take a test shot."))
            shot = button;
    }
    QVERIFY(shot);
    QVERIFY(shot->isHidden());

    dock->cameraConnectButton(0)->click();
    WzCameraControl *camera = dock->cameras().value(0);
    QVERIFY(camera);
    QVERIFY(m_window->controlDock(camera));
    QVERIFY(!shot->isHidden());
    const QPointer<WzTurntableSequence> sequence = WzTurntableSequence::ofProject(m_window->project());
    QVERIFY(sequence);
    shot->click();
    QCOMPARE(device->captureCount(), 1);
    QVERIFY(m_window->captureLogLines().join(u'|').contains(QStringLiteral("Model:")));

    QSignalSpy active(m_window->project().data(), &WzObjectProject::captureActive);
    dock->slotFocusIn();
    QCOMPARE(active.size(), 1);

    // Disconnected: the viewer offers no shot of a camera that is not there.
    dock->cameraConnectButton(0)->click();
    QVERIFY(!m_window->controlDock(camera));
    QVERIFY(shot->isHidden());
    bus->unplug(QStringLiteral("usb:1-1"));
    cameraList()->refresh();
    cameraList()->setBackend(WzCameraList::PtpBackend, nullptr);

    // The window takes the sequence that the connection made with it.
    delete m_window.data();
    QVERIFY(!sequence);
}

// File > New and straight to a capture: before Start the window asks where the images of the
// unsaved project go and remembers the folder chosen, or saves the project; the dock and the log
// name the folder. Every filed shot shows in the viewer, and an undone one takes its picture out
// of the light table's thumbnail.
void TestControlDocks::captureIntoANewProject()
{
    QTemporaryDir dir;
    const QString watched = dir.filePath(QStringLiteral("watched"));
    const QString chosen = dir.filePath(QStringLiteral("captures"));
    QVERIFY(QDir().mkpath(watched) && QDir().mkpath(chosen));
    QSettings settings;
    settings.setValue(QStringLiteral("General/turntable/dir"), QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    settings.setValue(QStringLiteral("capture/triggermode"), WzTurntableSequence::TriggerByHand);
    settings.setValue(QStringLiteral("capture/downloadmode"), WzTurntableSequence::DownloadFromFolder);
    settings.setValue(QStringLiteral("capture/foldermode"), WzTurntableSequence::MoveToCaptureFolder);
    settings.setValue(QStringLiteral("capture/watchedfolder"), watched);
    settings.setValue(QStringLiteral("capture/pretriggerdelay"), 0);
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("images")), 3), -1);
    const WzObjectProjectSPtr project = m_window->project();
    // The window's refresh makes the thumbnails of the added pictures on the project's pool.
    QTRY_VERIFY(!project->image(0, 0, 0, 0)->thumbnail().isNull());
    project->waitForThumbnailJobs();
    const QImage firstThumbnail = project->image(0, 0, 0, 0)->thumbnail();
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    capture->tableConnectButton()->click();
    QVERIFY(capture->startButton()->isEnabled());

    {
        CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), chosen);
        capture->startButton()->click();
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(answers.questions.first().contains(QStringLiteral("not been saved")));
    }
    QCOMPARE(settings.value(QStringLiteral("capture/lastimagepath")).toString(), chosen);
    QCOMPARE(capture->targetFolder()->text(), QDir::toNativeSeparators(chosen));
    QVERIFY(m_window->captureLogLines().contains(QStringLiteral("Capture folder: '%1'").arg(chosen)));
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(project);
    QVERIFY(sequence && sequence->currentState() != WzTurntableSequence::Aborted);
    sequence->setFileCheckInterval(quickFileCheckMs);

    writeWholeFile(QDir(watched).filePath(QStringLiteral("CAM_100.jpg")), noisyJpeg(100));
    QTRY_COMPARE(project->image(0, 0, 0, 0)->absoluteFileName(), QDir(chosen).filePath(QStringLiteral("CAM_100.jpg")));
    // The viewer shows the shot that came in, not the picture it had.
    const auto shownSize = [this] {
        const WzImageSPtr shown = m_window->viewer()->imageViewer()->image();
        return shown ? shown->size() : QSize();
    };
    QTRY_COMPARE(shownSize(), QSize(240, 160));
    QTRY_VERIFY(!project->image(0, 0, 0, 0)->thumbnail().isNull()
                && project->image(0, 0, 0, 0)->thumbnail() != firstThumbnail);
    capture->abortButton()->click();

    // Undone, the cell shows its earlier picture in the light table again.
    action(*m_window, "actionUndo")->trigger();
    QCOMPARE(project->image(0, 0, 0, 0)->absoluteFileName(), dir.filePath(QStringLiteral("images/img_00.png")));
    QTRY_COMPARE(project->image(0, 0, 0, 0)->thumbnail(), firstThumbnail);

    // Asked once: the next start goes to the folder chosen for the project.
    {
        CaptureFolderAnswers answers(QStringLiteral("Cancel"), QString());
        capture->startButton()->click();
        QCOMPARE(answers.questions.size(), 0);
    }
    QVERIFY(m_window->captureLogLines().count(QStringLiteral("Capture folder: '%1'").arg(chosen)) == 2);
    capture->abortButton()->click();

    // Saved: the images go beside the project file, without a question.
    const QString saved = dir.filePath(QStringLiteral("saved/demo.rtvx"));
    QVERIFY(QDir().mkpath(QFileInfo(saved).path()));
    installRecordingHost()->saveNames = QStringList{saved};
    action(*m_window, "Main_SaveProjectAs")->trigger();
    {
        CaptureFolderAnswers answers(QStringLiteral("Cancel"), QString());
        capture->startButton()->click();
        QCOMPARE(answers.questions.size(), 0);
    }
    QCOMPARE(m_window->projectFileName(), saved);
    QCOMPARE(capture->targetFolder()->text(), QDir::toNativeSeparators(QFileInfo(saved).path()));
    QVERIFY(m_window->captureLogLines().contains(QStringLiteral("Capture folder: '%1'").arg(QFileInfo(saved).path())));
    capture->abortButton()->click();
}

// A driver with rows of controls, its camera trigger last: the turntable's control dock opens
// large enough for all of them, with no scroll bar over the last row.
void TestControlDocks::turntablePanelsShowWhole()
{
    QTemporaryDir scripts;
    QFile script(scripts.filePath(QStringLiteral("rows.qs")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("// Title: Many rows\n"
                 "setup.addLabel('Port:'); setup.addComboBox(); setup.addButton('Connect');"
                 " setup.addButton('Auto Detect');\n"
                 "for (var i = 0; i < 6; ++i) { control.addLabel('Speed ' + i); control.addSpinBox(0, 100);"
                 " control.addNewLine(); }\n"
                 "control.addButton('Trigger Camera');\n"
                 "function exConnect() { host.connected(true); return true; }\n"
                 "function exIsConnected() { return true; }\n");
    script.close();
    QSettings().setValue(QStringLiteral("General/turntable/dir"), scripts.path());
    delete m_window.data();
    m_window = new DlgObjectMainWindow;
    m_window->show();
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QCOMPARE(capture->scriptCombo()->currentText(), QStringLiteral("Many rows"));
    capture->tableConnectButton()->click();
    WzDockWidget *dock = m_window->controlDock(capture->table());
    QVERIFY(dock && dock->isFloating());
    QPushButton *trigger = nullptr;
    for (QPushButton *button : dock->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Trigger Camera"))
            trigger = button;
    }
    QVERIFY(trigger);
    QTRY_COMPARE(trigger->visibleRegion().boundingRect(), trigger->rect());
    auto *scroll = qobject_cast<QScrollArea *>(dock->widget());
    QVERIFY(!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible());
}

RTV_MAINWINDOW_TEST_MAIN(TestControlDocks)
#include "tst_controldocks.moc"
