#include "base/wzchosenfiles.h"
#include "base/wzfilegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Refusal = WzGatedFile::Refusal;
Q_DECLARE_METATYPE(WzGatedFile::Refusal)

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makeSocket(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (descriptor < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

} // namespace

class TestFileGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsOnlyBeneathItsFolders_data();
    void readsOnlyBeneathItsFolders();
    void foldersAsked_data();
    void foldersAsked();
    void readsWhatItChecked();
    void folderReachedThroughALink();
    void choicesLetThrough();
    void choicesAreKeptPerUse();
    void choicesLastInTheRecord();
    void outputFolders_data();
    void outputFolders();
    void unconfinedRefusesOnlyWhatNeverEnds();
    void builtInResourcesAreOpen();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    WzFileGate documentGate() const { return WzFileGate({path(QStringLiteral("doc"))}); }

    QTemporaryDir m_dir;
};

void TestFileGate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(path(QStringLiteral("doc/a.txt")), "inside"));
    QVERIFY(writeFile(path(QStringLiteral("doc/sub/b.txt")), "below"));
    QVERIFY(writeFile(path(QStringLiteral("doc/.private/secret.txt")), "hidden secret"));
    QVERIFY(writeFile(path(QStringLiteral("doc/.hidden.txt")), "hidden"));
    QVERIFY(writeFile(path(QStringLiteral("outside/secret.txt")), "someone's secret"));
    QVERIFY(writeFile(path(QStringLiteral("outside/other.txt")), "another secret"));
    QVERIFY(writeFile(path(QStringLiteral("outside/.captures/shot.jpg")), "shot"));
    QVERIFY(writeFile(path(QStringLiteral("outside/.captures/.thumbs/shot.jpg")), "thumbnail"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("doc/folder"))));
    QVERIFY(makeLink(QStringLiteral("sub/b.txt"), path(QStringLiteral("doc/link-in"))));
    QVERIFY(makeLink(QStringLiteral("../outside/secret.txt"), path(QStringLiteral("doc/link-out"))));
    QVERIFY(makeLink(path(QStringLiteral("outside/secret.txt")), path(QStringLiteral("doc/link-absolute"))));
    QVERIFY(makeLink(path(QStringLiteral("doc/a.txt")), path(QStringLiteral("doc/link-absolute-inside"))));
    QVERIFY(makeLink(QStringLiteral(".private/secret.txt"), path(QStringLiteral("doc/link-hidden"))));
    QVERIFY(makeLink(QStringLiteral("../outside"), path(QStringLiteral("doc/folder-out"))));
    QVERIFY(makeLink(QStringLiteral("/dev/zero"), path(QStringLiteral("doc/device"))));
    QVERIFY(makeLink(QStringLiteral("loop"), path(QStringLiteral("doc/loop"))));
    QVERIFY(makeLink(path(QStringLiteral("doc")), path(QStringLiteral("doclink"))));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("doc/pipe"))).constData(), 0600), 0);
    QVERIFY(makeSocket(path(QStringLiteral("doc/socket"))));
}

void TestFileGate::readsOnlyBeneathItsFolders_data()
{
    QTest::addColumn<QString>("named"); // "@" stands for the test's folder
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("inside") << "@/doc/a.txt" << Refusal::None << QByteArray("inside");
    QTest::newRow("relative to the folder") << "sub/b.txt" << Refusal::None << QByteArray("below");
    QTest::newRow("link inside") << "@/doc/link-in" << Refusal::None << QByteArray("below");
    QTest::newRow("down and up again") << "@/doc/sub/../a.txt" << Refusal::None << QByteArray("inside");
    QTest::newRow("up and out") << "@/doc/../outside/secret.txt" << Refusal::Outside << QByteArray();
    QTest::newRow("relative up and out") << "../outside/secret.txt" << Refusal::Outside << QByteArray();
    QTest::newRow("absolute elsewhere") << "@/outside/secret.txt" << Refusal::Outside << QByteArray();
    QTest::newRow("system file") << "/etc/passwd" << Refusal::Outside << QByteArray();
    QTest::newRow("link out") << "@/doc/link-out" << Refusal::Outside << QByteArray();
    QTest::newRow("absolute link out") << "@/doc/link-absolute" << Refusal::Outside << QByteArray();
    // Taken where the link leads, which is inside.
    QTest::newRow("absolute link back in") << "@/doc/link-absolute-inside" << Refusal::None << QByteArray("inside");
    QTest::newRow("through a linked folder out") << "@/doc/folder-out/secret.txt" << Refusal::Outside << QByteArray();
    QTest::newRow("link to a device") << "@/doc/device" << Refusal::Outside << QByteArray();
    QTest::newRow("hidden folder") << "@/doc/.private/secret.txt" << Refusal::Hidden << QByteArray();
    QTest::newRow("hidden file") << "@/doc/.hidden.txt" << Refusal::Hidden << QByteArray();
    // What is read is no hidden file.
    QTest::newRow("hidden on the way back") << "@/doc/.private/../a.txt" << Refusal::None << QByteArray("inside");
    QTest::newRow("link to a hidden file") << "@/doc/link-hidden" << Refusal::Hidden << QByteArray();
    QTest::newRow("pipe") << "@/doc/pipe" << Refusal::NotRegular << QByteArray();
    QTest::newRow("socket") << "@/doc/socket" << Refusal::NotRegular << QByteArray();
    QTest::newRow("folder") << "@/doc/folder" << Refusal::NotRegular << QByteArray();
    QTest::newRow("missing") << "@/doc/missing.txt" << Refusal::Missing << QByteArray();
    QTest::newRow("link round in a circle") << "@/doc/loop" << Refusal::Failed << QByteArray();
}

// Each way out of the folder, round its rules or to what never ends, is refused, without waiting.
void TestFileGate::readsOnlyBeneathItsFolders()
{
    QFETCH(QString, named);
    QFETCH(Refusal, refusal);
    QFETCH(QByteArray, content);
    WzGatedFile file = documentGate().openFile(named.replace(u'@', m_dir.path()));
    QCOMPARE(file.refusal(), refusal);
    QCOMPARE(file.isOpen(), refusal == Refusal::None);
    QCOMPARE(file.reason().isEmpty(), refusal == Refusal::None);
    QCOMPARE(file.read(), content);
}

void TestFileGate::foldersAsked_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("the folder itself") << "@/doc" << Refusal::None;
    QTest::newRow("below") << "@/doc/sub" << Refusal::None;
    QTest::newRow("a file") << "@/doc/a.txt" << Refusal::NotRegular;
    QTest::newRow("linked out") << "@/doc/folder-out" << Refusal::Outside;
    QTest::newRow("hidden") << "@/doc/.private" << Refusal::Hidden;
    QTest::newRow("above") << "@" << Refusal::Outside;
}

void TestFileGate::foldersAsked()
{
    QFETCH(QString, named);
    QFETCH(Refusal, refusal);
    WzGatedFile folder = documentGate().openFolder(named.replace(u'@', m_dir.path()));
    QCOMPARE(folder.refusal(), refusal);
    if (refusal == Refusal::None)
        QVERIFY(folder.isFolder());
}

// What is read is the file that was checked: a pipe that takes its place afterwards is never
// opened, and nothing waits for it.
void TestFileGate::readsWhatItChecked()
{
    const QString swapped = path(QStringLiteral("doc/swapped.txt"));
    QVERIFY(writeFile(swapped, "checked"));
    WzGatedFile file = documentGate().openFile(swapped);
    QVERIFY(file.isOpen());
    QVERIFY(QFile::remove(swapped));
    QCOMPARE(::mkfifo(QFile::encodeName(swapped).constData(), 0600), 0);
    const std::unique_ptr<QFile> device = file.takeDevice();
    QVERIFY(device);
    QCOMPARE(device->readAll(), QByteArray("checked"));
    QCOMPARE(documentGate().openFile(swapped).refusal(), Refusal::NotRegular);
}

// A document opened through a link to its folder reads its files by either name.
void TestFileGate::folderReachedThroughALink()
{
    const WzFileGate gate({path(QStringLiteral("doclink"))});
    QCOMPARE(gate.openFile(path(QStringLiteral("doclink/a.txt"))).read(), QByteArray("inside"));
    QCOMPARE(gate.openFile(path(QStringLiteral("doc/sub/b.txt"))).read(), QByteArray("below"));
    QCOMPARE(gate.openFile(path(QStringLiteral("doclink/.private/secret.txt"))).refusal(), Refusal::Hidden);
    QCOMPARE(gate.openFile(path(QStringLiteral("doclink/../outside/secret.txt"))).refusal(), Refusal::Outside);
}

// A chosen file is read wherever it lies, nothing beside it is; a chosen folder is read like
// one of the gate's own, hidden names below it refused.
void TestFileGate::choicesLetThrough()
{
    const WzFileGate gate = documentGate();
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    QCOMPARE(gate.openFile(secret).refusal(), Refusal::Outside);
    WzChosenFiles::remember(secret);
    QCOMPARE(gate.openFile(secret).read(), QByteArray("someone's secret"));
    QCOMPARE(gate.openFile(path(QStringLiteral("outside/other.txt"))).refusal(), Refusal::Outside);
    // Also when the document names it by a way of its own.
    QCOMPARE(gate.openFile(path(QStringLiteral("doc/link-out"))).read(), QByteArray("someone's secret"));

    const QString captures = path(QStringLiteral("outside/.captures"));
    QCOMPARE(gate.openFile(captures + QStringLiteral("/shot.jpg")).refusal(), Refusal::Outside);
    WzChosenFiles::remember(captures);
    QCOMPARE(gate.openFile(captures + QStringLiteral("/shot.jpg")).read(), QByteArray("shot"));
    QCOMPARE(gate.openFile(captures + QStringLiteral("/.thumbs/shot.jpg")).refusal(), Refusal::Hidden);
    QCOMPARE(gate.openFile(captures + QStringLiteral("/../other.txt")).refusal(), Refusal::Outside);
}

// A folder chosen for outputs is not one to read from, nor the other way round.
void TestFileGate::choicesAreKeptPerUse()
{
    const QString folder = path(QStringLiteral("uses"));
    QVERIFY(writeFile(folder + QStringLiteral("/file.txt"), "text"));
    WzChosenFiles::remember(folder, WzChosenFiles::Use::Write);
    QCOMPARE(WzFileGate().openFile(folder + QStringLiteral("/file.txt")).refusal(), Refusal::Outside);
    const WzFileGate outputs({}, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFolderForWriting(folder + QStringLiteral("/out")).refusal(), Refusal::None);

    const QString run = path(QStringLiteral("run"));
    WzChosenFiles::allowForThisRun(run, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFolderForWriting(run).refusal(), Refusal::None);
    QCOMPARE(WzFileGate().openFolder(run).refusal(), Refusal::Outside);
}

// Choices made in the window are in the user's record, each once, with any name a file may
// have; what a run was allowed is not.
void TestFileGate::choicesLastInTheRecord()
{
    const QString odd = path(QStringLiteral("odd\nname %25.txt"));
    QVERIFY(writeFile(odd, "odd"));
    WzChosenFiles::remember(odd);
    WzChosenFiles::remember(odd);
    WzChosenFiles::allowForThisRun(path(QStringLiteral("outside")), WzChosenFiles::Use::Read);
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray lines = record.readAll();
    const QByteArray line = "r " + QFileInfo(odd).canonicalFilePath().toUtf8().toPercentEncoding("/") + '\n';
    QCOMPARE(lines.count(line), 1);
    QVERIFY(!lines.contains(QFileInfo(path(QStringLiteral("outside"))).canonicalFilePath().toUtf8() + '\n'));
    QCOMPARE(QFileInfo(record).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(WzFileGate().openFile(odd).read(), QByteArray("odd"));
}

void TestFileGate::outputFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("in the document's folder") << "@/doc/output" << Refusal::None;
    QTest::newRow("folders to make") << "@/doc/output/a/b" << Refusal::None;
    QTest::newRow("the document's folder") << "@/doc" << Refusal::None;
    QTest::newRow("above it") << "@/doc/../outside" << Refusal::Outside;
    QTest::newRow("up from a folder to make") << "@/doc/new/../../outside" << Refusal::Outside;
    QTest::newRow("elsewhere") << "@/outside/output" << Refusal::Outside;
    QTest::newRow("a home's autostart") << "@/doc/../home/.config/autostart" << Refusal::Outside;
    QTest::newRow("hidden inside") << "@/doc/.config/autostart" << Refusal::Hidden;
    QTest::newRow("through a linked folder") << "@/doc/folder-out/output" << Refusal::Outside;
    QTest::newRow("a file in the way") << "@/doc/a.txt/output" << Refusal::NotRegular;
}

// Where an output may go: beneath the document's folder, by no way that leaves it or hides.
void TestFileGate::outputFolders()
{
    QFETCH(QString, folder);
    QFETCH(Refusal, refusal);
    const WzFileGate gate({path(QStringLiteral("doc"))}, WzChosenFiles::Use::Write);
    QCOMPARE(gate.checkFolderForWriting(folder.replace(u'@', m_dir.path())).refusal(), refusal);
}

// What the user made in this session may name any file, but never one that has no end.
void TestFileGate::unconfinedRefusesOnlyWhatNeverEnds()
{
    const WzFileGate gate = WzFileGate::unconfined();
    QCOMPARE(gate.openFile(path(QStringLiteral("outside/other.txt"))).read(), QByteArray("another secret"));
    QCOMPARE(gate.openFile(path(QStringLiteral("doc/pipe"))).refusal(), Refusal::NotRegular);
    QCOMPARE(gate.openFile(QStringLiteral("/dev/zero")).refusal(), Refusal::NotRegular);
    QCOMPARE(gate.checkFolderForWriting(path(QStringLiteral("anywhere/new"))).refusal(), Refusal::None);
}

// The program's built-in files are no document's to change: every gate reads them.
void TestFileGate::builtInResourcesAreOpen()
{
    WzGatedFile builtIn = WzFileGate().openFile(QStringLiteral(":/synctest/component.txt"));
    QVERIFY(builtIn.isOpen());
    const std::unique_ptr<QFile> device = builtIn.takeDevice();
    QVERIFY(device && !device->readAll().isEmpty());
    QCOMPARE(WzFileGate().openFile(QStringLiteral(":/synctest/missing.txt")).refusal(), Refusal::Missing);
}

QTEST_GUILESS_MAIN(TestFileGate)
#include "tst_filegate.moc"
