#pragma once

// A built-in driver script loaded into a host with panels, connected to a fake controller:
// the port list offers the controller's pseudo-terminal and the script's port setting names it.
#include "fakeserialcontroller.h"
#include "scriptfixture.h"

#include "capture/turntable/wzscriptport.h"
#include "capture/turntable/wzserialportlist.h"

#include <QSettings>

class DriverFixture : public ScriptFixture
{
public:
    DriverFixture() { QSettings().remove(QStringLiteral("turntable")); }
    ~DriverFixture() { WzSerialPortList::replaceAvailablePorts(std::nullopt); }

    // From here on the controllers stay silent: every read waits only the drivers' own window.
    static void expectSilence() { WzScriptPort::setReplyWindowScale(1); }

    static QString driverPath(const QString &file)
    {
        return QStringLiteral(RTV_SOURCE_DIR "/resources/turntables/") + file;
    }

    // Offers ports as the system's serial ports; the script's stored port (under portKey) is
    // the first of them unless storedPort says otherwise.
    void offerPorts(const QString &file, const QString &portKey, const QStringList &ports,
                    const QString &storedPort = QString())
    {
        WzSerialPortList::replaceAvailablePorts(ports);
        const QString stored = storedPort.isNull() && !ports.isEmpty() ? ports.first() : storedPort;
        QSettings().setValue(
            QStringLiteral("turntable/settings/%1/%2").arg(QFileInfo(file).completeBaseName(), portKey), stored);
    }

    bool loadDriver(const QString &file) { return host->loadScript(driverPath(file)); }

    // Loads the driver on the controller's port; true when the table connected. What the
    // connection sent is taken away, so that the test starts on a quiet line.
    bool connectTo(FakeSerialController &controller, const QString &file, const QString &portKey)
    {
        offerPorts(file, portKey, {controller.portName()});
        if (!loadDriver(file) || !host->isConnected())
            return false;
        controller.takeTranscript();
        return true;
    }

    // A controller that never answers: the driver sends what it tries, reports the errors and
    // stays unconnected, its control panel off.
    void expectNoTable(FakeSerialController &controller, const QString &file, const QString &portKey,
                       const QStringList &sent, const QStringList &errorTexts)
    {
        controller.setAnswering(false);
        expectSilence();
        offerPorts(file, portKey, {controller.portName()});
        QVERIFY(loadDriver(file));
        QCOMPARE(controller.takeTranscript(), sent);
        QCOMPARE(texts(errors), errorTexts);
        QVERIFY(!lastConnection());
        QVERIFY(!host->isConnected());
        QVERIFY(!controlEnabled());
    }

    // A connected table that falls silent: the position display (the script's label, showing
    // `shown` while the table answers) asks every half second with poll; after more than polls - 1
    // unanswered reads in a row the driver reports the lost table and disconnects.
    void expectLostConnection(FakeSerialController &controller, const QString &label, const QString &shown,
                              const QString &poll, int polls)
    {
        QTRY_COMPARE(eval(label + QStringLiteral(".text")).toString(), shown);
        controller.setAnswering(false);
        expectSilence();
        controller.takeTranscript();
        QTRY_VERIFY_WITH_TIMEOUT(texts(errors).contains(QStringLiteral("table connection lost")), 90000);
        QCOMPARE(controller.takeTranscript(), QStringList(polls, poll));
        QVERIFY(!host->isConnected());
        QVERIFY(!controlEnabled());
    }

    WidenedReplyWindows widenedReplyWindows;
    QSignalSpy connections{host.get(), &WzTurntableControl::connected};
    QSignalSpy positions{host.get(), &WzTurntableControl::currentTableChanged};

    bool controlEnabled() const
    {
        for (WzScriptWidget *wrapper : controlPanel()->widgets()) {
            if (wrapper && !wrapper->isEnabled())
                return false;
        }
        return true;
    }
    bool lastConnection() const { return !connections.isEmpty() && connections.last().first().toBool(); }
};

// Runs the controller on its pseudo-terminals for the test's lifetime.
#define START_CONTROLLER(controller) QVERIFY2((controller).start(), "no pseudo-terminal for the controller")
