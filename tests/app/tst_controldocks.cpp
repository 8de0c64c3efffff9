// The control docks that the capture dock asks the main window for: made on the first request
// for a device, shown and hidden on later ones, removed on request or with their device.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "mainwindowfixture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

class TestControlDocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void turntableDockTogglesAndGoes();
    void aHostThatGoesTakesItsDock();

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

RTV_MAINWINDOW_TEST_MAIN(TestControlDocks)
#include "tst_controldocks.moc"
