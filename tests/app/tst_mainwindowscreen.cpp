// The main window on a real X server (tests/support/on-xvfb.sh), started at the screen size of
// a desktop and of a small laptop: what a user sees on the first start, and a capture by a user
// without a camera. The screens are saved as mainwindow-<width>x<height>.png and
// capture-<width>x<height>.png in RTV_SCREENSHOTS when that names a folder.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/wzturntablesequence.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/hotspotstable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "mainwindowfixture.h"
#include "panels/capturepropertieswidget.h"
#include "widgets/fields/wzfilelineedit.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartFitsTheScreen();
    void captureIntoASavedProject();

private:
    void saveScreen(const QString &name);
    QPointer<DlgObjectMainWindow> m_window;
    QTemporaryDir m_dir;
};

void TestMainWindowScreen::init()
{
    QSettings().clear();
    installRecordingHost();
}

void TestMainWindowScreen::cleanup()
{
    delete m_window.data();
}

void TestMainWindowScreen::firstStartFitsTheScreen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 24), -1);
    m_window->project()->waitForThumbnailJobs();

    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(m_window->frameGeometry().x())
                            .arg(m_window->frameGeometry().y())
                            .arg(m_window->frameGeometry().width())
                            .arg(m_window->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));

    // Each dock, brought to the front of its tabs, is at least as wide (at the sides) or as
    // high (above and below the viewer) as its contents ask for.
    for (int i = 0; i < DlgObjectMainWindow::DockCount; ++i) {
        const auto which = DlgObjectMainWindow::Dock(i);
        WzDockWidget *dock = m_window->dock(which);
        if (!dock || dock->isHidden())
            continue;
        const QByteArray name = DlgObjectMainWindow::dockStorageName(which).toUtf8();
        QVERIFY2(!dock->isFloating(), name);
        dock->raise();
        QTRY_VERIFY2(dock->isVisible() && dock->visibleRegion().boundingRect().size() == dock->size(), name);
        const Qt::DockWidgetArea area = m_window->dockWidgetArea(dock);
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        const int extent = side ? dock->width() : dock->height();
        const int asked = side ? dock->sizeHint().width() : dock->sizeHint().height();
        QVERIFY2(extent >= asked, qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(extent).arg(asked)));
        QVERIFY2(dock->width() >= dock->minimumSizeHint().width() && dock->height() >= dock->minimumSizeHint().height(),
                 name);
    }

    // The light table shows a full row of thumbnails, not a strip of them.
    auto *lightTable = qobject_cast<DockWidgetLightTable *>(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(lightTable && lightTable->isVisible());
    QVERIFY(lightTable->scrollArea()->viewport()->height() >= lightTable->view()->pitch());
    // The viewer keeps at least the room its own controls need.
    const QWidget *viewer = m_window->centralWidget();
    QVERIFY(viewer->width() >= viewer->minimumSizeHint().width());
    QVERIFY(viewer->height() >= viewer->minimumSizeHint().height());

    // The hotspot list names the type of each hotspot in full.
    auto *hotspots = qobject_cast<DockWidgetHotspotList *>(m_window->dock(DlgObjectMainWindow::DockHotspotList));
    hotspots->raise();
    hotspots->polygonButton()->click();
    hotspots->pointButton()->click();
    HotspotsTable *table = hotspots->table();
    for (int row = 0; row < 2; ++row) {
        const QString type = table->cellText(row, 0);
        QVERIFY2(table->fontMetrics().horizontalAdvance(type) <= table->columnTextWidth(0), qPrintable(type));
    }

    // The first start's front docks again, for the picture.
    m_window->standardWindowState();
    QCoreApplication::processEvents();
    saveScreen(QStringLiteral("mainwindow"));
}

void TestMainWindowScreen::saveScreen(const QString &name)
{
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QPixmap screen = m_window->screen()->grabWindow(0);
        QVERIFY(screen.save(
            QDir(folder).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(screen.width()).arg(screen.height()))));
    }
}

// No camera: the manual table and a watched folder that images are copied into. The capture
// settings fit their dock; Start is there; three images fill three cells beside the project.
void TestMainWindowScreen::captureIntoASavedProject()
{
    QSettings().setValue(QStringLiteral("General/turntable/dir"),
                         QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 3), -1);
    m_window->project()->waitForThumbnailJobs();
    const QString projectFolder = m_dir.filePath(QStringLiteral("capture-project"));
    QVERIFY(QDir().mkpath(projectFolder));
    const QString projectFile = QDir(projectFolder).filePath(QStringLiteral("demo.rtvx"));
    installRecordingHost()->saveNames = QStringList{projectFile};
    m_window->saveProjectAs();
    QCOMPARE(m_window->projectFileName(), projectFile);

    // The capture settings, as the user sets them in their panel.
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture);
    capture->show();
    capture->raise();
    capture->slotFocusIn();
    auto *settings = m_window->findChild<CapturePropertiesWidget *>();
    QVERIFY(settings);
    QTRY_VERIFY(settings->isVisible());
    settings->triggerMode->setCurrentIndex(WzTurntableSequence::TriggerByHand);
    settings->imageSource->setCurrentIndex(WzTurntableSequence::DownloadFromFolder);
    settings->folderMode->setCurrentIndex(WzTurntableSequence::CopyToCaptureFolder);
    settings->preTriggerDelay->setValue(0);
    const QString watched = m_dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(watched));
    settings->watchedFolder->setFocus();
    settings->watchedFolder->setText(watched);
    QTest::keyClick(settings->watchedFolder, Qt::Key_Return);
    QCOMPARE(QSettings().value(QStringLiteral("capture/watchedfolder")).toString(), watched);
    // The settings fit their dock at its first width.
    QScrollArea *scroll = nullptr;
    for (QWidget *w = settings->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    QVERIFY(scroll);
    QVERIFY2(settings->minimumSizeHint().width() <= scroll->viewport()->width(),
             qPrintable(
                 QStringLiteral("%1 of %2").arg(settings->minimumSizeHint().width()).arg(scroll->viewport()->width())));

    // The manual table comes first; loaded, Start is there without a camera.
    QCOMPARE(capture->scriptCombo()->currentText(), QStringLiteral("Manual turntable"));
    capture->tableConnectButton()->click();
    QVERIFY(capture->startButton()->isEnabled());
    QVERIFY(!capture->startHint()->isVisible());
    capture->startButton()->click();
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'));
        QImage shot(320, 240, QImage::Format_RGB32);
        shot.fill(QColor(60 + column * 60, 120, 200 - column * 60));
        QVERIFY(shot.save(QDir(watched).filePath(name)));
        // A file counts once it has stood unchanged for a check of the folder (about a second).
        QTRY_COMPARE_WITH_TIMEOUT(m_window->project()->image(column, 0, 0, 0)->absoluteFileName(),
                                  QDir(projectFolder).filePath(name), 15000);
    }
    // The three images beside the project, and nothing else; the capture waits for the next cell.
    QCOMPARE(QDir(projectFolder).entryList(QDir::Files, QDir::Name),
             (QStringList{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "demo.rtvx"}));
    QTRY_COMPARE(capture->statusLabel()->text(), QStringLiteral("Download Image (3/0)"));
    QCoreApplication::processEvents();
    saveScreen(QStringLiteral("capture"));
    capture->abortButton()->click();
    QCOMPARE(capture->statusLabel()->text(), QStringLiteral("Aborted"));
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowScreen)
#include "tst_mainwindowscreen.moc"
