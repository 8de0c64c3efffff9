// Live reload as a user sees it: a player page served by the preview server window, open in
// headless Chromium, registers over the WebSocket; when its output is written anew, the window
// tells it to reload, and it shows the new page at the view it had. A page of another origin
// cannot use the channel.
#include "webserver/window/wzwebserverdialog.h"

#include <QDir>
#include <QFile>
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
    [[maybe_unused]] const bool ready =
        QTest::qWaitFor([&] { return node.canReadLine() || node.state() == QProcess::NotRunning; }, 90000);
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
    WzWebServerDialog server;
    QCOMPARE(server.plainServer()->serverAddress(), QHostAddress(QHostAddress::LocalHost));

    QProcess node;
    node.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RTV_CHROMIUM"), QStringLiteral(RTV_CHROMIUM_PROGRAM));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral(RTV_NODE_PROGRAM),
               {QStringLiteral(RTV_SOURCE_DIR "/tests/webserver/browser/livereload.js"), folder});
    QVERIFY(node.waitForStarted());

    QCOMPARE(nextLine(node), QStringLiteral("written"));
    const QString prefix = server.addBasePath(folder);
    QVERIFY(!prefix.isEmpty());
    node.write(QStringLiteral("open %1 %2\n")
                   .arg(QString::fromLatin1(server.itemUrl(prefix, QStringLiteral("index.html")).toEncoded()))
                   .arg(server.wsPort())
                   .toUtf8());
    QCOMPARE(nextLine(node), QStringLiteral("registered"));
    // The page's register message and its line on stdout travel separately.
    QTRY_VERIFY(server.wsIsPrefixOpen(prefix));

    // The output is written anew, and the pages of its folder are told.
    QFile page(QDir(folder).filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QByteArray html = page.readAll();
    page.close();
    QVERIFY(html.contains("</body>"));
    html.replace("</body>", "<div id=\"regenerated\"></div></body>");
    QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write(html);
    page.close();
    QCOMPARE(server.reloadPagesOf(folder), 1);

    const QString restored = nextLine(node);
    QVERIFY2(restored.startsWith(QLatin1String("restored ")), qPrintable(restored));
    const QJsonObject state = QJsonDocument::fromJson(restored.mid(9).toUtf8()).object();
    QCOMPARE(state.value(QLatin1String("column")).toInt(), 5);
    QCOMPARE(state.value(QLatin1String("row")).toInt(), 2);
    // The reloaded page registered anew and the old socket is forgotten.
    QTRY_COMPARE(server.wsSendAction(prefix, QStringLiteral("noop")), 1);

    QCOMPARE(nextLine(node), QStringLiteral("foreign refused"));
    QVERIFY(!server.wsIsPrefixOpen(QStringLiteral("foreign")));
    QVERIFY(node.waitForFinished(30000));
    QCOMPARE(node.exitCode(), 0);
}

QTEST_MAIN(TestLiveReloadBrowser)
#include "tst_livereloadbrowser.moc"
