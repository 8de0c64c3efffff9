/*
 * Checks how the title or description of an online video is looked up, with a fake server in place
 * of YouTube and Vimeo. init() starts that server and points the host settings at it, then each
 * test creates a WzDataFromVideo, sends requests and watches its returnDataItem signal. Where no
 * result is expected, the tests look at something else that shows the request is over or was never
 * made: the network manager's finished signal, the list of replies or the server's count of ended
 * connections. cleanup() removes the settings and the server, so rows do not influence each other.
 */
#include "skin/video/wzdatafromvideo.h"
#include "support/fakevideoapi.h"

#include <QHash>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <memory>

class TestVideoDataLookup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void sameIdTwice();
    void refusedRequests_data();
    void refusedRequests();
    void destroyedWhilePending();

private:
    // Writes below "video/", the group that cleanup() removes as a whole. A key stored elsewhere
    // would outlive the test.
    static void setSetting(const char *key, const QString &value)
    {
        QSettings().setValue(QStringLiteral("video/") + QLatin1String(key), value);
    }

    // Made anew for each row, so the recorded requests and prepared answers start fresh.
    std::unique_ptr<FakeVideoApi> m_api;
};

// The server has to exist before the host settings are written, because they hold the address of
// this row's server.
void TestVideoDataLookup::init()
{
    m_api = std::make_unique<FakeVideoApi>();
    setSetting("youtubeapikey", QStringLiteral("Test-Key_01"));
    setSetting("youtubeapihost", m_api->address());
    setSetting("vimeoapihost", m_api->address());
}

// Qt Test calls this after a failed row too, so changed keys and hosts do not leak into the next
// one.
void TestVideoDataLookup::cleanup()
{
    QSettings().remove(QStringLiteral("video"));
    m_api.reset();
}

// The rows carry this as an int, which Qt Test can store without registering the type.
enum Platform { YouTube, Vimeo };

void TestVideoDataLookup::replies_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<VideoDataItem>("item");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QString>("value");

    // The two services answer in different shapes: Vimeo with a list at the top level, YouTube
    // with an object whose "items" list holds a "snippet" per video.
    const QByteArray vimeo = R"([{"id":76979871,"title":"A","description":"About the clip","duration":62}])";
    const QByteArray youtube =
        R"({"kind":"youtube#videoListResponse","items":[{"id":"aB_c-9","snippet":{"title":"Ünïcode title",)"
        R"("description":"Line 1\nLine 2"},"contentDetails":{"duration":"PT1M2S"}}]})";
    QTest::newRow("vimeo title") << int(Vimeo) << VideoDataItem::Title << 200 << vimeo << true << "A";
    QTest::newRow("vimeo description") << int(Vimeo) << VideoDataItem::Description << 200 << vimeo << true
                                       << "About the clip";
    QTest::newRow("youtube title") << int(YouTube) << VideoDataItem::Title << 200 << youtube << true
                                   << QString::fromUtf8("Ünïcode title");
    // In the raw string the \n is a JSON escape of two characters; the expected value has a real
    // line break, so the text must come out decoded.
    QTest::newRow("youtube description") << int(YouTube) << VideoDataItem::Description << 200 << youtube << true
                                         << "Line 1\nLine 2";
    QTest::newRow("youtube without items")
        << int(YouTube) << VideoDataItem::Title << 200 << QByteArray(R"({"items":[]})") << false << QString();
    QTest::newRow("youtube items not a list")
        << int(YouTube) << VideoDataItem::Title << 200 << QByteArray(R"({"items":{"snippet":{"title":"x"}}})") << false
        << QString();
    // A missing field gives no signal at all, not a signal with an empty text.
    QTest::newRow("vimeo without title") << int(Vimeo) << VideoDataItem::Title << 200
                                         << QByteArray(R"([{"description":"d"}])") << false << QString();
    QTest::newRow("not json") << int(Vimeo) << VideoDataItem::Title << 200 << QByteArray("<html>title</html>") << false
                              << QString();
    // The body is a good answer here and in the next row, so it must be the HTTP status that keeps
    // the result back.
    QTest::newRow("refused key") << int(YouTube) << VideoDataItem::Title << 403 << youtube << false << QString();
    QTest::newRow("unknown video") << int(Vimeo) << VideoDataItem::Title << 404 << vimeo << false << QString();
}

// Sends one request, then checks both directions: what the server was asked, and what the lookup
// passed on.
void TestVideoDataLookup::replies()
{
    QFETCH(int, platform);
    QFETCH(VideoDataItem, item);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, emitted);
    QFETCH(QString, value);

    const QString id = platform == Vimeo ? QStringLiteral("76979871") : QStringLiteral("aB_c-9");
    const QByteArray path = platform == Vimeo ? "/api/v2/video/76979871.json" : "/youtube/v3/videos";
    // Answers are filed under the path alone, without the query, and must be in place before the
    // request goes out.
    m_api->answers.insert(path, {status, body});

    WzDataFromVideo lookup;
    QSignalSpy results(&lookup, &WzDataFromVideo::returnDataItem);
    // The rows without a result never emit returnDataItem, so the end of the request is read from
    // the network manager, a child object of the lookup.
    QSignalSpy finished(lookup.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    if (platform == Vimeo)
        lookup.requestVimeoDataItem(id, item);
    else
        lookup.requestYouTubeDataItem(id, item);
    QVERIFY(finished.wait());

    QCOMPARE(m_api->requests.size(), 1);
    const QUrl target = m_api->requests.first();
    QCOMPARE(target.path(), QString::fromLatin1(path));
    if (platform == YouTube) {
        // Comparing lists fixes the order of the parameters as well as their values. FullyDecoded
        // makes the check independent of how the comma in "part" is escaped.
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("id"), id},
            {QStringLiteral("key"), QStringLiteral("Test-Key_01")},
            {QStringLiteral("part"), QStringLiteral("snippet,contentDetails")},
            {QStringLiteral("type"), QStringLiteral("video")}};
        QCOMPARE(QUrlQuery(target).queryItems(QUrl::FullyDecoded), expected);
    } else {
        // For Vimeo the id is part of the path, so nothing, the YouTube key included, may appear
        // as a query.
        QVERIFY(!target.hasQuery());
    }

    QCOMPARE(results.size(), emitted ? 1 : 0);
    if (emitted) {
        QCOMPARE(results.first().at(0).toString(), id);
        QCOMPARE(results.first().at(1).value<VideoDataItem>(), item);
        QCOMPARE(results.first().at(2).toString(), value);
    }
}

// Asked again for the same video before the first answer came: only the second request counts.
void TestVideoDataLookup::sameIdTwice()
{
    // One body holds both fields, so the item in the signal tells which of the two requests was
    // answered.
    m_api->answers.insert("/api/v2/video/42.json", {200, R"([{"title":"T","description":"D"}])"});
    WzDataFromVideo lookup;
    QSignalSpy results(&lookup, &WzDataFromVideo::returnDataItem);
    QSignalSpy finished(lookup.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    // No event loop runs between the two calls, so the second is made before an answer to the
    // first can be handled.
    lookup.requestVimeoDataItem(QStringLiteral("42"), VideoDataItem::Title);
    lookup.requestVimeoDataItem(QStringLiteral("42"), VideoDataItem::Description);
    // Waits for both replies to end. Checking after the first would miss a late, unwanted second
    // result.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(m_api->requests.size(), 2);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().at(1).value<VideoDataItem>(), VideoDataItem::Description);
    QCOMPARE(results.first().at(2).toString(), QStringLiteral("D"));
}

// Nothing leaves the program without a key, for an id that is no video id, or for an address
// that is neither HTTPS nor plain HTTP on the loopback interface.
void TestVideoDataLookup::refusedRequests_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("host"); // empty: the fake server

    QTest::newRow("no key") << int(YouTube) << "aB_c-9"
                            << ""
                            << "";
    // A key made of blanks counts as no key.
    QTest::newRow("blank key") << int(YouTube) << "aB_c-9"
                               << "   "
                               << "";
    // Put into the query unchecked, this id would add a second "key" parameter.
    QTest::newRow("id with a query") << int(YouTube) << "abc&key=other"
                                     << "k"
                                     << "";
    QTest::newRow("id with a path") << int(Vimeo) << "../../admin"
                                    << ""
                                    << "";
    QTest::newRow("id with a blank") << int(Vimeo) << "12 34"
                                     << ""
                                     << "";
    QTest::newRow("empty id") << int(Vimeo) << ""
                              << ""
                              << "";
    QTest::newRow("plain http elsewhere") << int(YouTube) << "aB_c-9"
                                          << "k"
                                          << "http://www.googleapis.com";
    QTest::newRow("plain http on the network") << int(Vimeo) << "1"
                                               << ""
                                               << "http://192.168.1.20:8080";
    // The loopback rule goes by the address as written: the name "localhost" is refused, although
    // it normally leads to the same machine.
    QTest::newRow("loopback by name") << int(Vimeo) << "1"
                                      << ""
                                      << "http://localhost:8080";
    // A loopback address is not enough by itself; the scheme has to fit as well.
    QTest::newRow("other scheme") << int(Vimeo) << "1"
                                  << ""
                                  << "ftp://127.0.0.1";
}

// Replaces the values from init() before the lookup is created. An empty host keeps the fake
// server, so those rows can only be refused for their key or id.
void TestVideoDataLookup::refusedRequests()
{
    QFETCH(int, platform);
    QFETCH(QString, id);
    QFETCH(QString, key);
    QFETCH(QString, host);

    setSetting("youtubeapikey", key);
    if (!host.isEmpty()) {
        setSetting("youtubeapihost", host);
        setSetting("vimeoapihost", host);
    }
    WzDataFromVideo lookup;
    if (platform == Vimeo)
        lookup.requestVimeoDataItem(id, VideoDataItem::Title);
    else
        lookup.requestYouTubeDataItem(id, VideoDataItem::Title);
    // A QNetworkReply exists as a child of its manager as soon as a request is made, and
    // findChildren() searches all levels. An empty list right after the call therefore means that
    // no request was started, with no need to wait.
    QVERIFY(lookup.findChildren<QNetworkReply *>().isEmpty());
}

// The lookup may go away with its request still open: no answer, no crash.
void TestVideoDataLookup::destroyedWhilePending()
{
    m_api->holdAnswers = true;
    auto lookup = std::make_unique<WzDataFromVideo>();
    QSignalSpy results(lookup.get(), &WzDataFromVideo::returnDataItem);
    lookup->requestVimeoDataItem(QStringLiteral("5"), VideoDataItem::Title);
    // The request must have arrived before the lookup is destroyed; otherwise there would be no
    // open connection whose end could be observed.
    QTRY_COMPARE(m_api->requests.size(), 1);
    lookup.reset();
    // The request still open ends with the lookup.
    QTRY_COMPARE(m_api->endedConnections, 1);
    // Checked only after the connection has ended, when no answer can follow any more.
    QCOMPARE(results.size(), 0);
}

QTEST_GUILESS_MAIN(TestVideoDataLookup)
#include "tst_videodatalookup.moc"
