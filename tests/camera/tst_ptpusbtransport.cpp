/*
 * Checks the PTP transport over USB against a fake device: how commands and data are framed, how
 * ids are counted, how incoming data is put together, which answers are refused and how events are
 * collected. init() plugs a new fake into a new bus and opens the session, then run() does one
 * transaction and returns what came back. The fake logs requests and plays prepared replies, so a
 * test sets the reply first, runs, then compares. OpenSession from init() is already in that log.
 */
#include "capture/camera/ptp/wzptpcodes.h"
#include "capture/camera/ptp/wzptpusbtransport.h"

#include "support/camera/fakeptpdevice.h"

#include <QTest>

namespace {

using Transport = WzPtpUsbTransport;

// Response 0 stands for a failed transaction; the reason is then in the transport's lastError().
struct Exchange
{
    quint16 response = 0;
    QByteArray data;
    QList<quint32> parameters;
};

// One transaction of the transport against the fake device.
Exchange run(Transport &transport, quint16 code, const QList<quint32> &parameters = {}, const QByteArray &dataOut = {},
             qint64 expected = 0)
{
    Exchange exchange;
    // transaction() returns the response code and fills the parameters and the data through
    // references.
    exchange.response = transport.transaction(code, parameters, dataOut, exchange.parameters, exchange.data, expected);
    return exchange;
}

} // namespace

class TestPtpUsbTransport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commandAndDataOut_data();
    void commandAndDataOut();
    void transactionIds();
    void dataIn_data();
    void dataIn();
    void responseParameters();
    void brokenAnswers_data();
    void brokenAnswers();
    void unplugged();
    void events();

private:
    // Held here as well as by the bus, so tests can prepare replies and read the log after the bus
    // local to init() is out of scope.
    std::shared_ptr<FakePtpDevice> m_device;
    std::unique_ptr<Transport> m_transport;
};

// QtTest calls this before each test and each data row, so the log, the ids and the packet count
// start afresh.
void TestPtpUsbTransport::init()
{
    auto bus = std::make_shared<FakePtpBus>();
    m_device = std::make_shared<FakePtpDevice>();
    bus->plug(QStringLiteral("usb:1-1"), m_device);
    QString error;
    m_transport = std::make_unique<Transport>(bus->openLink(QStringLiteral("usb:1-1"), &error));
    // Takes id 0, so the first transaction of a test has id 1.
    QCOMPARE(run(*m_transport, WzPtp::OpenSession, {1}).response, WzPtp::ResponseOk);
}

// The device sees the operation, its parameters and the data exactly; a data container that
// fills its last packet is ended by a zero-length packet.
void TestPtpUsbTransport::commandAndDataOut_data()
{
    QTest::addColumn<QList<quint32>>("parameters");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("zeroLengthPackets");
    QTest::newRow("no parameters, no data") << QList<quint32>{} << 0 << 0;
    QTest::newRow("five parameters") << QList<quint32>{1, 2, 0xFFFFFFFF, 4, 5} << 0 << 0;
    QTest::newRow("one byte") << QList<quint32>{0x5007} << 1 << 0;
    // With the 12-byte header, 500 bytes of data make exactly 512. No short packet marks the end
    // then, so an empty one has to follow.
    QTest::newRow("fills a packet") << QList<quint32>{0x5007} << 512 - Transport::kHeaderSize << 1;
    QTest::newRow("fills two packets") << QList<quint32>{0x5007} << 1024 - Transport::kHeaderSize << 1;
}

void TestPtpUsbTransport::commandAndDataOut()
{
    QFETCH(QList<quint32>, parameters);
    QFETCH(int, dataSize);
    QFETCH(int, zeroLengthPackets);
    // The factor 7 is odd, so the pattern runs through all 256 byte values before repeating, and a
    // lost or shifted byte shows.
    QByteArray data(dataSize, '\0');
    for (int i = 0; i < dataSize; ++i)
        data[i] = char(i * 7);
    m_device->setResponse(0x9999, WzPtp::ResponseOk);
    QCOMPARE(run(*m_transport, 0x9999, parameters, data).response, WzPtp::ResponseOk);
    // Takes the last entry because the first is OpenSession.
    const FakePtpRequest request = m_device->requests.last();
    QCOMPARE(request.code, 0x9999);
    QCOMPARE(request.parameters, parameters);
    QCOMPARE(request.data, data);
    QCOMPARE(m_device->zeroLengthPackets, zeroLengthPackets);
}

void TestPtpUsbTransport::transactionIds()
{
    // Ids run on through CloseSession and restart with OpenSession: 0 from init(), then 1 and 2,
    // then 0 and 1 in the new session.
    run(*m_transport, WzPtp::GetDeviceInfo, {}, {}, 1000);
    run(*m_transport, WzPtp::CloseSession);
    run(*m_transport, WzPtp::OpenSession, {1});
    run(*m_transport, WzPtp::GetDeviceInfo, {}, {}, 1000);
    QList<quint32> ids;
    for (const FakePtpRequest &request : m_device->requests)
        ids.append(request.transactionId);
    QCOMPARE(ids, (QList<quint32>{0, 1, 2, 0, 1}));
}

// Data of any size arrives whole, over as many transfers as it takes, also when the device sends
// the response in the same transfer as the end of the data.
void TestPtpUsbTransport::dataIn_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("packed");
    QTest::newRow("one byte") << 1 << false;
    QTest::newRow("fills the first packet") << 512 - Transport::kHeaderSize << false;
    QTest::newRow("three megabytes") << 3 * 1024 * 1024 + 5 << false;
    // 700 + 12 = 712 bytes of data container, with the response right behind. The end has to come
    // from the container's length, not from the end of the transfer.
    QTest::newRow("packed with the response") << 700 << true;
    QTest::newRow("packed, large") << 2 * 1024 * 1024 << true;
}

void TestPtpUsbTransport::dataIn()
{
    QFETCH(int, size);
    QFETCH(bool, packed);
    m_device->packReplies = packed;
    // A period of 251 does not line up with 512-byte packets, so swapped or repeated packets
    // change the content.
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i % 251);
    const quint32 handle = m_device->addObject(image, QStringLiteral("a.jpg"));
    const Exchange exchange = run(*m_transport, WzPtp::GetObject, {handle}, {}, size);
    QCOMPARE(exchange.response, WzPtp::ResponseOk);
    QCOMPARE(exchange.data.size(), image.size());
    QVERIFY(exchange.data == image);
    // The stream stays in step for the next transaction.
    QCOMPARE(run(*m_transport, WzPtp::GetDevicePropValue, {WzPtp::PropFNumber}, {}, 2).data, QByteArray("\x30\x02", 2));
}

void TestPtpUsbTransport::responseParameters()
{
    m_device->setHandler(0x9999, [](const FakePtpRequest &) { return FakePtpReply{0x2001, {}, {7, 8, 9}}; });
    QCOMPARE(run(*m_transport, 0x9999).parameters, (QList<quint32>{7, 8, 9}));
}

// Answers that do not fit the transaction fail it with response 0 and a reason; the transport
// is ready for the next transaction afterwards.
void TestPtpUsbTransport::brokenAnswers_data()
{
    QTest::addColumn<QList<QByteArray>>("transfers");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<qint64>("expected");
    const auto response = [](quint16 code, quint32 id, QList<quint32> parameters = {}) {
        return Transport::container(Transport::Response, code, id, parameters);
    };
    // The transaction under test has the id 1 (after OpenSession).
    QByteArray oversized = Transport::dataContainer(0x9999, 1, QByteArray(Transport::kMinDataCap + 1, 'x'));
    // One byte above the cap while 10 were expected. Id and framing are right, so the size alone
    // is refused.
    QTest::newRow("data above the cap") << QList<QByteArray>{oversized, response(0x2001, 1)} << false << qint64(10);
    QTest::newRow("response of another transaction") << QList<QByteArray>{response(0x2001, 7)} << false << qint64(0);
    QTest::newRow("data of another transaction")
        << QList<QByteArray>{Transport::dataContainer(0x9999, 5, "ab"), response(0x2001, 1)} << false << qint64(10);
    // The length field says 8, less than the 12 bytes of the header itself.
    QTest::newRow("container shorter than its header")
        << QList<QByteArray>{QByteArray::fromHex("08000000 0300 0120 01000000")} << false << qint64(0);
    // A PTP response carries at most five parameters.
    QTest::newRow("six response parameters")
        << QList<QByteArray>{response(0x2001, 1, {1, 2, 3, 4, 5, 6})} << false << qint64(0);
    // The id is the right one; only the container type does not belong here.
    QTest::newRow("an event on the bulk pipe")
        << QList<QByteArray>{Transport::container(Transport::Event, 0x4002, 1, {1})} << false << qint64(0);
    // The length field promises 12 + 6 = 18 bytes, but 14 arrive and no response follows.
    QTest::newRow("data cut short") << QList<QByteArray>{Transport::dataContainer(0x9999, 1, "abcdef").left(14)}
                                    << false << qint64(10);
    QTest::newRow("no answer") << QList<QByteArray>{} << true << qint64(0);
}

void TestPtpUsbTransport::brokenAnswers()
{
    QFETCH(QList<QByteArray>, transfers);
    QFETCH(bool, silent);
    QFETCH(qint64, expected);
    // The handler refers to this function's locals, so 0x9999 must not be run once it has
    // returned; init() brings a new device for the next row.
    m_device->setHandler(0x9999, [&](const FakePtpRequest &) {
        FakePtpReply reply;
        reply.silent = silent;
        reply.rawTransfers = transfers;
        return reply;
    });
    const Exchange exchange = run(*m_transport, 0x9999, {}, {}, expected);
    QCOMPARE(exchange.response, 0);
    QVERIFY(exchange.data.isEmpty());
    QVERIFY(!m_transport->lastError().isEmpty());
    // Some rows leave a response behind the bad data; it must not be taken for the answer to this
    // request.
    QCOMPARE(run(*m_transport, WzPtp::GetDevicePropValue, {WzPtp::PropFNumber}, {}, 2).response, WzPtp::ResponseOk);
}

void TestPtpUsbTransport::unplugged()
{
    m_device->plugged = false;
    QCOMPARE(run(*m_transport, WzPtp::GetDeviceInfo, {}, {}, 1000).response, 0);
    QVERIFY(m_transport->lastError().contains(QLatin1String("disconnected")));
    QVERIFY(m_transport->takeEvents().isEmpty());
}

void TestPtpUsbTransport::events()
{
    m_device->announce(WzPtp::EventObjectAdded, 0x1001);
    // Length 16 and type 4 start an event, but the transfer ends after 7 bytes, inside the code.
    // It is dropped, and the events before and after it still arrive in order.
    m_device->queueInterruptData(QByteArray::fromHex("10000000 0400 02"));
    m_device->announce(WzPtp::EventDevicePropChanged, WzPtp::PropFNumber);
    QCOMPARE(m_transport->takeEvents(), (QList<WzPtpEvent>{{WzPtp::EventObjectAdded, {0x1001}},
                                                           {WzPtp::EventDevicePropChanged, {WzPtp::PropFNumber}}}));
    // takeEvents() hands each event out once.
    QVERIFY(m_transport->takeEvents().isEmpty());
}

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPtpUsbTransport)
#include "tst_ptpusbtransport.moc"
