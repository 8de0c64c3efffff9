/*
 * Exercises hotspot and mask elements against the XML nodes they are read from and written to, and
 * against picture files beside a saved project. HotspotNode supplies a small document with one
 * hotspot; a test fills it by writeConfig() or from given text, and readConfig() turns it back
 * into an element. Other tests cover copying, assignment and lookups in memory alone. The picture
 * tests save the project first, since relative names and $d are resolved against its folder. The
 * last one also measures the memory used while pictures of unusual make are decoded.
 */
#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"
#include "support/hostilepictures.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A hotspot node holding the given children, in a document of its own.
struct HotspotNode
{
    // The children are pasted in as raw XML, so they must be well formed. Without any, the hotspot
    // element is empty, ready to be written to.
    explicit HotspotNode(const QString &children = QString())
    {
        document.setContent(QStringLiteral("<hotspots><hotspot>%1</hotspot></hotspots>").arg(children));
        node = std::make_unique<RtvConfigObjectHotspotItem>(document.documentElement().firstChild());
    }
    // A missing element and an empty one both give an empty text; has() tells them apart.
    QString child(const QString &tag) const { return node->node().firstChildElement(tag).text(); }
    bool has(const QString &tag) const { return !node->node().firstChildElement(tag).isNull(); }

    // Declared before the node that refers to its content, so it is destroyed after it.
    QDomDocument document;
    std::unique_ptr<RtvConfigObjectHotspotItem> node;
};

// The children of a written hotspot node, to read them back through a node of their own.
QString xmlOfChildren(const HotspotNode &node)
{
    QString text;
    QTextStream stream(&text);
    // Saved with an indent of -1, which adds no line breaks or blanks, so the text holds only what
    // was written.
    for (QDomNode child = node.node->node().firstChild(); !child.isNull(); child = child.nextSibling())
        child.save(stream, -1);
    return text;
}

} // namespace

// Hotspots and mask polygons: reading, writing, copying and what the tooltip shows.
class TestObjectElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void linkTypes_data();
    void linkTypes();
    void freshHotspotsWrite_data();
    void freshHotspotsWrite();
    void pointHotspotRoundTrip();
    void polyHotspotRoundTrip();
    void maskRoundTrip();
    void copiesAreIndependent();
    void assignKeepsOrReplacesCustomValues();
    void lookups();
    void toolTip_data();
    void toolTip();
    void customImage();
    void customImageOfStranger_data();
    void customImageOfStranger();

private:
    QStringList m_warnings;
};

// A known stored keyword wins. Otherwise the link type is derived: 1 with a url that is not empty,
// 3 without one. The sub type comes from its own keyword first and then from the skin.
void TestObjectElements::linkTypes_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("linkSubType");
    QTest::newRow("url without link type") << "<url>https://x</url>" << 1 << 0;
    QTest::newRow("no url, no link type") << "" << 3 << 0;
    QTest::newRow("empty url") << "<url></url>" << 3 << 0;
    QTest::newRow("stored link type") << "<linktype>pdf</linktype><url>a.pdf</url>" << 5 << 0;
    // Keywords are matched by case: the written form is url, so URL is unknown and, with no url
    // element, the type becomes 3.
    QTest::newRow("unknown keyword derives") << "<linktype>URL</linktype>" << 3 << 0;
    // The skin sets only the sub type. The link type stays 3 in these rows because they have
    // neither a link type nor a url.
    QTest::newRow("youtube skin") << "<skinid>ht_video_youtube</skinid>" << 3 << 4;
    QTest::newRow("vimeo skin") << "<skinid>ht_video_vimeo</skinid>" << 3 << 3;
    QTest::newRow("video file skin") << "<skinid>ht_video_file</skinid>" << 3 << 1;
    QTest::newRow("video url skin") << "<skinid>ht_video_url</skinid>" << 3 << 2;
    // A video link whose skin is none of the known ones falls back to sub type 1, the same as for
    // the video file skin.
    QTest::newRow("video with other skin") << "<linktype>video</linktype><skinid>mine</skinid>" << 4 << 1;
    // The skin alone would give 3, as in the vimeo row; the stored videourl gives 2.
    QTest::newRow("stored sub type wins")
        << "<linksubtype>videourl</linksubtype><skinid>ht_video_vimeo</skinid>" << 3 << 2;
}

void TestObjectElements::linkTypes()
{
    QFETCH(QString, children);
    QFETCH(int, linkType);
    QFETCH(int, linkSubType);
    // The type element makes the node a point hotspot, matching the class that reads it below.
    const HotspotNode node(children + QStringLiteral("<type>point</type>"));
    WzObjectElementPointHotspot hotspot;
    hotspot.readConfig(node.node.get());
    QCOMPARE(hotspot.linkType, linkType);
    QCOMPARE(hotspot.linkSubType, linkSubType);
}

void TestObjectElements::freshHotspotsWrite_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("point") << 1;
    QTest::newRow("polygon") << 2;
}

void TestObjectElements::freshHotspotsWrite()
{
    QFETCH(int, kind);
    const HotspotNode node;
    QSharedPointer<WzObjectElementHotspot> hotspot;
    if (kind == 1)
        hotspot = QSharedPointer<WzObjectElementPointHotspot>::create();
    else
        hotspot = QSharedPointer<WzObjectElementPolyHotspot>::create();
    // Called through the base class pointer; the type element checked below shows that the version
    // of the actual kind has run.
    hotspot->writeConfig(node.node.get());
    // The defaults of a hotspot nobody has touched: a url link of unknown sub type, with the three
    // reuse flags written as 0 and not left out.
    QCOMPARE(node.child(QStringLiteral("linktype")), QStringLiteral("url"));
    QCOMPARE(node.child(QStringLiteral("linksubtype")), QStringLiteral("unknown"));
    QCOMPARE(node.child(QStringLiteral("reusecolumn")), QStringLiteral("0"));
    QCOMPARE(node.child(QStringLiteral("reuserow")), QStringLiteral("0"));
    QCOMPARE(node.child(QStringLiteral("reusestate")), QStringLiteral("0"));
    QCOMPARE(node.child(QStringLiteral("type")), kind == 1 ? QStringLiteral("point") : QStringLiteral("poly"));
    QVERIFY(!node.has(QStringLiteral("id"))); // empty texts write nothing

    // A link value outside the tables writes nothing and reads back derived.
    const HotspotNode outside;
    // The first node already has both link elements from the write above, so only a fresh one can
    // show that nothing is written.
    hotspot->linkType = 17;
    hotspot->linkSubType = -2;
    hotspot->writeConfig(outside.node.get());
    QVERIFY(!outside.has(QStringLiteral("linktype")));
    QVERIFY(!outside.has(QStringLiteral("linksubtype")));
}

// Writes a hotspot, turns the node into text and reads that text in a new document, so a value can
// only survive through the XML.
void TestObjectElements::pointHotspotRoundTrip()
{
    WzObjectElementPointHotspot hotspot;
    hotspot.id = QStringLiteral("Point01");
    hotspot.title = QStringLiteral("Handle");
    hotspot.reuseState = true;
    // The fields are column, row, state, x and y; the negative offsets check that the sign is
    // kept.
    hotspot.points = {{0, 0, 0, 10, -4}, {1, 0, 0, -20, 30}};
    hotspot.position[0] = 0.1f;
    hotspot.position[1] = -2.5f;
    hotspot.customImage = QStringLiteral("$d/marker.png");
    hotspot.width = 32;
    hotspot.height = 24;
    hotspot.addCustomPropertyValue(QStringLiteral("price"), QStringLiteral("12"));
    // A property without a value must not be dropped on the way; the copy has to end up with both,
    // in the same order.
    hotspot.addCustomPropertyValue(QStringLiteral("tag"), QString());
    const HotspotNode node;
    hotspot.writeConfig(node.node.get());
    // The float nearest to 0.1 is slightly larger; it has to be written in the short form and not
    // with its trailing digits.
    QCOMPARE(node.node->vector()->value(QStringLiteral("x")), QStringLiteral("0.1"));

    const HotspotNode reread(xmlOfChildren(node));
    WzObjectElementPointHotspot copy;
    copy.readConfig(reread.node.get());
    QCOMPARE(copy.id, hotspot.id);
    QCOMPARE(copy.title, hotspot.title);
    // One flag is set and another is not, which would reveal flags that are mixed up or all read
    // alike.
    QVERIFY(copy.reuseState && !copy.reuseColumn);
    QCOMPARE(copy.points.size(), 2);
    QCOMPARE(copy.points[1].x, -20);
    QCOMPARE(copy.points[0].y, -4);
    QCOMPARE(copy.position[0], 0.1f);
    QCOMPARE(copy.position[1], -2.5f);
    QCOMPARE(copy.customImage, hotspot.customImage);
    QCOMPARE(copy.width, 32);
    QCOMPARE(copy.height, 24);
    QCOMPARE(copy.customPropertyValues.size(), 2);
    QCOMPARE(copy.customPropertyValues[0]->value, QStringLiteral("12"));
    QCOMPARE(copy.customPropertyValues[1]->variableName, QStringLiteral("tag"));
}

// Reads one cell with three polygons and writes it again; each polygon keeps an element of its
// own, in the original order.
void TestObjectElements::polyHotspotRoundTrip()
{
    const HotspotNode node(
        QStringLiteral("<type>poly</type><polyitem><column>2</column><row>1</row><polygons>(1,2)(3,4)(5,6)</polygons>"
                       "<polygons>(-1,-2)(7,8)(9,-10)</polygons><polygons>(0,0)(1,0)(1,1)</polygons></polyitem>"
                       "<usedefaultcolor>0</usedefaultcolor><backgroundcolor>#ff8000,96</backgroundcolor>"));
    WzObjectElementPolyHotspot hotspot;
    hotspot.readConfig(node.node.get());
    QCOMPARE(hotspot.polygons.size(), size_t(1));
    // The item has no state element, and it is found under state 0.
    const WzHotspotPolyItem *item = hotspot.polygonAt(2, 1, 0);
    QVERIFY(item);
    QCOMPARE(item->polygons.size(), 3);
    QCOMPARE(item->polygons[1], QPolygon({QPoint(-1, -2), QPoint(7, 8), QPoint(9, -10)}));
    QVERIFY(!hotspot.useDefaultColor);
    // Three hexadecimal pairs followed by a decimal alpha: ff is 255, 80 is 128, 00 is 0, and 96
    // is taken as it stands.
    QCOMPARE(hotspot.backgroundColor, QColor(255, 128, 0, 96));
    // The node has no border colour, so this is the default, an opaque blue.
    QCOMPARE(hotspot.borderColor, QColor(0, 0, 255, 255));

    const HotspotNode written;
    hotspot.writeConfig(written.node.get());
    QCOMPARE(written.node->polyItems().size(), 1);
    QCOMPARE(written.node->polyItems()[0]->polygons(),
             (QStringList{QStringLiteral("(1,2)(3,4)(5,6)"), QStringLiteral("(-1,-2)(7,8)(9,-10)"),
                          QStringLiteral("(0,0)(1,0)(1,1)")}));
    QCOMPARE(written.child(QStringLiteral("backgroundcolor")), QStringLiteral("#ff8000,96"));
    QCOMPARE(written.child(QStringLiteral("usedefaultcolor")), QStringLiteral("0"));
}

void TestObjectElements::maskRoundTrip()
{
    QDomDocument document;
    document.setContent(QStringLiteral("<masks><maskpoly/><maskpoly/></masks>"));
    // Two mask nodes in one document: the first is written and read back, the second stays empty
    // to show what reading an empty node gives.
    RtvConfigObjectMaskPoly first(document.documentElement().firstChild());
    RtvConfigObjectMaskPoly second(document.documentElement().lastChild());
    WzObjectElementMaskPoly mask;
    mask.id = QStringLiteral("{a}");
    mask.column = 3;
    mask.reuseRow = true;
    mask.polygon = QPolygon({QPoint(0, 0), QPoint(-15, 40), QPoint(60, 40)});
    mask.writeConfig(&first);
    // Points are written as bracketed pairs without any separator between them, the same form the
    // polygons of hotspots use.
    QCOMPARE(first.polygon(), QStringLiteral("(0,0)(-15,40)(60,40)"));
    WzObjectElementMaskPoly copy;
    copy.readConfig(&first);
    QCOMPARE(copy.polygon, mask.polygon);
    QCOMPARE(copy.id, mask.id);
    QCOMPARE(copy.column, 3);
    QVERIFY(copy.reuseRow && !copy.reuseColumn && !copy.reuseState);
    WzObjectElementMaskPoly empty;
    // A node without content gives an empty polygon and not an error.
    empty.readConfig(&second);
    QVERIFY(empty.polygon.isEmpty());
    QCOMPARE(empty.elementType(), 0);
}

void TestObjectElements::copiesAreIndependent()
{
    WzObjectElementPolyHotspot hotspot;
    hotspot.addCustomPropertyValue(QStringLiteral("price"), QStringLiteral("12"));
    // Column 1, row 0, state 0, with a single polygon of three points. The hotspot owns the item
    // through a unique_ptr, so a copy must make items of its own.
    hotspot.polygons.push_back(std::make_unique<WzHotspotPolyItem>(WzHotspotPolyItem{1, 0, 0, {QPolygon(3)}}));
    const WzObjectElementSPtr clone = hotspot.clone();
    auto *copy = qobject_cast<WzObjectElementPolyHotspot *>(clone.data());
    // The clone comes back as a pointer to the general element type; the cast succeeds only if it
    // is still a polygon hotspot.
    QVERIFY(copy);
    // The copy is changed and the original inspected: data shared between them would show 99 and
    // an empty polygon list.
    copy->customPropertyValues[0]->value = QStringLiteral("99");
    copy->polygonAt(1, 0, 0)->polygons.clear();
    QCOMPARE(hotspot.customPropertyValues[0]->value, QStringLiteral("12"));
    QCOMPARE(hotspot.polygonAt(1, 0, 0)->polygons.size(), 1);

    // A plain copy of either kind keeps the hotspot fields only.
    const WzObjectElementHotspot plain(hotspot);
    QCOMPARE(plain.elementType(), 0);
    QCOMPARE(plain.customPropertyValues.size(), 1);
    // Different pointers show that the property objects are duplicated even in a plain copy.
    QVERIFY(plain.customPropertyValues[0] != hotspot.customPropertyValues[0]);
    QCOMPARE(WzObjectElementMaskPoly().clone()->elementType(), 0);
    QCOMPARE(WzObjectElementPointHotspot().clone()->elementType(), 1);
}

// assign() exists at two levels. On a point hotspot it takes over fields and points but keeps the
// target's own custom values; on the base class it replaces those values as well.
void TestObjectElements::assignKeepsOrReplacesCustomValues()
{
    WzObjectElementPointHotspot target;
    target.addCustomPropertyValue(QStringLiteral("mine"), QStringLiteral("1"));
    WzObjectElementPointHotspot source;
    source.title = QStringLiteral("new");
    source.points = {{0, 0, 0, 5, 5}};
    source.addCustomPropertyValue(QStringLiteral("theirs"), QStringLiteral("2"));
    target.assign(source);
    QCOMPARE(target.title, QStringLiteral("new"));
    QCOMPARE(target.points.size(), 1);
    QCOMPARE(target.customPropertyValues.size(), 1);
    QCOMPARE(target.customPropertyValues[0]->variableName, QStringLiteral("mine"));
    // The cast selects the base class version, which the call on the object itself does not reach.
    // It is the same source as before, yet now theirs replaces mine.
    static_cast<WzObjectElementHotspot &>(target).assign(source);
    QCOMPARE(target.customPropertyValues[0]->variableName, QStringLiteral("theirs"));
    // The values are copied and not shared, so a later change to the source leaves the target
    // alone.
    QVERIFY(target.customPropertyValues[0] != source.customPropertyValues[0]);
}

void TestObjectElements::lookups()
{
    WzObjectElementPointHotspot point;
    // The last two points belong to the same cell, column 2, row 1, state 0; the lookup returns
    // the first of them, index 1.
    point.points = {{0, 0, 0, 1, 1}, {2, 1, 0, 5, 5}, {2, 1, 0, 9, 9}};
    QCOMPARE(point.pointIndexAt(2, 1, 0), 1);
    QCOMPARE(point.pointIndexAt(2, 1, 1), -1);
    point.addCustomPropertyValue(QStringLiteral("a"), QString());
    point.addCustomPropertyValue(QStringLiteral("b"), QString());
    QCOMPARE(point.customPropertyIndex(QStringLiteral("b")), 1);
    // Names are compared by case, and -1 stands for not found.
    QCOMPARE(point.customPropertyIndex(QStringLiteral("B")), -1);
    WzObjectElementPolyHotspot poly;
    // A cell without polygons gives a null pointer, which callers have to check before using it.
    QVERIFY(!poly.polygonAt(0, 0, 0));
}

void TestObjectElements::toolTip_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");
    // 30 is the longest description shown whole. One character more and the first 30 are kept with
    // three dots added, 33 in all.
    const QString thirty(30, u'd');
    QTest::newRow("30 characters whole") << thirty << thirty;
    QTest::newRow("31 characters shortened") << thirty + u'e' << thirty + QStringLiteral("...");
}

void TestObjectElements::toolTip()
{
    QFETCH(QString, description);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QImage(400, 200, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("detail.png")));
    const WzObjectProjectSPtr project = newProject();
    // Saving gives the project a folder, against which detail.png is looked up.
    QCOMPARE(project->save(dir.filePath(QStringLiteral("p.rtvx")), WzProgressSPtr()), 0);
    WzObjectElementPointHotspot hotspot;
    hotspot.title = QStringLiteral("Handle");
    hotspot.description = description;
    hotspot.id = QStringLiteral("Point01");
    hotspot.linkType = 2;
    hotspot.url = QStringLiteral("detail.png");
    const QList<QPair<QString, QString>> rows = hotspot.toolTipRows();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], qMakePair(QStringLiteral("Title:"), QStringLiteral("Handle")));
    QCOMPARE(rows[1], qMakePair(QStringLiteral("Description:"), shown));
    QCOMPARE(rows[4], qMakePair(QStringLiteral("Link Target Type:"), QStringLiteral("Image")));
    // The 400 x 200 picture is reduced to a width of 140 with its proportions kept: 200 * 140 /
    // 400 is 70.
    QCOMPARE(hotspot.toolTipImage(project.data()).size(), QSize(140, 70));
    // A file that does not exist gives a null image, with nothing left over from the picture
    // loaded before.
    hotspot.url = QStringLiteral("missing.png");
    QVERIFY(hotspot.toolTipImage(project.data()).isNull());
    // Without widgets installed by the application there is no tooltip frame.
    QVERIFY(!hotspot.createToolTip(project));
    QVERIFY(!WzObjectElementMaskPoly().createToolTip(project));
}

void TestObjectElements::customImage()
{
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->save(dir.filePath(QStringLiteral("p.rtvx")), WzProgressSPtr()), 0);
    WzObjectElementPointHotspot hotspot;
    hotspot.customImage = QStringLiteral("$d/marker.png");
    // The file is not written yet, so this first attempt must leave the cache empty; the second,
    // after the save, finds it through $d, the folder of the project.
    hotspot.loadCustomImage(project);
    QVERIFY(hotspot.customImageCache.isNull());
    QImage(8, 6, QImage::Format_ARGB32).save(dir.filePath(QStringLiteral("marker.png")));
    hotspot.loadCustomImage(project);
    QCOMPARE(hotspot.customImageCache.size(), QSize(8, 6));
    hotspot.customImage = QStringLiteral("gone.png");
    hotspot.loadCustomImage(project);
    QCOMPARE(hotspot.customImageCache.size(), QSize(8, 6)); // a missing file keeps the cache
}

void TestObjectElements::customImageOfStranger_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    // 40 times this is 316000000, about three times the 96 MB that customImageOfStranger() allows
    // the process to grow.
    constexpr qsizetype Inflated = 7900000;
    QTest::newRow("png of compressed texts") << pngOfInflatingTexts(QSize(64, 48), 40, Inflated) << QSize(64, 48);
    QTest::newRow("png of compressed international texts")
        << pngOfInflatingTexts(QSize(64, 48), 40, Inflated, "Comment", true) << QSize(64, 48);
    // 30000 x 30000 pixels at four bytes each would take 3.6 GB. The picture must be refused, and
    // QSize(0, 0) is the size of the null image left in the cache.
    QTest::newRow("png claiming a huge size") << pngClaiming(QSize(30000, 30000)) << QSize(0, 0);
    QTest::newRow("jpeg claiming a huge size") << jpegAnnouncing(QSize(30000, 30000)) << QSize(0, 0);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory through the buffer, which writes straight into bmp.
    QImage(10, 7, QImage::Format_RGB32).save(&buffer, "BMP");
    QTest::newRow("bmp, a format of Qt's") << bmp << QSize(10, 7);
}

// A hotspot's picture comes with a received project: it is drawn within a picture's bounds, the
// kernel's peak of the process's memory telling what the decode held.
void TestObjectElements::customImageOfStranger()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    QCOMPARE(project->save(dir.filePath(QStringLiteral("p.rtvx")), WzProgressSPtr()), 0);
    // One file name serves PNG, JPEG and BMP bytes alike, so the suffix gives no hint and the
    // format must come from the content.
    QFile file(dir.filePath(QStringLiteral("marker.img")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closed before loading, so that all bytes are in the file when the hotspot opens it by name.
    file.close();
    WzObjectElementPointHotspot hotspot;
    hotspot.customImage = QStringLiteral("$d/marker.img");
    // The link points at the same file, so the tooltip picture decodes the same bytes by its own
    // route.
    hotspot.linkType = 2;
    hotspot.url = QStringLiteral("marker.img");
    // Created just before the two decodes, so the growth measured covers them and not the
    // preparation of the test data.
    const PeakMemory peak;
    hotspot.loadCustomImage(project);
    const QImage toolTip = hotspot.toolTipImage(project.data());
    // 96 << 20 is 100663296 bytes, a bound for both decodes together. The message shows the growth
    // in megabytes.
    QVERIFY2(peak.grown() < (96 << 20), qPrintable(QString::number(peak.grown() >> 20) + QStringLiteral(" MB")));
    QCOMPARE(hotspot.customImageCache.size(), shown);
    // An expected size of 0 x 0 counts as empty, so a picture refused for the hotspot must be
    // refused for the tooltip too, and one accepted must appear in both.
    QCOMPARE(toolTip.isNull(), shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestObjectElements)
#include "tst_objectelements.moc"
