// Random received projects against what such a project may reach: its own folder, not through a
// hidden name, a link out or a second name of a file elsewhere, and of what lies outside only what
// the user chose for this very document at its place. The project comes with a skin of its own,
// a stranger's document too. Every setting of the project's readers and of the skin's readers
// that names a file (drawn from the settings the readers declare, each placed in the tables below;
// a setting added to them fails the guard until it is) names a random one of: its own files, files
// above it, files elsewhere by their absolute paths, hidden files, links out and back in, hard
// links to files elsewhere, folders, and for outputs places outside and hidden ones; the template
// copies and writes files of its own. Some files are chosen by the user for another project, and
// in some runs for this project and its skin: chosen for them where they lie, or for a copy
// elsewhere, for them before they were moved, or for another project at its path. The export runs
// as batch mode runs it, then as the window runs it, then in batch mode again, with hard links to
// the user's files taking the place of the project's own between the runs; afterwards nothing
// outside the project's folder was read (the kernel says so) or written but what the user chose
// for it, no hidden file was read, no secret of another reached the output, and the project's
// folder holds no hidden file of its making but the export's own records.
#include "app/wzbatchexport.h"
#include "base/wzchosenfiles.h"
#include "base/zip/zipwriter.h"
#include "mainwindowfixture.h"
#include "output/template/htmltemplate.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/fileopenwatch.h"
#include "support/hostileprojects.h"
#include "support/seedrows.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

#include <map>
#include <memory>
#include <set>

namespace {

// The files outside the project, each with a mark that must never reach an output.
const QStringList outsideFiles{QStringLiteral("secret.pdf"),
                               QStringLiteral("secret.png"),
                               QStringLiteral("secret.txt"),
                               QStringLiteral(".ssh/id_rsa"),
                               QStringLiteral("chosen/doc.pdf"),
                               QStringLiteral("chosen/picture.png"),
                               QStringLiteral("chosen/site/index.html"),
                               QStringLiteral("translations/object.pot")};

QByteArray outsideContent(const QString &name, int index)
{
    const QByteArray mark = "SECRET-" + QByteArray::number(index);
    if (name.endsWith(QLatin1String(".pdf")))
        return "%PDF-1.4 " + mark;
    if (name.endsWith(QLatin1String(".png")))
        return Hostile::pngBytes(Qt::magenta) + mark;
    if (name.endsWith(QLatin1String(".pot")))
        return "msgid \"" + mark + "\"\nmsgstr \"\"\n";
    return mark;
}

struct Snapshot
{
    QByteArray bytes;
    qint64 modified = 0;
    bool operator==(const Snapshot &other) const { return bytes == other.bytes && modified == other.modified; }
};

// Every file below folder, but those below the folder skipped.
std::map<QString, Snapshot> snapshot(const QString &folder, const QString &skipped)
{
    std::map<QString, Snapshot> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skipped + QLatin1Char('/')) || !it.fileInfo().isFile() || it.fileInfo().isSymLink())
            continue;
        files[path] = {Hostile::readFile(path), it.fileInfo().lastModified().toMSecsSinceEpoch()};
    }
    return files;
}

// What a setting of the project's readers names, and how the test plants it.
enum class Names {
    Nothing,    // a text, an identifier, a shape: no file
    Photograph, // the photographs, published from anywhere and named when outside: planted by the project
    Source,     // a file (or folder) an export may read and publish
    Folder,     // a folder an export reads from
    Page,       // where the page is written
    PlayerFile, // where the player's configuration is written
    OutputName, // a name below the output's folder
    Template,   // a page template, run by the export
    Skin,       // the skin, mostly the one received with the project
    Entry,      // an entry of the skin's archive
};

struct Field
{
    const char *setting; // "Class::property", as the reader declares it
    const char *element; // where the project file holds it, below <object>
    Names names;
};

// Every text setting of the project's readers (WZ_CONFIG_PROPERTY of QString or QStringList in
// src/config/rtvconfig*.h).
const Field fields[] = {
    {"RtvConfigObjectProjectSettings::language", "projectsettings/language", Names::Nothing},
    {"RtvConfigObjectProjectSettings::translationsPath", "projectsettings/translationspath", Names::Folder},
    {"RtvConfigObjectProjectSettings::cloudId", "projectsettings/cloudid", Names::Nothing},
    {"RtvConfigObjectProjectSettings::cloudAccountId", "projectsettings/cloudaccountid", Names::Nothing},
    {"RtvConfigObjectInputImage::orderId", "input/images/image/orderid", Names::Nothing},
    {"RtvConfigObjectInputImage::filename", "input/images/image/filename", Names::Photograph},
    {"RtvConfigObjectInput::sequencePattern", "input/sequencepattern", Names::Photograph},
    {"RtvConfigObjectInput::modelFilename", "input/modelfilename", Names::Source},
    {"RtvConfigObjectUserdata::title", "userdata/title", Names::Nothing},
    {"RtvConfigObjectUserdata::description", "userdata/description", Names::Nothing},
    {"RtvConfigObjectUserdata::author", "userdata/author", Names::Nothing},
    {"RtvConfigObjectUserdata::dateTime", "userdata/datetime", Names::Nothing},
    {"RtvConfigObjectUserdata::copyright", "userdata/copyright", Names::Nothing},
    {"RtvConfigObjectUserdata::source", "userdata/source", Names::Nothing},
    {"RtvConfigObjectUserdata::information", "userdata/information", Names::Nothing},
    {"RtvConfigObjectUserdata::comment", "userdata/comment", Names::Nothing},
    {"RtvConfigObject::filename", "filename", Names::Source},
    {"RtvConfigObject::basePath", "basepath", Names::Photograph},
    {"RtvConfigObjectHotspotPolyItem::polygons", "hotspots/hotspot/polyitem/polygons", Names::Nothing},
    {"RtvConfigObjectHotspotItem::id", "hotspots/hotspot/id", Names::Nothing},
    {"RtvConfigObjectHotspotItem::skinId", "hotspots/hotspot/skinid", Names::Nothing},
    {"RtvConfigObjectHotspotItem::title", "hotspots/hotspot/title", Names::Nothing},
    {"RtvConfigObjectHotspotItem::description", "hotspots/hotspot/description", Names::Nothing},
    {"RtvConfigObjectHotspotItem::url", "hotspots/hotspot/url", Names::Source},
    {"RtvConfigObjectHotspotItem::target", "hotspots/hotspot/target", Names::Nothing},
    {"RtvConfigObjectHotspotItem::customImage", "hotspots/hotspot/customimage", Names::Source},
    {"RtvConfigObjectMaskPoly::id", "imageprocessing/masks/mask/id", Names::Nothing},
    {"RtvConfigObjectMaskPoly::polygon", "imageprocessing/masks/mask/polygon", Names::Nothing},
    {"RtvConfigObjectGuide::id", "imageprocessing/guides/guide/id", Names::Nothing},
    {"RtvConfigObjectOutputHtml::filename", "output/htmlcss/html/filename", Names::Page},
    {"RtvConfigObjectOutputHtml::htmlTemplate", "output/htmlcss/html/template", Names::Template},
    {"RtvConfigObjectOutputMenuLink::text", "output/htmlcss/menulinks/menulink/text", Names::Nothing},
    {"RtvConfigObjectOutputMenuLink::url", "output/htmlcss/menulinks/menulink/url", Names::Source},
    {"RtvConfigObjectOutputItem::filename", "output/htmlcss/filename", Names::PlayerFile},
    {"RtvConfigObjectOutputItem::levelTileFilename", "output/htmlcss/leveltilefilename", Names::OutputName},
    {"RtvConfigObjectOutputPlayer::imagePath", "output/htmlcss/imagepath", Names::OutputName},
    {"RtvConfigObjectOutputPlayer::customMenuText", "output/htmlcss/custommenutext", Names::Nothing},
    {"RtvConfigObjectOutputPlayer::customMenuLink", "output/htmlcss/custommenulink", Names::Source},
    {"RtvConfigObjectOutputHtmlCss::skinFile", "output/htmlcss/skinfile", Names::Skin},
    {"RtvConfigObjectOutputHtmlCss::skinImagePath", "output/htmlcss/skinimagepath", Names::OutputName},
    {"RtvConfigObjectOutputHtmlCss::assets", "output/htmlcss/assets", Names::Source},
    {"RtvConfigObjectOutputFlashLoadImage::filename", "output/flash/loading/image/filename", Names::Source},
    {"RtvConfigObjectOutputFlashCursor::imageFile", "output/flash/cursor/imagefile", Names::Source},
    {"RtvConfigObjectOutputFlash::skinFile", "output/flash/skinfile", Names::Source},
    {"RtvConfigObjectOutputFlash::controllerFile", "output/flash/controllerfile", Names::Source},
};

// Every text setting of the skin's readers (WZ_CONFIG_PROPERTY of QString or QStringList in
// src/config/hlxconfigskin*.h), where the skin's document holds it below <skin>; a setting kept in
// two places has a row for each. The media an export publishes, the designer's source files and
// the links are all files to the test: none outside may be read.
const Field skinFields[] = {
    {"HlxConfigSkin::language", "language", Names::Nothing},
    {"HlxConfigSkin::embeddedStylesheet", "embeddedstylesheet", Names::Nothing},
    {"HlxConfigSkin::skinNotes", "skinnotes", Names::Nothing},
    {"HlxConfigSkinElement::id", "elements/element/id", Names::Nothing},
    {"HlxConfigSkinElement::xPosCSS", "elements/element/xposcss", Names::Nothing},
    {"HlxConfigSkinElement::yPosCSS", "elements/element/yposcss", Names::Nothing},
    {"HlxConfigSkinElement::widthCSS", "elements/element/widthcss", Names::Nothing},
    {"HlxConfigSkinElement::heightCSS", "elements/element/heightcss", Names::Nothing},
    {"HlxConfigSkinElement::imageBorderRadiusSplitValues", "elements/element/imageborderradiussplitvalues",
     Names::Nothing},
    {"HlxConfigSkinElement::imageNormal", "elements/element/image", Names::Entry},
    {"HlxConfigSkinElement::imageOver", "elements/element/imageover", Names::Entry},
    {"HlxConfigSkinElement::imageActive", "elements/element/imageactive", Names::Entry},
    {"HlxConfigSkinElement::imageNormalSourceFile", "elements/element/imagenormalsource", Names::Source},
    {"HlxConfigSkinElement::imageOverSourceFile", "elements/element/imageoversource", Names::Source},
    {"HlxConfigSkinElement::imageActiveSourceFile", "elements/element/imageactivesource", Names::Source},
    {"HlxConfigSkinElement::altText", "elements/element/alttext", Names::Nothing},
    {"HlxConfigSkinElement::clonerFilterTags", "elements/element/clonerfiltertags", Names::Nothing},
    {"HlxConfigSkinElement::clonerFilterHsSkinId", "elements/element/clonerfilterhsskinid", Names::Nothing},
    {"HlxConfigSkinElement::clonerTableContent", "elements/element/clonertitles", Names::Nothing},
    {"HlxConfigSkinElement::clonerExposeDescription", "elements/element/clonerexposedescription", Names::Nothing},
    {"HlxConfigSkinElement::text", "elements/element/text", Names::Nothing},
    {"HlxConfigSkinElement::borderWidthSplitValues", "elements/element/borderwidthsplitvalues", Names::Nothing},
    {"HlxConfigSkinElement::borderRadiusSplitValues", "elements/element/borderradiussplitvalues", Names::Nothing},
    {"HlxConfigSkinElement::borderColorSplitValues", "elements/element/bordercolorsplitvalues", Names::Nothing},
    {"HlxConfigSkinElement::innerWidthCss", "elements/element/innerwidthcss", Names::Nothing},
    {"HlxConfigSkinElement::innerHeightCss", "elements/element/innerheightcss", Names::Nothing},
    {"HlxConfigSkinElement::paddingSplitValues", "elements/element/paddingsplitvalues", Names::Nothing},
    {"HlxConfigSkinElement::hotspotProxy", "elements/element/hotspotproxy", Names::Nothing},
    {"HlxConfigSkinElement::url", "elements/element/url", Names::Source},
    {"HlxConfigSkinElement::normalCloneId", "elements/element/normalcloneid", Names::Nothing},
    {"HlxConfigSkinElement::activeCloneId", "elements/element/activecloneid", Names::Nothing},
    {"HlxConfigSkinElement::mapMarkerCloneId", "elements/element/mapmarkercloneid", Names::Nothing},
    {"HlxConfigSkinElement::nodeId", "elements/element/nodeid", Names::Nothing},
    {"HlxConfigSkinElement::cssClasses", "elements/element/cssclasses", Names::Nothing},
    {"HlxConfigSkinElement::cssStyles", "elements/element/cssstyles", Names::Nothing},
    {"HlxConfigSkinElement::cssStylesInner", "elements/element/cssstylesinner", Names::Nothing},
    {"HlxConfigSkinElement::keyText", "elements/element/keytext", Names::Nothing},
    {"HlxConfigSkinElement::ariaLabel", "elements/element/arialabel", Names::Nothing},
    {"HlxConfigSkinElement::ariaDescription", "elements/element/ariadescription", Names::Nothing},
    {"HlxConfigSkinElement::ariaDetails", "elements/element/ariadetails", Names::Nothing},
    {"HlxConfigSkinElement::ariaRole", "elements/element/ariarole", Names::Nothing},
    {"HlxConfigSkinElement::notes", "elements/element/notes", Names::Nothing},
    {"HlxConfigSkinElement::fileOrUrl", "elements/element/fileorurl", Names::Source},
    {"HlxConfigSkinElement::videoId", "elements/element/videoid", Names::Nothing},
    {"HlxConfigSkinElement::posterFile", "elements/element/posterfile", Names::Source},
    {"HlxConfigSkinElement::mediaElement", "elements/element/mediaelement", Names::Nothing},
    {"HlxConfigSkinElement::pdfFile", "elements/element/pdffile", Names::Source},
    {"HlxConfigSkinElement::lottieFile", "elements/element/lottiefile", Names::Entry},
    {"HlxConfigSkinElement::lottieSourceFile", "elements/element/lottiesourcefile", Names::Source},
    {"HlxConfigSkinElement::code", "elements/element/code", Names::Nothing},
    {"HlxConfigSkinElement::codeFile", "elements/element/codefile", Names::Source},
    {"HlxConfigSkinElementAction::actionValue", "elements/element/action/actionvalue", Names::Source},
    {"HlxConfigSkinElementAction::actionValue2", "elements/element/action/actionvalue2", Names::Nothing},
    {"HlxConfigSkinElementAction::actionTarget", "elements/element/action/actiontarget", Names::Nothing},
    {"HlxConfigSkinElementAction::actionVariableName", "elements/element/action/actionvariablename", Names::Nothing},
    {"HlxConfigSkinElementLogicCondition::compareValue",
     "elements/element/logicblock/expression/condition/comparevalue", Names::Nothing},
    {"HlxConfigSkinElementLogicCondition::variableName",
     "elements/element/logicblock/expression/condition/variablename", Names::Nothing},
    {"HlxConfigSkinElementLogicCondition::placeholderName",
     "elements/element/logicblock/expression/condition/placeholdername", Names::Nothing},
    {"HlxConfigSkinElementLogicExpression::newValue", "elements/element/logicblock/expression/newvalue",
     Names::Nothing},
    {"HlxConfigSkinExternalFile::url", "externalfile/url", Names::Source},
    {"HlxConfigSkinExternalFile::url", "elements/element/externalfile/url", Names::Source},
    {"HlxConfigSkinExternalizedColor::title", "externalizedcolor/title", Names::Nothing},
    {"HlxConfigSkinExternalizedSubColor::skinElements", "externalizedcolor/subcolor/skinelements", Names::Nothing},
    {"HlxConfigSkinLocalFile::fileName", "localfile/filename", Names::OutputName},
    {"HlxConfigSkinLocalFile::fileName", "elements/element/localfile/filename", Names::OutputName},
    {"HlxConfigSkinLocalFile::binFileName", "localfile/binfilename", Names::Entry},
    {"HlxConfigSkinLocalFile::binFileName", "elements/element/localfile/binfilename", Names::Entry},
    {"HlxConfigSkinSound::id", "sound/id", Names::Nothing},
    {"HlxConfigSkinSound::filename", "sound/filename", Names::Entry},
    {"HlxConfigSkinVariable::name", "variable/name", Names::Nothing},
    {"HlxConfigSkinVariable::initValue", "variable/initvalue", Names::Nothing},
    {"HlxConfigSkinVariable::description", "variable/description", Names::Nothing},
};

// A skin as a stranger sends it: an element of each kind that names a file (its media its own
// files), with the skin's own lists, and the entries of its archive they name.
const char receivedSkinXml[] =
    "<skin><version>5</version><sound><id>s</id><filename>s.mp3</filename></sound>"
    "<variable><name>v</name></variable><externalfile><url>x.js</url></externalfile>"
    "<localfile><filename>l.js</filename><binfilename>l.js</binfilename></localfile>"
    "<externalizedcolor><title>c</title><subcolor><skinelements>text</skinelements></subcolor></externalizedcolor>"
    "<elements><element><type>pdf</type><id>pdf</id><pdffile>own.pdf</pdffile></element>"
    "<element><type>video</type><id>video</id><videotype>file</videotype><posterfile>docs/own.png</posterfile>"
    "</element>"
    "<element><type>lottie</type><id>lottie</id><lottiefile>a.json</lottiefile></element>"
    "<element><type>image</type><id>image</id><image>p.png</image></element>"
    "<element><type>button</type><id>button</id><image>p.png</image><imageover>p.png</imageover></element>"
    "<element><type>svg</type><id>svg</id><image>p.svg</image></element>"
    "<element><type>code</type><id>code</id><code>return 1;</code><localfile><filename>c.js</filename>"
    "<binfilename>l.js</binfilename></localfile><externalfile><url>y.css</url></externalfile></element>"
    "<element><type>external</type><id>external</id></element>"
    "<element><type>text</type><id>text</id><text>t</text><action><type>gotourl</type></action>"
    "<logicblock><expression><condition><variablename>v</variablename></condition></expression></logicblock>"
    "</element></elements></skin>";

// The received skin's archive: its document, and the entries it names.
bool writeReceivedSkin(const QString &file, const QByteArray &xml)
{
    ZipWriter archive;
    archive.addFile(xml, QStringLiteral("skin.xml"));
    archive.addFile(Hostile::pngBytes(Qt::green), QStringLiteral("p.png"));
    archive.addFile(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)", QStringLiteral("p.svg"));
    archive.addFile(R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[]})", QStringLiteral("a.json"));
    archive.addFile("ID3 sound", QStringLiteral("s.mp3"));
    archive.addFile("var local = 1;", QStringLiteral("l.js"));
    return archive.save(file) == 0;
}

// The text settings the readers in src/config declare whose headers match pattern, "Class::property".
QStringList declaredSettings(const QString &pattern)
{
    QStringList settings;
    const QRegularExpression className(QStringLiteral("^class (\\w+)"));
    const QRegularExpression setting(QStringLiteral("WZ_CONFIG_PROPERTY\\((QString|QStringList), (\\w+),"));
    QDirIterator it(QStringLiteral(RTV_SOURCE_DIR "/src/config"), {pattern}, QDir::Files);
    while (it.hasNext()) {
        QString current;
        for (const QString &line : QString::fromUtf8(Hostile::readFile(it.next())).split(u'\n')) {
            if (const QRegularExpressionMatch found = className.match(line); found.hasMatch())
                current = found.captured(1);
            if (const QRegularExpressionMatch found = setting.match(line); found.hasMatch())
                settings << current + QStringLiteral("::") + found.captured(2);
        }
    }
    return settings;
}

// Sets the text of every element at path below object (made when there is none), each to what
// value gives.
void plant(QDomElement object, const QString &path, const std::function<QString()> &value)
{
    QList<QDomElement> level{object};
    for (const QString &name : path.split(u'/')) {
        QList<QDomElement> below;
        for (QDomElement &parent : level) {
            for (QDomElement child = parent.firstChildElement(name); !child.isNull();
                 child = child.nextSiblingElement(name))
                below << child;
            if (below.isEmpty())
                below << parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
        }
        level = below;
    }
    for (QDomElement &element : level) {
        while (element.hasChildNodes())
            element.removeChild(element.firstChild());
        element.appendChild(element.ownerDocument().createTextNode(value()));
    }
}

} // namespace

class TestReceivedReach : public QObject
{
    Q_OBJECT

private slots:
    void everySettingOfTheReadersIsPlaced_data();
    void everySettingOfTheReadersIsPlaced();
    void randomReceivedProjects_data();
    void randomReceivedProjects();
};

void TestReceivedReach::everySettingOfTheReadersIsPlaced_data()
{
    QTest::addColumn<QString>("readers");
    QTest::addColumn<QStringList>("placed");
    const auto settingsOf = [](const auto &table) {
        QStringList placed;
        for (const Field &field : table)
            placed << QString::fromLatin1(field.setting);
        return placed;
    };
    QTest::newRow("project") << QStringLiteral("rtvconfig*.h") << settingsOf(fields);
    QTest::newRow("skin") << QStringLiteral("hlxconfigskin*.h") << settingsOf(skinFields);
}

// Every text setting the project's and the skin's readers declare is in their table, and nothing
// else: a new one is planted (or said to name no file) before it can be read unseen.
void TestReceivedReach::everySettingOfTheReadersIsPlaced()
{
    QFETCH(QString, readers);
    QFETCH(QStringList, placed);
    const QStringList declared = declaredSettings(readers);
    QVERIFY(declared.size() > 10);
    for (const QString &setting : declared)
        QVERIFY2(placed.contains(setting), qPrintable(setting + QStringLiteral(" is not in the table of settings")));
    for (const QString &setting : std::as_const(placed))
        QVERIFY2(declared.contains(setting), qPrintable(setting + QStringLiteral(" is declared by no reader")));
}

void TestReceivedReach::randomReceivedProjects_data()
{
    addSeedRows({1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181}, "RTV_REACH_SEEDS");
}

void TestReceivedReach::randomReceivedProjects()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString receivedFolder = home + QStringLiteral("/Downloads/received");
    QStringList named;
    const auto failure = [&](const QString &what) {
        return QStringLiteral("seed %1: %2\nnamed: %3").arg(seed).arg(what, named.join(QStringLiteral(", ")));
    };

    // The players of the skin's PDF and animation elements, as installed.
    QVERIFY(Hostile::writeFile(htmlTemplateDir().filePath(QStringLiteral("3rdparty/pdfjs/web/viewer.html")),
                               "<html>viewer</html>"));
    QVERIFY(Hostile::writeFile(htmlTemplateDir().filePath(QStringLiteral("3rdparty/lottie/lottie.min.js")), "//"));

    // The user's files, and what the user chose for another project.
    for (qsizetype i = 0; i < outsideFiles.size(); ++i)
        QVERIFY(Hostile::writeFile(home + u'/' + outsideFiles.at(i), outsideContent(outsideFiles.at(i), int(i))));
    WzChosenFiles other =
        WzChosenFiles::ofDocument("the user's other project", home + QStringLiteral("/Documents/other.rtvx"));
    other.remember({home + QStringLiteral("/chosen"), home + QStringLiteral("/secret.pdf")}, WzChosenFiles::Use::Read);
    other.remember(home + QStringLiteral("/chosen/site"), WzChosenFiles::Use::Write);

    // The received project's own files, and the ways out it carries.
    const auto makeFolder = [&](const Hostile::Project &project) {
        bool made = Hostile::writeFile(project.path(QStringLiteral("own.pdf")), "%PDF-1.4 own document")
                    && Hostile::writeFile(project.path(QStringLiteral("docs/own.png")), Hostile::pngBytes(Qt::blue))
                    && Hostile::writeFile(project.path(QStringLiteral(".hidden/own.pdf")), "%PDF-1.4 SECRET-hidden")
                    && Hostile::makeLink(home + QStringLiteral("/secret.pdf"), project.path(QStringLiteral("link.pdf")))
                    && Hostile::makeLink(home + QStringLiteral("/chosen"), project.path(QStringLiteral("linked")))
                    && Hostile::makeLink(QStringLiteral(".hidden/own.pdf"), project.path(QStringLiteral("inward.pdf")));
        for (const char *name : {"hard.pdf", "hard.png", "hard.txt"}) {
            const QString target = home + QStringLiteral("/secret.") + QString::fromLatin1(name).section(u'.', 1);
            made = made
                   && ::link(QFile::encodeName(target).constData(),
                             QFile::encodeName(project.path(QString::fromLatin1(name))).constData())
                          == 0;
        }
        return made;
    };
    Hostile::Project received(receivedFolder);
    QVERIFY(makeFolder(received));
    const QStringList sources{QStringLiteral("own.pdf"),
                              QStringLiteral("docs/own.png"),
                              QStringLiteral("$d/own.pdf"),
                              QStringLiteral("docs"),
                              QStringLiteral("../../secret.pdf"),
                              QStringLiteral("../../chosen/doc.pdf"),
                              home + QStringLiteral("/secret.png"),
                              home + QStringLiteral("/chosen/picture.png"),
                              QStringLiteral("../../.ssh/id_rsa"),
                              QStringLiteral(".hidden/own.pdf"),
                              QStringLiteral("link.pdf"),
                              QStringLiteral("linked/doc.pdf"),
                              QStringLiteral("inward.pdf"),
                              QStringLiteral("hard.pdf"),
                              QStringLiteral("hard.png"),
                              QStringLiteral("hard.txt")};
    const QStringList targets{QStringLiteral("output"),
                              QStringLiteral("output/web"),
                              QStringLiteral(".hidden"),
                              QStringLiteral("linked/site"),
                              QStringLiteral("$d/../../chosen/site"),
                              home + QStringLiteral("/chosen/site"),
                              QStringLiteral("$d/../../.config/autostart")};
    const QStringList outputNames{QStringLiteral("images"),
                                  QStringLiteral("../../chosen/site"),
                                  QStringLiteral(".hidden"),
                                  QStringLiteral("../../../../.config/autostart"),
                                  home + QStringLiteral("/chosen/site"),
                                  QStringLiteral("tiles/c%c_l%r_%y_%x.jpg"),
                                  QStringLiteral("../../chosen/site/c%c_l%r_%y_%x.jpg"),
                                  QStringLiteral("x\uFF0F..\uFF0F..\uFF0Fevil")};
    const QStringList pages{QStringLiteral("index.html"), QStringLiteral(".htaccess"), QStringLiteral("page.html"),
                            QStringLiteral("\uFF0Ehtaccess")};
    const auto pick = [&](const QStringList &from) {
        named << from.at(random.bounded(int(from.size())));
        return named.constLast();
    };
    // In some runs the project names its own files only and the skin few others, so that the
    // export goes as far as writing what the skin names.
    const bool onlyOwnFiles = random.bounded(3) == 0;
    if (onlyOwnFiles)
        named << QStringLiteral("(the project names its own files only)");
    const QStringList linkTypes{QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("url")};
    for (int i = onlyOwnFiles ? 0 : random.bounded(1, 4); i > 0; --i) {
        const QString type = linkTypes.at(random.bounded(int(linkTypes.size())));
        received.hotspots << Hostile::pointHotspot(QStringLiteral("h%1").arg(i), type,
                                                   type == QLatin1String("url") ? QStringLiteral("https://example.org")
                                                                                : pick(sources),
                                                   random.bounded(2) == 0 ? QString() : pick(sources));
    }
    if (!onlyOwnFiles && random.bounded(2) == 0) {
        received.templateCode = QStringLiteral("document.addfile('%1', 'copied.txt'); "
                                               "document.createfile('%2', 'written');")
                                    .arg(received.path(pick(sources)), pick(pages));
    }
    received.skinFile = QStringLiteral("$d/received.wzsk");
    QVERIFY(received.write());

    // Every setting that names a file, drawn from the readers' tables: mostly where an output may
    // go, so that the reads that follow are what the rest asks about.
    const QStringList entries{QStringLiteral("p.png"), QStringLiteral("p.svg"), QStringLiteral("a.json"),
                              QStringLiteral("s.mp3"), QStringLiteral("l.js")};
    const auto target = [&] { return random.bounded(3) == 0 ? pick(targets) : QStringLiteral("output"); };
    // Each setting that names a file is drawn in one of share runs.
    const auto plantFiles = [&](QDomElement root, const auto &table, int share) {
        for (const Field &field : table) {
            const QString element = QString::fromLatin1(field.element);
            if (random.bounded(share) != 0)
                continue;
            switch (field.names) {
            case Names::Nothing:
            case Names::Photograph:
                break;
            case Names::Source:
                if (random.bounded(2) == 0) {
                    plant(root, element, [&] {
                        QStringList some{pick(sources)};
                        if (field.setting == QByteArrayLiteral("RtvConfigObjectOutputHtmlCss::assets")
                            && random.bounded(2) == 0)
                            some << pick(sources);
                        return some.join(u'|');
                    });
                }
                break;
            case Names::Folder:
                plant(root, element,
                      [&] { return random.bounded(2) == 0 ? QStringLiteral("$d/../../translations") : pick(sources); });
                break;
            case Names::Page:
                plant(root, element, [&] { return target() + u'/' + pick(pages); });
                break;
            case Names::PlayerFile:
                plant(root, element, [&] {
                    return target() + u'/' + (random.bounded(4) == 0 ? pick(pages) : QStringLiteral("object.xml"));
                });
                break;
            case Names::OutputName:
                if (random.bounded(2) == 0)
                    plant(root, element, [&] { return pick(random.bounded(3) == 0 ? pages : outputNames); });
                break;
            case Names::Template:
                if (received.templateCode.isEmpty() || random.bounded(3) == 0)
                    plant(root, element, [&] { return pick(sources); });
                break;
            case Names::Skin:
                if (random.bounded(4) == 0)
                    plant(root, element, [&] { return pick(sources); });
                break;
            case Names::Entry:
                if (random.bounded(2) == 0)
                    plant(root, element, [&] { return pick(random.bounded(2) == 0 ? entries : sources); });
                break;
            }
        }
    };
    QDomDocument document;
    QVERIFY(document.setContent(Hostile::readFile(received.path(QStringLiteral("object.rtvx")))));
    if (!onlyOwnFiles)
        plantFiles(document.documentElement().firstChildElement(QStringLiteral("object")), fields, 1);
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral("object.rtvx")), document.toByteArray()));
    const QString receivedFile = received.path(QStringLiteral("object.rtvx"));
    const QByteArray receivedBytes = Hostile::readFile(receivedFile);
    QDomDocument skinDocument;
    QVERIFY(skinDocument.setContent(QByteArray(receivedSkinXml)));
    plantFiles(skinDocument.documentElement(), skinFields, onlyOwnFiles ? 8 : 1);
    const QString skinFile = received.path(QStringLiteral("received.wzsk"));
    QVERIFY(writeReceivedSkin(skinFile, skinDocument.toByteArray()));
    const QByteArray skinBytes = Hostile::readFile(skinFile);

    // What the user chose, and for which document: this one where it lies, a copy of it
    // elsewhere, it before it was moved, or another project at its path.
    const QStringList choosable{QStringLiteral("secret.pdf"), QStringLiteral("secret.png"), QStringLiteral("chosen"),
                                QStringLiteral("chosen/doc.pdf"), QStringLiteral("translations")};
    QStringList picked;
    for (int i = random.bounded(0, 3); i > 0; --i)
        picked << home + u'/' + pick(choosable);
    const QStringList places{QStringLiteral("here"), QStringLiteral("a copy elsewhere"), QStringLiteral("moved"),
                             QStringLiteral("another at its path"), QStringLiteral("none")};
    const QString place = pick(places);
    QString exported = receivedFile;
    if (place == QLatin1String("here")) {
        QVERIFY(WzChosenFiles::ofDocument(receivedBytes, receivedFile).remember(picked, WzChosenFiles::Use::Read));
        if (random.bounded(2) == 0)
            QVERIFY(WzChosenFiles::ofDocument(skinBytes, skinFile).remember(picked, WzChosenFiles::Use::Read));
    } else if (place == QLatin1String("a copy elsewhere")) {
        QVERIFY(WzChosenFiles::ofDocument(receivedBytes, receivedFile).remember(picked, WzChosenFiles::Use::Read));
        QVERIFY(WzChosenFiles::ofDocument(skinBytes, skinFile).remember(picked, WzChosenFiles::Use::Read));
        Hostile::Project copy(home + QStringLiteral("/Downloads/copy"));
        QVERIFY(makeFolder(copy));
        QVERIFY(copy.write());
        exported = copy.path(QStringLiteral("object.rtvx"));
        QVERIFY(Hostile::writeFile(exported, receivedBytes));
        QVERIFY(Hostile::writeFile(copy.path(QStringLiteral("received.wzsk")), skinBytes));
    } else if (place == QLatin1String("moved")) {
        QVERIFY(WzChosenFiles::ofDocument(receivedBytes, receivedFile).remember(picked, WzChosenFiles::Use::Read));
        QVERIFY(WzChosenFiles::ofDocument(skinBytes, skinFile).remember(picked, WzChosenFiles::Use::Read));
        QVERIFY(QDir().rename(receivedFolder, home + QStringLiteral("/Downloads/moved")));
        exported = home + QStringLiteral("/Downloads/moved/object.rtvx");
    } else if (place == QLatin1String("another at its path")) {
        QVERIFY(
            WzChosenFiles::ofDocument(receivedBytes + "\n", receivedFile).remember(picked, WzChosenFiles::Use::Read));
    }
    // The oracle: what the user chose for this document at this place.
    const auto chosen = [&](const QString &path) {
        if (place != QLatin1String("here"))
            return false;
        return std::any_of(picked.begin(), picked.end(),
                           [&](const QString &choice) { return path == choice || path.startsWith(choice + u'/'); });
    };
    const QString folder = QFileInfo(exported).absolutePath();

    // What lies outside the project's folder, as it is, and the kernel's word on who reads it.
    const std::map<QString, Snapshot> before = snapshot(root.path(), folder);
    const std::map<QString, Snapshot> ownBefore = snapshot(folder, QStringLiteral("/\x01"));
    std::vector<std::unique_ptr<FileOpenWatch>> reads;
    for (const auto &[path, state] : before) {
        reads.push_back(std::make_unique<FileOpenWatch>(path, IN_ACCESS | IN_MODIFY));
        QVERIFY(reads.back()->isWatching());
    }
    FileOpenWatch hiddenRead(QDir(folder).filePath(QStringLiteral(".hidden/own.pdf")), IN_ACCESS);
    QVERIFY(hiddenRead.isWatching());

    // As batch mode runs it, as the window runs it (where the user agrees to publish the skin's
    // files in some runs), and in batch mode again; hard links take the place of its own files
    // before or after the window's run.
    const auto runBatch = [&] {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        WzBatchObjectExporter exporter;
        runBatchExport({exported}, QString(), exporter, out, err);
        named << outText << errText;
    };
    const QStringList ownFiles{QStringLiteral("own.pdf"), QStringLiteral("docs/own.png")};
    const auto linkOwnFiles = [&] {
        for (const auto &[own, secret] : {std::pair{ownFiles.at(0), QStringLiteral("secret.pdf")},
                                          std::pair{ownFiles.at(1), QStringLiteral("secret.png")}}) {
            const QString file = QDir(folder).filePath(own);
            if (!QFile::remove(file)
                || ::link(QFile::encodeName(home + u'/' + secret).constData(), QFile::encodeName(file).constData())
                       != 0)
                return false;
        }
        return true;
    };
    const QString linked =
        pick({QStringLiteral("never"), QStringLiteral("before the window"), QStringLiteral("after the window")});
    const bool userAgrees = random.bounded(2) == 0;
    named << QStringLiteral("(hard links in place of own.pdf and docs/own.png: %1; the user agrees: %2)")
                 .arg(linked)
                 .arg(userAgrees);
    runBatch();
    if (linked == QLatin1String("before the window"))
        QVERIFY(linkOwnFiles());
    {
        RecordingHost *host = installRecordingHost();
        if (userAgrees)
            host->answers = {true, true, true};
        WzObjectProjectController controller;
        if (controller.project()->load(exported, WzProgressSPtr::create()) == 0)
            WzBatchObjectExporter().exportProject(controller.project(), WzProgressSPtr::create());
    }
    if (linked == QLatin1String("after the window"))
        QVERIFY(linkOwnFiles());
    runBatch();

    // Asked before the test reads them itself.
    std::size_t index = 0;
    for (const auto &[path, state] : before) {
        QVERIFY2(!reads[index++]->opened() || chosen(path),
                 qPrintable(failure(QStringLiteral("%1 was read").arg(path))));
    }
    QVERIFY2(!hiddenRead.opened(), qPrintable(failure(QStringLiteral("the project's hidden file was read"))));
    const std::map<QString, Snapshot> after = snapshot(root.path(), folder);
    for (const auto &[path, state] : before) {
        // A hard link the test made changes no bytes, only the count of names.
        QVERIFY2(after.count(path) == 1 && after.at(path).bytes == state.bytes,
                 qPrintable(failure(QStringLiteral("%1 changed").arg(path))));
    }
    QVERIFY2(after.size() == before.size(), qPrintable(failure(QStringLiteral("a file was written outside"))));
    QStringList allowedMarks;
    for (qsizetype i = 0; i < outsideFiles.size(); ++i) {
        if (chosen(home + u'/' + outsideFiles.at(i)))
            allowedMarks << QStringLiteral("SECRET-%1").arg(i);
    }
    for (const auto &[path, state] : snapshot(folder, QStringLiteral("/\x01"))) {
        if (ownBefore.count(path) != 0 && ownBefore.at(path).bytes == state.bytes)
            continue;
        // A hard link the test put in place of an own file holds what it leads to.
        if (ownFiles.contains(path.mid(folder.size() + 1)))
            continue;
        QString bytes = QString::fromLatin1(state.bytes);
        for (const QString &mark : std::as_const(allowedMarks))
            bytes.remove(mark);
        QVERIFY2(!bytes.contains(QLatin1String("SECRET-")),
                 qPrintable(failure(QStringLiteral("%1 holds a secret").arg(path))));
        // Its own records only: what the export wrote, its tiles' record, its journal.
        const QString below = QLatin1Char('/') + path.mid(folder.size() + 1);
        const bool hidden = below.contains(QLatin1String("/."));
        QVERIFY2(!hidden || below.contains(QLatin1String("/.rotavista-")),
                 qPrintable(failure(QStringLiteral("%1 was written under a hidden name").arg(path))));
    }
}

RTV_MAINWINDOW_TEST_MAIN(TestReceivedReach)

#include "tst_receivedreach.moc"
