// The ports of turntable scripts: the serial port on a pseudo-terminal, the
// Bluetooth LE port against a fake peripheral.
#include "fakebluetooth.h"
#include "fakeserialcontroller.h"

#include "capture/turntable/wzbluetoothscriptport.h"
#include "capture/turntable/wzserialscriptport.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A far end that takes whatever comes as one frame and answers nothing; the test sends.
class RawController : public FakeSerialController
{
public:
    ~RawController() override { stop(); }

protected:
    qsizetype frameLength(const QByteArray &pending) const override { return pending.size(); }
    QByteArray answer(const QByteArray &) override { return QByteArray(); }
};

const QString peripheralAddress = QStringLiteral("11:22:33:44:55:66");

} // namespace

class TestScriptPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readLine_data();
    void readLine();
    void getLineLooksOnlyAtTheFirstBytes();
    void rawReadsAndWaits();
    void sending();
    void serialLineThatHangsUpIsLost_data();
    void serialLineThatHangsUpIsLost();
    void bluetoothConnectsToADiscoveredDevice();
    void bluetoothDeviceOutOfReachIsLost();
    void bluetoothNotificationsNeedAFirstWrite();
    void bluetoothReads();
    void bluetoothEmptyNotificationsDoNotStallByteReads();
    void bluetoothMessageHandlersAreNotReentered();

private:
    // Opens the serial port on a fresh controller; the bytes the controller sends are buffered
    // before the read begins, so no read depends on how fast they travel.
    bool receive(RawController &controller, WzSerialScriptPort &port, const QByteArray &bytes);
    // An open Bluetooth port on the fake peripheral that has written once.
    bool openBluetooth(FakeBluetoothBackend &backend, WzBluetoothScriptPort &port);
};

void TestScriptPorts::initTestCase()
{
    discoveredBluetoothDevices().clear();
}

bool TestScriptPorts::receive(RawController &controller, WzSerialScriptPort &port, const QByteArray &bytes)
{
    if (!controller.start())
        return false;
    port.setPortName(controller.portName());
    if (!port.open())
        return false;
    controller.send(bytes);
    return QTest::qWaitFor([&] { return port.bytesAvailable() == bytes.size(); }, 10000);
}

void TestScriptPorts::readLine_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("endSeq");
    QTest::addColumn<bool>("keepEnd");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("left");

    QTest::newRow("carriage return") << QByteArray("OK\r") << 5000 << "\r" << true << QByteArray("OK\r") << 0;
    QTest::newRow("without the end") << QByteArray("OK\r") << 5000 << "\r" << false << QByteArray("OK") << 0;
    QTest::newRow("the rest stays") << QByteArray("OK\r\nREST") << 5000 << "\r\n" << true << QByteArray("OK\r\n") << 4;
    // The second carriage return breaks the partial match and does not start a new one.
    QTest::newRow("broken match") << QByteArray("A\r\r\n") << 200 << "\r\n" << true << QByteArray("A\r\r\n") << 0;
    QTest::newRow("time up") << QByteArray("no end") << 200 << "\n" << false << QByteArray("no end") << 0;
    QTest::newRow("empty end") << QByteArray("AB") << 5000 << "" << true << QByteArray("A") << 1;
}

void TestScriptPorts::readLine()
{
    QFETCH(QByteArray, received);
    QFETCH(int, timeout);
    QFETCH(QString, endSeq);
    QFETCH(bool, keepEnd);
    QFETCH(QByteArray, line);
    QFETCH(int, left);

    RawController controller;
    WzSerialScriptPort port;
    QVERIFY(receive(controller, port, received));
    QCOMPARE(port.readLine(timeout, endSeq, keepEnd), line);
    QCOMPARE(port.bytesAvailable(), left);
}

void TestScriptPorts::getLineLooksOnlyAtTheFirstBytes()
{
    RawController controller;
    WzSerialScriptPort port;
    const QByteArray longLine = QByteArray(150, 'x') + "\n";
    QVERIFY(receive(controller, port, longLine));
    QVERIFY(!port.hasLine());
    QCOMPARE(port.getLine(), QByteArray());
    QCOMPARE(port.bytesAvailable(), int(longLine.size()));
    QCOMPARE(port.readLine(5000), longLine);

    controller.send("OK\r\nNEXT");
    QTRY_COMPARE(port.bytesAvailable(), 8);
    QVERIFY(port.hasLine(QStringLiteral("\r\n")));
    QCOMPARE(port.getLine(QStringLiteral("\r\n"), false), QByteArray("OK"));
    QCOMPARE(port.readAll(), QByteArray("NEXT"));
}

void TestScriptPorts::rawReadsAndWaits()
{
    RawController controller;
    WzSerialScriptPort port;
    QVERIFY(receive(controller, port, QByteArray::fromHex("0102ff0405")));
    QCOMPARE(port.readRawData(5000, 3), QByteArray::fromHex("0102ff"));
    QCOMPARE(port.readRawDataArray(5000, 9), QVariant(QVariantList{4, 5}));

    QVERIFY(!port.hasData(20));
    QTimer::singleShot(20, [&controller] { controller.send("late"); });
    QVERIFY(port.hasData(10000));
    QCOMPARE(port.readAll(), QByteArray("late"));

    // Bytes that the port takes in while the wait processes events have arrived as well.
    QTimer::singleShot(20, [&controller, &port] {
        controller.send("during events");
        QVERIFY(QTest::qWaitFor([&port] { return port.bytesAvailable() > 0; }, 10000));
    });
    QVERIFY(port.hasData(3000));
}

void TestScriptPorts::sending()
{
    RawController controller;
    QVERIFY(controller.start());
    WzSerialScriptPort port;
    port.setPortName(controller.portName());
    QCOMPARE(port.sendString(QStringLiteral("closed")), -1);
    QCOMPARE(port.readAll(), QByteArray());
    QVERIFY(port.open());
    QCOMPARE(port.sendString(QStringLiteral("R+100\r\n")), 7);
    port.sendChar(char(0xc1));
    QCOMPARE(port.sendUtf8String(QStringLiteral("ä")), 2);
    QString received;
    QTRY_COMPARE((received += controller.takeTranscript().join(QString()), received),
                 QStringLiteral("R+100\\r\\n\\xc1\\xc3\\xa4"));
}

void TestScriptPorts::serialLineThatHangsUpIsLost_data()
{
    // How the serial port reports it: a failed read, or (as for an adapter that is pulled out) a
    // resource error whose text is the system's last word, of no use.
    QTest::addColumn<int>("reported");
    QTest::newRow("as a failed read") << int(QSerialPort::NoError);
    QTest::newRow("as a resource error") << int(QSerialPort::ResourceError);
}

// The far end of the line closes while the port is open and idle: the port is lost at once, says
// why, and closes its descriptor, which the event loop would otherwise poll without end.
void TestScriptPorts::serialLineThatHangsUpIsLost()
{
    QFETCH(int, reported);
    RawController controller;
    QVERIFY2(controller.start(FakeSerialController::Line::ThroughSocat), "no socat line");
    WzSerialScriptPort port;
    port.setPortName(controller.portName());
    QVERIFY(port.open());
    QSignalSpy lost(&port, &WzScriptPort::lost);
    const QString line = QFileInfo(controller.portName()).canonicalFilePath();
    const auto lineOpen = [&line] {
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
            if (QFileInfo(fd.symLinkTarget()).canonicalFilePath() == line)
                return true;
        }
        return false;
    };
    QVERIFY(lineOpen());
    controller.hangUp();
    if (reported != QSerialPort::NoError) {
        auto *serial = port.findChild<QSerialPort *>();
        QVERIFY(serial);
        emit serial->errorOccurred(QSerialPort::SerialPortError(reported));
    }
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("the line hung up"));
    QVERIFY(!port.isOpen());
    QCOMPARE(port.sendData("x"), -1);
    QTRY_VERIFY(!lineOpen());
    QCOMPARE(lost.size(), 1);
}

bool TestScriptPorts::openBluetooth(FakeBluetoothBackend &backend, WzBluetoothScriptPort &port)
{
    backend.addDevice(peripheralAddress, QStringLiteral("Capsule"));
    discoveredBluetoothDevices().append(
        QBluetoothDeviceInfo(QBluetoothAddress(peripheralAddress), QStringLiteral("Capsule"), 0));
    port.setPortName(peripheralAddress);
    if (!port.open() || !QTest::qWaitFor([&] { return port.isOpen(); }, 10000))
        return false;
    port.sendData("hello");
    return QTest::qWaitFor([&] { return backend.peripheral(peripheralAddress).notificationsOn; }, 10000);
}

void TestScriptPorts::bluetoothConnectsToADiscoveredDevice()
{
    FakeBluetoothBackend backend;
    WzBluetoothScriptPort port;
    QCOMPARE(port.sendData("x"), 0);
    port.setPortName(QStringLiteral("99:99:99:99:99:99"));
    QVERIFY(!port.open());
    QVERIFY(openBluetooth(backend, port));
    QCOMPARE(backend.peripheral(peripheralAddress).written, QList<QByteArray>{"hello"});
    QSignalSpy lost(&port, &WzScriptPort::lost);
    port.close();
    QTRY_VERIFY(!port.isOpen());
    // Closed as asked: nothing is lost.
    QCOMPARE(lost.size(), 0);
}

// A device that disconnects by itself (out of reach, switched off) makes the port lost.
void TestScriptPorts::bluetoothDeviceOutOfReachIsLost()
{
    FakeBluetoothBackend backend;
    WzBluetoothScriptPort port;
    QVERIFY(openBluetooth(backend, port));
    QSignalSpy lost(&port, &WzScriptPort::lost);
    backend.goOutOfReach(peripheralAddress);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("the device is out of reach"));
    QVERIFY(!port.isOpen());
}

void TestScriptPorts::bluetoothNotificationsNeedAFirstWrite()
{
    FakeBluetoothBackend backend;
    backend.addDevice(peripheralAddress, QStringLiteral("Capsule"));
    discoveredBluetoothDevices().append(
        QBluetoothDeviceInfo(QBluetoothAddress(peripheralAddress), QStringLiteral("Capsule"), 0));
    WzBluetoothScriptPort port;
    port.setPortName(peripheralAddress);
    QVERIFY(port.open());
    QTRY_VERIFY(port.isOpen());
    backend.notify(peripheralAddress, "unheard");
    QVERIFY(!port.hasData(50));
    // The first write may come before the details are known: notifications still go on.
    QCOMPARE(port.sendData("hello"), 1);
    QTRY_VERIFY(backend.peripheral(peripheralAddress).notificationsOn);
    backend.notify(peripheralAddress, "heard");
    QCOMPARE(port.readMessage(10000), QByteArray("heard"));
}

void TestScriptPorts::bluetoothReads()
{
    FakeBluetoothBackend backend;
    WzBluetoothScriptPort port;
    QVERIFY(openBluetooth(backend, port));
    QSignalSpy messages(&port, &WzBluetoothScriptPort::newMessage);
    backend.notify(peripheralAddress, "AB");
    backend.notify(peripheralAddress, "C\nD");
    QTRY_COMPARE(port.bytesAvailable(), 5);
    QCOMPARE(messages.size(), 2);
    QVERIFY(port.hasLine());
    QCOMPARE(port.getLine(), QByteArray("ABC\n"));
    QVERIFY(!port.hasLine());
    QCOMPARE(port.readAll(), QByteArray("D"));

    backend.notify(peripheralAddress, QByteArray::fromHex("000359"));
    QCOMPARE(port.readMessageArray(10000), QVariant(QVariantList{0, 3, 89}));
    QVERIFY(!port.hasMessage());
    QCOMPARE(port.getMessage(), QByteArray());
    QCOMPARE(port.readMessage(20), QByteArray());
}

void TestScriptPorts::bluetoothEmptyNotificationsDoNotStallByteReads()
{
    FakeBluetoothBackend backend;
    WzBluetoothScriptPort port;
    QVERIFY(openBluetooth(backend, port));
    backend.notify(peripheralAddress, QByteArray());
    backend.notify(peripheralAddress, "OK\n");
    QTRY_VERIFY(port.bytesAvailable() == 3);
    QCOMPARE(port.readLine(10000), QByteArray("OK\n"));

    // Message-wise reads still see the empty message.
    backend.notify(peripheralAddress, QByteArray());
    backend.notify(peripheralAddress, "OK");
    QTRY_COMPARE(port.bytesAvailable(), 2);
    QCOMPARE(port.readMessage(1000), QByteArray());
    QCOMPARE(port.readMessage(1000), QByteArray("OK"));
}

void TestScriptPorts::bluetoothMessageHandlersAreNotReentered()
{
    FakeBluetoothBackend backend;
    WzBluetoothScriptPort port;
    QVERIFY(openBluetooth(backend, port));
    int depth = 0;
    int deepest = 0;
    QList<QByteArray> seen;
    bool allArrived = true;
    connect(&port, &WzBluetoothScriptPort::newMessage, this, [&](const QByteArray &message) {
        seen.append(message);
        deepest = std::max(deepest, ++depth);
        // A handler that runs the event loop lets the next notifications arrive meanwhile.
        allArrived = QTest::qWaitFor([&port] { return port.bytesAvailable() == 3; }) && allArrived;
        --depth;
    });
    for (const char *message : {"1", "2", "3"})
        backend.notify(peripheralAddress, message);
    QTRY_COMPARE(seen, (QList<QByteArray>{"1", "2", "3"}));
    QVERIFY(allArrived);
    QCOMPARE(deepest, 1);
}

QTEST_MAIN(TestScriptPorts)
#include "tst_scriptports.moc"
