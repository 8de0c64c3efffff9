// Received skins that multiply one picture through every setting of an element that changes how it
// is encoded (format, quality, size, look, exposed colour, conversion of SVG to PNG), exported as a
// user exports them: what the export makes of the picture stays within the document's budget, the
// output and the memory the export takes within a bound linear in the received file's size, and no
// picture of the output is empty. Seeds given in RTV_RECEIVED_SEEDS (comma separated) run too.
// And every kind of bytes a stranger sends that the bounded readers know by name (their own table),
// fed each shape of cost: deep, wide, a declaration that lies, many small items, a slow drip of
// small nodes, and for pictures what inflates (compressed texts, tables whose values cost many
// times their bytes) and what Qt's handlers make room for or walk beyond what their header query
// tells (a GIF file's screen and frames, a BMP file's rows, a WebP animation's canvas, pictures
// inside an SVG document), and for the kinds read whole within a cap a file one byte beyond it and
// a pipe that never ends; each read in a process of its own, whose peak of resident memory the kernel
// counts (VmHWM of that process alone) and whose run the test times from its start to its end:
// within memory linear in its size and the kind's time, refused where a limit is passed, and a
// file that is refused named.
#include "base/wzcappedread.h"
#include "base/wzfilegate.h"
#include "base/wzreaderkinds.h"
#include "base/wzxmllimits.h"
#include "cloud/fakecloudservice.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloudhost.h"
#include "cloud/nimbraendpoints.h"
#include "cloud/nimbraproject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/formats/wzframedecoder.h"
#include "image/wzimage.h"
#include "image/wztilecache.h"
#include "output/wzobjectexport.h"
#include "project/wzobjectelement.h"
#include "project/wzobjectproject.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/lottiebounds.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skin.h"
#include "support/addressspacelimit.h"
#include "support/exportfixture.h"
#include "support/foldercontents.h"
#include "support/hostilepictures.h"
#include "support/seedrows.h"
#include "support/testprogram.h"
#include "support/ziptesting.h"

#include <QBuffer>
#include <QDirIterator>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <csignal>

#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace ExportFixture;

namespace {

constexpr int SvgFill = 30; // the kind of colour of an SVG document's fills

// A value of /proc/self/status, in bytes.
qint64 statusBytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// From here on the peak of resident memory starts again from what is resident now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A picture of a gradient with a little grain, as a PNG or JPEG file.
QByteArray rasterPicture(QRandomGenerator &random, QSize size, bool jpeg)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), 96 + int(random.bounded(32)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, jpeg ? "JPG" : "PNG", 90);
    return bytes;
}

QByteArray svgPicture(QRandomGenerator &random)
{
    QByteArray shapes;
    for (int i = 0; i < 40; ++i)
        shapes += "<circle cx='" + QByteArray::number(random.bounded(100)) + "' cy='"
                  + QByteArray::number(random.bounded(100)) + "' r='" + QByteArray::number(5 + random.bounded(20))
                  + "' fill='#000000'/>";
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='100' height='100'>" + shapes
           + "</svg>";
}

struct ReceivedSkin
{
    qint64 pictureBytes = 0;
    qint64 picturePixels = 0; // of a raster picture
    bool svg = false;
};

// A skin whose elements all show one picture, each asking for it in its own way.
ReceivedSkin writeReceivedSkin(QRandomGenerator &random, const QString &file)
{
    ReceivedSkin received;
    received.svg = random.bounded(3) == 0;
    const SkinSPtr skin = Skin::create();
    SkinPictureStore &store = *skin->pictures();
    const QSize size(1024 + int(random.bounded(1024)), 1024 + int(random.bounded(1024)));
    const bool jpeg = random.bounded(2) == 1;
    const QString pictureName = jpeg ? QStringLiteral("picture.jpg") : QStringLiteral("picture.png");
    const QByteArray bytes = received.svg ? svgPicture(random) : rasterPicture(random, size, jpeg);
    received.pictureBytes = bytes.size();
    const std::optional<SkinPictureStore::Picture> raster =
        received.svg ? std::nullopt : store.admitRaster({bytes, QImage()});
    const QByteArray svg = received.svg ? store.admitSvg(bytes).value_or(QByteArray()) : QByteArray();
    if (raster)
        received.picturePixels = qint64(raster->image.width()) * raster->image.height();
    const int elements = 40 + int(random.bounded(120));
    QStringList coloured;
    for (int i = 0; i < elements; ++i) {
        const QString id = QStringLiteral("e%1").arg(i);
        SkinElementSPtr element;
        if (received.svg) {
            auto shown = QSharedPointer<SkinElementSvg>::create(skin);
            shown->normalData = svg;
            if (random.bounded(3) == 0)
                shown->overData = svg;
            if (random.bounded(3) == 0)
                shown->activeData = svg;
            if (random.bounded(2) == 0)
                coloured << id;
            element = shown;
        } else {
            auto shown = QSharedPointer<SkinElementButton>::create(skin);
            for (int look = 0; look < 3; ++look) {
                if (look == 0 || random.bounded(3) == 0)
                    shown->images.at(look)->setDecodedData(raster->bytes, raster->image, pictureName);
            }
            shown->imageFormat = int(random.bounded(3));
            shown->quality = 1 + int(random.bounded(100));
            element = shown;
        }
        element->setSharedThis(element);
        element->setId(id);
        element->setJsId(id);
        auto *resizable = static_cast<SkinElementResizable *>(element.data());
        resizable->setWidth(float(20 + random.bounded(1200)), true);
        resizable->setHeight(float(20 + random.bounded(1200)), true);
        skin->root()->appendChild(element);
    }
    if (!coloured.isEmpty()) {
        auto exposed = QSharedPointer<SkinExternalizedColor>::create();
        exposed->title = QStringLiteral("Fill");
        auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
        sub->color = Qt::black;
        sub->category = SvgFill;
        sub->skinElements = coloured;
        exposed->subColors.append(sub);
        skin->externalizedColors = {exposed};
    }
    // One entry of the picture that every element names, as a stranger's skin holds it.
    // Only the names of its entries are wanted: deflating every element's picture would cost minutes.
    ZipWriter written;
    written.setCompression(ZipWriter::Compression::Store);
    QByteArray xml = skin->writeXml(&written);
    const QByteArray entry = received.svg ? QByteArray("picture.svg") : pictureName.toUtf8();
    for (const ZipWriter::Entry &each : written.entries())
        xml.replace('>' + each.name + '<', '>' + entry + '<');
    ZipWriter archive;
    archive.addFile(xml, QStringLiteral("skin.xml"));
    archive.addFile(bytes, QString::fromLatin1(entry));
    if (archive.save(file) != 0)
        qWarning("the received skin was not written");
    return received;
}

// The pixels of every picture file of the output, as its header tells them.
qint64 picturePixels(const QString &folder, const QStringList &files)
{
    qint64 pixels = 0;
    for (const QString &name : files) {
        const QSize size = QImageReader(QDir(folder).filePath(name)).size();
        if (size.isValid())
            pixels += qint64(size.width()) * size.height();
    }
    return pixels;
}

// A shape of cost, made for a kind's bounds, and whether its reader must refuse it. A slow drip
// for a kind read from a file is a pipe in the file's place that nothing writes to: the reader
// must not wait for it.
struct CostShape
{
    const char *name;
    QByteArray (*make)(const WzReaderKind &kind);
    bool refused;
    bool throughPipe = false;
    // The size of a file with no bytes written (it reads as zeros and costs the disk nothing), in
    // place of make's bytes; 0 for none.
    qint64 (*sparseSize)(const WzReaderKind &kind) = nullptr;
};

// The ways a document costs, which every kind's reader must bound; a kind read whole within a cap
// bounds its bytes, however they come.
const char *const ShapeNames[] = {"deep", "wide", "a count that lies", "many small items", "a slow drip"};
const char *const ByteShapeNames[] = {"beyond its cap", "a slow drip"};

// What a test may make of a shape "up to what a document may hold": its memory, not the kind's.
constexpr qint64 MaxShapeBytes = 32 << 20;

QByteArray inRoot(const QByteArray &content)
{
    return "<r>" + content + "</r>";
}

qint64 shapeBytes(const WzReaderKind &kind)
{
    return std::min(kind.xml.maxBytes, MaxShapeBytes) - 16;
}

const QList<CostShape> &xmlShapes()
{
    static const QList<CostShape> shapes{
        {"deep",
         [](const WzReaderKind &kind) {
             const int depth = kind.xml.maxDepth;
             return inRoot(QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
         },
         true},
        {"wide", [](const WzReaderKind &kind) { return inRoot(QByteArray("<a/>").repeated(kind.xml.maxElements)); },
         true},
        // A declaration that claims another encoding and a document type of entities that
        // multiply, as a stranger's file may hold.
        {"a count that lies",
         [](const WzReaderKind &) {
             return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
                    + inRoot("&c;&c;&c;&c;&c;&c;&c;&c;");
         },
         true},
        // Small tags of many small attributes, up to the size a document may have.
        {"many small items",
         [](const WzReaderKind &kind) {
             QByteArray tag = "<a";
             for (int i = 0; i < 24; ++i)
                 tag += " b" + QByteArray::number(i) + "=\"\"";
             tag += "/>";
             return inRoot(tag.repeated(shapeBytes(kind) / tag.size()));
         },
         false},
        // Small nodes one after another up to the size a document may have: comments,
        // instructions, texts and character data, each its own node.
        {"a slow drip",
         [](const WzReaderKind &kind) {
             const QByteArray drip = "<!--c--><?p d?>t<![CDATA[x]]>";
             return inRoot(drip.repeated(shapeBytes(kind) / drip.size()));
         },
         false},
    };
    return shapes;
}

// A TIFF header whose first directory of one entry names itself as the next, without end.
QByteArray tiffOfLoopingDirectories()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    QByteArray directory(2 + 12 + 4, '\0');
    qToLittleEndian(quint16(1), directory.data());
    qToLittleEndian(quint16(256), directory.data() + 2); // the width, one short
    qToLittleEndian(quint16(3), directory.data() + 4);
    qToLittleEndian(quint32(1), directory.data() + 6);
    qToLittleEndian(quint16(16), directory.data() + 10);
    qToLittleEndian(quint32(8), directory.data() + 14);
    return tiff + directory;
}

// A JPEG file whose Exif names a chain of directories that comes back to its start.
QByteArray jpegOfLoopingExif()
{
    const QByteArray jpeg = jpegAnnouncing(QSize(16, 16));
    const QByteArray exif = "Exif" + QByteArray(2, '\0') + tiffOfLoopingDirectories();
    QByteArray segment("\xff\xe1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// A JPEG file of many small comments before its frame, up to the size a test makes.
QByteArray jpegOfManyComments()
{
    const QByteArray comment("\xff\xfe\x00\x03x", 5);
    const QByteArray jpeg = jpegAnnouncing(QSize(16, 16));
    return jpeg.left(2) + comment.repeated(MaxShapeBytes / 2 / comment.size()) + jpeg.mid(2);
}

// A PNG picture of one pixel, preceded by many small text chunks, up to the size a test makes.
QByteArray pngOfManyTexts()
{
    const QByteArray png = pngOfSize(QSize(1, 1));
    const QByteArray text = pngChunk("tEXt", QByteArray("k\0v", 3));
    const qsizetype header = pngHeader(QSize(1, 1), PngRgba).size();
    return png.left(header) + text.repeated(MaxShapeBytes / 2 / text.size()) + png.mid(header);
}

// A PNG header followed by a chunk that claims nearly 2 GB and holds a few bytes.
QByteArray pngOfLyingChunk()
{
    QByteArray claim(4, '\0');
    qToBigEndian(quint32(0x7ffffff0), claim.data());
    return pngHeader(QSize(64, 64), PngRgba) + claim + "IDAT" + QByteArray(64, 'x');
}

// A whole PNG picture of 64 x 48 pixels with a thousand compressed texts that inflate to 7.9 MB each.
QByteArray pngOfThousandTexts()
{
    return pngOfInflatingTexts(QSize(64, 48), 1000, 7900000);
}

// A TIFF picture of one row whose strip tables are of bytes, four million entries each: every
// entry costs eight bytes once a table is built.
QByteArray tiffOfByteTables()
{
    constexpr quint32 entries = 4 << 20;
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        QByteArray bytes(12, '\0');
        qToLittleEndian(tag, bytes.data());
        qToLittleEndian(type, bytes.data() + 2);
        qToLittleEndian(count, bytes.data() + 4);
        qToLittleEndian(value, bytes.data() + 8);
        return bytes;
    };
    QByteArray head("II*\0\x08\0\0\0\x04\0", 10);
    head += entry(256, 4, 1, 1) + entry(257, 4, 1, 1) + entry(273, 1, entries, 64) + entry(279, 1, entries, 64);
    head += QByteArray(4, '\0');
    return head + QByteArray(64 - head.size() + qsizetype(entries), '\0');
}

const QList<CostShape> &skinPictureShapes()
{
    static const QList<CostShape> shapes{
        {"deep", [](const WzReaderKind &) { return tiffOfLoopingDirectories(); }, false},
        {"wide", [](const WzReaderKind &) { return pngClaiming(QSize(60000, 60000)); }, true},
        {"a count that lies", [](const WzReaderKind &) { return pngOfLyingChunk(); }, false},
        {"many small items", [](const WzReaderKind &) { return pngOfManyTexts(); }, false},
        {"a slow drip", [](const WzReaderKind &) { return pngOfSize(QSize(16, 16)); }, true, true},
        {"what inflates: compressed texts", [](const WzReaderKind &) { return pngOfThousandTexts(); }, false},
        {"what inflates: typed tables", [](const WzReaderKind &) { return tiffOfByteTables(); }, false},
        // A handler of Qt makes room for a GIF file's screen and walks its frames, whatever the
        // first frame's size (which its header query tells).
        {"a GIF frame beyond its screen",
         [](const WzReaderKind &) { return gifOfFrames(QSize(1, 1), {QRect(0, 0, 60000, 60000)}); }, true},
        {"a GIF screen beyond its frame",
         [](const WzReaderKind &) { return gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)}); }, true},
        {"a GIF of many frames",
         [](const WzReaderKind &) { return gifOfFrames(QSize(4000, 4000), QRect(0, 0, 4000, 4000), 2000000); }, false},
        {"a BMP claiming rows it does not hold", [](const WzReaderKind &) { return bmpClaiming(QSize(4096, -4096)); },
         true},
        {"a WebP animation's canvas",
         [](const WzReaderKind &) { return webpOfAnimation(QSize(4000, 4000), QSize(4000, 4000), 20000); }, false},
        {"a WebP animation beyond its canvas",
         [](const WzReaderKind &) { return webpOfAnimation(QSize(16, 16), QSize(4000, 4000), 20); }, true},
        // Pictures inside a document, each of a screen far beyond the frame its header tells.
        {"an SVG of GIFs beyond their frames",
         [](const WzReaderKind &) {
             return svgOfEmbeddedPictures(30, gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)}), "image/gif");
         },
         true},
        {"an SVG of a JPEG of huge claims",
         [](const WzReaderKind &) {
             return svgOfEmbeddedPictures(1, jpegAnnouncing(QSize(60000, 60000)), "image/jpeg");
         },
         true},
    };
    return shapes;
}

const QList<CostShape> &photographShapes()
{
    static const QList<CostShape> shapes{
        {"deep", [](const WzReaderKind &) { return jpegOfLoopingExif(); }, false},
        {"wide", [](const WzReaderKind &) { return jpegAnnouncing(QSize(60000, 60000)); }, true},
        {"a count that lies", [](const WzReaderKind &) { return jpegAnnouncing(QSize(4000, 3000)); }, false},
        {"many small items", [](const WzReaderKind &) { return jpegOfManyComments(); }, false},
        {"a slow drip", [](const WzReaderKind &) { return jpegAnnouncing(QSize(16, 16)); }, true, true},
        {"what inflates: compressed texts", [](const WzReaderKind &) { return pngOfThousandTexts(); }, false},
        {"what inflates: typed tables", [](const WzReaderKind &) { return tiffOfByteTables(); }, false},
    };
    return shapes;
}

const QList<CostShape> &lottieShapes()
{
    static const QList<CostShape> shapes{
        // Arrays in arrays far deeper than a JSON parser follows.
        {"deep",
         [](const WzReaderKind &) {
             return "{\"v\":\"5.5.2\",\"w\":64,\"h\":64,\"layers\":" + QByteArray("[").repeated(100000)
                    + QByteArray("]").repeated(100000) + '}';
         },
         true},
        {"wide", [](const WzReaderKind &) { return lottieOfLayers(int(MaxLottieLayers) + 1, 1); }, true},
        {"a count that lies", [](const WzReaderKind &kind) { return lottieOfCopies(kind.json.maxItems * 100000); },
         true},
        {"many small items",
         [](const WzReaderKind &kind) {
             const int each = int(std::sqrt(double(kind.json.maxItems))) + 1;
             return lottieOfCopiesInPrecomposition(each, each);
         },
         true},
        {"a slow drip", [](const WzReaderKind &) { return redSquareLottie; }, true, true},
    };
    return shapes;
}

// A kind read whole within a cap: a file one byte beyond it, and a pipe that never ends.
const QList<CostShape> &byteShapes()
{
    static const QList<CostShape> shapes{
        {"beyond its cap", [](const WzReaderKind &) { return QByteArray(); }, true, false,
         [](const WzReaderKind &kind) { return kind.bytes.maxBytes + 1; }},
        {"a slow drip", [](const WzReaderKind &) { return QByteArray("x"); }, true, true},
    };
    return shapes;
}

// How the shapes are made for a kind: by its family, and for pictures by the kind.
const QList<CostShape> &shapesOf(const WzReaderKind &kind)
{
    static const QList<CostShape> none;
    switch (kind.family) {
    case WzReaderFamily::Bytes:
        return byteShapes();
    case WzReaderFamily::Xml:
        return xmlShapes();
    case WzReaderFamily::Json:
        return lottieShapes();
    case WzReaderFamily::Picture:
        return kind.picture.pixelsOfMemoryBudget ? photographShapes() : skinPictureShapes();
    }
    return none;
}

// The cloud browser's window, which the preview's road never opens.
class PreviewHost : public NimbraCloudHost
{
public:
    void openUrl(const QUrl &) override {}
    void bringToFront() override {}
    bool connectDialog() override { return false; }
};

// Whether the request succeeds, waited on within a time.
bool finishes(const WzAsyncProgressSPtr &handle)
{
    if (!handle)
        return false;
    if (!handle->isFinished()) {
        QSignalSpy finished(handle.data(), &WzAsyncProgress::finished);
        if (!finished.wait(60000))
            return false;
    }
    return handle->isSuccess();
}

// What the reader made of a shape: whether it read it, and what it told.
struct Reading
{
    bool read = false;
    QString message;
    // The file the message must name when the shape is refused; none for bytes that come in no file.
    QString file;
};

// Reads the file as the program reads a stranger's file of that kind; the folder is the test's.
using Driver = Reading (*)(const WzReaderKind &kind, const QString &file, const QString &folder);

Reading readerWalk(const WzReaderKind &kind, const QString &file, const QString &)
{
    const QByteArray xml = readFile(file);
    QString walkReason;
    const bool walked = walkBoundedXml(
        xml, kind.xml, [](const QXmlStreamReader &) {}, &walkReason);
    // A kind without a budget of nodes is only ever walked, never built.
    QDomDocument document;
    QString parseReason = QStringLiteral("not built");
    const bool parsed =
        kind.xml.maxNodes > 0 && parseBoundedXml(xml, kind.xml, &document, &parseReason, nullptr, nullptr);
    if (parsed)
        parseReason.clear();
    if (walked != walkReason.isEmpty() || parsed != parseReason.isEmpty())
        return {true, QStringLiteral("a reader's answer and its reason disagree")};
    return {walked || parsed, walked ? parseReason : walkReason};
}

// The packet inside a photograph, read as a project's photograph is: the photograph is named when
// it is refused, and its pixels are used.
Reading readXmpOfPhotograph(const WzReaderKind &kind, const QString &file, const QString &folder)
{
    const Reading walked = readerWalk(kind, file, folder);
    const QString photograph = QDir(folder).filePath(QStringLiteral("photograph.png"));
    writeFile(photograph, pngWithXmp(QSize(64, 48), readFile(file)));
    WzImage image;
    if (!image.load(photograph, nullptr) || QSize(image.width(), image.height()) != QSize(64, 48))
        return {true, QStringLiteral("the photograph's pixels were not read")};
    return {walked.read, image.loadWarning(), photograph};
}

// The name of the project's photograph of those bytes.
QString photographName(const QByteArray &photograph)
{
    if (photograph.startsWith("\x89PNG"))
        return QStringLiteral("img_0_0.png");
    if (photograph.startsWith(QByteArray("II*\0", 4)) || photograph.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("img_0_0.tif");
    return QStringLiteral("img_0_0.jpg");
}

// The export of a project of one photograph whose output uses the skin: what "rotavista -x" does.
Reading exportProject(const QString &folder, const QString &skinFile, const QByteArray &photograph,
                      const QString &named)
{
    const Project fixture =
        make(folder, 1, 1, QSize(64, 48),
             QStringLiteral("<htmlcss><filename>out/object.xml</filename><leveltileenabled>0</leveltileenabled>"
                            "<skinfile>%1</skinfile><html><filename>out/index.html</filename></html></htmlcss>")
                 .arg(skinFile));
    if (!photograph.isNull()) {
        QFile::remove(fixture.path(QStringLiteral("img_0_0.jpg")));
        // Under the name of the format its bytes are, as a project names its photographs.
        const QString name = photographName(photograph);
        fixture.project->imageAt(0)->setFileName(name);
        const QString file = fixture.path(name);
        if (photograph.isEmpty())
            mkfifo(QFile::encodeName(file).constData(), 0600);
        else
            writeFile(file, photograph);
    }
    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    return {result == 0 && job.errors().isEmpty() && job.warnings().isEmpty(),
            (job.errors() + job.warnings()).join(u'\n'), named};
}

Reading readSkin(const WzReaderKind &, const QString &file, const QString &folder)
{
    if (!QFileInfo(file).isFile())
        return exportProject(folder, file, {}, file);
    const QString skinFile = QDir(folder).filePath(QStringLiteral("received.wzsk"));
    ZipWriter archive;
    archive.addFile(readFile(file), QStringLiteral("skin.xml"));
    archive.save(skinFile);
    return exportProject(folder, skinFile, {}, skinFile);
}

Reading readSkinPicture(const WzReaderKind &, const QString &file, const QString &folder)
{
    if (!QFileInfo(file).isFile())
        return exportProject(folder, file, {}, file);
    const QString skinFile = QDir(folder).filePath(QStringLiteral("received.wzsk"));
    const QByteArray bytes = readFile(file);
    // A document is shown by an SVG element, any other picture by an image element.
    const bool svg = bytes.startsWith("<svg");
    const QString entry = svg ? QStringLiteral("received.svg") : QFileInfo(file).fileName();
    writeSkinWithPicture(skinFile, svg ? "svg" : "image", entry, bytes);
    return exportProject(folder, skinFile, {}, entry);
}

// A hotspot's picture a received project names: drawn on the view, and in the hotspot's tool tip;
// where it is not, the default marker is, and the panel and the export tell why.
Reading readHotspotPicture(const WzReaderKind &, const QString &file, const QString &folder)
{
    const Project fixture = make(folder, 1, 1, QSize(64, 48), QStringLiteral("<htmlcss/>"));
    const QString picture = fixture.path(QStringLiteral("marker.img"));
    if (QFileInfo(file).isFile())
        writeFile(picture, readFile(file));
    else
        mkfifo(QFile::encodeName(picture).constData(), 0600);
    WzObjectElementPointHotspot hotspot;
    hotspot.customImage = QStringLiteral("$d/marker.img");
    hotspot.linkType = 2;
    hotspot.url = QStringLiteral("marker.img");
    hotspot.loadCustomImage(fixture.project);
    const QImage toolTip = hotspot.toolTipImage(fixture.project.data());
    if (hotspot.customImageCache.isNull() != toolTip.isNull())
        return {true, QStringLiteral("the view and the tool tip disagree")};
    const QString refusal =
        hotspotPictureRefusal(*fixture.project, fixture.project->expandFilename(hotspot.customImage, true));
    if (!refusal.isEmpty() && !refusal.contains(QLatin1String("\"marker.img\"")))
        return {true, QStringLiteral("the refusal does not name the file: ") + refusal};
    return {!toolTip.isNull(), refusal, {}};
}

// The preview the cloud service sends of a project, fetched from a fake service on this machine as
// the cloud browser fetches it and shown. The preview comes in no file; a pipe in the test's file
// is a preview that never comes, which the service answers as missing.
Reading readCloudPreview(const WzReaderKind &, const QString &file, const QString &)
{
    FakeCloudService service;
    service.expectedClientId = NimbraAuth::clientId();
    service.writeSettings();
    service.cloudAccessTokens.insert(QStringLiteral("cloud-access-fixed"));
    PreviewHost host;
    NimbraAuth auth(&host, NimbraEndpoints::fromSettings());
    if (auth.endpoints().apiBase.host() != QLatin1String("127.0.0.1"))
        return {true, QStringLiteral("the cloud client is not pointed at the fake service")};
    auth.setAccessToken(QStringLiteral("cloud-access-fixed"), true);
    NimbraApi api(&auth);
    if (!finishes(api.requestAccountList()))
        return {true, QStringLiteral("no accounts")};
    api.setCurrentAccount(api.accounts().first());
    const QString project = service.addProject(QStringLiteral("acc1"), QStringLiteral("Received"));
    const bool sent = QFileInfo(file).isFile();
    if (sent)
        service.previews.insert(project, readFile(file));
    if (!finishes(api.requestProjectList()))
        return {true, QStringLiteral("no projects")};
    const bool fetched = finishes(api.requestPreview(project));
    const NimbraProjectSPtr shown = api.projects().value(project);
    QString refusal;
    const bool read = fetched && shown && !shown->previewImage(&refusal).isNull();
    // A preview never sent is no refusal: the browser shows its placeholder, as for any project
    // without one, and must only not wait for it.
    if (!sent && !read && refusal.isEmpty())
        refusal = QStringLiteral("no preview was sent");
    return {read, refusal, {}};
}

Reading readPhotograph(const WzReaderKind &, const QString &file, const QString &folder)
{
    const QByteArray photograph = QFileInfo(file).isFile() ? readFile(file) : QByteArray("");
    return exportProject(folder, QString(), photograph, QDir(folder).filePath(photographName(photograph)));
}

// A frame of a camera's live view, as the capture dock hands it on: decoded beside the window or
// dropped, with why. Frames come in no file; a pipe in the test's file is no frame at all.
Reading readLiveViewFrame(const WzReaderKind &, const QString &file, const QString &)
{
    WzGatedFile opened = WzFileGate::unconfined().openFile(file);
    const std::unique_ptr<QFile> device = opened.takeDevice();
    if (!device)
        return {false, opened.reason(), {}};
    WzFrameDecoder decoder;
    Reading reading;
    QEventLoop loop;
    QObject::connect(&decoder, &WzFrameDecoder::frameDecoded, &loop, [&](const WzImageSPtr &) {
        reading.read = true;
        loop.quit();
    });
    QObject::connect(&decoder, &WzFrameDecoder::frameDropped, &loop, [&](const QString &reason) {
        reading.message = reason;
        loop.quit();
    });
    decoder.decode(device->readAll());
    loop.exec();
    return reading;
}

Reading readProject(const WzReaderKind &, const QString &file, const QString &)
{
    WzObjectProject project;
    const WzProgressSPtr progress(new WzProgress);
    const bool read = project.load(file, progress) == 0;
    return {read, progress->lastError(), file};
}

Reading readLottie(const WzReaderKind &, const QString &file, const QString &)
{
    WzGatedFile opened = WzFileGate::unconfined().openFile(file);
    const WzCappedRead read = readLottieFile(opened);
    return {read.isRead(), read.refusal, file};
}

// A kind read whole: through the one reader of files within a cap, with the kind's (the readers of
// replies keep the same cap as the bytes arrive, base/wzreplycap.h).
Reading readWithinCap(const WzReaderKind &kind, const QString &file, const QString &)
{
    WzGatedFile opened = WzFileGate::unconfined().openFile(file);
    const WzCappedRead read = readCapped(opened, kind.bytes);
    return {read.isRead(), read.refusal, file};
}

// The program's reader of each kind of the readers' table; each tells why it refuses.
struct KindDriver
{
    const char *kind;
    Driver read;
};

const KindDriver KindDrivers[] = {
    {"a reply from outside", readerWalk},
    {"the XMP packet of a photograph", readXmpOfPhotograph},
    {"logic on the clipboard", readerWalk},
    {"an output template", readerWalk},
    {"a skin", readSkin},
    {"a project", readProject},
    {"a skin's picture", readSkinPicture},
    {"a hotspot's picture", readHotspotPicture},
    {"the preview of a cloud project", readCloudPreview},
    {"a photograph", readPhotograph},
    {"a frame of a camera's live view", readLiveViewFrame},
    {"a Lottie animation", readLottie},
};

const KindDriver *driverOf(const WzReaderKind &kind)
{
    static const KindDriver withinCap{"", readWithinCap};
    if (kind.family == WzReaderFamily::Bytes)
        return &withinCap;
    for (const KindDriver &driver : KindDrivers) {
        if (std::string_view(driver.kind) == kind.name)
            return &driver;
    }
    return nullptr;
}

// The memory a reader may take for the bytes: linear in their size, and for a photograph what the
// image memory budget lets it decode (a thumbnail of what its header announces, say).
qint64 allowedPeak(const WzReaderKind &kind, qint64 bytes)
{
    const qint64 pixels =
        kind.picture.pixelsOfMemoryBudget ? (qint64(WzTileCache::instance().memoryHint()) << 20) / 2 : 0;
    return 16 * bytes + pixels + (256 << 20);
}

// The time a reader of the kind may take, by its own bound, and what a process of the test takes
// beyond its reading (its start, an export around the reading) at most.
qint64 allowedMilliseconds(const WzReaderKind &kind)
{
    constexpr qint64 processMs = 60000;
    constexpr qint64 unboundedKindMs = 20000;
    switch (kind.family) {
    case WzReaderFamily::Xml:
        return kind.xml.maxMilliseconds + processMs;
    case WzReaderFamily::Picture:
        return kind.picture.job.maxMilliseconds + processMs;
    case WzReaderFamily::Json:
    case WzReaderFamily::Bytes:
        return unboundedKindMs + processMs;
    }
    return processMs;
}

// A process of this test that reads one shape, and the file it tells what it made of it in.
constexpr const char *ReadShapeFlag = "--read-shape";
const QString ReadingFile = QStringLiteral("reading.txt");

// The kernel's figures of a child process: how it ended, how long it ran from its start to its end,
// and (from the reading file) its peak of resident memory since it started its program. The peak of
// wait4 is not taken: a child begins in a copy of this process, whose peak it keeps.
struct ChildRun
{
    bool exited = false;
    int exitCode = -1;
    qint64 milliseconds = 0;
};

// Runs this test's program with the arguments, killed once it runs longer than mostMs.
ChildRun runChild(const QStringList &arguments, qint64 mostMs)
{
    QList<QByteArray> encoded{QFile::encodeName(QCoreApplication::applicationFilePath())};
    for (const QString &argument : TestProgram::argumentsForItself(arguments))
        encoded << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawn(&child, argv.front(), nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    // Waits on the child's end as the kernel tells it, until its time is up: then it is killed.
    const int ending = int(::syscall(SYS_pidfd_open, child, 0));
    if (ending >= 0) {
        pollfd end{ending, POLLIN, 0};
        int ready = 0;
        do
            ready = ::poll(&end, 1, int(std::max<qint64>(0, mostMs - timer.elapsed())));
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
            ::kill(child, SIGKILL);
        ::close(ending);
    } else {
        // Its end cannot be waited on within a time: no run rather than one without a bound.
        ::kill(child, SIGKILL);
    }
    int status = 0;
    pid_t ended = 0;
    do
        ended = waitpid(child, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended != child)
        return {};
    return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, timer.elapsed()};
}

// What a child told of its reading: its peak of resident memory as the kernel counted it (VmHWM),
// and what it made of the shape ("read" or "refused", the file to be named, the message).
struct Told
{
    qint64 peakBytes = 0;
    Reading reading;
};

// The peak of this process's resident memory since its program started.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

bool tell(const QString &folder, const Reading &reading)
{
    QFile told(QDir(folder).filePath(ReadingFile));
    if (!told.open(QIODevice::WriteOnly))
        return false;
    const QString text = QString::number(peakResidentBytes()) + u'\n' + QLatin1String(reading.read ? "read" : "refused")
                         + u'\n' + reading.file + u'\n' + reading.message;
    return told.write(text.toUtf8()) > 0;
}

// What the child told; none when it told nothing.
std::optional<Told> toldReading(const QString &folder)
{
    QFile told(QDir(folder).filePath(ReadingFile));
    if (!told.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(told.readAll()).split(u'\n');
    if (lines.size() < 4)
        return std::nullopt;
    return Told{lines.at(0).toLongLong(),
                Reading{lines.at(1) == QLatin1String("read"), lines.mid(3).join(u'\n'), lines.at(2)}};
}

// What a process costs before it reads anything: its start and the tables every reading sets up.
std::optional<qint64> baselinePeak()
{
    static const std::optional<qint64> peak = []() -> std::optional<qint64> {
        QTemporaryDir dir;
        const ChildRun run =
            runChild({QLatin1String(ReadShapeFlag), QStringLiteral("-1"), QStringLiteral("-1"), dir.path()}, 120000);
        const std::optional<Told> told = toldReading(dir.path());
        if (!run.exited || run.exitCode != 0 || !told)
            return std::nullopt;
        return told->peakBytes;
    }();
    return peak;
}

// The program's reader of the kind fed the shape, in a process of its own: what it made of it goes
// into the folder's reading file ("read" or "refused", the file to be named, the message).
int readShapeInChild(int kind, int shape, const QString &folder)
{
    QStringList warnings;
    setUpProjectTables(&warnings);
    fillSkinVocabulary();
    if (kind < 0)
        return tell(folder, {}) ? 0 : 2;
    const WzReaderKind &named = ReaderKinds[kind];
    const QString file = QDir(folder).filePath(named.family == WzReaderFamily::Json ? QStringLiteral("received.json")
                                                                                    : QStringLiteral("received.png"));
    // A reader that makes room for what the bytes claim fails here, where the machine has room
    // (beyond what the threads' stacks and allocators map without using it).
    const AddressSpaceLimit room(allowedPeak(named, QFileInfo(file).size()) + (qint64(4) << 30));
    return tell(folder, driverOf(named)->read(named, file, folder)) ? 0 : 2;
}

// The calls of the program's sources that decode a stranger's picture within bounds, whose bounds
// are none of the table's or another road's: each as "file: call".
QStringList roadsWithoutAnEntry(const QHash<QString, QString> &boundsOf)
{
    const QRegularExpression road(QStringLiteral("(?:decodeBoundedQImage|WzBoundedPicture::decode)\\(([^;]*)\\);"));
    const QString source = QStringLiteral(RTV_SOURCE_DIR "/src/");
    QStringList without;
    QHash<QString, QString> roadOf;
    QDirIterator sources(source, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        if (path.endsWith(QLatin1String("/wzboundedpicture.cpp")))
            continue;
        const QString text = QString::fromUtf8(readFile(path));
        for (const QRegularExpressionMatch &call : road.globalMatch(text)) {
            const QString arguments = call.captured(1);
            const QString where = path.mid(source.size()) + QStringLiteral(": ") + call.captured(0);
            const auto named = std::find_if(boundsOf.cbegin(), boundsOf.cend(), [&arguments](const QString &bounds) {
                return arguments.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(bounds)));
            });
            if (named == boundsOf.cend())
                without << where;
            else if (roadOf.contains(*named))
                without << where + QStringLiteral(" (the entry of ") + roadOf.value(*named) + u')';
            else
                roadOf.insert(*named, where);
        }
    }
    return without;
}

// The rows of every kind of the table and every shape.
void addKindShapeRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("shape");
    for (int kind = 0; kind < int(std::size(ReaderKinds)); ++kind) {
        for (int shape = 0; shape < shapesOf(ReaderKinds[kind]).size(); ++shape)
            QTest::addRow("%s, %s", ReaderKinds[kind].name, shapesOf(ReaderKinds[kind]).at(shape).name)
                << kind << shape;
    }
}

} // namespace

class TestReceivedPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void multipliedPicture_data();
    void multipliedPicture();
    void everyKindIsBoundedEveryWay();
    void everyKindsBoundsAreAReadersOwn();
    void shapesOfCostStayWithinTheKindsBounds_data();
    void shapesOfCostStayWithinTheKindsBounds();
};

void TestReceivedPictures::initTestCase()
{
    QStringList warnings;
    setUpProjectTables(&warnings);
    fillSkinVocabulary();
}

void TestReceivedPictures::multipliedPicture_data()
{
    addSeedRows({1, 2, 3, 5, 8, 13}, "RTV_RECEIVED_SEEDS");
}

void TestReceivedPictures::multipliedPicture()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString skinFile = dir.filePath(QStringLiteral("received.wzsk"));
    const ReceivedSkin received = writeReceivedSkin(random, skinFile);
    const qint64 receivedBytes = QFileInfo(skinFile).size();
    QVERIFY(receivedBytes > 0);

    const Project fixture =
        make(dir.path(), 1, 1, QSize(64, 48),
             QStringLiteral("<htmlcss><filename>out/object.xml</filename><leveltileenabled>0</leveltileenabled>"
                            "<imagepath>photos</imagepath><skinfile>$d/received.wzsk</skinfile><html><filename>out/"
                            "index.html</filename></html>"
                            "</htmlcss>"));
    const bool svgToPng = random.bounded(2) == 1;
    fixture.output()->setSkinSvgToPng(svgToPng);
    fixture.output()->setSkinColorsConfiguration({{QStringLiteral("Fill"), QColor(200, 40, 0).rgba()}});
    const qint64 residentBefore = statusBytes("VmRSS:");
    resetPeakMemory();
    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    const qint64 peak = statusBytes("VmHWM:") - residentBefore;
    QVERIFY2(result == 0, qPrintable(job.errors().join(u'\n')));

    const QString out = fixture.path(QStringLiteral("out"));
    const QStringList files = filesUnder(out);
    qint64 outputBytes = 0;
    QStringList pictures;
    for (const QString &name : files) {
        const qint64 size = QFileInfo(QDir(out).filePath(name)).size();
        outputBytes += size;
        if (!name.startsWith(QLatin1String("images/")))
            continue;
        QVERIFY2(size > 0, qPrintable(QStringLiteral("seed %1: %2 is empty").arg(seed).arg(name)));
        pictures << name;
    }
    const QString script = QString::fromUtf8(readFile(QDir(out).filePath(QStringLiteral("skin.js"))));
    QVERIFY2(!script.contains(QRegularExpression(QStringLiteral("data:[a-z/+]*;base64,'"))),
             qPrintable(QStringLiteral("seed %1: an empty picture is embedded").arg(seed)));
    for (const QString &name : std::as_const(pictures))
        QVERIFY2(script.contains(QLatin1Char('\'') + name + QLatin1Char('\'')),
                 qPrintable(QStringLiteral("seed %1: %2 is named by nothing").arg(seed).arg(name)));

    // What the export made of the picture: its first encoding, and more within the budget.
    const qint64 made = picturePixels(out, pictures);
    const qint64 allowed = received.picturePixels + MaxSkinDocumentPixels;
    const QString measured = QStringLiteral("seed %1 (%2): %3 pictures of %4 pixels in all, %5 bytes written and a "
                                            "peak of %6 bytes from a skin of %7 bytes")
                                 .arg(seed)
                                 .arg(QLatin1String(received.svg ? "SVG" : "raster"))
                                 .arg(pictures.size())
                                 .arg(made)
                                 .arg(outputBytes)
                                 .arg(peak)
                                 .arg(receivedBytes);
    QVERIFY2(made <= allowed, qPrintable(measured));
    // Bounds linear in the received file's size: what it holds, and at most a few bytes for each
    // pixel the budget lets the export make, on disk and in memory.
    QVERIFY2(outputBytes <= 2 * receivedBytes + 5 * allowed + (4 << 20), qPrintable(measured));
    QVERIFY2(peak <= 4 * receivedBytes + 10 * allowed + (256 << 20), qPrintable(measured));
    qInfo().noquote() << measured;
}

// A kind added to the readers' table is fed every shape of its family through the program's reader
// of that kind; it must bound each way a document costs.
void TestReceivedPictures::everyKindIsBoundedEveryWay()
{
    QSet<QByteArray> names;
    for (const WzReaderKind &kind : ReaderKinds) {
        QVERIFY2(!names.contains(kind.name), kind.name);
        names.insert(kind.name);
        QVERIFY2(driverOf(kind),
                 qPrintable(QStringLiteral("%1 has no reader in this test").arg(QLatin1String(kind.name))));
        QStringList shapes;
        for (const CostShape &shape : shapesOf(kind))
            shapes << QLatin1String(shape.name);
        using Names = std::span<const char *const>;
        const Names required = kind.family == WzReaderFamily::Bytes ? Names(ByteShapeNames) : Names(ShapeNames);
        for (const char *name : required)
            QVERIFY2(shapes.contains(QLatin1String(name)),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind.name), QLatin1String(name))));
        switch (kind.family) {
        case WzReaderFamily::Xml: {
            const WzXmlLimits &limits = kind.xml;
            QVERIFY2(limits.maxBytes > 0 && limits.maxDepth > 0 && limits.maxElements > 0 && limits.maxRunBytes > 0
                         && limits.maxTagBytes > 0 && limits.maxMilliseconds > 0,
                     kind.name);
            break;
        }
        case WzReaderFamily::Picture:
            QVERIFY2(kind.picture.maxPixels > 0 || kind.picture.pixelsOfMemoryBudget, kind.name);
            // A decode spends within one budget of memory and time.
            QVERIFY2(kind.picture.job.maxBytes > 0 && kind.picture.job.maxMilliseconds > 0, kind.name);
            break;
        case WzReaderFamily::Json:
            QVERIFY2(kind.json.maxBytes > 0 && kind.json.maxItems > 0, kind.name);
            break;
        case WzReaderFamily::Bytes:
            QVERIFY2(kind.bytes.maxBytes > 0, kind.name);
            break;
        }
    }
}

// The table is the readers' own, not a list kept for this test: the bounds of each of its kinds are
// taken by a reader in the program's sources, outside the headers that hold the table.
void TestReceivedPictures::everyKindsBoundsAreAReadersOwn()
{
    const QString base = QStringLiteral(RTV_SOURCE_DIR "/src/base/");
    const QString table = QString::fromUtf8(readFile(base + QStringLiteral("wzreaderkinds.h")));
    const QRegularExpression entry(QStringLiteral("\\{\"([^\"]+)\", WzReaderFamily::\\w+,(?: \\{\\},)* (\\w+)\\}"));
    QHash<QString, QString> boundsOf;
    for (const QRegularExpressionMatch &match : entry.globalMatch(table))
        boundsOf.insert(match.captured(1), match.captured(2));
    QCOMPARE(boundsOf.size(), qsizetype(std::size(ReaderKinds)));
    QSet<QString> used;
    QDirIterator sources(QStringLiteral(RTV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        if (path == base + QStringLiteral("wzreaderkinds.h") || path == base + QStringLiteral("wzxmllimits.h"))
            continue;
        const QString text = QString::fromUtf8(readFile(path));
        for (const QString &bounds : std::as_const(boundsOf)) {
            if (text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(bounds))))
                used.insert(bounds);
        }
    }
    // And every road that decodes a stranger's picture takes bounds of the table: a road of its
    // own has an entry of its own, so that it is fed every shape.
    QVERIFY2(roadsWithoutAnEntry(boundsOf).isEmpty(), qPrintable(roadsWithoutAnEntry(boundsOf).join(u'\n')));
    for (const WzReaderKind &kind : ReaderKinds) {
        const QString bounds = boundsOf.value(QLatin1String(kind.name));
        QVERIFY2(used.contains(bounds),
                 qPrintable(QStringLiteral("%1 (%2) is read by no reader").arg(QLatin1String(kind.name), bounds)));
    }
}

void TestReceivedPictures::shapesOfCostStayWithinTheKindsBounds_data()
{
    addKindShapeRows();
}

// Each shape is read by the program's reader of the kind, in a process of its own: the memory the
// kernel saw it take stays linear in the shape's size and the time within the kind's, a shape beyond
// a bound is refused with the reason, and the file is named.
void TestReceivedPictures::shapesOfCostStayWithinTheKindsBounds()
{
    QFETCH(int, kind);
    QFETCH(int, shape);
    const WzReaderKind &named = ReaderKinds[kind];
    const CostShape &cost = shapesOf(named).at(shape);
    const QByteArray bytes = cost.make(named);
    const qint64 size = cost.sparseSize ? cost.sparseSize(named) : bytes.size();
    const QString label = QStringLiteral("%1 of %2 bytes").arg(QLatin1String(cost.name)).arg(size);

    QTemporaryDir dir;
    const QString file = dir.filePath(named.family == WzReaderFamily::Json ? QStringLiteral("received.json")
                                                                           : QStringLiteral("received.png"));
    if (cost.throughPipe) {
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (cost.sparseSize) {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
    } else {
        writeFile(file, bytes);
    }

    const std::optional<qint64> baseline = baselinePeak();
    QVERIFY2(baseline, "the reading process does not start");
    const ChildRun run =
        runChild({QLatin1String(ReadShapeFlag), QString::number(kind), QString::number(shape), dir.path()},
                 2 * allowedMilliseconds(named));
    const std::optional<Told> child = toldReading(dir.path());
    const Reading *reading = child ? &child->reading : nullptr;
    const qint64 peak = child ? child->peakBytes - *baseline : 0;
    const QString told = label + QStringLiteral(": a peak of %1 bytes, %2 ms: ").arg(peak).arg(run.milliseconds)
                         + (reading ? reading->message : QStringLiteral("nothing told"));
    qInfo().noquote() << told;
    QVERIFY2(run.exited && run.exitCode == 0 && reading, qPrintable(told));
    QVERIFY2(peak <= allowedPeak(named, bytes.size()), qPrintable(told));
    QVERIFY2(run.milliseconds <= allowedMilliseconds(named), qPrintable(told));
    if (cost.refused)
        QVERIFY2(!reading->read && !reading->message.isEmpty(), qPrintable(told + QLatin1String(": read")));
    if (!reading->read && !reading->file.isEmpty())
        QVERIFY2(reading->message.contains(QDir::toNativeSeparators(reading->file)), qPrintable(told));
}

int main(int argc, char *argv[])
{
#ifdef QT_WIDGETS_LIB
    QApplication application(argc, argv);
#else
    QGuiApplication application(argc, argv);
#endif
    if (argc == 5 && qstrcmp(argv[1], ReadShapeFlag) == 0)
        return readShapeInChild(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                                QString::fromLocal8Bit(argv[4]));
    TestReceivedPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receivedpictures.moc"
