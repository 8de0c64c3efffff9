/*
 * Drives the Canon SDK camera control against a fake of the SDK that lives in the same process,
 * checking both what the control reports and which calls reach the fake. Apart from the library
 * test, each test builds one CanonRig, which resets the shared fake and puts a described camera on
 * it. A test then scripts the fake (values, allowed codes, failing calls, events), acts on the
 * camera, and compares emitted signals or the recorded call strings. Because the fake is a
 * singleton, two rigs must not be alive at the same time.
 */
#include "capture/camera/canon/wzcameracontrolcanon.h"
#include "capture/camera/canon/wzcanoncameraproperty.h"
#include "capture/camera/canon/wzcanoncodetexts.h"
#include "capture/camera/wzcameras.h"

#include "cameratestrig.h"
#include "support/camera/fakecanonsdk.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// The transfer request is the object event that makes the camera fetch an item; events() fires
// 0x0201 with the same item as the counter-example that must fetch nothing.
constexpr quint32 kObjectTransferRequest = 0x0208;
// A value change makes the setting read its value again, and a list change makes it read its
// choices again; events() checks the two signals separately.
constexpr quint32 kPropertyValueChanged = 0x0101;
constexpr quint32 kPropertyListChanged = 0x0102;

// Reduces a spy to the first argument of each emission, in order, so a whole log can be compared
// with one expected list. A signal without arguments cannot be used here, since first() needs an
// element.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.first().toString());
    return result;
}

// A camera list with the fake SDK's back-end and one camera on it, described like a real one.
struct CanonRig
{
    // The SDK wrapper is built from the fake's function table before the body runs, so the table
    // has to stay valid across the reset that follows.
    CanonRig()
        : sdk(std::make_shared<WzCanonSdk>(fake().functions()))
    {
        // The fake outlives the rig, so what an earlier test left in it has to go before this
        // rig's camera is added.
        fake().reset();
        handle = fake().addCamera("Canon EOS Fake");
        FakeCanonCamera *fakeCamera = fake().camera(handle);
        // Raw codes as the SDK would deliver them. The tests rely on several: aperture 0x30 reads
        // as "5.6", battery 57 as "57%", and the output device must be 1 so that liveView() can
        // see it change and return.
        fakeCamera->values = {{WzCameraControlCanon::PropBatteryLevel, 57},
                              {WzCameraControlCanon::PropAperture, 0x30},
                              {WzCameraControlCanon::PropShutterSpeed, 0x68},
                              {WzCameraControlCanon::PropIsoSpeed, 0x48},
                              {WzCameraControlCanon::PropAeMode, 3},
                              {WzCameraControlCanon::PropWhiteBalance, 0},
                              {WzCameraControlCanon::PropImageQuality, 0x00130F0F},
                              {WzCameraControlCanon::PropEvfOutputDevice, 1}};
        // The codes are out of order on purpose: settings() expects aperture 0x38, 0x20, 0x30 to
        // come back as 0x20, 0x30, 0x38. Battery has no entry here, which is what makes it read
        // only. The indexes in changeIndex_data() depend on these lists, so changing one means
        // changing the other.
        fakeCamera->allowed = {{WzCameraControlCanon::PropAperture, {0x38, 0x20, 0x30}},
                               {WzCameraControlCanon::PropShutterSpeed, {0x0C, 0x60, 0x70, 0x68}},
                               {WzCameraControlCanon::PropIsoSpeed, {0x48, 0x50}},
                               {WzCameraControlCanon::PropAeMode, {3, 0, 1}}};
        // The back-end has to be in place before refresh(), which finds the camera through it.
        list.setBackend(WzCameraList::CanonSdkBackend, std::make_unique<WzCanonSdkBackend>(sdk));
        list.refresh();
        // value(0) gives null for an empty list and the cast passes that on, so a failed
        // enumeration shows up as a null camera instead of an out-of-range access.
        camera = qobject_cast<WzCameraControlCanon *>(list.shownCameras().value(0));
    }
    // The cameras are deleted in the body, while the list and the SDK wrapper still exist; the
    // members are destroyed only afterwards, the list before the wrapper.
    ~CanonRig() { qDeleteAll(list.allCameras()); }

    static FakeCanonSdk &fake() { return FakeCanonSdk::instance(); }

    // Shared with the back-end, so the wrapper lives at least as long as the rig.
    std::shared_ptr<WzCanonSdk> sdk;
    // Key to this camera's state inside the fake; tests use it to change values behind the
    // control's back and to fire events.
    WzCanonRef handle = nullptr;
    WzCameraList list;
    WzCameraControlCanon *camera = nullptr;
};

} // namespace

class TestCanonCamera : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so the debug log
    // setting written by one row of sdkTwinOfAPtpCamera() cannot reach the next.
    void init() { QSettings().clear(); }
    void enumeration();
    void enumerationError();
    void deviceInfo();
    void sdkTwinOfAPtpCamera_data();
    void sdkTwinOfAPtpCamera();
    void openSession_data();
    void openSession();
    void settings();
    void valueTexts_data();
    void valueTexts();
    void changeIndex_data();
    void changeIndex();
    void events();
    void download_data();
    void download();
    void keepAlive();
    void lensDrive_data();
    void lensDrive();
    void liveView();
    void triggerAndTarget();
    void library();
};

// Known cameras stay, new ones are added, vanished ones hidden (and offered again when they
// come back); the SDK's list is released every time.
void TestCanonCamera::enumeration()
{
    CanonRig rig;
    QVERIFY(rig.camera);
    QCOMPARE(rig.camera->typeName(), QStringLiteral("Canon"));
    // The spy starts after the rig's own refresh, so it counts later changes alone; a refresh that
    // finds the same camera must stay silent.
    QSignalSpy updated(&rig.list, &WzCameraList::listUpdated);
    rig.list.refresh();
    QCOMPARE(updated.size(), 0);
    const WzCanonRef second = rig.fake().addCamera("Canon EOS Second");
    rig.list.refresh();
    QCOMPARE(updated.size(), 1);
    QCOMPARE(rig.list.shownCameras().size(), 2);
    // Unplugging takes the camera out of the shown list but keeps its object: one shown, two in
    // total.
    rig.fake().unplug(second);
    rig.list.refresh();
    QCOMPARE(rig.list.shownCameras().size(), 1);
    QCOMPARE(rig.list.allCameras().size(), 2);
    // The same handle returns, so the hidden object is shown again. A total of three would mean a
    // duplicate had been made.
    rig.fake().plug(second);
    rig.list.refresh();
    QCOMPARE(rig.list.shownCameras().size(), 2);
    QCOMPARE(rig.list.allCameras().size(), 2);
    QVERIFY(rig.fake().openHandles.isEmpty());
}

void TestCanonCamera::enumerationError()
{
    CanonRig rig;
    // The second camera never gets an object because the failing call ends the pass first; that is
    // why the total stays at one below.
    rig.fake().addCamera("Canon EOS Second");
    rig.fake().failCall(QStringLiteral("getChildAtIndex"), 0x0080);
    rig.list.refresh();
    // The error ends the pass: nothing is found, so the known camera is hidden.
    QVERIFY(rig.list.shownCameras().isEmpty());
    QCOMPARE(rig.list.allCameras().size(), 1);
    QVERIFY(rig.fake().openHandles.isEmpty());
}

void TestCanonCamera::deviceInfo()
{
    CanonRig rig;
    QCOMPARE(rig.camera->name(), QStringLiteral("Canon EOS Fake"));
    QCOMPARE(rig.camera->manufacturer(), QStringLiteral("Canon"));
    QCOMPARE(rig.camera->serialNumber(), QStringLiteral("083012345"));
    rig.fake().failCall(QStringLiteral("getDeviceInfo"), 0x0061);
    rig.fake().failCall(QStringLiteral("getPropertyData"), 0x0050);
    rig.camera->readDeviceInfo();
    QCOMPARE(rig.camera->name(), QStringLiteral("???"));
    QCOMPARE(rig.camera->serialNumber(), QStringLiteral("???"));
}

// A camera both back-ends find is offered once, as the SDK camera, unless the debug log is on.
void TestCanonCamera::sdkTwinOfAPtpCamera_data()
{
    QTest::addColumn<bool>("debugLog");
    QTest::addColumn<int>("shown");
    QTest::newRow("once") << false << 1;
    QTest::newRow("twice with the debug log") << true << 2;
}

void TestCanonCamera::sdkTwinOfAPtpCamera()
{
    QFETCH(bool, debugLog);
    QFETCH(int, shown);
    // Written before the rig exists so that the refreshes in this test already see it.
    QSettings().setValue(QStringLiteral("capture/showdebuglog"), debugLog);
    CanonRig rig;
    auto bus = installFakePtpBus(&rig.list);
    auto device = std::make_shared<FakePtpDevice>(FakePtpDevice::Canon);
    // The PTP device takes the SDK camera's name, which makes the two look like one camera found
    // twice.
    device->usbName = QStringLiteral("Canon EOS Fake");
    bus->plug(QStringLiteral("usb:1-4"), device);
    rig.list.refresh();
    QCOMPARE(rig.list.shownCameras().size(), shown);
    QVERIFY(rig.list.shownCameras().contains(rig.camera));
    // Both rows expect two objects in total: the PTP twin is created either way and merely left
    // out of the shown list when the debug log is off.
    QCOMPARE(rig.list.allCameras().size(), 2);
}

void TestCanonCamera::openSession_data()
{
    QTest::addColumn<quint32>("result");
    QTest::addColumn<bool>("opened");
    QTest::newRow("ok") << 0u << true;
    // Result 2 is tolerated: the session counts as open and, as the expected log in openSession()
    // shows, no error is reported for it.
    QTest::newRow("internal error counts as open") << 2u << true;
    QTest::newRow("busy") << 0x81u << false;
}

void TestCanonCamera::openSession()
{
    QFETCH(quint32, result);
    QFETCH(bool, opened);
    CanonRig rig;
    rig.fake().failCall(QStringLiteral("openSession"), result);
    // Registering the state handler fails in each row. When the session opened, that adds "Not
    // supported" to the log but does not undo the opening; when it was busy, "Device busy" stands
    // alone, so no handler error may follow a refused session.
    rig.fake().failCall(QStringLiteral("setStateEventHandler"), 0x0007);
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    QCOMPARE(rig.camera->open(), opened);
    // Settings exist only while a session is open, so a null aperture here means that opening
    // failed.
    QCOMPARE(bool(rig.camera->aperture()), opened);
    QCOMPARE(texts(errors), opened ? QStringList{QStringLiteral("Error: Not supported")}
                                   : QStringList{QStringLiteral("Error: Device busy")});
    if (opened) {
        // The camera hands itself to the SDK as the context of its object events; the static
        // handler finds its way back to the camera through this pointer.
        QCOMPARE(rig.fake().camera(rig.handle)->objectContext, rig.camera);
        rig.camera->close();
        QVERIFY(!rig.camera->aperture());
    }
}

// The settings' values come from the descriptions: the camera's order, aperture ascending,
// shutter descending; a setting without values is read only.
void TestCanonCamera::settings()
{
    CanonRig rig;
    rig.camera->open();
    // Flattens a setting's choices to raw codes so that their order can be compared directly.
    const auto values = [](WzCameraProperty *property) {
        QList<quint32> codes;
        for (const QVariant &value : property->values())
            codes.append(value.toUInt());
        return codes;
    };
    QCOMPARE(values(rig.camera->aperture()), (QList<quint32>{0x20, 0x30, 0x38}));
    QCOMPARE(values(rig.camera->shutter()), (QList<quint32>{0x70, 0x68, 0x60, 0x0C}));
    QCOMPARE(values(rig.camera->programMode()), (QList<quint32>{3, 0, 1}));
    QCOMPARE(rig.camera->aperture()->text(), QStringLiteral("5.6"));
    // The index counts in the sorted list, not in the camera's own: 0x30 comes last in the rig's
    // list but second in 0x20, 0x30, 0x38.
    QCOMPARE(rig.camera->aperture()->currentIndex(), 1);
    QVERIFY(rig.camera->battery()->isReadOnly());
    QCOMPARE(rig.camera->battery()->text(), QStringLiteral("57%"));
    QVERIFY(!rig.camera->iso()->isReadOnly());
    // A setting the camera does not offer is a null pointer, so callers have to test it before
    // use.
    QVERIFY(!rig.camera->focalLength());
    QVERIFY(!rig.camera->compression());
    QSignalSpy enumChanged(rig.camera->aperture(), &WzCameraProperty::changedEnum);
    // Reading the same choices again must not announce a change; only the code appended below
    // makes the list differ.
    rig.camera->aperture()->update();
    QCOMPARE(enumChanged.size(), 0);
    rig.fake().camera(rig.handle)->allowed[WzCameraControlCanon::PropAperture].append(0x40);
    rig.camera->aperture()->update();
    QCOMPARE(enumChanged.size(), 1);
}

void TestCanonCamera::valueTexts_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    using C = WzCameraControlCanon;
    // The all-ones battery code means mains power and must not be printed as a percentage.
    QTest::newRow("battery on mains") << quint32(C::PropBatteryLevel) << 0xFFFFFFFFu << "AC"
                                      << "";
    QTest::newRow("battery") << quint32(C::PropBatteryLevel) << 57u << "57%"
                             << "";
    QTest::newRow("aperture") << quint32(C::PropAperture) << 0x2Bu << "4.5"
                              << "";
    // Unknown codes keep their number visible behind a question mark: aperture in hexadecimal, ISO
    // in decimal, so 0x49 below becomes "? 73".
    QTest::newRow("aperture unknown") << quint32(C::PropAperture) << 0x71u << "? 0x71"
                                      << "";
    QTest::newRow("shutter bulb") << quint32(C::PropShutterSpeed) << 0x0Cu << "Bulb"
                                  << "";
    QTest::newRow("shutter") << quint32(C::PropShutterSpeed) << 0x9Du << "1/6400 s"
                             << "";
    QTest::newRow("iso auto") << quint32(C::PropIsoSpeed) << 0u << "Auto"
                              << "";
    QTest::newRow("iso unknown") << quint32(C::PropIsoSpeed) << 0x49u << "? 73"
                                 << "";
    QTest::newRow("program") << quint32(C::PropAeMode) << 19u << "Creative Auto"
                             << ":/images/pm_canon_creativeauto.png";
    QTest::newRow("bulb mode") << quint32(C::PropAeMode) << 4u << "Bulb"
                               << "";
    QTest::newRow("mode unknown") << quint32(C::PropAeMode) << 16u << "? 16"
                                  << "";
    QTest::newRow("white balance") << quint32(C::PropWhiteBalance) << 11u << "Custom PC-2"
                                   << ":/images/wb_custom.png";
    QTest::newRow("large fine jpeg") << quint32(C::PropImageQuality) << 0x00130F0Fu << "L, JPEG fine"
                                     << "";
    // The code holds two formats in its upper and lower 16 bits, and their texts are joined with
    // "&".
    QTest::newRow("raw and jpeg") << quint32(C::PropImageQuality) << 0x00640013u << "L, CR2 lossless & L, JPEG"
                                  << "";
    QTest::newRow("small 3") << quint32(C::PropImageQuality) << 0x10120000u << "S3, JPEG normal"
                             << "";
    // An unknown code is still taken apart: in 0x0979 the size byte 09 gives "? 9", and the digits
    // 7 and 9 after it give "? 7 ?9".
    QTest::newRow("unknown parts") << quint32(C::PropImageQuality) << 0x09790000u << "? 9, ? 7 ?9"
                                   << "";
}

void TestCanonCamera::valueTexts()
{
    QFETCH(quint32, id);
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    CanonRig rig;
    // The property is made straight from its id, without a session or a value from the camera.
    // Declared after the rig, it is destroyed first, while its camera still exists.
    std::unique_ptr<WzCanonCameraProperty> property(createCanonCameraProperty(rig.camera, id));
    QCOMPARE(property->valueText(code), text);
    // Compares only whether there is an icon; the path in the data column is not checked against
    // the image.
    QCOMPARE(property->valueIcon(code).isNull(), icon.isEmpty());
}

// Choosing writes the value and announces it; "-" and Bulb are never written; choosing the
// current value sends nothing.
void TestCanonCamera::changeIndex_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("written");
    // Indexes refer to the sorted lists: aperture 2 is 0x38 in 0x20, 0x30, 0x38, and shutter 3 is
    // 0x0C, Bulb, in 0x70, 0x68, 0x60, 0x0C.
    QTest::newRow("aperture 8") << quint32(WzCameraControlCanon::PropAperture) << 2 << "setPropertyData 0x405 0x38";
    QTest::newRow("shutter bulb") << quint32(WzCameraControlCanon::PropShutterSpeed) << 3 << "";
    QTest::newRow("current value") << quint32(WzCameraControlCanon::PropAperture) << 1 << "";
    // Three is the first index past the end of the three apertures, so it must be ignored.
    QTest::newRow("outside the list") << quint32(WzCameraControlCanon::PropAperture) << 3 << "";
}

void TestCanonCamera::changeIndex()
{
    QFETCH(quint32, id);
    QFETCH(int, index);
    QFETCH(QString, written);
    CanonRig rig;
    rig.camera->open();
    WzCanonCameraProperty *property = rig.camera->property(id);
    // Opening the camera makes SDK calls of its own, which would otherwise be mixed with those of
    // changeIndex().
    rig.fake().calls.clear();
    QSignalSpy indexChanged(property, &WzCameraProperty::changedIndex);
    QSignalSpy valueChanged(property, &WzCameraProperty::changedValue);
    property->changeIndex(index);
    QStringList writes = rig.fake().calls.filter(QStringLiteral("setPropertyData"));
    QCOMPARE(writes, written.isEmpty() ? QStringList() : QStringList{written});
    QCOMPARE(indexChanged.size(), written.isEmpty() ? 0 : 1);
    QCOMPARE(valueChanged.size(), written.isEmpty() ? 0 : 1);
    // The updating flag has to be down again on every path, including the ones that return without
    // writing.
    QVERIFY(!rig.camera->updating);
}

void TestCanonCamera::events()
{
    CanonRig rig;
    rig.camera->open();
    QSignalSpy images(rig.camera, &WzCameraControl::newImage);
    QSignalSpy debug(rig.camera, &WzCameraControl::debugLog);
    const WzCanonRef item = rig.fake().addItem("jpeg bytes", "IMG_0042.JPG");
    rig.fake().fireObjectEvent(rig.handle, 0x0201, item); // not an image to fetch
    QCOMPARE(images.size(), 0);
    rig.fake().fireObjectEvent(rig.handle, kObjectTransferRequest, item);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first(), (QList<QVariant>{QByteArray("jpeg bytes"), QStringLiteral("IMG_0042.JPG")}));
    // The trace shows the item as its pointer value in hexadecimal, so the expected text has to be
    // built at run time.
    QVERIFY(texts(debug).contains(QStringLiteral("EDS Event: 0x208,0x%1").arg(quintptr(item), 0, 16)));

    QSignalSpy valueChanged(rig.camera->aperture(), &WzCameraProperty::changedValue);
    QSignalSpy enumChanged(rig.camera->aperture(), &WzCameraProperty::changedEnum);
    // Changing the fake alone tells the camera nothing; the event that follows makes it read the
    // new value.
    rig.fake().camera(rig.handle)->values[WzCameraControlCanon::PropAperture] = 0x38;
    rig.fake().firePropertyEvent(rig.handle, kPropertyValueChanged, WzCameraControlCanon::PropAperture);
    QCOMPARE(valueChanged.size(), 1);
    rig.fake().camera(rig.handle)->allowed[WzCameraControlCanon::PropAperture] = {0x38};
    rig.fake().firePropertyEvent(rig.handle, kPropertyListChanged, WzCameraControlCanon::PropAperture);
    QCOMPARE(enumChanged.size(), 1);
    rig.fake().firePropertyEvent(rig.handle, kPropertyValueChanged, 0x0999); // no such setting
    QVERIFY(texts(debug).contains(QStringLiteral("EDS Property Event: 0x101, 0x405, 0x0")));

    // A handler called with something that is not one of our cameras does nothing.
    int notACamera = 0;
    // The item and the event are the same as in the successful transfer above, so the unknown
    // context alone is what stops the image. The handler still answers 0, the SDK's code for
    // success.
    QCOMPARE(WzCameraControlCanon::objectEvent(kObjectTransferRequest, item, &notACamera), 0u);
    QCOMPARE(images.size(), 1);
}

// The image is copied exactly as announced; a stream shorter than that, or an announcement
// beyond any image, is an error; the stream is released every time.
void TestCanonCamera::download_data()
{
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("errors");
    // -1 leaves the item's real size in force, so the full ten bytes arrive.
    QTest::newRow("whole") << qint64(-1) << QByteArray("0123456789") << 0;
    QTest::newRow("announced shorter") << qint64(4) << QByteArray("0123") << 0;
    QTest::newRow("announced longer") << qint64(20) << QByteArray() << 1;
    // The 1 is not used: download() recognises this row by its tag and announces 4 GiB instead.
    QTest::newRow("announced huge") << qint64(1) << QByteArray() << 1;
}

void TestCanonCamera::download()
{
    QFETCH(qint64, announced);
    QFETCH(QByteArray, expected);
    QFETCH(int, errors);
    CanonRig rig;
    const WzCanonRef item = rig.fake().addItem("0123456789", "A.JPG");
    // Starting with qint64(4) keeps the product in 64 bits; 4 * 1024 * 1024 * 1024 is 4294967296,
    // which overflows an int. Comparing with a QByteArray compares the tag's text, not its
    // address.
    rig.fake().item(item)->announcedSize =
        QTest::currentDataTag() == QByteArray("announced huge") ? qint64(4) * 1024 * 1024 * 1024 : announced;
    QSignalSpy errorLog(rig.camera, &WzCameraControl::errorLog);
    QCOMPARE(rig.camera->imageData(quintptr(item)), expected);
    QCOMPARE(errorLog.size(), errors);
    QVERIFY(rig.fake().openHandles.isEmpty());
    QCOMPARE(rig.camera->imageFileName(quintptr(item)), QStringLiteral("A.JPG"));
    rig.fake().failCall(QStringLiteral("getItemInfo"), 0x0061);
    // A failed lookup yields a usable name, "unknown", and not an empty one.
    QCOMPARE(rig.camera->imageFileName(quintptr(item)), QStringLiteral("unknown"));
}

// The first poll keeps the camera awake, and then every 100th, even before it was opened.
void TestCanonCamera::keepAlive()
{
    CanonRig rig;
    // The space after 0x1 matters: without it the filter would also count commands such as 0x102
    // and 0x103.
    const auto keepAlives = [&] { return rig.fake().calls.filter(QStringLiteral("sendCommand 0x1 ")).size(); };
    rig.camera->pollEvents();
    QCOMPARE(keepAlives(), 1);
    // These are polls 2 to 100, which send nothing; poll 101 below sends the second command.
    for (int i = 0; i < 99; ++i)
        rig.camera->pollEvents();
    QCOMPARE(keepAlives(), 1);
    rig.camera->pollEvents();
    QCOMPARE(keepAlives(), 2);
    rig.fake().failCall(QStringLiteral("sendCommand"), 0x8D01);
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    rig.camera->keepAlive();
    QCOMPARE(texts(errors), QStringList{QStringLiteral("Error: Focus failed")});
}

void TestCanonCamera::lensDrive_data()
{
    QTest::addColumn<bool>("far");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("drive");
    // The rows sit on both sides of each limit: below 10 steps the drive size is 1, from 10 to 99
    // it is 2, from 100 on it is 3. Moving far adds 0x8000, so 99 far becomes 0x8002.
    QTest::newRow("9 near") << false << 9 << "sendCommand 0x103 0x1";
    QTest::newRow("10 near") << false << 10 << "sendCommand 0x103 0x2";
    QTest::newRow("99 far") << true << 99 << "sendCommand 0x103 0x8002";
    QTest::newRow("100 far") << true << 100 << "sendCommand 0x103 0x8003";
}

void TestCanonCamera::lensDrive()
{
    QFETCH(bool, far);
    QFETCH(int, steps);
    QFETCH(QString, drive);
    CanonRig rig;
    rig.fake().calls.clear();
    rig.camera->moveFocus(far, steps);
    // The comparison covers the full call list, so command 0x102 with 0 has to come first and
    // exactly one drive command may follow, whatever the number of steps.
    QCOMPARE(rig.fake().calls, (QStringList{QStringLiteral("sendCommand 0x102 0x0"), drive}));
}

void TestCanonCamera::liveView()
{
    CanonRig rig;
    QVERIFY(rig.camera->hasLiveView());
    QVERIFY(!rig.camera->isLiveViewActive());
    rig.camera->startLiveView();
    // The output device goes from the rig's 1 to 3, which is 1 with the bit for 2 added; stopping
    // must bring back the 1.
    QCOMPARE(rig.fake().camera(rig.handle)->values.value(WzCameraControlCanon::PropEvfOutputDevice), 3u);
    QVERIFY(rig.camera->isLiveViewActive());
    // The space after \xD8 also ends the escape: an "f" directly behind it would be read as a
    // further hexadecimal digit.
    rig.fake().camera(rig.handle)->liveViewFrame = "\xFF\xD8 frame";
    QSignalSpy frames(rig.camera, &WzCameraControl::newLiveViewImageRaw);
    QVERIFY(rig.camera->requestLiveViewImage());
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().first().toByteArray(), QByteArray("\xFF\xD8 frame"));
    // A failing frame is not reported and still answers true.
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    rig.fake().failCall(QStringLiteral("downloadLiveViewImage"), 0xA102);
    QVERIFY(rig.camera->requestLiveViewImage());
    QCOMPARE(frames.size(), 1);
    QVERIFY(errors.isEmpty());
    QVERIFY(rig.fake().openHandles.isEmpty());
    // The frame failure is lifted so that the error spy sees nothing but the failure set up next.
    rig.fake().clearFailures();
    // The autofocus stop may fail; the output is switched off anyway.
    rig.fake().failCall(QStringLiteral("sendCommand"), 0x0081);
    rig.camera->stopLiveView();
    QCOMPARE(texts(errors), QStringList{QStringLiteral("Error: Device busy")});
    QCOMPARE(rig.fake().camera(rig.handle)->values.value(WzCameraControlCanon::PropEvfOutputDevice), 1u);
}

void TestCanonCamera::triggerAndTarget()
{
    CanonRig rig;
    rig.fake().calls.clear();
    QCOMPARE(rig.camera->trigger(), 0);
    QVERIFY(rig.camera->setSaveToRam(true));
    // The request is accepted and 2 is written to property 0xb, yet saveToRam() goes on answering
    // false for this camera.
    QVERIFY(!rig.camera->saveToRam());
    QVERIFY(rig.camera->setSaveToRam(false));
    QCOMPARE(rig.fake().calls,
             (QStringList{QStringLiteral("sendCommand 0x0 0x0"), QStringLiteral("setPropertyData 0xb 0x2"),
                          QStringLiteral("setPropertyData 0xb 0x1")}));
    rig.fake().failCall(QStringLiteral("sendCommand"), 0xA005);
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    // trigger() answers 0 for success and 2 for a refusal, with the reason in the error log.
    QCOMPARE(rig.camera->trigger(), 2);
    QCOMPARE(texts(errors), QStringList{QStringLiteral("Error: Operation refused")});
    QCOMPARE(canonErrorText(0x0ABC), QStringLiteral("Unknown Error 0xabc"));
    QCOMPARE(canonErrorText(0x00A9), QStringLiteral("Permission error"));
}

// The SDK's table comes from the library the setting names; without one there are no SDK cameras.
void TestCanonCamera::library()
{
    WzCameraList withoutLibrary;
    QString error;
    // An empty path means that no library is configured: the install answers false but leaves the
    // error empty, unlike the two real failures below.
    QVERIFY(!installCanonSdkBackend(&withoutLibrary, QString(), &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!withoutLibrary.backend(WzCameraList::CanonSdkBackend));

    QVERIFY(!installCanonSdkBackend(&withoutLibrary, QStringLiteral("/nonexistent/libsdk.so"), &error));
    QVERIFY(error.contains(QLatin1String("/nonexistent/libsdk.so")));
    QVERIFY(!installCanonSdkBackend(&withoutLibrary, QStringLiteral(RTV_LIBRARY_WITHOUT_TABLE), &error));
    QVERIFY2(error.contains(QLatin1String("does not provide")), qPrintable(error));

    WzCameraList list;
    // The fake is loaded here as a separate library, and its camera has a name of its own, which
    // proves that the calls went through the loaded table and not the fake linked into this test.
    QVERIFY2(installCanonSdkBackend(&list, QStringLiteral(RTV_FAKE_SDK_LIBRARY), &error), qPrintable(error));
    list.refresh();
    QCOMPARE(list.shownCameras().size(), 1);
    QCOMPARE(list.shownCameras().first()->name(), QStringLiteral("Canon EOS From A Library"));
    // There is no rig to delete the cameras here, so the test does it while the list still exists.
    qDeleteAll(list.allCameras());
}

// A Q_OBJECT class defined in a .cpp file needs its generated moc file included after it, or the
// test does not link.
QTEST_MAIN(TestCanonCamera)
#include "tst_canoncamera.moc"
