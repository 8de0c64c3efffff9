/*
 * Checks typed properties that are kept as child elements of an XML node: what they read when
 * nothing is stored, what markup a write leaves behind, and how stored keywords turn into numbers.
 * The table-driven tests build a small document, wrap its root in a SampleConfig and reach the
 * properties by name through Qt's meta-object system, so one test body serves many kinds of value.
 * The config object and the document share one tree, so a write through the object is checked by
 * serialising the children of the root. The enumerations are registered once, before the first
 * test runs.
 */
#include "config/wzconfigproperty.h"

#include <QDomDocument>
#include <QMetaProperty>
#include <QTest>

namespace {

// One property of every kind, declared the way the configuration classes declare them.
class SampleConfig : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, title, Title, "title", QStringLiteral("Untitled"))
    WZ_CONFIG_PROPERTY(int, columns, Columns, "columns", 12)
    WZ_CONFIG_PROPERTY(bool, autoSize, AutoSize, "auto", true)
    WZ_CONFIG_PROPERTY(double, zoom, Zoom, "zoom", 1.5)
    WZ_CONFIG_PROPERTY(float, opacity, Opacity, "opacity", 0.5f)
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(255, 255, 255, 0))
    WZ_CONFIG_PROPERTY(QDateTime, lastModified, LastModified, "lastmodified", QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
    WZ_CONFIG_PROPERTY(QStringList, tags, Tags, "tags", (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
    WZ_CONFIG_MAP(translationsNames, TranslationsNames, "translationsnames")
    WZ_CONFIG_ENUM(inputType, InputType, "type", WzConfigEnum::ObjectInputType, "images", 0)
    WZ_CONFIG_ENUM(imageScaling, ImageScaling, "imagescaling", WzConfigEnum::ScalingType, "min", 1)
    WZ_CONFIG_ENUM(zoomMaxUnit, ZoomMaxUnit, "zoommaxunit", WzConfigEnum::ZoomMaxUnit, "pixels", 1)
    WZ_CONFIG_ENUM(viewMode, ViewMode, "viewmode", WzConfigEnum::PolygonViewMode, "", 0)

public:
    // A QDomNode is a handle to shared data, so what the setters store ends up in the caller's
    // document.
    explicit SampleConfig(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Leaves out the element itself, so the expected strings need no surrounding <object>.
QString savedChildren(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    // An indent of -1 adds no whitespace, which lets two siblings compare as
    // "<tags>x</tags><tags>y</tags>".
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        child.save(stream, -1);
    return text;
}

// Wraps the children in one root, since XML allows a single root element. The text goes in as
// markup, unescaped, and an empty string gives a root without children.
QDomDocument documentWith(const QString &children)
{
    QDomDocument document;
    // QVERIFY returns without a value and so cannot stand in a function that returns a document;
    // qFatal ends the run instead.
    if (!document.setContent(QStringLiteral("<object>%1</object>").arg(children)))
        qFatal("fixture does not parse: %s", qPrintable(children));
    return document;
}

} // namespace

class TestWzConfigProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void declaredProperties();
    void defaults_data();
    void defaults();
    void roundTrip_data();
    void roundTrip();
    void keywordReading_data();
    void keywordReading();
    void valueWithoutKeywordWritesNothing();
};

void TestWzConfigProperty::initTestCase()
{
    // QtTest calls initTestCase() before the other test functions, so the enumerations are known
    // before a keyword is read or written.
    registerConfigEnumerations();
}

void TestWzConfigProperty::declaredProperties()
{
    const QMetaObject &meta = SampleConfig::staticMetaObject;
    const QList<QByteArray> expected = {
        "title", "columns",           "autoSize",  "zoom",         "opacity",     "backgroundColor", "lastModified",
        "tags",  "translationsNames", "inputType", "imageScaling", "zoomMaxUnit", "viewMode"};
    // propertyCount() includes inherited properties and propertyOffset() is the index of the first
    // one declared here, so the difference is the 13 of SampleConfig alone.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        // Properties are numbered in the order of their declaration, so adding or moving one in
        // SampleConfig means changing the expected list in the same place.
        QCOMPARE(QByteArray(property.name()), expected.at(i));
        QVERIFY(property.isReadable());
        QVERIFY(property.isWritable());
        // Without a notify signal, nobody can learn of a write by connecting to the property.
        QVERIFY(!property.hasNotifySignal());
    }
}

// The expected values repeat the defaults given in SampleConfig, so both have to change together.
// Keyword properties are expected as numbers: "images" reads as 0, "min" and "pixels" as 1.
void TestWzConfigProperty::defaults_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("string") << QByteArray("title") << QVariant(QStringLiteral("Untitled"));
    QTest::newRow("int") << QByteArray("columns") << QVariant(12);
    QTest::newRow("bool") << QByteArray("autoSize") << QVariant(true);
    QTest::newRow("double") << QByteArray("zoom") << QVariant(1.5);
    QTest::newRow("float") << QByteArray("opacity") << QVariant(0.5f);
    QTest::newRow("color") << QByteArray("backgroundColor") << QVariant(QColor(255, 255, 255, 0));
    QTest::newRow("datetime") << QByteArray("lastModified") << QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    QTest::newRow("list") << QByteArray("tags") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("map") << QByteArray("translationsNames") << QVariant(QVariantMap());
    QTest::newRow("keyword") << QByteArray("inputType") << QVariant(0);
    QTest::newRow("keyword with other default") << QByteArray("imageScaling") << QVariant(1);
    QTest::newRow("latin1 keyword") << QByteArray("zoomMaxUnit") << QVariant(1);
    QTest::newRow("latin1 keyword without default") << QByteArray("viewMode") << QVariant(0);
}

void TestWzConfigProperty::defaults()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    const QDomDocument document = documentWith(QString());
    const SampleConfig config(document.documentElement());
    // An unknown name would give an invalid QVariant here, so a misspelt row fails.
    QCOMPARE(config.property(property), expected);
    // Reading must leave the tree alone: a getter that stored its default would show up as a
    // child.
    QCOMPARE(savedChildren(document.documentElement()), QString());
}

void TestWzConfigProperty::roundTrip_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("string") << QByteArray("title") << QVariant(QStringLiteral("Vase")) << "<title>Vase</title>";
    QTest::newRow("int") << QByteArray("columns") << QVariant(36) << "<columns>36</columns>";
    // The property name and the element name are separate: autoSize is stored as <auto>.
    QTest::newRow("bool under its own key") << QByteArray("autoSize") << QVariant(false) << "<auto>0</auto>";
    QTest::newRow("double") << QByteArray("zoom") << QVariant(2.25) << "<zoom>2.25</zoom>";
    // The text has to be the shortest one for a float. Widened to double first, 0.1f would be
    // written as 0.10000000149011612.
    QTest::newRow("float") << QByteArray("opacity") << QVariant(0.1f) << "<opacity>0.1</opacity>";
    // Red, green and blue are written as two hex digits each and alpha as a decimal after the
    // comma: 0, 128, 255 and 64 become "#0080ff,64".
    QTest::newRow("color") << QByteArray("backgroundColor") << QVariant(QColor(0, 128, 255, 64))
                           << "<backgroundcolor>#0080ff,64</backgroundcolor>";
    QTest::newRow("datetime") << QByteArray("lastModified") << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))
                              << "<lastmodified>2024-05-06T07:08:09</lastmodified>";
    // A list has no element of its own; each entry repeats the key. A map, in the next row, has
    // one element with a <value> per entry and the entry's key as its id.
    QTest::newRow("list") << QByteArray("tags") << QVariant(QStringList{QStringLiteral("x"), QStringLiteral("y")})
                          << "<tags>x</tags><tags>y</tags>";
    QTest::newRow("map") << QByteArray("translationsNames")
                         << QVariant(QVariantMap{{QStringLiteral("de"), QStringLiteral("Deutsch")}})
                         << R"(<translationsnames><value id="de">Deutsch</value></translationsnames>)";
    QTest::newRow("keyword") << QByteArray("inputType") << QVariant(3) << "<type>sequence</type>";
    QTest::newRow("latin1 keyword") << QByteArray("zoomMaxUnit") << QVariant(0) << "<zoommaxunit>factor</zoommaxunit>";
    // -1 is a real value with a keyword, so it cannot double as a mark for "not found".
    QTest::newRow("negative keyword value")
        << QByteArray("viewMode") << QVariant(-1) << "<viewmode>disabled</viewmode>";
}

void TestWzConfigProperty::roundTrip()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);

    const QDomDocument document = documentWith(QString());
    SampleConfig config(document.documentElement());
    // setProperty() returns false for an undeclared name, even though it then creates a dynamic
    // property, so this also catches a misspelt row.
    QVERIFY(config.setProperty(property, value));
    // The markup is compared before the value is read back; otherwise a wrong format that reader
    // and writer share would pass.
    QCOMPARE(savedChildren(document.documentElement()), stored);
    QCOMPARE(config.property(property), value);
}

void TestWzConfigProperty::keywordReading_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("expected");

    QTest::newRow("keyword") << "<type>strip</type>" << QByteArray("inputType") << 1;
    QTest::newRow("keywords are case-sensitive") << "<type>QTVR</type>" << QByteArray("inputType") << 0;
    // The default "min" stands for 1, so this row tells a fallback to the default from a plain
    // zero.
    QTest::newRow("unknown keyword reads as the default's value")
        << "<imagescaling>huge</imagescaling>" << QByteArray("imageScaling") << 1;
    QTest::newRow("empty keyword reads as the default's value") << "<imagescaling/>" << QByteArray("imageScaling") << 1;
    QTest::newRow("latin1 negative value") << "<viewmode>disabled</viewmode>" << QByteArray("viewMode") << -1;
    QTest::newRow("latin1 empty") << "<viewmode></viewmode>" << QByteArray("viewMode") << 0;
    // The expected 0 differs from this property's default of 1, so the value must come from the
    // stored keyword.
    QTest::newRow("latin1 keyword") << "<zoommaxunit>factor</zoommaxunit>" << QByteArray("zoomMaxUnit") << 0;
}

void TestWzConfigProperty::keywordReading()
{
    QFETCH(QString, children);
    QFETCH(QByteArray, property);
    QFETCH(int, expected);

    const QDomDocument document = documentWith(children);
    const SampleConfig config(document.documentElement());
    QCOMPARE(config.property(property).toInt(), expected);
}

void TestWzConfigProperty::valueWithoutKeywordWritesNothing()
{
    const QDomDocument document = documentWith(QString());
    SampleConfig config(document.documentElement());
    // No keyword stands for 99, so the setter stores nothing and the getter answers with the
    // default, 0.
    config.setInputType(99);
    QCOMPARE(savedChildren(document.documentElement()), QString());
    QCOMPARE(config.inputType(), 0);
}

// A core application is enough, as QColor is a plain value and no window is opened.
QTEST_GUILESS_MAIN(TestWzConfigProperty)
#include "tst_wzconfigproperty.moc"
