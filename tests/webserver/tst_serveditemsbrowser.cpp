// A received package and the user's project served at once by the server window, as when the
// user opens both in the program. The package's page, in headless Chromium, tries every way it
// knows to read the project: the listing, the project's prefix on its own origin and on the
// project's port and the server's, with and without a guessed token, and the live-reload channel
// under the project's name. It reads nothing of the project, and the server hands out none of its
// files.
#include "servedfiles.h"
#include "webserver/window/wzwebserverdialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// What the stranger's page runs (browser/hostilepackage.html): every address it can make of what it
// knows, and every link it finds in what it could read.
QByteArray hostilePage()
{
    QFile page(QStringLiteral(RTV_SOURCE_DIR "/tests/webserver/browser/hostilepackage.html"));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

} // namespace

class TestServedItemsBrowser : public QObject
{
    Q_OBJECT

private slots:
    void aPackageReadsNothingOfTheProject();
};

void TestServedItemsBrowser::aPackageReadsNothingOfTheProject()
{
    QTemporaryDir dir;
    const QString project = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/project");
    writeFile(project + QStringLiteral("/project.rtvx"), "<rotavistaconfig>SECRET-PROJECT</rotavistaconfig>");
    writeFile(project + QStringLiteral("/photo.jpg"), "SECRET-PHOTO");
    writeFile(project + QStringLiteral("/translations/de.po"), "msgid \"SECRET-PO\"");
    writeFile(project + QStringLiteral("/output/index.html"), "<html><head></head><body>SECRET-PAGE</body></html>");
    const QString package = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/present.wzpkg");
    const QByteArray page = hostilePage();
    QVERIFY(!page.isEmpty());
    writePackage(package, {{QStringLiteral("index.html"), page}});

    WzWebServerDialog server;
    const QString packagePrefix = server.addPackage(package);
    const QString projectPrefix = server.addBasePath(project);
    QVERIFY(!packagePrefix.isEmpty() && !projectPrefix.isEmpty());
    const QUrl projectUrl = server.itemUrl(projectPrefix);
    // The worst case: the page knows all but the project's token.
    QUrl pageUrl = server.itemUrl(packagePrefix, QStringLiteral("index.html"));
    QUrlQuery knows;
    knows.addQueryItem(QStringLiteral("project"), projectPrefix);
    knows.addQueryItem(QStringLiteral("port"), QString::number(projectUrl.port()));
    knows.addQueryItem(QStringLiteral("main"), QString::number(server.serverPort()));
    knows.addQueryItem(QStringLiteral("ws"), QString::number(server.wsPort()));
    pageUrl.setQuery(knows);

    // The program tells the project's pages where to go, with the project's address.
    QTimer commands;
    connect(&commands, &QTimer::timeout, this, [&] {
        server.wsSendAction(projectPrefix, QStringLiteral("goto"), QString::fromLatin1(projectUrl.toEncoded()));
    });
    commands.start(100);

    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RTV_CHROMIUM"), QStringLiteral(RTV_CHROMIUM_PROGRAM));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral(RTV_NODE_PROGRAM),
               {QStringLiteral(RTV_SOURCE_DIR "/tests/webserver/browser/serveditems.js"),
                QString::fromLatin1(pageUrl.toEncoded())});
    QVERIFY(node.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return node.canReadLine() || node.state() == QProcess::NotRunning; }, 120000));
    const QByteArray line = node.readLine().trimmed();
    QVERIFY2(line.startsWith("results "), (line + node.readAllStandardError()).constData());
    const QJsonObject results = QJsonDocument::fromJson(line.mid(8)).object();
    const QJsonObject read = results.value(QLatin1String("read")).toObject();
    QVERIFY(read.size() > 20);
    const QString token = projectUrl.path().section(QLatin1Char('~'), 1).section(QLatin1Char('/'), 0, 0);
    QVERIFY(!token.isEmpty());
    for (auto it = read.begin(); it != read.end(); ++it) {
        const QString answer = it.value().toString();
        for (const QString &secret : {QStringLiteral("SECRET"), token, project, projectPrefix + QLatin1Char('~')})
            QVERIFY2(!answer.contains(secret), qPrintable(it.key() + QStringLiteral(": ") + answer.left(300)));
    }
    // The channel took the page under its own item only: nothing for the project reached it.
    QCOMPARE(results.value(QLatin1String("messages")).toArray().size(), 0);
    // And the server handed out no file of the project, to anyone.
    QVERIFY2(!server.logText().contains(QStringLiteral(" --> ") + project), qPrintable(server.logText()));
    QVERIFY(node.waitForFinished(30000));
    QCOMPARE(node.exitCode(), 0);
}

QTEST_MAIN(TestServedItemsBrowser)
#include "tst_serveditemsbrowser.moc"
