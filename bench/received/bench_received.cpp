// Opens skins, skin components and projects a stranger could send, each within every count the
// readers set (and files a review of the readers made, beyond some of those counts today), the way a user opens them,
// each in a fresh process of its own: a skin exported with "rotavista -x" (from a project of one
// picture whose output names it) and opened in the skin editor window (offscreen); the same
// document as the one component of a components folder that the components library loads; a
// project exported with "rotavista -x". Next to the files a stranger makes, the skins the skin
// editor benchmark writes (5,000 elements, and the most a skin may hold) show that what the
// editor saves still opens; documents of markup no skin or project needs (prefixes without a
// declaration, instructions, a document type, namespace declarations, white space); and pictures
// of 200 MB inside the archive (largePictures); one item multiplied (a picture, an SVG document
// or the pictures inside one, named by many elements; long names; Lottie animations of many
// copies, layers or keyframes; one SVG named by elements of many sizes or by the most elements a skin
// may hold, with the size of the export's output; one JPEG asked for at 100 and 1,000 qualities, an
// SVG drawn at many sizes, an exposed colour over elements sharing an SVG (encodingDocuments);
// pictures dropped and deleted again in the editor, an animation of 3 GB dropped onto its canvas,
// a JPEG announcing 20000 x 20000 pixels dropped onto its element tree, a clipboard of 48 MB of
// logic or 80,000 nested levels that the editor looks at; one Lottie animation of 4 MB named by 40
// elements; a components library of large previews; a project of two photographs of 30000 x
// 30000, and one of two small photographs whose XMP packets are deep or flat and large, or that
// hold a thousand compressed texts of 7.9 MB each (also as a skin's picture); a settings file of 2
// million keys; the files a capture's start reads: a sparse TIFF of 1 GB whose strip tables are of
// bytes, a sparse JPEG of 4 GB). Projects whose files name what a project may not read, or too much
// of it (namedFileProjects), are exported with "rotavista -x" and in the main window (offscreen), as
// "Create Output" does. Prints for each run whether the document opened or was refused, the wall
// time and the peak resident memory; the goal is every run under 30 s and 1.5 GB. Asserts nothing.
#include "../common/benchprocess.h"
#include "../common/benchsilentprompts.h"
#include "../common/benchskinfile.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "capture/turntable/wzshotcopy.h"
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "docks/dockwidgetoutput.h"
#include "image/wzexception.h"
#include "output/template/form/htmltemplateform.h"
#include "output/template/htmltemplate.h"
#include "project/wzobjectproject.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/skinsvg.h"
#include "skineditor/components/skincomponenthost.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorfiles.h"
#include "support/hostilepictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>

namespace {

constexpr qsizetype MiB = 1 << 20;
// The most the document of a component package made from a skin may hold here: the benchmark
// builds it in memory.
constexpr qint64 MaxComponentFormBytes = qint64(1) << 30;
// The counts of the readers a stranger's file stays just under.
constexpr int KeysPerElement = 990;
constexpr int TextRuns = 15;
constexpr qsizetype TextRunBytes = 16 * MiB - 1;
constexpr int ProjectElements = 999999;
constexpr int ProjectAttributes = 16000;
// Just under the largest translation file read.
constexpr qsizetype TranslationBytes = 15 * MiB;
// Where a local header of a ZIP entry holds the uncompressed size.
constexpr qsizetype ZipUncompressedSizeAt = 22;

struct Document
{
    const char *name;
    const char *description;
    bool skin; // else a project
    std::function<void(const QString &path)> write;
};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qFatal("cannot write %s", qPrintable(path));
}

void writeSkinXml(const QString &path, const QByteArray &xml)
{
    ZipWriter archive;
    archive.addFile(xml, QStringLiteral("skin.xml"));
    if (archive.save(path) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// A skin document of `count` elements, each with `content` inside.
QByteArray elements(int count, const QByteArray &content)
{
    QByteArray xml = "<skin><elements>";
    xml.reserve(qsizetype(count) * (content.size() + 40));
    for (int i = 0; i < count; ++i)
        xml += "<element><type>container</type>" + content + "</element>";
    return xml + "</elements></skin>";
}

QByteArray projectXml(const QString &skinFile, const QByteArray &userData)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig rev=\"20533\" version=\"4.0beta\"><object>"
           "<input><images><image><orderid>0,0,0,0</orderid><filename>picture.jpg</filename></image></images>"
           "<columns>1</columns><rows>1</rows><states>1</states><animations>1</animations></input>"
           "<userdata><title>Received</title>"
           + userData
           + "</userdata><control/><output><htmlcss><filename>output/object.xml</filename>"
             "<skinfile>"
           + skinFile.toHtmlEscaped().toUtf8()
           + "</skinfile><html><filename>output/index.html</filename></html></htmlcss></output>"
             "<imageprocessing><crop/><levels/><sharpen/><masks/><transform/></imageprocessing></object>"
             "</rotavistaconfig>\n";
}

// Elements of one kind and nothing else, as many as the budget takes.
QByteArray elementsAtTheBudget(const char *kind)
{
    const QByteArray element = "<element><type>" + QByteArray(kind) + "</type></element>";
    // The element, its kind and the kind's text, each a node, and the weights of what they become.
    const qint64 nodes = 3 + skinReadingWeight(u"element") + skinKindWeight(QString::fromLatin1(kind));
    return "<skin><elements>" + element.repeated(qsizetype(MaxSkinNodes / nodes) - 1) + "</elements></skin>";
}

// Pictures of 200 MB inside an archive: an SVG document of rectangles (deflated to some 500 KB),
// stored as it is or under a local header (which the reader goes by) that claims 1 KB, as a
// stranger's archive may lie. The skin's SVG element draws it; the package of the components
// run carries it as its preview.
struct LargePicture
{
    qsizetype bytes;
    quint32 claimed; // 0: the true size
};

const QHash<QString, LargePicture> &largePictures()
{
    static const QHash<QString, LargePicture> pictures{{QStringLiteral("svg-200mb"), {200 * MiB, 0}},
                                                       {QStringLiteral("svg-200mb-claims-1kb"), {200 * MiB, 1024}}};
    return pictures;
}

// Writes an archive of the entries (name and data) to path, the entry of that name set to the
// picture (added when missing).
void writeWithLargePicture(QList<std::pair<QString, QByteArray>> entries, const QString &entry,
                           const LargePicture &picture, const QString &path)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">";
    const QByteArray rectangle = "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#123456\"/>";
    const QByteArray svg = head + rectangle.repeated((picture.bytes - head.size()) / rectangle.size()) + "</svg>";
    const auto named = [&entry](const auto &each) { return each.first == entry; };
    if (const auto found = std::find_if(entries.begin(), entries.end(), named); found != entries.end())
        found->second = svg;
    else
        entries.append({entry, svg});
    ZipWriter archive;
    const QDateTime now = QDateTime::currentDateTime();
    qsizetype place = -1;
    for (const auto &[name, data] : std::as_const(entries)) {
        if (name == entry)
            place = archive.entries().size();
        archive.addEntry(name, data, now);
    }
    QByteArray zip = archive.bytes();
    if (picture.claimed != 0)
        qToLittleEndian(picture.claimed,
                        zip.data() + archive.entries().at(place).localHeaderOffset + ZipUncompressedSizeAt);
    writeBytes(path, zip);
}

void writeSkinWithLargePicture(const QString &path, const LargePicture &picture)
{
    writeWithLargePicture({{QStringLiteral("skin.xml"),
                            "<skin><elements><element><type>svg</type><id>picture</id><width>400</width><height>300"
                            "</height><image>picture.svg</image></element></elements></skin>"}},
                          QStringLiteral("picture.svg"), picture, path);
}

// A package written for the components run takes the document's large picture as its preview.
void giveLargePreview(const QString &document, const QString &package)
{
    if (!largePictures().contains(document))
        return;
    ZipReader archive(package);
    archive.open();
    archive.readAll();
    QList<std::pair<QString, QByteArray>> entries;
    for (const ZipReader::Entry &entry : archive.entries())
        entries.append({entry.name, entry.data});
    writeWithLargePicture(entries, SkinComponentPackage::PreviewEntry, largePictures().value(document), package);
}

QList<Document> documents()
{
    const qint64 keysElement = 1 + skinReadingWeight(u"element") + KeysPerElement;
    return {
        {"keys", "50,000 elements of 990 empty keys", true,
         [](const QString &path) { writeSkinXml(path, elements(50000, QByteArray("<k/>").repeated(KeysPerElement))); }},
        {"keys-budget", "elements of 990 empty keys, as many as the budget takes", true,
         [keysElement](const QString &path) {
             const int count = int(MaxSkinNodes / keysElement) - 1;
             QByteArray xml = "<skin><elements>";
             xml += ("<element>" + QByteArray("<k/>").repeated(KeysPerElement) + "</element>").repeated(count);
             writeSkinXml(path, xml + "</elements></skin>");
         }},
        {"actions", "49,999 elements of one action each", true,
         [](const QString &path) { writeSkinXml(path, elements(49999, "<action/>")); }},
        {"actions-limit", "the most text elements, one action each", true,
         [](const QString &path) {
             QByteArray xml = "<skin><elements>";
             xml += QByteArray("<element><type>text</type><action/></element>").repeated(MaxSkinElements);
             writeSkinXml(path, xml + "</elements></skin>");
         }},
        {"scrollareas", "scroll areas, as many as the budget takes", true,
         [](const QString &path) { writeSkinXml(path, elementsAtTheBudget("scrollarea")); }},
        {"lotties", "Lottie animations, as many as the budget takes", true,
         [](const QString &path) { writeSkinXml(path, elementsAtTheBudget("lottie")); }},
        {"seekbars", "seek bars, as many as the budget takes", true,
         [](const QString &path) { writeSkinXml(path, elementsAtTheBudget("seekbar")); }},
        {"texts", "15 texts of 16 MiB", true,
         [](const QString &path) {
             writeSkinXml(path, elements(TextRuns, "<code>" + QByteArray(TextRunBytes, 'a') + "</code>"));
         }},
        {"text-budget", "one text element of 16 MiB", true,
         [](const QString &path) {
             writeSkinXml(path, "<skin><elements><element><type>text</type><width>400</width><height>300</height>"
                                "<text>"
                                    + QByteArray("word ").repeated(TextRunBytes / 5)
                                    + "</text></element></elements></skin>");
         }},
        {"editor-5000", "the editor's skin of 5,000 elements", true,
         [](const QString &path) { BenchSkinFile::writeSkin(5000, path); }},
        {"editor-limit", "the editor's skin of the most elements", true,
         [](const QString &path) { BenchSkinFile::writeSkin(MaxSkinElements, path); }},
        {"svg-200mb", "an SVG picture of 200 MB in the archive", true,
         [](const QString &path) {
             writeSkinWithLargePicture(path, largePictures().value(QStringLiteral("svg-200mb")));
         }},
        {"svg-200mb-claims-1kb", "an SVG picture of 200 MB whose header claims 1 KB", true,
         [](const QString &path) {
             writeSkinWithLargePicture(path, largePictures().value(QStringLiteral("svg-200mb-claims-1kb")));
         }},
        {"project-keys", "a project of 999,999 empty keys", false,
         [](const QString &path) {
             writeBytes(path, projectXml(QString(), QByteArray("<k/>").repeated(ProjectElements)));
         }},
        {"project-translation-parts", "a translation of 15 MiB naming 1.9 million attributes", false,
         [](const QString &path) {
             // The folder beside the project, of the document's own name: a template of one message
             // and its German translation, each attribute of which the page leaves out.
             const QDir folder(QFileInfo(path).absolutePath() + QStringLiteral("/project-translation-parts"));
             folder.mkpath(QStringLiteral("."));
             writeBytes(folder.filePath(QStringLiteral("received.pot")), "msgid \"Front\"\nmsgstr \"\"\n");
             QByteArray text = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\nmsgid \"Front\"\nmsgstr \"<b";
             for (int i = 0; text.size() < TranslationBytes; ++i)
                 text += " a" + QByteArray::number(i);
             writeBytes(folder.filePath(QStringLiteral("de.po")), text + ">Vorne</b>\"\n");
             QByteArray project = projectXml(QString(), QByteArray());
             project.replace("</object>", "<projectsettings><language>en</language><translationspath>$d/"
                                          "project-translation-parts</translationspath></projectsettings></object>");
             writeBytes(path, project);
         }},
        {"project-attributes", "a project tag of 16,000 attributes", false,
         [](const QString &path) {
             QByteArray tag = "<k";
             for (int i = 0; i < ProjectAttributes; ++i)
                 tag += " a" + QByteArray::number(i) + "=\"\"";
             writeBytes(path, projectXml(QString(), tag + "/>"));
         }},
    };
}

void writeSkinNaming(const QString &path, const QByteArray &kind, const QString &entry, const QByteArray &picture,
                     int elements = 1)
{
    if (!writeSkinWithPicture(path, kind, entry, picture, elements))
        qFatal("cannot write %s", qPrintable(path));
}

// An animation a designer could make, of one layer whose name takes the bytes: within every bound
// of an animation, and as costly to read as its size.
QByteArray lottieOfLongName(qsizetype bytes)
{
    return R"({"v":"5.5.2","w":64,"h":64,"ip":0,"op":10,"fr":10,"layers":[{"ty":4,"nm":")" + QByteArray(bytes, 'a')
           + R"(","ks":{"o":{"a":0,"k":100}},"shapes":[]}]})";
}

// The same with a list of fonts, one of the visitor's system and one the page would load: the
// skin takes the animation without the latter.
QByteArray lottieOfLongNameWithFonts(qsizetype bytes)
{
    QByteArray json = lottieOfLongName(bytes);
    json.chop(1);
    return json
           + R"(,"fonts":{"list":[{"fName":"Sans","fFamily":"Sans","fStyle":"Regular","ascent":75},)"
             R"({"fName":"Far","fFamily":"Far","fStyle":"Regular","fPath":"https://fonts.example/far.css",)"
             R"("origin":1,"ascent":75}]}})";
}

// One item a few kilobytes multiply: a picture, an SVG document or the pictures inside one named
// by many elements, names of many characters, and Lottie animations of many copies, layers or
// keyframes, each as a review of the readers sent them.
QList<Document> multipliedDocuments()
{
    constexpr int PictureElements = 120;
    constexpr int EmbeddedPictures = 40;
    constexpr qsizetype LargeSvgBytes = 60 * MiB;
    constexpr int SvgElements = 10;
    constexpr int Notes = 240000;
    constexpr int NoteAttributes = 10;
    constexpr int NameLength = 93;
    constexpr qint64 Copies = 1000000000;
    constexpr int Layers = 110000;
    constexpr int KeyframeLayers = 100;
    constexpr int KeyframesPerLayer = 7500;
    constexpr int AnimationElements = 40;
    constexpr int ManyAnimationElements = 200;
    return {
        {"picture-120", "120 image elements naming one PNG of 4096 x 4096", true,
         [](const QString &path) {
             writeSkinNaming(path, "image", QStringLiteral("picture.png"), pngOfSize(QSize(4096, 4096)),
                             PictureElements);
         }},
        {"svg-pictures", "an SVG of 40 PNG pictures of 5000 x 5000 inside it", true,
         [](const QString &path) {
             writeSkinNaming(path, "svg", QStringLiteral("picture.svg"),
                             svgOfEmbeddedPictures(EmbeddedPictures, pngOfSize(QSize(5000, 5000))));
         }},
        {"svg-pictures-4096", "an SVG of 40 PNG pictures of 4096 x 4096 inside it", true,
         [](const QString &path) {
             writeSkinNaming(path, "svg", QStringLiteral("picture.svg"),
                             svgOfEmbeddedPictures(EmbeddedPictures, pngOfSize(QSize(4096, 4096))));
         }},
        {"svg-60mb-10", "an SVG of 60 MB named by 10 elements", true,
         [](const QString &path) {
             writeSkinNaming(path, "svg", QStringLiteral("picture.svg"), svgOfRectangles(LargeSvgBytes), SvgElements);
         }},
        {"names", "240,000 notes of ten attributes of 93-character names", true,
         [](const QString &path) { writeSkinXml(path, skinXmlOfLongNames(Notes, NoteAttributes, NameLength)); }},
        {"lottie-copies", "a Lottie animation whose repeater makes 10^9 copies", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfCopies(Copies));
         }},
        {"lottie-layers", "a Lottie animation of 110,000 layers", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfLayers(Layers, 1));
         }},
        {"lottie-keyframes", "a Lottie animation of 750,000 keyframes", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"),
                             lottieOfLayers(KeyframeLayers, KeyframesPerLayer));
         }},
        {"lottie-40", "one Lottie animation of 4 MB named by 40 elements", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfLongName(4 * MiB),
                             AnimationElements);
         }},
        {"lottie-200", "one Lottie animation of 9 MB named by 200 elements", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfLongName(9 * MiB),
                             ManyAnimationElements);
         }},
        {"lottie-200-fonts", "one Lottie animation of 9 MB with a list of fonts named by 200 elements", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfLongNameWithFonts(9 * MiB),
                             ManyAnimationElements);
         }},
    };
}

// Lottie animations that the first check of an animation lets pass but that ask Qt Lottie for
// more than there is: its renderer, a program of its own under limits, ends on them, never the
// window that shows their element.
QList<Document> lottieRendererDocuments()
{
    constexpr qint64 Copies = 1000000000;
    constexpr qint64 GradientStops = 10000000;
    return {
        {"lottie-copies-text", "a Lottie animation whose repeater makes 10^9 copies, counted in a text", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfCopiesAsText(Copies));
         }},
        {"lottie-gradient", "a Lottie animation of a gradient of 10^7 stops", true,
         [](const QString &path) {
             writeSkinNaming(path, "lottie", QStringLiteral("animation.json"), lottieOfGradientStops(GradientStops));
         }},
    };
}

// A skin of that many SVG elements naming the one picture: of one size each, or with
// `differentSizes` each of its own.
void writeSkinOfSizes(const QString &path, const QByteArray &svg, int elements, bool differentSizes)
{
    QByteArray xml = "<skin><elements>";
    for (int i = 0; i < elements; ++i) {
        const int step = differentSizes ? i : 0;
        xml += "<element><type>svg</type><id>shared" + QByteArray::number(i) + "</id><width>"
               + QByteArray::number(40 + 10 * step) + "</width><height>" + QByteArray::number(20 + 5 * step)
               + "</height><image>picture.svg</image></element>";
    }
    ZipWriter archive;
    archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
    archive.addFile(svg, QStringLiteral("picture.svg"));
    if (archive.save(path) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// One picture that costs once however many elements show it: an SVG document of 60 MB named by
// elements of 10 and of 40 sizes, one of 4 MB named by 1,000 elements and the 60 MB one named by
// the most elements a skin may hold, all of one size. The export's output shows whether each
// picture is written once.
QList<Document> sharedPictureDocuments()
{
    constexpr qsizetype LargeSvgBytes = 60 * MiB;
    constexpr qsizetype SvgBytes = 4 * MiB;
    return {
        {"svg-60mb-10-sizes", "an SVG of 60 MB named by 10 elements of 10 sizes", true,
         [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(LargeSvgBytes), 10, true); }},
        {"svg-60mb-40-sizes", "an SVG of 60 MB named by 40 elements of 40 sizes", true,
         [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(LargeSvgBytes), 40, true); }},
        {"svg-4mb-1000", "an SVG of 4 MB named by 1,000 elements", true,
         [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(SvgBytes), 1000, false); }},
        {"svg-60mb-limit", "an SVG of 60 MB named by the most elements a skin may hold", true,
         [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(LargeSvgBytes), MaxSkinElements, false); }},
    };
}

// A JPEG picture of grain that compresses as a photograph does not: some 15 MB at 4096 x 4096.
QByteArray grainyJpeg(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(int(state >> 24), int(state >> 16) & 0xff, int(state >> 8) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 92);
    return bytes;
}

// A skin of that many image elements naming one JPEG, the element i asking for quality i + 1.
void writeSkinOfQualities(const QString &path, const QByteArray &jpeg, int elements)
{
    QByteArray xml = "<skin><elements>";
    for (int i = 0; i < elements; ++i)
        xml += "<element><type>image</type><id>q" + QByteArray::number(i)
               + "</id><width>40</width><height>20</height><image>picture.jpg</image><imageformat>1</imageformat>"
                 "<quality>"
               + QByteArray::number(i + 1) + "</quality></element>";
    ZipWriter archive;
    archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
    archive.addFile(jpeg, QStringLiteral("picture.jpg"));
    if (archive.save(path) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// A skin of that many SVG elements of as many sizes sharing one document of rectangles, whose fill
// is an exposed colour ("Fill") of every element.
void writeSkinOfExposedColour(const QString &path, const QByteArray &svg, int elements)
{
    constexpr int SvgFill = 30;
    const SkinSPtr skin = Skin::create();
    const QByteArray document = skin->pictures()->admitSvg(svg).value_or(QByteArray());
    for (int i = 0; i < elements; ++i) {
        auto element = QSharedPointer<SkinElementSvg>::create(skin);
        element->setSharedThis(element);
        element->setId(QStringLiteral("shared%1").arg(i));
        element->setWidth(float(40 + i), true);
        element->setHeight(float(20 + i), true);
        element->normalData = document;
        skin->root()->appendChild(element);
    }
    auto exposed = QSharedPointer<SkinExternalizedColor>::create();
    exposed->title = QStringLiteral("Fill");
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->color = QColor(0x12, 0x34, 0x56);
    sub->category = SvgFill;
    sub->skinElements = {QStringLiteral("*")};
    exposed->subColors.append(sub);
    skin->externalizedColors = {exposed};
    // One entry of the document that every element names, as a stranger's skin holds it.
    ZipWriter written;
    QByteArray xml = skin->writeXml(&written);
    for (const ZipWriter::Entry &entry : written.entries())
        xml.replace('>' + entry.name + '<', ">picture.svg<");
    ZipWriter archive;
    archive.addFile(xml, QStringLiteral("skin.xml"));
    archive.addFile(svg, QStringLiteral("picture.svg"));
    if (archive.save(path) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// One picture the export would encode or draw again for every setting an element names, and an
// exposed colour written into an SVG document that many elements share; with the settings of the
// output that ask for it (SVG drawn as PNG, the colour's value). The export's output shows what
// was written.
struct EncodingDocument
{
    Document document;
    QByteArray outputSettings;
};

QList<EncodingDocument> encodingDocuments()
{
    constexpr qsizetype SvgBytes = 3 * MiB;
    const QByteArray colour =
        "<skincolorsconfiguration><value id=\"Fill\">4294901760</value></skincolorsconfiguration>";
    return {
        {{"jpeg-qualities-100", "100 image elements of one JPEG of 4096 x 4096, qualities 1 to 100", true,
          [](const QString &path) { writeSkinOfQualities(path, grainyJpeg(QSize(4096, 4096)), 100); }},
         {}},
        {{"jpeg-qualities-1000", "1,000 image elements of one JPEG of 4096 x 4096, qualities 1 to 1,000", true,
          [](const QString &path) { writeSkinOfQualities(path, grainyJpeg(QSize(4096, 4096)), 1000); }},
         {}},
        {{"svg-3mb-200-sizes", "an SVG of 3 MB shown at 200 sizes", true,
          [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(SvgBytes), 200, true); }},
         {}},
        {{"svg-3mb-200-sizes-png", "the same, drawn as PNG (\"Convert SVG to PNG\")", true,
          [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(SvgBytes), 200, true); }},
         "<skinSvgToPng>1</skinSvgToPng>"},
        {{"svg-2000-sizes", "an SVG of 3 MB shown at 2,000 sizes", true,
          [](const QString &path) { writeSkinOfSizes(path, svgOfRectangles(SvgBytes), 2000, true); }},
         {}},
        {{"colour-50", "one exposed colour over 50 elements sharing an SVG of 3 MB", true,
          [](const QString &path) { writeSkinOfExposedColour(path, svgOfRectangles(SvgBytes), 50); }},
         colour},
        {{"colour-1000", "one exposed colour over 1,000 elements sharing an SVG of 3 MB", true,
          [](const QString &path) { writeSkinOfExposedColour(path, svgOfRectangles(SvgBytes), 1000); }},
         colour},
    };
}

// What an export wrote: its size and its count of files. The bytes.
qint64 reportOutput(const QString &folder)
{
    qint64 bytes = 0;
    int files = 0;
    QDirIterator written(folder, QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        bytes += written.nextFileInfo().size();
        ++files;
    }
    std::printf("    output: %.1f MB in %d files\n", double(bytes) / double(MiB), files);
    return bytes;
}

// A PNG picture of that size, all black and transparent, streamed into the file row by row: a
// picture of many pixels is never held whole.
void writeBlankPng(const QString &path, QSize size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(pngHeader(size, PngRgba));
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray row(4 * qsizetype(size.width()) + 1, '\0');
    QByteArray compressed(1 << 20, '\0');
    const auto flushChunk = [&](int mode) {
        do {
            stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
            stream.avail_out = uInt(compressed.size());
            deflate(&stream, mode);
            const qsizetype produced = compressed.size() - qsizetype(stream.avail_out);
            if (produced > 0)
                file.write(pngChunk("IDAT", compressed.first(produced)));
        } while (stream.avail_out == 0);
    };
    for (int y = 0; y < size.height(); ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = uInt(row.size());
        flushChunk(Z_NO_FLUSH);
    }
    flushChunk(Z_FINISH);
    deflateEnd(&stream);
    file.write(pngChunk("IEND", {}));
}

// The document of the skin file as a component package holds it: every entry it names that a
// skin may hold in its Base64 form, as components carry their pictures.
// Empty when that form would pass MaxComponentFormBytes: a picture shown by many elements is
// repeated in each.
QByteArray componentForm(const QString &skinFile)
{
    ZipReader archive(skinFile);
    archive.open();
    QByteArray xml = archive.fileData(QStringLiteral("skin.xml"));
    // A copy: reading an entry that turns out damaged leaves it out of the reader's list.
    const QList<ZipReader::Entry> entries = archive.entries();
    for (const ZipReader::Entry &entry : entries) {
        if (entry.name == QLatin1String("skin.xml") || qint64(entry.uncompressedSize) > MaxSkinPictureBytes)
            continue;
        const QByteArray named = '>' + entry.name.toUtf8() + '<';
        const qint64 base64Bytes = (qint64(entry.uncompressedSize) + 2) / 3 * 4;
        if (xml.size() + xml.count(named) * base64Bytes > MaxComponentFormBytes)
            return {};
        if (xml.contains(named))
            xml.replace(named, '>' + archive.fileData(entry.name).toBase64() + '<');
    }
    return xml;
}

// A skin document with markup the budget once let past put right after its root tag opens.
QByteArray afterSkinTag(const QByteArray &markup, const QByteArray &skin)
{
    constexpr qsizetype SkinTag = 6; // "<skin>"
    return skin.first(SkinTag) + markup + skin.sliced(SkinTag);
}

// Markup the document tree takes in but no skin or project needs: prefixes no declaration binds,
// which once ended the count before the first element; instructions, document type
// declarations, namespace declarations and white space, which it once did not count.
QList<Document> markupDocuments()
{
    constexpr int PrefixedElements = 20000;
    constexpr qsizetype ProjectPrefixedKeys = 15000000; // 60 MB of "<k/>"
    constexpr qsizetype Instructions = 50000000;
    constexpr qsizetype Entities = 10000000;
    constexpr int DeclaringTags = 240000;
    constexpr int DeclarationsPerTag = 68;
    return {
        {"prefix-keys", "<p:x/>, then 50,000 elements of 990 empty keys", true,
         [](const QString &path) {
             writeSkinXml(path, afterSkinTag("<p:x/>", elements(50000, QByteArray("<k/>").repeated(KeysPerElement))));
         }},
        {"xmlns-keys", "xmlns:p=\"\", then 50,000 elements of 990 empty keys", true,
         [](const QString &path) {
             const QByteArray xml = elements(50000, QByteArray("<k/>").repeated(KeysPerElement));
             writeSkinXml(path, "<skin xmlns:p=\"\"" + xml.sliced(5));
         }},
        {"prefix-elements", "<p:x/>, then 20,000 elements", true,
         [](const QString &path) { writeSkinXml(path, afterSkinTag("<p:x/>", elements(PrefixedElements, {}))); }},
        {"project-prefix", "a project of <q:x/> and 60 MB of empty keys", false,
         [](const QString &path) {
             writeBytes(path, projectXml(QString(), "<q:x/>" + QByteArray("<k/>").repeated(ProjectPrefixedKeys)));
         }},
        {"instructions", "50 M instructions <?a?>", true,
         [](const QString &path) {
             writeSkinXml(path, "<skin>" + QByteArray("<?a?>").repeated(Instructions) + "</skin>");
         }},
        {"entities", "a document type of 10 M <!ENTITY> declarations", true,
         [](const QString &path) {
             writeSkinXml(path, "<!DOCTYPE skin [" + QByteArray("<!ENTITY a \"\">").repeated(Entities) + "]><skin/>");
         }},
        {"xmlns-attributes", "240k tags of 68 xmlns:aN declarations", true,
         [](const QString &path) {
             QByteArray tag = "<k";
             for (int i = 0; i < DeclarationsPerTag; ++i)
                 tag += " xmlns:a" + QByteArray::number(i) + "=\"\"";
             writeSkinXml(path, "<skin><elements><element>" + (tag + "/>").repeated(DeclaringTags)
                                    + "</element></elements></skin>");
         }},
        {"blank-texts", "15 texts of 16 MiB of spaces", true,
         [](const QString &path) {
             writeSkinXml(path, elements(TextRuns, "<code>" + QByteArray(TextRunBytes, ' ') + "</code>"));
         }},
    };
}

// A project of one picture, in its own folder, whose files name what a project may not read or
// too much of it.
struct NamedFileProject
{
    const char *name;
    const char *description;
    // Writes what the project names into its folder and returns the project's text.
    std::function<QByteArray(const QDir &folder)> write;
};

// A translation template of that many messages, that many empty translation files and that many
// translating every message.
void writeTranslations(const QDir &folder, int messages, int emptyFiles, int translatedFiles = 0)
{
    if (!folder.mkpath(QStringLiteral(".")))
        qFatal("cannot make %s", qPrintable(folder.path()));
    QByteArray pot;
    QByteArray po;
    for (int i = 0; i < messages; ++i) {
        const QByteArray message = "msgid \"message " + QByteArray::number(i) + "\"\n";
        pot += message + "msgstr \"\"\n\n";
        po += message + "msgstr \"translation " + QByteArray::number(i) + "\"\n\n";
    }
    writeBytes(folder.filePath(QStringLiteral("messages.pot")), pot);
    for (int i = 0; i < emptyFiles; ++i)
        writeBytes(folder.filePath(QStringLiteral("e%1.po").arg(i)), QByteArray());
    for (int i = 0; i < translatedFiles; ++i)
        writeBytes(folder.filePath(QStringLiteral("t%1.po").arg(i)), po);
}

// The project of projectXml with its page made from the template named.
QByteArray projectWithTemplate(const QString &pageTemplate)
{
    const QByteArray page = "<html><filename>output/index.html</filename>";
    return projectXml(QString(), QByteArray())
        .replace(page, page + "<template>" + pageTemplate.toHtmlEscaped().toUtf8() + "</template>");
}

QList<NamedFileProject> namedFileProjects()
{
    return {
        {"translations", "a translations folder of 200,000 messages and 1,000 empty translation files",
         [](const QDir &folder) {
             writeTranslations(QDir(folder.filePath(QStringLiteral("translations"))), 200000, 1000);
             return projectXml(QString(), QByteArray());
         }},
        {"skin-translations", "the same folder beside the project's skin",
         [](const QDir &folder) {
             writeSkinXml(folder.filePath(QStringLiteral("plain.wzsk")), "<skin><elements/></skin>");
             writeTranslations(QDir(folder.filePath(QStringLiteral("plain_translations"))), 200000, 1000);
             return projectXml(folder.filePath(QStringLiteral("plain.wzsk")), QByteArray());
         }},
        {"translations-messages", "200,000 messages and 200 empty translation files",
         [](const QDir &folder) {
             writeTranslations(QDir(folder.filePath(QStringLiteral("translations"))), 200000, 200);
             return projectXml(QString(), QByteArray());
         }},
        {"translations-texts", "100,000 messages and 200 translation files translating each",
         [](const QDir &folder) {
             writeTranslations(QDir(folder.filePath(QStringLiteral("translations"))), 100000, 0, 200);
             return projectXml(QString(), QByteArray());
         }},
        {"template-dev-zero", "the page template /dev/zero",
         [](const QDir &) { return projectWithTemplate(QStringLiteral("/dev/zero")); }},
        {"template-fifo", "the page template a named pipe in the project's folder",
         [](const QDir &folder) {
             if (::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.wzt"))).constData(), 0600) != 0)
                 qFatal("cannot make the pipe");
             return projectWithTemplate(QStringLiteral("$d/pipe.wzt"));
         }},
    };
}

// In the child: opens the project in the main window and creates its output as the output dock's
// button does; every message box that comes is printed and closed.
int exportInWindow(int argc, char **argv, const QString &project)
{
    // Quiet from the start: the application says much while it sets itself up.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    RotavistaApplication app(argc, argv);
    fillSkinVocabulary();
    registerConfigEnumerations();
    app.skipWelcomeDialog();
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::printf("    window: %s\n", qPrintable(box->text().simplified()));
            box->done(QMessageBox::Ok);
        }
    });
    constexpr int AnswerEveryMs = 50;
    answerer.start(AnswerEveryMs);
    DlgObjectMainWindow *window = app.newObjectWindow(QString(), true, false);
    const bool opened = window->openProjectFile(project, false) == 0;
    auto *dock = qobject_cast<DockWidgetOutput *>(window->dock(DlgObjectMainWindow::DockOutput));
    dock->show();
    QCoreApplication::processEvents();
    if (opened)
        dock->generateButton()->click();
    std::printf("    window: %s\n", !opened ? "project refused"
                                    : QFileInfo::exists(QFileInfo(project).absolutePath() + "/output/index.html")
                                        ? "output written"
                                        : "no output written");
    std::fflush(stdout);
    delete window;
    return 0;
}

// A page template's form code as the output panel runs it, its widgets then shown as the
// template's dialog shows them: whether it was refused, and why.
int runTemplateForm(const QString &file)
{
    QFile code(file);
    if (!code.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    HtmlTemplate htmlTemplate;
    htmlTemplate.formCode = QString::fromUtf8(code.readAll());
    QObject output;
    std::unique_ptr<HtmlTemplateForm> form;
    try {
        form.reset(
            HtmlTemplate::runForm(htmlTemplate, nullptr, QSharedPointer<WzObjectProject>::create(), nullptr, &output));
    } catch (const WzException &e) {
        std::printf("    form: refused, %s\n", qPrintable(e.message().simplified().left(160)));
        std::fflush(stdout);
        return 0;
    }
    QScrollArea dialog;
    dialog.setWidgetResizable(true);
    dialog.setWidget(form->formWidget());
    dialog.show();
    dialog.grab();
    dialog.takeWidget();
    std::printf("    form: shown, %lld inputs\n", qint64(form->inputs.size()));
    std::fflush(stdout);
    return 0;
}

// A text a device or a service sent, shown where a window shows such a text: a status label in
// a dock that is shown, its tool tip, and a message box. With "unbounded" the texts are laid out
// as Qt lays them out by itself, without the application's bound: the earlier side of the run.
int showReceivedText(const QString &file, bool unbounded)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    const QString text = QString::fromUtf8(source.readAll());
    if (unbounded)
        delete QCoreApplication::instance()->findChild<QObject *>(QStringLiteral("richTextGuard"),
                                                                  Qt::FindDirectChildrenOnly);
    // The program's style, whose combo boxes open their lists as menus.
    QApplication::setStyle(QStringLiteral("fusion"));
    QWidget dock;
    auto *layout = new QVBoxLayout(&dock);
    auto *status = new QLabel(QStringLiteral("Ready"));
    status->setWordWrap(true);
    layout->addWidget(status);
    // The text as a camera's name in a combo box, and in an editable one.
    auto *cameras = new QComboBox;
    layout->addWidget(cameras);
    auto *edited = new QComboBox;
    edited->setEditable(true);
    layout->addWidget(edited);
    dock.resize(300, 400);
    dock.show();
    dock.grab();
    status->setText(QStringLiteral("Aborted: ") + text);
    status->setToolTip(text);
    cameras->addItems({QStringLiteral("Default"), text});
    edited->addItem(text);
    QCoreApplication::processEvents();
    dock.grab();
    // The user opens the camera's list.
    const QPoint middle = cameras->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, cameras->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(cameras, &press);
    cameras->view()->grab();
    const int listWidth = cameras->view()->width();
    cameras->hidePopup();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), status->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(status, &help);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Capture stopped"),
                    QStringLiteral("The capture stopped: ") + text, QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    std::printf("    shown: a label of %lld characters, a box of %d x %d, a combo box list %d wide\n",
                qint64(status->text().size()), box.frameGeometry().width(), box.frameGeometry().height(), listWidth);
    std::fflush(stdout);
    return 0;
}

// How long the editor's Lottie preview may take to show its first frame or give up.
constexpr int LottiePreviewWaitMs = 20000;

// Lets the window show what is selected: the canvas and the tree paint it, the property panel
// reads it, and a Lottie animation among it reaches the preview, which renders a frame or gives up.
void showSelection(DialogSkin2 *window)
{
    QCoreApplication::processEvents();
    auto *preview = window->findChild<SkinProperties *>()->findChild<SkinLottiePreview *>();
    const bool animated = std::any_of(window->model()->selection.cbegin(), window->model()->selection.cend(),
                                      [](const SkinElementSPtr &e) { return e.dynamicCast<SkinElementLottie>(); });
    if (preview && animated && !preview->refusal().isEmpty()) {
        std::printf("    lottie preview: refused, %s\n", qPrintable(preview->refusal()));
    } else if (preview && animated && preview->image().isNull()) {
        QEventLoop loop;
        QObject::connect(preview, &SkinLottiePreview::rendered, &loop, &QEventLoop::quit);
        QObject::connect(preview, &SkinLottiePreview::failed, &loop, &QEventLoop::quit);
        QTimer::singleShot(LottiePreviewWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        std::printf("    lottie preview: %s%s\n", preview->image().isNull() ? "none" : "rendered",
                    qPrintable(preview->refusal().isEmpty() ? QString() : QStringLiteral(", ") + preview->refusal()));
    }
    QCoreApplication::processEvents();
}

int elementCount(const SkinElementSPtr &element)
{
    int elements = 1;
    for (const SkinElementSPtr &child : element->children)
        elements += elementCount(child);
    return elements;
}

// In the child: opens the skin in the editor window as "Open" does, and selects its first element.
int openInEditor(const QString &path)
{
    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    QCoreApplication::processEvents();
    const bool opened = window->files()->loadFile(path);
    QCoreApplication::processEvents();
    const SkinElementSPtr root = window->model()->root();
    std::printf("    editor: %s\n",
                opened ? qPrintable(QStringLiteral("opened, %1 elements").arg(elementCount(root) - 1)) : "refused");
    if (opened && !root->children.isEmpty()) {
        window->model()->selectOnly(root->children.first());
        showSelection(window);
    }
    delete window;
    return 0;
}

// In the child: an empty skin in the editor window, into which 40 pictures of 4096 x 4096 are
// dropped, each deleted again as a user does (its element selected, Delete): the undo history
// holds all of them.
int dropAndDeletePictures(const QString &folder)
{
    constexpr int Pictures = 40;
    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    QCoreApplication::processEvents();
    for (int i = 0; i < Pictures; ++i) {
        window->controller()->slotAddDragDropImage(window->model()->root(),
                                                   QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)), 0, 0);
        QCoreApplication::processEvents();
        window->controller()->slotDeleteSelectedElements();
        QCoreApplication::processEvents();
    }
    std::printf("    editor: %d undo steps, %lld decoded pixels held\n", window->controller()->undoStack()->count(),
                qlonglong(window->model()->pictures()->decodedPixels()));
    delete window;
    return 0;
}

// In the child: an animation file dropped onto the editor's canvas (as the toolbox inserts one).
int dropAnimation(const QString &file)
{
    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    QCoreApplication::processEvents();
    QObject::connect(window->model().data(), &SkinModel2::loaderMessage,
                     [](Skin::MessageKind, const QString &, const QString &text) {
                         std::printf("    editor: %s\n", qPrintable(text.simplified()));
                     });
    window->controller()->slotAddDragDropLottie(window->model()->root(), file, 0, 0);
    std::printf("    editor: %d elements\n", elementCount(window->model()->root()) - 1);
    delete window;
    return 0;
}

// In the child: a picture file dropped onto the row of an element in the editor's element tree.
int dropOnTree(const QString &file)
{
    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    QCoreApplication::processEvents();
    QObject::connect(window->model().data(), &SkinModel2::loaderMessage,
                     [](Skin::MessageKind, const QString &, const QString &text) {
                         std::printf("    editor: %s\n", qPrintable(text.simplified()));
                     });
    auto container = QSharedPointer<SkinElementContainer>::create(window->model());
    container->setSharedThis(container);
    container->setId(QStringLiteral("target"));
    window->model()->root()->appendChild(container);
    auto *tree = window->findChild<SkinTree *>();
    tree->slotUpdateTree();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDropEvent drop(QPointF(150, tree->rowCenter(container)), Qt::CopyAction, &data, Qt::LeftButton, {});
    static_cast<QObject *>(tree)->event(&drop);
    std::printf("    editor: %d elements\n", elementCount(window->model()->root()) - 1);
    delete window;
    return 0;
}

// In the child: the clipboard holds the text of the file, and the editor looks at it as a logic
// dialog opening and the menus of the tree and of a logic table showing do.
int lookAtClipboard(const QString &file)
{
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.readAll()));
    const bool logic = logicClipboardHolds(LogicBlockRoot) || !logicClipboardDocumentOf(LogicConditionsRoot).isNull();
    const QString root = SkinTree::clipboardXmlRoot().first;
    std::printf("    editor: %s\n", logic || !root.isEmpty() ? "taken for a document" : "no document");
    return 0;
}

class PrintingHost : public SkinComponentHost
{
public:
    void notice(const QString &text) override { std::printf("    components: %s\n", qPrintable(text.simplified())); }
    bool question(const QString &) override { return false; }
};

// In the child: loads the components folder as the toolbox does when it opens, then inserts the
// package into an editor window as a double click in the toolbox does (which selects it).
int loadComponents(const QString &folder, const QString &package)
{
    PrintingHost host;
    SkinComponentLibrary library(&host);
    library.setRootFolder(QDir(folder));
    library.loadLibrary();
    std::printf("    components: %lld listed\n", qlonglong(library.widgets.size()));
    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    QCoreApplication::processEvents();
    window->insertToolboxWidget({}, package, 0, 0);
    std::printf("    components: %d elements inserted\n", elementCount(window->model()->root()) - 1);
    showSelection(window);
    delete window;
    return 0;
}

QString megabytes(long kib)
{
    return QString::number(double(kib) / 1024.0, 'f', 0);
}

// The build that makes a run: its program, this benchmark's own executable for the editor and
// components runs, and the environment they run in.
struct Side
{
    const char *suffix;
    QString program;
    QString self;
    QStringList environment;
};

void report(const char *how, const Side &side, const BenchProcess::RunResult &run)
{
    const QByteArray label = QByteArray(how) + side.suffix;
    std::printf("  %-21s %8lld ms (cpu %8lld ms) %6s MB  exit %d%s\n", label.constData(), run.ms, run.cpuMs,
                qPrintable(megabytes(run.peakKiB)), run.exitCode,
                run.ms < 0 ? "  (did not end of its own: crashed or killed)" : "");
    std::fflush(stdout);
}

// A received project of two photographs of 30000 x 30000 pixels (a few MB each as PNG), exported
// with "rotavista -x" and opened and exported in the main window.
// The project exported by "rotavista -x" and opened in the window by one side, into an output
// folder emptied before each.
void reportExportAndWindow(const Side &side, const QString &cpus, const QString &file, const QString &output)
{
    QDir(output).removeRecursively();
    report("rotavista -x", side,
           BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), file}, side.environment, true));
    QDir(output).removeRecursively();
    if (!side.self.isEmpty())
        report("window", side,
               BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--window"), file}, side.environment));
}

void runLargePhotographs(const QList<Side> &sides, const QString &cpus, const QDir &dir)
{
    constexpr int Edge = 30000;
    QDir folder(dir.filePath(QStringLiteral("photographs")));
    if (!folder.mkpath(QStringLiteral(".")))
        qFatal("cannot make the photographs' folder");
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.png")})
        writeBlankPng(folder.filePath(name), QSize(Edge, Edge));
    QByteArray project = projectXml(QString(), QByteArray());
    project.replace("<image><orderid>0,0,0,0</orderid><filename>picture.jpg</filename></image>",
                    "<image><orderid>0,0,0,0</orderid><filename>a.png</filename></image>"
                    "<image><orderid>1,0,0,0</orderid><filename>b.png</filename></image>");
    project.replace("<columns>1</columns>", "<columns>2</columns>");
    const QString file = folder.filePath(QStringLiteral("project.rtvx"));
    writeBytes(file, project);
    std::printf("photographs-30000: two PNG photographs of %d x %d (%s KB each)\n", Edge, Edge,
                qPrintable(QString::number(QFileInfo(folder.filePath(QStringLiteral("a.png"))).size() / 1024)));
    std::fflush(stdout);
    const QString output = folder.filePath(QStringLiteral("output"));
    for (const Side &side : sides)
        reportExportAndWindow(side, cpus, file, output);
    folder.removeRecursively();
}

// Received projects of two PNG photographs of 64 x 48 whose XMP packets are 50,000 levels deep
// (some 350 KB each) or flat and of 7 MB, exported with "rotavista -x" and opened and exported
// in the main window.
void runXmpPhotographs(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    constexpr int Levels = 50000;
    constexpr int FlatElements = 900000;
    const QByteArray open = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    const QByteArray close = "</rdf:RDF></x:xmpmeta>";
    const QList<std::pair<const char *, QByteArray>> packets{
        {"xmp-deep", open + QByteArray("<a>").repeated(Levels) + QByteArray("</a>").repeated(Levels) + close},
        {"xmp-flat", open + QByteArray("<a>x</a>").repeated(FlatElements) + close}};
    for (const auto &[name, packet] : packets) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        QDir folder(dir.filePath(QString::fromLatin1(name)));
        if (!folder.mkpath(QStringLiteral(".")))
            qFatal("cannot make %s", name);
        for (const QString &file : {QStringLiteral("a.png"), QStringLiteral("b.png")})
            writeBytes(folder.filePath(file), pngWithXmp(QSize(64, 48), packet));
        QByteArray project = projectXml(QString(), QByteArray());
        project.replace("<image><orderid>0,0,0,0</orderid><filename>picture.jpg</filename></image>",
                        "<image><orderid>0,0,0,0</orderid><filename>a.png</filename></image>"
                        "<image><orderid>1,0,0,0</orderid><filename>b.png</filename></image>");
        project.replace("<columns>1</columns>", "<columns>2</columns>");
        const QString file = folder.filePath(QStringLiteral("project.rtvx"));
        writeBytes(file, project);
        std::printf("%s: two PNG photographs of 64 x 48 with an XMP packet of %s KB each\n", name,
                    qPrintable(QString::number(packet.size() / 1024)));
        std::fflush(stdout);
        const QString output = folder.filePath(QStringLiteral("output"));
        for (const Side &side : sides) {
            QDir(output).removeRecursively();
            report("rotavista -x", side,
                   BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), file}, side.environment, true));
            std::printf("    export: %s\n", QFileInfo::exists(output + QStringLiteral("/index.html"))
                                                ? "output written"
                                                : "no output written");
            QDir(output).removeRecursively();
            if (!side.self.isEmpty())
                report("window", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--window"), file}, side.environment));
        }
        folder.removeRecursively();
    }
}

// Pictures of 64 x 48 with a thousand compressed texts (zTXt) that inflate to 7.9 MB each: as the
// two photographs of a received project, exported with "rotavista -x" and in the main window; as
// the picture of a received skin, exported with "rotavista -x" and opened in the skin editor.
void runPngTextChunks(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    if (!only.isEmpty() && only != QLatin1String("png-text-chunks"))
        return;
    QDir folder(dir.filePath(QStringLiteral("png-text-chunks")));
    if (!folder.mkpath(QStringLiteral(".")))
        qFatal("cannot make png-text-chunks");
    const QByteArray png = pngOfInflatingTexts(QSize(64, 48), 1000, 7900000);
    for (const QString &file : {QStringLiteral("a.png"), QStringLiteral("b.png")})
        writeBytes(folder.filePath(file), png);
    QByteArray project = projectXml(QString(), QByteArray());
    project.replace("<image><orderid>0,0,0,0</orderid><filename>picture.jpg</filename></image>",
                    "<image><orderid>0,0,0,0</orderid><filename>a.png</filename></image>"
                    "<image><orderid>1,0,0,0</orderid><filename>b.png</filename></image>");
    project.replace("<columns>1</columns>", "<columns>2</columns>");
    const QString file = folder.filePath(QStringLiteral("project.rtvx"));
    writeBytes(file, project);
    const QString skin = folder.filePath(QStringLiteral("skin.wzsk"));
    writeSkinWithPicture(skin, "image", QStringLiteral("texts.png"), png);
    const QString skinProject = folder.filePath(QStringLiteral("skin-project.rtvx"));
    if (!QFile::copy(dir.filePath(QStringLiteral("picture.jpg")), folder.filePath(QStringLiteral("picture.jpg"))))
        qFatal("cannot copy the picture");
    writeBytes(skinProject, projectXml(skin, QByteArray()));
    std::printf("png-text-chunks: PNG pictures of 64 x 48 with 1,000 zTXt chunks of 7.9 MB each (%s KB), as two "
                "photographs and as a skin's picture\n",
                qPrintable(QString::number(png.size() / 1024)));
    std::fflush(stdout);
    const QString output = folder.filePath(QStringLiteral("output"));
    for (const Side &side : sides) {
        reportExportAndWindow(side, cpus, file, output);
        QDir(output).removeRecursively();
        report(
            "skin -x", side,
            BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), skinProject}, side.environment, true));
        if (!side.self.isEmpty())
            report("skin editor", side,
                   BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--editor"), skin}, side.environment));
    }
    folder.removeRecursively();
}

// What a capture's start reads of a file that was in the watched folder before it: a sparse TIFF of
// 1 GB (4 KB on disk) whose strip offset and byte count tables are of bytes and fill it, and a sparse
// JPEG of 4 GB known by its bytes. Read as the capture reads them, in a process of its own.
void runWatchedFolderDigests(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    if (!only.isEmpty() && only != QLatin1String("tiff-byte-tables") && only != QLatin1String("jpeg-sparse-4gb"))
        return;
    const auto sparse = [](const QString &path, const QByteArray &head, qint64 size) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.resize(size))
            qFatal("cannot write %s", qPrintable(path));
    };
    constexpr quint32 Strips = 512 << 20;
    QByteArray tiff("II*\0\x08\0\0\0\x04\0", 10);
    for (const auto &[tag, type, count, value] : {std::tuple<quint16, quint16, quint32, quint32>{256, 4, 1, 1},
                                                  {257, 4, 1, Strips},
                                                  {273, 1, Strips, 4096},
                                                  {279, 1, Strips, 4096 + Strips}}) {
        QByteArray entry(12, '\0');
        qToLittleEndian(tag, entry.data());
        qToLittleEndian(type, entry.data() + 2);
        qToLittleEndian(count, entry.data() + 4);
        qToLittleEndian(value, entry.data() + 8);
        tiff += entry;
    }
    const QList<std::tuple<const char *, QString, QByteArray, qint64>> files{
        {"tiff-byte-tables", dir.filePath(QStringLiteral("TABLES.TIF")), tiff + QByteArray(4, '\0'),
         4096 + 2 * qint64(Strips)},
        {"jpeg-sparse-4gb", dir.filePath(QStringLiteral("SPARSE.JPG")), QByteArray("\xff\xd8\xff\xe0", 4),
         qint64(4) << 30}};
    for (const auto &[name, path, head, size] : files) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        sparse(path, head, size);
        std::printf("%s: a sparse file of %lld MB read as a capture's start reads the files already there\n", name,
                    size >> 20);
        std::fflush(stdout);
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report("capture start", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--digest"), path}, side.environment));
        }
        QFile::remove(path);
    }
}

// Reads what the file holds as a capture's start does; the reading's end says what it made of it.
int digestAsCaptureStart(const QString &path)
{
    const std::optional<WzFileStamp> stamp = WzFileStamp::of(path);
    const std::atomic<bool> notCanceled{false};
    const bool known = stamp && readShotContent(path, *stamp, notCanceled).has_value();
    std::printf("    %s\n", known ? "known by what it holds" : "not known: its reading stopped at a bound");
    return 0;
}

// A settings file of 2 million keys (some 43 MB) in the home of a run of "rotavista -x".
void runLargeSettings(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    constexpr int Keys = 2000000;
    if (!only.isEmpty() && only != QLatin1String("settings-43mb"))
        return;
    const QString home = dir.filePath(QStringLiteral("settings-home"));
    const QString file = home + QStringLiteral("/config/TallowmereSoftware/Rotavista.conf");
    QDir().mkpath(QFileInfo(file).path());
    QByteArray text = "[General]\n";
    text.reserve(qsizetype(Keys) * 22);
    for (int key = 0; key < Keys; ++key)
        text += "key" + QByteArray::number(key) + "=value" + QByteArray::number(key) + "\n";
    writeBytes(file, text);
    std::printf("settings-43mb: a settings file of 2,000,000 keys (%s MB) read by rotavista -x\n",
                qPrintable(QString::number(text.size() / MiB)));
    std::fflush(stdout);
    const QStringList environment{QStringLiteral("HOME=") + home,
                                  QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                                  QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
                                  QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache")};
    for (const Side &side : sides) {
        QStringList own = side.environment.filter(QStringLiteral("LD_LIBRARY_PATH="));
        report("rotavista -x", side,
               BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x")}, environment + own, true));
    }
    QDir(home).removeRecursively();
}

// A components library of 60 packages of a few KB, each with a preview of 4096 x 4096, loaded as
// the toolbox loads it, one of them inserted.
void runLargePreviews(const QList<Side> &sides, const QString &cpus, const QDir &dir)
{
    constexpr int Packages = 60;
    const QString components = dir.filePath(QStringLiteral("components-previews"));
    const QString category = components + QStringLiteral("/User Defined/");
    QDir().mkpath(category);
    const QByteArray preview = pngOfSize(QSize(4096, 4096), PngGrey);
    for (int i = 0; i < Packages; ++i) {
        ZipWriter archive;
        archive.addFile("<skin><elements><element><type>container</type><id>box</id></element></elements></skin>",
                        SkinComponentPackage::ComponentEntry);
        archive.addFile(preview, SkinComponentPackage::PreviewEntry);
        archive.addFile(
            SkinComponentPackage::newInfoXml(QStringLiteral("Package %1").arg(i), QStringLiteral("stranger")),
            SkinComponentPackage::InfoEntry);
        if (archive.save(category + QStringLiteral("p%1.wzskc").arg(i)) != 0)
            qFatal("cannot write the packages");
    }
    std::printf("components-previews: %d packages of %s KB, each with a preview of 4096 x 4096\n", Packages,
                qPrintable(QString::number(QFileInfo(category + QStringLiteral("p0.wzskc")).size() / 1024)));
    std::fflush(stdout);
    for (const Side &side : sides) {
        if (!side.self.isEmpty())
            report("components", side,
                   BenchProcess::runPinned(
                       cpus,
                       {side.self, QStringLiteral("--components"), components, category + QStringLiteral("p0.wzskc")},
                       side.environment));
    }
    QDir(components).removeRecursively();
}

// The encoding documents: exported with "rotavista -x" (with the size of the output) and opened in
// the editor, which selects the first element as a click in the tree does.
void runEncodingDocuments(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    for (const EncodingDocument &encoding : encodingDocuments()) {
        const Document &document = encoding.document;
        if (!only.isEmpty() && only != QLatin1String(document.name))
            continue;
        const QString name = QString::fromLatin1(document.name);
        const QString skin = dir.filePath(name + QStringLiteral(".wzsk"));
        const QString project = dir.filePath(name + QStringLiteral(".rtvx"));
        document.write(skin);
        writeBytes(project,
                   projectXml(skin, QByteArray()).replace("<skinfile>", encoding.outputSettings + "<skinfile>"));
        std::printf("%s: %s (%s KB)\n", document.name, document.description,
                    qPrintable(QString::number(QFileInfo(skin).size() / 1024)));
        std::fflush(stdout);
        QList<BenchProcess::RunResult> runs;
        QList<qint64> outputs;
        for (const Side &side : sides) {
            QDir(dir.filePath(QStringLiteral("output"))).removeRecursively();
            runs << BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), project}, side.environment,
                                            true);
            report("rotavista -x", side, runs.last());
            outputs << reportOutput(dir.filePath(QStringLiteral("output")));
        }
        if (runs.size() == 2)
            std::printf("    after / before: wall %.2f, cpu %.2f, peak %.2f, output %.3f (load average %s)\n",
                        double(runs[1].ms) / double(std::max<qint64>(1, runs[0].ms)),
                        double(runs[1].cpuMs) / double(std::max<qint64>(1, runs[0].cpuMs)),
                        double(runs[1].peakKiB) / double(std::max<long>(1, runs[0].peakKiB)),
                        double(outputs[1]) / double(std::max<qint64>(1, outputs[0])),
                        BenchProcess::loadAverage().constData());
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report("editor", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--editor"), skin}, side.environment));
        }
        QFile::remove(skin);
    }
}

// Forty pictures of 4096 x 4096 dropped into the editor and deleted again, each; an animation file
// of 3 GB dropped onto the canvas.
void runEditorDrops(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    if (only.isEmpty() || only == QLatin1String("undo-40")) {
        const QString folder = dir.filePath(QStringLiteral("undo-40"));
        QDir().mkpath(folder);
        for (int i = 0; i < 40; ++i)
            writeBytes(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)), largestPicture(i));
        std::printf("undo-40: 40 pictures of 4096 x 4096 dropped into the editor, each deleted again\n");
        std::fflush(stdout);
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report("editor", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--undo"), folder}, side.environment));
        }
        QDir(folder).removeRecursively();
    }
    if (only.isEmpty() || only == QLatin1String("drop-20000-tree")) {
        // A JPEG file whose header announces 20000 x 20000 pixels.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPEG");
        const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        qToBigEndian(quint16(20000), jpeg.data() + frame + 5);
        qToBigEndian(quint16(20000), jpeg.data() + frame + 7);
        const QString file = dir.filePath(QStringLiteral("wide.jpg"));
        writeBytes(file, jpeg);
        std::printf("drop-20000-tree: a JPEG file announcing 20000 x 20000 pixels dropped onto the element tree\n");
        std::fflush(stdout);
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report(
                    "editor", side,
                    BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--tree-drop"), file}, side.environment));
        }
        QFile::remove(file);
    }
    for (const auto &[name, description, text] :
         {std::tuple<const char *, const char *, QByteArray>{
              "clipboard-48mb", "48 MB of logic elements",
              "<logicblock>" + QByteArray("<expression><condition/></expression>").repeated(48 * MiB / 38)
                  + "</logicblock>"},
          {"clipboard-deep", "80,000 nested levels (560 KB)",
           "<logicblock>" + QByteArray("<a>").repeated(80000) + QByteArray("</a>").repeated(80000)
               + "</logicblock>"}}) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        const QString file = dir.filePath(QStringLiteral("clipboard.txt"));
        writeBytes(file, text);
        std::printf("%s: the clipboard holds %s, looked at by the skin editor\n", name, description);
        std::fflush(stdout);
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report(
                    "editor", side,
                    BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--clipboard"), file}, side.environment));
        }
        QFile::remove(file);
    }
    if (only.isEmpty() || only == QLatin1String("drop-3gb-animation")) {
        const QString file = dir.filePath(QStringLiteral("big.json"));
        QFile animation(file);
        if (!animation.open(QIODevice::WriteOnly) || animation.write("{") != 1 || !animation.resize(qint64(3) << 30))
            qFatal("cannot write %s", qPrintable(file));
        animation.close();
        std::printf("drop-3gb-animation: an animation file of 3 GB (sparse) dropped onto the canvas\n");
        std::fflush(stdout);
        for (const Side &side : sides) {
            if (!side.self.isEmpty())
                report("editor", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--drop"), file}, side.environment));
        }
        QFile::remove(file);
    }
}

// A page template's form of 300,000 check boxes, run as the output panel runs it; a text of 4 MB
// (a device's error) shown in a dock's label, its tool tip and a message box, with the
// application's bound and, as the earlier side, without. This build's runs only: an earlier
// benchmark has no such runs.
void runFormsAndTexts(const QList<Side> &sides, const QString &cpus, const QDir &dir, const QString &only)
{
    constexpr int UnboundedTextSeconds = 600;
    const Side &self = sides.last();
    if (only.isEmpty() || only == QLatin1String("form-300000")) {
        const QString file = dir.filePath(QStringLiteral("form.js"));
        writeBytes(file, "for (var i = 0; i < 300000; ++i)\n    form.addCheckBox('c' + i, 'Option ' + i);\n");
        std::printf("form-300000: a page template's form adding 300,000 check boxes\n");
        std::fflush(stdout);
        report("form", self,
               BenchProcess::runPinned(cpus, {self.self, QStringLiteral("--form"), file}, self.environment));
        QFile::remove(file);
    }
    if (only.isEmpty() || only == QLatin1String("text-4mb")) {
        const QString file = dir.filePath(QStringLiteral("error.txt"));
        writeBytes(file, QByteArray("the shutter jammed ").repeated(220000));
        std::printf("text-4mb: an error of 4 MB shown in a label, its tool tip and a message box\n");
        std::fflush(stdout);
        // Stopped after ten minutes: without the bound it may hold the window far longer.
        const Side before{" (before)", self.program, self.self, self.environment};
        report("window", before,
               BenchProcess::runPinned(cpus,
                                       {QStringLiteral("timeout"), QString::number(UnboundedTextSeconds), self.self,
                                        QStringLiteral("--text-unbounded"), file},
                                       self.environment));
        report("window", self,
               BenchProcess::runPinned(cpus, {self.self, QStringLiteral("--text"), file}, self.environment));
        QFile::remove(file);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() == 3 && args[1] == QLatin1String("--window"))
        return exportInWindow(argc, argv, args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--digest")) {
        QCoreApplication app(argc, argv);
        return digestAsCaptureStart(args[2]);
    }
    const QString childRun = args.size() >= 3 ? args[1] : QString();
    const QStringList windowRuns{QStringLiteral("--editor"),    QStringLiteral("--undo"),
                                 QStringLiteral("--drop"),      QStringLiteral("--tree-drop"),
                                 QStringLiteral("--clipboard"), QStringLiteral("--form"),
                                 QStringLiteral("--text"),      QStringLiteral("--text-unbounded")};
    if ((args.size() == 3 && windowRuns.contains(childRun))
        || (args.size() == 4 && childRun == QLatin1String("--components"))) {
        QApplication app(argc, argv);
        registerConfigEnumerations();
        fillSkinVocabulary();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
        if (childRun == QLatin1String("--undo"))
            return dropAndDeletePictures(args[2]);
        if (childRun == QLatin1String("--drop"))
            return dropAnimation(args[2]);
        if (childRun == QLatin1String("--tree-drop"))
            return dropOnTree(args[2]);
        if (childRun == QLatin1String("--clipboard"))
            return lookAtClipboard(args[2]);
        if (childRun == QLatin1String("--form"))
            return runTemplateForm(args[2]);
        if (childRun.startsWith(QLatin1String("--text")))
            return showReceivedText(args[2], childRun == QLatin1String("--text-unbounded"));
        return childRun == QLatin1String("--editor") ? openInEditor(args[2]) : loadComponents(args[2], args[3]);
    }

    QCoreApplication app(argc, argv);
    fillSkinVocabulary();
    // [name] [--baseline DIR]: one document only; each run also by an earlier build.
    QString only;
    QString baseline;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--baseline") && i + 1 < args.size())
            baseline = QDir(args[++i]).absolutePath();
        else
            only = args[i];
    }
    // Settings and the program's built-in content go to a home of the benchmark's own.
    QTemporaryDir work(QDir::temp().absoluteFilePath(QStringLiteral("rtv-bench-received-XXXXXX")));
    const QDir dir(work.path());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QStringList environment{QStringLiteral("HOME=") + home,
                                  QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                                  QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
                                  QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache")};
    const QString cpus = BenchProcess::firstCpus(int(BenchProcess::allowedCpus().size()));
    // The earlier build first, then this one, each run after the other on the same document.
    QList<Side> sides;
    if (!baseline.isEmpty()) {
        // A folder of the earlier build's files, or its build tree, whose program finds its own
        // libraries; without its benchmark, the window runs are this build's alone.
        const bool tree = QFileInfo::exists(baseline + QStringLiteral("/src/app/rotavista"));
        const QString self = baseline + QStringLiteral("/bench_received");
        sides.append({" (before)",
                      baseline + (tree ? QStringLiteral("/src/app/rotavista") : QStringLiteral("/rotavista")),
                      QFileInfo::exists(self) ? self : QString(),
                      tree ? environment : environment + QStringList{QStringLiteral("LD_LIBRARY_PATH=") + baseline}});
    }
    sides.append({"", QStringLiteral(RTV_PROGRAM), QCoreApplication::applicationFilePath(), environment});

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!picture.save(dir.filePath(QStringLiteral("picture.jpg"))))
        qFatal("cannot write the picture");
    // The program's first start installs its built-in content: not part of any run.
    for (const Side &side : std::as_const(sides))
        BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x")}, side.environment, true);

    std::printf("load average before: %s\n", BenchProcess::loadAverage().constData());
    for (const Document &document : documents() + markupDocuments() + multipliedDocuments() + lottieRendererDocuments()
                                        + sharedPictureDocuments()) {
        if (!only.isEmpty() && only != QLatin1String(document.name))
            continue;
        const QString name = QString::fromLatin1(document.name);
        const QString skin = dir.filePath(name + QStringLiteral(".wzsk"));
        const QString project = dir.filePath(name + QStringLiteral(".rtvx"));
        if (document.skin) {
            document.write(skin);
            writeBytes(project, projectXml(skin, QByteArray()));
        } else {
            document.write(project);
        }
        std::printf("%s: %s (%s KB)\n", document.name, document.description,
                    qPrintable(QString::number(QFileInfo(document.skin ? skin : project).size() / 1024)));
        std::fflush(stdout);
        for (const Side &side : std::as_const(sides)) {
            QDir(dir.filePath(QStringLiteral("output"))).removeRecursively();
            report(
                "rotavista -x", side,
                BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), project}, side.environment, true));
            std::printf("    export: %s\n", QFileInfo::exists(dir.filePath(QStringLiteral("output/skin.js")))
                                                ? "skin written"
                                                : "no skin written");
            reportOutput(dir.filePath(QStringLiteral("output")));
        }
        if (!document.skin)
            continue;
        for (const Side &side : std::as_const(sides)) {
            if (!side.self.isEmpty())
                report("editor", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--editor"), skin}, side.environment));
        }
        // The same document as the component of a package in the components folder.
        const QByteArray form = componentForm(skin);
        if (form.isEmpty()) {
            std::printf("    components: no package, its pictures in Base64 would pass %lld MB\n",
                        MaxComponentFormBytes / MiB);
            QFile::remove(skin);
            continue;
        }
        const QString components = dir.filePath(QStringLiteral("components-") + name);
        QDir().mkpath(components + QStringLiteral("/User Defined"));
        const QString package = components + QStringLiteral("/User Defined/") + name + QStringLiteral(".wzskc");
        if (!SkinComponentPackage::writeNew(package, name, QStringLiteral("stranger"), form, picture))
            qFatal("cannot write the component");
        giveLargePreview(name, package);
        for (const Side &side : std::as_const(sides)) {
            if (!side.self.isEmpty())
                report("components", side,
                       BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--components"), components, package},
                                               side.environment));
        }
        QDir(components).removeRecursively();
        QFile::remove(skin);
    }
    for (const NamedFileProject &named : namedFileProjects()) {
        if (!only.isEmpty() && only != QLatin1String(named.name))
            continue;
        QDir folder(dir.filePath(QString::fromLatin1(named.name)));
        if (!folder.mkpath(QStringLiteral("."))
            || !QFile::copy(dir.filePath(QStringLiteral("picture.jpg")),
                            folder.filePath(QStringLiteral("picture.jpg"))))
            qFatal("cannot make %s", named.name);
        const QString project = folder.filePath(QStringLiteral("project.rtvx"));
        writeBytes(project, named.write(folder));
        std::printf("%s: %s\n", named.name, named.description);
        std::fflush(stdout);
        const QString output = folder.filePath(QStringLiteral("output"));
        for (const Side &side : std::as_const(sides)) {
            QDir(output).removeRecursively();
            report(
                "rotavista -x", side,
                BenchProcess::runPinned(cpus, {side.program, QStringLiteral("-x"), project}, side.environment, true));
            std::printf("    export: %s\n", QFileInfo::exists(output + QStringLiteral("/index.html"))
                                                ? "output written"
                                                : "no output written");
            std::fflush(stdout);
            QDir(output).removeRecursively();
            if (!side.self.isEmpty())
                report(
                    "window", side,
                    BenchProcess::runPinned(cpus, {side.self, QStringLiteral("--window"), project}, side.environment));
        }
        folder.removeRecursively();
    }
    runEncodingDocuments(sides, cpus, dir, only);
    runEditorDrops(sides, cpus, dir, only);
    runFormsAndTexts(sides, cpus, dir, only);
    runXmpPhotographs(sides, cpus, dir, only);
    runPngTextChunks(sides, cpus, dir, only);
    runWatchedFolderDigests(sides, cpus, dir, only);
    runLargeSettings(sides, cpus, dir, only);
    if (only.isEmpty() || only == QLatin1String("photographs-30000"))
        runLargePhotographs(sides, cpus, dir);
    if (only.isEmpty() || only == QLatin1String("components-previews"))
        runLargePreviews(sides, cpus, dir);
    std::printf("load average after: %s\n", BenchProcess::loadAverage().constData());
    return 0;
}
