// A file written beside its target and renamed into place: what lies in the target's place
// (nothing, a file, a link someone put there) and what a failed write leaves.
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace {

// What the file system was asked in order, by file name: "sync <name>" for each fdatasync or
// fsync, "rename <from> <to>" for each rename, while recording is on.
QStringList fileSystemCalls;
bool recordingCalls = false;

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

QTEST_GUILESS_MAIN(TestReplacingFile)
#include "tst_replacingfile.moc"
