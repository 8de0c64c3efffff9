// Live reload as a user sees it: a served player page in headless Chromium registers over
// the WebSocket, is told to reload, and comes back at the view it had; a page of another
// origin cannot use the channel.
#include "webserver/wzhttpserver.h"
#include "webserver/wzlivereloadchannel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLiveReloadBrowser : public QObject
{
    Q_OBJECT

private slots:
    void reloadKeepsTheView();

private:
    // The next line the browser script prints; empty when it ended or took too long.
    QString nextLine(QProcess &node);
};

QString TestLiveReloadBrowser::nextLine(QProcess &node)
{
    [[maybe_unused]] const bool ready = QTest::qWaitFor([&] { return node.canReadLine() || node.state() == QProcess::NotRunning; }, 90000);
    if (!node.canReadLine()) {
        qWarning().noquote() << node.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(node.readLine()).trimmed();
}

void TestLiveReloadBrowser::reloadKeepsTheView()
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    WzHttpServer server;
    WzLiveReloadChannel channel;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(channel.listen(QHostAddress::LocalHost, 0));
    channel.setPagePorts({server.serverPort()});
    server.setLiveReloadPort(channel.wsPort());
    const QString prefix = WzHttpServer::prefixForPath(folder);
    server.setBasePath(prefix, folder);

    QProcess node;
    node.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RTV_CHROMIUM"), QStringLiteral(RTV_CHROMIUM_PROGRAM));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral(RTV_NODE_PROGRAM),
               {QStringLiteral(RTV_SOURCE_DIR "/tests/webserver/browser/livereload.js"), folder});
    QVERIFY(node.waitForStarted());

    QCOMPARE(nextLine(node), QStringLiteral("written"));
    node.write(QStringLiteral("open http://127.0.0.1:%1/%2/index.html %3\n")
                   .arg(server.serverPort()).arg(prefix).arg(channel.wsPort()).toUtf8());
    QCOMPARE(nextLine(node), QStringLiteral("registered"));
    // The page's register message and its line on stdout travel separately.
    QTRY_VERIFY(channel.wsIsPrefixOpen(prefix));
    QCOMPARE(channel.wsSendAction(prefix, QStringLiteral("reload")), 1);

    const QString restored = nextLine(node);
    QVERIFY2(restored.startsWith(QLatin1String("restored ")), qPrintable(restored));
    const QJsonObject state = QJsonDocument::fromJson(restored.mid(9).toUtf8()).object();
    QCOMPARE(state.value(QLatin1String("column")).toInt(), 5);
    QCOMPARE(state.value(QLatin1String("row")).toInt(), 2);
    // The reloaded page registered anew and the old socket is forgotten.
    QTRY_COMPARE(channel.wsSendAction(prefix, QStringLiteral("noop")), 1);

    QCOMPARE(nextLine(node), QStringLiteral("foreign refused"));
    QVERIFY(!channel.wsIsPrefixOpen(QStringLiteral("foreign")));
    QVERIFY(node.waitForFinished(30000));
    QCOMPARE(node.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLiveReloadBrowser)
#include "tst_livereloadbrowser.moc"
