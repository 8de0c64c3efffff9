// The output dock's folder rules: which folder the preview server serves for a page, which
// folders may never be erased, and erasing a folder's content.
#include "docks/wzoutputfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using WzOutputFolders::EraseRefusal;
Q_DECLARE_METATYPE(WzOutputFolders::EraseRefusal)

namespace {

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestOutputFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void servedFolder_data();
    void servedFolder();
    void eraseRefusal_data();
    void eraseRefusal();
    void eraseKeepsTheFolderAndLinkTargets();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &relative) const { return QDir::cleanPath(m_dir->path() + u'/' + relative); }
};

void TestOutputFolders::init()
{
    // Below the test's own home, so that the home folder can be an ancestor in a row.
    m_dir = std::make_unique<QTemporaryDir>(QDir::homePath() + QStringLiteral("/folders-XXXXXX"));
    QVERIFY(m_dir->isValid());
    for (const char *folder : {"project/out/web", "project/out/data", "project/outer", "project/a", "project/b"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
}

// Paths starting with "~" are below the home folder, with "=" absolute, others below the
// test's folder.
void TestOutputFolders::servedFolder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("served");

    QTest::newRow("page beside the player file") << "project/out"
                                                 << "project/out"
                                                 << "project/out";
    QTest::newRow("page in a subfolder of the player's") << "project/out/web"
                                                         << "project/out"
                                                         << "project/out";
    QTest::newRow("player in a subfolder of the page's") << "project/out"
                                                         << "project/out/data"
                                                         << "project/out";
    QTest::newRow("siblings share their parent") << "project/out/web"
                                                 << "project/out/data"
                                                 << "project/out";
    QTest::newRow("a name prefix is no ancestor") << "project/out"
                                                  << "project/outer"
                                                  << "project";
    QTest::newRow("only the root in common") << "project/a"
                                             << "=/usr/share"
                                             << "project/a";
    QTest::newRow("only the home folder in common") << "project/a"
                                                    << "~"
                                                    << "project/a";
    QTest::newRow("unclean paths") << "project/out/web/../web/"
                                   << "project/out/./"
                                   << "project/out";
}

void TestOutputFolders::servedFolder()
{
    QFETCH(QString, page);
    QFETCH(QString, player);
    QFETCH(QString, served);
    const auto resolve = [this](const QString &p) {
        if (p.startsWith(u'='))
            return p.mid(1);
        if (p.startsWith(u'~'))
            return QDir::homePath() + p.mid(1);
        return path(p);
    };
    QCOMPARE(WzOutputFolders::servedFolder(resolve(page), resolve(player)), resolve(served));
}

void TestOutputFolders::eraseRefusal_data()
{
    QTest::addColumn<QString>("output"); // "~" the home folder, "=" absolute, else below the test folder
    QTest::addColumn<EraseRefusal>("refusal");

    QTest::newRow("output folder") << "project/out" << EraseRefusal::None;
    QTest::newRow("output folder not made yet") << "project/new" << EraseRefusal::None;
    QTest::newRow("sibling named like the project") << "project-out" << EraseRefusal::None;
    QTest::newRow("project folder") << "project" << EraseRefusal::ProjectFolder;
    QTest::newRow("project folder, unclean") << "project/out/.." << EraseRefusal::ProjectFolder;
    QTest::newRow("above the project") << "." << EraseRefusal::ProjectFolder;
    QTest::newRow("link to the project folder") << "link-to-project" << EraseRefusal::ProjectFolder;
    QTest::newRow("home folder") << "~" << EraseRefusal::HomeFolder;
    QTest::newRow("link to the home folder") << "link-to-home" << EraseRefusal::HomeFolder;
    QTest::newRow("root") << "=/" << EraseRefusal::Root;
    QTest::newRow("root, unclean") << "=/tmp/.." << EraseRefusal::Root;
    QTest::newRow("no folder") << "=" << EraseRefusal::NoFolder;
}

void TestOutputFolders::eraseRefusal()
{
    QFETCH(QString, output);
    QFETCH(EraseRefusal, refusal);
    QVERIFY(QFile::link(path(QStringLiteral("project")), path(QStringLiteral("link-to-project"))));
    QVERIFY(QFile::link(QDir::homePath(), path(QStringLiteral("link-to-home"))));
    QString folder = output.startsWith(u'=') ? output.mid(1) : output == u"~" ? QDir::homePath() : path(output);
    if (output.endsWith(QLatin1String("..")))
        folder = output.startsWith(u'=') ? output.mid(1) : m_dir->path() + u'/' + output;
    QCOMPARE(WzOutputFolders::eraseRefusal(folder, path(QStringLiteral("project"))), refusal);
}

void TestOutputFolders::eraseKeepsTheFolderAndLinkTargets()
{
    const QString out = path(QStringLiteral("project/out"));
    QVERIFY(touch(out + QStringLiteral("/index.html")));
    QVERIFY(touch(out + QStringLiteral("/.hidden")));
    QVERIFY(touch(out + QStringLiteral("/images/a/b.jpg")));
    QVERIFY(touch(path(QStringLiteral("outside/keep.txt"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside")), out + QStringLiteral("/linked-folder")));
    QVERIFY(QFile::link(path(QStringLiteral("outside/keep.txt")), out + QStringLiteral("/linked-file")));
    QVERIFY(QFile::link(path(QStringLiteral("outside")), out + QStringLiteral("/images/deep-link")));

    QVERIFY(WzOutputFolders::eraseFolderContents(out));
    QVERIFY(QFileInfo(out).isDir());
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("outside/keep.txt"))));
}

QTEST_GUILESS_MAIN(TestOutputFolders)
#include "tst_outputfolders.moc"
