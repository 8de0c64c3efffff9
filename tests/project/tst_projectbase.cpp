/*
 * Runs small texts and paths through a project and compares the results with literal tables. The
 * slots ending in _data fill the rows, and the slot of the same name runs once for each row. Most
 * tests save the project into a temporary folder first, because names, folders and includes are
 * worked out from the project file. The folder is known only when a row runs, so the tables write
 * "@" for it and the test puts the real path in before comparing.
 */
#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"
#include "project/wzprojectfolders.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Placeholders, paths relative to the project, Markdown and the include comments of user texts.
class TestProjectBase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the tables are ready for every
    // project made later.
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void placeholdersOfUnsavedProject_data();
    void placeholdersOfUnsavedProject();
    void placeholdersOfSavedProject_data();
    void placeholdersOfSavedProject();
    void userdataExpansion();
    void markup_data();
    void markup();
    void includeConfinement_data();
    void includeConfinement();
    void includeBudget_data();
    void includeBudget();
    void relativePaths_data();
    void relativePaths();
    void expandSkinFileName();
    void basePathOfTheBase();
    void enterFoldersMakesMissingParents();

private:
    // A member and not a local of initTestCase, because its address is handed on there and has to
    // stay valid while the other tests run.
    QStringList m_warnings;
};

void TestProjectBase::placeholdersOfUnsavedProject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The brackets show that only the placeholders vanish. A project that was never saved has no
    // name or folder, so the four long forms give empty texts.
    QTest::newRow("named without project name") << "[$(n)$(p)$(d)$(f)]"
                                                << "[]";
    QTest::newRow("time stamp before any thumbnail") << "[$(t)]"
                                                     << "[]";
    QTest::newRow("unknown name removed") << "a$(unknown)b"
                                          << "ab";
    // Only the two characters "$(" go; the "b" after them is kept as ordinary text.
    QTest::newRow("open without close is deleted") << "a$(b"
                                                   << "ab";
    QTest::newRow("asterisk becomes semicolon, then empty") << "x$(*title)y"
                                                            << "xy";
    // Unlike the long forms above, which become empty, the short forms stay as written while the
    // project has no name.
    QTest::newRow("short forms need a project name") << "$n$d"
                                                     << "$n$d";
    QTest::newRow("empty text") << ""
                                << "";
}

void TestProjectBase::placeholdersOfUnsavedProject()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->expandPlaceholders(text), expected);
}

void TestProjectBase::placeholdersOfSavedProject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "@" stands for the project folder with "/"
    QTest::newRow("name") << "$n-$p-$(n)"
                          << "vase-vase-vase";
    // The folder ends with a slash, and a slash written after $d is not doubled: for /tmp/x,
    // "$d/img.jpg" gives /tmp/x/img.jpg, while "$d" alone gives /tmp/x/.
    QTest::newRow("folder") << "$d/img.jpg|$d|$(d)"
                            << "@img.jpg|@|@";
    // The name comes without its suffix, so a new one can be added: vase.rtvx gives <folder>/vase
    // and then vase.html.
    QTest::newRow("folder and name") << "$f.html|$(f)"
                                     << "@vase.html|@vase";
    // User data goes in as it is stored, without a second pass: the $n inside the title survives.
    // Author and the third field are unset, which leaves two blanks after "by" and empty
    // parentheses.
    QTest::newRow("user data") << "$ut by $ua ($uo)"
                               << "Shot of $n by  ()";
    QTest::newRow("trailing open deleted") << "$(n)$("
                                           << "vase";
}

void TestProjectBase::placeholdersOfSavedProject()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    // The title holds a placeholder itself, so the "user data" row can tell a single pass from a
    // repeated one.
    project->config()->userdata()->setTitle(QStringLiteral("Shot of $n"));
    QCOMPARE(project->save(dir.filePath(QStringLiteral("vase.rtvx")), WzProgressSPtr()), 0);
    expected.replace(u'@', dir.path() + u'/');
    QCOMPARE(project->expandPlaceholders(text), expected);
}

void TestProjectBase::userdataExpansion()
{
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    RtvConfigObjectUserdata *userdata = project->config()->userdata();
    userdata->setTitle(QStringLiteral("Shot of $n"));
    userdata->setDescription(QStringLiteral("$ut, described"));
    QCOMPARE(project->save(dir.filePath(QStringLiteral("vase.rtvx")), WzProgressSPtr()), 0);
    // Rewrites the stored fields in place, where expandPlaceholders only returns a new text. The
    // save above has to come first, since $n needs the project name.
    project->expandUserdata();
    QCOMPARE(userdata->title(), QStringLiteral("Shot of vase"));
    // The title was expanded first, so the description sees the finished title.
    QCOMPARE(userdata->description(), QStringLiteral("Shot of vase, described"));
    // A field that was never set must not appear as an empty element just because the expansion
    // visited it.
    QVERIFY(userdata->node().firstChildElement(QStringLiteral("author")).isNull());
}

void TestProjectBase::markup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Typographic replacement is part of the Markdown step: two hyphens become an en dash and
    // straight quotes become curly ones. The div and the line break before its end belong to the
    // exact result.
    QTest::newRow("markdown header") << "<!-- /md -->*Vase* -- \"old\""
                                     << "<div class=\"wzmarkdown\"><p><em>Vase</em> \u2013 \u201cold\u201d</p>\n</div>";
    QTest::newRow("markdown viewer header") << "<!-- /mv -->x"
                                            << "<div class=\"wzmarkdown\"><p>x</p>\n</div>";
    // Header names are compared with their letter case. "/MD" is taken as an unknown header, so
    // the comment goes and the asterisks stay.
    QTest::newRow("header in capitals is only removed") << "<!-- /MD -->*x*"
                                                        << "*x*";
    QTest::newRow("other header removed") << "<!-- /html -->  <b>x</b>"
                                          << "  <b>x</b>";
    // With no "-->" to be found, just "<!" is dropped and the rest remains as visible text.
    QTest::newRow("header without end loses two characters") << "<!-- /x"
                                                             << "-- /x";
    // A file that does not exist leaves nothing behind. An include that is refused keeps its
    // comment, as the rows of includeConfinement show.
    QTest::newRow("missing include disappears") << "a<!-- @missing.txt -->b"
                                                << "ab";
    QTest::newRow("plain text unchanged") << "no markup"
                                          << "no markup";
}

void TestProjectBase::markup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->save(dir.filePath(QStringLiteral("p.rtvx")), WzProgressSPtr()), 0);
    QCOMPARE(project->processText(text), expected);
}

void TestProjectBase::includeConfinement_data()
{
    // Here "@" in the include stands for the temporary folder. The expected text needs "@" for the
    // include sign as well, so the folder is written "@@" there: with /tmp/x, "@@/secret.txt"
    // becomes "@/tmp/x/secret.txt".
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("expected");
    // The project lies in <tmp>/project; <tmp>/secret.txt holds "SECRET".
    QTest::newRow("inside") << "part.txt"
                            << "[inside]";
    QTest::newRow("inside a sub-folder") << "texts/part.txt"
                                         << "[nested text]";
    QTest::newRow("nested includes") << "outer.txt"
                                     << "[outer(nested text)]";
    QTest::newRow("placeholder for the folder") << "$d/part.txt"
                                                << "[inside]";
    QTest::newRow("outside through parent step") << "../secret.txt"
                                                 << "[<!-- @../secret.txt -->]";
    // What counts is where the path ends up, not whether it contains "..": this one resolves to
    // part.txt in the project folder.
    QTest::newRow("parent step back inside") << "texts/../part.txt"
                                             << "[inside]";
    QTest::newRow("absolute") << "@/secret.txt"
                              << "[<!-- @@/secret.txt -->]";
    // The link itself lies in the project folder, but its target does not, and the target decides.
    QTest::newRow("symbolic link out") << "link.txt"
                                       << "[<!-- @link.txt -->]";
    QTest::newRow("symbolic folder link out") << "linked/secret.txt"
                                              << "[<!-- @linked/secret.txt -->]";
    // The file has 2 MB. One of exactly 1 MB is still taken in by includeBudget, so the limit for
    // a single file lies between the two.
    QTest::newRow("too large") << "large.txt"
                               << "[<!-- @large.txt -->]";
    // Each level adds one pair of parentheses. Eight pairs mean eight expansions; the ninth
    // include stays as a comment, which ends the recursion.
    QTest::newRow("includes itself") << "self.txt"
                                     << "[((((((((<!-- @self.txt -->))))))))]";
    QTest::newRow("web address") << "http://example.org/x"
                                 << "[<!-- @http://example.org/x -->]";
}

void TestProjectBase::includeConfinement()
{
    QFETCH(QString, include);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/secret.txt"), "SECRET");
    writeFile(root + QStringLiteral("/project/part.txt"), "inside");
    writeFile(root + QStringLiteral("/project/texts/part.txt"), "nested text");
    writeFile(root + QStringLiteral("/project/outer.txt"), "outer(<!-- @texts/part.txt -->)");
    writeFile(root + QStringLiteral("/project/self.txt"), "(<!-- @self.txt -->)");
    writeFile(root + QStringLiteral("/project/large.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    QVERIFY(QFile::link(root + QStringLiteral("/secret.txt"), root + QStringLiteral("/project/link.txt")));
    // Points at the parent of the project folder, so linked/secret.txt looks like a path below the
    // project and still reaches the file outside.
    QVERIFY(QFile::link(root, root + QStringLiteral("/project/linked")));

    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->save(root + QStringLiteral("/project/p.rtvx"), WzProgressSPtr()), 0);
    // Must happen before the include is set into the comment below, or the "@" of the include
    // syntax would be replaced too.
    include.replace(u'@', root);
    expected.replace(QStringLiteral("@@"), u'@' + root);
    QCOMPARE(project->processText(QStringLiteral("[<!-- @%1 -->]").arg(include)), expected);
    // Without a project nothing is included.
    QCOMPARE(processTextMarkup(QStringLiteral("<!-- @part.txt -->"), nullptr), QStringLiteral("<!-- @part.txt -->"));
}

void TestProjectBase::includeBudget_data()
{
    QTest::addColumn<QString>("text");
    // Counting "I" works because neither the include comments nor the filler "y" contain that
    // letter.
    QTest::addColumn<int>("expanded"); // includes taken in; each of the files begins with "I"
    QTest::addColumn<bool>("reported");
    // Twenty times itself, eight deep, would be twenty to the eighth expansions.
    QTest::newRow("a file that includes itself twenty times") << "<!-- @self20.txt -->" << 256 << true;
    // Four files of 1 MB fill the 4 MB exactly and are all accepted; the fifth would go beyond and
    // is left out.
    QTest::newRow("five files of a megabyte") << QStringLiteral("<!-- @mega.txt -->").repeated(5) << 4 << true;
    QTest::newRow("a few small includes") << QStringLiteral("<!-- @small.txt -->").repeated(3) << 3 << false;
}

// However includes nest, one text takes in at most a few hundred of them and a few megabytes;
// the rest stay as they are, and the export hears of it.
void TestProjectBase::includeBudget()
{
    QFETCH(QString, text);
    QFETCH(int, expanded);
    QFETCH(bool, reported);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("self20.txt")), "I" + QByteArray("<!-- @self20.txt -->").repeated(20));
    // One "I" and 1024 * 1024 - 1 filler bytes make exactly one megabyte.
    writeFile(dir.filePath(QStringLiteral("mega.txt")), "I" + QByteArray(1024 * 1024 - 1, 'y'));
    writeFile(dir.filePath(QStringLiteral("small.txt")), "I");
    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->save(dir.filePath(QStringLiteral("p.rtvx")), WzProgressSPtr()), 0);

    // Has to exist before processText runs: it is not passed to the call, yet it gathers the
    // problems met there.
    WzTextExpansionReport report;
    const QString result = project->processText(text);
    QCOMPARE(result.count(u'I'), expanded);
    // One message for the whole text, however many includes were left out.
    QCOMPARE(report.problems(),
             reported
                 ? QStringList{QStringLiteral("A text includes more than 256 files or 4 MB; the rest were left out.")}
                 : QStringList());
}

void TestProjectBase::relativePaths_data()
{
    QTest::addColumn<QString>("path");     // below the temporary folder
    QTest::addColumn<QString>("expected"); // "@" stands for the temporary folder
    // The project is saved as <tmp>/a/b/p.rtvx.
    QTest::newRow("beside") << "a/b/img.jpg"
                            << "img.jpg";
    QTest::newRow("below") << "a/b/c/img.jpg"
                           << "c/img.jpg";
    QTest::newRow("one folder above") << "a/img.jpg"
                                      << "../img.jpg";
    // Going up is limited to one step. From a/b this path would need ../../img.jpg, so it is kept
    // absolute.
    QTest::newRow("two folders above stays absolute") << "img.jpg"
                                                      << "@/img.jpg";
}

void TestProjectBase::relativePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    // The folder has to be there before the save, which the test expects to succeed.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a/b"))));
    QCOMPARE(project->save(dir.filePath(QStringLiteral("a/b/p.rtvx")), WzProgressSPtr()), 0);
    expected.replace(u'@', dir.path());
    const QString relative = project->relativePath(dir.filePath(path));
    QCOMPARE(relative, expected);
    // The way back must give the original path without "..": ../img.jpg seen from a/b becomes
    // a/img.jpg again.
    QCOMPARE(project->expandFilename(relative, true), dir.filePath(path));
    // A web address gets its placeholders filled in, but no project folder in front.
    QCOMPARE(project->expandFilename(QStringLiteral("https://example.org/$n.jpg"), true),
             QStringLiteral("https://example.org/p.jpg"));
}

void TestProjectBase::expandSkinFileName()
{
    QTemporaryDir dir;
    QSettings().setValue(QStringLiteral("General/skin/dir"), dir.path());
    const WzObjectProjectSPtr project = newProject();
    QString name = QStringLiteral("simple");
    // A bare name gets the skin folder from the settings and the suffix .wzsk; a full path with
    // its own suffix, as below, is left alone.
    project->expandSkinFileName(name, false);
    QCOMPARE(name, dir.path() + QStringLiteral("/simple.wzsk"));
    name = QStringLiteral("/elsewhere/custom.zip");
    project->expandSkinFileName(name, false);
    QCOMPARE(name, QStringLiteral("/elsewhere/custom.zip"));
    // Settings outlast the test function, so the key is removed for the tests that follow.
    QSettings().remove(QStringLiteral("General/skin/dir"));
}

void TestProjectBase::basePathOfTheBase()
{
    // The base class keeps the base path relative to the project file where it can.
    class Document : public WzProject
    {
    public:
        void projectInfo(QJsonObject &) const override {}
    } document;
    // Set before the base path, which is measured against this folder. The folders need not exist,
    // as only the path texts are compared.
    document.setFileName(QStringLiteral("/data/projects/p.rtvx"));
    document.setBasePath(QStringLiteral("/data/projects/images"));
    QCOMPARE(document.basePath(false), QStringLiteral("images"));
    // The full form ends with a slash, the relative form above does not.
    QCOMPARE(document.basePath(true), QStringLiteral("/data/projects/images/"));
    document.setBasePath(QStringLiteral("/data/projects"));
    // A base path equal to the project folder is relative to itself and therefore empty.
    QCOMPARE(document.basePath(false), QString());
    document.setBasePath(QStringLiteral("/other/images"));
    // Outside the project folder there is no short form, so even the call with false returns the
    // full path with its slash.
    QCOMPARE(document.basePath(false), QStringLiteral("/other/images/"));
    QVERIFY(!document.isModified());
}

// A fresh user data folder may not exist yet: every level down to the last is made.
void TestProjectBase::enterFoldersMakesMissingParents()
{
    QTemporaryDir dir;
    const QDir entered = enterFolders(QDir(dir.filePath(QStringLiteral("data/missing"))),
                                      {QStringLiteral("Org"), QStringLiteral("App")});
    QCOMPARE(entered.absolutePath(), dir.filePath(QStringLiteral("data/missing/Org/App")));
    // A path can be put together without any folder being made, so the comparison above is not
    // enough.
    QVERIFY(entered.exists());
}

// Starts a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestProjectBase)
#include "tst_projectbase.moc"
