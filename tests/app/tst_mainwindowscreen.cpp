// The main window on a real X server (tests/support/on-xvfb.sh), started at the screen size of
// a desktop and of a small laptop: what a user sees on the first start. The screen is saved as
// mainwindow-<width>x<height>.png in RTV_SCREENSHOTS when that names a folder.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/hotspotstable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "mainwindowfixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartFitsTheScreen();

private:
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
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QPixmap screen = m_window->screen()->grabWindow(0);
        QVERIFY(screen.save(QDir(folder).filePath(
            QStringLiteral("mainwindow-%1x%2.png").arg(screen.width()).arg(screen.height()))));
    }
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowScreen)
#include "tst_mainwindowscreen.moc"
