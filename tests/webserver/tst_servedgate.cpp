// What the preview server serves of a folder is what the export's file gate lets through: random
// folders filled with what the gate refuses (second names of files, links in and out, hidden names,
// pipes), every entry asked for through every form of its address. The oracle is the gate's own
// verdict on the same file; a home folder, or one that holds it, is never served at all.
#include "servedfiles.h"
#include "support/rawhttp.h"
#include "support/seedrows.h"

#include "base/wzfilegate.h"
#include "webserver/wzhttpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray outsideSecret = "OUTSIDE-SECRET";

// A folder tree with what an export's gate refuses among what it takes. Every file's content is
// unique, and what lies outside the served folder says so.
class RandomTree
{
public:
    RandomTree(quint32 seed, const QString &root, const QString &outside)
        : m_random(seed)
        , m_root(root)
        , m_outside(outside)
    {
        for (const QString &name : {QStringLiteral("secret.txt"), QStringLiteral("page.html"),
                                    QStringLiteral("dir/inner.png"), QStringLiteral(".hidden/key")}) {
            writeFile(outside + u'/' + name, outsideSecret + ' ' + name.toUtf8());
            m_outsideFiles << outside + u'/' + name;
        }
        QVERIFY(QDir().mkpath(root));
        fill(QString(), 0);
    }

    // Every entry made, by its path below the root.
    QStringList entries() const { return m_entries; }
    QStringList folders() const { return m_folders; }

private:
    QString name(const QString &suffix)
    {
        static const char *const stems[] = {"a", "b", "tile", "index", "page", "img", "x1", "deep"};
        QString stem = QString::fromLatin1(stems[m_random.bounded(int(std::size(stems)))]);
        if (m_random.bounded(4) == 0)
            stem.prepend(u'.');
        return QStringLiteral("%1%2%3").arg(stem).arg(m_counter++).arg(suffix);
    }
    QString suffix()
    {
        static const char *const suffixes[] = {".html", ".png", ".txt", ".js", ""};
        return QString::fromLatin1(suffixes[m_random.bounded(int(std::size(suffixes)))]);
    }
    QString at(const QString &folder, const QString &entry) const
    {
        return folder.isEmpty() ? entry : folder + u'/' + entry;
    }
    QString absolute(const QString &relative) const { return m_root + u'/' + relative; }
    QString anyFile() const { return m_files.isEmpty() ? QString() : m_files.at(m_counter % m_files.size()); }

    void fill(const QString &folder, int depth)
    {
        const int count = 3 + m_random.bounded(6);
        for (int i = 0; i < count; ++i) {
            const QString entry = at(folder, name(suffix()));
            const QString path = absolute(entry);
            bool made = true;
            switch (m_random.bounded(depth < 2 ? 11 : 10)) {
            case 0:
            case 1:
                writeFile(path, "inside " + entry.toUtf8());
                m_files << entry;
                break;
            case 2: // a link to a file inside, maybe hidden
                made = !anyFile().isEmpty() && QFile::link(absolute(anyFile()), path);
                break;
            case 3:
                made = QFile::link(m_outsideFiles.at(m_random.bounded(int(m_outsideFiles.size()))), path);
                break;
            case 4:
                made = QFile::link(m_outside + QStringLiteral("/dir"), path);
                break;
            case 5: // a second name of a file outside
                made =
                    ::link(QFile::encodeName(m_outsideFiles.first()).constData(), QFile::encodeName(path).constData())
                    == 0;
                break;
            case 6: // a second name of a file inside: both names lead anywhere the other does
                made =
                    !anyFile().isEmpty()
                    && ::link(QFile::encodeName(absolute(anyFile())).constData(), QFile::encodeName(path).constData())
                           == 0;
                break;
            case 7:
                made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
                break;
            case 8: // a relative link that climbs out
                made = QFile::link(
                    QDir(QFileInfo(path).absolutePath()).relativeFilePath(m_outside + QStringLiteral("/secret.txt")),
                    path);
                break;
            case 9:
                made = QFile::link(path + QStringLiteral(".nowhere"), path);
                break;
            default:
                made = QDir().mkpath(path);
                if (made) {
                    m_folders << entry;
                    fill(entry, depth + 1);
                }
                break;
            }
            if (made)
                m_entries << entry;
        }
    }

    QRandomGenerator m_random;
    QString m_root;
    QString m_outside;
    QStringList m_outsideFiles;
    QStringList m_entries;
    QStringList m_files;
    QStringList m_folders;
    int m_counter = 0;
};

QByteArray percentEncodedEach(const QByteArray &path)
{
    QByteArray encoded;
    for (const char c : path)
        encoded += c == '/' ? QByteArray("/") : '%' + QByteArray(1, c).toHex().toUpper();
    return encoded;
}

// The forms of one address below an item's path: as written, every byte encoded, with "." parts,
// with a detour through a folder that is not there, with doubled slashes.
QList<QPair<QByteArray, QByteArray>> addressForms(const QByteArray &item, const QByteArray &relative)
{
    return {{"plain", item + '/' + relative},
            {"encoded", item + '/' + percentEncodedEach(relative)},
            {"dot parts", item + "/./" + QByteArray(relative).replace('/', "/./")},
            {"detour", item + "/nothing-here/../" + relative},
            {"doubled slashes", item + "//" + QByteArray(relative).replace('/', "//")}};
}

} // namespace

class TestServedGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void whatIsServedIsWhatTheGateLetsThrough_data();
    void whatIsServedIsWhatTheGateLetsThrough();
    void homeOrRootIsNeverServed_data();
    void homeOrRootIsNeverServed();
    void aCopyTheJournalKeepsIsNoOtherName_data();
    void aCopyTheJournalKeepsIsNoOtherName();
    void theServeProgram_data();
    void theServeProgram();

private:
    WzHttpServer m_server;
};

void TestServedGate::initTestCase()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
}

void TestServedGate::whatIsServedIsWhatTheGateLetsThrough_data()
{
    addSeedRows({1, 2, 3, 5, 8, 13, 21, 34}, "RTV_SERVED_GATE_SEEDS");
}

void TestServedGate::whatIsServedIsWhatTheGateLetsThrough()
{
    QFETCH(quint32, seed);
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString root = base + QStringLiteral("/served");
    const RandomTree tree(seed, root, base + QStringLiteral("/outside"));
    if (QTest::currentTestFailed())
        return;
    const QString prefix = WzHttpServer::prefixForPath(root);
    const quint16 port = m_server.serveItem(prefix, root, false, WzHttpServer::newToken());
    QVERIFY(port > 0);
    const QByteArray item = m_server.itemPath(prefix).chopped(1).toLatin1();
    const WzFileGate gate({root});

    for (const QString &entry : tree.entries()) {
        const QString path = root + u'/' + entry;
        WzGatedFile file = gate.openFile(path);
        const bool served = file.isOpen();
        const QByteArray content = served ? file.read() : QByteArray();
        const bool listed = !served && gate.openFolder(path).isOpen();
        for (const auto &[form, address] : addressForms(item, entry.toUtf8())) {
            const QByteArray why = "seed " + QByteArray::number(seed) + ", " + entry.toUtf8() + " as " + form + ": ";
            for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")}) {
                const RawResponse r = rawExchange(port, getRequest(address, {}, method));
                QVERIFY2(r.complete, why + method);
                if (served || listed) {
                    QVERIFY2(r.status == 200, why + method + ' ' + r.statusLine);
                    if (served && method == "GET")
                        QVERIFY2(r.body == content, why + r.body.left(200));
                } else {
                    QVERIFY2(r.status == 403 || r.status == 404, why + method + ' ' + r.statusLine);
                }
                QVERIFY2(!r.body.contains(outsideSecret), why + r.body.left(200));
            }
            if (served && content.size() > 1) {
                const RawResponse r = rawExchange(port, getRequest(address, "Range: bytes=1-\r\n"));
                QVERIFY2(r.status == 206 && r.body == content.mid(1), why + "range " + r.statusLine);
            }
        }
    }

    // A listing names what a request for it gets, and nothing else.
    for (const QString &folder : QStringList{QString()} + tree.folders()) {
        const QByteArray address = item + '/' + folder.toUtf8();
        const RawResponse r = rawExchange(port, getRequest(address));
        if (!gate.openFolder(root + u'/' + folder).isOpen()) {
            QVERIFY2(r.status == 403 || r.status == 404, "seed " + QByteArray::number(seed) + ' ' + address);
            continue;
        }
        QCOMPARE(r.status, 200);
        for (const QString &entry : tree.entries()) {
            if (QFileInfo(entry).path() != (folder.isEmpty() ? QStringLiteral(".") : folder))
                continue;
            const QString path = root + u'/' + entry;
            const bool file = gate.openFile(path).isOpen();
            const bool listable = gate.openFolder(path).isOpen()
                                  || (file && QDir::match(QStringLiteral("*.html;*.png"), QFileInfo(entry).fileName()));
            const QByteArray link = "<a href=\"" + item + '/' + entry.toUtf8() + "\">";
            QVERIFY2(r.body.contains(link) == listable,
                     QStringLiteral("seed %1: listing of '%2' and '%3'").arg(seed).arg(folder, entry).toUtf8());
        }
    }
}

void TestServedGate::homeOrRootIsNeverServed_data()
{
    QTest::addColumn<QString>("folder"); // "~": the home folder
    QTest::addColumn<bool>("served");
    QTest::newRow("the root") << "/" << false;
    QTest::newRow("the home folder") << "~" << false;
    QTest::newRow("the home folder, written with a trailing slash") << "~/" << false;
    QTest::newRow("the folder above it") << "~/.." << false;
    QTest::newRow("a link to the home folder") << "link" << false;
    QTest::newRow("a folder in it") << "~/out" << true;
}

void TestServedGate::homeOrRootIsNeverServed()
{
    QFETCH(QString, folder);
    QFETCH(bool, served);
    QTemporaryDir tmp;
    const QString home = QDir::homePath();
    writeFile(home + QStringLiteral("/Documents/private.txt"), "private");
    writeFile(home + QStringLiteral("/out/index.html"), "<html></html>");
    QVERIFY(QFile::link(home, tmp.filePath(QStringLiteral("link"))));
    const QString location = folder == QLatin1String("link") ? tmp.filePath(folder)
                             : folder.startsWith(u'~')       ? home + folder.mid(1)
                                                             : folder;
    const QString prefix = WzHttpServer::prefixForPath(location + QString::number(served));
    const quint16 port = m_server.serveItem(prefix, location, false, WzHttpServer::newToken());
    QCOMPARE(port != 0, served);
    if (!served)
        return;
    const QByteArray item = m_server.itemPath(prefix).chopped(1).toLatin1();
    QCOMPARE(rawExchange(port, getRequest(item + "/index.html")).status, 200);
    QCOMPARE(rawExchange(port, getRequest(item + "/../Documents/private.txt")).status, 403);
}

// While an export replaces a file, its journal keeps the old one by a second name in the output's
// records' folder: the file is still served, as it is. A second name anywhere else, or a third,
// still counts as lying outside.
void TestServedGate::aCopyTheJournalKeepsIsNoOtherName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("otherNames"); // "=" starts a name outside the served folder
    QTest::addColumn<int>("status");
    QTest::newRow("kept in the folder's records")
        << "tile.png" << QStringList{QStringLiteral(".rotavista-output/0a1b.k1")} << 200;
    QTest::newRow("kept in a folder's records on the way")
        << "tiles/0/tile.png" << QStringList{QStringLiteral("tiles/.rotavista-output/0a1b.k7")} << 200;
    QTest::newRow("kept in the records of its own folder")
        << "tiles/tile.png" << QStringList{QStringLiteral("tiles/.rotavista-output/0a1b.k2")} << 200;
    QTest::newRow("a second name beside it") << "tile.png" << QStringList{QStringLiteral("twin.png")} << 403;
    QTest::newRow("a second name in another hidden folder")
        << "tile.png" << QStringList{QStringLiteral(".cache/k1")} << 403;
    QTest::newRow("kept, and a third name outside")
        << "tile.png" << QStringList{QStringLiteral(".rotavista-output/0a1b.k1"), QStringLiteral("=leak.png")} << 403;
    QTest::newRow("in records outside the served folder")
        << "tile.png" << QStringList{QStringLiteral("=.rotavista-output/k1")} << 403;
    QTest::newRow("in the records of a folder below it")
        << "tile.png" << QStringList{QStringLiteral("sub/.rotavista-output/k1")} << 403;
}

void TestServedGate::aCopyTheJournalKeepsIsNoOtherName()
{
    QFETCH(QString, file);
    QFETCH(QStringList, otherNames);
    QFETCH(int, status);
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString root = base + QStringLiteral("/served");
    writeFile(root + u'/' + file, "the earlier tile");
    for (const QString &name : otherNames) {
        const QString path = name.startsWith(u'=') ? base + u'/' + name.mid(1) : root + u'/' + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QCOMPARE(::link(QFile::encodeName(root + u'/' + file).constData(), QFile::encodeName(path).constData()), 0);
    }
    const QString prefix = WzHttpServer::prefixForPath(root);
    const quint16 port = m_server.serveItem(prefix, root, false, WzHttpServer::newToken());
    const RawResponse r = rawExchange(port, getRequest(m_server.itemPath(prefix).toLatin1() + file.toUtf8()));
    QCOMPARE(r.status, status);
    QCOMPARE(r.body == "the earlier tile", status == 200);
}

// rotavista-serve serves no home folder of any account the system knows, nor the root, nor one
// above them, and says what it takes when it is given nothing.
void TestServedGate::theServeProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // what it prints, on its error stream when it fails
    QTest::newRow("nothing") << QStringList() << 2 << "folder [page]";
    QTest::newRow("the root") << QStringList{QStringLiteral("/")} << 2 << "never served";
    // Every account's home that exists, as the password database lists them, and the folder it lies in.
    QProcess accounts;
    accounts.start(QStringLiteral("getent"), {QStringLiteral("passwd")});
    QVERIFY(accounts.waitForFinished(20000));
    QSet<QString> homes;
    for (const QByteArray &line : accounts.readAllStandardOutput().split('\n')) {
        const QString home = QString::fromLocal8Bit(line.split(':').value(5));
        if (home.startsWith(u'/') && QFileInfo(home).isDir() && home != QLatin1String("/")) {
            homes << QDir::cleanPath(home);
            homes << QFileInfo(QDir::cleanPath(home)).absolutePath();
        }
    }
    for (const QString &home : std::as_const(homes))
        QTest::addRow("%s", qPrintable(home)) << QStringList{home} << 2 << "never served";
}

void TestServedGate::theServeProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcess serve;
    serve.start(QStringLiteral(RTV_SERVE_PROGRAM), arguments);
    QVERIFY(serve.waitForFinished(20000));
    QCOMPARE(serve.exitCode(), exitCode);
    const QString error = QString::fromLocal8Bit(serve.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestServedGate)
#include "tst_servedgate.moc"
