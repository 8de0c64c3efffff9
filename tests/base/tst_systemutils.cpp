/*
 * Checks the helpers that keep the system awake, find a user folder, remove a tree, find the
 * folder two paths share, and copy one folder into another. Tests that change files build small
 * trees in a QTemporaryDir, call one helper and read the disk back, so a result is judged by what
 * lies there and not by a return value alone. State of the whole process, such as the keep-awake
 * hook, HOME or the file size limit, is changed only around the calls under test and set again
 * before the checks that could leave the function early.
 */
#include "base/wzsystemutils.h"
#include "support/filesizelimit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The resource must be compiled into the test with exactly these bytes: the resource rows of
// syncDecidesByTimeAndSize compare the copied file with resourceContent.
const QString resourceFile = QStringLiteral(":/synctest/component.txt");
const QByteArray resourceContent = "built-in component\n";

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its caller
// goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    // QFile does not create missing parent folders when it opens a file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here;
// where that matters, the tests ask QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Call this after the content is written, since writing dates the file to now again.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // ReadWrite keeps the content, where WriteOnly alone would truncate the file; the time can be
    // set only while the file is open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The target need not exist, which removeTreeLeavesLinkTargets uses to make a broken link.
void makeLink(const QString &target, const QString &link)
{
    QVERIFY2(QFile::link(target, link), qPrintable(link));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the rows for the test it is named after.
class TestSystemUtils : public QObject
{
    Q_OBJECT
private slots:
    void keepAwakeThrottles();
    void removeMissingFolder_data();
    void removeMissingFolder();
    void removeTree();
    void removeTreeLeavesLinkTargets();
    void relativeFolderPath_data();
    void relativeFolderPath();
    void syncCopiesTree();
    void syncDecidesByTimeAndSize_data();
    void syncDecidesByTimeAndSize();
    void syncSkipsLinks();
    void syncKeepsOldFileOnShortWrite();
    void installDirectory_data();
    void installDirectory();
    void userFolderExistsOrIsHome();
};

void TestSystemUtils::keepAwakeThrottles()
{
    int calls = 0;
    const WzKeepAwakeCall previous = setKeepAwakeCall([&calls] { ++calls; });
    keepAwake(); // the first call of the run always reaches the system
    keepAwake();
    keepAwake();
    // The hook refers to the local counter, so it has to go before this function returns, which a
    // failed QCOMPARE does at once.
    setKeepAwakeCall(previous);
    QCOMPARE(calls, 1);
}

// A dialog started in a missing folder would offer its name as the file name.
void TestSystemUtils::userFolderExistsOrIsHome()
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // QStandardPaths looks in the config folder for the user's own choice of folders; pointing it
    // at a folder that does not exist leaves the choice to HOME.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString missing = userFolder(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Pictures"))));
    const QString made = userFolder(QStandardPaths::PicturesLocation);
    // HOME is set again before the comparisons, as a failed one returns at once and would leave
    // later tests with a home that is deleted along with the QTemporaryDir.
    qputenv("HOME", previousHome);
    qputenv("XDG_CONFIG_HOME", previousConfig);
    QCOMPARE(missing, home.path());
    QCOMPARE(made, home.filePath(QStringLiteral("Pictures")));
}

void TestSystemUtils::removeMissingFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/rotavista-folder");
    // QDir takes an empty path as the current folder, so a removal that did not refuse it would
    // start on the folder the test runs in.
    QTest::newRow("empty path") << QString();
}

void TestSystemUtils::removeMissingFolder()
{
    QFETCH(QString, path);
    const QString working = QDir::currentPath();
    QVERIFY(!removeDirectoryRecursively(path));
    QVERIFY(QDir(working).exists());
}

void TestSystemUtils::removeTree()
{
    QTemporaryDir root;
    const QString tree = root.filePath(QStringLiteral("tree"));
    writeFile(tree + QStringLiteral("/a.txt"), "a");
    writeFile(tree + QStringLiteral("/.hidden"), "h");
    writeFile(tree + QStringLiteral("/sub/deeper/b.txt"), "b");
    writeFile(tree + QStringLiteral("/.hiddendir/c.txt"), "c");
    writeFile(tree + QStringLiteral("/sub/readonly.txt"), "r");
    // On Unix the permissions of the folder, not of the file, decide whether an entry can be
    // removed, so a read-only file must not stop the removal.
    QFile::setPermissions(tree + QStringLiteral("/sub/readonly.txt"), QFileDevice::ReadOwner);
    QDir().mkpath(tree + QStringLiteral("/emptydir"));

    QVERIFY(removeDirectoryRecursively(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QDir(root.path()).exists());
}

void TestSystemUtils::removeTreeLeavesLinkTargets()
{
    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    const QString tree = root.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/sub"));
    // A link to a folder counts as a folder for QFileInfo::isDir, so a removal that descends
    // without asking for links would delete keep.txt outside the tree.
    makeLink(outside, tree + QStringLiteral("/sub/folderlink"));
    makeLink(outside + QStringLiteral("/keep.txt"), tree + QStringLiteral("/filelink"));
    // QFileInfo::exists is false for a broken link; a removal that relied on it would leave the
    // link behind and then fail on a folder that is not empty.
    makeLink(root.filePath(QStringLiteral("missing")), tree + QStringLiteral("/brokenlink"));

    QVERIFY(removeDirectoryRecursively(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QCOMPARE(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

// The expected result is the deepest folder that both paths share, as an absolute path: /a/b/c/d
// and /a/b/x/y give /a/b.
void TestSystemUtils::relativeFolderPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    QTest::newRow("siblings") << "/out/site"
                              << "/out/project"
                              << "/out";
    QTest::newRow("same folder") << "/a/b"
                                 << "/a/b"
                                 << "/a/b";
    QTest::newRow("base below") << "/a/b"
                                << "/a/b/c"
                                << "/a/b";
    // Paths are compared by whole names: /a/b and /a/bc have their first four characters in
    // common, but as folders share only /a.
    QTest::newRow("name prefix is no ancestor") << "/a/b"
                                                << "/a/bc"
                                                << "/a";
    QTest::newRow("deep sibling") << "/a/b/c/d"
                                  << "/a/b/x/y"
                                  << "/a/b";
    QTest::newRow("only the root shared") << "/x/y"
                                          << "/z"
                                          << "/";
    QTest::newRow("case-sensitive") << "/Out/site"
                                    << "/out/site"
                                    << "/";
}

void TestSystemUtils::relativeFolderPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::relativeFolderPath(QDir(folder), QDir(base)), expected);
}

void TestSystemUtils::syncCopiesTree()
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    writeFile(source + QStringLiteral("/top.txt"), "top");
    writeFile(source + QStringLiteral("/a/b.txt"), "b");
    writeFile(source + QStringLiteral("/.hidden"), "hidden");
    const QString target = root.filePath(QStringLiteral("target"));
    // A left-over temporary file in a subfolder of the target is cleared away by the sync, while
    // own.txt, which the source does not have either, stays.
    writeFile(target + QStringLiteral("/a/qt_temp.Xy12"), "left over");
    writeFile(target + QStringLiteral("/own.txt"), "own");

    syncDirectory(QDir(source), QDir(target));

    QCOMPARE(readFile(target + QStringLiteral("/top.txt")), QByteArray("top"));
    QCOMPARE(readFile(target + QStringLiteral("/a/b.txt")), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/.hidden")));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/a/qt_temp.Xy12")));
    QCOMPARE(readFile(target + QStringLiteral("/own.txt")), QByteArray("own"));
}

void TestSystemUtils::syncDecidesByTimeAndSize_data()
{
    QTest::addColumn<bool>("fromResource");
    QTest::addColumn<QByteArray>("targetContent"); // empty: no target file
    QTest::addColumn<bool>("targetNewer");
    QTest::addColumn<bool>("copied");

    // Same size as the source, other bytes, so that a copy shows.
    const QByteArray sameSize = resourceContent.toUpper();
    // A file is copied when the target is missing, is older or has another size. With the 19 bytes
    // of resourceContent, a newer target of 19 bytes is left alone, but a newer one of 1 byte is
    // replaced.
    for (const bool resource : {false, true}) {
        const char *kind = resource ? "resource: " : "file: ";
        QTest::addRow("%smissing target", kind) << resource << QByteArray() << false << true;
        QTest::addRow("%solder target", kind) << resource << sameSize << false << true;
        QTest::addRow("%snewer target", kind) << resource << sameSize << true << false;
        QTest::addRow("%snewer target of other size", kind) << resource << QByteArray("x") << true << true;
    }
}

void TestSystemUtils::syncDecidesByTimeAndSize()
{
    QFETCH(bool, fromResource);
    QFETCH(QByteArray, targetContent);
    QFETCH(bool, targetNewer);
    QFETCH(bool, copied);

    // Disk sources are dated 2010; a resource counts with the build time, which lies
    // between that and now. Old targets are dated 2000, newer ones now.
    QTemporaryDir root;
    QString sourceFolder = QStringLiteral(":/synctest");
    if (!fromResource) {
        sourceFolder = root.filePath(QStringLiteral("source"));
        writeFile(sourceFolder + QStringLiteral("/component.txt"), resourceContent);
        setModified(sourceFolder + QStringLiteral("/component.txt"), QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    }
    const QString target = root.filePath(QStringLiteral("target"));
    const QString targetFile = target + QStringLiteral("/component.txt");
    if (!targetContent.isEmpty()) {
        writeFile(targetFile, targetContent);
        setModified(targetFile, targetNewer ? QDateTime::currentDateTime() : QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    }

    syncDirectory(QDir(sourceFolder), QDir(target));

    // The untouched target holds the upper-case bytes, so a copy made by mistake shows even though
    // the sizes agree.
    QCOMPARE(readFile(targetFile), copied ? resourceContent : targetContent);
}

void TestSystemUtils::syncSkipsLinks()
{
    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    const QString source = root.filePath(QStringLiteral("source"));
    // The new content is 11 bytes against 4 in the outside file, so by size alone a copy would be
    // due; only the link at the target holds it back.
    writeFile(source + QStringLiteral("/keep.txt"), "new content");
    writeFile(source + QStringLiteral("/sub/file.txt"), "file");
    makeLink(outside, source + QStringLiteral("/linkedfolder"));
    // This link leads back to the source itself, so a sync that followed it would descend without
    // end.
    makeLink(source, source + QStringLiteral("/sub/loop"));
    const QString target = root.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    makeLink(outside + QStringLiteral("/keep.txt"), target + QStringLiteral("/keep.txt"));
    // Were this link followed, sub/file.txt would be written to outside/file.txt, which the last
    // check looks for.
    makeLink(outside, target + QStringLiteral("/sub"));

    syncDirectory(QDir(source), QDir(target));

    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/linkedfolder")));
    QVERIFY(QFileInfo(target + QStringLiteral("/keep.txt")).isSymLink());
    QCOMPARE(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/file.txt")));
}

void TestSystemUtils::syncKeepsOldFileOnShortWrite()
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    // Small enough to sit in a write buffer, where a short write would go unseen.
    const QByteArray content(8000, 'n');
    writeFile(source + QStringLiteral("/skin.js"), content);
    const QString target = root.filePath(QStringLiteral("target"));
    const QString targetFile = target + QStringLiteral("/skin.js");
    writeFile(targetFile, "old");
    setModified(targetFile, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    {
        // The limit lasts only for this block, so the second sync below can write all 8000 bytes.
        const FileSizeLimit limit(1024);
        // Without a limit in force the first sync would simply succeed, and the checks after it
        // would tell nothing about a short write.
        QVERIFY(limit.active());
        syncDirectory(QDir(source), QDir(target));
    }
    QCOMPARE(readFile(targetFile), QByteArray("old"));
    // Hidden files are listed too, so a partly written temporary file would show under whatever
    // name it was left.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("skin.js")});

    // The failed sync must leave the target older or of another size, or this run would take it as
    // up to date and never repair it.
    syncDirectory(QDir(source), QDir(target)); // the disk takes it now
    QCOMPARE(readFile(targetFile), content);
}

void TestSystemUtils::installDirectory_data()
{
    QTest::addColumn<QString>("targetState");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("copied");

    QTest::newRow("missing") << "missing" << false << true;
    QTest::newRow("empty") << "empty" << false << true;
    // A hidden file counts as content, so a folder that looks empty in a plain listing is not
    // installed into.
    QTest::newRow("only a hidden file") << "hidden" << false << false;
    QTest::newRow("not empty") << "filled" << false << false;
    QTest::newRow("not empty, forced") << "filled" << true << true;
}

void TestSystemUtils::installDirectory()
{
    QFETCH(QString, targetState);
    QFETCH(bool, force);
    QFETCH(bool, copied);

    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    writeFile(source + QStringLiteral("/skin.xml"), "skin");
    const QString target = root.filePath(QStringLiteral("target"));
    // The state "missing" matches no branch, so the target folder does not exist when the install
    // starts.
    if (targetState == QLatin1String("empty"))
        QDir().mkpath(target);
    else if (targetState == QLatin1String("hidden"))
        writeFile(target + QStringLiteral("/.settings"), "s");
    else if (targetState == QLatin1String("filled"))
        writeFile(target + QStringLiteral("/mine.xml"), "mine");

    ::installDirectory(QDir(source), QDir(target), force);

    QCOMPARE(QFileInfo::exists(target + QStringLiteral("/skin.xml")), copied);
    // A forced install adds to the folder and does not clear it first: mine.xml stays beside the
    // new skin.xml.
    if (targetState == QLatin1String("filled"))
        QCOMPARE(readFile(target + QStringLiteral("/mine.xml")), QByteArray("mine"));
}

// This main creates a QCoreApplication, so the tests run without a display. The moc file has to be
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSystemUtils)
#include "tst_systemutils.moc"
