/*
 * Builds a small tree of files, folders and symbolic links under a temporary folder, then checks
 * the answers of WzFilePlace against it. Qt Test runs initTestCase first, then each test once per
 * row of the _data function that shares its name. Rows hold paths relative to m_base, which the
 * tests prepend. Expected values come from QFileInfo::canonicalFilePath or stand in the rows. Each
 * row gets a fresh ResolvedPaths, so remembered look-ups never pass from one row to the next.
 */
#include "base/wzfileplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Makes the parent folders first, because QFile does not create them. The result of mkpath can be
// ignored: without the folder, open fails and the function returns false.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// symlink does not ask whether the target exists, which is what allows a link to nowhere. It fails
// if the link's name is already taken.
bool makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

// The places of one run's files, each folder looked up once, are where a look-up of every name
// on the way leads: links to files and folders, a link that leads nowhere, names not there, ".."
// past a link, and the same folder asked again through another of its files.
class TestFilePlace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void canonicalAsFullLookup_data();
    void canonicalAsFullLookup();
    void reachedResolvesTheFolderOnly_data();
    void reachedResolvesTheFolderOnly();
    void placesAsFullLookup_data();
    void placesAsFullLookup();

private:
    // Removes the whole tree when the test object is destroyed.
    QTemporaryDir m_root;
    QString m_base;
};

void TestFilePlace::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The temporary folder may itself be reached through a link. With the links resolved here,
    // expected paths built by joining onto m_base can be compared as plain strings. A failed
    // QVERIFY in this function keeps the tests from running.
    m_base = QFileInfo(m_root.path()).canonicalFilePath();
    const QString project = m_base + QStringLiteral("/project");
    QVERIFY(writeFile(project + QStringLiteral("/images/a.jpg")));
    QVERIFY(writeFile(project + QStringLiteral("/images/b.jpg")));
    QVERIFY(writeFile(project + QStringLiteral("/.hidden/c.jpg")));
    QVERIFY(writeFile(m_base + QStringLiteral("/elsewhere/d.jpg")));
    QVERIFY(writeFile(m_base + QStringLiteral("/elsewhere/deeper/e.jpg")));
    QVERIFY(makeLink(m_base + QStringLiteral("/elsewhere/d.jpg"), project + QStringLiteral("/images/linked.jpg")));
    QVERIFY(makeLink(m_base + QStringLiteral("/elsewhere/deeper"), project + QStringLiteral("/deep")));
    // Nothing creates gone.jpg, so this link stays broken. Its target lies beside project, not in
    // it.
    QVERIFY(makeLink(m_base + QStringLiteral("/gone.jpg"), project + QStringLiteral("/images/dangling.jpg")));
    QVERIFY(makeLink(project + QStringLiteral("/.hidden"), project + QStringLiteral("/visible")));
}

void TestFilePlace::canonicalAsFullLookup_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("file") << QStringLiteral("project/images/a.jpg");
    QTest::newRow("another file of the folder") << QStringLiteral("project/images/b.jpg");
    QTest::newRow("folder") << QStringLiteral("project/images");
    QTest::newRow("link to a file") << QStringLiteral("project/images/linked.jpg");
    QTest::newRow("through a linked folder") << QStringLiteral("project/deep/e.jpg");
    QTest::newRow("linked folder") << QStringLiteral("project/deep");
    // The link is followed before the "..": deep leads to elsewhere/deeper, whose parent is
    // elsewhere, giving elsewhere/d.jpg. Tidying the text alone would give project/d.jpg, which
    // does not exist.
    QTest::newRow("up past a linked folder") << QStringLiteral("project/deep/../d.jpg");
    QTest::newRow("up past a folder") << QStringLiteral("project/images/../images/a.jpg");
    // canonicalFilePath returns an empty string for what does not exist, so this row and the next
    // two expect an empty answer.
    QTest::newRow("link that leads nowhere") << QStringLiteral("project/images/dangling.jpg");
    QTest::newRow("not there") << QStringLiteral("project/images/missing.jpg");
    QTest::newRow("below a file") << QStringLiteral("project/images/a.jpg/x");
    QTest::newRow("in a hidden folder through a link") << QStringLiteral("project/visible/c.jpg");
    QTest::newRow("doubled slashes and dots") << QStringLiteral("project//images/./a.jpg");
}

void TestFilePlace::canonicalAsFullLookup()
{
    QFETCH(QString, path);
    const QString absolute = m_base + QLatin1Char('/') + path;
    WzFilePlace::ResolvedPaths paths;
    // Asked first for a neighbour, so that its folder comes from what was looked up before.
    paths.canonical(m_base + QStringLiteral("/project/images/b.jpg"));
    paths.canonical(m_base + QStringLiteral("/project/deep/e.jpg"));
    QCOMPARE(paths.canonical(absolute), QFileInfo(absolute).canonicalFilePath());
    // The same question again, so that an answer given after the path has been looked up must
    // match too.
    QCOMPARE(paths.canonical(absolute), QFileInfo(absolute).canonicalFilePath());
}

void TestFilePlace::reachedResolvesTheFolderOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reached");
    QTest::newRow("file") << QStringLiteral("project/images/a.jpg") << QStringLiteral("project/images/a.jpg");
    // The folder's link is resolved though the file is missing: deep becomes elsewhere/deeper and
    // new.jpg is kept.
    QTest::newRow("not there yet") << QStringLiteral("project/deep/new.jpg")
                                   << QStringLiteral("elsewhere/deeper/new.jpg");
    // The last name is not followed, so the answer is not elsewhere/d.jpg.
    QTest::newRow("a link in its place stays")
        << QStringLiteral("project/images/linked.jpg") << QStringLiteral("project/images/linked.jpg");
    // A folder that cannot be resolved leaves the path as it was given.
    QTest::newRow("folder not there") << QStringLiteral("project/none/x.jpg") << QStringLiteral("project/none/x.jpg");
}

void TestFilePlace::reachedResolvesTheFolderOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, reached);
    WzFilePlace::ResolvedPaths paths;
    QCOMPARE(paths.reached(m_base + QLatin1Char('/') + path), m_base + QLatin1Char('/') + reached);
}

void TestFilePlace::placesAsFullLookup_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("photograph") << QStringLiteral("project/images/a.jpg") << QStringLiteral("project") << true << false;
    QTest::newRow("link out") << QStringLiteral("project/images/linked.jpg") << QStringLiteral("project") << false
                              << false;
    QTest::newRow("through a linked folder out")
        << QStringLiteral("project/deep/e.jpg") << QStringLiteral("project") << false << false;
    // The link sits in project, but its missing target would be outside, so it does not count as
    // inside.
    QTest::newRow("link that leads nowhere")
        << QStringLiteral("project/images/dangling.jpg") << QStringLiteral("project") << false << false;
    QTest::newRow("not there yet") << QStringLiteral("project/images/new.jpg") << QStringLiteral("project") << true
                                   << false;
    QTest::newRow("hidden folder") << QStringLiteral("project/.hidden/c.jpg") << QStringLiteral("project") << true
                                   << true;
    // No name in this path starts with a dot; it is hidden because visible leads to
    // project/.hidden, which is still inside project.
    QTest::newRow("hidden through a link")
        << QStringLiteral("project/visible/c.jpg") << QStringLiteral("project") << true << true;
    // A folder does not count as lying inside itself.
    QTest::newRow("folder itself") << QStringLiteral("project") << QStringLiteral("project") << false << false;
}

void TestFilePlace::placesAsFullLookup()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QFETCH(bool, hidden);
    const QString file = m_base + QLatin1Char('/') + path;
    const QString in = m_base + QLatin1Char('/') + folder;
    WzFilePlace::ResolvedPaths paths;
    // The second pass reuses the same ResolvedPaths, so both answers must hold once the first pass
    // has filled it.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(WzFilePlace::liesInside(file, in, paths), inside);
        QCOMPARE(WzFilePlace::isHidden(file, in, paths), hidden);
    }
}

// Supplies a main without a GUI, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFilePlace)
#include "tst_fileplace.moc"
