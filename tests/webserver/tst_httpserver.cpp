// The preview server against real connections on 127.0.0.1: files, listings, package
// entries, ranges, the refusal of every way out of a served folder, escaping and limits.
#include "servedfiles.h"
#include "support/rawhttp.h"

#include "base/wzreaderkinds.h"
#include "webserver/wzhttpserver.h"
#include "webserver/wzhttpserverhandler.h"
#include "webserver/wzwebcientthread.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An IPv4 address of this machine other than the loopback one; empty when it has none.
QByteArray ownAddress()
{
    // The addresses come in the system's order and the first IPv4 one that is not loopback wins,
    // so on a machine with several networks the tests use just one of them.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString().toLatin1();
    }
    // The empty result is what the tests with an "@" in their host look for before they skip
    // themselves.
    return {};
}

// Makes test content whose bytes tell their place. i * 7 alone would repeat every 256 bytes;
// adding i / 251 shifts each later stretch. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1,
// so a block sent from the wrong offset does not compare equal by chance.
QByteArray pattern(int size)
{
    // The array starts uninitialized because the loop below writes each of its bytes.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

// A folder or package the server serves: its own port and the path of its addresses.
struct ServedItem
{
    // The server is asked for the item's address by this name alone, so two items served by one
    // server need different prefixes.
    QString prefix;
    // Made anew for each item and part of its address; a request with the right prefix but another
    // token is answered 403.
    QString token;
    QByteArray path; // "/<prefix>~<token>"
    // Stays 0 when the server refuses the item, which is also what its serveItem returns then.
    quint16 port = 0;
};

// Serves a folder or a package under a fresh token and gathers what a request needs to reach it.
// It does not check the outcome: a refused item comes back with port 0, and the caller has to
// look.
ServedItem serveItem(WzHttpServer &server, const QString &location, bool package = false)
{
    ServedItem item;
    item.prefix = WzHttpServer::prefixForPath(location);
    item.token = WzHttpServer::newToken();
    // This registers the prefix together with its token, so it has to come before itemPath below,
    // which is given the prefix only.
    item.port = server.serveItem(item.prefix, location, package, item.token);
    // The last character, the closing slash, is cut off so that tests can append paths that begin
    // with a slash, or ask for the item without one.
    item.path = server.itemPath(item.prefix).chopped(1).toLatin1();
    return item;
}

// Takes the request when the path matches; writes its own answer.
class AnsweringHandler : public WzHttpServerHandler
{
public:
    // With writes false the handler takes its request but sends nothing, which lets a test see
    // what the server does with a silent answer.
    AnsweringHandler(const QString &path, bool writes)
        : m_path(path)
        , m_writes(writes)
    {
    }
    // Returning true claims the request and ends the search for a handler; returning false leaves
    // it to the next handler or to the server's own pages.
    bool handleRequest(QAbstractSocket *socket, QString path, QMap<QString, QString> query) override
    {
        // Counted before the path is compared, so asked tells how often the server came here, not
        // how often the handler answered.
        ++asked;
        if (path != m_path)
            return false;
        if (m_writes) {
            // The body repeats the value of "code" as the server decoded it, so a test can check
            // percent decoding and repeated parameters from the outside.
            socket->write(responseHeader(200, "text/plain") + "code=" + query.value(QStringLiteral("code")).toUtf8());
            // Hands the bytes to the system at once instead of leaving them in the socket's buffer
            // until an event loop runs.
            socket->flush();
        }
        return true;
    }
    // Atomic, so the count can be raised on one thread while the test reads it on another.
    std::atomic<int> asked{0};

private:
    QString m_path;
    bool m_writes;
};

} // namespace

// Most cases share m_server and the folder and package that initTestCase serves. Cases that change
// limits, timeouts, speed, handlers, TLS or the network setting create servers of their own,
// because such a change on m_server would reach the cases that run after them.
class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, the _data ones included, so the rows can
    // already use the ports, prefixes and tokens it sets.
    void initTestCase();
    void serve_data();
    void serve();
    void onlyItsPortAndItsToken_data();
    void onlyItsPortAndItsToken();
    void nothingNamesWhatIsServed();
    void listingNamesOnlyWhatIsServed();
    void anItemOfWrittenFilesServesThoseAlone();
    void aListingReadsABoundedPartOfItsFolder();
    void packageRangesCostWhatTheySend_data();
    void packageRangesCostWhatTheySend();
    void packageDirectoryIsReadOnce();
    void hostileNamesAreEscaped();
    void largeFilesAndOffsetsBeyond4GiB();
    void handlers();
    void limits();
    void queue();
    void pacedResponseIsComplete();
    void tls();
    void qrCodeOnlyOnTheNetwork_data();
    void qrCodeOnlyOnTheNetwork();
    void hostMustNameTheServer_data();
    void hostMustNameTheServer();

private:
    // The port a request goes to: "main", "package", or the port of the item its path names.
    quint16 portFor(const QByteArray &request, const QString &at) const;

    // The folder goes away with this member, so it has to outlive the server that reads from it.
    QTemporaryDir m_tmp;
    QString m_base;
    // Kept as a full path so that the tests can check that no answer reveals it.
    QString m_packageFile;
    ServedItem m_folder;
    ServedItem m_package;
    // The same 1000 bytes lie in the folder and in the package, so the range rows for both can use
    // the same numbers.
    QByteArray m_image;
    // Members are destroyed in reverse order of declaration. As the last one, the server ends
    // first, while m_tmp still holds the files it serves.
    WzHttpServer m_server;
};

// Picks the port from the request itself, so a row needs to state only its path. The token is not
// looked at: a request with a wrong token still goes to the item's port and is refused there, not
// on the main port.
quint16 TestHttpServer::portFor(const QByteArray &request, const QString &at) const
{
    if (at == QLatin1String("main"))
        return m_server.serverPort();
    if (at == QLatin1String("package"))
        return m_package.port;
    // For "GET /ab~tok/hello.txt HTTP/1.1" this is "/ab~tok/hello.txt", and the next line reduces
    // it to "ab~tok" and then "ab". A request without a space gives an empty path, which matches
    // no item and so goes to the main port.
    const QByteArray path = request.split(' ').value(1);
    const QByteArray first = path.mid(1).split('/').first().split('~').first();
    if (first == m_folder.prefix.toLatin1())
        return m_folder.port;
    if (first == m_package.prefix.toLatin1())
        return m_package.port;
    return m_server.serverPort();
}

void TestHttpServer::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // With the links of the temporary path resolved, m_base is the real location, and the checks
    // that no answer contains it look for the right text.
    const QString root = QFileInfo(m_tmp.path()).canonicalFilePath();
    m_base = root + QStringLiteral("/out");
    m_image = pattern(1000);
    writeFile(m_base + QStringLiteral("/hello.txt"), "hello world\n");
    writeFile(m_base + QStringLiteral("/images/tile.png"), m_image);
    // The folder holds an index.html on purpose: the listing row checks that it is shown as a link
    // and not sent in place of the listing.
    writeFile(m_base + QStringLiteral("/index.html"), "<html><head><title>t</title></head><body>page</body></html>");
    writeFile(m_base + QStringLiteral("/sub/deep.png"), "deep");
    // An export's journal in the output: the earlier page it keeps while the export writes.
    writeFile(m_base + QStringLiteral("/.rotavista-journal/k1"), "earlier page");
    writeFile(m_base + QStringLiteral("/.rotavista-journal/index.html"), "<html>earlier page</html>");
    // And its record of what it wrote.
    writeFile(m_base + QStringLiteral("/.rotavista-written"), "rotavista-written 2");
    // Where they are kept now: one hidden folder.
    writeFile(m_base + QStringLiteral("/.rotavista-output/record"), "M rotavista-written 3");
    writeFile(m_base + QStringLiteral("/.rotavista-output/k1"), "earlier page");
    // A run's kept file, named by its id, and the record its commit writes before it takes its place.
    writeFile(m_base + QStringLiteral("/.rotavista-output/0123456789abcdef.k1"), "earlier page");
    writeFile(m_base + QStringLiteral("/.rotavista-output/.record.0123abcd.part"), "M rotavista-written 3");
    // The contents of the files outside say "secret", the word serve() looks for in each 403
    // answer. Since that word is in the names too, a refusal must not repeat the requested name
    // either.
    writeFile(root + QStringLiteral("/secret.txt"), "secret");
    // The path of this folder begins with all of m_base, "/out", and then goes on, so a check that
    // only compares the beginnings of paths would take it for a part of the served folder.
    writeFile(root + QStringLiteral("/out-sibling/secret.txt"), "sibling secret");
    // QFile::link makes symbolic links. These two lead out of the folder and must be refused,
    // while innerlink.txt below stays inside and must be served.
    QVERIFY(QFile::link(root, m_base + QStringLiteral("/uplink")));
    QVERIFY(QFile::link(root + QStringLiteral("/secret.txt"), m_base + QStringLiteral("/secretlink.txt")));
    QVERIFY(QFile::link(m_base + QStringLiteral("/hello.txt"), m_base + QStringLiteral("/innerlink.txt")));
    // Opening a named pipe for reading can block until something writes to it, so the server has
    // to recognize it before it opens it. The rows expect 404 for it.
    QCOMPARE(mkfifo(QFile::encodeName(m_base + QStringLiteral("/pipe")).constData(), 0600), 0);
    writeFile(m_base + QStringLiteral("/.env"), "password");
    writeFile(m_base + QStringLiteral("/.ssh/id_rsa"), "private key");
    // The link has a visible name and only its target is hidden, so a check of the requested name
    // alone would let it through.
    QVERIFY(QFile::link(m_base + QStringLiteral("/.env"), m_base + QStringLiteral("/envlink.txt")));
    // Second names (hard links), which unpacking a received archive can make: of a file outside,
    // and of one inside, whose first name then has a second one too.
    writeFile(root + QStringLiteral("/secret.html"), "<html>secret</html>");
    // Gets its second name, twin.png, below. Both names lie inside the folder and both are still
    // refused, since a link count above one does not tell where the other name is.
    writeFile(m_base + QStringLiteral("/sub/inner.png"), "inner");
    for (const auto &[first, second] :
         {std::pair{QStringLiteral("/secret.txt"), QStringLiteral("/out/key.txt")},
          std::pair{QStringLiteral("/secret.html"), QStringLiteral("/out/leak.html")},
          std::pair{QStringLiteral("/out/sub/inner.png"), QStringLiteral("/out/twin.png")}})
        QCOMPARE(::link(QFile::encodeName(root + first).constData(), QFile::encodeName(root + second).constData()), 0);

    m_packageFile = root + QStringLiteral("/show.wzpkg");
    // The package has no HTML page of its own. Its two scripts are what the generated start page
    // is expected to load.
    writePackage(m_packageFile, {{QStringLiteral("rotavista_player.js"), "/* player */"},
                                 {QStringLiteral("skin.js"), "/* skin */"},
                                 {QStringLiteral("images/tile.png"), m_image}});

    // Port 0 lets the system choose a free port, so that runs beside each other, or beside another
    // server, do not collide.
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    m_folder = serveItem(m_server, m_base);
    m_package = serveItem(m_server, m_packageFile, true);
    // A port of 0 would mean the server refused the item, and the cases that use it would then
    // fail with less clear messages.
    QVERIFY(m_folder.port > 0 && m_package.port > 0);
    // Separate ports make the folder, the package and the server itself separate origins to a
    // browser, which keeps a page of one from reading the others.
    QVERIFY(m_folder.port != m_package.port && m_folder.port != m_server.serverPort());
    // As the program's server, which has a live-reload channel: pages carry its script. Nothing
    // connects to the port here.
    constexpr int liveReloadPort = 8091;
    m_server.setLiveReloadPort(liveReloadPort);
}

// Each row is one raw request and what serve() expects back. An empty bodyContains matches any
// body, while "=" alone demands an empty one.
void TestHttpServer::serve_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bodyContains"); // "=" + text: the body equals the text
    QTest::addColumn<QByteArray>("headers");      // "name: value" lines that must be present

    // Both paths come without a closing slash, so each row decides what follows the token.
    const QByteArray p = m_folder.path;
    const QByteArray k = m_package.path;
    const QByteArray image = m_image;

    // The text has 12 bytes with its line end, the length the header must give. Text files must be
    // revalidated by the client, unlike the image in the next row, which may be kept for 120
    // seconds.
    QTest::newRow("file") << getRequest(p + "/hello.txt") << 200 << QByteArray("=hello world\n")
                          << QByteArray("content-type: text/plain\ncontent-length: 12\naccept-ranges: bytes\n"
                                        "cache-control: no-cache, must-revalidate");
    QTest::newRow("image cacheable") << getRequest(p + "/images/tile.png") << 200 << "=" + image
                                     << QByteArray(
                                            "content-type: image/png\ncache-control: max-age=120, must-revalidate");
    QTest::newRow("link inside the folder")
        << getRequest(p + "/innerlink.txt") << 200 << QByteArray("=hello world\n") << QByteArray();
    // %68 is the letter h, so the name has to be decoded before the file is looked up.
    QTest::newRow("encoded name") << getRequest(p + "/%68ello.txt") << 200 << QByteArray("=hello world\n")
                                  << QByteArray();
    QTest::newRow("listing keeps index.html a link")
        << getRequest(p + "/") << 200 << QByteArray("<a href=\"" + p + "/index.html\">index.html</a>")
        << QByteArray("content-type: text/html; charset=\"utf-8\"");
    QTest::newRow("sub-folder listing") << getRequest(p + "/sub") << 200
                                        << QByteArray("<a href=\"" + p + "/sub/deep.png\">deep.png</a>")
                                        << QByteArray();
    // The script is added while the page is sent, so the body is longer than the file on disk.
    QTest::newRow("html page gets the script")
        << getRequest(p + "/index.html") << 200 << QByteArray("wzCreateWebSocket") << QByteArray();
    // Offsets in the file do not fit the page with its added script, so a range is ignored for
    // HTML: the answer is 200 and reaches the closing tag, far beyond byte 10.
    QTest::newRow("html page is sent whole despite a range")
        << getRequest(p + "/index.html", "Range: bytes=0-10\r\n") << 200 << QByteArray("</html>") << QByteArray();
    QTest::newRow("named pipe") << getRequest(p + "/pipe") << 404 << QByteArray("File not found: pipe") << QByteArray();
    QTest::newRow("missing file") << getRequest(p + "/nothing.txt") << 404 << QByteArray("File not found: nothing.txt")
                                  << QByteArray();
    // Error answers keep their body even for HEAD. That is why serve() exempts only HEAD answers
    // below 400 from its length check.
    QTest::newRow("head of missing file has a body")
        << getRequest(p + "/nothing.txt", {}, "HEAD") << 404 << QByteArray("File not found") << QByteArray();
    // HEAD gives the length a GET would have, 12, with nothing after the headers.
    QTest::newRow("head of a file") << getRequest(p + "/hello.txt", {}, "HEAD") << 200 << QByteArray("=")
                                    << QByteArray("content-length: 12");
    // What an export keeps while it writes is no part of the output.
    for (const QByteArray &kept :
         {QByteArray("/.rotavista-journal/k1"), QByteArray("/.rotavista-journal/"), QByteArray("/.rotavista-journal"),
          QByteArray("/%2Erotavista-journal/index.html"), QByteArray("/sub/../.rotavista-journal/index.html"),
          QByteArray("/.rotavista-output/k1"), QByteArray("/.rotavista-output/"), QByteArray("/.rotavista-output"),
          QByteArray("/sub/../%2Erotavista-output/k1"), QByteArray("/.rotavista-output/0123456789abcdef.k1"),
          QByteArray("/.rotavista-output/.record.0123abcd.part")}) {
        // These names get the same 404 as a file that does not exist, unlike other hidden names,
        // which get 403. The encoded and the "/sub/../" forms check that the comparison is made
        // after decoding and resolving the path.
        QTest::newRow(("journal " + kept).constData())
            << getRequest(p + kept) << 404 << QByteArray("File not found") << QByteArray();
    }
    for (const QByteArray &record :
         {QByteArray("/.rotavista-written"), QByteArray("/%2Erotavista-written"),
          QByteArray("/.rotavista-output/record"), QByteArray("/%2Erotavista-output/record")}) {
        QTest::newRow(("record " + record).constData())
            << getRequest(p + record) << 404 << QByteArray("File not found") << QByteArray();
    }
    QTest::newRow("unknown prefix") << getRequest("/nopefix/hello.txt") << 403 << QByteArray("unknown prefix 'nopefix'")
                                    << QByteArray();

    // Every way out of the folder: plain, encoded, double-encoded, mixed, sibling, links.
    const QByteArray outs[] = {"/../secret.txt",
                               "/%2e%2e/secret.txt",
                               "/%2E%2E%2Fsecret.txt",
                               "/%252e%252e/secret.txt",
                               "/..%2fsecret.txt",
                               "/sub/..%2f..%2fsecret.txt",
                               "/sub/%252e%252e%252f%252e%252e/secret.txt",
                               "/../out-sibling/secret.txt",
                               "/uplink/secret.txt",
                               "/secretlink.txt",
                               "/%00/secret.txt",
                               "/..",
                               "//../secret.txt"};
    // %2e and %2f are a dot and a slash, and %252e becomes %2e after one decoding. The doubly
    // encoded rows would lead out only if the path were decoded twice, and they are refused as
    // well.
    for (const QByteArray &out : outs) {
        QTest::newRow(("out of folder " + out).constData())
            << getRequest(p + out) << 403 << QByteArray("403 Forbidden") << QByteArray();
    }

    // Files of more than one name: the other may lie anywhere.
    for (const QByteArray &named : {"/key.txt", "/leak.html", "/twin.png", "/sub/inner.png", "/%6Bey.txt"}) {
        // %6B is the letter k, so the last row asks for key.txt in another spelling. sub/inner.png
        // is the first name of its file and is refused like the second one.
        QTest::newRow(("second name " + named).constData())
            << getRequest(p + named) << 403 << QByteArray("403 Forbidden") << QByteArray();
    }

    // Hidden files and folders of the served folder, also through a link.
    for (const QByteArray &hidden : {"/.env", "/.ssh/id_rsa", "/.ssh", "/%2essh/id_rsa", "/envlink.txt"}) {
        // A hidden folder refuses itself as well as what lies in it, and %2e for its first dot
        // changes nothing.
        QTest::newRow(("hidden " + hidden).constData())
            << getRequest(p + hidden) << 403 << QByteArray("403 Forbidden") << QByteArray();
    }

    // The image has bytes 0 to 999, so an open range from 100 covers 999 - 100 + 1 = 900 bytes.
    // The partial answer keeps the caching header of the whole one.
    QTest::newRow("range open end") << getRequest(p + "/images/tile.png", "Range: bytes=100-\r\n") << 206
                                    << "=" + image.mid(100)
                                    << QByteArray("content-range: bytes 100-999/1000\ncontent-length: 900\n"
                                                  "cache-control: max-age=120, must-revalidate");
    // Both ends of a range are included: 100-199 is 100 bytes, and 0-0 in the next row is one
    // byte, not none.
    QTest::newRow("range closed") << getRequest(p + "/images/tile.png", "Range: bytes=100-199\r\n") << 206
                                  << "=" + image.mid(100, 100) << QByteArray("content-range: bytes 100-199/1000");
    QTest::newRow("range first byte") << getRequest(p + "/images/tile.png", "Range: bytes=0-0\r\n") << 206
                                      << "=" + image.left(1) << QByteArray("content-range: bytes 0-0/1000");
    // A number after the minus counts from the end: 1000 - 300 = 700 is the first byte sent.
    QTest::newRow("suffix range") << getRequest(p + "/images/tile.png", "Range: bytes=-300\r\n") << 206
                                  << "=" + image.right(300) << QByteArray("content-range: bytes 700-999/1000");
    // A suffix longer than the file starts at 0 and does not go negative. It is the whole content,
    // yet still answered as a range with 206.
    QTest::newRow("suffix longer than file") << getRequest(p + "/images/tile.png", "Range: bytes=-5000\r\n") << 206
                                             << "=" + image << QByteArray("content-range: bytes 0-999/1000");
    // The end is cut to the last byte, 999, so ten bytes are sent.
    QTest::newRow("end clamped") << getRequest(p + "/images/tile.png", "Range: bytes=990-5000\r\n") << 206
                                 << "=" + image.mid(990) << QByteArray("content-range: bytes 990-999/1000");
    QTest::newRow("header name in lower case") << getRequest(p + "/images/tile.png", "range: bytes=10-19\r\n") << 206
                                               << "=" + image.mid(10, 10) << QByteArray();
    // Byte 1000 is the first one past the end. The answer is 416 and names the size, so a client
    // can correct its request.
    QTest::newRow("start beyond the end") << getRequest(p + "/images/tile.png", "Range: bytes=1000-\r\n") << 416
                                          << QByteArray() << QByteArray("content-range: bytes */1000");
    QTest::newRow("empty suffix") << getRequest(p + "/images/tile.png", "Range: bytes=-0\r\n") << 416 << QByteArray()
                                  << QByteArray("content-range: bytes */1000");
    // A range that ends before it starts is not a valid one, so it is ignored and the whole file
    // sent. 416 is kept for valid ranges that hold no byte of the file.
    QTest::newRow("end before start ignored")
        << getRequest(p + "/images/tile.png", "Range: bytes=500-100\r\n") << 200 << "=" + image << QByteArray();
    // The number does not fit into 64 bits. It must not wrap around to some other offset; the
    // header is ignored like other malformed ones.
    QTest::newRow("huge number ignored") << getRequest(p + "/images/tile.png", "Range: bytes=99999999999999999999-\r\n")
                                         << 200 << "=" + image << QByteArray();
    QTest::newRow("several ranges: whole file")
        << getRequest(p + "/images/tile.png", "Range: bytes=0-1,5-6\r\n") << 200 << "=" + image << QByteArray();

    QTest::newRow("package entry") << getRequest(k + "/images/tile.png") << 200 << "=" + image
                                   << QByteArray("content-type: image/png\ncontent-length: 1000");
    // The last 10 of 1000 bytes are 990 to 999, the same arithmetic as for files of a folder.
    QTest::newRow("package entry range") << getRequest(k + "/images/tile.png", "Range: bytes=-10\r\n") << 206
                                         << "=" + image.right(10) << QByteArray("content-range: bytes 990-999/1000");
    QTest::newRow("package entry range too far")
        << getRequest(k + "/images/tile.png", "Range: bytes=1000-\r\n") << 416 << QByteArray() << QByteArray();
    QTest::newRow("package entry missing")
        << getRequest(k + "/nothing.js") << 404 << QByteArray("<pre>File not found in package: nothing.js<br>")
        << QByteArray();
    // The page is generated from the scripts the package contains, since the fixture's package
    // holds no page.
    QTest::newRow("package start page")
        << getRequest(k + "/") << 200
        << QByteArray("<script type=\"text/javascript\" src=\"rotavista_player.js\"></script>\n"
                      "\t\t<script type=\"text/javascript\" src=\"skin.js\"></script>")
        << QByteArray();
    QTest::newRow("package start page reads object.xml")
        << getRequest(k + "/") << 200
        << QByteArray("skin=new rotavistaSkin(obj);\n\t\t\tobj.readConfigUrl(\"object.xml\");") << QByteArray();
    // Without the closing slash the path does not reach into the package, so its port answers with
    // the root page, which names no item.
    QTest::newRow("package without slash is the root page")
        << getRequest(k) << 200 << QByteArray("open from its window") << QByteArray();
    QTest::newRow("root page") << getRequest("/") << 200 << QByteArray("open from its window") << QByteArray();
    // No body is given, so only the status and the type are checked here.
    QTest::newRow("favicon is the program's icon")
        << getRequest("/favicon.ico") << 200 << QByteArray() << QByteArray("content-type: image/vnd.microsoft.icon");
    // The form data "a=b" is appended after the head and matches the announced length of 3. No
    // handler is registered on m_server, so nothing takes the request.
    QTest::newRow("post without handler") << getRequest("/x", "Content-Length: 3\r\n", "POST") + "a=b" << 404
                                          << QByteArray("=File not found: /x\n") << QByteArray();
    QTest::newRow("other method") << getRequest(p + "/hello.txt", {}, "DELETE") << 405 << QByteArray()
                                  << QByteArray("allow: GET, HEAD, POST");
    // The line has no space and so no path: portFor sends it to the main port, where it must get a
    // 400 and not just a dropped connection.
    QTest::newRow("garbage request line") << QByteArray("\x01\x02\r\n\r\n") << 400 << QByteArray() << QByteArray();
}

// Beside what its row asks for, each answer has to pass the general checks at the end: no
// cross-origin permission, a closed connection, a true length, and no path or token that does not
// belong in it.
void TestHttpServer::serve()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, bodyContains);
    QFETCH(QByteArray, headers);

    const RawResponse r = rawExchange(portFor(request, QString()), request);
    QVERIFY(r.complete);
    QCOMPARE(r.status, status);
    // The first character "=" switches from a search in the body to an exact comparison and is not
    // part of the expected text.
    if (bodyContains.startsWith('='))
        QCOMPARE(r.body, bodyContains.mid(1));
    else
        QVERIFY2(r.body.contains(bodyContains), r.body.left(2000).constData());
    for (const QByteArray &line : headers.split('\n')) {
        if (line.isEmpty())
            continue;
        // For "content-length: 12" the colon is at 14, and the value starts two characters on,
        // after the space. The names in the rows are in lower case, the form in which the parsed
        // headers are looked up.
        const qsizetype colon = line.indexOf(':');
        QCOMPARE(r.headers.value(line.left(colon)), line.mid(colon + 2));
    }
    // Without this header a browser does not let a page of another origin read the answer.
    QVERIFY(!r.headers.contains("access-control-allow-origin"));
    QCOMPARE(r.headers.value("connection"), QByteArray("close"));
    // The announced length has to equal the bytes received. A successful HEAD has a length but no
    // body, so there the value is compared with itself, which leaves its check to the row's own
    // headers.
    if (r.headers.contains("content-length"))
        QCOMPARE(r.headers.value("content-length").toLongLong(), request.startsWith("HEAD") && status < 400
                                                                     ? r.headers.value("content-length").toLongLong()
                                                                     : r.body.size());
    if (status == 403)
        QVERIFY(!r.body.contains("secret"));
    // Nothing of an item in another's answers, nor where the items lie on this machine.
    QVERIFY(!r.body.contains(m_base.toUtf8()) && !r.body.contains(m_packageFile.toUtf8()));
    // A listing links to its entries by their full path and so has to contain the folder's token.
    // An answer without such links has no reason to carry it.
    if (!r.body.contains(m_folder.path + '/'))
        QVERIFY(!r.body.contains(m_folder.token.toLatin1()));
    // The package's pages use relative links, so its token must not appear in the answer of any
    // row.
    QVERIFY(!r.body.contains(m_package.token.toLatin1()));
}

// An item answers only on its own port, and only to addresses with its token: a page of another
// item, or another user of this machine, reads nothing of it.
void TestHttpServer::onlyItsPortAndItsToken_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("at"); // see portFor; empty: the item the path names
    QTest::addColumn<int>("status");
    const QByteArray p = m_folder.path;
    // The path with the prefix but no token, to which the rows append wrong ones.
    const QByteArray bare = "/" + m_folder.prefix.toLatin1();
    QTest::newRow("its own port, its token") << p + "/hello.txt" << QString() << 200;
    QTest::newRow("without the token") << bare + "/hello.txt" << QString() << 403;
    QTest::newRow("an empty token") << bare + "~/hello.txt" << QString() << 403;
    QTest::newRow("another token") << bare + "~v2/hello.txt" << QString() << 403;
    // This token is valid on this server, only not for this item, so it is not enough that the
    // token is known.
    QTest::newRow("the token of another item")
        << bare + "~" + m_package.token.toLatin1() + "/hello.txt" << QString() << 403;
    // This row and the next differ from the token by one character more and one less: the whole
    // token has to match, not only its beginning.
    QTest::newRow("the token followed by more") << p + "x/hello.txt" << QString() << 403;
    QTest::newRow("the token cut short") << p.chopped(1) + "/hello.txt" << QString() << 403;
    // Prefix and token are right in this row and the next two. The port alone makes the
    // difference.
    QTest::newRow("on the server's own port") << p + "/hello.txt" << QStringLiteral("main") << 403;
    QTest::newRow("on another item's port") << p + "/hello.txt" << QStringLiteral("package") << 403;
    QTest::newRow("a package entry on the folder's port")
        << m_package.path + "/images/tile.png" << QStringLiteral("folder") << 403;
}

void TestHttpServer::onlyItsPortAndItsToken()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, at);
    QFETCH(int, status);
    // portFor does not know "folder" and would go by the path, which names the package in that
    // row, so the folder's port is chosen here.
    const quint16 port = at == QLatin1String("folder") ? m_folder.port : portFor(getRequest(path), at);
    const RawResponse r = rawExchange(port, getRequest(path));
    QCOMPARE(r.status, status);
    // A refusal must not carry any of the content either; the first 16 bytes of the image are
    // enough to recognize it.
    if (status != 200)
        QVERIFY(!r.body.contains("hello") && !r.body.contains(m_image.left(16)));
}

// What any page of this machine, or any user, can read names nothing that is served: the root
// page on every port, the answers to wrong addresses.
void TestHttpServer::nothingNamesWhatIsServed()
{
    // Prefixes count as secrets too, beside tokens and paths, since they are made from the
    // location of what is served.
    const QList<QByteArray> secrets{m_folder.prefix.toLatin1(), m_folder.token.toLatin1(), m_package.prefix.toLatin1(),
                                    m_package.token.toLatin1(), m_base.toUtf8(),           m_packageFile.toUtf8()};
    // Three ports with five paths each. The last two paths know an item's prefix but lack its
    // token, once with no token and once with an empty one.
    for (const quint16 port : {m_server.serverPort(), m_folder.port, m_package.port}) {
        for (const QByteArray &path :
             {QByteArray("/"), QByteArray("/favicon.ico"), QByteArray("/x/"), "/" + m_folder.prefix.toLatin1() + "/",
              "/" + m_package.prefix.toLatin1() + "~/"}) {
            const RawResponse r = rawExchange(port, getRequest(path));
            QVERIFY(r.complete);
            // What the request itself names may come back; nothing more.
            for (const QByteArray &secret : secrets)
                QVERIFY2(path.contains(secret) || !r.body.contains(secret),
                         (QByteArray::number(port) + path + ": " + secret).constData());
        }
    }
}

// A folder's listing names what a request for it would get: nothing the gate refuses.
void TestHttpServer::listingNamesOnlyWhatIsServed()
{
    const RawResponse r = rawExchange(m_folder.port, getRequest(m_folder.path + "/"));
    QCOMPARE(r.status, 200);
    // Checked first, so that an empty listing or an error page cannot pass as one that leaves the
    // refused names out.
    QVERIFY(r.body.contains("index.html</a>") && r.body.contains("sub</a>") && r.body.contains("images</a>"));
    for (const QByteArray &refused :
         {QByteArray("leak.html"), QByteArray("twin.png"), QByteArray("uplink"), QByteArray("pipe"), QByteArray(".ssh"),
          QByteArray(".rotavista-journal"), QByteArray(".rotavista-output")})
        QVERIFY2(!r.body.contains(refused), refused.constData());
    // inner.png is refused because of its second name, so the listing of its own folder has to
    // leave it out too, while the rows above still find deep.png there.
    QVERIFY(!rawExchange(m_folder.port, getRequest(m_folder.path + "/sub")).body.contains("inner.png"));
}

// An item of what an export wrote serves those files, and the folders on their way list them:
// nothing else its folder holds, wherever it lies (in a home folder too).
void TestHttpServer::anItemOfWrittenFilesServesThoseAlone()
{
    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    // Each file's content begins with "content of", the mark by which an answer that leaks any of
    // them is recognized below.
    for (const char *name : {"index.html", "tiles/c0.jpg", "tiles/private.txt", "bank.txt", "other/x.png"})
        writeFile(root + u'/' + QLatin1String(name), QByteArray("content of ") + name);
    const QString prefix = QStringLiteral("written");
    // The list has an entry that leads out of the folder. Being on the list does not open the way:
    // the request for it is refused with 403 below.
    const quint16 port = m_server.serveItem(
        prefix, root, false, WzHttpServer::newToken(), 0,
        std::make_shared<WzServedFiles>(QStringList{QStringLiteral("index.html"), QStringLiteral("tiles/c0.jpg"),
                                                    QStringLiteral("../outside.txt")}));
    QVERIFY(port > 0);
    const QByteArray item = m_server.itemPath(prefix).chopped(1).toLatin1();
    // Files in the folder but not on the list get 404, as if they did not exist, even beside a
    // listed file or behind "..". %74 is the letter t, so a listed file is found in its encoded
    // spelling as well.
    const QList<std::pair<QByteArray, int>> expected{
        {"/index.html", 200},        {"/tiles/c0.jpg", 200},   {"/tiles/private.txt", 404},
        {"/bank.txt", 404},          {"/other/x.png", 404},    {"/other/", 404},
        {"/tiles/../bank.txt", 404}, {"/../outside.txt", 403}, {"/%74iles/c0.jpg", 200}};
    for (const auto &[path, status] : expected) {
        const RawResponse r = rawExchange(port, getRequest(item + path));
        QVERIFY2(r.status == status, path + ": " + r.statusLine);
        if (status != 200)
            QVERIFY2(!r.body.contains("content of"), path.constData());
    }
    const RawResponse top = rawExchange(port, getRequest(item + "/"));
    QCOMPARE(top.status, 200);
    // The folder tiles is not on the list itself; it is shown because a listed file lies in it.
    // The folder other has none and stays out.
    QVERIFY(top.body.contains("index.html</a>") && top.body.contains("tiles</a>"));
    QVERIFY(!top.body.contains("bank.txt") && !top.body.contains("other"));
    const RawResponse tiles = rawExchange(port, getRequest(item + "/tiles/"));
    QCOMPARE(tiles.status, 200);
    QVERIFY(!tiles.body.contains("private.txt"));

    // In a home folder, which is never served whole.
    const QString home = QDir::homePath();
    writeFile(home + QStringLiteral("/Documents/private.txt"), "private");
    writeFile(home + QStringLiteral("/out/index.html"), "<html></html>");
    // Port 0 is the refusal. The same folder is accepted next, when a list limits what is served
    // from it.
    QCOMPARE(m_server.serveItem(QStringLiteral("home-whole"), home, false, WzHttpServer::newToken()), quint16(0));
    const quint16 homePort =
        m_server.serveItem(QStringLiteral("home-written"), home, false, WzHttpServer::newToken(), 0,
                           std::make_shared<WzServedFiles>(QStringList{QStringLiteral("out/index.html")}));
    QVERIFY(homePort > 0);
    const QByteArray homeItem = m_server.itemPath(QStringLiteral("home-written")).chopped(1).toLatin1();
    QCOMPARE(rawExchange(homePort, getRequest(homeItem + "/out/index.html")).status, 200);
    QCOMPARE(rawExchange(homePort, getRequest(homeItem + "/Documents/private.txt")).status, 404);
    // The listing shows only the way to out/index.html, so it does not tell which other folders
    // the home folder has.
    QVERIFY(!rawExchange(homePort, getRequest(homeItem + "/")).body.contains("Documents"));
}

// A listing reads a bounded part of a folder, however many entries it holds, and says when the
// folder holds more; every entry is still served by its address.
void TestHttpServer::aListingReadsABoundedPartOfItsFolder()
{
    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    // A hundred entries above the bound, so a listing that read them all would name more than the
    // check below allows.
    const int count = WzWebCientThread::maxListingReads + 100;
    for (int i = 0; i < count; ++i) {
        QFile file(root + QStringLiteral("/tile_%1.png").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const ServedItem item = serveItem(m_server, root);
    const RawResponse r = rawExchange(item.port, getRequest(item.path + "/"));
    QCOMPARE(r.status, 200);
    const qsizetype named = r.body.count("<li>");
    // Only the number is checked, because which entries a bounded read meets first depends on the
    // file system.
    QVERIFY2(named > 0 && named <= WzWebCientThread::maxListingReads, QByteArray::number(named));
    QVERIFY(r.body.contains("The folder holds more than a listing shows"));
    // The tile created last is fetched by its address, whether or not the listing happened to name
    // it.
    QCOMPARE(rawExchange(item.port, getRequest(item.path + "/tile_" + QByteArray::number(count - 1) + ".png")).status,
             200);
}

// A range of a package's entry costs what it sends: a stored entry is read where the range lies,
// a compressed one is inflated once and kept, and a range deep into a compressed entry too large
// to keep is refused, not inflated up to it for each request.
void TestHttpServer::packageRangesCostWhatTheySend_data()
{
    // The rows pair a small compressed entry of 200000 bytes, a stored one of 300000 and a large
    // compressed one of 48 MiB, since each is read in a different way.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // of the entry's content: "from-to", or empty
    QTest::newRow("compressed, from the start")
        << QByteArray("small.bin") << QByteArray("0-99") << 206 << QByteArray("0-99");
    QTest::newRow("compressed, in the middle")
        << QByteArray("small.bin") << QByteArray("150000-150099") << 206 << QByteArray("150000-150099");
    // The same range a second time, for an entry that has been inflated by then: the bytes must be
    // the same as before.
    QTest::newRow("compressed, again") << QByteArray("small.bin") << QByteArray("150000-150099") << 206
                                       << QByteArray("150000-150099");
    QTest::newRow("compressed, to the end")
        << QByteArray("small.bin") << QByteArray("199990-") << 206 << QByteArray("199990-199999");
    QTest::newRow("stored, in the middle")
        << QByteArray("stored.bin") << QByteArray("123456-123556") << 206 << QByteArray("123456-123556");
    // The last 10 of 300000 bytes are 299990 to 299999.
    QTest::newRow("stored, to the end") << QByteArray("stored.bin") << QByteArray("-10") << 206
                                        << QByteArray("299990-299999");
    // Near the start little has to be inflated, so even the large entry answers a range.
    QTest::newRow("large compressed, from the start")
        << QByteArray("large.bin") << QByteArray("0-9") << 206 << QByteArray("large 0-9");
    // The offset is inside the entry, which has 50331648 bytes. The 416 comes from how deep it
    // lies, not from a range past the end.
    QTest::newRow("large compressed, deep into it")
        << QByteArray("large.bin") << QByteArray("40000000-40000009") << 416 << QByteArray();
    QTest::newRow("large compressed, its last bytes")
        << QByteArray("large.bin") << QByteArray("-10") << 416 << QByteArray();
    // A method before the entry's name asks with it instead of GET.
    QTest::newRow("large compressed, deep into it, asked with HEAD")
        << QByteArray("HEAD large.bin") << QByteArray("40000000-40000009") << 416 << QByteArray();
}

// Runs once for each row, so the package, its contents and the served item are static: they are
// made by the first row and used by the others. The rows about an entry that is already inflated
// depend on this too.
void TestHttpServer::packageRangesCostWhatTheySend()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    static const QByteArray small = pattern(200000);
    static const QByteArray stored = pattern(300000);
    // 48 MiB, or 50331648 bytes, all zero, so that the entry is large when inflated but takes
    // little room in the package.
    constexpr qint64 largeSize = qint64(48) << 20;
    static const QString file = [this] {
        const QString path = QFileInfo(m_tmp.path()).canonicalFilePath() + QStringLiteral("/ranges.wzpkg");
        // The last argument names the entries to store without compression; the other two are
        // compressed.
        writePackage(path,
                     {{QStringLiteral("small.bin"), small},
                      {QStringLiteral("stored.bin"), stored},
                      {QStringLiteral("large.bin"), QByteArray(largeSize, '\0')}},
                     {QStringLiteral("stored.bin")});
        return path;
    }();
    static const ServedItem item = serveItem(m_server, file, true);
    // "HEAD large.bin" splits into the method and the entry's name; an entry without a space is
    // asked for with GET.
    const QByteArray method = entry.contains(' ') ? entry.left(entry.indexOf(' ')) : QByteArray("GET");
    // Without a space indexOf gives -1, so mid(0) keeps the whole name.
    entry = entry.mid(entry.indexOf(' ') + 1);
    const RawResponse r =
        rawExchange(item.port, getRequest(item.path + '/' + entry, "Range: bytes=" + range + "\r\n", method));
    QCOMPARE(r.status, status);
    if (status == 416) {
        // The refusal still names the entry's full size. Only rows of large.bin expect 416, so
        // that size can stand here directly.
        QCOMPARE(r.headers.value("content-range"), "bytes */" + QByteArray::number(largeSize));
        return;
    }
    // "large 0-9" has a mark of six characters before its bounds. It says that the content is
    // zeros, so the expected bytes are made from the bounds, here 9 - 0 + 1 = 10 of them.
    const bool large = body.startsWith("large ");
    const QList<QByteArray> bounds = body.mid(large ? 6 : 0).split('-');
    const qint64 from = bounds.at(0).toLongLong();
    const qint64 to = bounds.at(1).toLongLong();
    const QByteArray &content = entry == "small.bin" ? small : stored;
    QCOMPARE(r.body, large ? QByteArray(to - from + 1, '\0') : content.mid(from, to - from + 1));
    QCOMPARE(r.headers.value("content-range"), "bytes " + bounds.at(0) + '-' + bounds.at(1) + '/'
                                                   + QByteArray::number(large ? largeSize : content.size()));
}

// The directory of a package is read once, not for every request: a package of many entries
// costs its reading once. A package written anew is read again, and then served as it is now.
void TestHttpServer::packageDirectoryIsReadOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.wzpkg"));
    QMap<QString, QByteArray> entries;
    for (int i = 0; i < 20000; ++i)
        entries.insert(QStringLiteral("e/%1.txt").arg(i), QByteArray::number(i));
    writePackage(file, entries);
    const ServedItem item = serveItem(m_server, file, true);
    // The first request has the server read the directory with its 20000 entries, so the change
    // below meets a directory it already knows.
    QCOMPARE(rawExchange(item.port, getRequest(item.path + "/e/7.txt")).body, QByteArray("7"));

    // Another package in the file's place: its entries, not those of the directory read before.
    writePackage(dir.filePath(QStringLiteral("next.wzpkg")), {{QStringLiteral("e/7.txt"), "seven"}});
    // QFile::rename does not replace an existing file, so the old package has to go first. The
    // item is not served anew: its port and token stay as they are.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("next.wzpkg")), file));
    QCOMPARE(rawExchange(item.port, getRequest(item.path + "/e/7.txt")).body, QByteArray("seven"));
    // This entry was in the first package only. Finding it would mean that the old directory was
    // still in use.
    QCOMPARE(rawExchange(item.port, getRequest(item.path + "/e/8.txt")).status, 404);
}

void TestHttpServer::hostileNamesAreEscaped()
{
    QTemporaryDir dir;
    // Both names are legal on the file system but would become markup if a listing wrote them as
    // they are. The folder's name also begins with quotes, which would end an attribute.
    const QString hostileFile = QStringLiteral("<img src=x onerror=alert(1)>.html");
    const QString hostileFolder = QStringLiteral("\"'><script>alert(2)");
    writeFile(dir.filePath(hostileFile), "<html><head></head></html>");
    QVERIFY(QDir(dir.path()).mkdir(hostileFolder));
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const ServedItem item = serveItem(m_server, base);

    const RawResponse listing = rawExchange(item.port, getRequest(item.path + "/"));
    QCOMPARE(listing.status, 200);
    // The raw forms must be absent and the escaped ones, checked after them, present: leaving the
    // entries out of the listing would not pass.
    QVERIFY(!listing.body.contains("<img src=x"));
    QVERIFY(!listing.body.contains("<script>alert"));
    QVERIFY(listing.body.contains("&lt;img src=x onerror=alert(1)&gt;.html"));
    // Inside the link the name is percent-encoded, not escaped as text. The quote at the end of
    // the expected string makes sure that the link stops there.
    QVERIFY(listing.body.contains("%3Cimg%20src=x%20onerror=alert(1)%3E.html\""));
    QVERIFY(listing.body.contains("&quot;&#39;&gt;&lt;script&gt;"));

    // The encoded link leads back to the file.
    const RawResponse page =
        rawExchange(item.port, getRequest(item.path + "/%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E.html"));
    QCOMPARE(page.status, 200);

    // The 404 page repeats the requested name, so the decoded markup has to be escaped there too.
    const RawResponse missing = rawExchange(item.port, getRequest(item.path + "/%3Cscript%3Ex%3C%2Fscript%3E"));
    QCOMPARE(missing.status, 404);
    QVERIFY(!missing.body.contains("<script>"));
    // The main port repeats an unknown prefix in its 403 answer, another place where text of the
    // request returns.
    const RawResponse unknown = rawExchange(m_server.serverPort(), getRequest("/%3Cb%3E/x"));
    QCOMPARE(unknown.status, 403);
    QVERIFY(unknown.body.contains("unknown prefix '&lt;b&gt;'"));
}

void TestHttpServer::largeFilesAndOffsetsBeyond4GiB()
{
    QTemporaryDir dir;
    // 5 MiB, too much for one small read or write, so the answer has to be put together from many
    // pieces in the right order.
    const QByteArray five = pattern(5 * 1024 * 1024);
    writeFile(dir.filePath(QStringLiteral("five.bin")), five);
    // A sparse file: its size is beyond 32 bits without taking the disk space.
    QFile sparse(dir.filePath(QStringLiteral("sparse.bin")));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Above 4294967296, the first value 32 bits cannot hold, so an offset cut to 32 bits would
    // point somewhere else in the file.
    const qint64 far = 5'000'000'000LL;
    // Writing after a seek past the end leaves a hole that reads as zeros. The size becomes
    // 5000000000 + 4 bytes for "tail".
    QVERIFY(sparse.seek(far));
    sparse.write("tail");
    sparse.close();
    const ServedItem item = serveItem(m_server, QFileInfo(dir.path()).canonicalFilePath());

    const RawResponse whole = rawExchange(item.port, getRequest(item.path + "/five.bin"));
    QCOMPARE(whole.status, 200);
    QCOMPARE(whole.body.size(), five.size());
    QVERIFY(whole.body == five);

    // The range starts two bytes before the text and runs to the last byte, 5000000003: two zeros
    // and "tail", six bytes.
    const RawResponse tail =
        rawExchange(item.port, getRequest(item.path + "/sparse.bin", "Range: bytes=4999999998-\r\n"));
    QCOMPARE(tail.status, 206);
    QCOMPARE(tail.headers.value("content-range"), QByteArray("bytes 4999999998-5000000003/5000000004"));
    // The length is given because the text starts with zero bytes, at which a plain string would
    // already end.
    QCOMPARE(tail.body, QByteArray("\0\0tail", 6));
    const RawResponse head = rawExchange(item.port, getRequest(item.path + "/sparse.bin", {}, "HEAD"));
    QCOMPARE(head.headers.value("content-length"), QByteArray("5000000004"));
    QVERIFY(head.body.isEmpty());
}

// Uses its own server, so that the handlers, which live only in this function, are not left
// registered on m_server.
void TestHttpServer::handlers()
{
    WzHttpServer server;
    AnsweringHandler passing(QStringLiteral("/other"), true);
    AnsweringHandler silent(QStringLiteral("/silent"), false);
    AnsweringHandler answering(QStringLiteral("/wzoa"), true);
    server.addHandler(&passing);
    // Added a second time on purpose: a handler is then asked twice for one request, as its count
    // of 2 below shows.
    server.addHandler(&passing);
    server.addHandler(&silent);
    server.addHandler(&answering);
    {
        AnsweringHandler gone(QStringLiteral("/wzoa"), true);
        server.addHandler(&gone); // deleted while registered: skipped from then on
    }
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    // The value has "code" twice. The later one replaces the earlier, so the handler sees "c".
    const RawResponse r = rawExchange(server.serverPort(), getRequest("/wzoa?code=a%20b&code=c"));
    QCOMPARE(r.statusLine, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(r.body, QByteArray("code=c"));
    QCOMPARE(passing.asked.load(), 2);
    // Asked once, after the handlers added before it had declined the request.
    QCOMPARE(answering.asked.load(), 1);

    // Taken without a word: the connection just closes.
    const RawResponse s = rawExchange(server.serverPort(), getRequest("/silent"));
    QVERIFY(s.complete);
    QVERIFY(s.raw.isEmpty());
    // Still 1: once the silent handler has taken the request, the later ones are not asked, even
    // though nothing was written.
    QCOMPARE(answering.asked.load(), 1);

    // The header ends with its blank line, so a handler can append its body to it directly, as
    // AnsweringHandler does.
    QCOMPARE(
        answering.responseHeader(404, "text/plain"),
        QByteArray("HTTP/1.1 404 Unknown\r\nConnection: close\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n"));
    // The value of "a" would close its quoted attribute and open a script if the form wrote it
    // unescaped. The fields are given as z, a.
    const QByteArray form = answering.postRedirectPage(
        QUrl(QStringLiteral("https://example.org/a b")),
        {{QStringLiteral("z"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("x'><script>")}});
    QVERIFY(form.contains("action='https://example.org/a%20b'"));
    // The fields come in order of their names, not as they were given, followed by the program's
    // own wz_app_version.
    QVERIFY(form.indexOf("name='a'") < form.indexOf("name='z'"));
    QVERIFY(form.indexOf("name='z'") < form.indexOf("name='wz_app_version'"));
    QVERIFY(!form.contains("x'><script>"));
}

void TestHttpServer::limits()
{
    WzHttpServer server;
    // Two places are few enough that the two idle clients below can fill the server.
    server.setMaxConnections(2);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    // A head that never ends is cut off at its size limit.
    const RawResponse tooLong = rawExchange(
        server.serverPort(), "GET /" + QByteArray(WebRequestHeadBounds.maxBytes + 10, 'a') + " HTTP/1.1\r\n");
    QVERIFY(tooLong.complete);
    QCOMPARE(tooLong.status, 431);
    // Waits until the place is free again, since the next step counts on both being available.
    QTRY_COMPARE(server.activeConnections(), 0);

    // Two clients that send nothing take both places: a third waits until one of them, past its
    // grace, gives up its place, and is answered; the other silent one keeps its place.
    QTcpSocket idle1, idle2;
    idle1.connectToHost(QHostAddress::LocalHost, server.serverPort());
    idle2.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The connections have to be accepted before the third client comes, or it could get a place
    // at once and the test would show nothing.
    QTRY_COMPARE(server.activeConnections(), 2);
    const RawResponse served = rawExchange(server.serverPort(), getRequest("/"));
    QCOMPARE(served.status, 200);
    // The two comparisons are booleans, so != holds when exactly one client was dropped: neither
    // none nor both.
    QTRY_VERIFY((idle1.state() == QAbstractSocket::UnconnectedState)
                != (idle2.state() == QAbstractSocket::UnconnectedState));
    idle1.abort();
    idle2.abort();
    QTRY_COMPARE(server.activeConnections(), 0);

    // Silent clients are dropped when their head does not arrive in time.
    WzHttpServer hasty;
    // Both times are in milliseconds: the first is for a head to arrive, the second for a
    // connection without progress. 300 is short enough for the client to be dropped while
    // QTRY_COMPARE still waits.
    hasty.setTimeouts(300, 300);
    QVERIFY(hasty.listen(QHostAddress::LocalHost, 0));
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, hasty.serverPort());
    QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(hasty.activeConnections(), 0);
}

// Connections being answered keep their places; newcomers wait in a queue of as many again,
// and are turned away only when it is full or they waited as long as a head may take.
void TestHttpServer::queue()
{
    WzHttpServer server;
    // With one place the queue has one place as well, so three clients are enough to see all three
    // outcomes: answered, waiting and turned away.
    server.setMaxConnections(1);
    server.setSpeedLimit(20); // kByte/s: the 40 kB file takes two seconds
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("slow.bin")), pattern(40000));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const ServedItem item = serveItem(server, QFileInfo(dir.path()).canonicalFilePath());
    const QByteArray slowFile = item.path + "/slow.bin";

    // Starts a download and returns while it runs, which rawExchange cannot do. The bytes are
    // collected whenever the event loop runs, that is, inside the QTRY macros below.
    const auto startDownload = [&](QTcpSocket &socket, QByteArray *received) {
        // Connected before the socket is, so no data can arrive unseen.
        QObject::connect(&socket, &QTcpSocket::readyRead, [&socket, received] { *received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, item.port);
        // A failed QVERIFY returns from this lambda only; the test then goes on and fails at its
        // next wait.
        QVERIFY(socket.waitForConnected(20000));
        // The head goes out on a plain socket, so it has to name its host itself: a request
        // without one is not answered with the file.
        socket.write(getRequest(slowFile, "Host: 127.0.0.1:" + QByteArray::number(item.port) + "\r\n"));
    };
    QTcpSocket slow;
    QByteArray slowBytes;
    startDownload(slow, &slowBytes);
    QTRY_VERIFY(!slowBytes.isEmpty()); // being answered

    QTcpSocket waiting;
    QByteArray waitingBytes;
    startDownload(waiting, &waitingBytes);
    // The second client has to be in the queue before the third one comes, or the third could take
    // its place there.
    QTRY_COMPARE(server.waitingConnections(), 1);
    // The one place and the one queue place are taken, so this client is turned away with 503 at
    // once.
    QCOMPARE(rawExchange(item.port, getRequest(slowFile)).status, 503);
    // More than 40000 bytes means that the head and nearly all of the body are there. The longer
    // limit leaves room for two slow downloads, one after the other.
    QTRY_VERIFY_WITH_TIMEOUT(waitingBytes.size() > 40000, 30000);
    QCOMPARE(parseRawResponse(waitingBytes).status, 200);
    // The first download was not cut short for the client that waited behind it.
    QVERIFY(parseRawResponse(slowBytes).body == pattern(40000));

    // Waiting as long as a head may take ends the wait.
    server.setTimeouts(300, 60000);
    QTcpSocket slowAgain;
    QByteArray slowAgainBytes;
    startDownload(slowAgain, &slowAgainBytes);
    QTRY_VERIFY(!slowAgainBytes.isEmpty());
    // Now the queue is empty, so this client does wait. The download needs two seconds and its
    // wait ends after 300 ms, so it gets its 503 before the place is free.
    QCOMPARE(rawExchange(item.port, getRequest(slowFile)).status, 503);
    // A client that is turned away also has to leave the queue, or it would keep the place from
    // the next one.
    QCOMPARE(server.waitingConnections(), 0);
}

void TestHttpServer::pacedResponseIsComplete()
{
    // 120 kB at 40 kByte/s take about 3 s, twice the time a connection may go without progress:
    // every paced write counts as progress.
    WzHttpServer server;
    server.setSpeedLimit(40);
    server.setTimeouts(30000, 1500);
    QTemporaryDir dir;
    const QByteArray data = pattern(120000);
    writeFile(dir.filePath(QStringLiteral("data.bin")), data);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const ServedItem item = serveItem(server, QFileInfo(dir.path()).canonicalFilePath());
    // The range leaves out five bytes, so that pacing and an offset into the file are tested
    // together.
    const RawResponse r = rawExchange(item.port, getRequest(item.path + "/data.bin", "Range: bytes=5-\r\n"));
    QCOMPARE(r.status, 206);
    QVERIFY(r.body == data.mid(5));
}

void TestHttpServer::tls()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS library");
    // Makes one TLS request and returns the parsed answer. When the handshake fails nothing is
    // received, and the result has status 0.
    auto get = [](quint16 port) {
        QSslSocket client;
        // The certificate made below is signed by itself, so checking it against known authorities
        // would fail.
        client.setPeerVerifyMode(QSslSocket::VerifyNone);
        QByteArray raw;
        // The request is written only when the handshake is done; without a certificate on the
        // server this never runs.
        QObject::connect(&client, &QSslSocket::encrypted, [&] {
            client.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
        });
        QObject::connect(&client, &QSslSocket::readyRead, [&] { raw += client.readAll(); });
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        // Waits for the server to close the connection, which marks the end of the answer. The
        // result is not needed, since a missing answer shows in the status.
        [[maybe_unused]] const bool ended =
            QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 20000);
        return parseRawResponse(raw);
    };

    // Without a certificate every handshake fails and the connection ends.
    WzHttpServer bare;
    bare.setUseSsl(true);
    QVERIFY(bare.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(get(bare.serverPort()).status, 0);
    QTRY_COMPARE(bare.activeConnections(), 0);
    // A server without TLS beside the failing one still answers plain requests.
    QCOMPARE(rawExchange(m_server.serverPort(), getRequest("/")).status, 200);

    // With the user's certificate and key the same request is answered over TLS.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sslserver");
    QVERIFY(QDir().mkpath(folder));
    QProcess openssl;
    // Makes a self-signed certificate in one step. With -nodes the key is written without a
    // passphrase, as nobody is there to type one.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   folder + QStringLiteral("/key.pem"), QStringLiteral("-out"), folder + QStringLiteral("/cert.pem"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"),
                   QStringLiteral("2")});
    // Also covers a machine without the openssl program: the process then never starts, and the
    // test is skipped and not failed.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QSKIP("openssl could not make a certificate");
    // Created after the files exist, and the certificate is checked first, so a failure to load it
    // is not mistaken for a failed handshake.
    WzHttpServer secure;
    secure.setUseSsl(true);
    QVERIFY(!secure.certificate().isNull());
    QVERIFY(secure.listen(QHostAddress::LocalHost, 0));
    const RawResponse r = get(secure.serverPort());
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.contains("open from its window"));
    // Removes the pair again, so that the first part finds no certificate the next time the test
    // runs.
    QDir(folder).removeRecursively();
}

void TestHttpServer::qrCodeOnlyOnTheNetwork_data()
{
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<QByteArray>("host"); // "@": an address of this machine; "%1": the server's port
    QTest::addColumn<bool>("qrCode");
    QTest::newRow("loopback only") << true << QByteArray("127.0.0.1:%1") << false;
    QTest::newRow("on the network") << false << QByteArray("@:%1") << true;
}

// The code is meant for other devices, which can reach the server only when it serves the network,
// so the root page shows it in that case alone.
void TestHttpServer::qrCodeOnlyOnTheNetwork()
{
    QFETCH(bool, localOnly);
    QFETCH(QByteArray, host);
    QFETCH(bool, qrCode);
    if (host.startsWith('@') && ownAddress().isEmpty())
        QSKIP("This machine has no address but its loopback one");
    WzHttpServer server;
    // Set before the server starts to listen. It still listens on loopback in both rows, so only
    // this setting and the Host line differ.
    server.setLocalOnly(localOnly);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The port is known only after listen, so the row holds a place for it that is filled here.
    host.replace('@', ownAddress()).replace("%1", QByteArray::number(server.serverPort()));
    const RawResponse r = rawExchange(server.serverPort(), "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body.contains("<div id=\"qrcode\"><svg"), qrCode);
}

// A page of another site that makes its own name lead to this machine (DNS rebinding) sends that
// name: only requests that name this server, by the loopback names or, when it serves the
// network, by one of the machine's own addresses, are answered, handlers included.
void TestHttpServer::hostMustNameTheServer_data()
{
    QTest::addColumn<QByteArray>("host"); // "%1": the server's port, "@": an address of this machine; null: none
    QTest::addColumn<bool>("onTheNetwork");
    QTest::addColumn<bool>("answered");
    QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1:%1") << false << true;
    QTest::newRow("localhost") << QByteArray("localhost:%1") << false << true;
    // Host names are the same in capitals and small letters, so this one has to be accepted.
    QTest::newRow("localhost in capitals") << QByteArray("LocalHost:%1") << false << true;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:%1") << false << true;
    QTest::newRow("another site") << QByteArray("attacker.test:%1") << false << false;
    QTest::newRow("another site, no port") << QByteArray("attacker.test") << false << false;
    // The name ends with an accepted one, and the one in the next row begins with one; neither is
    // enough.
    QTest::newRow("a name below localhost") << QByteArray("evil.localhost:%1") << false << false;
    QTest::newRow("a name that begins like ours") << QByteArray("127.0.0.1.attacker.test:%1") << false << false;
    QTest::newRow("another port") << QByteArray("127.0.0.1:1") << false << false;
    // A Host without a port means port 80, which is not the port the system chose for this server.
    QTest::newRow("no port: port 80") << QByteArray("localhost") << false << false;
    QTest::newRow("two ports") << QByteArray("127.0.0.1:%1:%1") << false << false;
    QTest::newRow("user part") << QByteArray("x@127.0.0.1:%1") << false << false;
    // A null value leaves the Host line out altogether, which is different from sending an empty
    // one.
    QTest::newRow("no Host") << QByteArray() << false << false;
    QTest::newRow("markup") << QByteArray("x\"><script>alert(1)</script>") << true << false;
    // This row and the next send the same host. Only whether the server serves the network decides
    // between refusal and answer.
    QTest::newRow("own address, loopback only") << QByteArray("@:%1") << false << false;
    QTest::newRow("own address, on the network") << QByteArray("@:%1") << true << true;
    // The address lies in a block reserved for documentation, so it is not one of this machine's
    // own.
    QTest::newRow("other address, on the network") << QByteArray("192.0.2.7:%1") << true << false;
    QTest::newRow("another site, on the network") << QByteArray("attacker.test:%1") << true << false;
}

void TestHttpServer::hostMustNameTheServer()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, onTheNetwork);
    QFETCH(bool, answered);
    if (host.startsWith('@') && ownAddress().isEmpty())
        QSKIP("This machine has no address but its loopback one");
    WzHttpServer server;
    // Counts how often it is asked. When the host is accepted that is twice, for "/", which it
    // declines, and for "/wzoa". When it is refused the count stays 0, so the host is checked
    // before any handler runs.
    AnsweringHandler handler(QStringLiteral("/wzoa"), true);
    server.addHandler(&handler);
    server.setLocalOnly(!onTheNetwork);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const ServedItem item = serveItem(server, m_base);
    host.replace('@', ownAddress());
    // A file of an item, the server's own page and a handler's address: the three kinds of answer
    // that must all follow the same rule.
    const std::pair<QByteArray, quint16> requests[] = {
        {item.path + "/hello.txt", item.port}, {"/", server.serverPort()}, {"/wzoa", server.serverPort()}};
    for (const auto &[path, port] : requests) {
        QByteArray named = host;
        // The item has a port of its own, so the place in the host is filled for each request. It
        // is replaced wherever it stands, which the row with two ports relies on.
        named.replace("%1", QByteArray::number(port));
        const QByteArray hostLine = host.isNull() ? QByteArray() : "Host: " + named + "\r\n";
        // The head is written by hand, so that the Host line is exactly the one of the row, or is
        // absent.
        const RawResponse r = rawExchange(port, "GET " + path + " HTTP/1.1\r\n" + hostLine + "\r\n", 20000, false);
        QVERIFY(r.complete);
        // 421 says that the request reached a server that does not answer for the name it was sent
        // to.
        QCOMPARE(r.status, answered ? 200 : 421);
        // Each of the three texts belongs to one of the three requests, so one check can tell for
        // all of them whether the real content came back.
        QCOMPARE(r.body.contains("hello world") || r.body.contains("open from its window") || r.body.contains("code="),
                 answered);
    }
    // Handlers are asked on the server's own port only.
    QCOMPARE(handler.asked.load(), answered ? 2 : 0);
}

// Runs with a core application and no GUI, so it needs no display, while the sockets and the QTRY
// macros still have their event loop.
QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
