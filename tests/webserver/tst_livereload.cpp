// The live-reload channel with real WebSocket clients: registration by prefix, commands,
// the origin check, and the script that served pages carry.
#include "support/rawhttp.h"

#include "webserver/wzhttpserver.h"
#include "webserver/wzinjectedpage.h"
#include "webserver/wzlivereloadchannel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A WebSocket client that writes its handshake and frames by hand: any Host, any size announced.
class RawWebSocket
{
public:
    // Connects and upgrades; false when the channel does not answer with 101.
    bool open(quint16 port, const QByteArray &host, const QByteArray &origin)
    {
        // The channel lives in this thread: waiting lets it work.
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
            return false;
        socket.write("GET / HTTP/1.1\r\nHost: " + host
                     + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: "
                     + origin + "\r\n\r\n");
        QByteArray answer;
        [[maybe_unused]] const bool answered = QTest::qWaitFor(
            [&] {
                // No further than the answer's end: what follows it is a frame.
                while (!answer.contains("\r\n\r\n") && socket.bytesAvailable() > 0)
                    answer += socket.read(1);
                return answer.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
            },
            10000);
        return answer.startsWith("HTTP/1.1 101");
    }
    // A client frame with a zero mask (its payload as it is), announcing announced bytes.
    void send(quint8 opcode, const QByteArray &payload, qint64 announced = -1, bool final = true)
    {
        const quint64 length = announced < 0 ? quint64(payload.size()) : quint64(announced);
        QByteArray frame(1, char((final ? 0x80 : 0) | opcode));
        if (length < 126) {
            frame += char(0x80 | length);
        } else if (length <= 0xFFFF) {
            frame += char(0x80 | 126);
            frame += char(length >> 8);
            frame += char(length & 0xFF);
        } else {
            frame += char(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                frame += char((length >> shift) & 0xFF);
        }
        frame += QByteArray(4, '\0');
        socket.write(frame + payload);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
};

QByteArray registration(const QString &prefix)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("action"), QStringLiteral("register")}, {QStringLiteral("folder"), prefix}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestLiveReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsReachThePagesOfOnePrefix();
    void reRegistrationAndDisconnection();
    void binaryFramesComeBack();
    void origins_data();
    void origins();
    void injection_data();
    void injection();
    void aPageIsReadAsItIsSent();
    void hostMustNameTheChannel();
    void aPageRegistersUnderItsOwnItemOnly();
    void oversizedMessagesEndOnlyTheirSocket_data();
    void oversizedMessagesEndOnlyTheirSocket();
    void unreadEchoesEndTheSocket();
    void unreadPongsEndTheSocket();
    void socketsThatNeverRegisterAreClosed();
    void aFullChannelStillLetsPagesIn();
    void registeredPagesLockNoPageOut();

private:
    // A page's socket, of the item of that prefix: connected and, unless told otherwise,
    // registered under it; on the test's channel unless another one's port is given.
    std::unique_ptr<QWebSocket> page(const QString &prefix, bool registers = true, int port = 0);
    // The origin of the item of that prefix, whose port the channels take as one of their pages'.
    QString originOf(const QString &prefix);
    // Opens the raw client as a page of the item of that prefix and registers it there.
    bool openRegistered(RawWebSocket &client, const QString &prefix);
    // A channel of its own, which takes the test's item origins.
    std::unique_ptr<WzLiveReloadChannel> newChannel(int registrationMs);

    WzHttpServer m_server;
    WzLiveReloadChannel m_channel;
    QList<WzLiveReloadChannel *> m_channels;
    QHash<int, QString> m_origins;
    QTemporaryDir m_dir;
    QString m_itemPath;
    quint16 m_itemPort = 0;
};

void TestLiveReload::initTestCase()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(m_channel.listen(QHostAddress::LocalHost, 0));
    QVERIFY(m_channel.wsPort() > 0);
    m_channels << &m_channel;
    m_server.setLiveReloadPort(m_channel.wsPort());
    m_itemPort = m_server.serveItem(QStringLiteral("pre-fix"), QFileInfo(m_dir.path()).canonicalFilePath(), false,
                                    WzHttpServer::newToken());
    QVERIFY(m_itemPort > 0);
    m_itemPath = m_server.itemPath(QStringLiteral("pre-fix"));
}

QString TestLiveReload::originOf(const QString &prefix)
{
    // Ports no page is served on: the channel knows its pages by their origins alone.
    int port = m_origins.key(prefix, 0);
    if (port == 0) {
        port = 40000 + int(m_origins.size());
        m_origins.insert(port, prefix);
        for (WzLiveReloadChannel *channel : std::as_const(m_channels))
            channel->setPageOrigins(m_origins);
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool TestLiveReload::openRegistered(RawWebSocket &client, const QString &prefix)
{
    if (!client.open(m_channel.wsPort(), "127.0.0.1:" + QByteArray::number(m_channel.wsPort()),
                     originOf(prefix).toLatin1()))
        return false;
    client.send(0x1, registration(prefix));
    return QTest::qWaitFor([&] { return m_channel.wsIsPrefixOpen(prefix); }, 10000);
}

std::unique_ptr<WzLiveReloadChannel> TestLiveReload::newChannel(int registrationMs)
{
    auto channel = std::make_unique<WzLiveReloadChannel>();
    channel->setRegistrationTimeout(registrationMs);
    if (!channel->listen(QHostAddress::LocalHost, 0))
        return {};
    channel->setPageOrigins(m_origins);
    m_channels << channel.get();
    connect(channel.get(), &QObject::destroyed, this,
            [this, channel = channel.get()] { m_channels.removeOne(channel); });
    return channel;
}

std::unique_ptr<QWebSocket> TestLiveReload::page(const QString &prefix, bool registers, int port)
{
    auto socket = std::make_unique<QWebSocket>(originOf(prefix));
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    QSignalSpy disconnected(socket.get(), &QWebSocket::disconnected);
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port > 0 ? port : m_channel.wsPort())));
    [[maybe_unused]] const bool settled =
        QTest::qWaitFor([&] { return !connected.isEmpty() || !disconnected.isEmpty(); }, 10000);
    if (!connected.isEmpty() && registers) {
        socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("action"), QStringLiteral("register")},
                                                        {QStringLiteral("folder"), prefix},
                                                        {QStringLiteral("url"), QStringLiteral("http://x/")}})
                                  .toJson(QJsonDocument::Compact)));
        // Frames of one socket are handled in order: once the echo is back, the page is registered.
        QSignalSpy echo(socket.get(), &QWebSocket::binaryMessageReceived);
        socket->sendBinaryMessage("sync");
        [[maybe_unused]] const bool synced = echo.wait(10000);
    }
    return socket;
}

void TestLiveReload::commandsReachThePagesOfOnePrefix()
{
    auto a1 = page(QStringLiteral("A"));
    auto a2 = page(QStringLiteral("A"));
    auto b = page(QStringLiteral("B"));
    auto silent = page(QStringLiteral("silent"), false); // connected, never registered
    QVERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("A")) && m_channel.wsIsPrefixOpen(QStringLiteral("B")));
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("C")));
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("a")));

    QSignalSpy toA1(a1.get(), &QWebSocket::textMessageReceived);
    QSignalSpy toA2(a2.get(), &QWebSocket::textMessageReceived);
    QSignalSpy toB(b.get(), &QWebSocket::textMessageReceived);
    QSignalSpy toSilent(silent.get(), &QWebSocket::textMessageReceived);
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("A"), QStringLiteral("reload")), 2);
    QTRY_COMPARE(toA1.size(), 1);
    QTRY_COMPARE(toA2.size(), 1);
    QCOMPARE(toA1.at(0).at(0).toString(), QStringLiteral("{\"action\":\"reload\",\"prefix\":\"A\"}"));

    QCOMPARE(m_channel.wsSendAction(QStringLiteral("B"), QStringLiteral("goto"), QStringLiteral("http://h/\"x\"")), 1);
    QTRY_COMPARE(toB.size(), 1);
    QCOMPARE(toB.at(0).at(0).toString(),
             QStringLiteral("{\"action\":\"goto\",\"prefix\":\"B\",\"url\":\"http://h/\\\"x\\\"\"}"));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("C"), QStringLiteral("reload")), 0);
    QCOMPARE(m_channel.wsSendJsonMessage(QStringLiteral("A"), QJsonDocument(QJsonObject{{QStringLiteral("k"), 1}})), 2);
    QTRY_COMPARE(toA1.size(), 2);
    QCOMPARE(toA1.at(1).at(0).toString(), QStringLiteral("{\"k\":1}"));
    QCOMPARE(toSilent.size(), 0);
    QCOMPARE(toB.size(), 1);
}

void TestLiveReload::reRegistrationAndDisconnection()
{
    auto socket = page(QStringLiteral("first"));
    QTRY_VERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("first")));
    socket->sendTextMessage(QStringLiteral("not json at all"));
    socket->sendTextMessage(QStringLiteral("{\"action\":\"register\",\"folder\":\"first\"}"));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("first"), QStringLiteral("reload")), 1);
    socket->close();
    QTRY_VERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("first")));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("first"), QStringLiteral("reload")), 0);
}

// The commands for one item's pages may name where its output goes next: a page of another item
// (a received package) cannot register for them.
void TestLiveReload::aPageRegistersUnderItsOwnItemOnly()
{
    auto project = page(QStringLiteral("project"));
    auto stranger = page(QStringLiteral("stranger"));
    QSignalSpy toStranger(stranger.get(), &QWebSocket::textMessageReceived);
    for (const QString &folder : {QStringLiteral("project"), QStringLiteral("other")})
        stranger->sendTextMessage(QStringLiteral("{\"action\":\"register\",\"folder\":\"%1\"}").arg(folder));
    QSignalSpy echo(stranger.get(), &QWebSocket::binaryMessageReceived);
    stranger->sendBinaryMessage("sync");
    QVERIFY(echo.wait(10000));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("project"), QStringLiteral("goto"), QStringLiteral("http://x/")), 1);
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("other")));
    QVERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("stranger")));
    // What the channel sends a socket comes in order: a command sent to the stranger would come
    // before the echo of what it sends now.
    stranger->sendBinaryMessage("sync");
    QVERIFY(echo.wait(10000));
    QCOMPARE(toStranger.size(), 0);
}

void TestLiveReload::binaryFramesComeBack()
{
    auto socket = page(QStringLiteral("echo"), false);
    QSignalSpy echo(socket.get(), &QWebSocket::binaryMessageReceived);
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    socket->sendBinaryMessage(bytes);
    QTRY_COMPARE(echo.size(), 1);
    QCOMPARE(echo.at(0).at(0).toByteArray(), bytes);
}

void TestLiveReload::origins_data()
{
    QTest::addColumn<QString>("origin"); // %1: the port of the item's pages, %2: the server's own
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own page") << QStringLiteral("http://127.0.0.1:%1") << true;
    QTest::newRow("own page as localhost") << QStringLiteral("http://localhost:%1") << true;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:1") << false;
    QTest::newRow("the server's own port") << QStringLiteral("http://127.0.0.1:%2") << false;
    QTest::newRow("other site") << QStringLiteral("http://evil.example:%1") << false;
    QTest::newRow("opaque origin") << QStringLiteral("null") << false;
    QTest::newRow("no origin") << QString() << false;
    QTest::newRow("file page") << QStringLiteral("file://") << false;
}

void TestLiveReload::origins()
{
    QFETCH(QString, origin);
    QFETCH(bool, accepted);
    const int itemPort = QUrl(originOf(QStringLiteral("origin-test"))).port();
    QString text = origin;
    if (!text.isNull()) {
        text.replace(QLatin1String("%1"), QString::number(itemPort));
        text.replace(QLatin1String("%2"), QString::number(m_server.serverPort()));
    }
    auto socket = std::make_unique<QWebSocket>(text.isNull() ? QStringLiteral("") : text);
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_channel.wsPort())));
    QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::ConnectedState
                                 || socket->state() == QAbstractSocket::UnconnectedState,
                             10000);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->sendTextMessage(QString::fromUtf8(registration(QStringLiteral("origin-test"))));
    QCOMPARE(socket->state() == QAbstractSocket::ConnectedState, accepted);
    if (accepted) {
        QTRY_VERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("origin-test")));
        socket->close();
        QTRY_VERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("origin-test")));
    }
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("origin-test")));
}

void TestLiveReload::injection_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected"); // "*" stands for the script
    QTest::addColumn<bool>("channel");
    QTest::newRow("before the head's end")
        << QByteArray("<html><head><title>x</title></head><body></body></html>")
        << QByteArray("<html><head><title>x</title>*</head><body></body></html>") << true;
    QTest::newRow("first of two") << QByteArray("a</head>b</head>") << QByteArray("a*</head>b</head>") << true;
    QTest::newRow("no head end") << QByteArray("<html><body>plain</body></html>")
                                 << QByteArray("<html><body>plain</body></html>") << true;
    QTest::newRow("upper case is not it") << QByteArray("<HTML></HEAD>") << QByteArray("<HTML></HEAD>") << true;
    // The page is read a piece at a time: the head's end may lie across two pieces.
    for (const int before : {3, 6, 7}) {
        const QByteArray lead(WzInjectedPage::pieceSize - before, 'a');
        QTest::addRow("head's end %d bytes before a piece ends", before)
            << lead + "</head><body></body>" << lead + "*</head><body></body>" << true;
    }
    // However large the page, the script goes in.
    const QByteArray large((qint64(16) << 20) + 10, 'b');
    QTest::newRow("a page beyond 16 MiB") << large + "</head><body></body>" << large + "*</head><body></body>" << true;
    // A server without a channel (the command-line server) would send a script that can only fail.
    QTest::newRow("no channel") << QByteArray("<html><head></head></html>") << QByteArray("<html><head></head></html>")
                                << false;
}

void TestLiveReload::injection()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);
    QFETCH(bool, channel);
    m_server.setLiveReloadPort(channel ? m_channel.wsPort() : 0);
    const auto restore = qScopeGuard([this] { m_server.setLiveReloadPort(m_channel.wsPort()); });
    QFile file(m_dir.filePath(QStringLiteral("page.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(page);
    file.close();

    const RawResponse r = rawExchange(m_itemPort, getRequest((m_itemPath + QStringLiteral("page.html")).toLatin1()));
    QCOMPARE(r.status, 200);
    const qsizetype at = expected.indexOf('*');
    if (at < 0) {
        QCOMPARE(r.body, expected);
        return;
    }
    QVERIFY(r.body.startsWith(expected.left(at)));
    QVERIFY(r.body.endsWith(expected.mid(at + 1)));
    const QByteArray script = r.body.mid(at, r.body.size() - expected.size() + 1);
    QVERIFY(script.startsWith("<script>\n"));
    QVERIFY(script.endsWith("</script>\n"));
    QVERIFY(script.contains(":" + QByteArray::number(m_channel.wsPort()) + "\""));
    QVERIFY(script.contains("folder: \"pre-fix\""));
    QVERIFY(!script.contains("${WZ_"));
    QVERIFY(!script.contains("\n//"));
    // Its length is known when it ends: the connection's end marks it, and no length claims other.
    QVERIFY(r.complete);
    QVERIFY(!r.headers.contains("content-length") || r.headers.value("content-length").toLongLong() == r.body.size());
}

// A page goes out as it is read: to give its first bytes, the server reads one piece of it, not the
// whole page, so that what a connection holds is bounded whatever the page's size.
void TestLiveReload::aPageIsReadAsItIsSent()
{
    // Counts what is read of the page, and in how large a read.
    class CountingPage : public QBuffer
    {
    public:
        qint64 read = 0;
        qint64 largest = 0;

    protected:
        qint64 readData(char *data, qint64 maxSize) override
        {
            const qint64 n = QBuffer::readData(data, maxSize);
            read += std::max<qint64>(n, 0);
            largest = std::max(largest, n);
            return n;
        }
    };
    auto page = std::make_unique<CountingPage>();
    CountingPage *counted = page.get();
    QByteArray bytes = "<html><head>" + QByteArray(qint64(8) << 20, 'c') + "</head><body></body></html>";
    page->setData(bytes);
    QVERIFY(page->open(QIODevice::ReadOnly));
    WzInjectedPage injected(std::move(page), "<script>s</script>");
    QCOMPARE(injected.read(16), bytes.left(16));
    QVERIFY2(counted->read <= WzInjectedPage::pieceSize, QByteArray::number(counted->read));
    QByteArray rest;
    while (true) {
        const QByteArray piece = injected.read(100000);
        if (piece.isEmpty())
            break;
        rest += piece;
    }
    QVERIFY(counted->largest <= WzInjectedPage::pieceSize);
    QCOMPARE(bytes.left(16) + rest, QByteArray(bytes).insert(bytes.indexOf("</head>"), "<script>s</script>"));
    QVERIFY(injected.injected());
}

// The channel answers only sockets whose handshake names it, as the preview server does.
void TestLiveReload::hostMustNameTheChannel()
{
    const QByteArray port = QByteArray::number(m_channel.wsPort());
    RawWebSocket own;
    QVERIFY(own.open(m_channel.wsPort(), "127.0.0.1:" + port, originOf(QStringLiteral("named")).toLatin1()));
    own.send(0x1, registration(QStringLiteral("named")));
    QTRY_VERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("named")));

    RawWebSocket rebound;
    rebound.open(m_channel.wsPort(), "attacker.test:" + port, originOf(QStringLiteral("rebound")).toLatin1());
    rebound.send(0x1, registration(QStringLiteral("rebound")));
    QTRY_VERIFY(rebound.closed());
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("rebound")));
}

// Qt keeps a whole frame before it looks at the message: a frame that announces gigabytes, or a
// message of many small frames, ends its own socket at once; other pages go on.
void TestLiveReload::oversizedMessagesEndOnlyTheirSocket_data()
{
    QTest::addColumn<bool>("fragmented");
    QTest::newRow("one frame announcing 1.9 GB") << false;
    QTest::newRow("a message of small frames") << true;
}

void TestLiveReload::oversizedMessagesEndOnlyTheirSocket()
{
    QFETCH(bool, fragmented);
    auto other = page(QStringLiteral("other"));
    RawWebSocket client;
    QVERIFY(client.open(m_channel.wsPort(), "127.0.0.1:" + QByteArray::number(m_channel.wsPort()),
                        originOf(QStringLiteral("oversized")).toLatin1()));
    // Sent on and on, as an attacker would: the channel's wait for the rest never times out.
    const QByteArray chunk(16 * 1024, 'x');
    if (fragmented)
        client.send(0x2, chunk, -1, false);
    else
        client.send(0x2, chunk, qint64(1900) << 20);
    qint64 sent = chunk.size();
    for (; !client.closed() && sent < (qint64(32) << 20); sent += chunk.size()) {
        if (fragmented)
            client.send(0x0, chunk, -1, false);
        else
            client.socket.write(chunk);
        QCoreApplication::processEvents();
    }
    QVERIFY2(client.closed(), qPrintable(QStringLiteral("still open after %1 bytes").arg(sent)));
    QVERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("other")));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("other"), QStringLiteral("reload")), 1);
}

// A client that sends and never reads would have its echoes pile up in the program.
void TestLiveReload::unreadEchoesEndTheSocket()
{
    RawWebSocket client;
    QVERIFY(openRegistered(client, QStringLiteral("flood")));
    client.socket.setReadBufferSize(4096); // reads no more than this
    const QByteArray chunk(60 * 1024, 'x');
    for (int i = 0; i < 800 && m_channel.wsIsPrefixOpen(QStringLiteral("flood")); ++i) {
        client.send(0x2, chunk);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("flood")));
}

// Pings are answered whether or not the answers are read: a client that pings on and never reads
// would have the answers pile up in the program without end. Its socket is closed; other pages go on.
void TestLiveReload::unreadPongsEndTheSocket()
{
    auto other = page(QStringLiteral("other pings"));
    RawWebSocket client;
    QVERIFY(openRegistered(client, QStringLiteral("pings")));
    client.socket.setReadBufferSize(4096); // reads no more than this
    // Frames of the largest ping, many to a write.
    QByteArray pings;
    const QByteArray payload(125, 'p');
    for (int i = 0; i < 512; ++i)
        pings += QByteArray("\x89\xfd\0\0\0\0", 6) + payload;
    qint64 sent = 0;
    for (; !client.closed() && sent < (qint64(256) << 20); sent += pings.size()) {
        client.socket.write(pings);
        QCoreApplication::processEvents();
    }
    QVERIFY2(client.closed(), qPrintable(QStringLiteral("still open after %1 bytes of pings").arg(sent)));
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("pings")));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("other pings"), QStringLiteral("reload")), 1);
}

void TestLiveReload::socketsThatNeverRegisterAreClosed()
{
    const auto channel = newChannel(2000);
    QVERIFY(channel);
    auto registered = page(QStringLiteral("stays"), true, channel->wsPort());
    auto silent = page(QStringLiteral("silent"), false, channel->wsPort());
    QCOMPARE(silent->state(), QAbstractSocket::ConnectedState);
    QSignalSpy gone(silent.get(), &QWebSocket::disconnected);
    QVERIFY(gone.wait(10000));
    QCOMPARE(registered->state(), QAbstractSocket::ConnectedState);
    QVERIFY(channel->wsIsPrefixOpen(QStringLiteral("stays")));
}

// Every place taken by sockets that have not registered: a page that comes takes the place of the
// oldest of them.
void TestLiveReload::aFullChannelStillLetsPagesIn()
{
    const auto channel = newChannel(600000); // only a newcomer makes them go
    QVERIFY(channel);
    // One after the other, so that the channel takes them in this order; from as many items as
    // they need to fill the channel.
    std::vector<std::unique_ptr<QWebSocket>> silent;
    for (int i = 0; i < WzLiveReloadChannel::maxClients; ++i) {
        silent.push_back(page(QStringLiteral("silent %1").arg(i / WzLiveReloadChannel::maxClientsPerOrigin), false,
                              channel->wsPort()));
        QCOMPARE(silent.back()->state(), QAbstractSocket::ConnectedState);
    }
    QSignalSpy oldestGone(silent.front().get(), &QWebSocket::disconnected);
    auto late = page(QStringLiteral("late"), true, channel->wsPort());
    QCOMPARE(late->state(), QAbstractSocket::ConnectedState);
    QTRY_VERIFY(channel->wsIsPrefixOpen(QStringLiteral("late")));
    QTRY_COMPARE(oldestGone.size(), 1);
    QCOMPARE(silent.back()->state(), QAbstractSocket::ConnectedState);
}

// Registered pages fill every place: pages still come in, each taking the place of the oldest of
// an item that holds the most. And one item holds no more than its share, however many it opens.
void TestLiveReload::registeredPagesLockNoPageOut()
{
    const auto channel = newChannel(600000);
    QVERIFY(channel);
    std::vector<std::unique_ptr<QWebSocket>> pages;
    for (int i = 0; i < WzLiveReloadChannel::maxClients; ++i) {
        pages.push_back(page(QStringLiteral("crowd %1").arg(i / WzLiveReloadChannel::maxClientsPerOrigin), true,
                             channel->wsPort()));
        QCOMPARE(pages.back()->state(), QAbstractSocket::ConnectedState);
    }
    const auto stillOpen = [&pages] {
        return std::count_if(pages.cbegin(), pages.cend(), [](const std::unique_ptr<QWebSocket> &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        });
    };
    auto late = page(QStringLiteral("late page"), true, channel->wsPort());
    QCOMPARE(late->state(), QAbstractSocket::ConnectedState);
    QTRY_VERIFY(channel->wsIsPrefixOpen(QStringLiteral("late page")));
    QTRY_COMPARE(stillOpen(), WzLiveReloadChannel::maxClients - 1);

    const auto alone = newChannel(600000);
    QVERIFY(alone);
    std::vector<std::unique_ptr<QWebSocket>> own;
    for (int i = 0; i <= WzLiveReloadChannel::maxClientsPerOrigin; ++i)
        own.push_back(page(QStringLiteral("one item"), true, alone->wsPort()));
    QTRY_COMPARE(own.front()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(own.back()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(alone->wsSendAction(QStringLiteral("one item"), QStringLiteral("noop")),
             WzLiveReloadChannel::maxClientsPerOrigin);
    auto another = page(QStringLiteral("another item"), true, alone->wsPort());
    QTRY_VERIFY(alone->wsIsPrefixOpen(QStringLiteral("another item")));
}

QTEST_GUILESS_MAIN(TestLiveReload)
#include "tst_livereload.moc"
