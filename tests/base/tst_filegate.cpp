#include "base/wzchosenfiles.h"
#include "base/wzfilegate.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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
    void documentsAreTheirPlaceAndBytes_data();
    void documentsAreTheirPlaceAndBytes();
    void choicesFollowTheDocumentsSaves();
    void instancesKeepEachOthersChoices();
    void batchRunsRecordNothing();
    void toldFoldersBelongToTheirDocument();
    void documentsKeepEachOthersChoices_data();
    void documentsKeepEachOthersChoices();
    void recordReadStrictly_data();
    void recordReadStrictly();
    void recordWrittenWholeOrNotAtAll();
    void fileChosenToSave();
    void secondNamesLieOutside_data();
    void secondNamesLieOutside();
    void choiceWidensWhereNotWhat_data();
    void choiceWidensWhereNotWhat();
    void recordThatIsALinkIsRefused();
    void outputFolders_data();
    void outputFolders();
    void unconfinedRefusesOnlyWhatNeverEnds();
    void builtInResourcesAreOpen();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    WzFileGate documentGate() const { return WzFileGate({path(QStringLiteral("doc"))}); }
    // Where the test's documents lie.
    QString place(const QString &name = QStringLiteral("one.rtvx")) const
    {
        return path(QStringLiteral("projects/") + name);
    }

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
    WzChosenFiles choices = WzChosenFiles::ofDocument("the document that lets through", place());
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
    WzChosenFiles choices = WzChosenFiles::ofDocument("the document of two uses", place());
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
    WzChosenFiles mine = WzChosenFiles::ofDocument("the user's own project", place());
    mine.remember(secret);
    mine.remember(folder, WzChosenFiles::Use::Write);
    mine.allowForThisRun(path(QStringLiteral("doc")), WzChosenFiles::Use::Write);
    QCOMPARE(WzFileGate({}, mine).openFile(secret).read(), QByteArray("someone's secret"));
    for (const WzChosenFiles &other : {WzChosenFiles::ofDocument("a stranger's project", place()), WzChosenFiles()}) {
        QCOMPARE(WzFileGate({}, other).openFile(secret).refusal(), Refusal::Outside);
        QCOMPARE(WzFileGate({}, other, WzChosenFiles::Use::Write).checkFolderForWriting(folder).refusal(),
                 Refusal::Outside);
        QCOMPARE(WzFileGate({}, other, WzChosenFiles::Use::Write)
                     .checkFolderForWriting(path(QStringLiteral("doc")))
                     .refusal(),
                 Refusal::Outside);
    }
    // The same bytes at the same place are the same document; elsewhere (a copy, the file moved)
    // they are another.
    QCOMPARE(WzFileGate({}, WzChosenFiles::ofDocument("the user's own project", place())).openFile(secret).read(),
             QByteArray("someone's secret"));
    QCOMPARE(WzFileGate({}, WzChosenFiles::ofDocument("the user's own project", place(QStringLiteral("copy.rtvx"))))
                 .openFile(secret)
                 .refusal(),
             Refusal::Outside);
}

void TestFileGate::documentsAreTheirPlaceAndBytes_data()
{
    QTest::addColumn<QString>("file"); // "@" stands for the test's folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("chosen");

    QTest::newRow("the document") << "@/projects/place.rtvx" << QByteArray("placed") << true;
    QTest::newRow("by a linked folder") << "@/projects-link/place.rtvx" << QByteArray("placed") << true;
    QTest::newRow("a copy elsewhere") << "@/elsewhere/place.rtvx" << QByteArray("placed") << false;
    QTest::newRow("a copy beside it") << "@/projects/place copy.rtvx" << QByteArray("placed") << false;
    QTest::newRow("another at its path") << "@/projects/place.rtvx" << QByteArray("another") << false;
    QTest::newRow("a second name of it") << "@/projects/place-second.rtvx" << QByteArray("placed") << false;
}

// A choice belongs to the document at its place: the file's path with its links resolved, and
// the bytes read from it.
void TestFileGate::documentsAreTheirPlaceAndBytes()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, chosen);
    const QString document = path(QStringLiteral("projects/place.rtvx"));
    if (!QFileInfo::exists(document)) {
        QVERIFY(writeFile(document, "placed"));
        QVERIFY(makeLink(path(QStringLiteral("projects")), path(QStringLiteral("projects-link"))));
        QCOMPARE(::link(QFile::encodeName(document).constData(),
                        QFile::encodeName(path(QStringLiteral("projects/place-second.rtvx"))).constData()),
                 0);
    }
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    QVERIFY(WzChosenFiles::ofDocument("placed", document).remember(secret));
    const WzChosenFiles choices = WzChosenFiles::ofDocument(bytes, file.replace(u'@', m_dir.path()));
    QCOMPARE(choices.contains(secret), chosen);
    QCOMPARE(WzFileGate({}, choices).openFile(secret).isOpen(), chosen);
}

// Choices made in the window are in the user's record, each once, with any name a file may
// have; what a run was allowed is not. They last: the document read again has them.
void TestFileGate::choicesLastInTheRecord()
{
    const QString odd = path(QStringLiteral("odd\nname %25.txt"));
    QVERIFY(writeFile(odd, "odd"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document of odd names", place());
    QVERIFY(choices.remember(odd));
    QVERIFY(choices.remember(odd));
    choices.allowForThisRun(path(QStringLiteral("outside")), WzChosenFiles::Use::Read);
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray lines = record.readAll();
    const QByteArray encoded = QFile::encodeName(QFileInfo(odd).canonicalFilePath()).toPercentEncoding("/");
    QCOMPARE(lines.count(" " + encoded + '\n'), 1);
    QCOMPARE(QFileInfo(record).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const WzChosenFiles again = WzChosenFiles::ofDocument("a document of odd names", place());
    QCOMPARE(WzFileGate({}, again).openFile(odd).read(), QByteArray("odd"));
    QVERIFY(!again.contains(path(QStringLiteral("outside"))));
}

// A save takes the document's choices to what it holds now; a save under another name takes them
// to the new place and leaves the former file its own; bytes written by anyone else have none.
void TestFileGate::choicesFollowTheDocumentsSaves()
{
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    WzChosenFiles unsaved;
    QVERIFY(unsaved.remember(secret));
    QVERIFY(unsaved.documentWritten("first save", place(), true));
    QVERIFY(WzChosenFiles::ofDocument("first save", place()).contains(secret));
    QVERIFY(unsaved.documentWritten("second save", place(), true));
    QVERIFY(WzChosenFiles::ofDocument("second save", place()).contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("first save", place()).contains(secret));
    QVERIFY(unsaved.documentWritten("saved as", place(QStringLiteral("saved-as.rtvx")), false));
    QVERIFY(WzChosenFiles::ofDocument("saved as", place(QStringLiteral("saved-as.rtvx"))).contains(secret));
    QVERIFY(WzChosenFiles::ofDocument("second save", place()).contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("saved as", place()).contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("second save, changed by someone", place()).contains(secret));
}

// Two windows of one document: a save of one keeps what the other chose meanwhile.
void TestFileGate::instancesKeepEachOthersChoices()
{
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    const QString other = path(QStringLiteral("outside/other.txt"));
    WzChosenFiles first = WzChosenFiles::ofDocument("one project in two windows", place());
    WzChosenFiles second = WzChosenFiles::ofDocument("one project in two windows", place());
    QVERIFY(first.remember(secret));
    QVERIFY(second.remember(other));
    QVERIFY(first.documentWritten("one project, saved by the first", place(), true));
    const WzChosenFiles saved = WzChosenFiles::ofDocument("one project, saved by the first", place());
    QVERIFY(saved.contains(secret));
    QVERIFY(saved.contains(other));
    QVERIFY(first.contains(other));
}

// A run without the user (batch mode) chooses nothing: what it lets through lasts that run. What
// it told the user is no choice, and is kept.
void TestFileGate::batchRunsRecordNothing()
{
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a project a batch run exports", place());
    WzChosenFiles::setRecording(false);
    QVERIFY(choices.remember(secret));
    QVERIFY(choices.remember(path(QStringLiteral("outside")), WzChosenFiles::Use::Write));
    QVERIFY(choices.rememberTold({path(QStringLiteral("outside"))}));
    WzChosenFiles::setRecording(true);
    QVERIFY(choices.contains(secret));
    const WzChosenFiles again = WzChosenFiles::ofDocument("a project a batch run exports", place());
    QVERIFY(!again.contains(secret));
    QVERIFY(!again.contains(path(QStringLiteral("outside")), WzChosenFiles::Use::Write));
    QCOMPARE(again.toldFolders().size(), 1);
}

// The photograph folders the user was told of are the document's, as its choices are: not
// another document's at the same path.
void TestFileGate::toldFoldersBelongToTheirDocument()
{
    const QString folder = path(QStringLiteral("outside"));
    QVERIFY(WzChosenFiles::ofDocument("a project told of its photographs", place()).rememberTold({folder}));
    QCOMPARE(WzChosenFiles::ofDocument("a project told of its photographs", place()).toldFolders(),
             QStringList{QFileInfo(folder).canonicalFilePath()});
    QVERIFY(WzChosenFiles::ofDocument("another project at the same path", place()).toldFolders().isEmpty());
    QVERIFY(WzChosenFiles::ofDocument("a project told of its photographs", place(QStringLiteral("copy.rtvx")))
                .toldFolders()
                .isEmpty());
}

void TestFileGate::documentsKeepEachOthersChoices_data()
{
    QTest::addColumn<int>("others");   // lines of other documents already in the record
    QTest::addColumn<int>("folders");  // photograph folders a received project was told of
    QTest::addColumn<bool>("keptAll"); // whether the record keeps what the received one adds
    QTest::newRow("2,000 folders, the record nearly full") << 48500 << 2000 << true;
    QTest::newRow("2,000 folders, the record full") << 49500 << 2000 << false;
    QTest::newRow("60,000 folders") << 0 << 60000 << true;
    QTest::newRow("within the bound") << 0 << 20 << true;
}

// What one document adds to the record, a received project's folders it was told of among them,
// never pushes out what the user chose for another; each document keeps at most its bound of
// each kind, its own newest, and the user is told when it is reached; a full record keeps what
// it holds, and what came lasts for the run.
void TestFileGate::documentsKeepEachOthersChoices()
{
    QFETCH(int, others);
    QFETCH(int, folders);
    QFETCH(bool, keptAll);
    QFile::remove(WzChosenFiles::recordPath());
    QStringList told;
    WzChosenFiles::setFailureReport([&told](const QString &text) { told << text; });
    const auto reportAgain = qScopeGuard([] { WzChosenFiles::setFailureReport({}); });

    const QString site = path(QStringLiteral("outside/site"));
    QVERIFY(WzChosenFiles::ofDocument("the user's own project", place(QStringLiteral("mine.rtvx")))
                .remember(site, WzChosenFiles::Use::Write));
    // Other documents' choices, written after it as the record writes them.
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::Append));
    for (int line = 0; line < others; ++line) {
        const QByteArray identity = QByteArray::number(line / 900, 16).rightJustified(64, '0');
        record.write("r " + identity + " /photos/other/" + QByteArray::number(line) + '\n');
    }
    record.close();

    const QString received = place(QStringLiteral("received.rtvx"));
    QStringList photographFolders;
    for (int folder = 0; folder < folders; ++folder)
        photographFolders << path(QStringLiteral("received/photos%1").arg(folder));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a received project", received);
    QCOMPARE(choices.rememberTold(photographFolders), keptAll);
    // For this run, all of them.
    QCOMPARE(choices.toldFolders().size(), folders);

    QVERIFY(WzChosenFiles::ofDocument("the user's own project", place(QStringLiteral("mine.rtvx")))
                .contains(site, WzChosenFiles::Use::Write));
    const QStringList kept = WzChosenFiles::ofDocument("a received project", received).toldFolders();
    QCOMPARE(kept.size(), keptAll ? std::min(folders, WzChosenFiles::maxPerDocument) : 0);
    if (keptAll && folders > WzChosenFiles::maxPerDocument)
        QVERIFY(kept.contains(photographFolders.last()));
    const bool bound = keptAll && folders > WzChosenFiles::maxPerDocument;
    QCOMPARE(told.size(), bound || !keptAll ? 1 : 0);
    if (bound)
        QVERIFY2(told.first().contains(received) && told.first().contains(QStringLiteral("1000")),
                 qPrintable(told.first()));
    QVERIFY(QFileInfo(WzChosenFiles::recordPath()).size() < 8 << 20);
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
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document whose record is cut", place());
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
    const WzFileGate gate({}, WzChosenFiles::ofDocument("a document whose record is cut", place()));
    QCOMPARE(gate.openFile(chosen).refusal(), kept ? Refusal::None : Refusal::Outside);
    QCOMPARE(gate.openFile(path(QStringLiteral("outside/secret.txt"))).refusal(), Refusal::Outside);
}

// A record that cannot be written (a full disk) stays as it was, whole: the choice lasts this run.
void TestFileGate::recordWrittenWholeOrNotAtAll()
{
    WzChosenFiles earlier = WzChosenFiles::ofDocument("a document chosen for before the disk filled", place());
    QVERIFY(earlier.remember(path(QStringLiteral("outside/other.txt"))));
    QFile record(WzChosenFiles::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray before = record.readAll();
    record.close();
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document chosen for on a full disk", place());
    const QString secret = path(QStringLiteral("outside/secret.txt"));
    {
        const FileSizeLimit full(rlim_t(before.size() + 8));
        QVERIFY(full.active());
        QVERIFY(!choices.remember(secret));
    }
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), before);
    QVERIFY(choices.contains(secret));
    QVERIFY(!WzChosenFiles::ofDocument("a document chosen for on a full disk", place()).contains(secret));
    QVERIFY(WzChosenFiles::ofDocument("a document chosen for before the disk filled", place())
                .contains(path(QStringLiteral("outside/other.txt"))));
}

// A file the user chose to save (a package) may be written where it lies, nothing beside it.
void TestFileGate::fileChosenToSave()
{
    WzChosenFiles choices = WzChosenFiles::ofDocument("a project whose package goes elsewhere", place());
    const QString package = path(QStringLiteral("outside/site.wzpkg"));
    choices.remember(package, WzChosenFiles::Use::Write);
    const WzFileGate outputs({path(QStringLiteral("doc"))}, choices, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFileForWriting(package).refusal(), Refusal::None);
    QCOMPARE(outputs.checkFileForWriting(path(QStringLiteral("outside/notes.txt"))).refusal(), Refusal::Outside);
    QCOMPARE(outputs.checkFolderForWriting(path(QStringLiteral("outside"))).refusal(), Refusal::Outside);
    // Nor a hidden name, nor a link in its place.
    const QString hidden = path(QStringLiteral("outside/.profile"));
    choices.remember(hidden, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFileForWriting(hidden).refusal(), Refusal::Hidden);
    const QString linked = path(QStringLiteral("outside/page.html"));
    choices.remember(linked, WzChosenFiles::Use::Write);
    QCOMPARE(outputs.checkFileForWriting(linked).refusal(), Refusal::None);
    QVERIFY(makeLink(QStringLiteral("other.txt"), linked));
    QCOMPARE(outputs.checkFileForWriting(linked).refusal(), Refusal::Outside);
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
                                   << "@/picked/key.txt" << Refusal::Outside;
}

// A file of more than one name (a hard link, as unpacking a received archive makes them) may be
// anyone's: it counts as lying outside, chosen or not (it may have become one since).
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
    QCOMPARE(file.read(), QByteArray());
    QVERIFY2(file.reason().contains(QStringLiteral("more than one name")), qPrintable(file.reason()));
    // Who made the document chose every file of it: a second name is no reason to refuse.
    QCOMPARE(WzFileGate::unconfined().openFile(named).read(), QByteArray("private key"));
}

void TestFileGate::choiceWidensWhereNotWhat_data()
{
    QTest::addColumn<QString>("chosen"); // "@" stands for the test's folder, relative to it
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("change"); // what happens to the chosen file after it was chosen
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("as chosen") << "rules/a.txt"
                               << "rules/a.txt" << QString() << Refusal::None;
    QTest::newRow("a hidden name") << "rules/.a.txt"
                                   << "rules/.a.txt" << QString() << Refusal::Hidden;
    QTest::newRow("in a hidden folder") << "rules/.folder/a.txt"
                                        << "rules/.folder/a.txt" << QString() << Refusal::None;
    QTest::newRow("became a hard link") << "rules/a.txt"
                                        << "rules/a.txt"
                                        << "hard link" << Refusal::Outside;
    QTest::newRow("became a link beside it") << "rules/a.txt"
                                             << "rules/a.txt"
                                             << "link beside" << Refusal::Outside;
    QTest::newRow("became a link out") << "rules/a.txt"
                                       << "rules/a.txt"
                                       << "link out" << Refusal::Outside;
    QTest::newRow("became a pipe") << "rules/a.txt"
                                   << "rules/a.txt"
                                   << "pipe" << Refusal::NotRegular;
    QTest::newRow("a chosen folder's hidden file") << "rules"
                                                   << "rules/.a.txt" << QString() << Refusal::Hidden;
    QTest::newRow("a chosen folder's hard link") << "rules"
                                                 << "rules/a.txt"
                                                 << "hard link" << Refusal::Outside;
}

// A choice widens where a file may lie, never what it may be: a chosen file passes the rules every
// other one does, and a file that took its place after it was chosen passes them again.
void TestFileGate::choiceWidensWhereNotWhat()
{
    QFETCH(QString, chosen);
    QFETCH(QString, named);
    QFETCH(QString, change);
    QFETCH(Refusal, refusal);
    const QString folder = path(QStringLiteral("rules"));
    QDir(folder).removeRecursively();
    for (const QString &file :
         {QStringLiteral("a.txt"), QStringLiteral(".a.txt"), QStringLiteral(".folder/a.txt"), QStringLiteral("b.txt")})
        QVERIFY(writeFile(folder + u'/' + file, "chosen"));
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document whose choices keep the rules", place());
    QVERIFY(choices.remember(path(chosen)));
    const QString file = path(named);
    const QByteArray name = QFile::encodeName(file);
    if (change == QLatin1String("hard link")) {
        QCOMPARE(::link(name.constData(), QFile::encodeName(path(QStringLiteral("outside/second-name"))).constData()),
                 0);
    } else if (change == QLatin1String("link beside")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(makeLink(QStringLiteral("b.txt"), file));
    } else if (change == QLatin1String("link out")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(makeLink(path(QStringLiteral("outside/secret.txt")), file));
    } else if (change == QLatin1String("pipe")) {
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    }
    const WzGatedFile opened = WzFileGate({path(QStringLiteral("doc"))}, choices).openFile(file);
    QFile::remove(path(QStringLiteral("outside/second-name")));
    QCOMPARE(opened.refusal(), refusal);
    QCOMPARE(opened.isOpen(), refusal == Refusal::None);
}

// A record that is a link is neither read nor written through: what it leads to stays as it was,
// and the user hears that the choice lasts this run only.
void TestFileGate::recordThatIsALinkIsRefused()
{
    const QString record = WzChosenFiles::recordPath();
    const QString elsewhere = path(QStringLiteral("outside/record-elsewhere"));
    QVERIFY(writeFile(elsewhere, "the user's own file"));
    QVERIFY(WzChosenFiles::ofDocument("a document before the link", place())
                .remember(path(QStringLiteral("outside/other.txt"))));
    QVERIFY(QFile::remove(record));
    QVERIFY(makeLink(elsewhere, record));
    QStringList told;
    WzChosenFiles::setFailureReport([&told](const QString &text) { told << text; });
    WzChosenFiles choices = WzChosenFiles::ofDocument("a document whose record is a link", place());
    const bool kept = choices.remember(path(QStringLiteral("outside/secret.txt")));
    WzChosenFiles::setFailureReport({});
    QVERIFY(QFile::remove(record));
    QVERIFY(!kept);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.constFirst().contains(QStringLiteral("link")), qPrintable(told.constFirst()));
    QVERIFY(choices.contains(path(QStringLiteral("outside/secret.txt"))));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("the user's own file"));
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
