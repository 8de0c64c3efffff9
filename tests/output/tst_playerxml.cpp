/*
 * Checks what the object movie export leaves behind: the XML configuration, the tiles, copied
 * media and script libraries, the list of written files and the errors told to the user. A test
 * puts XML fragments into a small project in a fresh temporary folder, runs either one writer or
 * the whole export job on it, and compares files and messages with literal expectations. Small
 * subclasses slip a skin and a library folder into the job, and a scripted host stands in for the
 * window's questions. That host is global state, so cleanup() swaps it out after every test
 * function and data row.
 */
#include "support/exportfixture.h"

#include "base/wzchosenfiles.h"
#include "config/rtvconfigobject.h"
#include "image/wzprogress.h"
#include "output/wzhtmlobject.h"
#include "output/wzobjectexport.h"
#include "output/wzwrittenfiles.h"
#include "project/wzprojecthost.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "support/warningfree.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace ExportFixture;

namespace {

// The configuration goes to out/object.xml inside the project, so every expected path of the
// output starts with "out/". The %1 has to be filled even when a test has no settings, with an
// empty QString, or the marker itself would become part of the project's XML.
const QString kOutput = QStringLiteral("<htmlcss><filename>out/object.xml</filename>%1</htmlcss>");

QDomDocument parse(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    return document;
}

// The first element of that name anywhere below the root; the root itself for "vrobject".
QDomElement findElement(const QDomDocument &document, const QString &name)
{
    if (document.documentElement().tagName() == name)
        return document.documentElement();
    // A name that does not occur gives a null node and from it a null element, which attributes()
    // reports as "absent". With several matches the first in document order counts; the "level"
    // rows of sections_data() depend on that to see the widest level.
    return document.elementsByTagName(name).item(0).toElement();
}

// Attributes of an element as "name=value" pairs in name order, or "absent".
QString attributes(const QDomElement &element)
{
    if (element.isNull())
        return QStringLiteral("absent");
    QStringList list;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        list << map.item(i).nodeName() + u'=' + map.item(i).nodeValue();
    list.sort();
    return list.join(u' ');
}

// A writer that, like the HTML5 writer, gathers the skin's resources in its skin step.
class SkinResourceWriter : public WzHtmlObject
{
public:
    using WzHtmlObject::WzHtmlObject;
    void writeSkin(const WzProgressSPtr &) override
    {
        // Without a skin the step does nothing, which is the case for most rows of failures(). The
        // path only tells where the script would stand: no skin.js is written here, only the media
        // and libraries that the skin needs are gathered beside it.
        if (skin)
            addSkinResources(outputPath(QStringLiteral("skin.js")), skin);
    }
};

// Runs the ordinary export job, but with a writer that knows a skin set in memory. That way the
// skin's resources pass through the job's own error handling, clean-up and template values,
// without a skin file in the project.
class SkinExport : public WzObjectExport
{
public:
    using WzObjectExport::WzObjectExport;
    // Both fields have to be set before exportOutput(), because createWriter() hands them to the
    // writer at the moment the job asks for one. A null skin means an export without skin
    // resources.
    QSharedPointer<Skin> skin;
    QString libraries;

protected:
    // The hook through which the job gets its writer. Ownership passes to the job; the unique_ptr
    // to the derived writer converts to one of the base type on return.
    std::unique_ptr<WzXmlVrObject> createWriter(const QSharedPointer<WzObjectProject> &project,
                                                RtvConfigObjectOutputHtmlCss *output, QVariantMap *values) override
    {
        auto writer = std::make_unique<SkinResourceWriter>(project, output, values);
        writer->skin = skin;
        // Points the writer at the test's own library folder, so that the result does not depend
        // on which script libraries are installed on the machine.
        writer->libraryFolder = libraries;
        return writer;
    }
};

// A new element of the given kind at the end of the skin's root.
template <typename Kind>
QSharedPointer<Kind> addElement(const QSharedPointer<Skin> &skin)
{
    auto element = QSharedPointer<Kind>::create(skin);
    // An element cannot get at the QSharedPointer that owns it from within its constructor, so the
    // pointer is handed over right after creation and before the element joins the tree.
    element->setSharedThis(element);
    skin->root()->appendChild(element);
    return element;
}

// Sets the file name as it stands, with no check. Elements keep the order in which they are added,
// and the "same name twice" row relies on it: the document added first is the one that gets
// copied.
QSharedPointer<SkinElementPdf> addPdf(const QSharedPointer<Skin> &skin, const QString &file)
{
    auto pdf = addElement<SkinElementPdf>(skin);
    pdf->pdfFile = file;
    return pdf;
}

// The first bytes of the media kinds, as the files of the tests begin.
const QByteArray pdfBytes = "%PDF-1.4\n";
// The writer judges media by content as well as by name, as the "not a PDF" row shows, so the test
// files need a believable beginning. What follows the signature is filler.
const QByteArray webmBytes = "\x1a\x45\xdf\xa3 webm";
// The eight bytes of the PNG signature: 0x89, "PNG", carriage return, line feed, 0x1a and line
// feed. The rest is no picture data; the tests copy the file and never draw it.
const QByteArray pngBytes = "\x89PNG\r\n\x1a\n png";

// The window's questions and warnings, answered as the test says; nothing answers as a batch
// run does, where nobody can be asked.
class AnsweringHost : public WzProjectHost
{
public:
    // Explicit, so that a plain bool does not turn into a host unnoticed. An empty optional is a
    // third answer besides Yes and No: there was nobody to ask.
    explicit AnsweringHost(std::optional<bool> answer)
        : answer(answer)
    {
    }
    std::optional<bool> question(QWidget *, const QString &, const QString &text) override
    {
        // The text is noted before the answer is given, also when that answer is empty. A count of
        // questions therefore includes those that nobody could answer, which skinMediaQuestion()
        // uses for its batch row.
        questions << text;
        return answer;
    }
    void warning(const QString &, const QString &text) override { warnings << text; }
    QString buildNumber() const override { return QStringLiteral("20533"); }

    // Stays the same for the host's whole life, so a repeated question gets the same answer, and a
    // test can tell a remembered choice only by the number of questions.
    std::optional<bool> answer;
    QStringList questions;
    QStringList warnings;
};

// Installs a recording host for the scope of one test.
AnsweringHost *installHost(std::optional<bool> answer)
{
    auto host = std::make_unique<AnsweringHost>(answer);
    // Taken before the move, since the unique_ptr is empty afterwards. WzProjectHost owns the
    // object from then on; the returned pointer is good only until another host is installed,
    // which cleanup() does at the end of the test.
    AnsweringHost *installed = host.get();
    WzProjectHost::install(std::move(host));
    return installed;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, calls a slot named with
// "_data" first to get the rows of its test, and wraps every row in init() and cleanup(). The rows
// can therefore write to the same file names without seeing each other's output.
class TestPlayerXml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixtureProject();
    void windowAndTileSize_data();
    void windowAndTileSize();
    void sections_data();
    void sections();
    void hotspotPlacement();
    void translations();
    void copyFile_data();
    void copyFile();
    void libraries();
    void pathsStayInOutput();
    void exportJob();
    void failures_data();
    void failures();
    void skinMediaExport();
    void skinMediaRefused_data();
    void skinMediaRefused();
    void skinMediaQuestion_data();
    void skinMediaQuestion();
    void assets_data();
    void assets();

private:
    // Handed over by address, to setUpProjectTables() and to the RecordingHost of cleanup(), so it
    // is a member of the test object rather than a local of one function.
    QStringList m_warnings;
    // Held by pointer so that init() can replace it: assigning a new directory destroys the old
    // one, and QTemporaryDir then removes its folder with everything the last row wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs once, before the first init(). The tables it sets up are shared by all tests, unlike the
// folder, which is new for each of them.
void TestPlayerXml::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestPlayerXml::init()
{
    // From here on a warning in the log fails the test. A test that expects one has to announce it
    // with QTest::ignoreMessage() beforehand, as failures() does for the text that is cut short.
    failOnAnyWarning();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so no test goes on to build a
    // project in a folder that could not be made.
    QVERIFY(m_dir->isValid());
}

// Puts the recording host back, whether or not the test installed one of its own. Otherwise an
// AnsweringHost would go on answering the questions of the tests after it.
void TestPlayerXml::cleanup()
{
    WzProjectHost::install(std::make_unique<RecordingHost>(&m_warnings));
}

// One complete project, compared as a whole: the XML on disk, the copied media, the tiles, the
// file list and the template values. The other tests look at single settings, so a change to any
// written default shows up here first.
void TestPlayerXml::fixtureProject()
{
    // Four hotspots with one purpose each: Front has its own property value, a vector and row
    // reuse; Back uses a media file of the same name from another folder; Base is a polygon of two
    // rings with a web address; Manual is an area, which gets no element in the XML but whose file
    // is copied all the same.
    const QString hotspots = QStringLiteral(
        "<customproperty><variablename>price</variablename><type>number</type><propertytype>hotspot</propertytype>"
        "<defaultvalue>0</defaultvalue></customproperty>"
        "<customproperty><variablename>maker</variablename><type>text</type><propertytype>userdata</propertytype>"
        "<defaultvalue>unknown</defaultvalue></customproperty>"
        "<userdata><title>Vase</title><author>Ann</author></userdata>"
        "<hotspots>"
        "<hotspot><id>Front</id><title>Front view</title><linktype>image</linktype><url>a/detail.png</url>"
        "<type>point</type><reuserow>1</reuserow>"
        "<pointitem><column>1</column><row>0</row><state>0</state><xpos>100</xpos><ypos>50</ypos></pointitem>"
        "<vector><x>0.5</x><y>-2</y><z>0</z></vector>"
        "<customprops><custompropvalue><variablename>price</variablename><propvalue>12</propvalue></custompropvalue></"
        "customprops>"
        "</hotspot>"
        "<hotspot><id>Back</id><linktype>image</linktype><url>b/detail.png</url><type>point</type>"
        "<pointitem><column>0</column><xpos>0</xpos><ypos>0</ypos></pointitem></hotspot>"
        "<hotspot><id>Base</id><linktype>url</linktype><url>https://example.org/base</url><type>poly</type>"
        "<polyitem><column>0</column><polygons>(0,0)(200,0)(200,100)</polygons><polygons>(40,20)(80,20)(80,60)</"
        "polygons></polyitem>"
        "</hotspot>"
        "<hotspot><id>Manual</id><linktype>pdf</linktype><url>doc/manual.pdf</url><type>area</type></hotspot>"
        "</hotspots>");
    // Two columns of 400 x 200 images. A window 300 wide keeps the 2:1 shape and becomes 150 high.
    // The tile size of 256 makes two levels: 400 x 200, which is wider than a tile, and its half,
    // 200 x 100, which fits into one.
    const Project fixture =
        make(m_dir->path(), 2, 1, QSize(400, 200),
             kOutput.arg(QStringLiteral("<windowwidth>300</windowwidth><leveltilesize>256</leveltilesize>")), hotspots);
    // The two pictures share the name detail.png but differ in content and length, so the checks
    // below can tell which of them landed under which name in the media folder.
    writeFile(fixture.path(QStringLiteral("a/detail.png")), "front detail");
    writeFile(fixture.path(QStringLiteral("b/detail.png")), "back detail, another file");
    writeFile(fixture.path(QStringLiteral("doc/manual.pdf")), "%PDF manual");

    // The job is used directly, without SkinExport, since this project has no skin.
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QCOMPARE(job.errors(), QStringList());

    // Positions are fractions of the image: Front's point (100, 50) on 400 x 200 becomes 0.25 and
    // 0.25, and the corner (80, 60) of Base becomes 0.2 and 0.3. Front's reuserow turns into
    // reuse="2". Its price is 12, while Back and Base show the default 0. The long levelbias is
    // 0.4 held as a float and printed with the digits of a double.
    const QString expected = QStringLiteral(R"(<vrobject>
 <customproperty variablename="price" variabletype="1" propertytype="1" defaultvalue="0"/>
 <customproperty variablename="maker" variabletype="0" propertytype="0" defaultvalue="unknown"/>
 <input columns="2" rows="1" states="1" windowwidth="300" windowheight="150" fileextension="png" imagepath="images"
        preload="1" preview="4" width="400" height="200" leveltilesize="256" levelbias="0.40000000596046448" overlap="1"
        leveltileurl="tiles/c%c_l%r_%y_%x.jpg" levelmemraw="300" levelmembmp="200" levelqueueraw="20" levelqueuebmp="5">
  <level width="400" height="200" preload="0"/>
  <level width="200" height="100" preload="1"/>
 </input>
 <control wrapx="1" wrapy="0" revx="0" revy="0" swapxy="0" controller="1" sensitivity="10" simulatemass="1"
          lockedmouse="0" lockedkeyboard="0" lockedwheel="0" invertwheel="0" trapwheel="1" speedwheel="1"
          automovemode="1" dblclickfullscreen="0" contextfullscreen="0" hideabout="0"/>
 <view>
  <start column="0" row="0" state="0"/>
  <zoom min="1" default="1" maxpixel="2" centerx="0" centery="0"/>
  <limits panmin="0" panmax="360" tiltmin="0" tiltmax="90"/>
  <viewer background="1" backgroundcolor="0xffffff" imagescaling="1"/>
 </view>
 <autorotate speed="1" start="0" delay="5"/>
 <userdata title="Vase" description="" author="Ann" datetime="" copyright="" source="" info="" comment="">
  <custompropertyvalue variablename="maker" value="unknown"/>
 </userdata>
 <qthotspots>
  <label enabled="1" width="180" height="20" textcolor="0x000000" background="1" backgroundcolor="0xffffff" border="1"
         bordercolor="0x000000" borderradius="1" wordwrap="1" textalpha="1" backgroundalpha="1" borderalpha="1"/>
 </qthotspots>
 <hotspots>
  <label enabled="1" width="180" height="20" textcolor="0x000000" background="1" backgroundcolor="0xffffff" border="1"
         bordercolor="0x000000" borderradius="1" wordwrap="1" textalpha="1" backgroundalpha="1" borderalpha="1"/>
  <polystyle mode="0" backgroundcolor="0x0000ff" bordercolor="0x0000ff" backgroundalpha="0.25098041" borderalpha="1"/>
  <hotspot id="Front" skinid="ht_image" reuse="2" title="Front view" description="" url="media/detail.png" target=""
           vector="0.5|-2|0">
   <location column="1" row="0" state="0" x="0.25" y="0.25"/>
   <custompropertyvalue variablename="price" value="12"/>
  </hotspot>
  <hotspot id="Back" skinid="ht_image" reuse="0" title="" description="" url="media/detail_2.png" target=""
           vector="0|0|0">
   <location column="0" row="0" state="0" x="0" y="0"/>
   <custompropertyvalue variablename="price" value="0"/>
  </hotspot>
  <polyhotspot id="Base" title="" description="" url="https://example.org/base" target="" reuse="0">
   <polygon column="0" row="0" state="0" vertices="0,0;0.5,0;0.5,0.5|0.1,0.1;0.2,0.1;0.2,0.3"/>
   <custompropertyvalue variablename="price" value="0"/>
  </polyhotspot>
 </hotspots>
</vrobject>)");
    const QByteArray written = readFile(fixture.path(QStringLiteral("out/object.xml")));
    // Checked on the raw bytes, because the comparison in canonical form that follows is no test
    // for the XML declaration or for the very start of the file.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vrobject>"));
    QCOMPARE(canonicalXml(QString::fromUtf8(written)), canonicalXml(expected));

    // Same-named media from different folders keep their own copies; the area's file is copied too.
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/detail.png"))), QByteArray("front detail"));
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/detail_2.png"))), QByteArray("back detail, another file"));
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/manual.pdf"))), QByteArray("%PDF manual"));

    // The list comes from the values that the job passes to the page template. Its paths are
    // relative to the folder of object.xml.
    const QStringList fileList = job.lastTemplateValues().value(QStringLiteral("_wz_filelist")).toStringList();
    QStringList expectedFiles = {QStringLiteral("media/detail.png"), QStringLiteral("media/detail_2.png"),
                                 QStringLiteral("media/manual.pdf"), QStringLiteral("object.xml")};
    // Tile names hold the image, the level, the row and the column, in this order. The 400 pixel
    // level needs two tiles of 256 side by side, x 0 and 1; the 200 pixel level needs one. That
    // makes three for each image and six in all.
    for (int image = 0; image < 2; ++image)
        expectedFiles << QStringLiteral("tiles/c%1_l0_0_0.jpg").arg(image)
                      << QStringLiteral("tiles/c%1_l0_0_1.jpg").arg(image)
                      << QStringLiteral("tiles/c%1_l1_0_0.jpg").arg(image);
    // A sorted copy, since only the contents matter and not the order of writing. In the
    // comparison the player script can stand in front of the sorted rest, because "../" sorts
    // before "media".
    QStringList sortedList = fileList;
    sortedList.sort();
    expectedFiles.sort();
    // The player script goes beside the page, which lies in another folder here.
    QCOMPARE(sortedList, QStringList{QStringLiteral("../output/rotavista_player.js")} + expectedFiles);
    // The list is the truth about the folder: every listed file exists, and nothing unlisted was
    // written but the record of the files written and what they were made from, which is never
    // published.
    QStringList onDisk = expectedFiles;
    // The record belongs on disk but not in the published list, so it is added to this copy alone.
    // The list has to be sorted again afterwards, as the new name goes in at the end.
    onDisk << QLatin1String(WzWrittenFiles::fileName);
    onDisk.sort();
    QCOMPARE(filesUnder(fixture.path(QStringLiteral("out"))), onDisk);
    // The page step lists the page and its files beside them.
    QCOMPARE(fixture.output()->fileList().files().size(),
             expectedFiles.size() + filesUnder(fixture.path(QStringLiteral("output"))).size());

    // The template values carry the document with its comment.
    const QString object = job.lastTemplateValues().value(QStringLiteral("_wz_object")).toString();
    // Only the fixed beginning of the comment is compared, since the time of creation follows it.
    // The same expected text serves for this value and for the file on disk, so canonicalXml() has
    // to pass over the comment and the indentation.
    QVERIFY(object.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vrobject>\n  <!-- Rotavista "
                                             "4.0beta, object movie configuration,created ")));
    QCOMPARE(canonicalXml(object), canonicalXml(expected));
}

// Each row gives an image size with output and control settings, and the window and tile sizes
// they have to lead to. The first five rows share a window 640 wide, so that the effect of the one
// setting that differs stands out.
void TestPlayerXml::windowAndTileSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("tile");

    // Levels are switched off, so the tile is one picture and its size follows from window, zoom
    // and image instead of from a grid of level tiles.
    const QString noLevels = QStringLiteral("<leveltileenabled>0</leveltileenabled><windowwidth>640</windowwidth>");
    // The window takes the image's 2:1 shape, 640 x 320. The tile comes out at 1000 x 500, exactly
    // the image: enlarging beyond its own pixels would add nothing.
    QTest::newRow("zoom capped to the image")
        << QSize(1000, 500) << noLevels << QString() << QSize(640, 320) << QSize(1000, 500);
    // The tile is the window times the zoom: 640 x 2.5 = 1600 and 320 x 2.5 = 800. The image is
    // 2000 wide here, so the cap of the row before does not come into play.
    QTest::newRow("zoom 2.5") << QSize(2000, 1000) << noLevels << "<zoommax>2.5</zoommax>" << QSize(640, 320)
                              << QSize(1600, 800);
    // With the automatic width off, the given 800 counts and the height follows the image's shape:
    // 800 x 500 / 1000 = 400.
    QTest::newRow("fixed tile width") << QSize(
        1000, 500) << noLevels + QStringLiteral("<tilewidthauto>0</tilewidthauto><tilewidth>800</tilewidth>")
                                      << QString() << QSize(640, 320) << QSize(800, 400);
    // A width of 0 cannot be a tile, so it counts as automatic although the switch says otherwise.
    // Without zoom the automatic tile is just the window, 640 x 320.
    QTest::newRow("tile width 0 is automatic")
        << QSize(1000, 500) << noLevels + QStringLiteral("<tilewidthauto>0</tilewidthauto><tilewidth>0</tilewidth>")
        << "<allowzoom>0</allowzoom>" << QSize(640, 320) << QSize(640, 320);
    // Without the aspect ratio the height no longer follows from 640 wide images of 2:1, which
    // would be 320. It is 480, a value that this row does not set itself, and the tile takes the
    // same size.
    QTest::newRow("free window height") << QSize(1000, 500)
                                        << noLevels + QStringLiteral("<keepwindowaspectratio>0</keepwindowaspectratio>")
                                        << "<allowzoom>0</allowzoom>" << QSize(640, 480) << QSize(640, 480);
    // One pixel wide, the window of flatter pictures keeps a row of pixels rather than none.
    QTest::newRow("window of one pixel, keeping the aspect ratio")
        << QSize(1000, 500)
        << QStringLiteral("<leveltileenabled>0</leveltileenabled><windowwidth>1</windowwidth><windowheight>1"
                          "</windowheight><keepwindowaspectratio>1</keepwindowaspectratio>")
        << "<allowzoom>0</allowzoom>" << QSize(1, 1) << QSize(1, 1);
}

// Checks the sizes twice, in the writer's fields and in the written input element, so that a right
// calculation with a wrong attribute is noticed too.
void TestPlayerXml::windowAndTileSize()
{
    QFETCH(QSize, image);
    QFETCH(QString, settings);
    QFETCH(QString, control);
    QFETCH(QSize, window);
    QFETCH(QSize, tile);
    const Project fixture =
        make(m_dir->path(), 1, 1, image, kOutput.arg(settings), QStringLiteral("<control>%1</control>").arg(control));
    // A writer can run without a map for template values; the null pointer says that nobody wants
    // them. run() has to come before the size fields are read.
    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    QCOMPARE(writer.run({}), 0);
    QCOMPARE(QSize(writer.windowWidth, writer.windowHeight), window);
    QCOMPARE(QSize(writer.tileWidth, writer.tileHeight), tile);
    // The width and height of the input element are those of the tile, not of the window, which
    // has attributes of its own.
    const QDomElement input = findElement(writer.document(), QStringLiteral("input"));
    QCOMPARE(input.attribute(QStringLiteral("width")).toInt(), tile.width());
    QCOMPARE(input.attribute(QStringLiteral("height")).toInt(), tile.height());
}

// Each row names the settings of the output, further project XML, the element to look at and its
// attributes in the sorted form of attributes(). The project is a grid of 4 columns and 1 row with
// images of 40 x 20.
void TestPlayerXml::sections_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");

    // Column 3 is the last of four, counted from 0, and stays. The row of -1 is passed on
    // unchanged.
    QTest::newRow("start column in range")
        << QString() << "<control><startcolumn>3</startcolumn><startrow>-1</startrow></control>"
        << "start"
        << "column=3 row=-1 state=0";
    // One past the last column: 4 is no image of the grid, so the start falls back to column 0
    // instead of pointing the player at a picture that is not there.
    QTest::newRow("start column past the grid") << QString() << "<control><startcolumn>4</startcolumn></control>"
                                                << "start"
                                                << "column=0 row=0 state=0";
    // The unit decides which attribute is written: a factor becomes max, while the pixel limit of
    // the next row becomes maxpixel. The two do not occur together.
    QTest::newRow("zoom factor") << QString()
                                 << "<control><zoommaxunit>factor</zoommaxunit><zoommax>3</zoommax></control>"
                                 << "zoom"
                                 << "centerx=0 centery=0 default=1 max=3 min=1";
    // A unit that is not recognised does not stop the export; the zoom is written as it would be
    // with the default, maxpixel=2.
    QTest::newRow("misspelt zoom unit") << QString() << "<control><zoommaxunit>pixel</zoommaxunit></control>"
                                        << "zoom"
                                        << "centerx=0 centery=0 default=1 maxpixel=2 min=1";
    // Without zoom both limits are 1, and the attributes for the centre are left out.
    QTest::newRow("no zoom") << QString() << "<control><allowzoom>0</allowzoom></control>"
                             << "zoom"
                             << "default=1 max=1 min=1";
    QTest::newRow("rotate once") << "<autoplay>rotateonce</autoplay>" << QString() << "autorotate"
                                 << "delay=5 onlyonce=1 speed=1 start=0";
    // The sign of the speed gives the direction and has to survive the way through the settings,
    // as the written -0.5 shows.
    QTest::newRow("ping-pong") << "<autoplay>pingpong</autoplay><autoplayspeed>-0.5</autoplayspeed>" << QString()
                               << "autorotate"
                               << "delay=5 pingpong=1 speed=-0.5 start=1";
    // The colour changes its form from "#A0B0C0" to "0xa0b0c0", and the number after the comma
    // does not reach the viewer element. The scaling is written as a number, 4 for "vertical".
    QTest::newRow("background colour")
        << "<backgroundcolor>#A0B0C0,128</backgroundcolor><imagescaling>vertical</imagescaling>" << QString()
        << "viewer"
        << "background=1 backgroundcolor=0xa0b0c0 imagescaling=4";
    QTest::newRow("joystick and menu link")
        << "<menulink><text>Shop</text><url>https://example.org/</url></menulink><sensitivity>4</sensitivity>"
        << "<control><type>joystick</type></control>"
        << "menulink"
        << "text=Shop url=https://example.org/";
    // With tiles of 10 pixels a 40 pixel image would be halved into further levels, and the first
    // of them would not be preloaded. The first level being the preloaded one shows that the tiler
    // worked with a larger size than the one asked for, and that the XML follows the tiler.
    QTest::newRow("tile size the tiler uses") << "<leveltilesize>10</leveltilesize>" << QString() << "level"
                                              << "height=20 preload=1 width=40";
    // The settings name 20 before 40, yet the first level element is the one of 40: levels are
    // sorted by width. It is not preloaded, because the smaller one after it takes that part, as
    // in the fixture project.
    QTest::newRow("explicit levels, widest first")
        << "<leveltile><width>20</width></leveltile><leveltile><width>40</width></leveltile>" << QString() << "level"
        << "height=20 preload=0 width=40";
    // Lists all attributes of the input element, so it also pins the defaults: a window 640 wide,
    // 320 high for images of 2:1, and level tiles of 510. The tile itself stays at the image's 40
    // x 20.
    QTest::newRow("no preview")
        << "<preview>none</preview>" << QString() << "input"
        << "columns=4 fileextension=png height=20 imagepath=images levelbias=0.40000000596046448 "
           "levelmembmp=200 levelmemraw=300 levelqueuebmp=5 levelqueueraw=20 leveltilesize=510 "
           "leveltileurl=tiles/c%c_l%r_%y_%x.jpg overlap=1 preload=1 preview=0 "
           "rows=1 states=1 width=40 windowheight=320 windowwidth=640";
    // The column for further XML carries "missing 2 3" here, a code that sections() takes apart;
    // it never gets into the project. The expected text is empty because the aliases are compared
    // there.
    QTest::newRow("repeat last image") << "<repeatlastimage>1</repeatlastimage>"
                                       << "missing 2 3"
                                       << "aliases" << QString();
}

// Builds the project, runs one writer and compares a single element. Rows with "missing" or
// "aliases" take a path of their own, so a new row must not use these words for anything else.
void TestPlayerXml::sections()
{
    QFETCH(QString, settings);
    QFETCH(QString, more);
    QFETCH(QString, element);
    QFETCH(QString, expected);
    QList<int> missing;
    if (more.startsWith(QLatin1String("missing"))) {
        // The 8 skips "missing " with its blank, which leaves "2 3" and so the images 2 and 3.
        for (const QString &index : more.mid(8).split(u' '))
            missing << index.toInt();
        // Emptied, or the code word would be put into the project as if it were XML.
        more.clear();
    }
    const Project fixture = make(m_dir->path(), 4, 1, QSize(40, 20), kOutput.arg(settings), more, missing);
    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    writer.run({});
    if (element == QLatin1String("aliases")) {
        // Columns 2 and 3 are missing: both stand in with column 1; nothing is reported.
        QCOMPARE(writer.errors(), QStringList());
        const QDomNodeList aliases = writer.document().elementsByTagName(QStringLiteral("alias"));
        QCOMPARE(aliases.count(), 2);
        QCOMPARE(attributes(aliases.item(0).toElement()), QStringLiteral("id=2.0.0.0 replace=1.0.0.0"));
        QCOMPARE(attributes(aliases.item(1).toElement()), QStringLiteral("id=3.0.0.0 replace=1.0.0.0"));
        return;
    }
    QCOMPARE(attributes(findElement(writer.document(), element)), expected);
}

// Places hotspots on a cropped image and tells web addresses from files. Both videos are of the
// same platform; they differ in whether they bring a skin name and a complete address.
void TestPlayerXml::hotspotPlacement()
{
    // A crop of 400 x 200 at (50, 0): a point at (150, 100) sits a quarter across, half down;
    // a video without skin plays in the platform's embed page.
    const Project fixture =
        make(m_dir->path(), 2, 1, QSize(500, 300), kOutput.arg(QString()),
             QStringLiteral(
                 "<imageprocessing><crop><enable>1</enable><xpos>50</xpos><ypos>0</ypos><width>400</width>"
                 "<height>200</height></crop></imageprocessing>"
                 "<hotspots><hotspot><id>Clip</id><linktype>video</linktype><linksubtype>videoyoutube</linksubtype>"
                 "<skinid>my_youtube</skinid><url>abc123</url><type>point</type><reusecolumn>1</reusecolumn>"
                 "<pointitem><column>1</column><xpos>150</xpos><ypos>100</ypos></pointitem></hotspot>"
                 "<hotspot><id>Clip2</id><linktype>video</linktype><linksubtype>videoyoutube</linksubtype>"
                 "<url>https://example.org/v.mp4</url><type>point</type></hotspot></hotspots>"));
    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    writer.run({});
    const QDomNodeList hotspots = writer.document().elementsByTagName(QStringLiteral("hotspot"));
    QCOMPARE(hotspots.count(), 2);
    const QDomElement clip = hotspots.item(0).toElement();
    QCOMPARE(clip.attribute(QStringLiteral("url")),
             QStringLiteral("https://www.youtube.com/embed/abc123?autoplay=true"));
    // Reuse over columns is written as 1 where reuse over rows was 2 in the fixture project. The
    // point was entered in column 1 but is written for column 0, from which it holds for the whole
    // row.
    QCOMPARE(clip.attribute(QStringLiteral("reuse")), QStringLiteral("1"));
    QCOMPARE(attributes(clip.firstChildElement(QStringLiteral("location"))),
             QStringLiteral("column=0 row=0 state=0 x=0.25 y=0.5"));
    // The second hotspot has no skin name of its own, so it gets the default for this kind of
    // video. Its address is complete and is passed on without being wrapped in the embed page.
    const QDomElement clip2 = hotspots.item(1).toElement();
    QCOMPARE(clip2.attribute(QStringLiteral("skinid")), QStringLiteral("ht_video_youtube"));
    // A URL is referenced, never copied.
    QCOMPARE(clip2.attribute(QStringLiteral("url")), QStringLiteral("https://example.org/v.mp4"));
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/media"))));
}

// Follows the texts from the settings and the .po files into the JSON of the translations element,
// along with the media file that a translation replaces. A second run, without the files, shows
// when the element is left out.
void TestPlayerXml::translations()
{
    // Two languages; the hotspot's media file has a German variant, which is copied and mapped.
    const Project fixture = make(
        m_dir->path(), 1, 1, QSize(40, 20), kOutput.arg(QStringLiteral("<skinfile>plain.wzsk</skinfile>")),
        QStringLiteral(
            "<projectsettings><language>en</language>"
            "<translationsnames><value id=\"2\">Deutsch</value><value id=\"1\">Fran\u00e7ais</value>"
            "<value id=\"3\">Italiano</value></translationsnames>"
            "<translationsavailable><value id=\"1\">fr</value><value id=\"2\">de</value><value "
            "id=\"3\">it</value></translationsavailable>"
            "<translationsenabled><value id=\"1\">true</value><value id=\"2\">true</value><value id=\"3\">false</value>"
            "<value id=\"it.po\">false</value></translationsenabled></projectsettings>"
            "<hotspots><hotspot><id>Front</id><title>Front view</title><linktype>image</linktype>"
            "<url>a/detail.png</url><type>point</type><pointitem/></hotspot></hotspots>"));
    // Both variants have to exist, as the translated name is a real file that is copied. The
    // contents differ in one letter's case, enough to tell them apart in the output.
    writeFile(fixture.path(QStringLiteral("a/detail.png")), "detail");
    writeFile(fixture.path(QStringLiteral("a/detail_de.png")), "Detail");
    // Only the template's messages are translated: "Rear view" is not among them.
    writeFile(fixture.path(QStringLiteral("translations/object.pot")),
              "msgid \"Front view\"\nmsgstr \"\"\n\nmsgid \"a/detail.png\"\nmsgstr \"\"\n");
    // The first entry with an empty msgid is the header of a .po file and not a text, so it does
    // not appear in the JSON. The media path is translated like any other message.
    writeFile(
        fixture.path(QStringLiteral("translations/de.po")),
        "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"Front view\"\nmsgstr \"Vorderansicht\"\n\n"
        "msgid \"a/detail.png\"\nmsgstr \"a/detail_de.png\"\n\nmsgid \"Rear view\"\nmsgstr \"R\u00fcckansicht\"\n");
    // An empty msgstr followed by quoted lines is one text spread over several lines: "Vue " and
    // "de face" join to "Vue de face". There is no entry for the picture, so French has no variant
    // of it.
    writeFile(fixture.path(QStringLiteral("translations/fr.po")),
              "msgid \"Front view\"\nmsgstr \"\"\n\"Vue \"\n\"de face\"\n");
    // Present and readable, but switched off in the settings: neither the JSON nor the rows below
    // may contain Italian.
    writeFile(fixture.path(QStringLiteral("translations/it.po")), "msgid \"Front view\"\nmsgstr \"Davanti\"\n");

    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    QCOMPARE(writer.run({}), 0);
    const QDomElement translations = findElement(writer.document(), QStringLiteral("translations"));
    QVERIFY(!translations.isNull());
    // The translations of a text stand in the order of the languages, German before French. The
    // picture has only the German entry, so its list ends after one. Its names are those in the
    // output, media/detail.png, and not the paths of the project.
    QCOMPARE(translations.firstChildElement(QStringLiteral("json")).text(),
             QStringLiteral(
                 R"({"languages":["de","fr"],"projectLanguage":"en","translations":)"
                 R"({"Front view":["Vorderansicht","Vue de face"],"media/detail.png":["media/detail_de.png"]}})"));
    // Enabled rows in key order; the disabled one is left out.
    const QDomNodeList rows = translations.elementsByTagName(QStringLiteral("projecttranslation"));
    // The names are given with id 2 first, yet fr with id 1 comes out first: the ids set the order
    // of the rows, while the JSON orders by language code.
    QCOMPARE(rows.count(), 2);
    QCOMPARE(attributes(rows.item(0).toElement()), QStringLiteral("langcode=fr langname=Fran\u00e7ais"));
    QCOMPARE(attributes(rows.item(1).toElement()), QStringLiteral("langcode=de langname=Deutsch"));
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/detail_de.png"))), QByteArray("Detail"));

    // Without a loaded translation there is no section, whatever the settings say.
    QDir(fixture.path(QStringLiteral("translations"))).removeRecursively();
    WzXmlVrObject plain(fixture.project, fixture.output(), nullptr);
    plain.run({});
    QVERIFY(findElement(plain.document(), QStringLiteral("translations")).isNull());
}

// Covers when a copy is made, kept or refused. The source and most of the targets are 7 bytes
// long, so neither length nor date alone settles the question; only the "longer target" differs in
// size.
void TestPlayerXml::copyFile_data()
{
    QTest::addColumn<QString>("source"); // relative to the fixture; "url" for an address
    // What is at the target before: "", the source's content ("as-source", dated older), another
    // content of the source's size dated newer ("same-newer") or older ("same-older"), another size.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QByteArray>("content"); // what the target holds afterwards ("" = no file)
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("error");

    QTest::newRow("new copy") << "src/a.txt"
                              << "" << QByteArray("source!") << true << "";
    // The target is dated a minute older than the source but holds the same bytes. It still counts
    // as part of the output and has to be listed.
    QTest::newRow("kept when it holds the source's content") << "src/a.txt"
                                                             << "as-source" << QByteArray("source!") << true << "";
    // A picture put back from a backup with its older date, as large as the one before.
    QTest::newRow("replaced when as new, same size") << "src/a.txt"
                                                     << "same-newer" << QByteArray("source!") << true << "";
    QTest::newRow("replaced when older") << "src/a.txt"
                                         << "same-older" << QByteArray("source!") << true << "";
    QTest::newRow("replaced when another size") << "src/a.txt"
                                                << "other-size" << QByteArray("source!") << true << "";
    QTest::newRow("url") << "url"
                         << "" << QByteArray() << false << "";
    // The text keeps its %1 until copyFile() puts in the full path of the source, which is known
    // only once the temporary folder exists.
    QTest::newRow("missing source") << "src/none.txt"
                                    << "" << QByteArray() << false
                                    << "The file '%1' was not published: it does not exist.";
    // Source and target are the same file. Its content has to survive, as opening the target for
    // writing would empty the source, and it is not listed as something this export wrote.
    QTest::newRow("onto itself") << "out/media/a.txt"
                                 << "" << QByteArray("itself!") << false << "";
    // Needs a file system that tells upper from lower case, so that A.txt and a.txt are two files.
    // Comparing the paths without regard to case would take this for a copy onto itself.
    QTest::newRow("other case is another file") << "out/media/A.txt"
                                                << "" << QByteArray("OTHER!!") << true << "";
}

void TestPlayerXml::copyFile()
{
    QFETCH(QString, source);
    QFETCH(QString, existing);
    QFETCH(QByteArray, content);
    QFETCH(bool, registered);
    QFETCH(QString, error);
    const Project fixture = make(m_dir->path(), 1, 1, QSize(40, 20), kOutput.arg(QString()));
    const QString target = fixture.path(QStringLiteral("out/media/a.txt"));
    writeFile(fixture.path(QStringLiteral("src/a.txt")), "source!");
    writeFile(fixture.path(QStringLiteral("out/media/A.txt")), "OTHER!!");
    const QDateTime sourceTime = QFileInfo(fixture.path(QStringLiteral("src/a.txt"))).lastModified();
    // Only this row has the source at the target's place. Written for all rows, the file would
    // spoil those that expect no target beforehand.
    if (source == QLatin1String("out/media/a.txt"))
        writeFile(target, "itself!");
    if (!existing.isEmpty()) {
        // "target!" is as long as "source!", which leaves the content as the only difference for
        // the two rows of the same size.
        writeFile(target, existing == QLatin1String("other-size")  ? "longer target"
                          : existing == QLatin1String("as-source") ? "source!"
                                                                   : "target!");
        // setFileTime() works only on an open file, and ReadWrite keeps the content where
        // WriteOnly would cut it to nothing. The file object closes at the end of the block,
        // before the writer looks at the target.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.setFileTime(existing == QLatin1String("same-newer") ? sourceTime.addSecs(60) : sourceTime.addSecs(-60),
                         QFileDevice::FileModificationTime);
    }
    const QFileInfo before(target);

    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    const QString from =
        source == QLatin1String("url") ? QStringLiteral("https://example.org/a.txt") : fixture.path(source);
    // The unconfined gate lets any source through, so this test is about copying alone; which
    // files may be published is up to the tests of skin media and assets. The target is given
    // relative to the folder of object.xml.
    const QString result = writer.copyFile(WzFileGate::unconfined(), from, QStringLiteral("media/a.txt"), true);
    // The path comes back even when the source is missing, so the result does not tell whether a
    // copy was made; errors() does. An address is returned as it was given.
    QCOMPARE(result, source == QLatin1String("url") ? from : target);
    QCOMPARE(readFile(target), content);
    // What holds the source's content already is not written again.
    if (existing == QLatin1String("as-source"))
        QCOMPARE(QFileInfo(target).lastModified(), before.lastModified());
    // Only a file that the output now holds thanks to this call is listed. The address, the
    // missing source and the copy onto itself leave the list empty.
    QCOMPARE(writer.fileList().files(), registered ? QStringList{target} : QStringList());
    QCOMPARE(writer.errors(), error.isEmpty() ? QStringList() : QStringList{error.arg(from)});
}

// A skin element asks for its script library by kind, and the library's folder is copied whole.
// Three writers or skins follow each other: all goes well, a file cannot be written, and a library
// is missing.
void TestPlayerXml::libraries()
{
    const Project fixture = make(m_dir->path(), 1, 1, QSize(40, 20), kOutput.arg(QString()));
    const QString libraries = fixture.path(QStringLiteral("templates/3rdparty"));
    writeFile(libraries + QStringLiteral("/lottie/lottie.min.js"), "lottie();");
    writeFile(libraries + QStringLiteral("/lottie/extra/readme.txt"), "about");
    // No element of the skin needs this one, so it must not turn up in the output.
    writeFile(libraries + QStringLiteral("/other/other.js"), "other();");

    QSharedPointer<Skin> skin = Skin::create();
    QSharedPointer<SkinElement> lottie(new SkinElementLottie(skin));
    lottie->setSharedThis(lottie);
    skin->root()->appendChild(lottie);
    // Two external files of different kinds. The first is listed as a script under its own name;
    // the second, with an empty name, adds nothing to the scripts.
    skin->externalFiles.append(QSharedPointer<SkinExternalFile>(new SkinExternalFile{0, QStringLiteral("extra.js")}));
    skin->externalFiles.append(QSharedPointer<SkinExternalFile>(new SkinExternalFile{1, QString()}));

    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    writer.libraryFolder = libraries;
    writer.addSkinResources(fixture.path(QStringLiteral("out/skin.js")), skin);
    QCOMPARE(writer.errors(), QStringList());
    // The skin's own file comes before the library. The inner parentheses are needed because
    // QCOMPARE is a macro and would take the comma between the braces for one between its
    // arguments.
    QCOMPARE(writer.externalScripts,
             (QStringList{QStringLiteral("extra.js"), QStringLiteral("3rdparty/lottie/lottie.min.js")}));
    // The readme in the subfolder shows that everything of the library is copied, though only the
    // script is listed for the page. No skin.js is there, as this call gathers resources and does
    // not write the skin.
    QCOMPARE(filesUnder(fixture.path(QStringLiteral("out"))),
             (QStringList{QStringLiteral("3rdparty/lottie/extra/readme.txt"),
                          QStringLiteral("3rdparty/lottie/lottie.min.js")}));
    QCOMPARE(writer.fileList().categoryFiles(QStringLiteral("3rdparty")).size(), 2);

    // A folder in the place of a library's file: told once, with the system's reason.
    const QString blocked = fixture.path(QStringLiteral("out/3rdparty/lottie/lottie.min.js"));
    // The file has to go first, since a folder cannot be made under a name that is taken. With the
    // folder in its place the next copy cannot write the library's script.
    QVERIFY(QFile::remove(blocked));
    QVERIFY(QDir().mkpath(blocked));
    {
        // A new writer, so that its errors start empty and the count of one belongs to this
        // attempt alone.
        WzXmlVrObject again(fixture.project, fixture.output(), nullptr);
        again.libraryFolder = libraries;
        again.addSkinResources(fixture.path(QStringLiteral("out/skin.js")), skin);
        QCOMPARE(again.errors().size(), 1);
        QVERIFY2(again.errors().first().contains(QStringLiteral("lottie.min.js': ")),
                 qPrintable(again.errors().first()));
    }
    // Cleared away before the first writer is used again, so that the obstacle cannot add to the
    // errors of the check that follows.
    QVERIFY(QDir(blocked).removeRecursively());

    // A PDF viewer whose library is not there: reported, and nothing lands under its name.
    QSharedPointer<Skin> pdfSkin = Skin::create();
    QSharedPointer<SkinElement> pdf(new SkinElementPdf(pdfSkin));
    pdf->setSharedThis(pdf);
    pdfSkin->root()->appendChild(pdf);
    writer.addSkinResources(fixture.path(QStringLiteral("out/skin.js")), pdfSkin);
    // This writer had no errors up to now, as checked above, so the single one is that of the
    // missing library.
    QCOMPARE(writer.errors().size(), 1);
    QVERIFY(writer.errors().first().contains(QLatin1String("pdfjs")));
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/3rdparty/pdfjs"))));
}

// Two ways out of the output folder: a tile name from the settings and the target of a single
// copy. Both have to be refused with a message, and nothing may be written at the place they lead
// to.
void TestPlayerXml::pathsStayInOutput()
{
    const Project fixture =
        make(m_dir->path(), 1, 1, QSize(40, 20),
             kOutput.arg(QStringLiteral("<leveltilefilename>../escaped/c%c_%x.jpg</leveltilefilename>"
                                        "<assets>notes.txt</assets>")));
    writeFile(fixture.path(QStringLiteral("notes.txt")), "notes");
    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    QCOMPARE(writer.run({}), 2);
    QCOMPARE(writer.errors().size(), 1);
    QVERIFY(writer.errors().first().contains(QLatin1String("leads out of the output folder")));
    // From out/, the tile name "../escaped" leads to a folder right in the project, so that is
    // where to look.
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("escaped"))));
    // The source lies in the project and is allowed, which leaves the target as the only reason to
    // refuse. From out/, "../../notes2.txt" ends up beside the project's folder. The writer keeps
    // its errors, so the count goes from one to two.
    writer.copyFile(fixture.project->fileGate(), fixture.path(QStringLiteral("notes.txt")),
                    QStringLiteral("../../notes2.txt"), true);
    QCOMPARE(writer.errors().size(), 2);
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("../notes2.txt"))));
    // Assets land in the output's own folder.
    writer.copyAssets({QStringLiteral("notes.txt")});
    // The asset is copied by the same writer after the two refusals: they do not keep it from
    // writing targets that are in order.
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/assets/notes.txt"))), QByteArray("notes"));
}

// Looks at the job around the writer: default names, progress, template values, and what it does
// with an output that is not its kind.
void TestPlayerXml::exportJob()
{
    const Project fixture =
        make(m_dir->path(), 3, 2, QSize(40, 20),
             kOutput.arg(QStringLiteral("<html><enabled>0</enabled><values><value id=\"_wz_filelist\">mine</value>"
                                        "<value id=\"title\">Vase</value></values></html>")));
    WzProgressSPtr progress(new WzProgress);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.templateName(), QStringLiteral("normal.wzt"));
    QCOMPARE(job.outputFileName(), QStringLiteral("output/index.html"));
    // The page is switched off in the settings and the export still succeeds; the template values
    // are there afterwards all the same.
    QCOMPARE(job.exportOutput(fixture.output(), progress), 0);
    QCOMPARE(progress->label(), QStringLiteral("HTML file"));
    // A finished job has to stop the progress itself, or a dialog that shows it would stay open.
    QVERIFY(!progress->isRunning());
    // A saved form answer replaces the writer's value of the same key.
    QCOMPARE(job.lastTemplateValues().value(QStringLiteral("_wz_filelist")).toString(), QStringLiteral("mine"));
    QCOMPARE(job.lastTemplateValues().value(QStringLiteral("title")).toString(), QStringLiteral("Vase"));
    QVERIFY(job.lastTemplateValues().contains(QStringLiteral("_wz_object")));

    // Another kind of output: nothing is done, the progress is left alone.
    const Project qtvr = make(m_dir->filePath(QStringLiteral("qtvr")), 1, 1, QSize(40, 20),
                              QStringLiteral("<qtvr><filename>out/a.mov</filename></qtvr>"));
    WzProgressSPtr untouched(new WzProgress);
    untouched->setLabel(QStringLiteral("before"));
    WzObjectExport other(qtvr.project, qtvr.project->config()->output()->outputs().first());
    // The answer -1 differs from both success and a failed write. Label and maximum are compared
    // to show that the job turned away before it touched the progress; the maximum is held against
    // that of a new object, so no number is fixed here.
    QCOMPARE(other.exportOutput(qtvr.project->config()->output()->outputs().first(), untouched), -1);
    QCOMPARE(untouched->label(), QStringLiteral("before"));
    QCOMPARE(untouched->maximum(), WzProgress().maximum());
}

// Every row has to end in WriteFailed with exactly one message. A missing number names the image
// by its index, in a grid of 2 columns and 1 row with images of 40 x 20. The message may be just a
// part of the full text.
void TestPlayerXml::failures_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QString>("blocker"); // a file where the output folder should be
    QTest::addColumn<bool>("lottie");
    QTest::addColumn<QString>("moreXml");
    QTest::addColumn<QString>("message"); // "@" stands for the project's folder

    // Carries its own file name, because failures() uses non-empty settings as the whole content
    // of the output element. The aspect ratio is off, or the height would follow from the width
    // and the second number would be lost.
    const QString window =
        QStringLiteral("<filename>out/object.xml</filename><keepwindowaspectratio>0</keepwindowaspectratio>"
                       "<windowwidth>%1</windowwidth><windowheight>%2</windowheight>");
    // A file named "out" stands where the folder belongs. The reason after the colon is the
    // system's own text for that case on Unix.
    QTest::newRow("unwritable output folder") << QString() << QList<int>() << "out" << false << QString()
                                              << "The output folder cannot be written: '@/out': Not a directory";
    QTest::newRow("missing image") << QString() << QList<int>{1} << "" << false << QString()
                                   << "1 image file(s) not found: '@/img_1_0.jpg'";
    // The first image gives the tiles' size; the next one there takes its place.
    QTest::newRow("first image missing") << QString() << QList<int>{0} << "" << false << QString()
                                         << "1 image file(s) not found: '@/img_0_0.jpg'";
    // Without one image there is no size: every missing one is named.
    QTest::newRow("all images missing")
        << QString() << QList<int>{0, 1} << "" << false << QString()
        << "The images have no size to cut into tiles: 2 image file(s) not found: '@/img_0_0.jpg', '@/img_1_0.jpg'";
    // Switched on without a size, the crop leaves nothing: the message names it, not the images.
    QTest::newRow("crop without a size")
        << QString() << QList<int>() << "" << false
        << "<imageprocessing><crop><enable>1</enable><width>0</width><height>0</height></crop></imageprocessing>"
        << "The crop is switched on with a size of 0 x 0 pixels, which leaves nothing of the images: give it a "
           "size in the Crop panel, or switch it off.";
    // Wholly beside the pictures (40 x 20) as they are exported, the crop leaves nothing of them
    // either: each one is named.
    const QString cropAt = QStringLiteral("<imageprocessing><crop><enable>1</enable><xpos>%1</xpos><ypos>%2</ypos>"
                                          "<width>%3</width><height>%4</height>%5</crop></imageprocessing>");
    // Shared ending of the messages. Both images are named, as the crop misses each of them.
    const QString beside = QStringLiteral("lies wholly beside 2 image(s) as they are exported (by their size, Rotate "
                                          "Images and their offsets), which leaves nothing of them: '@/img_0_0.jpg', "
                                          "'@/img_1_0.jpg'. Move the crop onto them in the Crop panel, or switch it "
                                          "off.");
    QTest::newRow("crop typed far to the right")
        << QString() << QList<int>() << "" << false << cropAt.arg(9999).arg(0).arg(20).arg(10).arg(QString())
        << QStringLiteral("The crop at 9999, 0 of 20 x 10 pixels ") + beside;
    // The images cover the columns 0 to 39, so a crop that starts at 40 is the nearest one that
    // misses them. At 39 it would still take in one column.
    QTest::newRow("crop just right of the images")
        << QString() << QList<int>() << "" << false << cropAt.arg(40).arg(0).arg(20).arg(10).arg(QString())
        << QStringLiteral("The crop at 40, 0 of 20 x 10 pixels ") + beside;
    QTest::newRow("crop below the images")
        << QString() << QList<int>() << "" << false << cropAt.arg(0).arg(40).arg(20).arg(10).arg(QString())
        << QStringLiteral("The crop at 0, 40 of 20 x 10 pixels ") + beside;
    // A crop 30 wide from -30 ends at -1, right before the first column. A position left of the
    // image is not wrong as such; what counts is whether anything overlaps.
    QTest::newRow("crop left of the images")
        << QString() << QList<int>() << "" << false << cropAt.arg(-30).arg(0).arg(30).arg(10).arg(QString())
        << QStringLiteral("The crop at -30, 0 of 30 x 10 pixels ") + beside;
    // Within the pictures turned a quarter, but below them as they are: they are not turned.
    QTest::newRow("crop below the images, within their transpose")
        << QString() << QList<int>() << "" << false << cropAt.arg(0).arg(25).arg(10).arg(10).arg(QString())
        << QStringLiteral("The crop at 0, 25 of 10 x 10 pixels ") + beside;
    // Beside the pictures as Rotate Images turns them (20 x 40), though within them unturned.
    QTest::newRow("crop beside the images turned")
        << QString() << QList<int>() << "" << false
        << cropAt.arg(25).arg(0).arg(10).arg(10).arg(QStringLiteral("<orientation>90</orientation>"))
        << QStringLiteral("The crop at 25, 0 of 10 x 10 pixels ") + beside;
    QTest::newRow("missing library folder")
        << QString() << QList<int>() << "" << true << QString() << "The script library 'lottie' was not found";
    // The element is there but empty, which must not be taken for a file named after the folder.
    QTest::newRow("no configuration file")
        << "<filename></filename>" << QList<int>() << "" << false << QString() << "no file name";
    // A side of 200000 is above the 16384 that the message gives as the limit. The size is turned
    // down before a picture that large would have to be made.
    QTest::newRow("window larger than a preview can be")
        << window.arg(200000).arg(200000) << QList<int>() << "" << false << QString()
        << "The window size 200000 × 200000 cannot be exported: each side must be between 1 and 16384 pixels.";
    QTest::newRow("negative window") << window.arg(-640).arg(-480) << QList<int>() << "" << false << QString()
                                     << "The window size -640 × -480 cannot be exported";
    // The marks are escaped so that the XML parser hands on the text instead of dropping it as a
    // comment. A file that includes itself twenty times would make 20 and then 400 includes, past
    // the 256 that the message names.
    QTest::newRow("text including itself twenty times")
        << QString() << QList<int>() << "" << false
        << "<userdata><description>&lt;!-- @self20.txt --&gt;</description></userdata>"
        << "A text includes more than 256 files or 4 MB; the rest were left out.";
}

void TestPlayerXml::failures()
{
    QFETCH(QString, settings);
    QFETCH(QList<int>, missing);
    QFETCH(QString, blocker);
    QFETCH(bool, lottie);
    QFETCH(QString, moreXml);
    QFETCH(QString, message);
    // Filled in here, because the rows are made before the temporary folder exists.
    message.replace(u'@', m_dir->path());
    const QString output =
        settings.isEmpty() ? kOutput.arg(QString()) : QStringLiteral("<htmlcss>%1</htmlcss>").arg(settings);
    // Written for all rows, though only the last one refers to it; it has to lie in the project's
    // folder for the name without a path to be found.
    writeFile(QDir(m_dir->path()).filePath(QStringLiteral("self20.txt")),
              QByteArray("<!-- @self20.txt -->").repeated(20));
    const Project fixture = make(m_dir->path(), 2, 1, QSize(40, 20), output, moreXml, missing);
    if (!blocker.isEmpty())
        writeFile(fixture.path(blocker), "a file, not a folder");

    SkinExport job(fixture.project, fixture.output());
    // This folder is never made. It matters only in the row with a Lottie element, as the others
    // have no skin that would ask for a library.
    job.libraries = fixture.path(QStringLiteral("no-libraries"));
    if (lottie) {
        job.skin = Skin::create();
        QSharedPointer<SkinElementLottie> element(new SkinElementLottie(job.skin));
        element->setSharedThis(element);
        // An animation of its own: what is missing is the player's library alone.
        element->takeAnimation(R"({"v":"5.7.0","fr":30,"ip":0,"op":1,"w":10,"h":10,"layers":[]})");
        job.skin->root()->appendChild(element);
    }
    // The project notes a text it cut short in the log as well.
    if (moreXml.contains(QLatin1String("<userdata>")))
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    WzProgressSPtr progress(new WzProgress);
    // The number is the job's answer for all these cases; the reason lies in the message alone.
    QCOMPARE(job.exportOutput(fixture.output(), progress), int(WzExport::WriteFailed));
    // One reason, the first: not one line per image that followed it.
    QCOMPARE(job.errors().size(), 1);
    QVERIFY2(job.errors().first().contains(message), qPrintable(job.errors().first()));
    // The user is told.
    QVERIFY(progress->lastError().contains(message));
    // Nothing of the failed output is left: its folders were not there before.
    for (const QString &folder : {QStringLiteral("out"), QStringLiteral("output")}) {
        // The blocker is the test's own file and has to survive, so only the other folder is
        // checked in that row. In the other rows both must be gone, although some of them fail
        // after files were written.
        if (folder != blocker)
            QVERIFY2(!QFileInfo::exists(fixture.path(folder)), qPrintable(folder));
    }
}

// The whole way of a skin's media through the export job: local files go to the media folder,
// addresses stay, the libraries of the elements come along, and the user is asked once.
void TestPlayerXml::skinMediaExport()
{
    const Project fixture = make(m_dir->path(), 1, 1, QSize(40, 20), kOutput.arg(QString()));
    const QString libraries = fixture.path(QStringLiteral("templates/3rdparty"));
    writeFile(libraries + QStringLiteral("/lottie/lottie.min.js"), "lottie();");
    writeFile(libraries + QStringLiteral("/pdfjs/web/viewer.html"), "<html>viewer</html>");
    // Blanks, an ampersand and a number sign have a meaning of their own in addresses and XML. The
    // files have to keep these names in the output, and the question has to show them unchanged.
    writeFile(fixture.path(QStringLiteral("clips/my clip.webm")), webmBytes);
    writeFile(fixture.path(QStringLiteral("posters/front.png")), pngBytes);
    writeFile(fixture.path(QStringLiteral("docs/a&b #1.pdf")), pdfBytes);
    // Answers Yes, so the media may be published. The pointer stays good for the rest of the test,
    // as no other host is installed before cleanup().
    AnsweringHost *host = installHost(true);

    SkinExport job(fixture.project, fixture.output());
    job.libraries = libraries;
    job.skin = Skin::create();
    // A local video by a name relative to the project, its poster by an absolute one.
    auto clip = addElement<SkinElementVideo>(job.skin);
    clip->setFileOrUrl(QStringLiteral("clips/my clip.webm"));
    clip->setPosterFile(fixture.path(QStringLiteral("posters/front.png")));
    addPdf(job.skin, QStringLiteral("docs/a&b #1.pdf"));
    // Has no animation set and still brings its library along: the kind of element decides, not
    // its content.
    addElement<SkinElementLottie>(job.skin);
    // An address video and its poster stay where they are.
    auto remote = addElement<SkinElementVideo>(job.skin);
    remote->videoType = 1;
    remote->setFileOrUrl(QStringLiteral("https://example.org/v.webm"));
    remote->setPosterFile(QStringLiteral("posters/front.png"));
    // A YouTube video driven by an action needs the platform's library; a Vimeo one
    // that nothing drives does not.
    auto tube = addElement<SkinElementVideo>(job.skin);
    tube->videoType = 2;
    auto activate = SkinElementActionSPtr::create(tube);
    activate->source = 17;
    activate->type = 1;
    tube->actions << activate;
    addElement<SkinElementVideo>(job.skin)->videoType = 3;

    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QCOMPARE(job.errors(), QStringList());
    // The skin is no file of its own: its media lie in the project's folder, and one question
    // asks for all of them.
    QCOMPARE(host->questions.size(), 1);
    for (const char *name : {"my clip.webm", "front.png", "a&b #1.pdf"})
        QVERIFY2(host->questions.first().contains(QLatin1String(name)), qPrintable(host->questions.first()));
    const QStringList files = filesUnder(fixture.path(QStringLiteral("out")));
    for (const char *expected : {"media/my clip.webm", "media/front.png", "media/a&b #1.pdf",
                                 "3rdparty/lottie/lottie.min.js", "3rdparty/pdfjs/web/viewer.html"})
        QVERIFY2(files.contains(QLatin1String(expected)), qPrintable(files.join(u' ')));
    // Three local files and no more. The address video adds neither a clip nor a second copy of
    // the poster that it shares by name with the local one.
    QCOMPARE(files.filter(QStringLiteral("media/")).size(), 3);
    QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/a&b #1.pdf"))), pdfBytes);
    const QStringList scripts = job.lastTemplateValues().value(QStringLiteral("_wz_external_js")).toStringList();
    // The platform's script comes first, then the library. The PDF viewer is copied but is a page
    // and no script, so it is not listed, and the idle Vimeo player adds nothing.
    QCOMPARE(scripts, (QStringList{QStringLiteral("https://www.youtube.com/iframe_api"),
                                   QStringLiteral("3rdparty/lottie/lottie.min.js")}));
    // The media are in the output's file list.
    QVERIFY(job.lastTemplateValues()
                .value(QStringLiteral("_wz_filelist"))
                .toStringList()
                .contains(QStringLiteral("media/front.png")));
}

void TestPlayerXml::skinMediaRefused_data()
{
    // PDF files of the skin, relative to the project; "@/" stands for the folder that holds it.
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("copied"); // what lands in the output's media folder

    // From docs, the first ".." leads to the project and the second to the folder around it. The
    // manual in the same row is still copied: one refused file does not hold back the others.
    QTest::newRow("outside the project") << QStringList{QStringLiteral("docs/../../outside.pdf"),
                                                        QStringLiteral("docs/manual.pdf")}
                                         << QStringLiteral("was not published: it lies outside")
                                         << QStringList{QStringLiteral("manual.pdf")};
    QTest::newRow("absolute outside") << QStringList{QStringLiteral("@/outside.pdf"), QStringLiteral("docs/manual.pdf")}
                                      << QStringLiteral("was not published: it lies outside")
                                      << QStringList{QStringLiteral("manual.pdf")};
    // The path lies in the project, but the link points outside. It is the file behind the link
    // that would be published, so that one is judged.
    QTest::newRow("link out") << QStringList{QStringLiteral("docs/link.pdf")}
                              << QStringLiteral("was not published: it lies outside") << QStringList();
    QTest::newRow("absolute inside") << QStringList{QStringLiteral("@/project/docs/manual.pdf")} << QStringLiteral("")
                                     << QStringList{QStringLiteral("manual.pdf")};
    // The same place as the refused outside.pdf, but this file is in the skin's list of choices;
    // that lifts the limit of the project folder.
    QTest::newRow("chosen by the user") << QStringList{QStringLiteral("@/chosen.pdf")} << QStringLiteral("")
                                        << QStringList{QStringLiteral("chosen.pdf")};
    // Both would be media/manual.pdf. The second is refused and not renamed, unlike the hotspot
    // media of the fixture project, which get a number.
    QTest::newRow("same name twice") << QStringList{QStringLiteral("docs/manual.pdf"),
                                                    QStringLiteral("other/manual.pdf")}
                                     << QStringLiteral("another file of the skin is named 'manual.pdf'")
                                     << QStringList{QStringLiteral("manual.pdf")};
    QTest::newRow("missing") << QStringList{QStringLiteral("docs/gone.pdf")}
                             << QStringLiteral("was not published: it does not exist") << QStringList();
    // The path ends in "..", a folder, so there is no name to copy to.
    QTest::newRow("no file name") << QStringList{QStringLiteral("docs/..")} << QStringLiteral("has no file name")
                                  << QStringList();
    // What the field takes, by the file's content, and no hidden file of the folder.
    QTest::newRow("not a PDF") << QStringList{QStringLiteral("docs/statement.pdf"), QStringLiteral("docs/manual.pdf")}
                               << QStringLiteral("is not a PDF document") << QStringList{QStringLiteral("manual.pdf")};
    QTest::newRow("hidden") << QStringList{QStringLiteral("docs/.hidden.pdf")} << QStringLiteral("is hidden")
                            << QStringList();
    QTest::newRow("in a hidden folder") << QStringList{QStringLiteral(".private/key.pdf")}
                                        << QStringLiteral("is hidden") << QStringList();
    QTest::newRow("link to a hidden one")
        << QStringList{QStringLiteral("docs/shown.pdf")} << QStringLiteral("is hidden") << QStringList();
    // A choice opens the place and nothing else: the content still has to be what the field takes.
    QTest::newRow("chosen, yet no PDF") << QStringList{QStringLiteral("@/chosen.txt")}
                                        << QStringLiteral("is not a PDF document") << QStringList();
    // Neither one is an error. An address is left to the browser, and an empty field names no
    // file.
    QTest::newRow("address and empty") << QStringList{QStringLiteral("https://example.org/a.pdf"), QStringLiteral("")}
                                       << QStringLiteral("") << QStringList();
}

// Puts all the files on disk, then gives the skin only those that the row names. The writer is
// used directly, without the job, so refusals show up as its errors while the accepted files stay
// to be looked at.
void TestPlayerXml::skinMediaRefused()
{
    QFETCH(QStringList, documents);
    QFETCH(QString, message);
    QFETCH(QStringList, copied);
    // The project in a folder of its own, so that "../outside.pdf" is a file beside it.
    const Project fixture =
        make(m_dir->filePath(QStringLiteral("project")), 1, 1, QSize(40, 20), kOutput.arg(QString()));
    const QString libraries = fixture.path(QStringLiteral("templates/3rdparty"));
    writeFile(libraries + QStringLiteral("/pdfjs/web/viewer.html"), "viewer");
    // The two manuals share a name and differ in their last word, so the copy tells which of them
    // it came from.
    writeFile(fixture.path(QStringLiteral("docs/manual.pdf")), pdfBytes + "one");
    writeFile(fixture.path(QStringLiteral("other/manual.pdf")), pdfBytes + "two");
    writeFile(fixture.path(QStringLiteral("docs/statement.pdf")), "Account 12345: a bank statement");
    writeFile(fixture.path(QStringLiteral("docs/.hidden.pdf")), pdfBytes);
    writeFile(fixture.path(QStringLiteral(".private/key.pdf")), pdfBytes);
    // The folders of both ends were made by the files written above. The link has a visible name
    // and leads to a hidden file, for the row that tests just this.
    QVERIFY(
        QFile::link(fixture.path(QStringLiteral(".private/key.pdf")), fixture.path(QStringLiteral("docs/shown.pdf"))));
    writeFile(m_dir->filePath(QStringLiteral("outside.pdf")), pdfBytes + "outside");
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("outside.pdf")), fixture.path(QStringLiteral("docs/link.pdf"))));
    writeFile(m_dir->filePath(QStringLiteral("chosen.pdf")), pdfBytes + "chosen");
    writeFile(m_dir->filePath(QStringLiteral("chosen.txt")), "a text the user picked for a PDF field");
    // Files that nobody picked lead to a question. A constant Yes makes sure that what is refused
    // here is refused for its own sake and not by the answer.
    installHost(true);
    QSharedPointer<Skin> skin = Skin::create();
    // Both files are noted as choices in every row; they count only where a row refers to them.
    // This has to happen before the resources are gathered.
    skin->choices().remember(m_dir->filePath(QStringLiteral("chosen.pdf")));
    skin->choices().remember(m_dir->filePath(QStringLiteral("chosen.txt")));
    // A copy of each entry, because replace() changes the string in place.
    for (QString document : documents)
        addPdf(skin, document.replace(QStringLiteral("@/"), m_dir->path() + QLatin1Char('/')));

    WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
    writer.libraryFolder = libraries;
    writer.addSkinResources(fixture.path(QStringLiteral("out/skin.js")), skin);
    QCOMPARE(writer.errors().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(writer.errors().first().contains(message), qPrintable(writer.errors().first()));
    // A folder that was never made gives an empty list as well, so rows without any copy need no
    // case of their own.
    QCOMPARE(QDir(fixture.path(QStringLiteral("out/media"))).entryList(QDir::Files), copied);
    // The first of two same-named files is the one the script finds.
    if (copied.contains(QStringLiteral("manual.pdf")))
        QCOMPARE(readFile(fixture.path(QStringLiteral("out/media/manual.pdf"))), pdfBytes + "one");
}

void TestPlayerXml::skinMediaQuestion_data()
{
    QTest::addColumn<int>("answer"); // 1 Yes, 0 No, -1 nobody can be asked (a batch run)
    QTest::addColumn<bool>("published");
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("no") << 0 << false;
    QTest::newRow("nobody to ask") << -1 << true;
}

// A skin file names media beside it that the user did not pick: one question for all of them.
// Yes publishes them and counts as picking them; No publishes none and says so; where nobody can
// be asked they are published and a warning names them, and nothing is remembered.
void TestPlayerXml::skinMediaQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, published);
    const Project fixture =
        make(m_dir->filePath(QStringLiteral("project")), 1, 1, QSize(40, 20), kOutput.arg(QString()));
    const QString libraries = fixture.path(QStringLiteral("templates/3rdparty"));
    writeFile(libraries + QStringLiteral("/pdfjs/web/viewer.html"), "viewer");
    const QString skinFolder = m_dir->filePath(QStringLiteral("downloads"));
    writeFile(skinFolder + QStringLiteral("/manual.pdf"), pdfBytes);
    writeFile(skinFolder + QStringLiteral("/clip.webm"), webmBytes);
    const QSharedPointer<Skin> skin = Skin::create();
    addPdf(skin, QStringLiteral("manual.pdf"));
    addElement<SkinElementVideo>(skin)->setFileOrUrl(QStringLiteral("clip.webm"));
    // Saving gives the skin a file of its own, and from then on "manual.pdf" means the one beside
    // that file in downloads, outside the project. The two media have to lie there before anything
    // is published.
    QCOMPARE(skin->save(skinFolder + QStringLiteral("/received.wzsk"), true), 0);
    // The test data cannot hold a missing answer as a bool, so -1 stands for it and becomes an
    // empty optional here.
    AnsweringHost *host = installHost(answer < 0 ? std::nullopt : std::optional<bool>(answer == 1));

    // Makes a new writer for each call, so nothing is carried over in the writer. What the second
    // call still knows comes from the project, the skin or the session. The errors are returned by
    // value, as the writer ends with the call.
    const auto publish = [&] {
        WzXmlVrObject writer(fixture.project, fixture.output(), nullptr);
        writer.libraryFolder = libraries;
        writer.addSkinResources(fixture.path(QStringLiteral("out/skin.js")), skin);
        return writer.errors();
    };
    const QStringList errors = publish();
    QCOMPARE(host->questions.size(), 1);
    for (const char *name : {"manual.pdf", "clip.webm"})
        QVERIFY2(host->questions.first().contains(QLatin1String(name)), qPrintable(host->questions.first()));
    const QStringList media = QDir(fixture.path(QStringLiteral("out/media"))).entryList(QDir::Files);
    // The names come sorted from entryList(), so the clip is first although the document was added
    // first.
    QCOMPARE(media,
             published ? QStringList({QStringLiteral("clip.webm"), QStringLiteral("manual.pdf")}) : QStringList());
    // After a No each file has its own message, two in all, so that the user sees what is absent
    // from the output.
    QCOMPARE(errors.size(), published ? 0 : 2);
    for (const QString &error : errors)
        QVERIFY2(error.contains(QLatin1String("you declined")), qPrintable(error));
    // With an answer there is nothing left to tell. Without one the warning is the only sign in a
    // batch run that unpicked files went out.
    QCOMPARE(host->warnings.size(), answer < 0 ? 1 : 0);
    if (answer < 0)
        QVERIFY(host->warnings.first().contains(QLatin1String("manual.pdf")));

    // Published with a Yes, they count as the user's for the rest of the session: no second
    // question. Let through where nobody could answer, they are no choice: asked again.
    publish();
    // A No is not remembered either: the second run asks again, and the user can change their
    // mind.
    QCOMPARE(host->questions.size(), answer == 1 ? 1 : 2);
}

void TestPlayerXml::assets_data()
{
    // Asset entries, relative to the project; "@/" stands for the folder that holds it, "%/" for
    // the project's own.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("chosen"); // the entries were chosen by the user
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("copied");    // what lands in the output's assets folder
    QTest::addColumn<QStringList>("published"); // the export's lines naming the asset folders

    // A single file lands directly in the assets folder, web/site.css as site.css, while a folder
    // keeps its name. Only the folder gets a line of its own, since its entry does not show what
    // is in it.
    QTest::newRow("inside") << QStringList{QStringLiteral("web/site.css"), QStringLiteral("fonts")} << false
                            << QStringLiteral("")
                            << QStringList{QStringLiteral("fonts/a.woff"), QStringLiteral("site.css")}
                            << QStringList{QStringLiteral("Published the asset folder '%/fonts': 1 file(s)")};
    QTest::newRow("plain folder named with its files")
        << QStringList{QStringLiteral("Documents")} << false << QStringLiteral("")
        << QStringList{QStringLiteral("Documents/letter.txt"), QStringLiteral("Documents/tax/2025.txt")}
        << QStringList{QStringLiteral("Published the asset folder '%/Documents': 2 file(s)")};
    // The first entry would be fine by itself, yet nothing is copied: one refused asset stops the
    // whole export. That differs from the skin's media, where the rest is still published.
    QTest::newRow("file outside") << QStringList{QStringLiteral("web/site.css"), QStringLiteral("@/secret.txt")}
                                  << false << "The asset '@/secret.txt' was not published: it lies outside"
                                  << QStringList() << QStringList();
    QTest::newRow("folder outside") << QStringList{QStringLiteral("../private")} << false
                                    << QStringLiteral("was not published: it lies outside") << QStringList()
                                    << QStringList();
    // A link with a harmless name in the project; the file it leads to lies outside, and that
    // decides.
    QTest::newRow("linked out") << QStringList{QStringLiteral("web/link.txt")} << false
                                << QStringLiteral("was not published: it lies outside") << QStringList()
                                << QStringList();
    // The folder is in order, but a link in it is not. It is refused as a whole and the message
    // names the entry, instead of a part being left out in silence.
    QTest::newRow("folder that links out")
        << QStringList{QStringLiteral("leaky")} << false
        << QStringLiteral("holds '%/leaky/private', which is hidden or leads outside the project folder")
        << QStringList() << QStringList();
    // The visible folder beside it is not published either, although it is accepted in a row of
    // its own above.
    QTest::newRow("hidden folder")
        << QStringList{QStringLiteral("Documents"), QStringLiteral(".ssh")} << false
        << QStringLiteral("The asset '%/.ssh' was not published: it is hidden or lies in a hidden folder")
        << QStringList() << QStringList();
    QTest::newRow("file in a hidden folder")
        << QStringList{QStringLiteral(".config/app/token.txt")} << false
        << QStringLiteral(
               "The asset '%/.config/app/token.txt' was not published: it is hidden or lies in a hidden folder")
        << QStringList() << QStringList();
    QTest::newRow("link to a hidden file")
        << QStringList{QStringLiteral("web/key.txt")} << false
        << QStringLiteral("The asset '%/web/key.txt' was not published: it is hidden or lies in a hidden folder")
        << QStringList() << QStringList();
    QTest::newRow("folder holding a hidden file")
        << QStringList{QStringLiteral("notes")} << false
        << QStringLiteral("holds '%/notes/.env', which is hidden or leads outside the project folder") << QStringList()
        << QStringList();
    // The same file and folder that are refused above pass here, because the test notes them as
    // the user's choice first.
    QTest::newRow("chosen outside") << QStringList{QStringLiteral("@/secret.txt"), QStringLiteral("../private")} << true
                                    << QStringLiteral("")
                                    << QStringList{QStringLiteral("private/notes.txt"), QStringLiteral("secret.txt")}
                                    << QStringList{QStringLiteral("Published the asset folder '@/private': 1 file(s)")};
    // Chosen, but no output writes a hidden name.
    QTest::newRow("chosen hidden") << QStringList{QStringLiteral(".ssh")} << true
                                   << QStringLiteral("assets/.ssh' was not written: it is hidden or lies in a hidden "
                                                     "folder")
                                   << QStringList() << QStringList();
    // The folder holds one file and a link back to itself. The link is not followed round and
    // round: the file is copied and counted once.
    QTest::newRow("folder linked to itself")
        << QStringList{QStringLiteral("loop")} << false << QStringLiteral("")
        << QStringList{QStringLiteral("loop/a.txt")}
        << QStringList{QStringLiteral("Published the asset folder '%/loop': 1 file(s)")};
}

// A received project's assets publish only what lies in its folder and is not hidden; what the
// user chose may lie anywhere. Anything else stops the export before a file is
// written, named. Each folder published is named with its number of files.
void TestPlayerXml::assets()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, chosen);
    QFETCH(QString, message);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, published);
    const QString outside = m_dir->path();
    const QString projectFolder = m_dir->filePath(QStringLiteral("project"));
    // Turns the short forms into real paths, for the expected texts only. The entries have "@/"
    // replaced separately, since "%/" does not occur in them.
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("@/"), outside + QLatin1Char('/'))
            .replace(QStringLiteral("%/"), projectFolder + QLatin1Char('/'));
    };
    for (QString &entry : entries)
        entry.replace(QStringLiteral("@/"), outside + QLatin1Char('/'));
    QString assets;
    // std::as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
    // container may do.
    for (const QString &entry : std::as_const(entries))
        assets += QStringLiteral("<assets>%1</assets>").arg(entry);
    const Project fixture = make(projectFolder, 1, 1, QSize(40, 20), kOutput.arg(assets));
    writeFile(fixture.path(QStringLiteral("web/site.css")), "body {}");
    writeFile(fixture.path(QStringLiteral("fonts/a.woff")), "font");
    writeFile(outside + QStringLiteral("/secret.txt"), "secret");
    writeFile(outside + QStringLiteral("/private/notes.txt"), "notes");
    // A link needs an existing folder to stand in; web was made by the style sheet written before
    // it. The same goes for the links in leaky and loop below.
    QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"), fixture.path(QStringLiteral("web/link.txt"))));
    writeFile(fixture.path(QStringLiteral("leaky/plain.txt")), "plain");
    QVERIFY(QFile::link(outside + QStringLiteral("/private"), fixture.path(QStringLiteral("leaky/private"))));
    writeFile(fixture.path(QStringLiteral("loop/a.txt")), "a");
    // A link to the folder that holds it, so a walk that follows links without a check would not
    // come to an end.
    QVERIFY(QFile::link(fixture.path(QStringLiteral("loop")), fixture.path(QStringLiteral("loop/again"))));
    // A project saved in a home folder.
    writeFile(fixture.path(QStringLiteral(".ssh/id_rsa")), "private key");
    writeFile(fixture.path(QStringLiteral(".config/app/token.txt")), "token");
    writeFile(fixture.path(QStringLiteral("Documents/letter.txt")), "letter");
    writeFile(fixture.path(QStringLiteral("Documents/tax/2025.txt")), "tax");
    QVERIFY(QFile::link(fixture.path(QStringLiteral(".ssh/id_rsa")), fixture.path(QStringLiteral("web/key.txt"))));
    writeFile(fixture.path(QStringLiteral("notes/plain.txt")), "plain");
    writeFile(fixture.path(QStringLiteral("notes/.env")), "PASSWORD=secret");
    if (chosen) {
        // Choices are noted as full paths, so an entry such as "../private" is first taken
        // relative to the project. An entry that is absolute already stays as it is.
        for (const QString &entry : std::as_const(entries))
            fixture.project->choices().remember(QDir(projectFolder).absoluteFilePath(entry));
    }

    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    // Success and the lack of an expected message have to go together: a row with a message must
    // fail, and a row without one must not.
    QCOMPARE(result == 0, message.isEmpty());
    if (!message.isEmpty()) {
        const QString errors = job.errors().join(QLatin1Char('\n'));
        QVERIFY2(errors.contains(expand(message)), qPrintable(errors));
        // Stopped before anything was written.
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/object.xml"))));
    }
    // Compared in all rows. After a refusal the folder is not there and the list is empty, which
    // is what those rows expect.
    QCOMPARE(filesUnder(fixture.path(QStringLiteral("out/assets"))), copied);
    for (QString &line : published)
        line = expand(line);
    // A refused export names no folder as published, not even one that would have been accepted by
    // itself.
    QCOMPARE(job.publishedSources(), published);
}

// Runs the tests with a QCoreApplication and no window system. The .moc file has to be included
// after the class, because a class with Q_OBJECT that is declared in a .cpp file gets its
// meta-object code only this way.
QTEST_GUILESS_MAIN(TestPlayerXml)
#include "tst_playerxml.moc"
