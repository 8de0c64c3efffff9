// What a camera says is shown as written: every text its readers take (a USB camera's device
// information, a network camera's description and the texts of its events: the readers' own
// tables) gets every hostile vector from the fake camera; the window's Camera Control dock shows
// them, every widget is asked for its tool tip, and nothing a text names is opened or asked for.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "camera/cameratestrig.h"
#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/sony/wzsonycameracontrol.h"
#include "capture/camera/sony/wzsonydiscovery.h"
#include "mainwindowfixture.h"
#include "support/camera/fakesonycamera.h"
#include "support/hostiletext.h"
#include "support/listeningserver.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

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

// The texts of labels that show one of the given texts and are not plain text.
QStringList shownAsRichText(const QWidget &window, const QStringList &given)
{
    QStringList rich;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        const bool showsOne = std::any_of(given.begin(), given.end(),
                                          [label](const QString &text) { return label->text().contains(text); });
        if (showsOne && label->textFormat() != Qt::PlainText)
            rich << label->text();
    }
    return rich;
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
};

void TestHostileDeviceTexts::initTestCase()
{
    installRecordingHost();
    QVERIFY(!HostileText::vectors().isEmpty());
}

// A new text in a reader's table fails here until a fake camera can say it.
void TestHostileDeviceTexts::everyReceivedTextHasAGenerator()
{
    QStringList missing;
    for (const QString &place : places()) {
        if (!generators().contains(place))
            missing << place;
    }
    QCOMPARE(missing, QStringList());
}

// One run a vector: together the runs give every place every vector.
void TestHostileDeviceTexts::cameraTextsOpenNothing_data()
{
    QTest::addColumn<int>("run");
    const QList<HostileText::Vector> vectors = HostileText::vectors();
    for (int run = 0; run < vectors.size(); ++run)
        QTest::addRow("%d %s", run, qPrintable(vectors.at(run).kind)) << run;
}

void TestHostileDeviceTexts::cameraTextsOpenNothing()
{
    QFETCH(int, run);
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    ListeningServer listener;
    const QString url = QStringLiteral("http://127.0.0.1:%1/hostile.png").arg(listener.serverPort());
    const QList<HostileText::Vector> vectors = HostileText::vectors();
    const QStringList names = places();
    QMap<QString, QString> given;
    for (int place = 0; place < names.size(); ++place)
        given.insert(names.at(place),
                     HostileText::filled(HostileText::vectorOfRun(vectors, run, place).text, canary.path(), url));
    const auto failure = [&given](const QString &what) {
        QStringList said;
        for (auto text = given.begin(); text != given.end(); ++text)
            said << text.key() + QStringLiteral(": ") + text.value();
        return QStringLiteral("%1\ngiven: %2").arg(what, said.join(u'\n')).toLocal8Bit();
    };

    FakeSonyCamera sony;
    QJsonArray sonyEvents;
    PtpCameraRig ptp{FakePtpDevice::Generic, [&](FakePtpDevice &device) {
                         Cameras cameras{device, sony, {}};
                         for (auto text = given.begin(); text != given.end(); ++text)
                             generators().value(text.key())(cameras, text.value());
                         sonyEvents = cameras.sonyEvents;
                     }};
    QVERIFY(ptp.camera);
    ptp.connectCamera();
    QCOMPARE(ptp.camera->serialNumber(), given.value(QStringLiteral("ptp SerialNumber")));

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
    window.toggleCameraControlPanel(ptp.camera);
    window.toggleCameraControlPanel(sonyCamera);
    QVERIFY(window.controlDock(ptp.camera) && window.controlDock(sonyCamera));
    // The events come while the dock shows the camera, as they do while the user works.
    sony.pushEvents(sonyEvents);
    QTRY_COMPARE(sonyCamera->postviewImageSize(), given.value(QStringLiteral("sony state postviewImageSize")));
    QCOMPARE(sonyCamera->cameraStatus(), given.value(QStringLiteral("sony state cameraStatus")));
    QCOMPARE(sonyCamera->shutter()->text(), given.value(QStringLiteral("sony setting shutterSpeed")));
    QCOMPARE(sonyCamera->aperture()->text(), given.value(QStringLiteral("sony setting fNumber")));
    QCoreApplication::processEvents();
    window.grab();
    for (QWidget *dock : {static_cast<QWidget *>(window.controlDock(ptp.camera)),
                          static_cast<QWidget *>(window.controlDock(sonyCamera))})
        dock->grab();
    HostileText::askEveryToolTip();
    QVERIFY2(shownAsRichText(window, given.values()).isEmpty(),
             failure(QStringLiteral("shown as rich text")).constData());
    QVERIFY2(!canary.opened(), failure(QStringLiteral("a text opened what it names")).constData());
    QVERIFY2(listener.connectionsBeforeOurs() == 0, failure(QStringLiteral("a text reached the listener")).constData());
    window.removeCameraControlPanel(sonyCamera);
    window.removeCameraControlPanel(ptp.camera);
    qDeleteAll(sonyList.allCameras());
}

RTV_MAINWINDOW_TEST_MAIN(TestHostileDeviceTexts)

#include "tst_hostiledevicetexts.moc"
