/*
 * Runs HtmlTemplateStep on a small project in a temporary folder and judges it by its return code,
 * its error list and what lies on disk afterwards. init() builds project, configuration and output
 * afresh, step() ties them into a step object, and a test then adds its own files, links or limits
 * before calling run(). Two kinds of result are covered: loose files in project/out and a zip
 * package in the project folder. The failing cases also check that files outside the output
 * folder, or an earlier package, are unchanged. Named pipes and symbolic links make the tests
 * depend on a Unix-like system.
 */
#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "base/wzwritejournal.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "output/template/htmltemplatestep.h"
#include "support/filesizelimit.h"
#include "support/foldercontents.h"

#include <QDomDocument>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <sys/stat.h>

#include <memory>

namespace {

// Stands in for a real project so that a preview can be produced without any rendering;
// projectInfo() adds nothing to the JSON object.
class PreviewProject : public WzProject
{
public:
    // The image is deliberately not the size asked for: a request for 400 x 400 yields 400 x 200.
    // The fill is needed because a new QImage holds uninitialised pixels.
    QImage previewImage(int width, int height, const WzProgressSPtr &) override
    {
        QImage image(width, height / 2, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return image;
    }
    void projectInfo(QJsonObject &) const override {}
};

// Creates missing parent folders and replaces existing content. QVERIFY leaves only this helper
// when the open fails, so the calling test carries on with a failure already recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or can't be opened gives an empty array, so a comparison with empty
// content would not prove that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHtmlTemplateStep : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of a data-driven one, so rows don't see each other's files.
    void init();
    void cleanup();
    void page();
    void failures_data();
    void failures();
    void chosenFilesAreRead();
    void package();
    void packageNeverWritesThroughALink_data();
    void packageNeverWritesThroughALink();
    void failedPackageKeepsThePreviousOne();

private:
    HtmlTemplateStep step(const QString &templateName, const QString &templateText = QString());

    // The members below are replaced by init(). Steps hold plain pointers to m_config and
    // m_output, so a step must not be used beyond the test that made it.
    std::unique_ptr<QTemporaryDir> m_dir;
    WzProjectSPtr m_project;
    QDomDocument m_dom;
    std::unique_ptr<RtvConfigObject> m_config;
    std::unique_ptr<RtvConfigObjectOutputHtmlCss> m_output;
};

void TestHtmlTemplateStep::init()
{
    // The new folder is created before the old one is released, and releasing the old one deletes
    // its whole tree.
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the template lookup at the temporary folder instead of the user's own. The setting
    // outlives the test object, which is why cleanup() has to remove it.
    QSettings().setValue(QStringLiteral("General/html/dir4"), m_dir->filePath(QStringLiteral("templates")));
    QDir().mkpath(m_dir->filePath(QStringLiteral("templates/html5")));
    m_project.reset(new PreviewProject);
    m_project->setBasePath(m_dir->filePath(QStringLiteral("project")));
    // The title is the value that the template in page() prints, so "Clock" has to match there.
    m_dom.setContent(QStringLiteral("<project><userdata><title>Clock</title></userdata><output/></project>"));
    m_config = std::make_unique<RtvConfigObject>(m_dom.documentElement());
    m_output = std::make_unique<RtvConfigObjectOutputHtmlCss>(
        m_dom.documentElement().firstChildElement(QStringLiteral("output")));
    // The name is relative to the project's base path: out/object.xml is the file
    // project/out/object.xml written next.
    m_output->setFilename(QStringLiteral("out/object.xml"));
    writeFile(m_dir->filePath(QStringLiteral("project/out/object.xml")), "<vrobject/>");
    writeFile(m_dir->filePath(QStringLiteral("project/out/tiles/c0_l0_0_0.jpg")), "tile");
}

void TestHtmlTemplateStep::cleanup()
{
    QSettings().remove(QStringLiteral("General/html/dir4"));
}

// Prepares a step that writes project/out/index.html from the given template. With an empty text
// no template file is written; callers use that to get the built-in page, to provoke a missing
// template, or to reuse a file from an earlier call.
HtmlTemplateStep TestHtmlTemplateStep::step(const QString &templateName, const QString &templateText)
{
    if (!templateText.isEmpty())
        writeFile(m_dir->filePath(QStringLiteral("templates/html5/") + templateName), templateText.toUtf8());
    HtmlTemplateStep s;
    s.project = m_project;
    s.templateType = QStringLiteral("html5");
    s.templateName = templateName;
    s.pageFileName = QStringLiteral("out/index.html");
    s.config = m_config.get();
    s.output = m_output.get();
    return s;
}

void TestHtmlTemplateStep::page()
{
    // The line break after the heading belongs to the page, while the second script block prints
    // nothing; together they give the expected "<h1>Clock</h1>\n".
    HtmlTemplateStep s =
        step(QStringLiteral("mine.wzt"),
             QStringLiteral("<h1><?wzs document.write(config.userdata.title); ?></h1>\n"
                            "<?wzs document.addfile('extra.css'); document.createutf8file('data/a.txt', 'A');"
                            " document.addfile(document.expandOutputFilename('object.xml')); ?>"));
    // The stylesheet lies beside the template, where the relative name in addfile() is looked up.
    // Writing it after step() is early enough, since the script executes only in run().
    writeFile(m_dir->filePath(QStringLiteral("templates/html5/extra.css")), "body{}");
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Done));
    QCOMPARE(s.errors, QStringList());
    const QString out = m_dir->filePath(QStringLiteral("project/out/"));
    QCOMPARE(readFile(out + QStringLiteral("index.html")), QByteArray("<h1>Clock</h1>\n"));
    QCOMPARE(readFile(out + QStringLiteral("extra.css")), QByteArray("body{}"));
    QCOMPARE(readFile(out + QStringLiteral("data/a.txt")), QByteArray("A"));
    QCOMPARE(readFile(out + QStringLiteral("object.xml")), QByteArray("<vrobject/>"));
    // The four are the files compared above, the page itself included.
    QCOMPARE(s.writtenFiles.size(), 4);

    // Without a template of its own the output gets the built-in page.
    HtmlTemplateStep builtIn = step(QStringLiteral("normal.wzt"));
    // No normal.wzt exists in the template folder, so the built-in one is used. Its page replaces
    // the index.html left by the first run.
    QCOMPARE(builtIn.run(WzProgressSPtr()), int(HtmlTemplateStep::Done));
    QVERIFY(readFile(out + QStringLiteral("index.html")).contains("new rotavistaPlayer(\"container\")"));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("preview.jpg")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("wzinfo.json")));
}

void TestHtmlTemplateStep::failures_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("message");
    // Starts with the quote that closes the file name, so appending it to a path pins down how the
    // reported path ends.
    const QString leadsOut = QStringLiteral("' was not written: it leads out of the output folder");
    // Seen from project/out, two levels up is the temporary folder itself, which is where
    // failures() looks for escaped.txt.
    QTest::newRow("writes outside its folder") << "<?wzs document.createfile('../../escaped.txt', 'x'); ?>"
                                               << QStringLiteral("out/../../escaped.txt") + leadsOut;
    QTest::newRow("absolute target") << "<?wzs document.createfile('/tmp/escaped.txt', 'x'); ?>"
                                     << QStringLiteral("'/tmp/escaped.txt") + leadsOut;
    QTest::newRow("a hidden file") << "<?wzs document.createfile('.htaccess', 'x'); ?>"
                                   << "out/.htaccess' was not written: it is hidden or lies in a hidden folder.";
    QTest::newRow("reads outside the known folders") << "<?wzs document.addfile('/etc/hostname', 'h.txt'); ?>"
                                                     << "The file '/etc/hostname' was not read: it lies outside";
    // Relative sources start at the template's folder, templates/html5: two levels up is the
    // temporary folder, then down into project.
    QTest::newRow("reads a hidden file of the project")
        << "<?wzs document.addfile('../../project/.ssh/id_rsa', 'k.txt'); ?>"
        << "project/.ssh/id_rsa' was not read: it is hidden or lies in a hidden folder";
    // Opening a pipe that has no writer blocks, so the refusal has to come before the open;
    // otherwise this row would hang rather than fail.
    QTest::newRow("reads a pipe") << "<?wzs document.addfile('../../project/pipe', 'p.txt'); ?>"
                                  << "project/pipe' was not read: it is not a regular file";
    QTest::newRow("script error") << "page\n<?wzs\nundefinedCall();\n?>"
                                  << "Template Error: Template script:\nException: ReferenceError: undefinedCall is "
                                     "not defined\n@\nundefinedCall();";
    // An empty text makes step() write no file, and unlike normal.wzt the name t.wzt has no
    // built-in page to fall back on.
    QTest::newRow("missing template") << QString() << "was not found.";
    // failures() finds this row by its name and puts a plain file at out/sub, so the folder for
    // sub/a.txt can't be created. Rename the row in both places.
    QTest::newRow("unwritable folder") << "<?wzs document.createfile('sub/a.txt', 'x'); ?>"
                                       << "could not be written";
    // Here the message quotes the name just as the script gave it, with no output folder in front,
    // unlike the rows for loose files.
    QTest::newRow("page outside the package") << "<?wzs document.zipoutput('../../../x'); document.write('p'); ?>"
                                              << QStringLiteral("'../../../x") + leadsOut;
    QTest::newRow("hidden page in the package")
        << "<?wzs document.zipoutput('.htaccess'); document.write('p'); ?>"
        << "'.htaccess' was not written: it is hidden or lies in a hidden folder.";
    // Links that already sit in the output folder, one to a file outside, one to a file not there yet.
    QTest::newRow("through a link out of the folder")
        << "<?wzs document.createfile('link.txt', 'pwned'); ?>" << QStringLiteral("out/link.txt") + leadsOut;
    // An existence check that follows links reports nothing here, yet opening the name for writing
    // would create the file the link leads to.
    QTest::newRow("through a dangling link")
        << "<?wzs document.createfile('dangling.txt', 'pwned'); ?>" << QStringLiteral("out/dangling.txt") + leadsOut;
}

void TestHtmlTemplateStep::failures()
{
    QFETCH(QString, templateText);
    QFETCH(QString, message);
    HtmlTemplateStep s = step(QStringLiteral("t.wzt"), templateText);
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("unwritable folder"))
        writeFile(m_dir->filePath(QStringLiteral("project/out/sub")), "a file where the folder should be");
    // The bait is laid for each row, not just the one that aims at it, so the checks after run()
    // can be the same throughout.
    writeFile(m_dir->filePath(QStringLiteral("outside.txt")), "precious");
    writeFile(m_dir->filePath(QStringLiteral("project/.ssh/id_rsa")), "precious");
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("project/pipe"))).constData(), 0600), 0);
    // QFile::link() takes the target first and the link's own name second.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("outside.txt")),
                        m_dir->filePath(QStringLiteral("project/out/link.txt"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("new.txt")),
                        m_dir->filePath(QStringLiteral("project/out/dangling.txt"))));
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Failed));
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors.first().endsWith(message) || s.errors.first().contains(message), qPrintable(s.errors.first()));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("escaped.txt"))));
    // This path is outside the temporary folder, so a file of that name left by anything else
    // makes the rows fail.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped.txt")));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("outside.txt"))), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("new.txt"))));
    if (QLatin1String(QTest::currentDataTag()) != QLatin1String("unwritable folder"))
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("project/out/index.html"))));
}

// What the user chose is read from anywhere, hidden or not.
void TestHtmlTemplateStep::chosenFilesAreRead()
{
    // The path would be refused on two counts: it lies outside both the project and the template
    // folder, and it is in a hidden folder.
    const QString chosen = m_dir->filePath(QStringLiteral("elsewhere/.notes/a.txt"));
    writeFile(chosen, "picked");
    HtmlTemplateStep s =
        step(QStringLiteral("t.wzt"), QStringLiteral("<?wzs document.addfile('%1', 'a.txt'); ?>").arg(chosen));
    // This first run has to fail, or the second would not show that remember() makes the
    // difference.
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Failed));
    m_project->choices().remember(chosen);
    // The empty text reuses the t.wzt written above. The choice is stored with the project, which
    // both steps share.
    s = step(QStringLiteral("t.wzt"));
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Done));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("project/out/a.txt"))), QByteArray("picked"));
}

void TestHtmlTemplateStep::package()
{
    HtmlTemplateStep s = step(QStringLiteral("normal.wzt"));
    s.packageFileName = QStringLiteral("object.wzpkg");
    // Names are relative to the output folder. These two plus the page, the preview and
    // wzinfo.json make up the five entries expected below.
    s.values.insert(QStringLiteral("_wz_filelist"),
                    QStringList{QStringLiteral("object.xml"), QStringLiteral("tiles/c0_l0_0_0.jpg")});
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Done));
    const QString path = m_dir->filePath(QStringLiteral("project/object.wzpkg"));
    // The wildcards on both sides and the Hidden flag would also catch names such as
    // object.wzpkg.part or .object.wzpkg.tmp, so a leftover partial file shows up here.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("project")))
                 .entryList({QStringLiteral("*object.wzpkg*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("object.wzpkg")});
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("project/out/index.html"))));

    QuaZip zip(path);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    // The comparison includes the order: the page comes first, and the tile precedes object.xml
    // although the list above names them the other way round.
    QCOMPARE(zip.getFileNameList(),
             (QStringList{QStringLiteral("index.html"), QStringLiteral("tiles/c0_l0_0_0.jpg"),
                          QStringLiteral("object.xml"), QStringLiteral("preview.jpg"), QStringLiteral("wzinfo.json")}));
    // Every entry deflated, its sizes in the local header (no data descriptor).
    const QByteArray bytes = readFile(path);
    qsizetype at = 0;
    int headers = 0;
    // Walks the raw bytes from one local header signature to the next. The flags are at offset 6
    // and the method at offset 8, both little-endian: bytes 08 00 give 8 | 0 << 8 = 8, deflate.
    // Flag bit 0x8 would announce a data descriptor.
    while ((at = bytes.indexOf("PK\x03\x04", at)) >= 0) {
        // The uchar casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and spoil the combined value.
        const auto flags = quint16(uchar(bytes[at + 6]) | uchar(bytes[at + 7]) << 8);
        const auto method = quint16(uchar(bytes[at + 8]) | uchar(bytes[at + 9]) << 8);
        QCOMPARE(flags & 0x8, 0);
        QCOMPARE(method, quint16(8));
        ++headers;
        // Steps past the signature just found; without this the search would return the same
        // position forever.
        at += 4;
    }
    QCOMPARE(headers, 5);
    QVERIFY(zip.setCurrentFile(QStringLiteral("tiles/c0_l0_0_0.jpg")));
    QuaZipFile tile(&zip);
    QVERIFY(tile.open(QIODevice::ReadOnly));
    QCOMPARE(tile.readAll(), QByteArray("tile"));
    // Both QuaZipFile objects read through the one QuaZip and its current entry, so the tile is
    // closed before another entry is selected.
    tile.close();
    QVERIFY(zip.setCurrentFile(QStringLiteral("index.html")));
    QuaZipFile page(&zip);
    QVERIFY(page.open(QIODevice::ReadOnly));
    // Inside the package the page and object.xml are neighbours, so the address carries no out/
    // prefix.
    QVERIFY(page.readAll().contains("obj.readConfigUrl(\"object.xml\");"));
}

// Links someone put where the package goes, the old partial name among them: the package takes its
// place, and nothing they lead to is written or read.
void TestHtmlTemplateStep::packageNeverWritesThroughALink_data()
{
    QTest::addColumn<QString>("planted"); // in the project folder, leading to the key
    QTest::newRow("in the package's place") << "object.wzpkg";
    QTest::newRow("in the partial file's place") << "object.wzpkg.part";
    QTest::newRow("dangling, in the package's place") << "";
}

void TestHtmlTemplateStep::packageNeverWritesThroughALink()
{
    QFETCH(QString, planted);
    const QString key = m_dir->filePath(QStringLiteral("home/.ssh/id_rsa"));
    // This also creates the home folder. Without it, writing through the dangling link to home/new
    // would fail anyway and the row would prove nothing.
    writeFile(key, "private key");
    const QString project = m_dir->filePath(QStringLiteral("project/"));
    const QString package = project + QStringLiteral("object.wzpkg");
    // An empty column value selects the dangling case: the link sits at object.wzpkg and leads to
    // home/new, which doesn't exist. The other rows lead to the existing key.
    const QString link = project + (planted.isEmpty() ? QStringLiteral("object.wzpkg") : planted);
    const QString leadsTo = planted.isEmpty() ? m_dir->filePath(QStringLiteral("home/new")) : key;
    QVERIFY(QFile::link(leadsTo, link));
    HtmlTemplateStep s = step(QStringLiteral("normal.wzt"));
    s.packageFileName = QStringLiteral("object.wzpkg");
    WzWriteJournal journal(project);
    s.journal = &journal;
    QCOMPARE(s.run(WzProgressSPtr()), int(HtmlTemplateStep::Done));
    // The step only borrows the journal, so it has to live through run(). The commit comes before
    // the checks so that they see the final state on disk.
    journal.commit();
    QCOMPARE(readFile(key), QByteArray("private key"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("home/new"))));
    // Reading the zip alone would not be enough, since opening a link shows the content of its
    // target.
    QVERIFY(!QFileInfo(package).isSymLink());
    QuaZip zip(package);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QVERIFY(zip.getFileNameList().contains(QStringLiteral("index.html")));
    // The link that was not in the package's place is not the step's to remove.
    if (link != package)
        QVERIFY(QFileInfo(link).isSymLink());
    // In the second row the planted object.wzpkg.part is still there, yet it must not be counted
    // as an unfinished save.
    QCOMPARE(unfinishedSaves(package), QStringList());
}

// A package that cannot be written whole (a full disk) leaves the previous one and no partial file,
// and says why.
void TestHtmlTemplateStep::failedPackageKeepsThePreviousOne()
{
    const QString package = m_dir->filePath(QStringLiteral("project/object.wzpkg"));
    writeFile(package, "previous package");
    // Random bytes hardly compress, so the 256 KiB tile stays far above the 64 KiB limit even when
    // deflated; regular data could shrink enough to fit. The fixed seed gives the same bytes in
    // each run.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    // Has to be written before the limit is set, as the tile itself is four times larger than the
    // limit allows.
    writeFile(m_dir->filePath(QStringLiteral("project/out/tiles/c0_l0_0_0.jpg")), noise);
    HtmlTemplateStep s = step(QStringLiteral("normal.wzt"));
    s.packageFileName = QStringLiteral("object.wzpkg");
    s.values.insert(QStringLiteral("_wz_filelist"), QStringList{QStringLiteral("tiles/c0_l0_0_0.jpg")});
    int result = HtmlTemplateStep::Done;
    {
        // Confined to this block so that the limit covers the run alone and is gone before the
        // results are checked; result is declared outside for that reason.
        const FileSizeLimit limit(64 * 1024);
        // Stops here if the limit did not take effect, since the run could then succeed and the
        // later failure would be misleading.
        QVERIFY(limit.active());
        result = s.run(WzProgressSPtr());
    }
    QCOMPARE(result, int(HtmlTemplateStep::Failed));
    QCOMPARE(s.errors,
             QStringList{QStringLiteral("The package '%1' could not be written: File too large").arg(package)});
    QCOMPARE(readFile(package), QByteArray("previous package"));
    QCOMPARE(unfinishedSaves(package), QStringList());
}

// Supplies main(). The .moc file has to be included below because the Q_OBJECT class is declared
// in a source file, not a header; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestHtmlTemplateStep)
#include "tst_htmltemplatestep.moc"
