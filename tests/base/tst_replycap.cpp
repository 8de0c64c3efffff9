// The reply cap against a server on 127.0.0.1: answers within and beyond their cap, announced or
// not, read whole at the end or piece by piece as they come, and a reply read without a cap.
#include "base/wzreplycap.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers every request with the body, announcing its length or not (then the end of the
// connection ends it).
class BodyServer : public QTcpServer
{
public:
    BodyServer(const QByteArray &body, bool announced)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, body, announced] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket, body, announced] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nConnection: close\r\n"
                        + (announced ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : QByteArray())
                        + "\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
};

} // namespace

class TestReplyCap : public QObject
{
    Q_OBJECT

private slots:
    void cappedReplies_data();
    void cappedReplies();
    void replyWithoutCapIsNotRead();
};

void TestReplyCap::cappedReplies_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("piecewise"); // read on every readyRead, or once at the end
    QTest::addColumn<bool>("refused");
    const int cap = 100 * 1024;
    QTest::newRow("within, read at the end") << cap << false << false << false;
    QTest::newRow("within, read as it comes") << cap << true << true << false;
    QTest::newRow("announced beyond") << cap + 1 << true << false << true;
    QTest::newRow("beyond without announcing, read at the end") << 4 * cap << false << false << true;
    // Each piece is within the cap, all of them together are not.
    QTest::newRow("beyond without announcing, read as it comes") << 4 * cap << false << true << true;
}

void TestReplyCap::cappedReplies()
{
    QFETCH(int, size);
    QFETCH(bool, announced);
    QFETCH(bool, piecewise);
    QFETCH(bool, refused);
    const qint64 cap = 100 * 1024;
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + i % 23);
    BodyServer server(body, announced);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(server.url()));
    WzReplyCap::limit(reply, WzByteBounds{.maxBytes = cap});
    QByteArray read;
    if (piecewise)
        connect(reply, &QNetworkReply::readyRead, reply, [&] { read += WzReplyCap::read(reply); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    read += WzReplyCap::read(reply);
    QCOMPARE(WzReplyCap::exceeded(reply), refused);
    QCOMPARE(WzReplyCap::succeeded(reply), !refused);
    QVERIFY(read.size() <= cap);
    if (!refused)
        QCOMPARE(read, body);
    delete reply;
}

// A reader that forgot the cap gets nothing: the reply is refused rather than read whole.
void TestReplyCap::replyWithoutCapIsNotRead()
{
    BodyServer server("answer", true);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(server.url()));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("without a size cap")));
    QCOMPARE(WzReplyCap::read(reply), QByteArray());
    QVERIFY(WzReplyCap::exceeded(reply));
    delete reply;
}

QTEST_GUILESS_MAIN(TestReplyCap)
#include "tst_replycap.moc"
