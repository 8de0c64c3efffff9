// What a device says is shown as written: every text the readers of cameras take (a USB camera's
// device information, a network camera's description and the texts of its events: the readers'
// own tables), and every text a turntable's script can hand the window (the script interface's
// own table: the members of its objects that take a text), gets every hostile vector from a fake
// camera or a fake turntable on plain HTTP; the window's control docks show them, every widget is
// asked for its tool tip, and nothing a text names is opened or asked for.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusblink.h"
#include "capture/camera/sony/wzsonycameracontrol.h"
#include "capture/camera/sony/wzsonydiscovery.h"
#include "capture/camera/wzcameras.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/widgets/wzscriptcombobox.h"
#include "capture/turntable/widgets/wzscriptspinbox.h"
#include "capture/turntable/widgets/wzscriptui.h"
#include "capture/turntable/widgets/wzscriptwidget.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "mainwindowfixture.h"
#include "support/camera/fakeptpdevice.h"
#include "support/camera/fakesonycamera.h"
#include "support/hostilerun.h"
#include "support/modalanswerer.h"
#include "turntable/fakehttpserver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace {

// The fake cameras of one run: each place's generator makes one of them say its text.
struct Cameras
{
    FakePtpDevice &ptp;
    FakeSonyCamera &sony;
    // Events the network camera sends once it is connected.
    QJsonArray sonyEvents;
};

using Generator = std::function<void(Cameras &, const QString &)>;

Generator settingEvent(const char *type, const char *candidates, const char *current)
{
    return [=](Cameras &cameras, const QString &text) {
        cameras.sonyEvents.append(QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                                              {QLatin1String(candidates), QJsonArray{QStringLiteral("1"), text}},
                                              {QLatin1String(current), text}});
    };
}

Generator stateEvent(const char *type, const char *member)
{
    return [=](Cameras &cameras, const QString &text) {
        cameras.sonyEvents.append(
            QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QLatin1String(member), text}});
    };
}

// How the fake cameras come to say a text in each place a reader takes one from.
const QMap<QString, Generator> &generators()
{
    static const QMap<QString, Generator> byPlace{
        {QStringLiteral("ptp usb iProduct"), [](Cameras &cameras, const QString &text) { cameras.ptp.usbName = text; }},
        {QStringLiteral("ptp usb iManufacturer"),
         [](Cameras &cameras, const QString &text) { cameras.ptp.usbManufacturer = text; }},
        {QStringLiteral("ptp Manufacturer"),
         [](Cameras &cameras, const QString &text) { cameras.ptp.info.manufacturer = text; }},
        {QStringLiteral("ptp Model"), [](Cameras &cameras, const QString &text) { cameras.ptp.info.model = text; }},
        {QStringLiteral("ptp DeviceVersion"),
         [](Cameras &cameras, const QString &text) { cameras.ptp.info.deviceVersion = text; }},
        {QStringLiteral("ptp SerialNumber"),
         [](Cameras &cameras, const QString &text) { cameras.ptp.info.serialNumber = text; }},
        {QStringLiteral("sony description friendlyName"),
         [](Cameras &cameras, const QString &text) { cameras.sony.friendlyName = text; }},
        {QStringLiteral("sony description UDN"),
         [](Cameras &cameras, const QString &text) { cameras.sony.udn = text; }},
        {QStringLiteral("sony setting shutterSpeed"),
         settingEvent("shutterSpeed", "shutterSpeedCandidates", "currentShutterSpeed")},
        {QStringLiteral("sony setting fNumber"), settingEvent("fNumber", "fNumberCandidates", "currentFNumber")},
        {QStringLiteral("sony setting isoSpeedRate"),
         settingEvent("isoSpeedRate", "isoSpeedRateCandidates", "currentIsoSpeedRate")},
        {QStringLiteral("sony setting exposureMode"),
         settingEvent("exposureMode", "exposureModeCandidates", "currentExposureMode")},
        {QStringLiteral("sony setting stillQuality"), settingEvent("stillQuality", "candidate", "stillQuality")},
        {QStringLiteral("sony state cameraStatus"), stateEvent("cameraStatus", "cameraStatus")},
        {QStringLiteral("sony state postviewImageSize"), stateEvent("postviewImageSize", "currentPostviewImageSize")},
    };
    return byPlace;
}

// The places, from the readers' own tables: a text a reader takes needs a generator above.
QStringList places()
{
    QStringList names;
    for (const WzPtpUsbDeviceText &text : kPtpUsbDeviceTexts)
        names << QStringLiteral("ptp usb ") + QLatin1String(text.descriptorName);
    for (const WzPtpDeviceInfoText &text : kPtpDeviceInfoTexts)
        names << QStringLiteral("ptp ") + QLatin1String(text.name);
    for (const WzSonyCameraControl::DescriptionText &text : WzSonyCameraControl::kDescriptionTexts)
        names << QStringLiteral("sony description ") + QLatin1String(text.element);
    for (const WzSonyCameraControl::SettingEvent &event : WzSonyCameraControl::kSettingEvents)
        names << QStringLiteral("sony setting ") + QLatin1String(event.type);
    for (const WzSonyCameraControl::StateEvent &event : WzSonyCameraControl::kStateEvents)
        names << QStringLiteral("sony state ") + QLatin1String(event.type);
    return names;
}

// What a turntable's script hands the window is whatever its table answered: a script fetches
// the text from the fake table, %1 below, and gives it to each member of the script interface
// that takes a text.
const QMap<QString, QString> &scriptGenerators()
{
    static const QMap<QString, QString> byPlace{
        {QStringLiteral("WzScriptUI.addLabel"), QStringLiteral("control.addLabel(%1);")},
        {QStringLiteral("WzScriptUI.addButton"), QStringLiteral("control.addButton(%1);")},
        {QStringLiteral("WzScriptUI.addCheckBox"), QStringLiteral("control.addCheckBox(%1);")},
        {QStringLiteral("WzScriptUI.addCheckbox"), QStringLiteral("setup.addCheckbox(%1);")},
        {QStringLiteral("WzScriptUI.addLineEdit"), QStringLiteral("control.addLineEdit(%1);")},
        {QStringLiteral("WzScriptUI.addLineedit"), QStringLiteral("setup.addLineedit(%1);")},
        {QStringLiteral("WzScriptUI.addBluetoothComboBox"), QStringLiteral("setup.addBluetoothComboBox(%1);")},
        {QStringLiteral("WzScriptUI.addBluetoothCombobox"), QStringLiteral("setup.addBluetoothCombobox(%1);")},
        {QStringLiteral("WzScriptUI.addQuick"), QStringLiteral("control.addQuick(%1);")},
        {QStringLiteral("WzScriptLabel.text"), QStringLiteral("control.addLabel('Battery').text = %1;")},
        {QStringLiteral("WzScriptButton.text"), QStringLiteral("control.addButton('Go').text = %1;")},
        {QStringLiteral("WzScriptCheckBox.text"), QStringLiteral("control.addCheckBox('On').text = %1;")},
        {QStringLiteral("WzScriptLineEdit.text"), QStringLiteral("control.addLineEdit('').text = %1;")},
        {QStringLiteral("WzScriptComboBox.addItem"), QStringLiteral("control.addComboBox().addItem(%1, 1);")},
        {QStringLiteral("WzScriptPortComboBox.addItem"), QStringLiteral("setup.addPortComboBox().addItem(%1, 1);")},
        {QStringLiteral("WzScriptBluetoothComboBox.addItem"),
         QStringLiteral("setup.addBluetoothComboBox('').addItem(%1, 1);")},
        {QStringLiteral("WzTurntableControl.debugLog"), QStringLiteral("host.debugLog(%1);")},
        {QStringLiteral("WzTurntableControl.errorLog"), QStringLiteral("host.errorLog(%1);")},
        {QStringLiteral("WzTurntableControl.messageLog"), QStringLiteral("host.messageLog(%1);")},
        {QStringLiteral("WzTurntableControl.failed"), QStringLiteral("host.failed(%1);")},
        // Besides the interface: the host itself logs the answer of a request that failed.
        {QStringLiteral("WzTurntableControl.fetchUrl failed"), QStringLiteral("%1;")},
    };
    return byPlace;
}

// The members of the script interface that take a text, from the interface's own table (the
// meta-objects the script engine reads by): of the panels and their widgets every one a script
// can call or set, of the host what it tells the window.
QStringList scriptPlaces()
{
    QStringList names;
    const auto take = [&names](const QMetaObject &type, bool signalsOnly) {
        const QString owner = QLatin1String(type.className());
        for (int index = QObject::staticMetaObject.methodCount(); index < type.methodCount(); ++index) {
            const QMetaMethod method = type.method(index);
            if (method.access() != QMetaMethod::Public || (signalsOnly && method.methodType() != QMetaMethod::Signal))
                continue;
            if (method.parameterTypes().contains("QString"))
                names << owner + u'.' + QLatin1String(method.name());
        }
        for (int index = QObject::staticMetaObject.propertyCount(); index < type.propertyCount(); ++index) {
            const QMetaProperty property = type.property(index);
            if (!signalsOnly && property.isWritable() && property.metaType() == QMetaType::fromType<QString>())
                names << owner + u'.' + QLatin1String(property.name());
        }
    };
    for (const QMetaObject *type :
         {&WzScriptUI::staticMetaObject, &WzScriptLabel::staticMetaObject, &WzScriptButton::staticMetaObject,
          &WzScriptCheckBox::staticMetaObject, &WzScriptLineEdit::staticMetaObject, &WzScriptComboBox::staticMetaObject,
          &WzScriptPortComboBox::staticMetaObject, &WzScriptBluetoothComboBox::staticMetaObject,
          &WzScriptSpinBox::staticMetaObject, &WzScriptDoubleSpinBox::staticMetaObject})
        take(*type, false);
    take(WzTurntableControl::staticMetaObject, true);
    names.removeDuplicates();
    return names;
}

} // namespace

class TestHostileDeviceTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReceivedTextHasAGenerator();
    void cameraTextsOpenNothing_data();
    void cameraTextsOpenNothing();
    void everyScriptTextHasAGenerator();
    void turntableTextsOpenNothing_data();
    void turntableTextsOpenNothing();
};

void TestHostileDeviceTexts::initTestCase()
{
    installRecordingHost();
    QVERIFY(!HostileText::vectors().isEmpty());
}

// A new text in a reader's table fails here until a fake camera can say it.
void TestHostileDeviceTexts::everyReceivedTextHasAGenerator()
{
    QCOMPARE(HostileText::placesWithoutGenerator(places(), generators()), QStringList());
}

// One run a vector: together the runs give every place every vector.
void TestHostileDeviceTexts::cameraTextsOpenNothing_data()
{
    HostileText::addRunRows();
}

void TestHostileDeviceTexts::cameraTextsOpenNothing()
{
    QFETCH(int, run);
    HostileText::Run traps(places(), run);
    QVERIFY(traps.isValid());
    const QMap<QString, QString> &given = traps.given();

    FakeSonyCamera sony;
    const auto device = std::make_shared<FakePtpDevice>();
    Cameras cameras{*device, sony, {}};
    for (auto text = given.begin(); text != given.end(); ++text)
        generators().value(text.key())(cameras, text.value());

    WzCameraList sonyList;
    WzSonyDiscovery discovery(QHostAddress::LocalHost, sony.udpPort(), 0);
    QSignalSpy listed(&sonyList, &WzCameraList::listUpdated);
    discovery.enumerate(sonyList);
    // One update as the camera is added, one as its description has named it.
    QTRY_VERIFY(listed.size() >= 2);
    auto *sonyCamera = qobject_cast<WzSonyCameraControl *>(sonyList.shownCameras().value(0));
    QVERIFY(sonyCamera);
    QCOMPARE(sonyCamera->name(), given.value(QStringLiteral("sony description friendlyName")));
    QVERIFY(sonyCamera->open());
    QTRY_COMPARE(sony.waitingEventPolls(), 1);

    DlgObjectMainWindow window;
    window.show();
    // The USB camera as the user finds it: listed by the capture dock and connected there.
    auto *capture = qobject_cast<DockWidgetCapture *>(window.dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture);
    const auto bus = installFakePtpBus(cameraList());
    bus->plug(QStringLiteral("usb:1-1"), device);
    cameraList()->refresh();
    QVERIFY(capture->cameraCombo(0)->currentText().contains(given.value(QStringLiteral("ptp usb iProduct"))));
    capture->cameraConnectButton(0)->click();
    const QPointer<WzCameraControl> ptpCamera = capture->cameras().value(0);
    QVERIFY(ptpCamera && window.controlDock(ptpCamera));
    QCOMPARE(ptpCamera->serialNumber(), given.value(QStringLiteral("ptp SerialNumber")));
    window.toggleCameraControlPanel(sonyCamera);
    QVERIFY(window.controlDock(sonyCamera));
    // The events come while the dock shows the camera, as they do while the user works.
    sony.pushEvents(cameras.sonyEvents);
    QTRY_COMPARE(sonyCamera->postviewImageSize(), given.value(QStringLiteral("sony state postviewImageSize")));
    QCOMPARE(sonyCamera->cameraStatus(), given.value(QStringLiteral("sony state cameraStatus")));
    QCOMPARE(sonyCamera->shutter()->text(), given.value(QStringLiteral("sony setting shutterSpeed")));
    QCOMPARE(sonyCamera->aperture()->text(), given.value(QStringLiteral("sony setting fNumber")));
    const QByteArray shown =
        traps.shown({&window, window.controlDock(ptpCamera), window.controlDock(sonyCamera)}, {&window});
    QVERIFY2(shown.isEmpty(), shown.constData());
    const QByteArray reached = traps.reachedServer();
    QVERIFY2(reached.isEmpty(), reached.constData());
    window.removeCameraControlPanel(sonyCamera);
    qDeleteAll(sonyList.allCameras());
    capture->cameraConnectButton(0)->click();
    QVERIFY(!window.controlDock(ptpCamera));
    bus->unplug(QStringLiteral("usb:1-1"));
    cameraList()->refresh();
    cameraList()->setBackend(WzCameraList::PtpBackend, nullptr);
}

// A new member of the script interface that takes a text fails here until a script gives it one.
void TestHostileDeviceTexts::everyScriptTextHasAGenerator()
{
    QVERIFY(scriptPlaces().contains(QStringLiteral("WzScriptLabel.text")));
    QCOMPARE(HostileText::placesWithoutGenerator(scriptPlaces(), scriptGenerators()), QStringList());
}

void TestHostileDeviceTexts::turntableTextsOpenNothing_data()
{
    cameraTextsOpenNothing_data();
}

void TestHostileDeviceTexts::turntableTextsOpenNothing()
{
    QFETCH(int, run);
    const QString failedFetch = QStringLiteral("WzTurntableControl.fetchUrl failed");
    const QStringList names = scriptPlaces() << failedFetch;
    HostileText::Run traps(names, run);
    QVERIFY(traps.isValid());
    const QMap<QString, QString> &given = traps.given();
    const QDir dir(traps.folder());
    // The table answers each place's request with its text.
    FakeHttpServer table([&given, &names](const QString &target) -> std::optional<QByteArray> {
        return given.value(names.value(target.section(u'=', 1).toInt())).toUtf8();
    });
    const auto said = [&table](int place) {
        return QStringLiteral("host.fetchUrl('%1')").arg(table.url(QStringLiteral("/status?place=%1").arg(place)));
    };
    table.failingTargets << QStringLiteral("/status?place=%1").arg(names.indexOf(failedFetch));
    QString panels;
    QString told;
    for (int place = 0; place < names.size(); ++place) {
        const QString line = scriptGenerators().value(names.at(place)).arg(said(place)) + u'\n';
        if (!names.at(place).startsWith(QLatin1String("WzTurntableControl.")))
            panels += line;
        else if (names.at(place) == failedFetch)
            told.prepend(line);
        else
            told += line;
    }
    QFile script(dir.filePath(QStringLiteral("received.qs")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("// Title: Received\n" + panels.toUtf8()
                 + "function exConnect() { host.connected(true); return true; }\n"
                   "function exIsConnected() { return true; }\n");
    script.close();
    QSettings().setValue(QStringLiteral("General/turntable/dir"), dir.path());

    ModalAnswerer answerer;
    DlgObjectMainWindow window;
    window.show();
    auto *capture = qobject_cast<DockWidgetCapture *>(window.dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture);
    QCOMPARE(capture->scriptCombo()->currentText(), QStringLiteral("Received"));
    capture->tableConnectButton()->click();
    QPointer<WzDockWidget> dock = window.controlDock(capture->table());
    QVERIFY(dock);
    QTRY_COMPARE(table.targets().size(), int(panels.count(u'\n')));
    QByteArray shown = traps.shown({&window, dock}, {&window});
    QVERIFY2(shown.isEmpty(), shown.constData());

    // What the host tells the window, last: a failed request's answer first, a failure (which
    // takes the table away) at the end.
    capture->table()->engine()->evaluate(told);
    QTRY_COMPARE(table.targets().size(), names.size());
    QTRY_VERIFY(window.captureLogLines().join(u'\n').contains(given.value(failedFetch)));
    shown = traps.shown({&window}, {&window});
    QVERIFY2(shown.isEmpty(), shown.constData());
    const QByteArray reached = traps.reachedServer();
    QVERIFY2(reached.isEmpty(), reached.constData());
}

RTV_MAINWINDOW_TEST_MAIN(TestHostileDeviceTexts)

#include "tst_hostiledevicetexts.moc"
