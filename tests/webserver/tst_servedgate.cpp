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
#include <QRandomGenerator>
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

QTEST_GUILESS_MAIN(TestServedGate)
#include "tst_servedgate.moc"
