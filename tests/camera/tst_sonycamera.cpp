#include "base/wzreaderkinds.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/sony/wzsonycameracontrol.h"
#include "capture/camera/sony/wzsonydiscovery.h"

#include "support/camera/fakesonycamera.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// A discovery that searches the fake camera on 127.0.0.1 (never a multicast group), with the
// camera it found.
struct SonyRig
{
    SonyRig()
        : discovery(QHostAddress::LocalHost, fake.udpPort(), 0)
    {
        fake.picture = QByteArray("\xFF\xD8 picture bytes \xFF\xD9", 20);
    }

    WzSonyCameraControl *find()
    {
        QSignalSpy updated(&list, &WzCameraList::listUpdated);
        discovery.enumerate(list);
        // One update when the camera is added, one when its description has been read.
        if (!QTest::qWaitFor([&] { return updated.size() >= 2; }, 5000))
            return nullptr;
        return qobject_cast<WzSonyCameraControl *>(list.shownCameras().value(0));
    }

    ~SonyRig() { qDeleteAll(list.allCameras()); }

    FakeSonyCamera fake;
    WzCameraList list;
    WzSonyDiscovery discovery;
};

QStringList texts(const QList<QVariant> &values)
{
    QStringList result;
    for (const QVariant &value : values)
        result.append(value.toString());
    return result;
}

} // namespace

class TestSonyCamera : public QObject
{
    Q_OBJECT

private slots:
    void searchRequest();
    void headerFields();
    void discovery();
    void offeredOnceItsNameIsKnown_data();
    void offeredOnceItsNameIsKnown();
    void datagramsThatMakeNoCamera_data();
    void datagramsThatMakeNoCamera();
    void announcementsBeyondTheLimitMakeNoCamera();
    void startUpAndSettings();
    void oneEventLoop();
    void failedEventsBackOff_data();
    void failedEventsBackOff();
    void trigger();
    void cameraThatStops_data();
    void cameraThatStops();
    void pictureTheCameraRefuses();
    void pictureOutsideTheCamera_data();
    void pictureOutsideTheCamera();
    void redirectsAreNotFollowed();
    void commit();
    void liveView();
    void oversizedDescription_data();
    void oversizedDescription();
    void liveViewParser_data();
    void liveViewParser();
};

void TestSonyCamera::searchRequest()
{
    QCOMPARE(WzSonyDiscovery::searchRequest(QHostAddress(QStringLiteral("239.255.255.250")), 1900),
             QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
                        "ST: urn:schemas-sony-com:service:ScalarWebAPI:1\r\n\r\n"));
}

void TestSonyCamera::headerFields()
{
    const QMap<QString, QString> fields = WzSonyDiscovery::headerFields(
        "NOTIFY * HTTP/1.1\r\nNT: a\r\nLOCATION:  http://x/ \r\nnt: b\r\nNT: c\r\nbad line\r\n");
    QCOMPARE(fields.value(QStringLiteral("NT")), QStringLiteral("c"));
    QCOMPARE(fields.value(QStringLiteral("nt")), QStringLiteral("b"));
    QCOMPARE(fields.value(QStringLiteral("LOCATION")), QStringLiteral("http://x/"));
    QVERIFY(!fields.contains(QStringLiteral("NOTIFY * HTTP/1.1")));
}

// A search sent to the fake camera's port on 127.0.0.1 is answered; the answer makes one camera,
// which reads its description.
void TestSonyCamera::discovery()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    QVERIFY(camera);
    QCOMPARE(rig.fake.searches.size(), 1);
    QCOMPARE(rig.fake.searches.first(), WzSonyDiscovery::searchRequest(QHostAddress::LocalHost, rig.fake.udpPort()));
    QCOMPARE(camera->name(), QStringLiteral("ILCE-FAKE"));
    QCOMPARE(camera->serialNumber(), QStringLiteral("uuid:00000000-0000-0010-8000-fakefake0001"));
    QCOMPARE(camera->typeName(), QStringLiteral("Sony"));
    QCOMPARE(camera->cameraServiceAddress().toString(), rig.fake.base() + QStringLiteral("/sony"));
    // Searching again finds the same service, which makes no second camera.
    QSignalSpy updated(&rig.list, &WzCameraList::listUpdated);
    const int read = rig.discovery.datagramsRead();
    rig.discovery.enumerate(rig.list);
    QTRY_COMPARE(rig.fake.searches.size(), 2);
    // The answer to the second search has been acted on.
    QTRY_COMPARE(rig.discovery.datagramsRead(), read + 1);
    QCOMPARE(rig.list.allCameras().size(), 1);
    QCOMPARE(updated.size(), 0);
}

void TestSonyCamera::offeredOnceItsNameIsKnown_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("it answers after a while") << true;
    QTest::newRow("it goes before it answers") << false;
}

// A camera found while it does not answer (frozen, or found again after it froze) is not offered
// without its name: it is listed once its description has come, and goes when that never comes.
void TestSonyCamera::offeredOnceItsNameIsKnown()
{
    QFETCH(bool, answers);
    SonyRig rig;
    rig.fake.holdDescription = true;
    rig.discovery.enumerate(rig.list);
    QTRY_COMPARE(rig.fake.heldDescriptions(), 1);
    QCOMPARE(rig.list.allCameras().size(), 1);
    QCOMPARE(rig.list.shownCameras().size(), 0);
    if (answers) {
        rig.fake.releaseDescriptions();
        QTRY_COMPARE(rig.list.shownCameras().size(), 1);
        QCOMPARE(rig.list.shownCameras().first()->name(), QStringLiteral("ILCE-FAKE"));
    } else {
        rig.fake.stop();
        QTRY_VERIFY(rig.list.allCameras().isEmpty());
        QCOMPARE(rig.list.shownCameras().size(), 0);
    }
}

void TestSonyCamera::datagramsThatMakeNoCamera_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("serviceField");
    QTest::addColumn<QString>("serviceType");
    const QString type = QStringLiteral("urn:schemas-sony-com:service:ScalarWebAPI:1");
    QTest::newRow("another host") << "http://10.1.2.3:64321/desc.xml"
                                  << "NT" << type;
    QTest::newRow("a name, not the address") << "http://localhost:64321/desc.xml"
                                             << "NT" << type;
    QTest::newRow("https") << "https://127.0.0.1:64321/desc.xml"
                           << "NT" << type;
    QTest::newRow("file") << "file:///etc/passwd"
                          << "NT" << type;
    QTest::newRow("user in the address") << "http://me@127.0.0.1:64321/desc.xml"
                                         << "NT" << type;
    QTest::newRow("service in other case") << "http://127.0.0.1:64321/desc.xml"
                                           << "NT" << type.toUpper();
    QTest::newRow("field in other case") << "http://127.0.0.1:64321/desc.xml"
                                         << "nt" << type;
    QTest::newRow("another service") << "http://127.0.0.1:64321/desc.xml"
                                     << "ST"
                                     << "upnp:rootdevice";
}

void TestSonyCamera::datagramsThatMakeNoCamera()
{
    QFETCH(QString, location);
    QFETCH(QString, serviceField);
    QFETCH(QString, serviceType);
    SonyRig rig;
    rig.discovery.enumerate(rig.list);
    QTRY_COMPARE(rig.list.allCameras().size(), 1);
    const QByteArray datagram =
        QStringLiteral("NOTIFY * HTTP/1.1\r\n%1: %2\r\nUSN: other-camera\r\nLOCATION: %3\r\n\r\n")
            .arg(serviceField, serviceType, location)
            .toUtf8();
    rig.discovery.handleDatagram(datagram, QHostAddress::LocalHost);
    QCOMPARE(rig.list.allCameras().size(), 1);
    // The same datagram with the camera's own address is a camera.
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("another host")) {
        rig.discovery.handleDatagram(datagram, QHostAddress(QStringLiteral("10.1.2.3")));
        QCOMPARE(rig.list.allCameras().size(), 2);
    }
}

// Anything on the network may announce the service, as often as it likes: cameras are made up
// to the limit, each with its connections and worker, and announcements beyond it are passed over.
void TestSonyCamera::announcementsBeyondTheLimitMakeNoCamera()
{
    SonyRig rig;
    rig.discovery.enumerate(rig.list);
    QTRY_COMPARE(rig.list.allCameras().size(), 1);
    for (int i = 0; i < 3 * WzSonyDiscovery::kMaxCameras; ++i) {
        // Loopback addresses all, so that nothing leaves the machine.
        const QString address = QStringLiteral("127.0.%1.%2").arg(i / 200 + 1).arg(i % 200 + 1);
        const QByteArray datagram = QStringLiteral("NOTIFY * HTTP/1.1\r\nNT: %1\r\nUSN: camera-%2\r\n"
                                                   "LOCATION: http://%3:64321/desc.xml\r\n\r\n")
                                        .arg(WzSonyDiscovery::kServiceType)
                                        .arg(i)
                                        .arg(address)
                                        .toUtf8();
        rig.discovery.handleDatagram(datagram, QHostAddress(address));
    }
    QCOMPARE(rig.list.allCameras().size(), WzSonyDiscovery::kMaxCameras);
}

// open: application info, the first events, record mode, then the event loop; the settings come
// from the events.
void TestSonyCamera::startUpAndSettings()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    QVERIFY(camera);
    QVERIFY(camera->open());
    QTRY_COMPARE(rig.fake.waitingEventPolls(), 1);
    // Record mode and the event loop start together, on connections of their own.
    QTRY_COMPARE(rig.fake.calls.size(), 4);
    QCOMPARE(rig.fake.methods().mid(0, 2),
             (QStringList{QStringLiteral("getApplicationInfo"), QStringLiteral("getEvent")}));
    QCOMPARE(rig.fake.calls.at(1).value(QStringLiteral("params")).toArray(), QJsonArray{false});
    QStringList started = rig.fake.methods().mid(2);
    started.sort();
    QCOMPARE(started, (QStringList{QStringLiteral("getEvent"), QStringLiteral("startRecMode")}));
    const int poll = rig.fake.methods().lastIndexOf(QStringLiteral("getEvent"));
    QCOMPARE(rig.fake.calls.at(poll).value(QStringLiteral("version")).toString(), QStringLiteral("1.3"));
    QCOMPARE(rig.fake.calls.at(poll).value(QStringLiteral("params")).toArray(), QJsonArray{true});
    QTRY_VERIFY_WITH_TIMEOUT(rig.fake.methods().contains(QStringLiteral("setPostviewImageSize")), 5000);
    QVERIFY(rig.fake.methods().contains(QStringLiteral("getAvailableShutterSpeed")));

    QCOMPARE(texts(camera->shutter()->values()),
             (QStringList{QStringLiteral("1/125"), QStringLiteral("1/60"), QStringLiteral("1/30")}));
    QCOMPARE(camera->shutter()->text(), QStringLiteral("1/60"));
    QCOMPARE(texts(camera->aperture()->values()),
             (QStringList{QStringLiteral("4.0"), QStringLiteral("5.6"), QStringLiteral("8.0")}));
    QCOMPARE(camera->aperture()->currentIndex(), 1);
    QVERIFY(!camera->aperture()->isReadOnly());
    QVERIFY(camera->iso()->isReadOnly()); // no setIsoSpeedRate among the available methods
    QCOMPARE(camera->battery()->value().toDouble(), 200.0 / 3);
    QCOMPARE(camera->cameraStatus(), QStringLiteral("IDLE"));
    QCOMPARE(camera->postviewImageSize(), QStringLiteral("2M"));

    // A later event changes the current value; the widgets hear of it.
    QSignalSpy valueChanged(camera->aperture(), &WzCameraProperty::changedValue);
    rig.fake.pushEvents(QJsonArray{
        QJsonValue(),
        QJsonObject{{QStringLiteral("type"), QStringLiteral("fNumber")},
                    {QStringLiteral("currentFNumber"), QStringLiteral("8.0")},
                    {QStringLiteral("fNumberCandidates"), QJsonArray{QStringLiteral("4.0"), QStringLiteral("8.0")}}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("batteryInfo")},
                    {QStringLiteral("batteryInfo"), QJsonArray{}}}});
    QTRY_COMPARE(valueChanged.size(), 1);
    QCOMPARE(camera->aperture()->currentIndex(), 1);
    QCOMPARE(camera->battery()->value(), QVariant(false));
}

// However often the camera is connected, it keeps one event loop.
void TestSonyCamera::oneEventLoop()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    camera->open();
    QTRY_COMPARE(rig.fake.waitingEventPolls(), 1);
    const int calls = camera->apiCalls();
    camera->close();
    camera->open();
    camera->open();
    // Opened again, the camera sends nothing: it keeps the one start-up and event loop it has.
    QCOMPARE(camera->apiCalls(), calls);
    QCOMPARE(rig.fake.methods().count(QStringLiteral("getApplicationInfo")), 1);
    QCOMPARE(rig.fake.waitingEventPolls(), 1);
    rig.fake.pushEvents({});
    QTRY_COMPARE(rig.fake.methods().count(QStringLiteral("getEvent")), 3);
    QTRY_COMPARE(rig.fake.waitingEventPolls(), 1);
}

void TestSonyCamera::failedEventsBackOff_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: an HTTP error
    QTest::newRow("HTTP error") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    QTest::newRow("JSON but no object") << QByteArray("[1]");
}

// A failing event request (an HTTP error, or an answer that is no JSON object) is repeated after a
// pause that doubles with every further failure, and the pause ends with the first success.
void TestSonyCamera::failedEventsBackOff()
{
    QFETCH(QByteArray, answer);
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    rig.fake.availableApis.removeAll(QStringLiteral("startRecMode"));
    QSignalSpy errors(camera, &WzCameraControl::errorLog);
    camera->open();
    QTRY_COMPARE(rig.fake.waitingEventPolls(), 1);
    if (answer.isEmpty())
        rig.fake.failingMethods.insert(QStringLiteral("getEvent"));
    else
        rig.fake.rawAnswers.insert(QStringLiteral("getEvent"), answer);
    rig.fake.pushEvents({}); // ends the waiting poll; the next ones fail
    QTRY_COMPARE(camera->retryDelayMs(), WzSonyCameraControl::kFirstRetryMs);
    const int eventCalls = int(rig.fake.methods().count(QStringLiteral("getEvent")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->retryDelayMs(), 2 * WzSonyCameraControl::kFirstRetryMs, 5000);
    QCOMPARE(rig.fake.methods().count(QStringLiteral("getEvent")), eventCalls + 1);
    QVERIFY(errors.size() >= 2);
    rig.fake.failingMethods.clear();
    rig.fake.rawAnswers.clear();
    QTRY_COMPARE_WITH_TIMEOUT(rig.fake.waitingEventPolls(), 1, 5000);
    rig.fake.pushEvents({});
    QTRY_COMPARE(camera->retryDelayMs(), 0);
}

// Without the "Original" picture size the camera is asked for it first; the picture comes from
// the address the camera gives, as bytes without a file name.
void TestSonyCamera::trigger()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    QSignalSpy images(camera, &WzCameraControl::newImage);
    QCOMPARE(camera->trigger(), 0);
    QTRY_COMPARE(images.size(), 1);
    QCOMPARE(rig.fake.methods(),
             (QStringList{QStringLiteral("setPostviewImageSize"), QStringLiteral("actTakePicture")}));
    QCOMPARE(rig.fake.calls.first().value(QStringLiteral("params")).toArray(), QJsonArray{QStringLiteral("Original")});
    QCOMPARE(images.first().at(0).toByteArray(), rig.fake.picture);
    QCOMPARE(images.first().at(1).toString(), QStringLiteral(""));
}

void TestSonyCamera::cameraThatStops_data()
{
    QTest::addColumn<bool>("triggered");
    QTest::newRow("while it waits") << false;
    QTest::newRow("as it takes a picture") << true;
}

// A camera that is switched off is lost within a few requests (at once when a picture was asked
// for), every error naming it; it stops asking, leaves the list and goes, so that the camera that
// answers a search later is a new one.
void TestSonyCamera::cameraThatStops()
{
    QFETCH(bool, triggered);
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    QVERIFY(camera);
    rig.fake.availableApis.removeAll(QStringLiteral("startRecMode"));
    camera->open();
    QTRY_COMPARE(rig.fake.waitingEventPolls(), 1);
    QPointer<WzSonyCameraControl> guarded(camera);
    QSignalSpy lost(camera, &WzCameraControl::lost);
    QSignalSpy errors(camera, &WzCameraControl::errorLog);
    QSignalSpy images(camera, &WzCameraControl::newImage);
    rig.fake.stop();
    if (triggered) {
        QCOMPARE(camera->trigger(), 0);
        QTRY_COMPARE(lost.size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 20000);
    }
    QVERIFY(!lost.first().first().toString().isEmpty());
    QVERIFY(!errors.isEmpty());
    for (const QString &error : texts(errors.first()) + texts(errors.last()))
        QVERIFY2(error.startsWith(QLatin1String("ILCE-FAKE: ")), qPrintable(error));
    QTRY_VERIFY(!guarded);
    QVERIFY(rig.list.allCameras().isEmpty());
    QCOMPARE(images.size(), 0);
    QCOMPARE(lost.size(), 1);
}

// A camera that answers a picture's request with an error is there, but the picture will not come.
void TestSonyCamera::pictureTheCameraRefuses()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    QVERIFY(camera);
    rig.fake.failingMethods.insert(QStringLiteral("actTakePicture"));
    QSignalSpy failed(camera, &WzCameraControl::captureFailed);
    QSignalSpy lost(camera, &WzCameraControl::lost);
    QCOMPARE(camera->trigger(), 0);
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QLatin1String("Internal Server Error")));
    QCOMPARE(lost.size(), 0);
    QCOMPARE(rig.list.allCameras(), QList<WzCameraControl *>{camera});
}

void TestSonyCamera::pictureOutsideTheCamera_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("another host") << "http://10.1.2.3/pict.jpg";
    QTest::newRow("a file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/pict.jpg";
}

void TestSonyCamera::pictureOutsideTheCamera()
{
    QFETCH(QString, address);
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    rig.fake.pictureAddress = address;
    QSignalSpy images(camera, &WzCameraControl::newImage);
    QSignalSpy errors(camera, &WzCameraControl::errorLog);
    QSignalSpy failed(camera, &WzCameraControl::captureFailed);
    camera->trigger();
    // The picture has failed: nothing more comes of this trigger.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().first().toString().contains(address));
    QCOMPARE(images.size(), 0);
}

// A redirect is an address the camera did not give: it is reported, not followed, also when it
// leads back to this machine under a name.
void TestSonyCamera::redirectsAreNotFollowed()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    rig.fake.pictureAddress = rig.fake.base() + QStringLiteral("/moved");
    rig.fake.redirectTarget = QStringLiteral("http://localhost:%1/postview/pict.jpg").arg(rig.fake.httpPort());
    QSignalSpy images(camera, &WzCameraControl::newImage);
    QSignalSpy errors(camera, &WzCameraControl::errorLog);
    camera->trigger();
    QTRY_COMPARE(errors.size() + images.size(), 1);
    QCOMPARE(images.size(), 0);
    QVERIFY(errors.first().first().toString().contains(rig.fake.redirectTarget));
}

// A choice is sent once; while the camera has not answered, further choices wait; the value
// already current is not sent.
void TestSonyCamera::commit()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    camera->open();
    QTRY_COMPARE(camera->aperture()->values().size(), 3);
    WzCameraProperty *aperture = camera->aperture();
    QVERIFY(!aperture->commitValue(QStringLiteral("5.6")));
    QSignalSpy called(&rig.fake, &FakeSonyCamera::called);
    aperture->changeIndex(2);
    QVERIFY(aperture->isUpdatingFromCamera());
    aperture->changeIndex(0);
    QTRY_VERIFY(!aperture->isUpdatingFromCamera());
    QStringList sets;
    for (const QJsonObject &call : rig.fake.calls) {
        if (call.value(QStringLiteral("method")).toString().startsWith(QLatin1String("set")))
            sets.append(
                call.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
                + QString::fromUtf8(
                    QJsonDocument(call.value(QStringLiteral("params")).toArray()).toJson(QJsonDocument::Compact)));
    }
    QVERIFY(sets.contains(QStringLiteral("setFNumber [\"8.0\"]")));
    QVERIFY(!sets.contains(QStringLiteral("setFNumber [\"4.0\"]")));
    QCOMPARE(aperture->value(), QVariant(QStringLiteral("8.0")));
}

// Every frame the camera streams arrives, also with damage between frames; frame information
// (payload type 2) is passed over.
void TestSonyCamera::liveView()
{
    SonyRig rig;
    WzSonyCameraControl *camera = rig.find();
    for (int i = 0; i < 40; ++i)
        rig.fake.liveViewImages.append(QByteArray("\xFF\xD8 frame ", 9) + QByteArray::number(i) + "\xFF\xD9");
    rig.fake.damageBetweenFrames =
        FakeSonyCamera::liveViewFrame("frame information", 2) + QByteArray("\x00\xFF\x07junk", 7);
    QSignalSpy frames(camera, &WzCameraControl::newLiveViewImageRaw);
    QSignalSpy errors(camera, &WzCameraControl::errorLog);
    camera->startLiveView();
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 40, 10000);
    QCOMPARE(rig.fake.sentFrames(), 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(frames.at(i).first().toByteArray(), rig.fake.liveViewImages.at(i));
    QVERIFY(errors.isEmpty());
    camera->stopLiveView();
    QTRY_VERIFY(rig.fake.methods().contains(QStringLiteral("stopLiveview")));
}

void TestSonyCamera::oversizedDescription_data()
{
    QTest::addColumn<bool>("announceLength");
    QTest::newRow("length announced") << true;
    QTest::newRow("length not announced") << false;
}

void TestSonyCamera::oversizedDescription()
{
    QFETCH(bool, announceLength);
    SonyRig rig;
    rig.fake.announceLength = announceLength;
    rig.fake.descriptionPadding = QByteArray(CameraDescriptionReplyBounds.maxBytes, ' ');
    QStringList errors;
    QSet<WzCameraControl *> heard;
    // Listens to the camera from the moment it is added, before its description can arrive.
    connect(&rig.list, &WzCameraList::listUpdated, this, [&] {
        for (WzCameraControl *camera : rig.list.allCameras()) {
            if (!heard.contains(camera))
                connect(camera, &WzCameraControl::errorLog, this, [&](const QString &error) { errors.append(error); });
            heard.insert(camera);
        }
    });
    rig.discovery.enumerate(rig.list);
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QLatin1String("too large")));
    // Never offered without its name, and gone.
    QCOMPARE(rig.list.shownCameras().size(), 0);
    QTRY_VERIFY(rig.list.allCameras().isEmpty());
}

void TestSonyCamera::liveViewParser_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("left");
    const QByteArray a = FakeSonyCamera::liveViewFrame("AAAA");
    const QByteArray b = FakeSonyCamera::liveViewFrame("BB", 1, 3);
    const QByteArray info = FakeSonyCamera::liveViewFrame("info", 2);
    QTest::newRow("two frames at once") << a + b << QStringList{QStringLiteral("AAAA"), QStringLiteral("BB")} << 0;
    QTest::newRow("frame information passed over") << info + a << QStringList{QStringLiteral("AAAA")} << 0;
    QTest::newRow("132 bytes wait") << b.left(132) << QStringList{} << 132;
    QTest::newRow("half a frame waits") << a + b.left(140) << QStringList{QStringLiteral("AAAA")} << 140;
    QTest::newRow("damage before a frame")
        << QByteArray("\x01\xFF\xFFjunk", 7) + a << QStringList{QStringLiteral("AAAA")} << 0;
    QByteArray wrongCode = a;
    wrongCode[9] = 'x';
    QTest::newRow("wrong start code") << wrongCode + b << QStringList{QStringLiteral("BB")} << 0;
    QByteArray huge = FakeSonyCamera::liveViewFrame("x");
    huge[12] = char(0x7F); // a data size far beyond any frame
    QTest::newRow("impossible size") << huge + a << QStringList{QStringLiteral("AAAA")} << 0;
    QTest::newRow("garbage dropped") << QByteArray(WzSonyLiveViewParser::kMaxBufferSize + 1, 'z') << QStringList{} << 0;
}

void TestSonyCamera::liveViewParser()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, frames);
    QFETCH(int, left);
    WzSonyLiveViewParser parser;
    parser.append(stream);
    QStringList found;
    for (const QByteArray &frame : parser.takeFrames())
        found.append(QString::fromLatin1(frame));
    QCOMPARE(found, frames);
    QCOMPARE(parser.bufferedBytes(), left);
}

QTEST_GUILESS_MAIN(TestSonyCamera)
#include "tst_sonycamera.moc"
