#pragma once

// A built-in driver script loaded into a host with panels, connected to a fake controller:
// the port list offers the controller's pseudo-terminal and the script's port setting names it.
#include "fakeserialcontroller.h"
#include "scriptfixture.h"

#include "capture/turntable/wzserialportlist.h"

#include <QSettings>

class DriverFixture : public ScriptFixture
{
public:
    DriverFixture() { QSettings().remove(QStringLiteral("turntable")); }
    ~DriverFixture() { WzSerialPortList::replaceAvailablePorts(std::nullopt); }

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
        QSettings().setValue(QStringLiteral("turntable/settings/%1/%2").arg(QFileInfo(file).completeBaseName(), portKey),
                             stored);
    }

    bool loadDriver(const QString &file) { return host->loadScript(driverPath(file)); }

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
