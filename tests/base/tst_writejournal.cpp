#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzuserseal.h"
#include "base/wzwritejournal.h"
#include "support/bytesread.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A write as the export makes it: recorded, then a new file renamed over the old one.
bool journaledWrite(WzWriteJournal &journal, const QString &path, const QByteArray &content)
{
    QString reason;
    if (!journal.aboutToWrite(path, &reason)) {
        qWarning("%s", qPrintable(reason));
        return false;
    }
    const QString temporary = path + QStringLiteral(".new");
    return writeFile(temporary, content) && ::rename(QFile::encodeName(temporary), QFile::encodeName(path)) == 0;
}

// Runs a journal's work in a child process that then ends as a killed one does: nothing undone,
// nothing cleaned up. Whether the work was done.
bool killedAfter(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString recordsFolder(const QString &output)
{
    return output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName);
}

QString recordIn(const QString &output)
{
    return recordsFolder(output) + QLatin1Char('/') + QLatin1String(WzWriteJournal::recordName);
}

// Where the version before kept the log, beside the record.
QString earlierLogIn(const QString &output)
{
    return recordsFolder(output) + QStringLiteral("/log");
}

QByteArray sealedLine(const QByteArray &line)
{
    return line + ' ' + WzUserSeal::of(line) + '\n';
}

// From here on the process is killed (as by SIGKILL, with no core) as soon as a file it writes
// would grow past limit bytes: that write is cut off half way.
void killWhenAFileGrowsPast(qint64 limit)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit lowered{};
    ::getrlimit(RLIMIT_FSIZE, &lowered);
    lowered.rlim_cur = rlim_t(limit);
    ::setrlimit(RLIMIT_FSIZE, &lowered);
}

// Runs a journal's work in a child process that the system kills while it writes (the work
// calls killWhenAFileGrowsPast). Whether it was killed so.
bool killedWhileWriting(const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

class TestWriteJournal : public QObject
{
    Q_OBJECT

private slots:
    void rollBackUndoesOnlyTheRunsWrites_data();
    void rollBackUndoesOnlyTheRunsWrites();
    void commitKeepsTheWritesAndLeavesNoJournal();
    void linkedFolderIsFollowed();
    void linkInTheFilesPlaceKeepsItsTarget();
    void replacedLinkComesBackAsALink_data();
    void replacedLinkComesBackAsALink();
    void specialFileInTheFilesPlaceComesBack();
    void otherFileSystemKeepsACopy();
    void killedRunIsUndoneByTheNextOne();
    void secondRunIntoTheFolderIsRefused();
    void runsAtOnceNeverUndoEachOther();
    void writeThatCannotBeRecordedIsRefused_data();
    void writeThatCannotBeRecordedIsRefused();
    void logThatIsNoFileIsRefused_data();
    void logThatIsNoFileIsRefused();
    void journalOfAnotherFolderIsNotObeyed_data();
    void journalOfAnotherFolderIsNotObeyed();
    void journalWithSomethingOfAStrangersIsKept_data();
    void journalWithSomethingOfAStrangersIsKept();
    void logIsNotReadWhole_data();
    void logIsNotReadWhole();
    void runKilledWhileTakingBackIsTakenBackByTheNext();
    void killedRunIsTakenBackWhereverItWrote_data();
    void killedRunIsTakenBackWhereverItWrote();
    void journalThatCannotBeTakenBackSaysWhatToDo_data();
    void journalThatCannotBeTakenBackSaysWhatToDo();
    void finishingACompleteRunIsShown();
    void removedFoldersComeBack();
    void logOfTheVersionBeforeIsTakenBack();
    void journalOfTheVersionBeforeIsTakenOver_data();
    void journalOfTheVersionBeforeIsTakenOver();
    void recordsFolderThatIsNoFolderIsRefused_data();
    void recordsFolderThatIsNoFolderIsRefused();
    void recordInTheJournalsFolderIsTakenBack_data();
    void recordInTheJournalsFolderIsTakenBack();
    void commitTakesTheRecordsPlace();
    void rollBackLeavesTheRecordAsItWas();
    void killedWhileWritingIsTakenBack_data();
    void killedWhileWritingIsTakenBack();
    void killedOnceCommittedKeepsTheWrites();
    void runUnderWayInAnotherProcessIsNotTouched();
    void runFinishingItsCommitHoldsTheFolder();
    void writeIntoTheRecordsFolderIsRefused();
    void recordThatIsNotOursIsNotObeyed_data();
    void recordThatIsNotOursIsNotObeyed();
    void strangersFileAtTheSavesNameIsLeft_data();
    void strangersFileAtTheSavesNameIsLeft();
    void keptFilesOfTheCommittedRunGo_data();
    void keptFilesOfTheCommittedRunGo();
    void recordThatCannotBeCommittedLeavesTheOneBefore();
};

// The user's files in the folder, an unreadable folder among them, stay as they are; what the
// run replaced comes back, what it made goes, also in folders it made.
void TestWriteJournal::rollBackUndoesOnlyTheRunsWrites_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("replaced") << "index.html";
    QTest::newRow("created") << "new.html";
    QTest::newRow("nested folders") << "tiles/0/1/c0.jpg";
    QTest::newRow("in a folder of the user's") << "mine/page.js";
}

void TestWriteJournal::rollBackUndoesOnlyTheRunsWrites()
{
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/index.html"), "old page"));
    QVERIFY(writeFile(output + QStringLiteral("/mine/notes.txt"), "the user's"));
    QVERIFY(QDir().mkpath(output + QStringLiteral("/locked")));
    QVERIFY(::chmod(QFile::encodeName(output + QStringLiteral("/locked")), 0) == 0);
    const QMap<QString, QByteArray> before = folderContents(output);
    {
        WzWriteJournal journal(output);
        QVERIFY2(journal.isOpen(), qPrintable(journal.errorString()));
        QVERIFY(journaledWrite(journal, output + QLatin1Char('/') + written, "new"));
        QCOMPARE(readFile(output + QLatin1Char('/') + written), QByteArray("new"));
        // Written by the user while the run goes on: not the run's to take back.
        QVERIFY(writeFile(output + QStringLiteral("/later.txt"), "saved meanwhile"));
        journal.rollBack();
    }
    ::chmod(QFile::encodeName(output + QStringLiteral("/locked")), 0755);
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("later.txt"), "saved meanwhile");
    QCOMPARE(folderContents(output), expected);
    QVERIFY(!QFileInfo::exists(output + QStringLiteral("/tiles")));
    QVERIFY(QFileInfo(output + QStringLiteral("/locked")).isDir());
}

void TestWriteJournal::commitKeepsTheWritesAndLeavesNoJournal()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("made/output"));
    {
        WzWriteJournal journal(output);
        QVERIFY(journal.isOpen());
        QVERIFY(QFileInfo::exists(output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName)));
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/a/b.txt"), "b"));
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/a/b.txt"), "b again"));
        journal.commit();
    }
    QCOMPARE(folderContents(output), (QMap<QString, QByteArray>{{QStringLiteral("a/b.txt"), "b again"}}));
    QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a")});

    // Without a commit the folders made for the run go too, those above the output included.
    {
        WzWriteJournal journal(dir.filePath(QStringLiteral("other/output")));
        QVERIFY(journaledWrite(journal, dir.filePath(QStringLiteral("other/output/x.txt")), "x"));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other"))));
}

// output -> ../web: the files replaced are those in web, and they come back there.
void TestWriteJournal::linkedFolderIsFollowed()
{
    QTemporaryDir dir;
    const QString web = dir.filePath(QStringLiteral("web"));
    QVERIFY(writeFile(web + QStringLiteral("/index.html"), "old page"));
    QVERIFY(QFile::link(QStringLiteral("web"), dir.filePath(QStringLiteral("output"))));
    const QString output = dir.filePath(QStringLiteral("output"));
    {
        WzWriteJournal journal(output);
        QVERIFY(journal.isOpen());
        QCOMPARE(journal.folder(), QFileInfo(web).canonicalFilePath());
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/index.html"), "new page"));
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/tiles/t.jpg"), "tile"));
        QCOMPARE(readFile(web + QStringLiteral("/index.html")), QByteArray("new page"));
    }
    QCOMPARE(folderContents(web), (QMap<QString, QByteArray>{{QStringLiteral("index.html"), "old page"}}));
    QVERIFY(QFileInfo(output).isSymLink());
}

// A save follows a link in the file's place: the file it replaces is the link's target.
void TestWriteJournal::linkInTheFilesPlaceKeepsItsTarget()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/real.js"), "old script"));
    QVERIFY(QFile::link(QStringLiteral("real.js"), output + QStringLiteral("/skin.js")));
    {
        WzWriteJournal journal(output);
        QString reason;
        QVERIFY(journal.aboutToWrite(output + QStringLiteral("/skin.js"), &reason));
        QVERIFY(writeFile(output + QStringLiteral("/real.new"), "new script"));
        QVERIFY(::rename(QFile::encodeName(output + QStringLiteral("/real.new")),
                         QFile::encodeName(output + QStringLiteral("/real.js")))
                == 0);
        QCOMPARE(readFile(output + QStringLiteral("/skin.js")), QByteArray("new script"));
    }
    QCOMPARE(readFile(output + QStringLiteral("/real.js")), QByteArray("old script"));
    QVERIFY(QFileInfo(output + QStringLiteral("/skin.js")).isSymLink());
}

// A file renamed into a link's place replaces the link: the link is what is kept and comes back,
// never a copy of what it leads to, also where the journal lies on another file system.
void TestWriteJournal::replacedLinkComesBackAsALink_data()
{
    QTest::addColumn<bool>("otherFileSystem");
    QTest::newRow("same file system") << false;
    QTest::newRow("other file system") << true;
}

void TestWriteJournal::replacedLinkComesBackAsALink()
{
    QFETCH(bool, otherFileSystem);
    QTemporaryDir dir;
    std::unique_ptr<QTemporaryDir> shm;
    QString folder = dir.filePath(QStringLiteral("output"));
    if (otherFileSystem) {
        shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_writejournal-XXXXXX"));
        struct stat first
        {
        };
        struct stat second
        {
        };
        if (!shm->isValid() || ::stat(QFile::encodeName(dir.path()), &first) != 0
            || ::stat(QFile::encodeName(shm->path()), &second) != 0 || first.st_dev == second.st_dev)
            QSKIP("No other file system at /dev/shm");
        folder = shm->path();
    }
    const QString secret = dir.filePath(QStringLiteral("home/.ssh/id_rsa"));
    QVERIFY(writeFile(secret, "private key"));
    QVERIFY(QDir().mkpath(folder));
    const QString package = folder + QStringLiteral("/page.wzpkg");
    QVERIFY(QFile::link(secret, package));
    const QString journalFolder = dir.filePath(QStringLiteral("output"));
    {
        WzWriteJournal journal(journalFolder, {folder});
        QString reason;
        QVERIFY2(journal.aboutToReplace(package, &reason), qPrintable(reason));
        QVERIFY(writeFile(folder + QStringLiteral("/new"), "package"));
        QCOMPARE(::rename(QFile::encodeName(folder + QStringLiteral("/new")), QFile::encodeName(package)), 0);
        // Nothing of the key reached the output's folders.
        for (const QString &place : {journalFolder, folder}) {
            const QMap<QString, QByteArray> contents = folderContents(place);
            for (auto it = contents.cbegin(); it != contents.cend(); ++it)
                QVERIFY2(it.value() != "private key" || QFileInfo(place + QLatin1Char('/') + it.key()).isSymLink(),
                         qPrintable(it.key()));
        }
    }
    QVERIFY(QFileInfo(package).isSymLink());
    QCOMPARE(QFileInfo(package).symLinkTarget(), secret);
    QCOMPARE(readFile(secret), QByteArray("private key"));
}

// A pipe where the run writes is the user's too: it comes back as it was.
void TestWriteJournal::specialFileInTheFilesPlaceComesBack()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("index.html"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        WzWriteJournal journal(dir.path());
        QVERIFY(journaledWrite(journal, pipe, "new page"));
    }
    struct stat status
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

// The page's folder on another file system than the journal: no link can be made there, so the
// file replaced is kept as a copy, and comes back with its date.
void TestWriteJournal::otherFileSystemKeepsACopy()
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        QSKIP("No /dev/shm on this machine");
    QTemporaryDir output;
    QTemporaryDir page(QStringLiteral("/dev/shm/tst_writejournal-XXXXXX"));
    QVERIFY(page.isValid());
    struct stat first
    {
    };
    struct stat second
    {
    };
    QVERIFY(::stat(QFile::encodeName(output.path()), &first) == 0);
    QVERIFY(::stat(QFile::encodeName(page.path()), &second) == 0);
    if (first.st_dev == second.st_dev)
        QSKIP("/dev/shm is on the same file system as the temporary folder");
    const QString index = page.filePath(QStringLiteral("index.html"));
    QVERIFY(writeFile(index, "old page"));
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(index);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    {
        WzWriteJournal journal(output.path(), {page.path()});
        QVERIFY(journaledWrite(journal, index, "new page"));
        QVERIFY(journaledWrite(journal, page.filePath(QStringLiteral("made.js")), "made"));
    }
    QCOMPARE(folderContents(page.path()), (QMap<QString, QByteArray>{{QStringLiteral("index.html"), "old page"}}));
    QCOMPARE(QFileInfo(index).lastModified().toSecsSinceEpoch(), earlier.toSecsSinceEpoch());
}

// A run killed half way leaves its journal, and the saves it had under way their temporary files;
// the next run into the folder undoes it first, those files included. Until then nothing it left
// half made can be served: every such file is hidden.
void TestWriteJournal::killedRunIsUndoneByTheNextOne()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString index = output + QStringLiteral("/index.html");
    QVERIFY(writeFile(index, "old page"));
    QVERIFY(writeFile(output + QStringLiteral("/notes.txt"), "the user's"));
    // Named much as a save's temporary is, but the user's, or another program's.
    QVERIFY(writeFile(output + QStringLiteral("/.notes.txt.part"), "the user's too"));
    QVERIFY(writeFile(temporarySaveFile(index, saveTag() + 1), "another one's"));
    // Another process's save under way holds its temporary file.
    QFile another(temporarySaveFile(index, saveTag() + 1));
    QVERIFY(another.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(another.handle(), LOCK_EX | LOCK_NB), 0);
    const QMap<QString, QByteArray> before = folderContents(output);
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output);
        const QString next = output + QStringLiteral("/next.js");
        QString reason;
        // Saves under way, of a file replaced before and of one the run makes.
        auto *saving = new WzSaveFile(index);
        auto *making = new WzSaveFile(next);
        return journaledWrite(*journal, index, "half")
               && journaledWrite(*journal, output + QStringLiteral("/tiles/t.jpg"), "tile") && saving->open()
               && saving->write("ha") == 2 && journal->aboutToWrite(next, &reason) && making->open()
               && making->write("ne") == 2;
    }));
    QCOMPARE(readFile(index), QByteArray("half"));
    const QMap<QString, QByteArray> left = folderContents(output);
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const bool finished = it.key() == QLatin1String("index.html") || it.key() == QLatin1String("tiles/t.jpg")
                              || before.contains(it.key());
        QVERIFY2(finished || isHiddenBelow(QDir(output).filePath(it.key()), output), qPrintable(it.key()));
    }

    WzWriteJournal next(output);
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    QVERIFY(next.undidEarlierRun());
    QMap<QString, QByteArray> expected = before;
    // The next run's own journal is there while it runs.
    const QMap<QString, QByteArray> now = folderContents(output);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!WzWriteJournal::isJournalPath(it.key()))
            QCOMPARE(it.value(), expected.take(it.key()));
    }
    QVERIFY(expected.isEmpty());
    QVERIFY(!QFileInfo::exists(output + QStringLiteral("/tiles")));
    next.commit();
    QCOMPARE(folderContents(output), before);
}

// Killed again while it took a killed run back, the next run takes back what is left: nothing of
// either is lost or stays.
void TestWriteJournal::runKilledWhileTakingBackIsTakenBackByTheNext()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(output + QStringLiteral("/tiles/t%1.jpg").arg(i), "old tile"));
    const QMap<QString, QByteArray> before = folderContents(output);
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output);
        for (int i = 0; i < 80; ++i) {
            if (!journaledWrite(*journal, output + QStringLiteral("/tiles/t%1.jpg").arg(i), "new tile"))
                return false;
        }
        return true;
    }));
    // Stopped half way through taking the first one back.
    QVERIFY(killedAfter([&] {
        const WzWriteJournal::Progress halfWay = [](WzWriteJournal::Work, qsizetype done, qsizetype total) {
            if (done > 0 && done >= total / 2)
                ::_exit(0);
        };
        WzWriteJournal journal(output, {}, halfWay);
        return false;
    }));
    QVERIFY(folderContents(output) != before);
    WzWriteJournal next(output);
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    next.commit();
    QCOMPARE(folderContents(output), before);
}

// A run killed half way is taken back by the next run into its folder wherever it wrote, a
// package beside the project included, whatever folders the next run writes into; and where its
// folder is now when the folder was moved (or copied) with its journal.
void TestWriteJournal::killedRunIsTakenBackWhereverItWrote_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("where it was") << false;
    QTest::newRow("its folder moved") << true;
}

void TestWriteJournal::killedRunIsTakenBackWhereverItWrote()
{
    QFETCH(bool, moved);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString output = project + QStringLiteral("/output");
    const QString package = project + QStringLiteral("/project.wzpkg");
    QVERIFY(writeFile(output + QStringLiteral("/index.html"), "old page"));
    QVERIFY(writeFile(package, "old package"));
    QVERIFY(writeFile(project + QStringLiteral("/notes.txt"), "the user's"));
    const QMap<QString, QByteArray> before = folderContents(project);
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output, {project});
        QString reason;
        const QString partial = project + QStringLiteral("/.project.wzpkg.1234abcd.part");
        return journaledWrite(*journal, output + QStringLiteral("/index.html"), "half")
               && journal->aboutToWrite(partial, &reason) && writeFile(partial, "a partial package")
               && journaledWrite(*journal, package, "new package");
    }));
    QString now = project;
    if (moved) {
        now = dir.filePath(QStringLiteral("renamed"));
        QVERIFY(QDir().rename(project, now));
    }
    // The next run writes a page only.
    WzWriteJournal next(now + QStringLiteral("/output"));
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    QVERIFY(next.undidEarlierRun());
    next.commit();
    QCOMPARE(folderContents(now), before);
}

// A journal that cannot be taken back names itself and says what the user can do, and only one
// that is not this user's sends the user to the account that ran it.
void TestWriteJournal::journalThatCannotBeTakenBackSaysWhatToDo_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("strangers");
    QTest::newRow("sealed by another account") << "another's" << true;
    QTest::newRow("sealed by another account, after this user's record") << "another's after a record" << true;
    QTest::newRow("this user's, with a file it did not record") << "a file" << false;
}

void TestWriteJournal::journalThatCannotBeTakenBackSaysWhatToDo()
{
    QFETCH(QString, state);
    QFETCH(bool, strangers);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString journalFolder = recordsFolder(output);
    const QByteArray strangersLine =
        "F - " + QFile::encodeName(output + QStringLiteral("/a.js")) + " 0123456789abcdef0123456789abcdef\n";
    if (state == QLatin1String("another's")) {
        QVERIFY(writeFile(recordIn(output), strangersLine));
    } else if (state == QLatin1String("another's after a record")) {
        QVERIFY(writeFile(recordIn(output), sealedLine("M record") + sealedLine("E end") + strangersLine));
    } else {
        QVERIFY(killedAfter([&] {
            auto *journal = new WzWriteJournal(output);
            return journaledWrite(*journal, output + QStringLiteral("/a.js"), "made");
        }));
        QVERIFY(writeFile(journalFolder + QStringLiteral("/k77"), "put there"));
    }
    WzWriteJournal journal(output);
    QVERIFY(!journal.isOpen());
    const QString said = journal.errorString();
    QVERIFY2(said.contains(QStringLiteral("move '%1' away").arg(QDir::toNativeSeparators(journalFolder)),
                           Qt::CaseInsensitive),
             qPrintable(said));
    QCOMPARE(said.contains(QStringLiteral("Export as the user who")), strangers);
}

// A run killed while it removed what it had kept, once complete, is finished by the next one,
// which shows that work as it goes.
void TestWriteJournal::finishingACompleteRunIsShown()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    for (int i = 0; i < 600; ++i)
        QVERIFY(writeFile(output + QStringLiteral("/tiles/t%1.jpg").arg(i), "old tile"));
    // Killed once its commit took effect, as the kept files were about to go.
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output, {}, [](WzWriteJournal::Work work, qsizetype, qsizetype) {
            if (work == WzWriteJournal::Work::FinishingThisRun)
                ::_exit(0);
        });
        for (int i = 0; i < 600; ++i) {
            if (!journaledWrite(*journal, output + QStringLiteral("/tiles/t%1.jpg").arg(i), "new tile"))
                return false;
        }
        journal->commit();
        return false;
    }));
    QCOMPARE(journalLeftIn(output).size(), 600);
    QList<QPair<WzWriteJournal::Work, qsizetype>> shown;
    WzWriteJournal next(output, {}, [&](WzWriteJournal::Work work, qsizetype done, qsizetype) {
        shown.append({work, done});
    });
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    QVERIFY(!next.undidEarlierRun());
    next.commit();
    QVERIFY(shown.size() > 2);
    for (const auto &[work, done] : std::as_const(shown))
        QCOMPARE(work, WzWriteJournal::Work::FinishingEarlierRun);
    QCOMPARE(readFile(output + QStringLiteral("/tiles/t599.jpg")), QByteArray("new tile"));
    QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tiles")});
}

// A run of the version before, killed, left its log as that version wrote it (a dash in a name as
// it is, blanks percent-encoded): the next run takes it back all the same.
void TestWriteJournal::logOfTheVersionBeforeIsTakenBack()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString journalFolder = output + QLatin1Char('/') + QLatin1String(WzWriteJournal::earlierFolderName);
    const QString replaced = output + QStringLiteral("/my-page.html");
    const QString made = output + QStringLiteral("/new file-2.js");
    QVERIFY(writeFile(journalFolder + QStringLiteral("/k1"), "before"));
    QVERIFY(writeFile(replaced, "after"));
    QVERIFY(writeFile(made, "made"));
    QByteArray log;
    for (const QByteArray &line : {"W - " + QFile::encodeName(output).toPercentEncoding("/"),
                                   "K k1 " + QFile::encodeName(replaced).toPercentEncoding("/"),
                                   "F - " + QFile::encodeName(made).toPercentEncoding("/")})
        log += line + ' ' + WzUserSeal::of(line) + '\n';
    QVERIFY(log.contains("my-page.html") && log.contains("new%20file-2.js"));
    QVERIFY(writeFile(journalFolder + QStringLiteral("/log"), log));
    WzWriteJournal next(output);
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    QVERIFY(next.undidEarlierRun());
    next.commit();
    QCOMPARE(readFile(replaced), QByteArray("before"));
    QVERIFY(!QFileInfo::exists(made));
    QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("my-page.html")});
}

// A folder a run removed once it had taken its files away is made again when the run is undone,
// and its files come back into it.
void TestWriteJournal::removedFoldersComeBack()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/tiles/l0/t.jpg"), "tile"));
    const QMap<QString, QByteArray> before = folderContents(output);
    {
        WzWriteJournal journal(output);
        QString reason;
        const QString tile = output + QStringLiteral("/tiles/l0/t.jpg");
        QVERIFY(journal.aboutToWrite(tile, &reason));
        QVERIFY(QFile::remove(tile));
        QVERIFY(journal.removeEmptyFolder(output + QStringLiteral("/tiles/l0")));
        QVERIFY(journal.removeEmptyFolder(output + QStringLiteral("/tiles")));
        QVERIFY(!QFileInfo::exists(output + QStringLiteral("/tiles")));
        journal.rollBack();
    }
    QCOMPARE(folderContents(output), before);
}

// A second run into the folder while the first runs is refused, and leaves the first one's
// journal as it was: the first still undoes what it wrote.
void TestWriteJournal::secondRunIntoTheFolderIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("index.html")), "old page"));
    WzWriteJournal first(dir.path());
    QVERIFY(first.isOpen());
    QVERIFY(journaledWrite(first, dir.filePath(QStringLiteral("index.html")), "new page"));
    QVERIFY(journaledWrite(first, dir.filePath(QStringLiteral("a.txt")), "a"));
    {
        WzWriteJournal second(dir.path());
        QVERIFY(!second.isOpen());
        QVERIFY2(second.errorString().contains(QStringLiteral("Another export")), qPrintable(second.errorString()));
        QString reason;
        QVERIFY(!second.aboutToWrite(dir.filePath(QStringLiteral("index.html")), &reason));
    }
    first.rollBack();
    QCOMPARE(folderContents(dir.path()), (QMap<QString, QByteArray>{{QStringLiteral("index.html"), "old page"}}));
}

// Two processes export into one folder over and over, each run committed or rolled back: a run
// is refused or works, and what one rolls back never stays, whichever comes and goes when.
void TestWriteJournal::runsAtOnceNeverUndoEachOther()
{
    constexpr int runsEach = 300;
    enum Outcome { Good, Refused, Unrecorded, NotUndone };
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("index.html"));
    QVERIFY(writeFile(index, "first page"));
    const auto runs = [&](char name) {
        for (int run = 0; run < runsEach; ++run) {
            const QByteArray page = QByteArray(1, name) + QByteArray::number(run);
            {
                WzWriteJournal journal(dir.path());
                if (!journal.isOpen()) {
                    if (!journal.errorString().contains(QStringLiteral("Another export")))
                        return Refused;
                    continue;
                }
                if (!journaledWrite(journal, index, page))
                    return Unrecorded;
                if (run % 2 == 0) {
                    journal.commit();
                    continue;
                }
            }
            // Rolled back: while this process holds the folder, its page is not there.
            WzWriteJournal check(dir.path());
            if (check.isOpen() && readFile(index) == page)
                return NotUndone;
        }
        return Good;
    };
    pid_t children[2] = {};
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        QVERIFY(children[child] >= 0);
        if (children[child] == 0)
            ::_exit(runs(char('a' + child)));
    }
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(Good));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("index.html")});
}

// The journal cannot record a write (a full disk, a file size limit): the write is refused with
// the system's reason, naming the file, and the run still undoes what it recorded before.
void TestWriteJournal::writeThatCannotBeRecordedIsRefused_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("replaced") << "index.html";
    QTest::newRow("created") << "new.html";
}

void TestWriteJournal::writeThatCannotBeRecordedIsRefused()
{
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("index.html")), "old page"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("player.js")), "old player"));
    {
        WzWriteJournal journal(dir.path());
        QVERIFY(journal.isOpen());
        QVERIFY(journaledWrite(journal, dir.filePath(QStringLiteral("player.js")), "new player"));
        QString reason;
        const QByteArray record = readFile(recordIn(dir.path()));
        {
            // The next line of the log goes in half way: the rest is refused.
            const FileSizeLimit limit(rlim_t(record.size() + 20));
            QVERIFY(limit.active());
            QVERIFY(!journal.aboutToWrite(dir.filePath(written), &reason));
        }
        QVERIFY2(reason.contains(QStringLiteral("File too large")), qPrintable(reason));
        QVERIFY2(reason.contains(dir.filePath(written)), qPrintable(reason));
        // The half line is gone again: the log reads as before, and takes the next line whole.
        QCOMPARE(readFile(recordIn(dir.path())), record);
    }
    QCOMPARE(folderContents(dir.path()), (QMap<QString, QByteArray>{{QStringLiteral("index.html"), "old page"},
                                                                    {QStringLiteral("player.js"), "old player"}}));
}

// A pipe in the record's place, or in the log's where the version before kept it (the output
// folder may hold anything), would hold the run for good when read: the journal is refused,
// naming it, and the pipe stays.
void TestWriteJournal::logThatIsNoFileIsRefused_data()
{
    QTest::addColumn<bool>("earlierLog");
    QTest::newRow("the record") << false;
    QTest::newRow("the log of the version before") << true;
}

void TestWriteJournal::logThatIsNoFileIsRefused()
{
    QFETCH(bool, earlierLog);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(recordsFolder(dir.path())));
    const QString log = earlierLog ? earlierLogIn(dir.path()) : recordIn(dir.path());
    QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    {
        WzWriteJournal journal(dir.path());
        QVERIFY(!journal.isOpen());
        QVERIFY2(journal.errorString().contains(log), qPrintable(journal.errorString()));
        QVERIFY2(earlierLog || journal.errorString().contains(QStringLiteral("move it away")),
                 qPrintable(journal.errorString()));
    }
    struct stat status
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(log).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

// A journal is a file in the output: one that names files elsewhere (received with a project,
// say), also through a link in the output, or is not sealed with this user's key, must not make
// the next export remove or replace anything. It cannot be undone here, so it is not finished
// either: it stays as it is with the files it kept, and the run is refused, naming it.
void TestWriteJournal::journalOfAnotherFolderIsNotObeyed_data()
{
    // The log's line, "@" standing for the test's folder, and whether the victim's folder is
    // one the run writes into as well (as a page beside the output is).
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("victimFolderWritten");
    QTest::newRow("outside the folder") << "F - @/elsewhere/photo.jpg" << false;
    QTest::newRow("through a link in the folder") << "F - @/output/link/photo.jpg" << false;
    QTest::newRow("made, in a folder the run writes") << "F - @/elsewhere/photo.jpg" << true;
    QTest::newRow("made, sealed by someone else")
        << "F - @/elsewhere/photo.jpg 0123456789abcdef0123456789abcdef" << true;
    QTest::newRow("kept, in a folder the run writes") << "K k1 @/elsewhere/photo.jpg" << true;
}

void TestWriteJournal::journalOfAnotherFolderIsNotObeyed()
{
    QFETCH(QString, line);
    QFETCH(bool, victimFolderWritten);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString victim = elsewhere + QStringLiteral("/photo.jpg");
    QVERIFY(writeFile(victim, "photograph"));
    QVERIFY(QDir().mkpath(output));
    QVERIFY(QFile::link(QStringLiteral("../elsewhere"), output + QStringLiteral("/link")));
    const QString journalFolder = output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName);
    QVERIFY(writeFile(journalFolder + QStringLiteral("/k1"), "the stranger's"));
    const QStringList fields = line.replace(u'@', dir.path()).split(u' ');
    QStringList encoded = fields;
    encoded[2] = QString::fromLatin1(QFile::encodeName(fields.at(2)).toPercentEncoding("/"));
    const QByteArray log = encoded.join(u' ').toUtf8() + '\n';
    QVERIFY(writeFile(recordIn(output), log));
    WzWriteJournal journal(output, victimFolderWritten ? QStringList{elsewhere} : QStringList());
    QVERIFY(!journal.isOpen());
    QVERIFY2(journal.errorString().contains(QDir::toNativeSeparators(journalFolder)),
             qPrintable(journal.errorString()));
    QCOMPARE(readFile(victim), QByteArray("photograph"));
    QCOMPARE(readFile(journalFolder + QStringLiteral("/k1")), QByteArray("the stranger's"));
    QCOMPARE(readFile(recordIn(output)), log);
}

// A killed run of this user's whose journal got a line or a file of someone else's is not taken
// back in part: nothing of it is undone or removed, and the run is refused, naming the journal.
void TestWriteJournal::journalWithSomethingOfAStrangersIsKept_data()
{
    QTest::addColumn<bool>("strangersLine");
    QTest::newRow("a line") << true;
    QTest::newRow("a file") << false;
}

void TestWriteJournal::journalWithSomethingOfAStrangersIsKept()
{
    QFETCH(bool, strangersLine);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/index.html"), "old page"));
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output);
        return journaledWrite(*journal, output + QStringLiteral("/index.html"), "half")
               && journaledWrite(*journal, output + QStringLiteral("/made.js"), "made");
    }));
    const QString journalFolder = output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName);
    if (strangersLine) {
        QFile log(recordIn(output));
        QVERIFY(log.open(QIODevice::Append));
        QVERIFY(log.write("F - " + QFile::encodeName(output + QStringLiteral("/made.js")) + " 0123\n") > 0);
    } else {
        QVERIFY(writeFile(journalFolder + QStringLiteral("/k77"), "the stranger's"));
    }
    const QMap<QString, QByteArray> left = folderContents(output);
    WzWriteJournal journal(output);
    QVERIFY(!journal.isOpen());
    QVERIFY2(journal.errorString().contains(QDir::toNativeSeparators(journalFolder)),
             qPrintable(journal.errorString()));
    QCOMPARE(folderContents(output), left);
}

// The log of a journal left behind, and the record before it, are read line by line and no
// further than a line can be long: a planted one of a gigabyte (sparse, so it costs no disk) is
// not read whole; nor is a log where the version before kept it.
void TestWriteJournal::logIsNotReadWhole_data()
{
    QTest::addColumn<bool>("earlierLog");
    QTest::newRow("the record") << false;
    QTest::newRow("the log of the version before") << true;
}

void TestWriteJournal::logIsNotReadWhole()
{
    QFETCH(bool, earlierLog);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(recordsFolder(dir.path())));
    {
        QFile log(earlierLog ? earlierLogIn(dir.path()) : recordIn(dir.path()));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QVERIFY(log.resize(qint64(1) << 30));
    }
    const qint64 before = bytesReadSoFar();
    QVERIFY(before >= 0);
    WzWriteJournal journal(dir.path());
    QVERIFY(!journal.isOpen());
    QVERIFY2(bytesReadSoFar() - before < (qint64(16) << 20), qPrintable(QString::number(bytesReadSoFar() - before)));
}

// The journals the versions before kept, in their own folder or as a log of its own beside the
// record: a killed run's is taken back (above); one that cannot be is left as it was, and so is
// one that run is still writing (its lock on its log held); a complete run's is finished. Nothing
// is written into the records' folder before it is dealt with.
void TestWriteJournal::journalOfTheVersionBeforeIsTakenOver_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("besideTheRecord");
    for (const bool beside : {false, true}) {
        const char *where = beside ? "beside the record" : "in its own folder";
        QTest::addRow("sealed by another account, %s", where) << "another's" << beside;
        QTest::addRow("held by a run of the version before, %s", where) << "held" << beside;
        QTest::addRow("complete, its kept files not yet gone, %s", where) << "complete" << beside;
    }
}

void TestWriteJournal::journalOfTheVersionBeforeIsTakenOver()
{
    QFETCH(QString, state);
    QFETCH(bool, besideTheRecord);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString earlier = besideTheRecord
                                ? recordsFolder(output)
                                : output + QLatin1Char('/') + QLatin1String(WzWriteJournal::earlierFolderName);
    const QString replaced = output + QStringLiteral("/page.html");
    QVERIFY(writeFile(earlier + QStringLiteral("/k1"), "before"));
    QVERIFY(writeFile(replaced, "after"));
    QByteArray log;
    for (const QByteArray &line : {"W - " + QFile::encodeName(output).toPercentEncoding("/"),
                                   "K k1 " + QFile::encodeName(replaced).toPercentEncoding("/"), QByteArray("C - -")}) {
        const QByteArray seal = state == QLatin1String("another's") ? QByteArray(32, 'a') : WzUserSeal::of(line);
        log += line + ' ' + seal + '\n';
    }
    QVERIFY(writeFile(earlier + QStringLiteral("/log"), log));
    const QMap<QString, QByteArray> before = folderContents(output);
    const int held = ::open(QFile::encodeName(earlier + QStringLiteral("/log")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    if (state == QLatin1String("held"))
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    {
        WzWriteJournal journal(output);
        if (state == QLatin1String("complete")) {
            QVERIFY2(journal.isOpen(), qPrintable(journal.errorString()));
            QVERIFY(!journal.undidEarlierRun());
            journal.commit();
        } else {
            QVERIFY(!journal.isOpen());
            QVERIFY2(journal.errorString().contains(state == QLatin1String("held")
                                                        ? QStringLiteral("Another export is writing")
                                                        : QDir::toNativeSeparators(earlier)),
                     qPrintable(journal.errorString()));
        }
    }
    ::close(held);
    if (state == QLatin1String("complete")) {
        QCOMPARE(readFile(replaced), QByteArray("after"));
        QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("page.html")});
    } else {
        QCOMPARE(folderContents(output), before);
        if (!besideTheRecord)
            QVERIFY(!QFileInfo::exists(recordsFolder(output)));
    }
}

// The records' folder is the program's only while it is a folder of its own: a link in its place
// (to a folder elsewhere, with a log of its own there), a pipe or a file is left as it is, and what
// a link leads to is never read or written.
void TestWriteJournal::recordsFolderThatIsNoFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a folder elsewhere") << "link";
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a file") << "file";
}

void TestWriteJournal::recordsFolderThatIsNoFolderIsRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString records = output + QLatin1Char('/') + QLatin1String(WzWriteJournal::folderName);
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "page"));
    const QByteArray line = "F - " + QFile::encodeName(elsewhere + QStringLiteral("/photo.jpg")).toPercentEncoding("/");
    QVERIFY(writeFile(elsewhere + QStringLiteral("/log"), line + ' ' + WzUserSeal::of(line) + '\n'));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/photo.jpg"), "the user's photograph"));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, records));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(records).constData(), 0600), 0);
    else
        QVERIFY(writeFile(records, "notes"));
    const QMap<QString, QByteArray> outputBefore = folderContents(output);
    const QMap<QString, QByteArray> elsewhereBefore = folderContents(elsewhere);
    {
        WzWriteJournal journal(output);
        QVERIFY(!journal.isOpen());
        QVERIFY2(journal.errorString().contains(QDir::toNativeSeparators(records)), qPrintable(journal.errorString()));
        QVERIFY2(journal.errorString().contains(QStringLiteral("move it away")), qPrintable(journal.errorString()));
    }
    QCOMPARE(folderContents(elsewhere), elsewhereBefore);
    if (kind != QLatin1String("pipe"))
        QCOMPARE(folderContents(output), outputBefore);
    QCOMPARE(QFileInfo(records).isSymLink(), kind == QLatin1String("link"));
}

// The version before wrote the record through its journal as any other file, its log beside it:
// a run of that version killed while it replaced the record, a save to it under way, is taken
// back, the record before coming back, and the record is never taken for a stranger's file.
void TestWriteJournal::recordInTheJournalsFolderIsTakenBack_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("killed before the save took the record's place") << false;
    QTest::newRow("killed after the save took the record's place") << true;
}

void TestWriteJournal::recordInTheJournalsFolderIsTakenBack()
{
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString record = recordIn(output);
    const QString save = recordsFolder(output) + QStringLiteral("/.record.1234abcd.part");
    const QByteArray recordBefore = sealedLine("M rotavista-written 3") + sealedLine("E digest");
    QVERIFY(writeFile(recordsFolder(output) + QStringLiteral("/k1"), recordBefore));
    QVERIFY(writeFile(record, replaced ? QByteArray("record of the run") : recordBefore));
    if (!replaced)
        QVERIFY(writeFile(save, "record of the"));
    QByteArray log;
    for (const QByteArray &line :
         {QByteArray("S 1234abcd -"), "W - " + QFile::encodeName(output).toPercentEncoding("/"),
          "F - " + QFile::encodeName(save).toPercentEncoding("/"),
          "K k1 " + QFile::encodeName(record).toPercentEncoding("/")})
        log += sealedLine(line);
    QVERIFY(writeFile(earlierLogIn(output), log));
    {
        WzWriteJournal next(output);
        QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
        QVERIFY(next.undidEarlierRun());
        next.commit();
    }
    QCOMPARE(readFile(record).left(recordBefore.size()), recordBefore);
    QCOMPARE(journalLeftIn(output), QStringList());
}

// The commit puts the record handed over in place, with a line naming the run after it, in one
// rename: the file there before is replaced, not written through, and the log is gone with it.
void TestWriteJournal::commitTakesTheRecordsPlace()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QByteArray before = sealedLine("M before") + sealedLine("E before");
    const QByteArray after = sealedLine("M after") + sealedLine("P part") + sealedLine("E after");
    QVERIFY(writeFile(recordIn(output), before));
    const QString sameFile = dir.filePath(QStringLiteral("same file"));
    QCOMPARE(::link(QFile::encodeName(recordIn(output)).constData(), QFile::encodeName(sameFile).constData()), 0);
    WzWriteJournal journal(output);
    QVERIFY2(journal.isOpen(), qPrintable(journal.errorString()));
    QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "page"));
    QString reason;
    // Only whole sealed lines of this user's that end in the record's last are a record.
    for (const QByteArray &notARecord : {QByteArray(), sealedLine("M after"), sealedLine("M after") + "E after\n",
                                         after + sealedLine("P after its end"), sealedLine("S 1234 -") + after})
        QVERIFY(!journal.setRecord(notARecord, &reason));
    QVERIFY2(journal.setRecord(after, &reason), qPrintable(reason));
    QVERIFY(journal.commit());
    const QByteArray committed = readFile(recordIn(output));
    QVERIFY2(committed.startsWith(after), committed.constData());
    QCOMPARE(logAfterRecord(committed), QByteArray());
    QVERIFY(committed.mid(after.size()).startsWith("C "));
    // The record before is not written over: the new one took its place.
    QVERIFY(readFile(sameFile).startsWith(before));
    QVERIFY(!readFile(sameFile).contains(after));
    QCOMPARE(journalLeftIn(output), QStringList());
    QCOMPARE(readFile(output + QStringLiteral("/page.html")), QByteArray("page"));
}

// Taken back, the run leaves the record byte for byte as it was, the line naming the run that
// committed it included; and a run handed no record keeps the one there.
void TestWriteJournal::rollBackLeavesTheRecordAsItWas()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QByteArray record = sealedLine("M record") + sealedLine("E record");
    QVERIFY(writeFile(recordIn(output), record));
    {
        WzWriteJournal journal(output);
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "page"));
        QVERIFY(journal.commit());
    }
    const QByteArray committed = readFile(recordIn(output));
    QVERIFY(committed.startsWith(record) && committed.size() > record.size());
    {
        WzWriteJournal journal(output);
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "another page"));
        QString reason;
        QVERIFY(journal.note({"a", "note"}, &reason));
        QVERIFY(readFile(recordIn(output)).size() > committed.size());
        journal.rollBack();
        // Taken back, it commits nothing any more.
        QVERIFY(!journal.commit());
        QVERIFY(!journal.errorString().isEmpty());
    }
    QCOMPARE(readFile(recordIn(output)), committed);
    QCOMPARE(readFile(output + QStringLiteral("/page.html")), QByteArray("page"));
    QCOMPARE(journalLeftIn(output), QStringList());
}

// A run killed while it writes a line of its log, or the record its commit puts in place, is taken
// back whole by the next run, in every folder it wrote into (a package beside the project): the
// half line, the half written record and the files go, the record before stays.
void TestWriteJournal::killedWhileWritingIsTakenBack_data()
{
    QTest::addColumn<bool>("whileCommitting");
    QTest::newRow("half way through a line of the log") << false;
    QTest::newRow("half way through the record, before it takes its place") << true;
}

void TestWriteJournal::killedWhileWritingIsTakenBack()
{
    QFETCH(bool, whileCommitting);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString output = project + QStringLiteral("/output");
    QVERIFY(writeFile(recordIn(output), sealedLine("M record") + sealedLine("E record")));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    QVERIFY(writeFile(project + QStringLiteral("/project.wzpkg"), "old package"));
    const QMap<QString, QByteArray> before = folderContents(project);
    const QByteArray newRecord = sealedLine("M new record") + sealedLine(QByteArray(2000, 'P')) + sealedLine("E new");
    QVERIFY(killedWhileWriting([&] {
        auto *journal = new WzWriteJournal(output, {project});
        QString reason;
        if (!journaledWrite(*journal, output + QStringLiteral("/page.html"), "new page")
            || !journaledWrite(*journal, project + QStringLiteral("/project.wzpkg"), "new package")
            || !journal->setRecord(newRecord, &reason))
            return;
        if (whileCommitting) {
            killWhenAFileGrowsPast(newRecord.size() / 2);
            journal->commit();
        } else {
            killWhenAFileGrowsPast(sizeOf(recordIn(output)) + 20);
            journal->aboutToWrite(output + QStringLiteral("/tiles/t.jpg"), &reason);
        }
    }));
    const QStringList left = journalLeftIn(output);
    QVERIFY(!left.isEmpty());
    QCOMPARE(left.filter(QStringLiteral(".part")).size(), whileCommitting ? 1 : 0);
    WzWriteJournal next(output);
    QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
    QVERIFY(next.undidEarlierRun());
    next.rollBack();
    QCOMPARE(folderContents(project), before);
}

// Killed once its record took its place, as its kept files were about to go: the run counts, all
// it wrote stays, and the next run removes the files it kept, named by its id, and nothing else.
void TestWriteJournal::killedOnceCommittedKeepsTheWrites()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString output = project + QStringLiteral("/output");
    QVERIFY(writeFile(recordIn(output), sealedLine("M record") + sealedLine("E record")));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    QVERIFY(writeFile(project + QStringLiteral("/project.wzpkg"), "old package"));
    QVERIFY(writeFile(project + QStringLiteral("/notes.txt"), "the user's"));
    const QByteArray newRecord = sealedLine("M new record") + sealedLine("E new");
    QVERIFY(killedAfter([&] {
        auto *journal = new WzWriteJournal(output, {project}, [](WzWriteJournal::Work work, qsizetype, qsizetype) {
            if (work == WzWriteJournal::Work::FinishingThisRun)
                ::_exit(0);
        });
        QString reason;
        if (!journaledWrite(*journal, output + QStringLiteral("/page.html"), "new page")
            || !journaledWrite(*journal, project + QStringLiteral("/project.wzpkg"), "new package")
            || !journal->setRecord(newRecord, &reason))
            return false;
        journal->commit();
        return false;
    }));
    QMap<QString, QByteArray> after = folderContents(project);
    QCOMPARE(journalLeftIn(output).size(), 2);
    QVERIFY(readFile(recordIn(output)).startsWith(newRecord));
    QCOMPARE(after.value(QStringLiteral("output/page.html")), QByteArray("new page"));
    QCOMPARE(after.value(QStringLiteral("project.wzpkg")), QByteArray("new package"));
    // What the next run finds stays, but for the files the committed run kept.
    const QString recordName =
        QStringLiteral("output/%1/%2")
            .arg(QLatin1String(WzWriteJournal::folderName), QLatin1String(WzWriteJournal::recordName));
    for (const QString &name : after.keys()) {
        if (WzWriteJournal::isJournalPath(name) && name != recordName)
            after.remove(name);
    }
    {
        WzWriteJournal next(output, {project});
        QVERIFY2(next.isOpen(), qPrintable(next.errorString()));
        QVERIFY(!next.undidEarlierRun());
        next.rollBack();
    }
    QCOMPARE(folderContents(project), after);
    QCOMPARE(journalLeftIn(output), QStringList());
}

// A run of another process into the folder: a run here is refused, naming the folder, and leaves
// it alone; the other undoes what it wrote, or commits it, as if there had been no second run.
void TestWriteJournal::runUnderWayInAnotherProcessIsNotTouched()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    const QMap<QString, QByteArray> before = folderContents(output);
    int toChild[2];
    int toParent[2];
    QCOMPARE(::pipe(toChild), 0);
    QCOMPARE(::pipe(toParent), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        WzWriteJournal journal(output);
        const bool written = journaledWrite(journal, output + QStringLiteral("/page.html"), "new page")
                             && journaledWrite(journal, output + QStringLiteral("/made.js"), "made");
        char step = written ? 'w' : 'x';
        if (::write(toParent[1], &step, 1) != 1 || ::read(toChild[0], &step, 1) != 1)
            ::_exit(1);
        journal.rollBack();
        ::_exit(0);
    }
    char step = 0;
    QCOMPARE(::read(toParent[0], &step, 1), 1);
    QCOMPARE(step, 'w');
    const QMap<QString, QByteArray> underWay = folderContents(output);
    {
        WzWriteJournal second(output);
        QVERIFY(!second.isOpen());
        QVERIFY2(second.errorString().contains(
                     QStringLiteral("Another export is writing into '%1'").arg(QDir::toNativeSeparators(output))),
                 qPrintable(second.errorString()));
    }
    QCOMPARE(folderContents(output), underWay);
    QCOMPARE(::write(toChild[1], "r", 1), 1);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int end : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(end);
    QCOMPARE(folderContents(output), before);
}

// The record is the program's only while it is a file of this user's: a link in its place (to a
// record of this user's elsewhere, whose log names a file there), or a record sealed by another
// account with a log after it, is not obeyed: the run is refused, naming it, and nothing is
// touched, what a link leads to included.
void TestWriteJournal::recordThatIsNotOursIsNotObeyed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a record elsewhere") << "link";
    QTest::newRow("sealed by another account, a log after it") << "another's";
    QTest::newRow("this user's lines without the record's last") << "no end";
}

void TestWriteJournal::recordThatIsNotOursIsNotObeyed()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString victim = elsewhere + QStringLiteral("/photo.jpg");
    QVERIFY(writeFile(victim, "the user's photograph"));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "page"));
    const QByteArray log = "F - " + QFile::encodeName(victim).toPercentEncoding("/");
    if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(elsewhere + QStringLiteral("/record"),
                          sealedLine("M record") + sealedLine("E record") + sealedLine(log)));
        QVERIFY(QDir().mkpath(recordsFolder(output)));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/record"), recordIn(output)));
    } else if (kind == QLatin1String("another's")) {
        QByteArray record;
        for (const QByteArray &line : {QByteArray("M record"), QByteArray("E record"), log})
            record += line + ' ' + QByteArray(32, 'a') + '\n';
        QVERIFY(writeFile(recordIn(output), record));
    } else {
        QVERIFY(writeFile(recordIn(output), sealedLine("M record") + sealedLine("P part")));
    }
    const QMap<QString, QByteArray> outputBefore = folderContents(output);
    const QMap<QString, QByteArray> elsewhereBefore = folderContents(elsewhere);
    {
        WzWriteJournal journal(output, {elsewhere});
        QVERIFY(!journal.isOpen());
        QVERIFY2(journal.errorString().contains(QDir::toNativeSeparators(recordIn(output))),
                 qPrintable(journal.errorString()));
    }
    QCOMPARE(folderContents(elsewhere), elsewhereBefore);
    QCOMPARE(folderContents(output), outputBefore);
    QCOMPARE(QFileInfo(recordIn(output)).isSymLink(), kind == QLatin1String("link"));
}

// Something of another's where the commit writes the record before it takes its place: found
// before the run writes, the run is refused, naming it; put there while the run goes, the commit
// fails, naming it, and the run is taken back. Either way it stays as it is.
void TestWriteJournal::strangersFileAtTheSavesNameIsLeft_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("whileTheRunGoes");
    for (const bool during : {false, true}) {
        const char *when = during ? "put there while the run goes" : "there before";
        QTest::addRow("a file, %s", when) << "file" << during;
        QTest::addRow("a pipe, %s", when) << "pipe" << during;
        QTest::addRow("a link, %s", when) << "link" << during;
    }
}

void TestWriteJournal::strangersFileAtTheSavesNameIsLeft()
{
    QFETCH(QString, kind);
    QFETCH(bool, whileTheRunGoes);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeFile(victim, "the user's"));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    const QByteArray record = sealedLine("M record") + sealedLine("E record");
    QVERIFY(writeFile(recordIn(output), record));
    const QString save = temporarySaveFile(recordIn(output), saveTag());
    const auto plant = [&] {
        if (kind == QLatin1String("file"))
            return writeFile(save, "the stranger's");
        if (kind == QLatin1String("pipe"))
            return ::mkfifo(QFile::encodeName(save).constData(), 0600) == 0;
        return QFile::link(victim, save);
    };
    if (!whileTheRunGoes)
        QVERIFY(plant());
    const QMap<QString, QByteArray> before = folderContents(output);
    {
        WzWriteJournal journal(output);
        QString said = journal.errorString();
        if (whileTheRunGoes) {
            QVERIFY2(journal.isOpen(), qPrintable(said));
            QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "new page"));
            QVERIFY(plant());
            QVERIFY(!journal.commit());
            said = journal.errorString();
        } else {
            QVERIFY(!journal.isOpen());
        }
        QVERIFY2(said.contains(QDir::toNativeSeparators(save)), qPrintable(said));
    }
    QCOMPARE(readFile(victim), QByteArray("the user's"));
    QCOMPARE(readFile(recordIn(output)), record);
    QCOMPARE(readFile(output + QStringLiteral("/page.html")), QByteArray("old page"));
    QCOMPARE(QFileInfo(save).isSymLink(), kind == QLatin1String("link"));
    QVERIFY(QFileInfo(save).exists() || QFileInfo(save).isSymLink());
    if (!whileTheRunGoes)
        QCOMPARE(folderContents(output), before);
}

// The files the committed run kept are named by its id: the next run removes those, whatever
// stands under such a name (a link goes itself, not what it leads to), and refuses anything else
// it cannot account for, a kept file of another id included, naming it.
void TestWriteJournal::keptFilesOfTheCommittedRunGo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ofTheCommittedRun");
    QTest::newRow("a link named as a kept file of the committed run") << "link" << true;
    QTest::newRow("a pipe named as a kept file of the committed run") << "pipe" << true;
    QTest::newRow("a kept file of another run") << "file" << false;
}

void TestWriteJournal::keptFilesOfTheCommittedRunGo()
{
    QFETCH(QString, kind);
    QFETCH(bool, ofTheCommittedRun);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeFile(victim, "the user's"));
    QVERIFY(writeFile(recordIn(output), sealedLine("M record") + sealedLine("E record")));
    {
        WzWriteJournal journal(output);
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "page"));
        QVERIFY(journal.commit());
    }
    const QByteArray committed = readFile(recordIn(output));
    const QByteArray committedLine = committed.mid(committed.indexOf("\nC ") + 1);
    const QByteArray id = committedLine.split(' ').value(1);
    QCOMPARE(id.size(), 16);
    const QString name = QStringLiteral("%1.k7").arg(QLatin1String(ofTheCommittedRun ? id : QByteArray(16, 'f')));
    const QString planted = recordsFolder(output) + QLatin1Char('/') + name;
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(victim, planted));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0);
    else
        QVERIFY(writeFile(planted, "kept by another run"));
    {
        WzWriteJournal next(output);
        QCOMPARE(next.isOpen(), ofTheCommittedRun);
        if (!ofTheCommittedRun)
            QVERIFY2(next.errorString().contains(QDir::toNativeSeparators(planted)), qPrintable(next.errorString()));
    }
    QCOMPARE(readFile(victim), QByteArray("the user's"));
    QCOMPARE(QFileInfo(planted).exists() || QFileInfo(planted).isSymLink(), !ofTheCommittedRun);
    QCOMPARE(readFile(recordIn(output)), committed);
    QCOMPARE(readFile(output + QStringLiteral("/page.html")), QByteArray("page"));
}

// A full disk while the commit writes the record: the record before stays byte for byte, the run
// is taken back, and no part of the new record is left.
void TestWriteJournal::recordThatCannotBeCommittedLeavesTheOneBefore()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QByteArray record = sealedLine("M record") + sealedLine("E record");
    QVERIFY(writeFile(recordIn(output), record));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    const QMap<QString, QByteArray> before = folderContents(output);
    QByteArray larger = sealedLine("M new record");
    for (int i = 0; i < 100; ++i)
        larger += sealedLine("P part " + QByteArray::number(i));
    larger += sealedLine("E new record");
    {
        WzWriteJournal journal(output);
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/page.html"), "new page"));
        QVERIFY(journaledWrite(journal, output + QStringLiteral("/made.js"), "made"));
        QString reason;
        QVERIFY(journal.setRecord(larger, &reason));
        QVERIFY(sizeOf(recordIn(output)) < larger.size() / 2);
        {
            const FileSizeLimit full(rlim_t(larger.size() / 2));
            QVERIFY(full.active());
            QVERIFY(!journal.commit());
        }
        QVERIFY2(journal.errorString().contains(QDir::toNativeSeparators(recordIn(output))),
                 qPrintable(journal.errorString()));
        QVERIFY2(journal.errorString().contains(QStringLiteral("File too large")), qPrintable(journal.errorString()));
    }
    QCOMPARE(folderContents(output), before);
}

// Once its record took the place of the one before, a run still holds the folder while its kept
// files go: a second run then is refused, and takes neither the new record nor those files.
void TestWriteJournal::runFinishingItsCommitHoldsTheFolder()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(output + QStringLiteral("/page.html"), "old page"));
    QString secondSaid;
    QMap<QString, QByteArray> whileFinishing;
    bool secondOpened = true;
    {
        WzWriteJournal first(output, {}, [&](WzWriteJournal::Work work, qsizetype done, qsizetype) {
            if (work != WzWriteJournal::Work::FinishingThisRun || done != 0)
                return;
            whileFinishing = folderContents(output);
            WzWriteJournal second(output);
            secondOpened = second.isOpen();
            secondSaid = second.errorString();
        });
        QVERIFY(journaledWrite(first, output + QStringLiteral("/page.html"), "new page"));
        QVERIFY(first.commit());
    }
    QVERIFY(!secondOpened);
    QVERIFY2(secondSaid.contains(QStringLiteral("Another export")), qPrintable(secondSaid));
    QCOMPARE(whileFinishing.value(QStringLiteral("page.html")), QByteArray("new page"));
    QCOMPARE(folderContents(output), (QMap<QString, QByteArray>{{QStringLiteral("page.html"), "new page"}}));
}

// The records' folder is the journal's own: a write of the run there (the record, a file beside
// it) is refused, naming it, so that nothing but the commit takes the record's place.
void TestWriteJournal::writeIntoTheRecordsFolderIsRefused()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("output"));
    const QByteArray record = sealedLine("M record") + sealedLine("E record");
    QVERIFY(writeFile(recordIn(output), record));
    {
        WzWriteJournal journal(output);
        QVERIFY2(journal.isOpen(), qPrintable(journal.errorString()));
        for (const QString &path : {recordIn(output), recordsFolder(output) + QStringLiteral("/notes.txt")}) {
            QString reason;
            QVERIFY(!journal.aboutToWrite(path, &reason));
            QVERIFY2(reason.contains(path), qPrintable(reason));
            QVERIFY(!journal.aboutToReplace(path, &reason));
        }
        QVERIFY(journal.commit());
    }
    QVERIFY(readFile(recordIn(output)).startsWith(record));
    QCOMPARE(journalLeftIn(output), QStringList());
}

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "tst_writejournal.moc"
