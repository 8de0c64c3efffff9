/*
 * Tests the PTP camera control over a fake USB bus, comparing the requests a fake device records
 * with the signals and return values on the camera side. Most tests build a PtpCameraRig for a
 * chosen vendor, connect it and then change the device: through the rig's callback for its
 * description, or with setResponse() and setHandler() to replace the answer to one operation.
 * Images take two steps: trigger() makes the device announce an object, and a poll fetches it. The
 * last two tests do without the rig and look at the program's own camera list and the machine's
 * real buses.
 */
#include "capture/camera/ptp/wzlibusbbus.h"
#include "capture/camera/ptp/wzptpcameraproperty.h"
#include "capture/camera/wzcameras.h"

#include "cameratestrig.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

// Collects the first argument of each emission in order, so that a log can be compared or searched
// as a list. It suits only signals that carry at least one argument.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.first().toString());
    return result;
}

using Codes = QList<quint16>;

} // namespace

class TestPtpCamera : public QObject
{
    Q_OBJECT

private slots:
    void vendorDetection_data();
    void vendorDetection();
    void deviceInfoTrace();
    void damagedDeviceInfo();
    void trigger_data();
    void trigger();
    void newImage_data();
    void newImage();
    void unpluggedWhileAnImageIsFiled_data();
    void unpluggedWhileAnImageIsFiled();
    void downloadMode();
    void refusedObjectInfo_data();
    void refusedObjectInfo();
    void damagedNikonEvents();
    void saveToRam_data();
    void saveToRam();
    void readOnlyModel();
    void unlistedExposureIndicator();
    void closeDropsSettings();
    void enumeration();
    void openFailure();
    void programCameraList();
    void machineBus();
};

void TestPtpCamera::vendorDetection_data()
{
    QTest::addColumn<int>("deviceVendor");
    QTest::addColumn<Codes>("extraOperations");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<int>("vendor");
    // The last column is the vendor number that detection must give: 0 for generic, 1 for Canon, 2
    // for Nikon.
    QTest::newRow("generic") << int(FakePtpDevice::Generic) << Codes{} << "Generic Imaging" << 0;
    QTest::newRow("canon") << int(FakePtpDevice::Canon) << Codes{} << "Canon Inc." << 1;
    QTest::newRow("nikon") << int(FakePtpDevice::Nikon) << Codes{} << "Nikon Corporation" << 2;
    // 0x910F marks a Canon and 0x90C0 a Nikon. When a device lists both, the later one decides, so
    // these two rows differ only in the order.
    QTest::newRow("both operations, nikon's later")
        << int(FakePtpDevice::Generic) << Codes{0x910F, 0x90C0} << "Acme" << 2;
    QTest::newRow("both operations, canon's later")
        << int(FakePtpDevice::Generic) << Codes{0x90C0, 0x910F} << "Acme" << 1;
    // The manufacturer's name outranks the operations: a Canon operation with "NIKON CORP." is
    // still a Nikon. The next row shows the reverse, with the name in lower case.
    QTest::newRow("maker's name wins") << int(FakePtpDevice::Generic) << Codes{0x910F} << "NIKON CORP." << 2;
    QTest::newRow("maker's name, any case") << int(FakePtpDevice::Nikon) << Codes{} << "canon" << 1;
}

void TestPtpCamera::vendorDetection()
{
    QFETCH(int, deviceVendor);
    QFETCH(Codes, extraOperations);
    QFETCH(QString, manufacturer);
    QFETCH(int, vendor);
    // The callback edits the fake's description, so the changes are in place before
    // setupProperties() reads it.
    PtpCameraRig rig(FakePtpDevice::Vendor(deviceVendor), [&](FakePtpDevice &device) {
        device.info.operations += extraOperations;
        device.info.manufacturer = manufacturer;
    });
    QVERIFY(rig.camera);
    QCOMPARE(rig.camera->typeName(), QStringLiteral("PTP"));
    // The vendor is unknown until setupProperties() has read the device information; opening the
    // camera is not enough.
    QCOMPARE(rig.camera->vendor(), 0);
    rig.camera->open();
    rig.camera->readDeviceInfo();
    // Before the PTP device information, the camera goes by its name on the bus.
    QCOMPARE(rig.camera->name(), QStringLiteral("Fake USB Camera"));
    QCOMPARE(rig.camera->manufacturer(), QStringLiteral("Fake Maker"));
    // From here on the name, manufacturer, version and serial number come from the PTP device
    // information and replace what the bus supplied.
    rig.camera->setupProperties();
    QCOMPARE(rig.camera->vendor(), vendor);
    QCOMPARE(rig.camera->name(), rig.device->info.model);
    QCOMPARE(rig.camera->manufacturer(), manufacturer);
    QCOMPARE(rig.camera->deviceVersion(), QStringLiteral("1.0"));
    QCOMPARE(rig.camera->serialNumber(), QStringLiteral("0000123456"));
    // The first request the device saw opened the session, with 1 as its id.
    QCOMPARE(rig.device->requests.first().parameters, QList<quint32>{1}); // the session id
}

void TestPtpCamera::deviceInfoTrace()
{
    PtpCameraRig rig;
    // Both spies have to exist before connectCamera(), because the trace is written while
    // connecting.
    QSignalSpy debug(rig.camera, &WzCameraControl::debugLog);
    QSignalSpy messages(rig.camera, &WzCameraControl::messageLog);
    rig.connectCamera();
    const QStringList trace = texts(debug);
    // Samples one line of each kind anywhere in the trace, so added lines do no harm; the messages
    // below are compared in full.
    for (const char *line :
         {" ***** getDeviceInfo *****", "Version: 100 - 0 - 0", "Functional Mode: 0", "Command: 0x1001 - GetDeviceInfo",
          "Event: 0x4002 - ObjectAdded", "Property: 0x5001 - BatteryLevel, r 1", "Property: 0x5007 - F-Number, rw 2",
          "CaptureFormat: 0x3801 - EXIF/JPEG", "ImageFormat: 0x3000 - Undefined"})
        QVERIFY2(trace.contains(QString::fromLatin1(line)), line);
    QCOMPARE(texts(messages), (QStringList{QStringLiteral("Model: PTP Cam, 1.0 #0000123456"),
                                           QStringLiteral("Manufacturer: Generic Imaging")}));
}

void TestPtpCamera::damagedDeviceInfo()
{
    PtpCameraRig rig;
    const QByteArray info = encodePtpDeviceInfo(rig.device->info);
    // The answer claims success but carries just the first 30 bytes of the dataset, so the damage
    // can be noticed only while decoding. The handler keeps its own copy of the bytes, since it
    // belongs to a device that outlives this local variable.
    rig.device->setHandler(WzPtp::GetDeviceInfo, [info](const FakePtpRequest &) {
        return FakePtpReply{WzPtp::ResponseOk, info.left(30)};
    });
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    rig.connectCamera();
    QCOMPARE(errors.size(), 1);
    // Nothing from the half-read dataset may be taken over: the name from the bus stays and no
    // settings appear.
    QCOMPARE(rig.camera->name(), QStringLiteral("Fake USB Camera"));
    QVERIFY(rig.camera->propertyCodes().isEmpty());
    // A refused answer changes nothing and says nothing.
    rig.device->setResponse(WzPtp::GetDeviceInfo, WzPtp::ResponseGeneralError);
    rig.camera->setupProperties();
    QCOMPARE(errors.size(), 1);
}

void TestPtpCamera::trigger_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("toRam");
    QTest::addColumn<Codes>("refused");
    QTest::addColumn<Codes>("sent");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("debug");
    const Codes nothing;
    QTest::newRow("generic") << int(FakePtpDevice::Generic) << false << nothing << Codes{0x100E} << 0 << QStringList{};
    QTest::newRow("canon") << int(FakePtpDevice::Canon) << false << nothing << Codes{0x910F} << 0 << QStringList{};
    // The expected list shows the fallback: the Canon release goes out first, and its refusal
    // leads to the standard capture, so the result is still 0.
    QTest::newRow("canon release refused")
        << int(FakePtpDevice::Canon) << false << Codes{0x910F} << Codes{0x910F, 0x100E} << 0 << QStringList{};
    QTest::newRow("nikon to the card") << int(FakePtpDevice::Nikon) << false << nothing << Codes{0x100E} << 0
                                       << QStringList{};
    QTest::newRow("nikon to memory") << int(FakePtpDevice::Nikon) << true << nothing << Codes{0x90C0} << 0
                                     << QStringList{};
    QTest::newRow("nikon to memory with focusing")
        << int(FakePtpDevice::Nikon) << true << Codes{0x90C0} << Codes{0x90C0, 0x90CB} << 0
        << QStringList{QStringLiteral("Take image to SDRam: 0x2019, Device Busy")};
    // For memory a Nikon has three attempts: 0x90C0, then 0x90CB with focusing, then 0x100E to the
    // card. Each refused step before the last leaves a debug line, not an error.
    QTest::newRow("nikon falls back to the card")
        << int(FakePtpDevice::Nikon) << true << Codes{0x90C0, 0x90CB} << Codes{0x90C0, 0x90CB, 0x100E} << 0
        << QStringList{QStringLiteral("Take image to SDRam: 0x2019, Device Busy"),
                       QStringLiteral("Take image to SDRam and AF: 0x2019, Device Busy")};
    // Once the standard capture is refused there is nothing left to try, so this row alone expects
    // the result 2 and an error.
    QTest::newRow("refused") << int(FakePtpDevice::Generic) << false << Codes{0x100E} << Codes{0x100E} << 2
                             << QStringList{};
}

void TestPtpCamera::trigger()
{
    QFETCH(int, vendor);
    QFETCH(bool, toRam);
    QFETCH(Codes, refused);
    QFETCH(Codes, sent);
    QFETCH(int, result);
    QFETCH(QStringList, debug);
    PtpCameraRig rig{FakePtpDevice::Vendor(vendor)};
    rig.connectCamera();
    // Set before the requests are cleared, because on a Nikon it can write a property that does
    // not belong to the trigger sequence.
    rig.camera->setSaveToRam(toRam);
    for (quint16 code : refused)
        rig.device->setResponse(code, WzPtp::ResponseDeviceBusy);
    rig.device->requests.clear();
    QSignalSpy debugLog(rig.camera, &WzCameraControl::debugLog);
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    QCOMPARE(rig.camera->trigger(), result);
    // Compares the complete sequence, so an extra attempt or a different order fails the test too.
    QCOMPARE(rig.device->operationCodes(), sent);
    QCOMPARE(texts(debugLog), debug);
    QCOMPARE(texts(errors),
             result == 0 ? QStringList() : QStringList{QStringLiteral("Take image error: 0x2019, Device Busy")});
    // In PTP the two parameters of a standard capture are storage and format; zeros leave both
    // choices to the device.
    if (sent.last() == 0x100E)
        QCOMPARE(rig.device->requests.last().parameters, (QList<quint32>{0, 0}));
}

// A capture is announced (on the interrupt pipe, or in Nikon's event list), and the next poll
// downloads it: the bytes and the camera's file name.
void TestPtpCamera::newImage_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("toRam");
    QTest::newRow("generic") << int(FakePtpDevice::Generic) << false;
    QTest::newRow("canon") << int(FakePtpDevice::Canon) << false;
    QTest::newRow("nikon") << int(FakePtpDevice::Nikon) << false;
    // With memory selected the Nikon captures through another operation, and the image must still
    // arrive in the same way.
    QTest::newRow("nikon, memory") << int(FakePtpDevice::Nikon) << true;
}

void TestPtpCamera::newImage()
{
    QFETCH(int, vendor);
    QFETCH(bool, toRam);
    PtpCameraRig rig{FakePtpDevice::Vendor(vendor)};
    rig.connectCamera();
    rig.camera->setSaveToRam(toRam);
    QSignalSpy notified(rig.camera, &WzCameraControl::newImageNotify);
    QSignalSpy images(rig.camera, &WzCameraControl::newImage);
    // Two captures come before a single poll, which checks that one poll delivers everything
    // pending, oldest first.
    QCOMPARE(rig.camera->trigger(), 0);
    QCOMPARE(rig.camera->trigger(), 0);
    rig.camera->pollEvents();
    QCOMPARE(notified.size(), 2);
    QCOMPARE(images.size(), 2);
    QCOMPARE(images.at(0).at(1).toString(), QStringLiteral("IMG_0001.JPG"));
    QCOMPARE(images.at(1).at(1).toString(), QStringLiteral("IMG_0002.JPG"));
    // The first object on the fake device has the handle 0x1001, so the received bytes can be
    // compared with the stored ones.
    QCOMPARE(images.at(0).at(0).toByteArray(), rig.device->objectBytes(0x1001));
    QVERIFY(QImage::fromData(images.at(1).at(0).toByteArray()).width() > 0);
    // Another poll must not deliver the same objects again.
    rig.camera->pollEvents();
    QCOMPARE(images.size(), 2);
}

void TestPtpCamera::unpluggedWhileAnImageIsFiled_data()
{
    QTest::addColumn<int>("vendor");
    // The two rows cover the two loops that handle announcements; each has to stop by itself when
    // the camera goes away.
    QTest::newRow("interrupt pipe") << int(FakePtpDevice::Generic);
    QTest::newRow("event list") << int(FakePtpDevice::Nikon);
}

// Two images are announced in one poll; filing the first lets events run, in which the camera is
// unplugged and the list refreshed. The poll ends without touching the camera again, and the
// camera goes once the poll has returned.
void TestPtpCamera::unpluggedWhileAnImageIsFiled()
{
    QFETCH(int, vendor);
    PtpCameraRig rig{FakePtpDevice::Vendor(vendor)};
    rig.connectCamera();
    // Turns null when the camera is destroyed, so the test can watch the deletion without holding
    // a dangling pointer.
    QPointer<WzCameraControl> camera = rig.camera;
    int filed = 0;
    connect(rig.camera, &WzCameraControl::newImage, this, [&] {
        ++filed;
        // Queued so that the unplugging runs from the nested event processing below, while the
        // poll that delivered the image is still on the stack.
        QMetaObject::invokeMethod(
            this,
            [&] {
                rig.bus->unplug(QStringLiteral("usb:1-2"));
                rig.list.refresh();
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
    });
    QCOMPARE(rig.camera->trigger(), 0);
    QCOMPARE(rig.camera->trigger(), 0);
    // The camera's own poll timer finds both images.
    QTRY_VERIFY(camera.isNull());
    // The second image was announced in the same poll but must not be filed once the camera has
    // been unplugged.
    QCOMPARE(filed, 1);
    QVERIFY(rig.list.allCameras().isEmpty());
}

void TestPtpCamera::downloadMode()
{
    PtpCameraRig rig;
    rig.connectCamera();
    // In this mode a poll only puts the handles in a queue; nothing is announced or fetched until
    // it is asked for.
    rig.camera->setDownloadMode(true);
    QSignalSpy notified(rig.camera, &WzCameraControl::newImageNotify);
    QSignalSpy images(rig.camera, &WzCameraControl::newImage);
    rig.camera->trigger();
    rig.camera->trigger();
    rig.camera->pollEvents();
    QCOMPARE(notified.size(), 0);
    // The oldest capture comes first, and downloadQueuedImage() takes from that end, as the file
    // name below confirms.
    QCOMPARE(rig.camera->queuedImages(), (QList<quint64>{0x1001, 0x1002}));
    QVERIFY(rig.camera->downloadQueuedImage());
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().at(1).toString(), QStringLiteral("IMG_0001.JPG"));
    QVERIFY(rig.camera->clearQueue());
    // An empty queue answers false, which tells a caller when to stop.
    QVERIFY(!rig.camera->downloadQueuedImage());
    // The one notification came from the download itself, not from the poll that queued the
    // images.
    QCOMPARE(notified.size(), 1);
}

// An object's size and name come only from a complete ObjectInfo of a successful answer: an error
// reply, even one with a dataset, or a short one never starts a download.
void TestPtpCamera::refusedObjectInfo_data()
{
    QTest::addColumn<quint16>("response");
    QTest::addColumn<int>("infoSize");
    // -1 sends the complete dataset, so this row fails on the response code alone; the other two
    // succeed by code but are cut.
    QTest::newRow("error with a dataset") << quint16(WzPtp::ResponseInvalidObjectHandle) << -1;
    QTest::newRow("short") << quint16(WzPtp::ResponseOk) << 10;
    // The fixed part of an ObjectInfo takes 52 bytes. With 56, the name's length byte and three
    // bytes of its text are present, so the size is readable but the name is not complete.
    QTest::newRow("name cut") << quint16(WzPtp::ResponseOk) << 56;
}

void TestPtpCamera::refusedObjectInfo()
{
    QFETCH(quint16, response);
    QFETCH(int, infoSize);
    PtpCameraRig rig;
    rig.connectCamera();
    const quint32 handle = rig.device->addObject("jpeg bytes", QStringLiteral("A.JPG"));
    // The size in the dataset matches the ten bytes of the stored object; nothing but the code or
    // the cut is wrong with the reply.
    const QByteArray info = encodePtpObjectInfo({10, QStringLiteral("A.JPG")});
    rig.device->setHandler(WzPtp::GetObjectInfo, [&](const FakePtpRequest &) {
        return FakePtpReply{response, infoSize < 0 ? info : info.left(infoSize)};
    });
    QSignalSpy images(rig.camera, &WzCameraControl::newImage);
    rig.camera->newObject(handle);
    QCOMPARE(images.size(), 0);
    // Checked before imageData() is called directly, so it speaks for newObject() alone: without a
    // valid ObjectInfo no GetObject goes out.
    QVERIFY(!rig.device->operationCodes().contains(WzPtp::GetObject));
    QVERIFY(rig.camera->imageData(handle).isEmpty());
    QCOMPARE(rig.camera->imageFileName(handle), QStringLiteral(""));
    // With the device's normal answer back, the same handle works, which shows that the empty
    // results came from the replies and that a refusal is not remembered.
    rig.device->clearHandler(WzPtp::GetObjectInfo);
    QCOMPARE(rig.camera->imageData(handle), "jpeg bytes");
    QCOMPARE(rig.camera->imageFileName(handle), QStringLiteral("A.JPG"));
}

void TestPtpCamera::damagedNikonEvents()
{
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    rig.device->setHandler(WzPtp::NikonGetEvent, [](const FakePtpRequest &) {
        // Little-endian: a count of 3, but one entry only, event 0x4002 (ObjectAdded) with handle
        // 0x1001. Even this complete entry must be ignored, because the list is shorter than its
        // count.
        return FakePtpReply{WzPtp::ResponseOk, QByteArray::fromHex("0300 0240 01100000")};
    });
    // The object exists, so an event taken from the damaged list would have led to a notification.
    rig.device->addObject("x", QStringLiteral("x.jpg"));
    QSignalSpy notified(rig.camera, &WzCameraControl::newImageNotify);
    rig.camera->pollEvents();
    QCOMPARE(notified.size(), 0);
    // One request for the event list and nothing after it: no object information and no download.
    QCOMPARE(rig.device->operationCodes(), Codes{WzPtp::NikonGetEvent});
}

void TestPtpCamera::saveToRam_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("written");
    QTest::newRow("nikon") << int(FakePtpDevice::Nikon) << "D750" << true << true;
    // This model accepts the mode but gets no property write; accepted and written are separate
    // columns because of it.
    QTest::newRow("nikon D200") << int(FakePtpDevice::Nikon) << "D200" << true << false;
    QTest::newRow("canon") << int(FakePtpDevice::Canon) << "EOS" << false << false;
    QTest::newRow("generic") << int(FakePtpDevice::Generic) << "Cam" << false << false;
}

void TestPtpCamera::saveToRam()
{
    QFETCH(int, vendor);
    QFETCH(QString, model);
    QFETCH(bool, accepted);
    QFETCH(bool, written);
    PtpCameraRig rig(FakePtpDevice::Vendor(vendor), [&](FakePtpDevice &device) { device.info.model = model; });
    rig.connectCamera();
    QCOMPARE(rig.camera->setSaveToRam(true), accepted);
    // The stored mode follows the return value, so a refused request leaves it off.
    QCOMPARE(rig.camera->saveToRam(), accepted);
    QCOMPARE(rig.device->operationCodes().contains(WzPtp::SetDevicePropValue), written);
    if (written) {
        QCOMPARE(rig.device->requests.first().parameters, QList<quint32>{WzPtp::PropNikonRecordingMedia});
        // The recording medium goes out as a single byte with the value 1.
        QCOMPARE(rig.device->requests.first().data, QByteArray(1, '\1'));
    }
}

void TestPtpCamera::readOnlyModel()
{
    // The model name from the device information is what makes the camera read only.
    PtpCameraRig rig(FakePtpDevice::Nikon, [](FakePtpDevice &device) { device.info.model = QStringLiteral("D200"); });
    rig.connectCamera();
    QVERIFY(rig.camera->isReadOnlyModel());
    // Without this check an empty list would let the loop below pass without testing anything.
    QVERIFY(!rig.camera->propertyCodes().isEmpty());
    for (quint16 code : rig.camera->propertyCodes())
        QVERIFY(rig.camera->property(code)->isReadOnly());
    // Still read only when the description is read again.
    rig.camera->aperture()->update();
    QVERIFY(rig.camera->aperture()->isReadOnly());
}

void TestPtpCamera::unlistedExposureIndicator()
{
    PtpCameraRig rig(FakePtpDevice::Nikon, [](FakePtpDevice &device) {
        // The device leaves this property out of the list of those it supports but still answers
        // for it, so the camera has to ask without relying on the list.
        device.properties[WzPtp::PropNikonExposureIndicateStatus].unlisted = true;
    });
    rig.connectCamera();
    QVERIFY(rig.camera->exposureIndicator());
    QCOMPARE(rig.camera->exposureIndicator()->text(), QStringLiteral("-0.5 EV"));
}

void TestPtpCamera::closeDropsSettings()
{
    PtpCameraRig rig;
    rig.connectCamera();
    QVERIFY(rig.camera->aperture());
    // Closing ends the device's session and drops the settings as well, so a caller has to fetch
    // them again after the next connection.
    rig.camera->close();
    QVERIFY(!rig.camera->aperture());
    QVERIFY(rig.camera->propertyCodes().isEmpty());
    QVERIFY(!rig.device->isSessionOpen());
    QVERIFY(!rig.camera->isOpen());
    // Connected again, it is the same camera with its settings back.
    rig.connectCamera();
    QVERIFY(rig.camera->aperture());
}

// One camera per device across refreshes; a device that goes is removed and its camera deleted;
// a bus that cannot be read leaves the list as it is.
void TestPtpCamera::enumeration()
{
    PtpCameraRig rig;
    QSignalSpy updated(&rig.list, &WzCameraList::listUpdated);
    QPointer<WzCameraControl> first = rig.camera;
    rig.list.refresh();
    // A refresh that finds the same device neither announces a change nor replaces the camera
    // object.
    QCOMPARE(updated.size(), 0);
    QCOMPARE(rig.list.shownCameras(), QList<WzCameraControl *>{first.data()});

    auto second = std::make_shared<FakePtpDevice>(FakePtpDevice::Nikon);
    rig.bus->plug(QStringLiteral("usb:1-3"), second);
    rig.list.refresh();
    QCOMPARE(updated.size(), 1);
    QCOMPARE(rig.list.shownCameras().size(), 2);
    QCOMPARE(rig.list.shownCameras().first(), first.data());

    // The device is unplugged while the bus cannot be read. An unreadable bus must not be taken
    // for an empty one, so both cameras stay for now.
    rig.bus->readable = false;
    rig.bus->unplug(QStringLiteral("usb:1-2"));
    rig.list.refresh();
    QCOMPARE(rig.list.shownCameras().size(), 2);

    rig.bus->readable = true;
    rig.list.refresh();
    // The count goes from 1 to 2, so the failed refresh above announced nothing and this one
    // reported the removal.
    QCOMPARE(updated.size(), 2);
    // Deletion is left to the event loop, hence the wait; unlike a vanished SDK camera, this one
    // also leaves allCameras().
    QTRY_VERIFY(first.isNull());
    QCOMPARE(rig.list.allCameras().size(), 1);
    // The Nikon that remains was never connected, so it still carries its name from the bus.
    QCOMPARE(rig.list.shownCameras().first()->name(), QStringLiteral("Fake USB Camera"));
}

void TestPtpCamera::openFailure()
{
    PtpCameraRig rig;
    rig.bus->openFailure = QStringLiteral("no permission");
    QSignalSpy errors(rig.camera, &WzCameraControl::errorLog);
    rig.camera->open();
    // The reason given by the bus is passed on in the log, behind the camera's bus name.
    QCOMPARE(texts(errors), QStringList{QStringLiteral("Cannot open the camera Fake USB Camera: no permission")});
    QVERIFY(!rig.camera->isOpen());
    // Triggering a camera that is not open fails with 2, and the check below shows that it does so
    // without sending a request.
    QCOMPARE(rig.camera->trigger(), 2);
    QVERIFY(rig.device->requests.isEmpty());
}

// Under test the program's list reaches no real device until a test installs a back-end.
void TestPtpCamera::programCameraList()
{
    WzCameraList *list = cameraList();
    QVERIFY(list);
    // Repeated calls return the same list, so a back-end installed on it is seen by the whole
    // program.
    QCOMPARE(cameraList(), list);
    for (int slot = 0; slot < WzCameraList::BackendCount; ++slot)
        QVERIFY(!list->backend(WzCameraList::Backend(slot)));
}

// The machine's own buses, through libusb: whatever is attached, the answer is well formed.
void TestPtpCamera::machineBus()
{
    WzLibUsbBus bus;
    // An empty optional means the buses could not be read, which is acceptable on a test machine;
    // it is then treated like an empty list of ids.
    const std::optional<QStringList> ids = bus.deviceIds();
    for (const QString &id : ids.value_or(QStringList()))
        QVERIFY2(id.startsWith(QLatin1String("usb:")), qPrintable(id));
    QString error;
    // The id is well formed but names no attached device, so opening must give a null link and say
    // why.
    QVERIFY(!bus.openLink(QStringLiteral("usb:99-9:0000:0000"), &error));
    QVERIFY(!error.isEmpty());
}

// Creates the application object whose event loop the timers, queued calls and waits in these
// tests run on.
QTEST_MAIN(TestPtpCamera)
#include "tst_ptpcamera.moc"
