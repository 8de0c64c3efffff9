// The live-reload channel with real WebSocket clients: registration by prefix, commands,
// the origin check, and the script that served pages carry.
#include "support/rawhttp.h"

#include "webserver/wzhttpserver.h"
#include "webserver/wzlivereloadchannel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>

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

private:
    // A page's socket: connected and, when a prefix is given, registered under it.
    std::unique_ptr<QWebSocket> page(const QString &prefix, const QString &origin = {});
    QString ownOrigin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    WzHttpServer m_server;
    WzLiveReloadChannel m_channel;
    QTemporaryDir m_dir;
};

void TestLiveReload::initTestCase()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(m_channel.listen(QHostAddress::LocalHost, 0));
    QVERIFY(m_channel.wsPort() > 0);
    m_channel.setPagePorts({m_server.serverPort()});
    m_server.setLiveReloadPort(m_channel.wsPort());
    m_server.setBasePath(QStringLiteral("pre-fix"), QFileInfo(m_dir.path()).canonicalFilePath());
}

std::unique_ptr<QWebSocket> TestLiveReload::page(const QString &prefix, const QString &origin)
{
    auto socket = std::make_unique<QWebSocket>(origin.isNull() ? ownOrigin() : origin);
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    QSignalSpy disconnected(socket.get(), &QWebSocket::disconnected);
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_channel.wsPort())));
    [[maybe_unused]] const bool settled =
        QTest::qWaitFor([&] { return !connected.isEmpty() || !disconnected.isEmpty(); }, 10000);
    if (!connected.isEmpty() && !prefix.isEmpty()) {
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
    auto silent = page(QString()); // connected, never registered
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
    socket->sendTextMessage(QStringLiteral("{\"action\":\"register\",\"folder\":\"second\"}"));
    socket->sendTextMessage(QStringLiteral("not json at all"));
    QTRY_VERIFY(m_channel.wsIsPrefixOpen(QStringLiteral("second")));
    QVERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("first")));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("second"), QStringLiteral("reload")), 1);
    socket->close();
    QTRY_VERIFY(!m_channel.wsIsPrefixOpen(QStringLiteral("second")));
    QCOMPARE(m_channel.wsSendAction(QStringLiteral("second"), QStringLiteral("reload")), 0);
}

void TestLiveReload::binaryFramesComeBack()
{
    auto socket = page(QString());
    QSignalSpy echo(socket.get(), &QWebSocket::binaryMessageReceived);
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    socket->sendBinaryMessage(bytes);
    QTRY_COMPARE(echo.size(), 1);
    QCOMPARE(echo.at(0).at(0).toByteArray(), bytes);
}

void TestLiveReload::origins_data()
{
    QTest::addColumn<QString>("origin"); // %1: the HTTP server's port
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own page") << QStringLiteral("http://127.0.0.1:%1") << true;
    QTest::newRow("own page as localhost") << QStringLiteral("http://localhost:%1") << true;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:1") << false;
    QTest::newRow("other site") << QStringLiteral("http://evil.example:%1") << false;
    QTest::newRow("opaque origin") << QStringLiteral("null") << false;
    QTest::newRow("no origin") << QString() << false;
    QTest::newRow("file page") << QStringLiteral("file://") << false;
}

void TestLiveReload::origins()
{
    QFETCH(QString, origin);
    QFETCH(bool, accepted);
    const QString text = origin.contains(QLatin1String("%1")) ? origin.arg(m_server.serverPort()) : origin;
    auto socket = page(QStringLiteral("origin-test"), text.isNull() ? QStringLiteral("") : text);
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

    const RawResponse r = rawExchange(m_server.serverPort(), getRequest("/pre-fix/page.html"));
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
    QCOMPARE(r.headers.value("content-length").toLongLong(), r.body.size());
}

QTEST_GUILESS_MAIN(TestLiveReload)
#include "tst_livereload.moc"
