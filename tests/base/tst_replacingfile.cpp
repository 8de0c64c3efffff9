// A file written beside its target and renamed into place: what lies in the target's place
// (nothing, a file, a link someone put there) and what a failed write leaves.
#include "base/wzdigest.h"
#include "base/wzoutputfolder.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <numeric>

namespace {

// What the file system was asked in order, by file name: "sync <name>" for each fdatasync or
// fsync, "rename <from> <to>" for each rename, while recording is on.
QStringList fileSystemCalls;
bool recordingCalls = false;
// Set: the next lock of a save's file finds it taken away first, as a sweep for the files of
// killed saves in another process would take it between its making and its lock.
bool sweptBeforeTheLock = false;
// Set: the file system makes no file without a name (FAT, a network share), as O_TMPFILE says there.
bool noUnnamedFiles = false;

QString nameOf(int fd)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()).fileName();
}

} // namespace

// The program's libraries reach these through the executable first: each call is recorded, then
// made as asked.
extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    if (recordingCalls)
        fileSystemCalls << QStringLiteral("sync ") + nameOf(fd);
    return real(fd);
}

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (recordingCalls)
        fileSystemCalls << QStringLiteral("sync ") + nameOf(fd);
    return real(fd);
}

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    if (sweptBeforeTheLock && nameOf(fd).endsWith(QLatin1String(".part"))) {
        sweptBeforeTheLock = false;
        ::unlink(QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()).constData());
    }
    return real(fd, operation);
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    static const auto real = reinterpret_cast<int (*)(int, const char *, int, ...)>(dlsym(RTLD_NEXT, "openat"));
    if (noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return real(folder, path, flags, mode);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    if (recordingCalls)
        fileSystemCalls << QStringLiteral("rename %1 %2")
                               .arg(QFileInfo(QFile::decodeName(from)).fileName(),
                                    QFileInfo(QFile::decodeName(to)).fileName());
    return real(from, to);
}

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestReplacingFile : public QObject
{
    Q_OBJECT

private slots:
    void takesTheTargetsPlace_data();
    void takesTheTargetsPlace();
    void linkInTheTemporaryPlaceIsNotOpened();
    void failedWriteKeepsTheTarget();
    void uncommittedFileLeavesNothing();
    void dataReachTheDiskBeforeTheName_data();
    void dataReachTheDiskBeforeTheName();
    void aKilledSavesFileGoesAtTheNextSave_data();
    void aKilledSavesFileGoesAtTheNextSave();
    void savesOfARunSweepEachFolderOnce();
    void aFileSweptBeforeItWasHeldIsMadeAgain_data();
    void aFileSweptBeforeItWasHeldIsMadeAgain();
    void outputFolderSweepsKilledSaves_data();
    void outputFolderSweepsKilledSaves();
    void outputFolderSweepsEachFolderOncePerRun();
    void outputFolderKeepsToItsFolder_data();
    void outputFolderKeepsToItsFolder();
    void outputFolderReplacesAFileAsASaveDoes_data();
    void outputFolderReplacesAFileAsASaveDoes();
    void outputFolderKnowsWhatItWrote_data();
    void outputFolderKnowsWhatItWrote();
    void outputFolderFailedWriteLeavesTheFileAsItWas_data();
    void outputFolderFailedWriteLeavesTheFileAsItWas();
    void outputFolderTakesWritesFromManyThreads();
};

// Whatever is in the target's place goes, a link included; a file a link led to stays as it was.
void TestReplacingFile::takesTheTargetsPlace_data()
{
    QTest::addColumn<QString>("inPlace"); // "file", "link", "dangling" or nothing
    QTest::newRow("nothing") << QString();
    QTest::newRow("an older file") << "file";
    QTest::newRow("a link to a file outside") << "link";
    QTest::newRow("a link to nothing yet") << "dangling";
}

void TestReplacingFile::takesTheTargetsPlace()
{
    QFETCH(QString, inPlace);
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(outside, "secret"));
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.wzpkg");
    if (inPlace == QLatin1String("file"))
        QVERIFY(writeFile(target, "old package"));
    else if (inPlace == QLatin1String("link"))
        QVERIFY(QFile::link(outside, target));
    else if (inPlace == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("new.txt")), target));

    WzReplacingFile file(target);
    QVERIFY(QFileInfo(file.temporaryName()).fileName().startsWith(QLatin1Char('.')));
    QCOMPARE(QFileInfo(file.temporaryName()).absolutePath(), folder);
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    QCOMPARE(file.write("new package"), qint64(11));
    // Written back where it began, as an archive completes its headers.
    QVERIFY(file.seek(0));
    QCOMPARE(file.write("NEW"), qint64(3));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));

    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(readFile(target), QByteArray("NEW package"));
    QCOMPARE(readFile(outside), QByteArray("secret"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new.txt"))));
    QCOMPARE(entries(folder), QStringList{QStringLiteral("page.wzpkg")});
}

// A link where the temporary file goes is never written through: the file cannot be opened.
void TestReplacingFile::linkInTheTemporaryPlaceIsNotOpened()
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(outside, "secret"));
    const QString target = dir.filePath(QStringLiteral("page.wzpkg"));
    WzReplacingFile file(target);
    QVERIFY(QFile::link(outside, file.temporaryName()));
    QVERIFY(!file.open());
    QVERIFY(!file.commit());
    QCOMPARE(readFile(outside), QByteArray("secret"));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(file.temporaryName()).isSymLink()); // not the file's to remove
}

void TestReplacingFile::failedWriteKeepsTheTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.wzpkg"));
    QVERIFY(writeFile(target, "old package"));
    WzReplacingFile file(target);
    QVERIFY(file.open());
    {
        const FileSizeLimit limit(1024);
        QVERIFY(limit.active());
        QCOMPARE(file.write(QByteArray(4096, 'x')), qint64(1024));
    }
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), QStringLiteral("File too large"));
    QCOMPARE(readFile(target), QByteArray("old package"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("page.wzpkg")});
}

void TestReplacingFile::uncommittedFileLeavesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.wzpkg"));
    {
        WzReplacingFile file(target);
        QVERIFY(file.open());
        file.write("half");
        QVERIFY(QFileInfo::exists(file.temporaryName()));
        QCOMPARE(unfinishedSaves(target), QStringList{file.temporaryName()});
    }
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestReplacingFile::dataReachTheDiskBeforeTheName_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("a file others may write beside") << true;
    QTest::newRow("a saved file") << false;
}

// A power cut after the rename must not find the new name on a file whose data never reached the
// disk: the data are made durable before the file takes the target's place.
void TestReplacingFile::dataReachTheDiskBeforeTheName()
{
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("index.html"));
    QVERIFY(writeFile(target, "old page"));
    fileSystemCalls.clear();
    recordingCalls = true;
    bool committed = false;
    if (replacing) {
        WzReplacingFile file(target);
        committed = file.open() && file.write("new page") == 8 && file.commit();
    } else {
        WzSaveFile file(target);
        committed = file.open() && file.write("new page") == 8 && file.commit();
    }
    recordingCalls = false;
    QVERIFY(committed);
    QCOMPARE(readFile(target), QByteArray("new page"));
    const QStringList renames = fileSystemCalls.filter(QStringLiteral("rename "));
    QCOMPARE(renames.size(), 1);
    const qsizetype renamed = fileSystemCalls.indexOf(renames.first());
    const QString written = renames.first().section(QLatin1Char(' '), 1, 1);
    QVERIFY2(fileSystemCalls.mid(0, renamed).contains(QStringLiteral("sync ") + written),
             qPrintable(fileSystemCalls.join(QStringLiteral("; "))));
}

void TestReplacingFile::aKilledSavesFileGoesAtTheNextSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held"); // a living process writes it
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a killed save") << ".project.wzp.0badcafe.part" << false << false << true;
    QTest::newRow("another tag left by a killed save") << ".project.wzp.00000001.part" << false << false << true;
    QTest::newRow("a save under way") << ".project.wzp.0badcafe.part" << true << false << false;
    QTest::newRow("a save of another file") << ".other.wzp.0badcafe.part" << false << false << false;
    QTest::newRow("a save of a file whose name begins alike")
        << ".project.wzp.old.0badcafe.part" << false << false << false;
    QTest::newRow("no name a save gives") << ".project.wzp.backup.part" << false << false << false;
    QTest::newRow("a link under a save's name") << ".project.wzp.0badcafe.part" << false << true << false;
}

// A save killed before its rename leaves its hidden file beside the target: the next save of that
// file removes it, and nothing else, not the file of a save under way.
void TestReplacingFile::aKilledSavesFileGoesAtTheNextSave()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(bool, link);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("project.wzp"));
    QVERIFY(writeFile(target, "old project"));
    const QString left = dir.filePath(name);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(link ? elsewhere : left, "a full-size project"));
    if (link)
        QVERIFY(QFile::link(elsewhere, left));
    const int holder = held ? ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (held)
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    WzSaveFile file(target);
    QVERIFY(file.open() && file.write("new project") == 11 && file.commit());
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(readFile(target), QByteArray("new project"));
    QCOMPARE(QFileInfo(left).exists() || QFileInfo(left).isSymLink(), !removed);
    if (link)
        QCOMPARE(readFile(elsewhere), QByteArray("a full-size project"));
}

// While a run of saves lives, the first save into a folder removes what killed saves of any file
// left there, and the next saves into it do not look again: what a save killed meanwhile leaves
// goes with the next save of its file after the run.
void TestReplacingFile::savesOfARunSweepEachFolderOnce()
{
    QTemporaryDir dir;
    const auto save = [&](const QString &name) {
        WzSaveFile file(dir.filePath(name));
        return file.open() && file.write("saved") == 5 && file.commit();
    };
    const QString other = dir.filePath(QStringLiteral(".other.html.0badcafe.part"));
    const QString later = dir.filePath(QStringLiteral(".b.html.0badcafe.part"));
    QVERIFY(writeFile(other, "half a page"));
    {
        const WzSaveRun run;
        QVERIFY(save(QStringLiteral("a.html")));
        QVERIFY(!QFileInfo::exists(other));
        QVERIFY(writeFile(later, "half a page"));
        QVERIFY(save(QStringLiteral("b.html")));
        QVERIFY(QFileInfo::exists(later));
    }
    QVERIFY(save(QStringLiteral("b.html")));
    QVERIFY(!QFileInfo::exists(later));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("a.html"), QStringLiteral("b.html")}));
}

void TestReplacingFile::aFileSweptBeforeItWasHeldIsMadeAgain_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("a saved file") << "save";
    QTest::newRow("a file others may write beside") << "replacing";
    // Where it is made without a name, no sweep can take it.
    QTest::newRow("a file of an output's folder without unnamed files") << "output";
}

// Another process sweeping for the files of killed saves may take a new save's file between its
// making and its lock: the save makes its file again and saves all the same, where it wrote into a
// file without a name and failed at its rename.
void TestReplacingFile::aFileSweptBeforeItWasHeldIsMadeAgain()
{
    QFETCH(QString, writer);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(writeFile(target, "old page"));
    sweptBeforeTheLock = true;
    bool saved = false;
    QString reason;
    if (writer == QLatin1String("save")) {
        WzSaveFile file(target);
        saved = file.open() && file.write("new page") == 8 && file.commit();
        reason = file.errorString();
    } else if (writer == QLatin1String("replacing")) {
        WzReplacingFile file(target);
        saved = file.open() && file.write("new page") == 8 && file.commit();
        reason = file.errorString();
    } else {
        noUnnamedFiles = true;
        WzOutputFolder folder(dir.path());
        saved =
            folder.write(QStringLiteral("new.html"), "new page", &reason) && folder.write(target, "new page", &reason);
        noUnnamedFiles = false;
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("new.html"))));
    }
    QVERIFY(!sweptBeforeTheLock);
    QVERIFY2(saved, qPrintable(reason));
    QCOMPARE(readFile(target), QByteArray("new page"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("page.html")});
}

void TestReplacingFile::outputFolderSweepsKilledSaves_data()
{
    QTest::addColumn<QString>("name"); // relative to the output's folder
    QTest::addColumn<QString>("kind"); // "file", "held" (a living process writes it), "link" or "folder"
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a killed save") << "tiles/.c0_l0_0_0.jpg.0badcafe.part"
                                           << "file" << true;
    QTest::newRow("a killed save of another file") << "tiles/.index.html.00000001.part"
                                                   << "file" << true;
    QTest::newRow("a save under way") << "tiles/.c0_l0_0_0.jpg.0badcafe.part"
                                      << "held" << false;
    QTest::newRow("no name a save gives") << "tiles/.c0_l0_0_0.jpg.backup.part"
                                          << "file" << false;
    QTest::newRow("not hidden") << "tiles/c0_l0_0_0.jpg.0badcafe.part"
                                << "file" << false;
    QTest::newRow("a link under a save's name") << "tiles/.c0_l0_0_0.jpg.0badcafe.part"
                                                << "link" << false;
    QTest::newRow("a folder under a save's name") << "tiles/.c0_l0_0_0.jpg.0badcafe.part"
                                                  << "folder" << false;
    QTest::newRow("in a folder nothing was written into") << "pictures/.a.jpg.0badcafe.part"
                                                          << "file" << false;
}

// The first write into a folder of the output removes what killed saves left there, whatever file
// they were saving, and nothing else: not a save another process has under way, not what a link
// leads to.
void TestReplacingFile::outputFolderSweepsKilledSaves()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/tiles")) && QDir().mkpath(out + QStringLiteral("/pictures")));
    const QString left = QDir(out).filePath(name);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(elsewhere, "the user's"));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, left));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(left));
    else
        QVERIFY(writeFile(left, "half a tile"));
    const int holder = kind == QLatin1String("held") ? ::open(QFile::encodeName(left).constData(), O_RDONLY) : -1;
    if (holder >= 0)
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    WzOutputFolder folder(out);
    QString reason;
    QVERIFY2(folder.write(QStringLiteral("tiles/c1_l0_0_0.jpg"), "a tile", &reason), qPrintable(reason));
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(readFile(out + QStringLiteral("/tiles/c1_l0_0_0.jpg")), QByteArray("a tile"));
    QCOMPARE(QFileInfo(left).exists() || QFileInfo(left).isSymLink(), !removed);
    QCOMPARE(readFile(elsewhere), QByteArray("the user's"));
}

// A folder is swept once in a run, however many files go into it: what a save killed meanwhile
// leaves goes at the next run.
void TestReplacingFile::outputFolderSweepsEachFolderOncePerRun()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString left = out + QStringLiteral("/tiles/.c0_l0_0_0.jpg.0badcafe.part");
    QString reason;
    {
        WzOutputFolder run(out);
        QVERIFY2(run.write(QStringLiteral("tiles/a.jpg"), "a", &reason), qPrintable(reason));
        QVERIFY(writeFile(left, "half a tile"));
        QVERIFY2(run.write(QStringLiteral("tiles/b.jpg"), "b", &reason), qPrintable(reason));
        QVERIFY(QFileInfo::exists(left));
        QCOMPARE(run.foldersWritten(), QStringList{out + QStringLiteral("/tiles")});
    }
    WzOutputFolder next(out);
    QVERIFY2(next.write(QStringLiteral("tiles/c.jpg"), "c", &reason), qPrintable(reason));
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(entries(out + QStringLiteral("/tiles")),
             (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

void TestReplacingFile::outputFolderKeepsToItsFolder_data()
{
    QTest::addColumn<QString>("file"); // relative to the output's folder, or absolute ("@": the test's folder)
    // A link made first: "<place> -> <where it leads>", from the test's folder or, after "./", from
    // the link's own folder.
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("refusal");
    using Refusal = WzOutputFolder::Refusal;
    QTest::newRow("a file of its own") << "tiles/a.jpg" << QString() << int(Refusal::None);
    QTest::newRow("in a folder made for it") << "tiles/l0/a.jpg" << QString() << int(Refusal::None);
    QTest::newRow("a link to a file outside in its place") << "tiles/a.jpg"
                                                           << "out/tiles/a.jpg -> secret.txt" << int(Refusal::Link);
    QTest::newRow("a link to another tile in its place") << "tiles/a.jpg"
                                                         << "out/tiles/a.jpg -> out/tiles/b.jpg" << int(Refusal::Link);
    QTest::newRow("a link to nothing in its place") << "tiles/a.jpg"
                                                    << "out/tiles/a.jpg -> new.txt" << int(Refusal::Link);
    QTest::newRow("its folder a link out") << "tiles/a.jpg"
                                           << "out/tiles -> private" << int(Refusal::Outside);
    QTest::newRow("its folder a link within") << "tiles/a.jpg"
                                              << "out/tiles -> ./levels" << int(Refusal::None);
    // Taken from the root of the file system, a link's way is the kernel's to confine: out.
    QTest::newRow("its folder a link within from the root") << "tiles/a.jpg"
                                                            << "out/tiles -> out/levels" << int(Refusal::Outside);
    QTest::newRow("a way up") << "../private/a.jpg" << QString() << int(Refusal::Outside);
    QTest::newRow("an absolute path elsewhere") << "@/private/a.jpg" << QString() << int(Refusal::Outside);
}

// Nothing is written outside the output's folder, and nothing through a link: a link in the file's
// place is refused by name, a folder on the way that leads out as lying outside.
void TestReplacingFile::outputFolderKeepsToItsFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, link);
    QFETCH(int, refusal);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/levels")) && QDir().mkpath(dir.filePath(QStringLiteral("private"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret"));
    if (!link.isEmpty()) {
        const QStringList ends = link.split(QStringLiteral(" -> "));
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(ends.at(0))).absolutePath()));
        const QString leadsTo =
            ends.at(1).startsWith(QLatin1String("./")) ? ends.at(1).mid(2) : dir.filePath(ends.at(1));
        QVERIFY(QFile::link(leadsTo, dir.filePath(ends.at(0))));
    }
    file.replace(QLatin1Char('@'), dir.path());
    const QMap<QString, QByteArray> before = folderContents(dir.path());
    WzOutputFolder folder(out);
    QString reason;
    WzOutputFolder::Refusal refused = WzOutputFolder::Refusal::Failed;
    const bool written = folder.write(file, "a tile", &reason, &refused);
    QCOMPARE(int(refused), refusal);
    QCOMPARE(written, refusal == int(WzOutputFolder::Refusal::None));
    QMap<QString, QByteArray> after = folderContents(dir.path());
    if (written) {
        const QString path = QFileInfo(QDir(out).filePath(file)).canonicalFilePath();
        QCOMPARE(readFile(path), QByteArray("a tile"));
        QCOMPARE(after.take(QDir(dir.path()).relativeFilePath(path)), QByteArray("a tile"));
    }
    // Nothing else written, nothing taken away, nothing left half done.
    QCOMPARE(after, before);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new.txt"))));
}

void TestReplacingFile::outputFolderReplacesAFileAsASaveDoes_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("made without a name") << true;
    QTest::newRow("made under a save's name") << false;
}

// A file in the name's place is replaced whole and keeps its permissions; one without write
// permission is not replaced, as a save refuses it. A new file takes its name.
void TestReplacingFile::outputFolderReplacesAFileAsASaveDoes()
{
    QFETCH(bool, unnamedFiles);
    noUnnamedFiles = !unnamedFiles;
    const auto restore = qScopeGuard([] { noUnnamedFiles = false; });
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.jpg"));
    const QString readOnly = dir.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(writeFile(shared, "old tile") && writeFile(readOnly, "old tile"));
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
    const QFile::Permissions sharedPermissions = QFile::permissions(shared);
    WzOutputFolder folder(dir.path());
    QString reason;
    QVERIFY2(folder.write(shared, "new tile", &reason), qPrintable(reason));
    QCOMPARE(readFile(shared), QByteArray("new tile"));
    QCOMPARE(QFile::permissions(shared), sharedPermissions);
    WzOutputFolder::Refusal refused = WzOutputFolder::Refusal::None;
    QVERIFY(!folder.write(readOnly, "new tile", &reason, &refused));
    QCOMPARE(int(refused), int(WzOutputFolder::Refusal::ReadOnly));
    QCOMPARE(readFile(readOnly), QByteArray("old tile"));
    QVERIFY2(folder.write(QStringLiteral("new.jpg"), "a new tile", &reason), qPrintable(reason));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("new.jpg"))), QByteArray("a new tile"));
    QCOMPARE(entries(dir.path()),
             (QStringList{QStringLiteral("kept.jpg"), QStringLiteral("new.jpg"), QStringLiteral("shared.jpg")}));
}

void TestReplacingFile::outputFolderKnowsWhatItWrote_data()
{
    outputFolderReplacesAFileAsASaveDoes_data();
}

// Each file written is known by the digest of its bytes and its status as the write left it: the
// file on disk, as long as nobody changes it, has that very status and those bytes.
void TestReplacingFile::outputFolderKnowsWhatItWrote()
{
    QFETCH(bool, unnamedFiles);
    noUnnamedFiles = !unnamedFiles;
    const auto restore = qScopeGuard([] { noUnnamedFiles = false; });
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tiles"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("tiles/old.jpg")), "old tile"));
    WzOutputFolder folder(dir.path());
    folder.setDigesting(true);
    QString reason;
    QVERIFY2(folder.write(QStringLiteral("tiles/old.jpg"), "a tile written over", &reason), qPrintable(reason));
    QVERIFY2(folder.write(QStringLiteral("tiles/new.jpg"), "a new tile", &reason), qPrintable(reason));
    WzOutputFolder::Refusal refused = WzOutputFolder::Refusal::None;
    QVERIFY(!folder.write(QStringLiteral("../outside.jpg"), "nothing", &reason, &refused));
    const QHash<QString, WzOutputFolder::Written> written = folder.writtenFiles();
    QCOMPARE(written.size(), 2);
    for (const QString &name : {QStringLiteral("tiles/old.jpg"), QStringLiteral("tiles/new.jpg")}) {
        const QString path = dir.filePath(name);
        QVERIFY2(written.contains(path), qPrintable(path));
        const WzOutputFolder::Written &file = written.value(path);
        QCOMPARE(file.digest, WzDigest::hexOf(readFile(path)));
        struct stat now
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &now), 0);
        QCOMPARE(file.status.st_ino, now.st_ino);
        QCOMPARE(file.status.st_size, now.st_size);
        QCOMPARE(file.status.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
        QCOMPARE(file.status.st_ctim.tv_sec, now.st_ctim.tv_sec);
        QCOMPARE(file.status.st_ctim.tv_nsec, now.st_ctim.tv_nsec);
    }
}

void TestReplacingFile::outputFolderFailedWriteLeavesTheFileAsItWas_data()
{
    outputFolderReplacesAFileAsASaveDoes_data();
}

// A full disk fails the write with the system's reason and leaves the file as it was, with nothing
// beside it.
void TestReplacingFile::outputFolderFailedWriteLeavesTheFileAsItWas()
{
    QFETCH(bool, unnamedFiles);
    noUnnamedFiles = !unnamedFiles;
    const auto restore = qScopeGuard([] { noUnnamedFiles = false; });
    QTemporaryDir dir;
    const QString tile = dir.filePath(QStringLiteral("tiles/a.jpg"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tiles"))) && writeFile(tile, "old tile"));
    WzOutputFolder folder(dir.path());
    QString reason;
    WzOutputFolder::Refusal refused = WzOutputFolder::Refusal::None;
    {
        const FileSizeLimit limit(1024);
        QVERIFY(limit.active());
        QVERIFY(!folder.write(tile, QByteArray(4096, 'x'), &reason, &refused));
        QString newReason;
        QVERIFY(!folder.write(QStringLiteral("tiles/b.jpg"), QByteArray(4096, 'x'), &newReason));
        QCOMPARE(newReason, QStringLiteral("File too large"));
    }
    QCOMPARE(int(refused), int(WzOutputFolder::Refusal::Failed));
    QCOMPARE(reason, QStringLiteral("File too large"));
    QCOMPARE(readFile(tile), QByteArray("old tile"));
    QCOMPARE(entries(dir.filePath(QStringLiteral("tiles"))), QStringList{QStringLiteral("a.jpg")});
}

// The tiles of a run are written from many threads into several folders at once: each folder is
// made and looked at once, and every file arrives whole.
void TestReplacingFile::outputFolderTakesWritesFromManyThreads()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    WzOutputFolder folder(out);
    QList<int> files(600);
    std::iota(files.begin(), files.end(), 0);
    std::atomic<int> failures{0};
    QtConcurrent::blockingMap(files, [&](int i) {
        QString reason;
        const QString name = QStringLiteral("l%1/t%2.jpg").arg(i % 3).arg(i);
        if (!folder.write(name, QByteArray::number(i), &reason))
            ++failures;
    });
    QCOMPARE(failures.load(), 0);
    QMap<QString, QByteArray> expected;
    for (int i : files)
        expected.insert(QStringLiteral("l%1/t%2.jpg").arg(i % 3).arg(i), QByteArray::number(i));
    QCOMPARE(folderContents(out), expected);
    QStringList folders = folder.foldersWritten();
    folders.sort();
    QCOMPARE(folders,
             (QStringList{out + QStringLiteral("/l0"), out + QStringLiteral("/l1"), out + QStringLiteral("/l2")}));
}

QTEST_GUILESS_MAIN(TestReplacingFile)
#include "tst_replacingfile.moc"
