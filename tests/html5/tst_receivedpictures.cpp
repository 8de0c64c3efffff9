// Received skins that multiply one picture through every setting of an element that changes how it
// is encoded (format, quality, size, look, exposed colour, conversion of SVG to PNG), exported as a
// user exports them: what the export makes of the picture stays within the document's budget, the
// output and the memory the export takes within a bound linear in the received file's size, and no
// picture of the output is empty. Seeds given in RTV_RECEIVED_SEEDS (comma separated) run too.
// And every kind of XML a stranger sends that the bounded readers know by name (their own table),
// fed each shape of cost: deep, wide, a declaration that lies, many small items, a slow drip of
// small nodes; read within memory linear in its size, refused where a limit is passed, and a
// photograph whose packet is refused named.
#include "base/wzxmllimits.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/wzimage.h"
#include "output/wzobjectexport.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skin.h"
#include "support/exportfixture.h"
#include "support/foldercontents.h"
#include "support/hostilepictures.h"
#include "support/seedrows.h"
#include "support/ziptesting.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <string_view>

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
    ZipWriter written;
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

// A shape of cost, made for a kind's limits, and whether every reader must refuse it.
struct CostShape
{
    const char *name;
    QByteArray (*make)(const WzXmlLimits &limits);
    bool refused;
};

QByteArray inRoot(const QByteArray &content)
{
    return "<r>" + content + "</r>";
}

const QList<CostShape> &costShapes()
{
    static const QList<CostShape> shapes{
        {"deep",
         [](const WzXmlLimits &limits) {
             return inRoot(QByteArray("<a>").repeated(limits.maxDepth) + QByteArray("</a>").repeated(limits.maxDepth));
         },
         true},
        {"wide", [](const WzXmlLimits &limits) { return inRoot(QByteArray("<a/>").repeated(limits.maxElements)); },
         true},
        // A declaration that claims another encoding and a document type of entities that
        // multiply, as a stranger's file may hold.
        {"a declaration that lies",
         [](const WzXmlLimits &) {
             return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
                    + inRoot("&c;&c;&c;&c;&c;&c;&c;&c;");
         },
         true},
        // Small tags of many small attributes, up to the size a document may have.
        {"many small items",
         [](const WzXmlLimits &limits) {
             QByteArray tag = "<a";
             for (int i = 0; i < 24; ++i)
                 tag += " b" + QByteArray::number(i) + "=\"\"";
             tag += "/>";
             return inRoot(tag.repeated((limits.maxBytes - 16) / tag.size()));
         },
         false},
        // Small nodes one after another up to the size a document may have: comments,
        // instructions, texts and character data, each its own node.
        {"a slow drip",
         [](const WzXmlLimits &limits) {
             const QByteArray drip = "<!--c--><?p d?>t<![CDATA[x]]>";
             return inRoot(drip.repeated((limits.maxBytes - 16) / drip.size()));
         },
         false},
    };
    return shapes;
}

// The rows of every named kind of XML and every shape.
void addKindShapeRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("shape");
    for (int kind = 0; kind < int(std::size(XmlKinds)); ++kind) {
        for (int shape = 0; shape < costShapes().size(); ++shape)
            QTest::addRow("%s, %s", XmlKinds[kind].name, costShapes().at(shape).name) << kind << shape;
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
    void everyNamedKindIsBoundedEveryWay();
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

// A kind added to the readers' table is fed every shape below as it stands; it must bound each
// way a document costs: its size, depth, count, runs and tags, and the time it takes.
void TestReceivedPictures::everyNamedKindIsBoundedEveryWay()
{
    QSet<QByteArray> names;
    for (const WzXmlKind &kind : XmlKinds) {
        const WzXmlLimits &limits = kind.limits;
        QVERIFY2(!names.contains(kind.name), kind.name);
        names.insert(kind.name);
        QVERIFY2(limits.maxBytes > 0 && limits.maxDepth > 0 && limits.maxElements > 0 && limits.maxRunBytes > 0
                     && limits.maxTagBytes > 0 && limits.maxMilliseconds > 0,
                 kind.name);
    }
}

void TestReceivedPictures::shapesOfCostStayWithinTheKindsBounds_data()
{
    addKindShapeRows();
}

// Each shape is walked and, where it is within the limits, built as a document: the memory either
// takes stays linear in the document's size, a shape beyond a limit is refused with the reason,
// and an XMP packet refused inside a photograph names the photograph, whose pixels are kept.
void TestReceivedPictures::shapesOfCostStayWithinTheKindsBounds()
{
    QFETCH(int, kind);
    QFETCH(int, shape);
    const WzXmlKind &named = XmlKinds[kind];
    const CostShape &cost = costShapes().at(shape);
    const QByteArray xml = cost.make(named.limits);
    const QString label = QStringLiteral("%1 of %2 bytes").arg(QLatin1String(cost.name)).arg(xml.size());

    const qint64 residentBefore = statusBytes("VmRSS:");
    resetPeakMemory();
    QString walkReason;
    const bool walked = walkBoundedXml(
        xml, named.limits, [](const QXmlStreamReader &) {}, &walkReason);
    // A kind without a budget of nodes is only ever walked, never built.
    QDomDocument document;
    QString parseReason = QStringLiteral("not built");
    const bool parsed =
        named.limits.maxNodes > 0 && parseBoundedXml(xml, named.limits, &document, &parseReason, nullptr, nullptr);
    if (parsed)
        parseReason.clear();
    const qint64 peak = statusBytes("VmHWM:") - residentBefore;
    QVERIFY2(peak <= 16 * xml.size() + (64 << 20), qPrintable(label + QStringLiteral(": a peak of %1").arg(peak)));
    QCOMPARE(walked, walkReason.isEmpty());
    QCOMPARE(parsed, parseReason.isEmpty());
    if (cost.refused)
        QVERIFY2(!walked && !parsed, qPrintable(label + QLatin1String(": read")));
    // The kind that comes inside a file: the file is named when it is refused.
    if (std::string_view(named.name) != "the XMP packet of a photograph")
        return;
    QTemporaryDir dir;
    const QString photograph = dir.filePath(QStringLiteral("photograph.png"));
    QFile file(photograph);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngWithXmp(QSize(64, 48), xml));
    file.close();
    WzImage image;
    QVERIFY(image.load(photograph, nullptr));
    QCOMPARE(QSize(image.width(), image.height()), QSize(64, 48));
    if (!walked)
        QVERIFY2(image.loadWarning().contains(QDir::toNativeSeparators(photograph)), qPrintable(image.loadWarning()));
}

QTEST_MAIN(TestReceivedPictures)
#include "tst_receivedpictures.moc"
