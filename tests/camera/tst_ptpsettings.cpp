/*
 * Checks how the settings of a PTP camera turn raw device values into texts, icons, lists and
 * signals, and how a choice goes back to the camera. The text and icon tests build one property on
 * an unconnected camera. The others connect a rig with a fake camera, edit the fake's property
 * records and then have them read by update(), or by an announced event and pollEvents(). An edit
 * reaches the setting through such a read, so the order is edit, read, compare. SignalRecorder and
 * QSignalSpy catch what is emitted, and the fake's request log shows what was sent.
 */
#include "capture/camera/ptp/wzptpcameraproperty.h"

#include "cameratestrig.h"

#include <QFile>
#include <QSignalSpy>

namespace {

// The order of the signals a setting emitted, by name.
class SignalRecorder : public QObject
{
public:
    // The recorder is the context object of each connection, so Qt drops them when it is destroyed
    // and no lambda runs on a dead list.
    explicit SignalRecorder(WzCameraProperty *property)
    {
        connect(property, &WzCameraProperty::changedIndex, this,
                [this, property](int i) { record(QStringLiteral("index %1").arg(i), property); });
        connect(property, &WzCameraProperty::changedText, this,
                [this, property](const QString &text) { record(QStringLiteral("text %1").arg(text), property); });
        connect(property, &WzCameraProperty::changedValue, this, [this, property](const QVariant &v) {
            record(QStringLiteral("value %1").arg(v.toString()), property);
        });
        connect(property, &WzCameraProperty::changedEnum, this,
                [this, property] { record(QStringLiteral("enum"), property); });
    }
    // One entry per signal with its argument, such as "text 8"; the entry of fromCamera at the
    // same position belongs to it.
    QStringList signalNames;
    // Whether each signal came while the setting announced a value from the camera.
    QList<bool> fromCamera;

private:
    // The flag has to be read here, during the emission: valueFromDevice() finds it cleared again
    // once the poll has returned.
    void record(const QString &name, WzCameraProperty *property)
    {
        signalNames.append(name);
        fromCamera.append(property->isUpdatingFromCamera());
    }
};

QVariantList variants(const QList<QVariant> &list)
{
    return QVariantList(list.begin(), list.end());
}

} // namespace

// QtTest calls a test once for each row of the function with the same name plus _data. The tests
// that connect make their own rig per call, so an edit to one fake camera does not leak into the
// next row.
class TestPtpSettings : public QObject
{
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
    void icons_data();
    void icons();
    void settingsFromDevice();
    void descriptionReadAgain_data();
    void descriptionReadAgain();
    void valueFromDevice();
    void changeIndexWrites_data();
    void changeIndexWrites();
    void noEcho();
    void refusedAndDamaged_data();
    void refusedAndDamaged();
};

void TestPtpSettings::valueTexts_data()
{
    // Codes travel through the table as int and are cast back to 16 bits in the test. A value such
    // as 0x8016 also stays positive this way, which a signed 16-bit number could not hold.
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // F-numbers come in hundredths, 560 / 100 = 5.6, and a whole result loses its decimal: 1100
    // gives 11, not 11.0.
    QTest::newRow("aperture") << int(WzPtp::PropFNumber) << QVariant(560) << "5.6";
    QTest::newRow("aperture, whole") << int(WzPtp::PropFNumber) << QVariant(1100) << "11";
    QTest::newRow("battery") << int(WzPtp::PropBatteryLevel) << QVariant(57) << "57%";
    // Hundredths again, here of a millimetre: 1850 / 100 = 18.5.
    QTest::newRow("focal length") << int(WzPtp::PropFocalLength) << QVariant(1850) << "18.5mm";
    // Exposure is counted in sixths of an EV and can be negative: -3 / 6 = -0.5 here, 12 / 6 = 2.0
    // in the next row.
    QTest::newRow("exposure indicator") << int(WzPtp::PropNikonExposureIndicateStatus) << QVariant(-3) << "-0.5 EV";
    QTest::newRow("exposure status") << int(WzPtp::PropNikonExposureStatus) << QVariant(12) << "2.0 EV";
    // Exposure times count in units of 1/10000 s. Zero cannot be turned into a fraction, so it
    // shows a dash.
    QTest::newRow("shutter 0") << int(WzPtp::PropExposureTime) << QVariant(0u) << "-";
    // Plain division would give 10000 / 62 = 161.3, so the usual 1/160 has to come from a text
    // kept for this value.
    QTest::newRow("shutter fixed text") << int(WzPtp::PropExposureTime) << QVariant(62u) << "1/160 s";
    QTest::newRow("shutter 1/80") << int(WzPtp::PropExposureTime) << QVariant(125u) << "1/80 s";
    QTest::newRow("shutter 1/10") << int(WzPtp::PropExposureTime) << QVariant(1000u) << "1/10 s";
    // Small numbers keep one decimal, larger ones do not: 10000 / 2500 = 4.0, but 10000 / 1000 =
    // 10 in the row above. Whole seconds behave alike, 1.5 s against 30 s.
    QTest::newRow("shutter 1/4.0") << int(WzPtp::PropExposureTime) << QVariant(2500u) << "1/4.0 s";
    QTest::newRow("shutter 1 s") << int(WzPtp::PropExposureTime) << QVariant(10000u) << "1.0 s";
    QTest::newRow("shutter 1.5 s") << int(WzPtp::PropExposureTime) << QVariant(15000u) << "1.5 s";
    QTest::newRow("shutter 30 s") << int(WzPtp::PropExposureTime) << QVariant(300000u) << "30 s";
    // The largest 32-bit value has to be recognised before the scaling, which would make 429496.7
    // s of it.
    QTest::newRow("shutter bulb") << int(WzPtp::PropExposureTime) << QVariant(0xFFFFFFFFu) << "bulb";
    QTest::newRow("compression") << int(WzPtp::PropCompressionSetting) << QVariant(7) << "RAW + JPEG (fine)";
    // A code without a name keeps its number behind a question mark, so the user still sees what
    // the camera reported.
    QTest::newRow("compression unknown") << int(WzPtp::PropCompressionSetting) << QVariant(9) << "? 9";
    QTest::newRow("program mode") << int(WzPtp::PropExposureProgramMode) << QVariant(3) << "Aperture Priority";
    QTest::newRow("scene mode") << int(WzPtp::PropExposureProgramMode) << QVariant(0x8016)
                                << "[Scene mode] Flash prohibition AUTO";
    QTest::newRow("program mode unknown") << int(WzPtp::PropExposureProgramMode) << QVariant(8) << "? 8";
    QTest::newRow("white balance") << int(WzPtp::PropWhiteBalance) << QVariant(5) << "Florescent";
    QTest::newRow("white balance preset") << int(WzPtp::PropWhiteBalance) << QVariant(0x8013) << "Preset manual";
    // These two settings show the value as it is, whether it is a number or a string.
    QTest::newRow("ISO, plain") << int(WzPtp::PropExposureIndex) << QVariant(400) << "400";
    QTest::newRow("image size, plain") << int(WzPtp::PropImageSize) << QVariant(QStringLiteral("6000x4000"))
                                       << "6000x4000";
}

void TestPtpSettings::valueTexts()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // The property is created with this camera's address. Declared first, the camera is destroyed
    // last and outlives it.
    WzPtpCameraControl camera;
    std::unique_ptr<WzPtpCameraProperty> property(createPtpCameraProperty(&camera, quint16(code)));
    QCOMPARE(property->valueText(value), text);
}

void TestPtpSettings::icons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("image");
    // Codes may share an image, as 5 and 6 do. An empty path means that no icon is expected,
    // either for an unknown code or for a setting without icons.
    QTest::newRow("manual") << int(WzPtp::PropExposureProgramMode) << 1 << ":/images/pm_nikon_manual.png";
    QTest::newRow("program creative") << int(WzPtp::PropExposureProgramMode) << 5 << ":/images/pm_nikon_program.png";
    QTest::newRow("program action") << int(WzPtp::PropExposureProgramMode) << 6 << ":/images/pm_nikon_program.png";
    QTest::newRow("scene auto") << int(WzPtp::PropExposureProgramMode) << 0x8010 << ":/images/pm_nikon_auto.png";
    QTest::newRow("effect") << int(WzPtp::PropExposureProgramMode) << 0x8019 << ":/images/pm_nikon_effect.png";
    QTest::newRow("unknown mode") << int(WzPtp::PropExposureProgramMode) << 8 << "";
    QTest::newRow("one-push auto") << int(WzPtp::PropWhiteBalance) << 3 << ":/images/wb_auto.png";
    QTest::newRow("fluorescent") << int(WzPtp::PropWhiteBalance) << 5 << ":/images/wb_flourescent.png";
    QTest::newRow("colour temperature") << int(WzPtp::PropWhiteBalance) << 0x8012 << ":/images/wb_temp.png";
    QTest::newRow("aperture has none") << int(WzPtp::PropFNumber) << 560 << "";
}

void TestPtpSettings::icons()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QString, image);
    WzPtpCameraControl camera;
    std::unique_ptr<WzPtpCameraProperty> property(createPtpCameraProperty(&camera, quint16(code)));
    const QIcon icon = property->valueIcon(value);
    // Compares both ways: a missing icon fails, and so does an icon where the row expects none.
    QCOMPARE(icon.isNull(), image.isEmpty());
    if (!image.isEmpty()) {
        QVERIFY(QFile::exists(image));
        // QIcon may hand out a smaller pixmap than asked for but does not enlarge one, so an image
        // that is too small or not square fails here.
        QCOMPARE(icon.pixmap(28).size(), QSize(28, 28));
    }
}

// The settings a connected camera offers: lists in the device's order, or sorted by number for
// aperture and shutter; the current value and its position; writable or not.
void TestPtpSettings::settingsFromDevice()
{
    PtpCameraRig rig{FakePtpDevice::Nikon};
    rig.connectCamera();
    WzPtpCameraControl *camera = rig.camera;
    QCOMPARE(variants(camera->aperture()->values()), (QVariantList{280, 400, 560, 800}));
    // Position in the sorted list, not in the device's: 560 comes third, so the index is 2.
    QCOMPARE(camera->aperture()->currentIndex(), 2);
    QCOMPARE(camera->aperture()->text(), QStringLiteral("5.6"));
    QVERIFY(!camera->aperture()->isReadOnly());
    // Sorted by number, the times run from 40 (1/250 s) to 10000 (1 s), and bulb comes last as the
    // largest value. Its entry needs the u suffix's unsigned type to match.
    QCOMPARE(variants(camera->shutter()->values()), (QVariantList{40u, 125u, 2500u, 10000u, 0xFFFFFFFFu}));
    QCOMPARE(camera->shutter()->text(), QStringLiteral("1/80 s"));
    QCOMPARE(variants(camera->whiteBalance()->values()), (QVariantList{2, 4, 5, 6, 0x8010}));
    QCOMPARE(camera->battery()->text(), QStringLiteral("80%"));
    QVERIFY(camera->battery()->isReadOnly());
    // The battery is described by a range instead of a list, so its limits are what a reader has
    // to go by.
    QCOMPARE(camera->battery()->minimum(), QVariant(0));
    QCOMPARE(camera->battery()->maximum(), QVariant(100));
    QCOMPARE(camera->imageFormat()->text(), QStringLiteral("6000x4000"));
    QCOMPARE(camera->iso()->text(), QStringLiteral("100"));
    QCOMPARE(camera->programMode()->text(), QStringLiteral("Manual"));
    QCOMPARE(camera->compression()->text(), QStringLiteral("JPEG (fine)"));
    // valueNumber() gives the scaled number without the unit that the text carries.
    QCOMPARE(camera->exposureIndicator()->valueNumber(camera->exposureIndicator()->value()), -0.5);
    // A setting this device does not offer is a null pointer, so test the result of an accessor
    // before using it.
    QVERIFY(!camera->focalLength());
}

// A description read again changes the setting's list only when the list, the range or the
// read-only state really changed.
void TestPtpSettings::descriptionReadAgain_data()
{
    QTest::addColumn<int>("code");
    // An empty list here, or a maximum of 0, tells the test to leave that part of the fake's
    // record alone.
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("changed");
    // Rows give the order on the device. This one and the next both sort to 280, 400, 560, 800, so
    // the setting's list stays the same.
    QTest::newRow("aperture unchanged") << int(WzPtp::PropFNumber) << QVariantList{800, 280, 560, 400} << true << 0
                                        << false;
    QTest::newRow("aperture reordered") << int(WzPtp::PropFNumber) << QVariantList{280, 400, 560, 800} << true << 0
                                        << false;
    // White balance keeps the device's order, so swapping 2 and 4 is a real change although the
    // set of values is the same.
    QTest::newRow("white balance reordered")
        << int(WzPtp::PropWhiteBalance) << QVariantList{4, 2, 5, 6, 0x8010} << true << 0 << true;
    QTest::newRow("aperture, one more") << int(WzPtp::PropFNumber) << QVariantList{800, 280, 560, 400, 1100} << true
                                        << 0 << true;
    // Same values as before: losing write access is enough on its own to count as a change.
    QTest::newRow("aperture now read only")
        << int(WzPtp::PropFNumber) << QVariantList{800, 280, 560, 400} << false << 0 << true;
    QTest::newRow("range unchanged") << int(WzPtp::PropBatteryLevel) << QVariantList{} << false << 100 << false;
    QTest::newRow("range changed") << int(WzPtp::PropBatteryLevel) << QVariantList{} << false << 90 << true;
}

void TestPtpSettings::descriptionReadAgain()
{
    QFETCH(int, code);
    QFETCH(QVariantList, values);
    QFETCH(bool, writable);
    QFETCH(int, maximum);
    QFETCH(bool, changed);
    PtpCameraRig rig;
    rig.connectCamera();
    WzPtpCameraProperty *property = rig.camera->property(quint16(code));
    // A reference into the fake's table, so the edits below change the device itself and not a
    // copy.
    FakePtpProperty &onDevice = rig.device->properties[quint16(code)];
    if (!values.isEmpty())
        onDevice.values = QList<QVariant>(values.begin(), values.end());
    if (maximum)
        onDevice.maximum = maximum;
    onDevice.writable = writable;
    // Created after connecting, so the signals of the first read are not counted.
    QSignalSpy enumChanged(property, &WzCameraProperty::changedEnum);
    property->update();
    // Compares the number of signals, so announcing one change twice fails as well.
    QCOMPARE(enumChanged.size(), changed ? 1 : 0);
    QCOMPARE(property->isReadOnly(), !writable);
}

// A new value from the camera is announced once, value, text and position in this order, while
// the setting is marked as updating from the camera; the same value again announces nothing.
void TestPtpSettings::valueFromDevice()
{
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraProperty *aperture = rig.camera->aperture();
    SignalRecorder recorder(aperture);
    // Editing the record tells the program nothing yet. announce() queues the event, and
    // pollEvents() fetches it and makes the setting read its value.
    rig.device->properties[WzPtp::PropFNumber].value = 800;
    rig.device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    rig.camera->pollEvents();
    // 800 / 100 gives the text 8, and 800 is the fourth of 280, 400, 560, 800, hence index 3.
    QCOMPARE(recorder.signalNames,
             (QStringList{QStringLiteral("value 800"), QStringLiteral("text 8"), QStringLiteral("index 3")}));
    QCOMPARE(recorder.fromCamera, (QList<bool>{true, true, true}));
    QVERIFY(!aperture->isUpdatingFromCamera());

    rig.device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    rig.camera->pollEvents();
    QCOMPARE(recorder.signalNames.size(), 3);

    // A value outside the list has no position.
    rig.device->properties[WzPtp::PropFNumber].value = 450;
    // Reads directly, with no event. In the comparison below no index signal follows, although the
    // position goes from 3 to -1: a listener to changedIndex alone does not learn that the value
    // left the list.
    aperture->update();
    QCOMPARE(recorder.signalNames.mid(3), (QStringList{QStringLiteral("value 450"), QStringLiteral("text 4.5")}));
    QCOMPARE(aperture->currentIndex(), -1);
}

// Choosing an entry writes exactly its value's bytes; nothing is read back until the camera says so.
void TestPtpSettings::changeIndexWrites_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    // Index 3 is 800 = 0x0320, sent as two bytes with the low one first: 20 03.
    QTest::newRow("aperture 8") << int(WzPtp::PropFNumber) << 3 << QByteArray::fromHex("2003");
    // Index 4 is the last of the five sorted times, 0xFFFFFFFF, and this property is four bytes
    // wide.
    QTest::newRow("shutter bulb") << int(WzPtp::PropExposureTime) << 4 << QByteArray::fromHex("ffffffff");
    // A PTP string is a count byte followed by UTF-16 units, low byte first, and the count
    // includes the closing zero: "3000x2000" has 9 characters, so it starts with 0x0a = 10.
    QTest::newRow("image size text") << int(WzPtp::PropImageSize) << 1
                                     << QByteArray::fromHex("0a 3300 3000 3000 3000 7800 3200 3000 3000 3000 0000");
}

void TestPtpSettings::changeIndexWrites()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    PtpCameraRig rig;
    rig.connectCamera();
    // Keeps the fake from announcing the write, so the log holds only what changeIndex() sends by
    // itself.
    rig.device->announcePropertyChanges = false;
    WzPtpCameraProperty *property = rig.camera->property(quint16(code));
    QSignalSpy debug(rig.camera, &WzCameraControl::debugLog);
    property->changeIndex(index);
    // Compares the whole log, so a read following the write would fail the test too.
    QCOMPARE(rig.device->operationCodes(), QList<quint16>{WzPtp::SetDevicePropValue});
    QCOMPARE(rig.device->requests.first().parameters, QList<quint32>{quint32(code)});
    QCOMPARE(rig.device->requests.first().data, bytes);
    QCOMPARE(debug.first().first().toString(), QStringLiteral("change idx: %1").arg(index));
    // The flag has to be down again after a write, since changeIndex() sends nothing while it is
    // held; noEcho() shows that.
    QVERIFY(!rig.camera->updating);
    // Out of range or negative: nothing is sent.
    property->changeIndex(property->values().size());
    property->changeIndex(-1);
    QCOMPARE(rig.device->requests.size(), 1);
}

// A widget that follows the setting (changedIndex → its index → changeIndex) never sends the
// camera's own value back: one change by the user is one write, whatever the camera announces.
void TestPtpSettings::noEcho()
{
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraProperty *aperture = rig.camera->aperture();
    // Starts where the setting stands, at index 2 for 560, like a widget that has just been
    // filled.
    int widgetIndex = aperture->currentIndex();
    // The handler calls changeIndex() from inside the signal, while the camera's value is still
    // being announced. Its own index check does not stop this call for a new index, so the setting
    // has to drop it.
    connect(aperture, &WzCameraProperty::changedIndex, aperture, [&](int index) {
        if (index == widgetIndex)
            return;
        widgetIndex = index;
        aperture->changeIndex(index); // what a combo box's currentIndexChanged does
    });

    // The user's one write, 280. When the poll brings it back as changedIndex(0), the handler
    // calls changeIndex(0) once more, and that echo must not be sent.
    aperture->changeIndex(0);
    rig.camera->pollEvents(); // the camera announces the change it made
    QCOMPARE(widgetIndex, 0);
    rig.device->properties[WzPtp::PropFNumber].value = 800; // turned on the camera itself
    rig.device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    rig.camera->pollEvents();
    QCOMPARE(widgetIndex, 3);
    // Two changes have gone through the handler by now, to 280 and to 800, and only the user's own
    // is in the log.
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);

    // While the camera's updating flag is held (a widget being filled), choices are not sent.
    {
        // The guard holds the flag until the end of this block. Index 1 is valid and differs from
        // the current 3, so nothing but the flag keeps it from being sent.
        WzFlagGuard filling(rig.camera->updating);
        aperture->changeIndex(1);
    }
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
    // A commit while a value from the camera is announced is refused.
    bool committed = true;
    // committed starts as true, so the test also fails if the signal never comes. commitValue()
    // has to report the refusal by returning false.
    connect(aperture, &WzCameraProperty::changedValue, aperture, [&] { committed = aperture->commitValue(280); });
    // Differs from the 800 held so far; the same value again would announce nothing.
    rig.device->properties[WzPtp::PropFNumber].value = 400;
    aperture->update();
    QVERIFY(!committed);
    QCOMPARE(rig.device->operationCodes().count(WzPtp::SetDevicePropValue), 1);
}

void TestPtpSettings::refusedAndDamaged_data()
{
    // update() asks for the description and for the value. Each row spoils one of these two
    // requests and leaves the other intact.
    QTest::addColumn<quint16>("operation");
    QTest::addColumn<FakePtpReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("description refused") << quint16(WzPtp::GetDevicePropDesc) << FakePtpReply{WzPtp::ResponseDeviceBusy}
                                         << "Property error: Device Busy";
    QTest::newRow("value refused") << quint16(WzPtp::GetDevicePropValue)
                                   << FakePtpReply{WzPtp::ResponseDevicePropNotSupported}
                                   << "Property error: DeviceProp Not Supported";
    // Code 0x5007, type 0x0004 (unsigned 16 bits) and the writable byte are complete, but the
    // default value that follows needs two bytes and has one.
    QTest::newRow("description damaged") << quint16(WzPtp::GetDevicePropDesc)
                                         << FakePtpReply{WzPtp::ResponseOk, QByteArray::fromHex("0750 0400 01 30")}
                                         << "Property error: damaged description of F-Number";
    // One byte where the 16-bit value needs two.
    QTest::newRow("value damaged") << quint16(WzPtp::GetDevicePropValue)
                                   << FakePtpReply{WzPtp::ResponseOk, QByteArray::fromHex("20")}
                                   << "Property error: damaged value of F-Number";
}

void TestPtpSettings::refusedAndDamaged()
{
    QFETCH(quint16, operation);
    QFETCH(FakePtpReply, reply);
    QFETCH(QString, message);
    PtpCameraRig rig;
    rig.connectCamera();
    WzCameraProperty *aperture = rig.camera->aperture();
    // Value and list both differ on the device now, so an answer used only in part would show.
    rig.device->properties[WzPtp::PropFNumber].value = 800;
    rig.device->properties[WzPtp::PropFNumber].values.append(1100);
    rig.device->setHandler(operation, [reply](const FakePtpRequest &) { return reply; });
    QSignalSpy debug(rig.camera, &WzCameraControl::debugLog);
    SignalRecorder recorder(aperture);
    aperture->update();
    QCOMPARE(debug.last().first().toString(), message);
    // A failed description must leave the setting silent. If only the value fails, the new
    // description with 1100 has already been read, so its list signal is allowed.
    QVERIFY(recorder.signalNames.isEmpty() || operation == WzPtp::GetDevicePropValue);
    // The last good value stays after each kind of failure, not the 800 on the device.
    QCOMPARE(aperture->value(), QVariant(560));
}

// The icon test makes pixmaps, which need a GUI application object, so the guiless variant would
// not do here.
QTEST_MAIN(TestPtpSettings)
#include "tst_ptpsettings.moc"
