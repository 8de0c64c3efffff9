// The program's own web traffic: the documentation redirect of the preview server, the update
// check and the welcome dialog with its news. Every server is a local one on 127.0.0.1.
#include "app/dialogwelcome.h"
#include "app/rotavistaapplication.h"
#include "app/wzapphelpredirect.h"
#include "app/wzautoupdater.h"
#include "app/wzwebsites.h"
#include "base/wzwebenginesandbox.h"
#include "webserver/window/wzwebserverdialog.h"
#include "webserver/wzhttpserver.h"

#include "feedserver.h"
#include "support/modalanswerer.h"
#include "support/rawhttp.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace {

// Receives what the program hands to the system browser.
class BrowserSpy : public QObject
{
    Q_OBJECT
public:
    // URL handlers are one table for the whole process. From here on, an http or https address
    // given to QDesktopServices::openUrl arrives at the slot named "open" and starts no real
    // browser, so a test must create the spy before the step it watches.
    BrowserSpy()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // The handlers go with the spy, so a later test that creates none does not find this one's
    // still registered.
    ~BrowserSpy() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Kept in the order of arrival, repeats included: tests compare the whole list, which also
    // shows that nothing extra was opened.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The main window as the welcome dialog sees it: the three slots it calls.
class FakeMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // One entry for each slot call, in call order, so one comparison covers which slots ran, in
    // what order and with which arguments.
    QStringList calls;
public slots:
    void addImages() { calls << QStringLiteral("addImages"); }
    void openFile() { calls << QStringLiteral("openFile"); }
    void openProjectFile(const QString &path, bool asTemplate)
    {
        // The flag is written as a number: opening /tmp/x.rtvx as an ordinary project gives
        // "openProjectFile /tmp/x.rtvx 0", as a template it would end in 1.
        calls << QStringLiteral("openProjectFile %1 %2").arg(path).arg(asTemplate);
    }
};

// The parts are joined as they are, without escaping, so a caller who wants markup characters in a
// text has to pass entities such as &lt;. The extra elements come before the enclosures.
QByteArray item(const QByteArray &title, const QByteArray &enclosures, const QByteArray &extra = {})
{
    return "<item><title>" + title + "</title>" + extra + enclosures + "</item>";
}

// The attributes are joined unescaped too. The version is the build number that gets compared, the
// short version only the text shown to the user; the defaults suit rows that test neither the text
// nor the address.
QByteArray enclosure(const QByteArray &os, int version, const QByteArray &shortVersion = "4.1",
                     const QByteArray &url = "https://downloads.example/rv.exe")
{
    return "<enclosure sparkle:os=\"" + os + "\" sparkle:version=\"" + QByteArray::number(version)
           + "\" sparkle:shortVersionString=\"" + shortVersion + "\" url=\"" + url + "\"/>";
}

QByteArray appcast(const QByteArray &items)
{
    // The sparkle prefix has to be declared on the root: with an unbound prefix on the enclosures
    // a namespace-aware reader would report an error instead of finding them. The channel has a
    // title of its own, so a reader that mistook it for an item's title would show "Updates".
    return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Updates</title>"
           + items + "</channel></rss>";
}

QByteArray newsItem(int n, const QByteArray &date = "Mon, 11 Sep 2023 10:00:00 +0000")
{
    QByteArray text = "<item><title>News " + QByteArray::number(n) + "</title><link>https://news.example/"
                      + QByteArray::number(n) + "</link>";
    // An empty date leaves the element out altogether, which is how the row without dates gets an
    // item that has none.
    if (!date.isEmpty())
        text += "<pubDate>" + date + "</pubDate>";
    return text + "</item>";
}

QByteArray newsFeed(const QByteArray &items)
{
    // The channel's own title and link stand before the items as decoys; newsPage checks that
    // neither reaches the page.
    return "<?xml version=\"1.0\"?><rss><channel><title>Channel title</title><link>https://channel.example/</link>"
           + items + "</channel></rss>";
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row and reads its columns with
// QFETCH, so column names and types must agree in both.
class TestOnlineServices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addressRules_data();
    void addressRules();

    void redirectTarget_data();
    void redirectTarget();
    void redirectResponses_data();
    void redirectResponses();
    void openHelpOpensTheManualItself();

    void updateOffer_data();
    void updateOffer();
    void updateOfferWindowShowsFeedTextsAsText_data();
    void updateOfferWindowShowsFeedTextsAsText();
    void releaseNotesAreFetchedByTheProgram();
    void skipAndDownload();
    void automaticCheckInterval_data();
    void automaticCheckInterval();
    void automaticCheckReadsTheChannelOfThisBuild();
    void feedBeyondItsBoundsIsNotRead_data();
    void feedBeyondItsBoundsIsNotRead();
    void unreachableServerIsNamed();

    void newsPage_data();
    void newsPage();
    void newsStayOffUntilAsked();
    void newsNetworkError_data();
    void newsNetworkError();
    void recentProjects();
    void showOnStartupAndProjectActions();
};

// Runs before each test function and before each row of a table, so every row starts from default
// settings and sets just the keys it needs.
void TestOnlineServices::init()
{
    QSettings().clear();
}

void TestOnlineServices::cleanup()
{
    // The preview server is shared by the whole process, and openHelpOpensTheManualItself requires
    // that none exists when it starts. Deleting null does nothing, so tests that never started one
    // need no check. This also runs after a failed test.
    delete WzWebServerDialog::instance.data();
    QSettings().clear();
}

// The two rules differ in one place: plain http to another machine may be opened in the browser
// but not fetched by the program, while plain http to this machine may be both. Other schemes are
// refused by both.
void TestOnlineServices::addressRules_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetchable");
    QTest::addColumn<bool>("browsable");
    QTest::newRow("https") << "https://www.example.com/rss.xml" << true << true;
    QTest::newRow("http remote") << "http://www.example.com/rss.xml" << false << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/rss.xml" << true << true;
    QTest::newRow("http localhost") << "http://localhost/rss.xml" << true << true;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("ftp") << "ftp://example.com/a" << false << false;
    QTest::newRow("other program") << "steam://run/1" << false << false;
}

void TestOnlineServices::addressRules()
{
    QFETCH(QString, url);
    QFETCH(bool, fetchable);
    QFETCH(bool, browsable);
    QCOMPARE(WzWebSites::isFetchable(QUrl(url)), fetchable);
    QCOMPARE(WzWebSites::isBrowsable(QUrl(url)), browsable);
}

void TestOnlineServices::redirectTarget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    // The expected base is the configured site plus a fixed path ending in a slash; each row adds
    // its page and anchor to it, again with a slash at the end.
    const QString manual = QStringLiteral("https://docs.example/doc/rotavista/beta/");
    QTest::newRow("start page") << "/doc_redir/" << manual;
    QTest::newRow("page") << "/doc_redir/create-skin" << manual + QStringLiteral("create-skin/");
    QTest::newRow("page anchor extra") << "/doc_redir/page/anchor/extra"
                                       << manual + QStringLiteral("page/anchor/extra/");
    // Empty segments are dropped rather than kept as double slashes: //page//anchor gives
    // page/anchor/.
    QTest::newRow("empty segments") << "/doc_redir//page//anchor" << manual + QStringLiteral("page/anchor/");
    // The path arrives decoded, so the space, ?, # and quote belong to the page name. They must be
    // encoded again, or ? would begin a query and # a fragment, and the rest of the name would be
    // lost from the path.
    QTest::newRow("encoded") << "/doc_redir/a b?#\"" << manual + QStringLiteral("a%20b%3F%23%22/");
    // An empty target means that the path is not one for the redirect. The prefix counts only with
    // its closing slash and in exactly this case, as the next rows show.
    QTest::newRow("without slash") << "/doc_redir" << QString();
    QTest::newRow("other path") << "/index.html" << QString();
    QTest::newRow("case") << "/DOC_REDIR/page" << QString();
}

void TestOnlineServices::redirectTarget()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    // The site is given with a closing slash here and without one in redirectResponses; both have
    // to lead to a single slash before "doc".
    QSettings().setValue("network/docsite", QStringLiteral("https://docs.example/"));
    QCOMPARE(QString::fromLatin1(WzAppHelpRedirect::targetFor(path).toEncoded()), target);
}

void TestOnlineServices::redirectResponses_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("page") << QByteArray("/doc_redir/create-skin") << 307
                          << QByteArray("https://docs.example/doc/rotavista/beta/create-skin/");
    // The quote has to come back as %27 because the body puts the address in an attribute with
    // single quotes, where a bare quote would end the attribute. The encoded angle brackets stay
    // encoded.
    QTest::newRow("markup") << QByteArray("/doc_redir/%3Cscript%3E'x") << 307
                            << QByteArray("https://docs.example/doc/rotavista/beta/%3Cscript%3E%27x/");
    // Decoded, %0D%0A is a line break; copied into the Location header it would start a header of
    // its own. The request is answered with 400 and no location instead.
    QTest::newRow("CR LF") << QByteArray("/doc_redir/a%0D%0ASet-Cookie:%20x=1") << 400 << QByteArray();
    QTest::newRow("not ours") << QByteArray("/doc_redir") << 200 << QByteArray(); // the server's own page
}

void TestOnlineServices::redirectResponses()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QSettings().setValue("network/docsite", QStringLiteral("https://docs.example"));
    WzHttpServer server;
    WzAppHelpRedirect redirect;
    server.addHandler(&redirect);
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
    // then read from serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const RawResponse response = rawExchange(server.serverPort(), getRequest(path));
    QVERIFY(response.complete);
    QCOMPARE(response.status, status);
    // Header names are looked up in lower case. A missing header gives an empty value, which is
    // what the rows with status 400 and 200 expect.
    QCOMPARE(response.headers.value("location"), location);
    // Checked for every row: no text from the path has become a header, and below, none has become
    // an element in the body.
    QVERIFY(!response.headers.contains("set-cookie"));
    QVERIFY(!response.body.contains("<script"));
    // The redirect's body repeats the target as a link, once as the address and once as the text,
    // and both must be the encoded form sent in the header.
    if (status == 307)
        QVERIFY(response.body.contains("<a href='" + location + "'>" + location + "</a>"));
}

void TestOnlineServices::openHelpOpensTheManualItself()
{
    QSettings().setValue("network/docsite", QStringLiteral("https://docs.example"));
    BrowserSpy browser;
    auto *app = WzApplication::instance();
    // A precondition for the check further down: only if no server exists now does its absence
    // after openHelp prove that openHelp started none.
    QVERIFY(!WzWebServerDialog::instance);
    // The manual's own address, which lasts when the program closes: no server in between.
    app->openHelp(QStringLiteral("create-skin"), QStringLiteral("colors"));
    QCOMPARE(browser.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://docs.example/doc/rotavista/beta/create-skin/colors/"))});
    QVERIFY(!WzWebServerDialog::instance);

    // The preview server still answers the redirect, registered once; a new server after it went
    // gets it again.
    app->startWebServer();
    QVERIFY(WzWebServerDialog::instance);
    const RawResponse first =
        rawExchange(WzWebServerDialog::instance->serverPort(), getRequest("/doc_redir/create-skin/colors"));
    QCOMPARE(first.status, 307);
    QCOMPARE(first.headers.value("location"), "https://docs.example/doc/rotavista/beta/create-skin/colors/");
    // A second start while the server runs must keep the handler list at one entry; registering
    // the redirect on every call would make it two.
    app->startWebServer();
    QCOMPARE(WzWebServerDialog::instance->plainServer()->handlerList().size(), 1);
    // Deleting the dialog ends its server along with the handler list. The instance pointer
    // becomes null, so the next start builds a new server, which has to be given the redirect
    // again.
    delete WzWebServerDialog::instance.data();
    app->startWebServer();
    QVERIFY(WzWebServerDialog::instance);
    const RawResponse again = rawExchange(WzWebServerDialog::instance->serverPort(), getRequest("/doc_redir/"));
    QCOMPARE(again.status, 307);
    QCOMPARE(again.headers.value("location"), "https://docs.example/doc/rotavista/beta/");
}

// The running build is 20533 in all rows. In the skip column 0 means that nothing was skipped, in
// the offered column that nothing is offered; title and short version are then not compared. The
// message is the text of the one box expected, empty for no box.
void TestOnlineServices::updateOffer_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<QString>("message");

    // Both items have build 20600 and differ only in title and short version. The first is
    // expected, so a later item replaces an earlier one only with a higher build, not with an
    // equal one.
    const QByteArray two =
        item("First", enclosure("windows64", 20600, "4.1")) + item("Second", enclosure("windows64", 20600, "4.1b"));
    QTest::newRow("same version: the first") << appcast(two) << true << 0 << 20600 << "First"
                                             << "4.1"
                                             << "";
    // Both builds are above 20533, so taking the first newer item would offer 20540; the expected
    // 20700 shows that the items are compared with each other.
    QTest::newRow("newest wins") << appcast(item("Old", enclosure("windows64", 20540))
                                            + item("New", enclosure("windows64", 20700, "4.2")))
                                 << true << 0 << 20700 << "New"
                                 << "4.2"
                                 << "";
    // 30000 is far above the running build, yet the entries are for other systems, windows32 among
    // them, and do not count for windows64.
    QTest::newRow("other systems only") << appcast(
        item("Mac", enclosure("macos", 30000) + enclosure("windows32", 30000)))
                                        << true << 0 << 0 << ""
                                        << ""
                                        << "No updates available.";
    // Within one item the rule differs from that between items: the last enclosure that qualifies
    // is taken, even a lower one. 20900 comes first and 20800 after it, and 20800 is offered with
    // its own short version "b".
    QTest::newRow("last qualifying enclosure")
        << appcast(item("Two", enclosure("windows64", 20900, "a") + enclosure("windows64", 20800, "b"))) << true << 0
        << 20800 << "Two"
        << "b"
        << "";
    // Only a build strictly above the running one is an update; 20533 against 20533 is none.
    QTest::newRow("current build") << appcast(item("Same", enclosure("windows64", 20533))) << true << 0 << 0 << ""
                                   << ""
                                   << "No updates available.";
    // The skipped build holds back the offer only in an automatic check, which also stays silent
    // about it. The next row has the same feed and the same skipped build but a user who asked,
    // and gets the offer.
    QTest::newRow("skipped, automatic") << appcast(item("New", enclosure("windows64", 20600))) << false << 20600 << 0
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("skipped, on request") << appcast(item("New", enclosure("windows64", 20600))) << true << 20600
                                         << 20600 << "New"
                                         << "4.1"
                                         << "";
    // With an empty short version the build number is shown in its place, so the user never reads
    // an empty version.
    QTest::newRow("empty short version") << appcast(item("New", enclosure("windows64", 20600, ""))) << true << 0
                                         << 20600 << "New"
                                         << "20600"
                                         << "";
    // Well-formed XML with another root counts as a feed without entries, so the user hears that
    // there are no updates. The broken feeds below end without an offer and without a box.
    QTest::newRow("no rss root") << QByteArray("<feed><channel>" + item("New", enclosure("windows64", 20600))
                                               + "</channel></feed>")
                                 << true << 0 << 0 << ""
                                 << ""
                                 << "No updates available.";
    QTest::newRow("not xml") << QByteArray("<rss><channel>") << true << 0 << 0 << ""
                             << ""
                             << "";
    QTest::newRow("not xml, automatic") << QByteArray("garbage") << false << 0 << 0 << ""
                                        << ""
                                        << "";
}

void TestOnlineServices::updateOffer()
{
    QFETCH(QByteArray, feed);
    QFETCH(bool, interactive);
    QFETCH(int, skip);
    QFETCH(int, offered);
    QFETCH(QString, title);
    QFETCH(QString, shortVersion);
    QFETCH(QString, message);
    // Written even when it is 0, so the rows without a skipped build also check that a stored 0
    // hides nothing.
    QSettings().setValue("versioncheck/skipversion", skip);
    FeedServer server;
    server.body = feed;
    ModalAnswerer answerer;
    WzAutoUpdater updater(server.url(QStringLiteral("/feed")), QStringLiteral("20533"));
    // The build is passed as text and held as an unsigned number; the comparison with the feed's
    // versions depends on that conversion.
    QCOMPARE(updater.currentBuild(), 20533u);
    updater.setInteractive(interactive);
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    // The answer comes over a socket, so the event loop has to run until the signal arrives. A
    // count of exactly one also catches a check that reports its end twice by then.
    QTRY_COMPARE(finished.size(), 1);
    // The signal's argument and the existence of the offer window must tell the same story: both
    // true for an offer, both false without one.
    QCOMPARE(finished.first().first().toBool(), offered > 0);
    QCOMPARE(updater.offerWindow() != nullptr, offered > 0);
    if (offered) {
        QCOMPARE(updater.offeredTitle(), title);
        QCOMPARE(updater.offeredShortVersion(), shortVersion);
    }
    // The whole list is compared, so an unexpected box fails the row just as a missing one does.
    QCOMPARE(answerer.texts, message.isEmpty() ? QStringList() : QStringList{message});
}

// Where the web engine finds no sandbox it would end the program with the offer window: the
// window says why in place of the release notes, and the offer stands.
void TestOnlineServices::updateOfferWindowShowsFeedTextsAsText_data()
{
    QTest::addColumn<bool>("sandbox");
    QTest::newRow("with a sandbox") << true;
    QTest::newRow("as root, without one") << false;
}

void TestOnlineServices::updateOfferWindowShowsFeedTextsAsText()
{
    // The facts about user and system are replaced before the updater is created, so the row
    // without a sandbox does not depend on who runs the tests. The other row uses the real source.
    QFETCH(bool, sandbox);
    if (!sandbox)
        WzWebEngineSandbox::setFactsSource([] { return WzWebEngineSandbox::Facts{true, false, true}; });
    // Set up for both rows and run on every way out, including the early return of a failed check.
    // Otherwise the replaced facts would stay in force for the tests that follow.
    const auto restore = qScopeGuard([] { WzWebEngineSandbox::setFactsSource({}); });
    FeedServer server;
    // Once the XML is read, the short version is the text <b>4.1</b>. The label has to show those
    // characters as they are, not a bold 4.1.
    server.body = appcast(item("New", enclosure("windows64", 20600, "&lt;b&gt;4.1&lt;/b&gt;")));
    WzAutoUpdater updater(server.url(QStringLiteral("/feed")), QStringLiteral("20533"));
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    QTRY_COMPARE(finished.size(), 1);
    QDialog *window = updater.offerWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Software Update"));
    auto *versionLabel = window->findChild<QLabel *>(QStringLiteral("versionLabel"));
    QCOMPARE(versionLabel->textFormat(), Qt::PlainText);
    QCOMPARE(versionLabel->text(),
             QCoreApplication::applicationName() + QStringLiteral(" Version <b>4.1</b> is now available."));
    QStringList buttons;
    // Enter in a dialog can press a button with autoDefault set; with it off on all three, a stray
    // Enter neither downloads nor skips.
    for (auto *button : window->findChildren<QPushButton *>()) {
        buttons << button->text();
        QVERIFY(!button->autoDefault());
    }
    // Sorted so that the check covers which buttons exist, not the order in which the window
    // creates them.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Download Update"), QStringLiteral("Remind Me Later"),
                                   QStringLiteral("Skip This Version")}));
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // The class name is compared exactly, so a subclass or a helper widget inside the view is not
    // counted. One view is expected with a sandbox and none without.
    QCOMPARE(std::count_if(widgets.cbegin(), widgets.cend(),
                           [](const QWidget *widget) {
                               return qstrcmp(widget->metaObject()->className(), "QWebEngineView") == 0;
                           }),
             sandbox ? 1 : 0);
    // Exactly one of the two is present: the web view or the label that says why there is none.
    auto *refusal = window->findChild<QLabel *>(QStringLiteral("releaseNotesRefusal"));
    QCOMPARE(refusal != nullptr, !sandbox);
    if (refusal)
        QVERIFY2(refusal->text().contains(QStringLiteral("runs as root")), qPrintable(refusal->text()));
}

// The web engine's pages reach no network: the program fetches the release notes the feed names
// and the offer window shows them.
void TestOnlineServices::releaseNotesAreFetchedByTheProgram()
{
    FeedServer server;
    // Every request gets the feed: shown as a page, the element the feed reader skips shows its text.
    server.body = appcast(item("New", enclosure("windows64", 20600),
                               "<description>The feed's own words</description><notes>Notes marker</notes>"
                               "<sparkle:releaseNotesLink>"
                                   + server.url(QStringLiteral("/notes")).toLatin1() + "</sparkle:releaseNotesLink>"));
    WzAutoUpdater updater(server.url(QStringLiteral("/feed")), QStringLiteral("20533"));
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    QTRY_COMPARE(finished.size(), 1);
    QDialog *window = updater.offerWindow();
    QVERIFY(window);
    auto *view = window->findChild<QWebEngineView *>();
    QVERIFY(view);
    // The request for the notes goes out on its own after the offer, so it is waited for instead
    // of being expected together with checkFinished.
    QTRY_VERIFY(server.paths.contains("/notes"));
    QString shown;
    // The condition is evaluated again and again for up to 30 seconds, because the page may still
    // be loading when its text is first asked for. Each try asks for the text anew.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // toPlainText hands its result to a callback later. The inner loop waits for that, so
            // the condition can return a plain yes or no.
            QEventLoop loop;
            view->page()->toPlainText([&](const QString &text) {
                shown = text;
                loop.quit();
            });
            // Ends one try after 5 seconds if no text came, so the outer wait can go on to its
            // next try or its time limit.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            return shown.contains(QStringLiteral("Notes marker"));
        }(),
        30000);
}

void TestOnlineServices::skipAndDownload()
{
    FeedServer server;
    server.body = appcast(item("New", enclosure("windows64", 20600, "4.1", "javascript:alert(1)")));
    BrowserSpy browser;
    // A second window of the program, there only to show by staying visible that a refused
    // download closes nothing.
    QMainWindow other;
    other.show();
    WzAutoUpdater updater(server.url(QStringLiteral("/feed")), QStringLiteral("20533"));
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    QTRY_COMPARE(finished.size(), 1);
    // A guarded pointer, since the window is expected to be destroyed at the end of this test: it
    // turns null then, where a plain pointer would be left dangling.
    QPointer<QDialog> window = updater.offerWindow();
    QVERIFY(window);

    // A download address that is no web address opens nothing and closes nothing.
    updater.downloadVersion();
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(other.isVisible());
    // Of the two links only the https one may reach the browser; the list with that single entry
    // proves both the refusal and the opening.
    updater.linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    updater.linkClicked(QUrl(QStringLiteral("https://example.com/notes")));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/notes"))});

    updater.skipVersion();
    // The build number is what is stored, not the short version: the same key and kind of value
    // that updateOffer sets to hide an offer from automatic checks.
    QCOMPARE(QSettings().value("versioncheck/skipversion").toInt(), 20600);
    // The window may be deleted later by the event loop, so this waits for the pointer to turn
    // null.
    QTRY_VERIFY(!window);
}

// Ages are in seconds and lie on both sides of a limit: three hours are 10800, tested with 10000
// and 10900; fifteen minutes are 900, tested with 890 and 910. The age of 1000000 is over eleven
// days, so in those rows it is the switch, not the interval, that stops the check. An invalid
// QVariant leaves the switch unset.
void TestOnlineServices::automaticCheckInterval_data()
{
    QTest::addColumn<bool>("customFeed");
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("checks");
    // This build is a beta: without a custom feed the interval is three hours.
    QTest::newRow("off by default") << false << QVariant() << qint64(1000000) << false;
    QTest::newRow("turned off") << false << QVariant(false) << qint64(1000000) << false;
    QTest::newRow("beta, within 3 hours") << false << QVariant(true) << qint64(10000) << false;
    QTest::newRow("beta, after 3 hours") << false << QVariant(true) << qint64(10900) << true;
    QTest::newRow("custom feed, within 15 minutes") << true << QVariant(true) << qint64(890) << false;
    QTest::newRow("custom feed, after 15 minutes") << true << QVariant(true) << qint64(910) << true;
}

void TestOnlineServices::automaticCheckInterval()
{
    QFETCH(bool, customFeed);
    QFETCH(QVariant, enabled);
    QFETCH(qint64, age);
    QFETCH(bool, checks);
    FeedServer server;
    // A feed without items: the check can run to its end without opening an offer window.
    server.body = appcast({});
    // QSettings objects for the same file share their values within a process, so what is written
    // here is seen by the application at once, and its changes can be read back through this
    // object.
    QSettings settings;
    settings.setValue("network/site", server.url(QString()));
    if (customFeed)
        settings.setValue("versioncheck/url_v4", server.url(QStringLiteral("/custom")));
    if (enabled.isValid())
        settings.setValue("versioncheck/enabled", enabled);
    const qint64 last = QDateTime::currentSecsSinceEpoch() - age;
    settings.setValue("versioncheck/lastcheck", last);
    // Whether a check goes out is decided in the call: one that sends nothing has sent nothing.
    QCOMPARE(WzApplication::instance()->automaticUpdateCheck(), checks);
    // The time of the last check is rewritten exactly when a check goes out. The old value is at
    // least 890 seconds back, so a new one cannot equal it by chance.
    QCOMPARE(settings.value("versioncheck/lastcheck").toLongLong() != last, checks);
    if (checks) {
        QTRY_COMPARE(server.paths.size(), 1);
        // A custom feed is used as it stands, while the default is the configured site with the
        // channel's path added.
        QCOMPARE(server.paths.first(), customFeed ? QByteArray("/custom") : QByteArray("/appcast/rotavista/4/beta"));
    } else {
        QVERIFY(server.paths.isEmpty());
    }
}

void TestOnlineServices::automaticCheckReadsTheChannelOfThisBuild()
{
    auto *app = WzApplication::instance();
    QCOMPARE(app->appcastPath(), QStringLiteral("/appcast/rotavista/4/beta"));
    // The switch works on the next call of appcastPath, without a new application object.
    QSettings().setValue("versioncheck/enabledalpha", true);
    QCOMPARE(app->appcastPath(), QStringLiteral("/appcast/rotavista/alpha_q7wn5kd9rxe"));

    // A plain http feed on another machine is refused before anything is sent.
    ModalAnswerer answerer;
    WzAutoUpdater updater(QStringLiteral("http://updates.example/feed"), QStringLiteral("20533"));
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    // No waiting here: the refusal is expected within the call itself, so the signal must have
    // come by the time it returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(answerer.texts,
             QStringList{QStringLiteral(
                 "The update feed http://updates.example/feed was not read: it is not a secure (https) address.")});
}

// A check asked for by the user says which server could not be reached, in a box whose
// title shows whole.
void TestOnlineServices::unreachableServerIsNamed()
{
    QString url;
    {
        // The server lives just long enough to get a port. Once it is destroyed nothing listens
        // there, which gives an address that is valid and refuses the connection.
        FeedServer gone;
        url = gone.url(QStringLiteral("/feed"));
    }
    ModalAnswerer answerer;
    WzAutoUpdater updater(url, QStringLiteral("20533"));
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(answerer.texts.size(), 1);
    // Only the start is compared; after the line break follows the reason, whose wording is left
    // open. The host is named without its port.
    QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The update server 127.0.0.1 could not be reached:\n")),
             qPrintable(answerer.texts.first()));
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Software Update")});
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The box has to be wider than its title set in the bold application font plus 100 pixels; a
    // width fitted only to a short message could cut the title off.
    QVERIFY(answerer.widths.first() > QFontMetrics(bold).horizontalAdvance(QStringLiteral("Software Update")) + 100);
}

void TestOnlineServices::feedBeyondItsBoundsIsNotRead_data()
{
    // The first feed starts with 5 << 20, that is 5242880, spaces, above the 4 MB limit, and has a
    // proper offer behind them that must not be found. The second has 550000 pairs of 3 and 4
    // bytes, about 3850000 bytes, so it passes the size limit and meets the one of 32 levels.
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("reason");
    // An answer far larger than any feed is refused as it comes, never read whole (an endless one
    // would take all memory).
    QTest::newRow("larger than a feed may be")
        << QByteArray(5 << 20, ' ') + appcast(item("New", enclosure("windows64", 20600, "4.1")))
        << "it is larger than 4 MB.";
    // Nesting without end (3.9 MB, within the size a feed may have) is refused by the bounded
    // reader, beside the window's thread.
    QTest::newRow("nested without end") << "<rss><channel>" + QByteArray("<x>").repeated(550000)
                                               + QByteArray("</x>").repeated(550000) + "</channel></rss>"
                                        << "Elements are nested deeper than 32 levels.";
}

// A feed beyond what one may hold is not read, and the user who asked hears why.
void TestOnlineServices::feedBeyondItsBoundsIsNotRead()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, reason);
    FeedServer server;
    server.body = feed;
    ModalAnswerer answerer;
    WzAutoUpdater updater(server.url(QStringLiteral("/feed")), QStringLiteral("20533"));
    // Set explicitly, because the reason is meant for a user who asked for the check.
    updater.setInteractive(true);
    QSignalSpy finished(&updater, &WzAutoUpdater::checkFinished);
    updater.checkForUpdates();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!updater.offerWindow());
    QCOMPARE(
        answerer.texts,
        QStringList{
            QStringLiteral("The update feed %1 was not read: %2").arg(server.url(QStringLiteral("/feed")), reason)});
}

void TestOnlineServices::newsPage_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // Five items with the same date, so only their order in the feed can decide which three are
    // shown.
    QByteArray five;
    for (int n = 1; n <= 5; ++n)
        five += newsItem(n);
    // The expected text runs from item to item without a gap, which fixes order and markup. The
    // date is cut to its day: "Mon, 11 Sep 2023 10:00:00 +0000" loses everything from the time on.
    QTest::newRow("first three of five")
        << newsFeed(five)
        << QStringList{QStringLiteral(
               "<a href=\"https://news.example/1\">News 1</a><br><small>Mon, 11 Sep 2023<br><br></small>"
               "<a href=\"https://news.example/2\">News 2</a><br><small>Mon, 11 Sep 2023<br><br></small>"
               "<a href=\"https://news.example/3\">News 3</a>")}
        << QStringList{QStringLiteral("News 4"), QStringLiteral("Channel title"), QStringLiteral("channel.example"),
                       QStringLiteral("10:00")};
    // The first item has a link but no date, the second has neither. Its href must be empty: a
    // reader that kept values from one item to the next would give it the first item's link.
    QTest::newRow("no date, nothing carried over")
        << newsFeed(newsItem(1, "") + "<item><title>Two</title></item>")
        << QStringList{QStringLiteral("News 1</a><br><small><br><br></small>"),
                       QStringLiteral("<a href=\"\">Two</a><br><small><br><br></small>")}
        << QStringList{QStringLiteral("Mon")};
    // Title and link are treated differently: the title's angle brackets become entities, while
    // the quotes in the link become %22, so they cannot end the href attribute.
    QTest::newRow("markup stays text") << newsFeed(
        "<item><title>&lt;img src=x "
        "onerror=alert(1)&gt;</title><link>https://a.example/\"onmouseover=\"x</link></item>")
                                       << QStringList{QStringLiteral("&lt;img src=x onerror=alert(1)&gt;</a>"),
                                                      QStringLiteral("href=\"https://a.example/%22onmouseover=%22x\"")}
                                       << QStringList{QStringLiteral("<img")};
    // The closing tags are replaced by an item whose title is closed by a wrong tag, so reading
    // fails after the first item is complete. That item stays, and the page shows no error.
    QTest::newRow("broken feed keeps earlier items")
        << QByteArray(newsFeed(newsItem(1)).replace("</channel></rss>", "<item><title>x</tit></item>"))
        << QStringList{QStringLiteral("News 1</a>"), QStringLiteral("&lt;more&gt;")}
        << QStringList{QStringLiteral("could not be loaded")};
}

void TestOnlineServices::newsPage()
{
    QFETCH(QByteArray, feed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    FeedServer server;
    server.body = feed;
    // The settings must be in place before the dialog is created: with the news turned on it
    // requests the feed without any further call.
    QSettings().setValue("network/newsfeed", server.url(QStringLiteral("/rss.xml")));
    QSettings().setValue("network/site", QStringLiteral("https://site.example"));
    QSettings().setValue("General/welcomenews", true);
    DialogObjectWelcome dialog(nullptr);
    // The closing tags mark a finished page; before they are there, the text could be missing
    // simply because the answer has not come yet.
    QTRY_VERIFY(dialog.pageHtml().endsWith(QStringLiteral("</body></html>")));
    const QString page = dialog.pageHtml();
    for (const QString &text : expected)
        QVERIFY2(page.contains(text), qPrintable(page));
    for (const QString &text : absent)
        QVERIFY2(!page.contains(text), qPrintable(text));
    QVERIFY(page.contains(QStringLiteral("<a href=\"https://site.example/blog\"><small>&lt;more&gt;</small></a>")));
    // One request and no other: showing the page must not fetch the items' links.
    QCOMPARE(server.paths, QList<QByteArray>{"/rss.xml"});
    QVERIFY(server.lastHeaders.value("user-agent").startsWith("Rotavista 4.0beta/20533 "));
    QVERIFY(!dialog.newsDocument()->toPlainText().isEmpty());
}

void TestOnlineServices::newsStayOffUntilAsked()
{
    FeedServer server;
    server.body = newsFeed(newsItem(1));
    QSettings().setValue("network/newsfeed", server.url(QStringLiteral("/rss.xml")));
    BrowserSpy browser;
    {
        // The setting is absent here, which has to count as no: nothing is requested, and the text
        // shown in place of the news names the server that would be asked.
        DialogObjectWelcome dialog(nullptr);
        QVERIFY(!dialog.newsRequested());
        QVERIFY(server.paths.isEmpty());
        QVERIFY(dialog.newsDocument()->toPlainText().contains(QStringLiteral("127.0.0.1")));
        // Links that are no web addresses go nowhere.
        dialog.linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        dialog.linkClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        QVERIFY(browser.opened.isEmpty());
        // This address is an instruction to the dialog itself. It starts the fetch and is not
        // passed on to the browser, as the empty list below confirms.
        dialog.linkClicked(QUrl(QStringLiteral("rotavista:news")));
        QVERIFY(dialog.newsRequested());
        QTRY_VERIFY(dialog.pageHtml().contains(QStringLiteral("News 1")));
        QVERIFY(browser.opened.isEmpty());
    }
    // The click is remembered beyond the dialog, so the next one fetches the news unasked; that
    // makes the second request for the server.
    QVERIFY(QSettings().value("General/welcomenews").toBool());
    DialogObjectWelcome later(nullptr);
    QTRY_COMPARE(server.paths.size(), 2);
}

void TestOnlineServices::newsNetworkError_data()
{
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("reason");
    // Port 1 of this machine is expected to have no listener, so the connection is refused at once
    // instead of running into a time limit.
    QTest::newRow("nobody answers") << "http://127.0.0.1:1/rss.xml"
                                    << "Connection refused";
    // A plain http feed on another machine is refused like an unreachable one.
    QTest::newRow("plain http elsewhere") << "http://news.example/rss.xml"
                                          << "The address http://news.example/rss.xml is no https address.";
}

// A feed that cannot be read says so, with why.
void TestOnlineServices::newsNetworkError()
{
    QFETCH(QString, feed);
    QFETCH(QString, reason);
    QSettings().setValue("network/newsfeed", feed);
    QSettings().setValue("General/welcomenews", true);
    DialogObjectWelcome dialog(nullptr);
    QTRY_VERIFY(dialog.pageHtml().endsWith(QStringLiteral("</body></html>")));
    const QString page = dialog.pageHtml();
    // The failure is written into the page where the news would be, and the page is still
    // completed with its closing tags.
    QVERIFY2(page.contains(QStringLiteral("<h4>The news could not be loaded</h4><p><small>")), qPrintable(page));
    QVERIFY2(page.contains(reason), qPrintable(page));
    // The link to the blog follows even after a failure. The site is not set in this test, so the
    // built-in one is used.
    QVERIFY(page.contains(QStringLiteral("</small></p><a href=\"https://www.tallowmere.com/blog\">")));
}

void TestOnlineServices::recentProjects()
{
    QTemporaryDir dir;
    QStringList recent;
    for (int n = 0; n < 8; ++n) {
        const QString path = dir.filePath(QStringLiteral("p%1.rtvx").arg(n));
        // p1 is listed but never created. An empty file is enough for the others, as only the
        // file's existence matters for the list.
        if (n != 1) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        recent << path;
    }
    QSettings().setValue("General/recentfiles", recent);
    DialogObjectWelcome dialog(nullptr);
    QStringList shown;
    for (int i = 0; i < dialog.recentList()->count(); ++i)
        shown << dialog.recentList()->item(i)->text();
    // Of eight entries p1 is passed over as missing, and the list stops at five, so p6 and p7 are
    // left out. The missing file takes up no place: p5 moves in.
    QCOMPARE(shown, (QStringList{QStringLiteral("p0.rtvx"), QStringLiteral("p2.rtvx"), QStringLiteral("p3.rtvx"),
                                 QStringLiteral("p4.rtvx"), QStringLiteral("p5.rtvx")}));
    // The row shows just the file name; the full path is in the status tip. Row 1 is p2, hence
    // entry 2 of the stored list.
    QCOMPARE(dialog.recentList()->item(1)->statusTip(), recent.at(2));
    // Leaving a missing file out of the display does not remove it from the settings, so a project
    // on a drive that is away for now can show up again.
    QCOMPARE(QSettings().value("General/recentfiles").toStringList(), recent);

    QSettings().setValue("General/recentfiles", QStringList{dir.filePath(QStringLiteral("gone.rtvx"))});
    DialogObjectWelcome empty(nullptr);
    QCOMPARE(empty.recentList()->count(), 0);

    // Two projects of one name: each shows its folder; a name of its own stays alone.
    QStringList clash;
    for (const QString &path :
         {QStringLiteral("a/demo.rtvx"), QStringLiteral("b/demo.rtvx"), QStringLiteral("a/shoe.rtvx")}) {
        clash << dir.filePath(path);
        // Opening a file for writing does not create its folder, so the folders a and b have to be
        // made first.
        QVERIFY(QDir().mkpath(QFileInfo(clash.last()).path()));
        QFile file(clash.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSettings().setValue("General/recentfiles", clash);
    DialogObjectWelcome twins(nullptr);
    // The folder is added in parentheses only to the two demo.rtvx rows and written with the
    // system's own separators. shoe.rtvx stays bare although it shares folder a with one of them.
    QCOMPARE(twins.recentList()->item(0)->text(), QStringLiteral("demo.rtvx (")
                                                      + QDir::toNativeSeparators(dir.filePath(QStringLiteral("a")))
                                                      + QStringLiteral(")"));
    QCOMPARE(twins.recentList()->item(1)->text(), QStringLiteral("demo.rtvx (")
                                                      + QDir::toNativeSeparators(dir.filePath(QStringLiteral("b")))
                                                      + QStringLiteral(")"));
    QCOMPARE(twins.recentList()->item(2)->text(), QStringLiteral("shoe.rtvx"));
}

void TestOnlineServices::showOnStartupAndProjectActions()
{
    FakeMainWindow window;
    {
        DialogObjectWelcome dialog(&window);
        // Unticking the box stores nothing by itself, and leaving with Escape discards it: the key
        // must not even exist afterwards.
        dialog.showOnStartupBox()->setChecked(false);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!QSettings().contains("General/welcomescreen"));
    }
    {
        DialogObjectWelcome dialog(&window);
        dialog.showOnStartupBox()->setChecked(false);
        // Choosing an action accepts the dialog, and that is when the state of the box is stored.
        dialog.findChild<QPushButton *>(QStringLiteral("openProject"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QSettings().value("General/welcomescreen"), QVariant(false));
    }
    {
        DialogObjectWelcome dialog(&window);
        // The box is not touched here, and yet the false stored by the previous block becomes
        // true: a new dialog starts with the box ticked, whatever was stored before.
        dialog.findChild<QPushButton *>(QStringLiteral("newProject"))->click();
        QCOMPARE(QSettings().value("General/welcomescreen"), QVariant(true));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recent.rtvx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QSettings().setValue("General/recentfiles", QStringList{path});
    DialogObjectWelcome dialog(&window);
    // Opens the row directly instead of simulating a double click. The path goes on with the flag
    // 0, as an ordinary project.
    dialog.openRecentProject(dialog.recentList()->item(0));
    // The openProject button leads to openFile and newProject to addImages. The dialog left with
    // Escape adds no entry.
    QCOMPARE(window.calls, (QStringList{QStringLiteral("openFile"), QStringLiteral("addImages"),
                                        QStringLiteral("openProjectFile ") + path + QStringLiteral(" 0")}));
}

// The order matters: the environment and the attribute are set before the application object
// exists, and the temporary folders are declared before it, so they are removed only after it is
// gone.
int main(int argc, char **argv)
{
    // A home of its own: the application object writes its settings and folders there.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // These variables take precedence over HOME for settings, data and cache; if they were left as
    // they are, the calls to QSettings().clear() could empty the user's own settings.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (home.path() + QLatin1Char('/') + QLatin1String(variable)).toUtf8());
    // An empty folder passed to the application object as its third argument.
    QTemporaryDir builtIn;
    // The offer window's web view: tests run as root in containers, where its sandbox cannot start.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and this attribute has an effect only if it is
    // set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RotavistaApplication app(argc, argv, builtIn.path());
    // The tests use the application through WzApplication::instance(), so it has to exist before
    // they run and last until qExec returns. The number of failed tests becomes the exit code, 0
    // for none.
    TestOnlineServices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onlineservices.moc"
