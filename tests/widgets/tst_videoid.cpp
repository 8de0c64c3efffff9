/*
 * Tests the field that turns a pasted YouTube or Vimeo address into a video id. An address that
 * carries its id is settled at once; a Vimeo address without a number starts a network lookup, and
 * the id comes from the redirect's target. The lookup tests run a small HTTP server and name its
 * host as the Vimeo one in the settings, which must happen before the address is entered. Server
 * and widget share a thread, so a lookup moves on only while events are processed, as the QTRY
 * macros do.
 */
#include "widgets/fields/wzvideoidedit.h"
#include "widgettesthelpers.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A platform stand-in on 127.0.0.1: "/channels/redirect" answers with a redirect to a video
// number, "/hold" waits until released, anything else is not found.
class FakePlatform : public QObject
{
    Q_OBJECT

public:
    FakePlatform()
    {
        connect(&server, &QTcpServer::newConnection, this, &FakePlatform::accept);
        // Port 0 lets the system choose a free port, so parallel runs do not clash; address()
        // reads the chosen one back.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("no local port");
    }

    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    // Answers the held request with a redirect to the video number.
    void release(const QString &target)
    {
        // The pointer is null before a request for /hold has come in and again once its socket is
        // deleted; release() then does nothing.
        if (held)
            answer(held, QStringLiteral("301 Moved Permanently"), target);
    }

    // Lets a test tell whether a redirect was followed, as that would cost a second request.
    int requests = 0;
    QPointer<QTcpSocket> held;

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, so the loop runs
        // until none is left. The sockets are children of the server and go with it.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray request = socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                ++requests;
                // The path is the second word of the request line: "GET /hold HTTP/1.1" gives
                // /hold. value(1) is empty when there is no such word, which ends in a 404.
                const QByteArray path = request.split(' ').value(1);
                if (path == "/channels/redirect")
                    answer(socket, QStringLiteral("301 Moved Permanently"), QStringLiteral("/123456"));
                else if (path == "/hold")
                    held = socket;
                else
                    answer(socket, QStringLiteral("404 Not Found"), QString());
            });
        }
    }

    static void answer(QTcpSocket *socket, const QString &status, const QString &location)
    {
        // A length of 0 tells the client not to wait for a body.
        QByteArray reply = "HTTP/1.1 " + status.toLatin1() + "\r\nContent-Length: 0\r\nConnection: close\r\n";
        if (!location.isEmpty())
            reply += "Location: " + location.toLatin1() + "\r\n";
        // The added line end closes the header. disconnectFromHost sends what is still waiting
        // before it closes, so the answer is not cut short.
        socket->write(reply + "\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server;
};

class TestVideoId : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function, so a Vimeo host set by one lookup test does not change what
    // the next one accepts.
    void init() { QSettings().clear(); }

    void addressesGiveIds_data();
    void addressesGiveIds();
    void editing();
    void labelEscapesTheId();
    void sourceChanges();
    void pageOpened();
    void vimeoRedirect();
    void lateRedirectIgnored();
    void failedLookupWarnsAfterTheAnswer();
};

void TestVideoId::addressesGiveIds_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("id");
    // Copied to int because a value's type must match the column's declared type.
    const int yt = WzVideoIdEdit::YouTube;
    const int vm = WzVideoIdEdit::Vimeo;
    QTest::newRow("watch address") << yt << "https://www.youtube.com/watch?v=abc_DEF-12&list=x"
                                   << "abc_DEF-12";
    QTest::newRow("without scheme") << yt << "youtube.com/watch?v=abc"
                                    << "abc";
    QTest::newRow("shorts") << yt << "https://youtube.com/shorts/XyZ123"
                            << "XyZ123";
    // The query is kept but joined with an ampersand, so the id can be put behind "watch?v=" as it
    // stands. In the first row list=x is dropped instead.
    QTest::newRow("short link with query") << yt << "https://youtu.be/abc123?t=42"
                                           << "abc123&t=42";
    QTest::newRow("short link") << yt << "https://youtu.be/abc123"
                                << "abc123";
    // The escapes decode to angle brackets. An id with such characters is refused as a whole and
    // not stripped down to the b.
    QTest::newRow("markup in the id") << yt << "https://www.youtube.com/watch?v=%3Cb%3E"
                                      << "";
    QTest::newRow("quote in a short link") << yt << "https://youtu.be/a'b"
                                           << "";
    QTest::newRow("other host") << yt << "https://example.com/watch?v=abc"
                                << "";
    QTest::newRow("watch without v") << yt << "https://www.youtube.com/watch?w=abc"
                                     << "";
    QTest::newRow("vimeo number") << vm << "https://vimeo.com/123456"
                                  << "123456";
    // A hash part or a fragment stays with the number, while the words of a channel path are
    // dropped.
    QTest::newRow("vimeo number and hash") << vm << "https://vimeo.com/123456/abcdef"
                                           << "123456/abcdef";
    QTest::newRow("vimeo channel") << vm << "https://www.vimeo.com/channels/staffpicks/987"
                                   << "987";
    QTest::newRow("vimeo fragment") << vm << "vimeo.com/987#t=30s"
                                    << "987#t=30s";
    QTest::newRow("vimeo without number") << vm << "https://vimeo.com/channels/staffpicks"
                                          << "";
    QTest::newRow("vimeo other host") << vm << "https://example.com/123"
                                      << "";
    QTest::newRow("vimeo markup in the fragment") << vm << "https://vimeo.com/987#<i>"
                                                  << "";
}

void TestVideoId::addressesGiveIds()
{
    QFETCH(int, source);
    QFETCH(QString, address);
    const QString id =
        source == WzVideoIdEdit::YouTube ? WzVideoIdEdit::youTubeId(address) : WzVideoIdEdit::vimeoId(address);
    // Compares with the column named id of the current row.
    QTEST(id, "id");
}

void TestVideoId::editing()
{
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::YouTube);
    QSignalSpy finished(&edit, &WzVideoIdEdit::editingFinished);
    const QString address = QStringLiteral("https://youtu.be/abc123");
    edit.urlEdit()->setText(address);
    // setText does not make a line edit send editingFinished, so the handler is called directly.
    edit.urlEditingFinished();
    QCOMPARE(edit.videoId(), QStringLiteral("abc123"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(edit.idLabel()->text(), QStringLiteral("<a href = 'abc123'>abc123</a>"));
    // The same address again only empties the field.
    edit.urlEditingFinished();
    QCOMPARE(edit.urlEdit()->text(), QString());
    QCOMPARE(edit.videoId(), QStringLiteral("abc123"));
    QCOMPARE(finished.count(), 1);

    // A refused address warns and brings the previous state back.
    QString warning;
    // The text is copied while the box is open, as the box may be gone once urlEditingFinished
    // returns.
    answerNextModal([&warning](QWidget *modal) {
        warning = qobject_cast<QMessageBox *>(modal)->text();
        qobject_cast<QDialog *>(modal)->accept();
    });
    edit.urlEdit()->setText(QStringLiteral("https://example.com/v"));
    edit.urlEditingFinished();
    QCOMPARE(warning, QStringLiteral("This does not seem to be a valid YouTube URL!"));
    QCOMPARE(edit.videoId(), QStringLiteral("abc123"));
    // The address brought back is the last accepted one, although the field was empty before the
    // refused one was entered.
    QCOMPARE(edit.urlEdit()->text(), address);
    QCOMPARE(finished.count(), 1);

    // Clearing through the label.
    edit.idCleared();
    QCOMPARE(edit.videoId(), QString());
    QCOMPARE(edit.idLabel()->text(), QStringLiteral("-"));
    // Clearing counts as an edit, so the signal comes a second time; the refused address in
    // between sent none.
    QCOMPARE(finished.count(), 2);
}

void TestVideoId::labelEscapesTheId()
{
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    // setVideoId takes the text without the checks made on addresses, so the label has to escape
    // it. The link target stands in single quotes, where a bare apostrophe would end the
    // attribute.
    edit.setVideoId(QStringLiteral("1'><img src=x>"));
    QCOMPARE(edit.idLabel()->text(),
             QStringLiteral("<a href = '1&#39;&gt;&lt;img src=x&gt;'>1&#39;&gt;&lt;img src=x&gt;</a>"));
}

void TestVideoId::sourceChanges()
{
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::YouTube);
    QCOMPARE(edit.infoIcon()->toolTip(), QStringLiteral("Paste the YouTube video URL here!"));
    edit.setVideoId(QStringLiteral("abc"));
    // Setting the same source again keeps the id. Changing it clears the id, which belongs to the
    // old platform.
    edit.setVideoSource(WzVideoIdEdit::YouTube);
    QCOMPARE(edit.videoId(), QStringLiteral("abc"));
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    QCOMPARE(edit.videoId(), QString());
    QCOMPARE(edit.infoIcon()->toolTip(), QStringLiteral("Paste the Vimeo video URL here!"));
    edit.setVideoSource(0);
    // Source 0 leaves no icon at all, so callers have to check infoIcon() for null.
    QVERIFY(!edit.infoIcon());
}

void TestVideoId::pageOpened()
{
    LinkCatcher catcher;
    // Sends https links to the catcher's open slot and not to a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::YouTube);
    edit.setVideoId(QStringLiteral("abc"));
    edit.idClicked();
    // The change of source empties the id, so the new id has to be set after it.
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    edit.setVideoId(QStringLiteral("123"));
    edit.idClicked();
    // Taken back before the check, because a failing QCOMPARE returns at once and would leave the
    // handler set while the catcher is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/watch?v=abc")),
                                          QUrl(QStringLiteral("https://www.vimeo.com/123"))}));
}

void TestVideoId::vimeoRedirect()
{
    FakePlatform platform;
    QSettings().setValue(QStringLiteral("video/vimeohost"), QStringLiteral("127.0.0.1"));
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    QSignalSpy finished(&edit, &WzVideoIdEdit::editingFinished);
    // The path holds no number, so nothing can be read from the address itself and a lookup
    // starts.
    edit.urlEdit()->setText(platform.address(QStringLiteral("/channels/redirect")));
    edit.urlEditingFinished();
    QVERIFY(edit.lookupPending());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(edit.videoId(), QStringLiteral("123456"));
    // The id is read from the redirect's target. Following the redirect would ask for /123456 as
    // well and make this 2.
    QCOMPARE(platform.requests, 1);
}

void TestVideoId::lateRedirectIgnored()
{
    FakePlatform platform;
    QSettings().setValue(QStringLiteral("video/vimeohost"), QStringLiteral("127.0.0.1"));
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    QSignalSpy finished(&edit, &WzVideoIdEdit::editingFinished);
    edit.urlEdit()->setText(platform.address(QStringLiteral("/hold")));
    edit.urlEditingFinished();
    // The request must have reached the server, or release() would have nothing to answer.
    QTRY_VERIFY(platform.held);
    // The user moves on to an address that carries its id.
    edit.urlEdit()->setText(platform.address(QStringLiteral("/555")));
    edit.urlEditingFinished();
    QCOMPARE(edit.videoId(), QStringLiteral("555"));
    QCOMPARE(finished.count(), 1);
    // The answer to the older address arrives and changes nothing.
    bool warned = false;
    // Keeps an unexpected warning from blocking the test and notes that it appeared.
    answerNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->accept(); }, &warned);
    auto *network = edit.findChild<QNetworkAccessManager *>();
    QVERIFY(network);
    // Counts from here, so the older request must still be running. Without waiting for its end,
    // the checks below could pass before the late answer came in.
    QSignalSpy answered(network, &QNetworkAccessManager::finished);
    platform.release(QStringLiteral("/999"));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(edit.videoId(), QStringLiteral("555"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!warned);
}

void TestVideoId::failedLookupWarnsAfterTheAnswer()
{
    FakePlatform platform;
    QSettings().setValue(QStringLiteral("video/vimeohost"), QStringLiteral("127.0.0.1"));
    WzVideoIdEdit edit;
    edit.setVideoSource(WzVideoIdEdit::Vimeo);
    // Set without an address. This id has to survive the failed lookup, and the address field goes
    // back to empty.
    edit.setVideoId(QStringLiteral("42"));
    QSignalSpy finished(&edit, &WzVideoIdEdit::editingFinished);
    const QString address = platform.address(QStringLiteral("/channels/missing"));
    edit.urlEdit()->setText(address);
    edit.urlEditingFinished();
    // Nothing is refused before the platform answered.
    QVERIFY(edit.lookupPending());
    QCOMPARE(edit.videoId(), QStringLiteral("42"));
    QString warning;
    QTimer poll;
    // The box opens during the wait below, when the 404 comes in. The timer also fires inside the
    // box's own event loop and can close it from there, while the waiting test is held up beneath
    // it.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    poll.start(10);
    QTRY_COMPARE(warning, QStringLiteral("This does not seem to be a valid Vimeo URL!"));
    QCOMPARE(edit.videoId(), QStringLiteral("42"));
    QCOMPARE(edit.urlEdit()->text(), QString());
    // A failed lookup ends like a refused address: the old id stays and no edit is reported.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!edit.lookupPending());
}

QTEST_MAIN(TestVideoId)
#include "tst_videoid.moc"
