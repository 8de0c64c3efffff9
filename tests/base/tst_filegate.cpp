#include "base/wzchosenfiles.h"
#include "base/wzfilegate.h"
#include "support/filesizelimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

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
    void choicesBelongToTheirDocument();
    void choicesLastInTheRecord();
    void choicesFollowTheDocumentsSaves();
    void recordReadStrictly_data();
    void recordReadStrictly();
    void recordWrittenWholeOrNotAtAll();
    void fileChosenToSave();
    void secondNamesLieOutside_data();
    void secondNamesLieOutside();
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
    WzChosenFiles choices = WzChosenFiles::ofDocument("the document that lets through");
    const WzFileGate gate({path(QStringLiteral("doc"))}, choices);
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    QCOMPARE(gate.openFile(secret).refusal(), Refusal::Outside);
    choices.remember(secret);
    QCOMPARE(gate.openFile(secret).read(), QByteArray("someone's secret"));
    QCOMPARE(gate.openFile(path(QStringLiteral("outside/other.txt"))).refusal(), Refusal::Outside);
    // Also when the document names it by a way of its own.
    QCOMPARE(gate.openFile(path(QStringLiteral("doc/link-out"))).read(), QByteArray("someone's secret"));

    const QString captures = path(QStringLiteral("outside/.captures"));
    QCOMPARE(gate.openFile(captures + QStringLiteral("/shot.jpg")).refusal(), Refusal::Outside);
    choices.remember(captures);
    QCOMPARE(gate.openFile(captures + QStringLiteral("/shot.jpg")).read(), QByteArray("shot"));
    QCOMPARE(gate.openFile(captures + QStringLiteral("/.thumbs/shot.jpg")).refusal(), Refusal::Hidden);
    QCOMPARE(gate.openFile(captures + QStringLiteral("/../other.txt")).refusal(), Refusal::Outside);
}

// A folder chosen for outputs is not one to read from, nor the other way round.
void TestFileGate::choicesAreKeptPerUse()
{
    const QString folder = path(QStringLiteral("uses"));
    QVERIFY(writeFile(folder + QStringLiteral("/file.txt"), "text"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("the document of two uses");
    choices.remember(folder, WzChosenFiles::Use::Write);
    QCOMPARE(WzFileGate({}, choices).openFile(folder + QStringLiteral("/file.txt")).refusal(), Refusal::Outside);
    const WzFileGate outputs({}, choices, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFolderForWriting(folder + QStringLiteral("/out")).refusal(), Refusal::None);

    const QString run = path(QStringLiteral("run"));
    choices.allowForThisRun(run, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFolderForWriting(run).refusal(), Refusal::None);
    QCOMPARE(WzFileGate({}, choices).openFolder(run).refusal(), Refusal::Outside);
}

// What the user chose for one document is no other document's: not one received later, not one
// that names the same file, not one that was never saved.
void TestFileGate::choicesBelongToTheirDocument()
{
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    const QString folder = path(QStringLiteral("outside"));
    WzChosenFiles mine = WzChosenFiles::ofDocument("the user's own project");
    mine.remember(secret);
    mine.remember(folder, WzChosenFiles::Use::Write);
    mine.allowForThisRun(path(QStringLiteral("doc")), WzChosenFiles::Use::Write);
    QCOMPARE(WzFileGate({}, mine).openFile(secret).read(), QByteArray("someone's secret"));
    for (const WzChosenFiles &other : {WzChosenFiles::ofDocument("a stranger's project"), WzChosenFiles()}) {
        QCOMPARE(WzFileGate({}, other).openFile(secret).refusal(), Refusal::Outside);
        QCOMPARE(WzFileGate({}, other, WzChosenFiles::Use::Write).checkFolderForWriting(folder).refusal(),
                 Refusal::Outside);
        QCOMPARE(WzFileGate({}, other, WzChosenFiles::Use::Write)
                     .checkFolderForWriting(path(QStringLiteral("doc")))
                     .refusal(),
                 Refusal::Outside);
    }
    // The same bytes are the same document, wherever the file was moved to.
    QCOMPARE(WzFileGate({}, WzChosenFiles::ofDocument("the user's own project")).openFile(secret).read(),
             QByteArray("someone's secret"));
}

// Choices made in the window are in the user's record, each once, with any name a file may
// have; what a run was allowed is not. They last: the document read again has them.
void TestFileGate::choicesLastInTheRecord()
{
    const QString odd = path(QStringLiteral("odd\nname %25.txt"));
    QVERIFY(writeFile(odd, "odd"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document of odd names");
    QVERIFY(choices.remember(odd));
    QVERIFY(choices.remember(odd));
    choices.allowForThisRun(path(QStringLiteral("outside")), WzChosenFiles::Use::Read);
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray lines = record.readAll();
    const QByteArray encoded = QFile::encodeName(QFileInfo(odd).canonicalFilePath()).toPercentEncoding("/");
    QCOMPARE(lines.count(" " + encoded + '\n'), 1);
    const QByteArray identity = QCryptographicHash::hash("a document of odd names", QCryptographicHash::Sha256).toHex();
    QVERIFY(!lines.contains(
        identity + ' '
        + QFile::encodeName(QFileInfo(path(QStringLiteral("outside"))).canonicalFilePath()).toPercentEncoding("/")
        + '\n'));
    QCOMPARE(QFileInfo(record).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const WzChosenFiles again = WzChosenFiles::ofDocument("a document of odd names");
    QCOMPARE(WzFileGate({}, again).openFile(odd).read(), QByteArray("odd"));
    QVERIFY(!again.contains(path(QStringLiteral("outside"))));
}

// A save takes the document's choices to what it holds now; a save under another name leaves
// the former file its own; bytes written by anyone else have none.
void TestFileGate::choicesFollowTheDocumentsSaves()
{
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    WzChosenFiles unsaved;
    unsaved.remember(secret);
    unsaved.documentWritten("first save", true);
    QVERIFY(WzChosenFiles::ofDocument("first save").contains(secret));
    unsaved.documentWritten("second save", true);
    QVERIFY(WzChosenFiles::ofDocument("second save").contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("first save").contains(secret));
    unsaved.documentWritten("saved as", false);
    QVERIFY(WzChosenFiles::ofDocument("saved as").contains(secret));
    QVERIFY(WzChosenFiles::ofDocument("second save").contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("second save, changed by someone").contains(secret));
}

void TestFileGate::recordReadStrictly_data()
{
    QTest::addColumn<QByteArray>("cut");
    QTest::addColumn<bool>("kept");
    // "@" stands for the line of the choice, without its line break.
    QTest::newRow("whole") << QByteArray("@\n") << true;
    QTest::newRow("its line break lost") << QByteArray("@") << false;
    QTest::newRow("cut in its path") << QByteArray("@-") << false;
    QTest::newRow("cut in its identity") << QByteArray("@=") << false;
    QTest::newRow("no use") << QByteArray("x@\n") << false;
    QTest::newRow("a record of every document") << QByteArray("#") << false;
}

// The record is read as written, whole lines only: a line cut short (a full disk, a hand) names
// no shorter path, and a record of another form (one list for every document) is none.
void TestFileGate::recordReadStrictly()
{
    QFETCH(QByteArray, cut);
    QFETCH(bool, kept);
    const QString chosen = path(QStringLiteral("outside/.captures/shot.jpg"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document whose record is cut");
    QVERIFY(choices.remember(chosen));
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    QByteArray text = record.readAll();
    record.close();
    const qsizetype end = text.lastIndexOf('\n', text.size() - 2) + 1;
    const QByteArray line = text.mid(end, text.size() - end - 1);
    QVERIFY(line.endsWith(QFile::encodeName(chosen).toPercentEncoding("/")));
    text.truncate(end);
    if (cut == "#") {
        text = "r " + QFile::encodeName(chosen).toPercentEncoding("/") + '\n';
    } else if (cut.contains('-')) {
        // What a path cut before its last names would say: the folder above it.
        text += line.left(line.size() - qsizetype(std::strlen("/shot.jpg")));
    } else if (cut.contains('=')) {
        text += line.left(10);
    } else {
        text += QByteArray(cut).replace("@", line);
    }
    QVERIFY(writeFile(WzChosenFiles::recordPath(), text));
    const WzFileGate gate({}, WzChosenFiles::ofDocument("a document whose record is cut"));
    QCOMPARE(gate.openFile(chosen).refusal(), kept ? Refusal::None : Refusal::Outside);
    QCOMPARE(gate.openFile(path(QStringLiteral("outside/secret.txt"))).refusal(), Refusal::Outside);
}

// A record that cannot be written (a full disk) stays as it was, whole: the choice lasts this run.
void TestFileGate::recordWrittenWholeOrNotAtAll()
{
    WzChosenFiles earlier = WzChosenFiles::ofDocument("a document chosen for before the disk filled");
    QVERIFY(earlier.remember(path(QStringLiteral("outside/other.txt"))));
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray before = record.readAll();
    record.close();
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document chosen for on a full disk");
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    {
        const FileSizeLimit full(rlim_t(before.size() + 8));
        QVERIFY(full.active());
        QVERIFY(!choices.remember(secret));
    }
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), before);
    QVERIFY(choices.contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("a document chosen for on a full disk").contains(secret));
    QVERIFY(WzChosenFiles::ofDocument("a document chosen for before the disk filled")
                .contains(path(QStringLiteral("outside/other.txt"))));
}

// A file the user chose to save (a package) may be written where it lies, nothing beside it.
void TestFileGate::fileChosenToSave()
{
    WzChosenFiles choices = WzChosenFiles::ofDocument("a project whose package goes elsewhere");
    const QString package = path(QStringLiteral("outside/site.wzpkg"));
    choices.remember(package, WzChosenFiles::Use::Write);
    const WzFileGate outputs({path(QStringLiteral("doc"))}, choices, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFileForWriting(package).refusal(), Refusal::None);
    QCOMPARE(outputs.checkFileForWriting(path(QStringLiteral("outside/notes.txt"))).refusal(), Refusal::Outside);
    QCOMPARE(outputs.checkFolderForWriting(path(QStringLiteral("outside"))).refusal(), Refusal::Outside);
}

void TestFileGate::secondNamesLieOutside_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("in the document's folder") << "@/doc/key.txt" << QString() << Refusal::Outside;
    QTest::newRow("in a folder the user chose") << "@/picked/key.txt"
                                                << "@/picked" << Refusal::Outside;
    QTest::newRow("through a link inside") << "@/doc/link-to-key" << QString() << Refusal::Outside;
    QTest::newRow("chosen itself") << "@/picked/key.txt"
                                   << "@/picked/key.txt" << Refusal::None;
}

// A file of more than one name (a hard link, as unpacking a received archive makes them) may be
// anyone's: it counts as lying outside, unless the user chose that very file.
void TestFileGate::secondNamesLieOutside()
{
    QFETCH(QString, named);
    QFETCH(QString, chosen);
    QFETCH(Refusal, refusal);
    const QString key = path(QStringLiteral("home/.ssh/id_rsa"));
    if (!QFileInfo::exists(key)) {
        QVERIFY(writeFile(key, "private key"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("picked"))));
        QCOMPARE(::link(QFile::encodeName(key).constData(),
                        QFile::encodeName(path(QStringLiteral("doc/key.txt"))).constData()),
                 0);
        QCOMPARE(::link(QFile::encodeName(key).constData(),
                        QFile::encodeName(path(QStringLiteral("picked/key.txt"))).constData()),
                 0);
        QVERIFY(makeLink(QStringLiteral("key.txt"), path(QStringLiteral("doc/link-to-key"))));
    }
    WzChosenFiles choices;
    if (!chosen.isEmpty())
        choices.remember(chosen.replace(u'@', m_dir.path()));
    WzGatedFile file = WzFileGate({path(QStringLiteral("doc"))}, choices).openFile(named.replace(u'@', m_dir.path()));
    QCOMPARE(file.refusal(), refusal);
    QCOMPARE(file.read(), refusal == Refusal::None ? QByteArray("private key") : QByteArray());
    if (refusal != Refusal::None)
        QVERIFY2(file.reason().contains(QStringLiteral("more than one name")), qPrintable(file.reason()));
    // Who made the document chose every file of it: a second name is no reason to refuse.
    QCOMPARE(WzFileGate::unconfined().openFile(named).read(), QByteArray("private key"));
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
