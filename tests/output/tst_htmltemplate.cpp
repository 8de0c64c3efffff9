/*
 * Tests the path from an HTML template to the files of a published page. HtmlTemplate splits the
 * template text into document code and form code; runDocument then runs the document code as a
 * script with the project, configuration, output and form values, and returns an
 * HtmlTemplateDocument holding the page text, the file entries and the zip request. The early
 * tests take these steps singly with small scripts, the later ones run the built-in normal.wzt and
 * wzpkg.wzt and examine the page, the entries and wzinfo.json. PreviewProject and Outputs supply
 * fixed input, so expected sizes and texts can be written out.
 */
#include "base/wzfilegate.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/wzexception.h"
#include "output/template/htmltemplate.h"
#include "output/template/htmltemplatedocument.h"
#include "project/wzprojecthost.h"
#include "support/warningfree.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A project whose start view is a 1000 × 500 image; the preview is scaled into the box.
class PreviewProject : public WzProject
{
public:
    // Keeps the 2:1 shape, so the result usually fills just one side of the box: 640 x 480 gives
    // 640 x 320. The same arguments give the same pixels, which lets a test compare encoded bytes.
    QImage previewImage(int width, int height, const WzProgressSPtr &) override
    {
        QImage image(1000, 500, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void projectInfo(QJsonObject &) const override {}
};

// The same, named as a saved project is named by its file.
class NamedProject : public PreviewProject
{
public:
    // Ignores its argument, so the fallback from title to project name has one known answer.
    QString projectName(bool) const override { return QStringLiteral("Vase"); }
};

// A configuration and an output built from elements of one small DOM. dom is declared first and so
// destroyed last, after the two objects made from its elements.
struct Outputs
{
    QDomDocument dom;
    std::unique_ptr<RtvConfigObject> config;
    std::unique_ptr<RtvConfigObjectOutputHtmlCss> output;

    explicit Outputs(const QString &fileName)
    {
        // Once the XML is decoded the title is "Old & <b>Clock</b>", which gives the page tests
        // both a character to encode and tags to remove. No window height is stated, so the
        // output's own default applies.
        dom.setContent(QStringLiteral("<project><userdata><title>Old &amp; &lt;b&gt;Clock&lt;/b&gt;</title></userdata>"
                                      "<output><filename/><windowwidth>640</windowwidth></output></project>"));
        config = std::make_unique<RtvConfigObject>(dom.documentElement());
        output = std::make_unique<RtvConfigObjectOutputHtmlCss>(
            dom.documentElement().firstChildElement(QStringLiteral("output")));
        output->setFilename(fileName);
    }
};

// Keeps the notices a document shows the user.
class NoticeHost : public WzProjectHost
{
public:
    // Stores the pointer without owning it; the list must live as long as the host is installed.
    explicit NoticeHost(QStringList *notices)
        : m_notices(notices)
    {
    }
    // Title and text are joined with a bar, so one comparison covers both.
    void information(const QString &title, const QString &text) override { m_notices->append(title + u'|' + text); }

private:
    QStringList *m_notices;
};

// Splitting an empty string would give a list with one empty entry, so empty code is turned into
// an empty list to match the expected value of rows without code.
QStringList lines(const QString &code)
{
    return code.isEmpty() ? QStringList() : code.split(QLatin1Char('\n'));
}

} // namespace

class TestHtmlTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so the check is set up anew
    // for each of them.
    void init() { failOnAnyWarning(); }
    void parse_data();
    void parse();
    void load();
    void templateDir();
    void documentMethods();
    void alertReachesTheHost();
    void encodeUrl_data();
    void encodeUrl();
    void fileEntries();
    void previewImage();
    void outputGlobals();
    void scriptsSeeSnapshots();
    void formListsAreArrays_data();
    void formListsAreArrays();
    void scriptErrors_data();
    void scriptErrors();
    void safeFileNames_data();
    void safeFileNames();
    void pageTemplateDefaults();
    void pageTemplateOptions();
    void packageTemplate();
    void pageTitleIsNeverEmpty_data();
    void pageTitleIsNeverEmpty();
};

// A line of page text becomes a writeln call, and text followed by a section on its line becomes a
// write, so no line break is added there. Code inside wzs and wzf sections is taken over as it
// stands, blanks included.
void TestHtmlTemplate::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("document");
    QTest::addColumn<QStringList>("form");

    QTest::newRow("empty") << QString() << QStringList() << QStringList();
    QTest::newRow("page line") << "abc" << QStringList{QStringLiteral("document.writeln(\"abc\");")} << QStringList();
    QTest::newRow("section between page text")
        << "A<?wzs x ?>B"
        << QStringList{QStringLiteral("document.write(\"A\");"), QStringLiteral(" x "),
                       QStringLiteral("document.writeln(\"B\");")}
        << QStringList();
    // The text ends up inside a double-quoted script string, so quotes and backslashes are
    // escaped; the single quote is escaped as well.
    QTest::newRow("quotes and backslash")
        << "say \"it's\" \\" << QStringList{QStringLiteral("document.writeln(\"say \\\"it\\'s\\\" \\\\\");")}
        << QStringList();
    // parse takes a carriage return by itself as a line end. load differs: it drops such a
    // character, as its own test shows with "tail".
    QTest::newRow("lone carriage return")
        << "a\rb" << QStringList{QStringLiteral("document.writeln(\"a\");"), QStringLiteral("document.writeln(\"b\");")}
        << QStringList();
    // Neither the blank line between a and b nor the line end after the section produces a call.
    QTest::newRow("crlf as lf") << "a\r\n\r\nb<?wzs c ?>\r\n"
                                << QStringList{QStringLiteral("document.writeln(\"a\");"),
                                               QStringLiteral("document.write(\"b\");"), QStringLiteral(" c ")}
                                << QStringList();
    // The two wzf sections are collected into one code in the order they occur, without the wzs
    // code between them. The blank line after "three" is dropped.
    QTest::newRow("form sections in file order")
        << "<?wzf one?>\n<?wzs two?>\n<?wzf\nthree\n\n?>" << QStringList{QStringLiteral(" two")}
        << QStringList{QStringLiteral(" one"), QStringLiteral("three")};
    // A marker of an unknown kind, or with no kind, swallows its section, while the page text
    // behind the closing mark is kept.
    QTest::newRow("no kind drops content")
        << "<?wzx dropped ?>p\n<?wz\nalso\n?>q"
        << QStringList{QStringLiteral("document.writeln(\"p\");"), QStringLiteral("document.writeln(\"q\");")}
        << QStringList();
    // A section that is not closed runs to the end of the text, and its code is kept.
    QTest::newRow("unclosed section") << "<?wzs a\nb" << QStringList{QStringLiteral(" a"), QStringLiteral("b")}
                                      << QStringList();
    QTest::newRow("stray close in page text")
        << "x ?> y" << QStringList{QStringLiteral("document.writeln(\"x ?> y\");")} << QStringList();
    // Sections do not nest: the first closing mark ends the outer one, and the inner marker stays
    // in its code.
    QTest::newRow("nested marker is content")
        << "<?wzs a <?wzf b ?>" << QStringList{QStringLiteral(" a <?wzf b ")} << QStringList();
}

void TestHtmlTemplate::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, document);
    QFETCH(QStringList, form);
    HtmlTemplate htmlTemplate;
    htmlTemplate.parse(text);
    // lines would turn a trailing line feed into an extra empty entry, so this also checks that
    // the code ends without one.
    QCOMPARE(lines(htmlTemplate.documentCode), document);
    QCOMPARE(lines(htmlTemplate.formCode), form);
}

void TestHtmlTemplate::load()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.wzt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes mix a UTF-8 letter, CRLF line ends, a lone carriage return inside a word and a
    // zero byte, after which the rest is not read. The zero is appended as a separate array
    // because a literal passed as a C string would end at it.
    file.write(QByteArray("<p>\xc3\xa9</p>\r\n<?wzf form.addLine(); ?>\r\nta\ril") + QByteArray(1, '\0') + "ignored");
    file.close();

    HtmlTemplate htmlTemplate;
    // The template lies in a temporary folder, so it is loaded through an unconfined gate; 0 means
    // success.
    QCOMPARE(htmlTemplate.load(path, WzFileGate::unconfined()), 0);
    QCOMPARE(htmlTemplate.fileName, path);
    QCOMPARE(lines(htmlTemplate.documentCode), (QStringList{QString::fromUtf8("document.writeln(\"<p>\xc3\xa9</p>\");"),
                                                            QStringLiteral("document.writeln(\"tail\");")}));
    QCOMPARE(htmlTemplate.formCode, QStringLiteral(" form.addLine(); "));

    // A missing file keeps the codes and records the name.
    const QString missing = dir.filePath(QStringLiteral("missing.wzt"));
    QCOMPARE(htmlTemplate.load(missing, WzFileGate::unconfined()), 1);
    QCOMPARE(htmlTemplate.fileName, missing);
    QCOMPARE(htmlTemplate.formCode, QStringLiteral(" form.addLine(); "));
}

// Walks through the three places in turn: the default folder when nothing is configured, the
// configured folder itself, and its html5 subfolder once there is one.
void TestHtmlTemplate::templateDir()
{
    QSettings().remove(QStringLiteral("General/html/dir4"));
    const QDir created = htmlTemplateDir(QStringLiteral("html5"));
    QVERIFY(created.exists());
    QVERIFY(created.absolutePath().endsWith(QStringLiteral("/TallowmereSoftware/Rotavista4/HtmlTemplates/html5")));

    QTemporaryDir configured;
    QSettings().setValue(QStringLiteral("General/html/dir4"), configured.path());
    QCOMPARE(htmlTemplateDir(QStringLiteral("html5")).absolutePath(), QDir(configured.path()).absolutePath());
    // The default folder is created on demand, but nothing is created inside a configured one.
    QVERIFY(!QFileInfo::exists(configured.filePath(QStringLiteral("html5"))));
    QDir(configured.path()).mkdir(QStringLiteral("html5"));
    QCOMPARE(htmlTemplateDir(QStringLiteral("html5")).absolutePath(),
             QDir(configured.filePath(QStringLiteral("html5"))).absolutePath());
    // Settings outlast the test, while the configured folder is deleted at its end, so later
    // lookups must not find this value.
    QSettings().remove(QStringLiteral("General/html/dir4"));
}

void TestHtmlTemplate::documentMethods()
{
    HtmlTemplate htmlTemplate;
    // Three sections on three lines; the line breaks between them must add nothing to the page, so
    // the breaks in the expected text come from writeln and writelnEncoded alone.
    htmlTemplate.parse(
        QStringLiteral("<?wzs document.writeln('a'); document.write('b'); ?>\n"
                       "<?wzs document.write(document.encode('<\u00e9>'));"
                       " document.write(document.encode('<\u00e9>', true)); ?>\n"
                       "<?wzs document.writelnEncoded('&'); document.write(document.encodeUrlUtf8('\u00e9 /x'));"
                       " document.write(document.removeTags('<b>bold</b>')); ?>"));
    // Braces are needed: with parentheses this line would declare a function instead of an object.
    Outputs outputs{QString()};
    // runDocument returns a plain pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<HtmlTemplateDocument> document(
        HtmlTemplate::runDocument(htmlTemplate.documentCode, {}, WzProjectSPtr(new PreviewProject),
                                  outputs.config.get(), outputs.output.get(), QStringLiteral("/tmp/out/index.html")));
    // By default encode turns the angle brackets into entities; with true it leaves them and still
    // encodes the accented letter as &#233;. encodeUrlUtf8 writes the letter as two bytes in
    // upper-case hex and keeps the slash.
    QCOMPARE(document->pageText, QStringLiteral("a\nb&lt;&#233;&gt;<&#233;>&amp;\n%C3%A9%20/xbold"));
    QVERIFY(!document->zipOutput);

    // A document that writes nothing still gives a (empty) page.
    std::unique_ptr<HtmlTemplateDocument> empty(
        HtmlTemplate::runDocument(QString(), {}, WzProjectSPtr(new PreviewProject), outputs.config.get(),
                                  outputs.output.get(), QStringLiteral("/tmp/i.html")));
    QVERIFY(empty->pageText.isEmpty());
}

// An alert is the application's to show: batch export and tests get it without a window,
// and the document run goes on after it.
void TestHtmlTemplate::alertReachesTheHost()
{
    QStringList notices;
    // Hands the host over for the whole process, so it has to be replaced again before the test
    // ends.
    WzProjectHost::install(std::make_unique<NoticeHost>(&notices));
    Outputs outputs{QString()};
    std::unique_ptr<HtmlTemplateDocument> document(HtmlTemplate::runDocument(
        QStringLiteral("document.alert('Ready'); document.write('after');"), {}, WzProjectSPtr(new PreviewProject),
        outputs.config.get(), outputs.output.get(), QStringLiteral("/tmp/out/index.html")));
    // Taken out before notices goes out of scope, as the host writes through a pointer to it.
    WzProjectHost::install(nullptr);
    QCOMPARE(notices, QStringList{QStringLiteral("HTML|Ready")});
    QCOMPARE(document->pageText, QStringLiteral("after"));
}

void TestHtmlTemplate::encodeUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("space") << "a b/c.html"
                           << "a%20b/c.html";
    // One Latin-1 byte in lower-case hex, %e9, where encodeUrlUtf8 gives %C3%A9 for the same
    // letter.
    QTest::newRow("latin-1 lower-case hex") << QString::fromUtf8("\xc3\xa9") << "%e9";
    // These characters pass through unchanged; the next row has the punctuation that is escaped.
    QTest::newRow("kept") << "!\"()*-._azAZ09"
                          << "!\"()*-._azAZ09";
    QTest::newRow("encoded set") << "#$%&'+,:;<=>?@[]^`{|}~"
                                 << "%23%24%25%26%27%2b%2c%3a%3b%3c%3d%3e%3f%40%5b%5d%5e%60%7b%7c%7d%7e";
    // The euro sign has no Latin-1 byte to write as hex, so it is left as it is.
    QTest::newRow("above latin-1 unchanged") << QString::fromUtf8("\xe2\x82\xac") << QString::fromUtf8("\xe2\x82\xac");
}

void TestHtmlTemplate::encodeUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    // No project is given, as encodeUrl depends on its argument alone.
    HtmlTemplateDocument document{WzProjectSPtr(), QString()};
    QCOMPARE(document.encodeUrl(text), encoded);
}

void TestHtmlTemplate::fileEntries()
{
    HtmlTemplateDocument document(WzProjectSPtr(), QStringLiteral("/out/index.html"));
    // With one argument the entry is named after the last part of the path, here skin.js.
    document.addfile(QStringLiteral("C:/x/skin.js"));
    document.createfile(QStringLiteral("a.txt"), QStringLiteral("A"));
    // A second entry called skin.js takes the place of the first and keeps its position, so the
    // count below is 2 and the source is the later file.
    document.addfile(QStringLiteral("/other/skin2.js"), QStringLiteral("skin.js"));
    QCOMPARE(document.files.size(), 2);
    QCOMPARE(document.files.at(0).fileName, QStringLiteral("skin.js"));
    QCOMPARE(document.files.at(0).sourceFile, QStringLiteral("/other/skin2.js"));
    document.removefile(QStringLiteral("a.txt"));
    document.removefile(QStringLiteral("none"));
    // Names are matched with regard to case, and an unknown name is ignored: after these three
    // calls skin.js is still there and one entry remains.
    document.removefile(QStringLiteral("SKIN.JS"));
    QCOMPARE(document.files.size(), 1);
    document.createutf8file(QStringLiteral("u.txt"), QString::fromUtf8("\xc3\xa9"));
    // The text is stored as UTF-8, so one letter becomes the two bytes C3 A9.
    QCOMPARE(document.files.last().data, QByteArray("\xc3\xa9"));
    // Resolved against the page's folder: a and .. cancel out, which leaves /out/b.js.
    // relativeOutputFilename goes the other way.
    QCOMPARE(document.expandOutputFilename(QStringLiteral("a/../b.js")), QStringLiteral("/out/b.js"));
    QCOMPARE(document.relativeOutputFilename(QStringLiteral("/out/t/x.jpg")), QStringLiteral("t/x.jpg"));
    // Without a project the project services hand their argument back.
    QCOMPARE(document.expandVariables(QStringLiteral("$n")), QStringLiteral("$n"));
    QCOMPARE(document.addPreviewImage(QStringLiteral("p.jpg"), 10, 10), QSize(-1, -1));
}

void TestHtmlTemplate::previewImage()
{
    const WzProjectSPtr project(new PreviewProject);
    HtmlTemplateDocument document(project, QStringLiteral("/out/index.html"));
    // The size returned is that of the image made, not of the box asked for. The factor is the
    // smaller of 640 / 1000 and 480 / 500, so 1000 x 500 becomes 640 x 320.
    QCOMPARE(document.addPreviewImage(QStringLiteral("preview.jpg"), 640, 480), QSize(640, 320));
    QCOMPARE(document.addPreviewImage(QStringLiteral("preview.png"), 100, 100), QSize(100, 50));
    QCOMPARE(document.files.size(), 2);
    // Reads the stored bytes back, so format and size come from the encoded file and not from what
    // the call reported.
    QBuffer jpeg(&document.files[0].data);
    QImageReader reader(&jpeg);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(640, 320));
    QVERIFY(document.files.at(1).data.startsWith("\x89PNG"));
    // Quality 90 when none is given: the same bytes as an explicit 90, fewer than at 100.
    QBuffer explicit90;
    explicit90.open(QIODevice::WriteOnly);
    // A second rendering with the same box has the same pixels, so a difference in the bytes can
    // only come from how they were encoded.
    QImage image = PreviewProject().previewImage(640, 480, {});
    image.save(&explicit90, "JPG", 90);
    QCOMPARE(document.files.at(0).data, explicit90.data());
}

void TestHtmlTemplate::outputGlobals()
{
    QTemporaryDir dir;
    auto project = WzProjectSPtr(new PreviewProject);
    // The relative output name is resolved against this folder, which also holds the page's output
    // folder.
    project->setBasePath(dir.path());
    Outputs outputs(QStringLiteral("output/object.xml"));
    // typeof gives "undefined" for a name that does not exist, where reading outputskinfile
    // directly would raise a ReferenceError and end the script.
    const QString code = QStringLiteral("document.write(outputfile + '|' + outputbase + '|' + outputvrskinfile"
                                        " + '|' + typeof outputskinfile); document.zipoutput('index.html');");
    std::unique_ptr<HtmlTemplateDocument> document(
        HtmlTemplate::runDocument(code, {}, project, outputs.config.get(), outputs.output.get(),
                                  dir.filePath(QStringLiteral("output/index.html"))));
    // outputfile is relative to the page's folder, not to the project: both lie in output, so the
    // bare name remains and outputbase is a dot.
    QCOMPARE(document->pageText, QStringLiteral("object.xml|.|false|undefined"));
    QVERIFY(document->zipOutput);
    QCOMPARE(document->zipDocumentName, QStringLiteral("index.html"));

    // With the configuration one folder below the page, outputfile gains the folder and outputbase
    // names it.
    outputs.output->setFilename(QStringLiteral("output/data/object.xml"));
    document.reset(HtmlTemplate::runDocument(QStringLiteral("document.write(outputfile + '|' + outputbase);"), {},
                                             project, outputs.config.get(), outputs.output.get(),
                                             dir.filePath(QStringLiteral("output/index.html"))));
    QCOMPARE(document->pageText, QStringLiteral("data/object.xml|data"));
}

// Scripts may read the configuration, but they work on copies of its values. Assignments have no
// effect, and the C++ methods are not there to be called.
void TestHtmlTemplate::scriptsSeeSnapshots()
{
    Outputs outputs(QStringLiteral("object.xml"));
    // The assignments stand in try blocks, so the test holds whether the engine ignores them or
    // throws. The read after them shows what the script itself still sees.
    const QString code = QStringLiteral(
        "document.write(config.userdata.title + '|' + output.windowWidth + '|' + formvalue.a + '|' + "
        "formvalue._wz_object);"
        "try { output.filename = '/etc/evil'; } catch (e) {}"
        "try { config.userdata.title = 'changed'; } catch (e) {}"
        "document.write('|' + output.filename + '|' + typeof output.setFilename + '|' + typeof config.value);");
    std::unique_ptr<HtmlTemplateDocument> document(HtmlTemplate::runDocument(
        code, {{QStringLiteral("a"), 5}, {QStringLiteral("_wz_object"), QStringLiteral("<vrobject/>")}},
        WzProjectSPtr(new PreviewProject), outputs.config.get(), outputs.output.get(),
        QStringLiteral("/tmp/x/index.html")));
    QCOMPARE(document->pageText, QStringLiteral("Old & <b>Clock</b>|640|5|<vrobject/>|object.xml|undefined|undefined"));
    // The C++ objects are checked too, since a script could see an old value although the real one
    // had changed.
    QCOMPARE(outputs.output->filename(), QStringLiteral("object.xml"));
    QCOMPARE(outputs.config->userdata()->title(), QStringLiteral("Old & <b>Clock</b>"));
}

// The part before the bar is the result of Array.isArray, the part after it the value as JSON.
void TestHtmlTemplate::formListsAreArrays_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("seen");
    QTest::newRow("no texts") << QVariant(QStringList()) << "true|[]";
    QTest::newRow("texts") << QVariant(QStringList{QStringLiteral("a.css"), QStringLiteral("b.css")})
                           << "true|[\"a.css\",\"b.css\"]";
    QTest::newRow("values") << QVariant(QVariantList{1, QStringLiteral("x")}) << "true|[1,\"x\"]";
    // The map is a plain object to the script, hence false, but the text list inside it must still
    // arrive as an array.
    QTest::newRow("texts in a map") << QVariant(QVariantMap{{QStringLiteral("k"), QStringList{QStringLiteral("y")}}})
                                    << "false|{\"k\":[\"y\"]}";
    QTest::newRow("text") << QVariant(QStringLiteral("plain")) << "false|\"plain\"";
}

// Lists from the form are arrays to the script, also once Qt Quick has run in the process (the
// skin editor's animation preview does): a text list then reaches a script as another kind of
// object unless it is handed over as a list of values.
void TestHtmlTemplate::formListsAreArrays()
{
    QFETCH(QVariant, value);
    QFETCH(QString, seen);
    {
        // Created and destroyed before the script runs: its effect on the process outlasts the
        // object, and each data row meets it whatever ran before.
        QQmlEngine quick;
    }
    Outputs outputs(QStringLiteral("object.xml"));
    std::unique_ptr<HtmlTemplateDocument> document(HtmlTemplate::runDocument(
        QStringLiteral("document.write(Array.isArray(formvalue.v) + '|' + JSON.stringify(formvalue.v));"),
        {{QStringLiteral("v"), value}}, WzProjectSPtr(new PreviewProject), outputs.config.get(), outputs.output.get(),
        QStringLiteral("/tmp/x/index.html")));
    QCOMPARE(document->pageText, seen);
}

// A message begins with the error and, for an error at a known line, ends with "@" and the source
// line concerned. What lies between the two is not compared.
void TestHtmlTemplate::scriptErrors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("messageEnd");
    // The blank fourth line counts, so the fifth line is the one quoted; a count that was off by
    // one would quote a neighbour.
    QTest::newRow("reference error on line 5")
        << "var a = 1;\nvar b = 2;\ndocument.write('x');\n\nmissingName.call();\nvar c;"
        << "Template script:\nException: ReferenceError: missingName is not defined"
        << "\n@\nmissingName.call();";
    QTest::newRow("thrown error") << "var a;\nthrow new Error('broken');"
                                  << "Template script:\nException: Error: broken"
                                  << "\n@\nthrow new Error('broken');";
    // The comparison stops at the error's type, because the explanation after it is worded by the
    // script engine.
    QTest::newRow("syntax error") << "document.write('a');\nvar = ;"
                                  << "Template script:\nException: SyntaxError"
                                  << "\n@\nvar = ;";
    // A preview no window could have would be an empty file.
    QTest::newRow("preview of no size")
        << "var a;\ndocument.addPreviewImage('preview.jpg', 0, 0);"
        << "Template script:\nException: Error: A preview image of 0 × 0 pixels cannot be made"
        << "\n@\ndocument.addPreviewImage('preview.jpg', 0, 0);";
    QTest::newRow("preview of a negative size") << "document.addPreviewImage('preview.jpg', -640, -480);"
                                                << "Template script:\nException: Error: A preview image of -640 × -480"
                                                << "";
    QTest::newRow("preview larger than any window")
        << "document.addPreviewImage('preview.jpg', 200000, 200000);"
        << "Template script:\nException: Error: A preview image of 200000 × 200000"
        << "";
    QTest::newRow("preview in no image format")
        << "document.addPreviewImage('preview.nothing', 64, 64);"
        << "Template script:\nException: Error: The preview image 'preview.nothing' could not be made."
        << "";
    // A thousand strings of 8 MB would be far beyond any memory: stopped at the memory cap after
    // a few dozen of them, long before the process dies. Filling memory takes little processor
    // time (unlike doubling one string, which copies it again each time), so the time limit is
    // far away even on a loaded machine.
    QTest::newRow("strings without end") << "var parts = [];\nfor (var i = 0; i < 1000; ++i) parts.push('x'.repeat(1 "
                                            "<< 22));\ndocument.write(parts.join(''));"
                                         << "Template script:\nThe script took more than 512 MB of memory."
                                         << "";
}

void TestHtmlTemplate::scriptErrors()
{
    QFETCH(QString, code);
    QFETCH(QString, messageStart);
    QFETCH(QString, messageEnd);
    Outputs outputs{QString()};
    // Stays empty when nothing is thrown, and the check on the start then fails, so a script that
    // wrongly succeeds is noticed.
    QString message;
    try {
        // Frees the document if the run returns one; when it throws there is no result to delete.
        delete HtmlTemplate::runDocument(code, {}, WzProjectSPtr(new PreviewProject), outputs.config.get(),
                                         outputs.output.get(), QStringLiteral("/tmp/index.html"));
    } catch (const WzException &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    QVERIFY2(message.endsWith(messageEnd), qPrintable(message));
}

// The rule applies to folders in the path as well as to the last name, which is why several rows
// put the refused part in front of an ordinary file name.
void TestHtmlTemplate::safeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "index.html" << true;
    QTest::newRow("subfolder") << "tiles/c0_l0_0_0.jpg" << true;
    // Two dots inside a name are accepted; those refused below stand at its start or end, or make
    // up a whole part of the path.
    QTest::newRow("dots in names") << "a..b/c..d" << true;
    QTest::newRow("hidden") << ".htaccess" << false;
    QTest::newRow("in a hidden folder") << "a/.git/config" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../x.html" << false;
    // Entering a and leaving it again cancels out, so this resolves to ../x, outside the folder.
    QTest::newRow("inner parent") << "a/../../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("drive") << "C:/x" << false;
    // Characters a best-fit unpacker or another system reads as a separator, a dot or a colon.
    QTest::newRow("fullwidth solidus parent") << QStringLiteral("x\uFF0F..\uFF0Fevil.html") << false;
    QTest::newRow("fullwidth hidden") << QStringLiteral("\uFF0Ehtaccess") << false;
    QTest::newRow("fullwidth dots") << QStringLiteral("\uFF0E\uFF0E/x.html") << false;
    QTest::newRow("one dot leader hidden") << QStringLiteral("\u2024htaccess") << false;
    QTest::newRow("division slash parent") << QStringLiteral("x\u2215..\u2215evil.html") << false;
    QTest::newRow("fullwidth reverse solidus") << QStringLiteral("..\uFF3Cx") << false;
    QTest::newRow("fullwidth colon drive") << QStringLiteral("C\uFF1A/x") << false;
    // Of the fullwidth forms, those resembling a dot, a separator or a colon are refused; an
    // ordinary letter is accepted.
    QTest::newRow("fullwidth letters") << QStringLiteral("\uFF49ndex.html") << true;
    // The backslash of Japanese and Korean code pages, and a colon's look-alike.
    QTest::newRow("yen sign parent") << QStringLiteral("..\u00A5x.html") << false;
    // There is no dot pair here, so the sign by itself must be enough for a refusal.
    QTest::newRow("yen sign") << QStringLiteral("a\u00A5b.html") << false;
    QTest::newRow("fullwidth yen sign") << QStringLiteral("a\uFFE5b.html") << false;
    QTest::newRow("won sign") << QStringLiteral("a\u20A9b.html") << false;
    QTest::newRow("modifier letter colon drive") << QStringLiteral("C\uA789/x.html") << false;
    QTest::newRow("modifier letter colon") << QStringLiteral("a\uA789b.html") << false;
    // Names Windows writes as another file, or as a device.
    QTest::newRow("trailing dot") << "index.html." << false;
    QTest::newRow("trailing space") << "index.html " << false;
    QTest::newRow("folder with a trailing dot") << "tiles./a.jpg" << false;
    QTest::newRow("device") << "CON" << false;
    // The part before the suffix is what is compared, without regard to case, so con.html is
    // refused like CON.
    QTest::newRow("device with a suffix") << "con.html" << false;
    QTest::newRow("device as a folder") << "out/NUL/index.html" << false;
    QTest::newRow("serial port") << "COM1.jpg" << false;
    // The superscript one counts as a port digit, the same as in LPT1.
    QTest::newRow("superscript port") << QStringLiteral("LPT\u00B9.txt") << false;
    // The whole stem has to be a device's name: icon contains con and console starts with it, yet
    // both are accepted.
    QTest::newRow("device's name within a name") << "icon.html" << true;
    QTest::newRow("console as a prefix") << "console.html" << true;
    QTest::newRow("inner dots") << "a.b.c.html" << true;
}

void TestHtmlTemplate::safeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    // An entry of a package: the one rule of every name an output writes, without a folder.
    QCOMPARE(WzFileGate::checkOutputName(name, QString()).refusal() == WzGatedFile::Refusal::None, safe);
    // A file of an output folder: the same rule, beyond what the folder's own system reads.
    const QTemporaryDir folder;
    // Empty names and those the running system takes as absolute have been checked without a
    // folder above. On Unix C:/x is not absolute, so it is checked here too and must be refused.
    if (!name.isEmpty() && !QDir::isAbsolutePath(name))
        QCOMPARE(WzFileGate::checkOutputName(name, folder.path()).refusal() == WzGatedFile::Refusal::None, safe);
}

namespace {

// Loads a built-in template from the resources and runs its document code with the form values
// given. Returns null when the template cannot be loaded, so callers check the result before using
// it; they own the document.
std::unique_ptr<HtmlTemplateDocument> runBuiltIn(const QString &name, const QVariantMap &values, Outputs &outputs,
                                                 const WzProjectSPtr &project, const QString &page)
{
    HtmlTemplate htmlTemplate;
    if (htmlTemplate.load(QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/") + name, WzFileGate()) != 0)
        return nullptr;
    return std::unique_ptr<HtmlTemplateDocument>(HtmlTemplate::runDocument(
        htmlTemplate.documentCode, values, project, outputs.config.get(), outputs.output.get(), page));
}

// Keeps the order of the entries, so comparisons with this list check the order as well as the
// names.
QStringList entryNames(const HtmlTemplateDocument &document)
{
    QStringList names;
    for (const HtmlTemplateOutputFile &file : document.files)
        names.append(file.fileName);
    return names;
}

// Parses the wzinfo.json entry from memory. Without such an entry the object is empty, and lookups
// in it give empty strings and zeros instead of failing.
QJsonObject info(const HtmlTemplateDocument &document)
{
    for (const HtmlTemplateOutputFile &file : document.files) {
        if (file.fileName == QLatin1String("wzinfo.json"))
            return QJsonDocument::fromJson(file.data).object();
    }
    return {};
}

} // namespace

// Runs normal.wzt with no form values, so what is checked are the template's own defaults: full
// window size, white background, time stamps on addresses, no skin.
void TestHtmlTemplate::pageTemplateDefaults()
{
    const WzProjectSPtr project(new PreviewProject);
    Outputs outputs(QStringLiteral("/site/object.xml"));
    auto document = runBuiltIn(QStringLiteral("normal.wzt"), {}, outputs, project, QStringLiteral("/site/index.html"));
    QVERIFY(document);
    const QString page = document->pageText;
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html>\n")));
    // The tags are removed and the ampersand is encoded, in contrast to the raw title "Old &
    // <b>Clock</b>".
    QVERIFY(page.contains(QStringLiteral("<title>Old &amp; Clock</title>")));
    QVERIFY(page.contains(QStringLiteral("html, body { height: 100%; }")));
    QVERIFY(page.contains(QStringLiteral("body { background-color: #ffffff; }")));
    QVERIFY(page.contains(QStringLiteral("<div id=\"container\" style=\"width:100%;height:100%;\">")));
    // The number after ts= differs from run to run, so the pattern asks for digits only.
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("src=\"rotavista_player.js\\?ts=\\d+\""))));
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("obj.readConfigUrlAsync\\(\"object.xml\\?ts=\\d+\"\\);"))));
    QVERIFY(!page.contains(QStringLiteral("rotavistaSkin")));
    QVERIFY(!page.contains(QStringLiteral("viewport-fit")));
    QVERIFY(page.endsWith(QStringLiteral("</html>\n")));
    // Without an embedded configuration, object.xml is an entry of its own, taken from the output
    // file on disk.
    QCOMPARE(entryNames(*document),
             (QStringList{QStringLiteral("preview.jpg"), QStringLiteral("object.xml"), QStringLiteral("wzinfo.json")}));
    QCOMPARE(document->files.at(1).sourceFile, QStringLiteral("/site/object.xml"));
    const QJsonObject wzinfo = info(*document);
    QCOMPARE(wzinfo.value(QStringLiteral("configuration")).toString(), QStringLiteral("object.xml"));
    QCOMPARE(wzinfo.value(QStringLiteral("type")).toString(), QStringLiteral("object"));
    QVERIFY(wzinfo.value(QStringLiteral("skin")).toObject().isEmpty());
    // The width is the output's windowwidth of 640; the 2:1 start view then gives a height of 320.
    QCOMPARE(wzinfo.value(QStringLiteral("preview")).toObject().value(QStringLiteral("width")).toInt(), 640);
    QCOMPARE(wzinfo.value(QStringLiteral("preview")).toObject().value(QStringLiteral("height")).toInt(), 320);
}

// Turns the defaults round and passes values containing markup, to check that they stay data in
// the finished page.
void TestHtmlTemplate::pageTemplateOptions()
{
    const WzProjectSPtr project(new PreviewProject);
    Outputs outputs(QStringLiteral("/site/object.xml"));
    outputs.output->setSkinFile(QStringLiteral("controls.wzsk"));
    // cachebust is given as the text "false", not as a bool: a non-empty string is true in a
    // script, yet it must switch the time stamps off.
    const QVariantMap values = {
        {QStringLiteral("fullscreen"), false},
        {QStringLiteral("cachebust"), QStringLiteral("false")},
        {QStringLiteral("jsxml"), true},
        {QStringLiteral("fitcover"), true},
        {QStringLiteral("bgcolor"), QStringLiteral("red; } </style><script>alert(1)</script>")},
        {QStringLiteral("_wz_margin_left"), 10},
        {QStringLiteral("_wz_margin_bottom"), 20},
        {QStringLiteral("_wz_object"), QStringLiteral("<vrobject>\n<userdata title=\"</script><b>\"/>\n</vrobject>")},
        {QStringLiteral("_wz_external_js"), QStringList{QStringLiteral("https://example.com/a.js")}},
    };
    auto document =
        runBuiltIn(QStringLiteral("normal.wzt"), values, outputs, project, QStringLiteral("/site/index.html"));
    QVERIFY(document);
    const QString page = document->pageText;
    QVERIFY(!page.contains(QStringLiteral("height: 100%")));
    // The margins are added to the window: 640 + 10 = 650 wide, and 480 + 20 = 500 high.
    QVERIFY(page.contains(QStringLiteral("<div id=\"container\" style=\"width:650px;height:500px;\">")));
    QVERIFY(page.contains(QStringLiteral(", viewport-fit=cover")));
    QVERIFY(!page.contains(QStringLiteral("?ts=")));
    // A value that is no colour never reaches the style.
    QVERIFY(page.contains(QStringLiteral("body { background-color: #ffffff; }")));
    QVERIFY(!page.contains(QStringLiteral("alert(1)")));
    // The embedded configuration cannot close the script element.
    QVERIFY(page.contains(QStringLiteral(
        "obj.readConfigString(\"<vrobject>\\n<userdata title=\\\"<\\/script><b>\\\"/>\\n<\\/vrobject>\");")));
    // Four is the number of script elements in this page; an end tag let through from the
    // configuration or the colour would raise the count.
    QCOMPARE(page.count(QStringLiteral("</script>")), 4);
    // The page loads skin.js whatever the skin file is called, here controls.wzsk.
    QVERIFY(page.contains(QStringLiteral("<script type=\"text/javascript\" src=\"skin.js\"></script>")));
    QVERIFY(page.contains(QStringLiteral("var skin = new rotavistaSkin(obj);")));
    // object.xml is missing from the entries because the configuration is now embedded in the
    // page.
    QCOMPARE(entryNames(*document),
             (QStringList{QStringLiteral("preview.jpg"), QStringLiteral("skin.js"), QStringLiteral("wzinfo.json")}));
    const QJsonObject wzinfo = info(*document);
    QCOMPARE(wzinfo.value(QStringLiteral("skin")).toObject().value(QStringLiteral("js")).toString(),
             QStringLiteral("skin.js"));
    QCOMPARE(
        wzinfo.value(QStringLiteral("external")).toObject().value(QStringLiteral("js")).toArray().first().toString(),
        QStringLiteral("https://example.com/a.js"));
    // The margins widen the container but not the preview, which stays at the window's 640.
    QCOMPARE(wzinfo.value(QStringLiteral("preview")).toObject().value(QStringLiteral("width")).toInt(), 640);

    // Colours as the form gives them are accepted.
    for (const QVariant &colour : {QVariant(QColor(0x12, 0x34, 0x56)), QVariant(QStringLiteral("#abc"))}) {
        auto coloured = runBuiltIn(QStringLiteral("normal.wzt"), {{QStringLiteral("bgcolor"), colour}}, outputs,
                                   project, QStringLiteral("/site/index.html"));
        // Either spelling will do: the colour's full name, such as #123456, or the short text as
        // given, as QColor would write #abc out as #aabbcc.
        QVERIFY2(coloured->pageText.contains(QStringLiteral("background-color: ") + colour.value<QColor>().name()
                                             + QLatin1Char(';'))
                     || coloured->pageText.contains(QStringLiteral("background-color: #abc;")),
                 qPrintable(coloured->pageText));
    }
}

// Runs wzpkg.wzt, which asks for a zip and has to list what the page needs, the player and the
// tiles included.
void TestHtmlTemplate::packageTemplate()
{
    const WzProjectSPtr project(new PreviewProject);
    Outputs outputs(QStringLiteral("/site/object.xml"));
    outputs.output->setSkinFile(QStringLiteral("controls.wzsk"));
    const QVariantMap values = {
        {QStringLiteral("_wz_object"), QStringLiteral("<vrobject/>")},
        {QStringLiteral("_wz_filelist"),
         QStringList{QStringLiteral("object.xml"), QStringLiteral("rotavista_player.js"),
                     QStringLiteral("tiles/c0_l0_0_0.jpg")}},
    };
    auto document =
        runBuiltIn(QStringLiteral("wzpkg.wzt"), values, outputs, project, QStringLiteral("/site/index.html"));
    QVERIFY(document);
    QVERIFY(document->zipOutput);
    QCOMPARE(document->zipDocumentName, QStringLiteral("index.html"));
    // object.xml appears once although the file list names it too, and it comes after the other
    // listed files.
    QCOMPARE(entryNames(*document), (QStringList{QStringLiteral("skin.js"), QStringLiteral("rotavista_player.js"),
                                                 QStringLiteral("tiles/c0_l0_0_0.jpg"), QStringLiteral("object.xml"),
                                                 QStringLiteral("preview.jpg"), QStringLiteral("wzinfo.json")}));
    // Listed names are relative to the page's folder, so the source becomes /site followed by the
    // name.
    QCOMPARE(document->files.at(2).sourceFile, QStringLiteral("/site/tiles/c0_l0_0_0.jpg"));
    // The configuration entry holds the text passed in as _wz_object instead of pointing to a file
    // on disk.
    QCOMPARE(document->files.at(3).data, QByteArray("<vrobject/>"));
    // Unlike the normal page, the package reads its configuration with the plain call and without
    // a time stamp.
    QVERIFY(document->pageText.contains(QStringLiteral("obj.readConfigUrl(\"object.xml\");")));
    QVERIFY(document->pageText.contains(QStringLiteral("html, body { height: 100%; }")));
    QVERIFY(!document->pageText.contains(QStringLiteral("?ts=")));
}

// A published page always has a title: the project's own, else its name, else a word for what it
// shows; never an empty one, which browsers show as the page's address.
void TestHtmlTemplate::pageTitleIsNeverEmpty_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("expected");
    // Both templates go through the same four cases, so their fallbacks cannot drift apart
    // unnoticed.
    for (const QString &name : {QStringLiteral("normal.wzt"), QStringLiteral("wzpkg.wzt")}) {
        QTest::addRow("%s, its title", qPrintable(name)) << name << "Clock & Bell" << true << "Clock &amp; Bell";
        QTest::addRow("%s, no title", qPrintable(name)) << name << QString() << true << "Vase";
        // One blank is left once the tags are removed; that counts as no title, so the project's
        // name is used.
        QTest::addRow("%s, a title of tags and blanks", qPrintable(name)) << name << "<b> </b>" << true << "Vase";
        // The project here is a plain PreviewProject, which supplies no name of its own, so the
        // last fallback is reached.
        QTest::addRow("%s, no title, no name", qPrintable(name)) << name << QString() << false << "Object Movie";
    }
}

void TestHtmlTemplate::pageTitleIsNeverEmpty()
{
    QFETCH(QString, templateName);
    QFETCH(QString, title);
    QFETCH(bool, named);
    QFETCH(QString, expected);
    const WzProjectSPtr project(named ? new NamedProject : new PreviewProject);
    Outputs outputs(QStringLiteral("/site/object.xml"));
    // Replaces the title that Outputs sets, also with an empty one, before the template reads it.
    outputs.config->userdata()->setTitle(title);
    const QVariantMap values = {{QStringLiteral("_wz_object"), QStringLiteral("<vrobject/>")}};
    auto document = runBuiltIn(templateName, values, outputs, project, QStringLiteral("/site/index.html"));
    QVERIFY(document);
    // The title stands near the top of the page, so a failure prints the first 800 characters
    // instead of the whole text.
    QVERIFY2(document->pageText.contains(QStringLiteral("<title>%1</title>").arg(expected)),
             qPrintable(document->pageText.left(800)));
}

QTEST_MAIN(TestHtmlTemplate)
#include "tst_htmltemplate.moc"
