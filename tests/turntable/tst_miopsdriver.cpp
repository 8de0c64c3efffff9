// "miops.qs" against a MIOPS Capsule of our own behind the Bluetooth backend: found by the
// panel's device search, its own services, tag-length-value frames, moves that wait for the
// table's "done", position requests every second and the trigger.
#include "driverfixture.h"
#include "fakebluetooth.h"

#include "capture/turntable/wzbluetoothbackend.h"

#include <QComboBox>
#include <QTimer>

namespace {

// Runs the miops.qs driver against a simulated table and checks the bytes it writes and the state
// of host and panel. Capsule plugs a callback into a FakePeripheral, so a frame written by the
// driver is decoded there, may change the step counter and yields the reply frames. The tests read
// the peripheral's list of written frames, through commands() where the periodic requests would
// get in the way. The backend and any capsule are built before the script loads, because loading
// may already connect.
const QString address = QStringLiteral("C4:7C:8D:00:11:22");
const QByteArray positionRequest = QByteArray::fromHex("00040f000101");

// 0x00, length, code and the step count under tag 0x18.
QByteArray currentStep(qint32 steps)
{
    // The length byte 7 counts what follows it: code 0x54, tag 0x18, value length 4 and four value
    // bytes. The value goes highest byte first, so 10486 steps become 00 00 28 f6.
    QByteArray frame = QByteArray::fromHex("00075418") + char(4);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += char((steps >> shift) & 0xFF);
    return frame;
}

class Capsule
{
public:
    explicit Capsule(FakePeripheral &peripheral)
    {
        peripheral.txService = QBluetoothUuid(QStringLiteral("{0000fff0-0000-1000-8000-00805f9b34fb}"));
        peripheral.txCharacteristic = QBluetoothUuid(QStringLiteral("{0000fff5-0000-1000-8000-00805f9b34fb}"));
        peripheral.rxService = QBluetoothUuid(QStringLiteral("{0000ffe0-0000-1000-8000-00805f9b34fb}"));
        peripheral.rxCharacteristic = QBluetoothUuid(QStringLiteral("{0000ffe2-0000-1000-8000-00805f9b34fb}"));
        // The callback captures this, so the capsule must outlive the last frame handled. The
        // tests declare it before the fixture, which is therefore destroyed first.
        peripheral.respond = [this](const QByteArray &frame) { return respond(frame); };
    }

    // A move is acknowledged and reported, but its "done" waits for finishMove.
    bool holdsMoves = false;
    qint64 steps = 0;

private:
    QList<QByteArray> respond(const QByteArray &frame)
    {
        const QByteArray acknowledged = QByteArray::fromHex("000150");
        const QByteArray done = QByteArray::fromHex("000159");
        const char command = frame.size() > 2 ? frame.at(2) : '\xff';
        if (frame == positionRequest)
            return {currentStep(qint32(steps))};
        // A move is 13 bytes: zero, length, code, tag, value length 8 and a 64-bit target. The
        // size check keeps the loop inside the frame.
        if (command == 0x08 && frame.size() == 13) {
            steps = 0;
            // Going through unsigned char avoids sign extension, which would set all higher bits
            // for a byte such as 0xf6. Eight bytes fill all 64 bits, so a target ending in d7 0a
            // after ff bytes comes back as -10486.
            for (int i = 5; i < 13; ++i)
                steps = (steps << 8) | static_cast<unsigned char>(frame.at(i));
            // A held move gets neither position nor done frame from here; the test sends both
            // itself through backend.notify.
            if (holdsMoves)
                return {acknowledged};
            // Position report and done frame share one array, so the receiver has to separate them
            // by their length bytes, 7 and 1.
            return {acknowledged, currentStep(qint32(steps)) + done};
        }
        if (command == 0x31)
            steps = 0;
        return {acknowledged};
    }
};

// What the driver wrote besides the position requests of its one-second timer.
QList<QByteArray> commands(const FakePeripheral &peripheral)
{
    // Filters a copy, so the peripheral's own record stays whole. Unfiltered, an exact comparison
    // would depend on when the timer last fired.
    QList<QByteArray> written = peripheral.written;
    written.removeAll(positionRequest);
    return written;
}

const QString script = QStringLiteral("miops.qs");

} // namespace

class TestMiopsDriver : public QObject
{
    Q_OBJECT

private slots:
    // The device list is shared by the whole program; a device found in one test would otherwise
    // be known to the next.
    void init() { discoveredBluetoothDevices().clear(); }
    void connectsMovesAndTriggers();
    void refusesASecondMoveWhileOneRuns();
    void noTableFound();
};

void TestMiopsDriver::connectsMovesAndTriggers()
{
    FakeBluetoothBackend backend;
    FakePeripheral &peripheral = backend.addDevice(address, QStringLiteral("Capsule 360"));
    backend.addDevice(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("Headphones"));
    Capsule capsule(peripheral);
    DriverFixture fixture;
    QVERIFY(fixture.loadDriver(script));
    // Nothing chosen yet: the search starts a second after the panel is up.
    QVERIFY(!fixture.lastConnection());
    auto *box = qobject_cast<QComboBox *>(fixture.setupPanel()->widgets().at(1)->widget());
    // The event loop runs until the search has filled the box. A count of one shows that the
    // headphones were left out.
    QTRY_COMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("Capsule 360"));

    fixture.button(QStringLiteral("connect"))->click();
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.controlEnabled());
    QCOMPARE(QSettings().value("turntable/settings/miops/btport").toString(), address);
    QCOMPARE(peripheral.written, QList<QByteArray>{positionRequest});
    QTRY_COMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: 0.0°"));
    peripheral.written.clear();

    QVERIFY(fixture.host->startSequence(36, 1));
    // Ten degrees of 1048.576 steps each.
    QVERIFY(fixture.host->step());
    QCOMPARE(commands(peripheral), QList<QByteArray>{QByteArray::fromHex("000b08180800000000000028f6")});
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: 10.0°"));
    // Column 35 is ten degrees behind column 0: minus 10486 steps, in two's complement.
    QVERIFY(fixture.host->moveTo(35, 0));
    QCOMPARE(commands(peripheral).last(), QByteArray::fromHex("000b081808ffffffffffffd70a"));
    QCOMPARE(fixture.eval(QStringLiteral("positionLabel.text")).toString(), QStringLiteral("Pos: -10.0°"));
    peripheral.written.clear();

    QVERIFY(fixture.host->triggerCamera());
    for (const char *button : {"<<", "stop", "Reset"})
        fixture.button(QLatin1String(button))->click();
    QCOMPARE(commands(peripheral),
             (QList<QByteArray>{QByteArray::fromHex("000124"), QByteArray::fromHex("000126"),
                                QByteArray::fromHex("001200000101010101020203e803022710040101"),
                                QByteArray::fromHex("0008000001010302ffff"), QByteArray::fromHex("000131")}));
    // The table is asked for its position every second.
    peripheral.written.clear();
    QTRY_VERIFY(peripheral.written.contains(positionRequest));
    QVERIFY(fixture.errors.isEmpty());
}

void TestMiopsDriver::refusesASecondMoveWhileOneRuns()
{
    FakeBluetoothBackend backend;
    FakePeripheral &peripheral = backend.addDevice(address, QStringLiteral("Capsule 360"));
    Capsule capsule(peripheral);
    // The saved address is already among the found devices, so loading the script connects without
    // a click on the button.
    discoveredBluetoothDevices().append(
        QBluetoothDeviceInfo(QBluetoothAddress(address), QStringLiteral("Capsule 360"), 0));
    DriverFixture fixture;
    QSettings().setValue("turntable/settings/miops/btport", address);
    QVERIFY(fixture.loadDriver(script));
    QVERIFY(fixture.lastConnection());
    QVERIFY(fixture.host->startSequence(36, 1));
    capsule.holdsMoves = true;
    // Starts true, so a timer that never fires fails the check below.
    bool second = true;
    QTimer::singleShot(50, fixture.host.get(), [&] {
        // The second step has to come before the notification: the outer step() is still waiting
        // while events run, and the done frame sent next is what ends it.
        second = fixture.host->step();
        backend.notify(address, currentStep(10486) + QByteArray::fromHex("000159"));
    });
    QVERIFY(fixture.host->step());
    QVERIFY(!second);
    QCOMPARE(fixture.texts(fixture.errors), QStringList{QStringLiteral("Move already in progress!")});
}

void TestMiopsDriver::noTableFound()
{
    FakeBluetoothBackend backend;
    DriverFixture fixture;
    // A remembered address alone is not enough: neither the backend nor the device list has such a
    // device here.
    QSettings().setValue("turntable/settings/miops/btport", address);
    QVERIFY(fixture.loadDriver(script));
    QVERIFY(!fixture.lastConnection());
    QVERIFY(fixture.texts(fixture.messages).contains(QStringLiteral("No table found.")));
    QVERIFY(!fixture.controlEnabled());
}

QTEST_MAIN(TestMiopsDriver)
#include "tst_miopsdriver.moc"
