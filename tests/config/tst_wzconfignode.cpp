/*
 * Checks how a node object reads and writes settings kept as child elements of an XML node. A data
 * row names a kind of value, and the helpers read() and write() turn that name into a call of the
 * matching typed method. The fixture parses the children of a row and gives them back as text, so
 * a test can compare the complete markup after a call. The remaining tests cover access through
 * the meta-object, finding or creating a child, and an element that has been taken out of its
 * document.
 */
#include "config/wzconfignode.h"

#include <QDomDocument>
#include <QMetaMethod>
#include <QTest>

#include <memory>

namespace {

// A document whose root "node" holds the given children, viewed by a node object.
struct Fixture
{
    explicit Fixture(const QString &children)
    {
        // Depending on the Qt release, setContent() returns a bool or a result object. Declaring
        // it with auto and testing it with ! works for both.
        const auto parsed = document.setContent(QStringLiteral("<node>%1</node>").arg(children));
        // Markup that does not parse is a mistake in the test row, so the program stops instead of
        // testing an empty document.
        if (!parsed)
            qFatal("fixture does not parse: %s", qPrintable(children));
        // The node object can only be made after parsing, since there is no root element before.
        // QDom objects are handles to shared nodes, so what it writes shows up in the document.
        config = std::make_unique<WzConfigNode>(document.documentElement());
    }

    // The root's children exactly as they would be saved.
    QString children() const
    {
        QString text;
        QTextStream stream(&text);
        // All child nodes are saved, including text and comments, but not the root's own tag. An
        // indent of -1 adds no line breaks or spaces, so the result can be compared literally.
        for (QDomNode child = document.documentElement().firstChild(); !child.isNull(); child = child.nextSibling())
            child.save(stream, -1);
        return text;
    }

    // Declared before the node object, so the document is destroyed after the object that views
    // it.
    QDomDocument document;
    std::unique_ptr<WzConfigNode> config;
};

// The default is converted to the type that the method takes, and the result goes back into a
// variant, so that one test body can serve all kinds.
QVariant read(const WzConfigNode &node, const QString &kind, const QByteArray &key, const QVariant &def)
{
    if (kind == u"string")
        return node.stringValue(key, def.toString());
    if (kind == u"int")
        return node.intValue(key, def.toInt());
    // A bool is stored as an integer, and anything but 0 counts as true. The default takes the
    // same route, as 1 or 0.
    if (kind == u"bool")
        return node.intValue(key, def.toBool() ? 1 : 0) != 0;
    if (kind == u"double")
        return node.doubleValue(key, def.toDouble());
    // The result is narrowed to float because the rows expect a float: 0.1 as a double is not
    // equal to 0.1f.
    if (kind == u"float")
        return static_cast<float>(node.doubleValue(key, def.toFloat()));
    if (kind == u"color")
        return node.colorValue(key, def.value<QColor>());
    if (kind == u"date")
        return node.dateValue(key, def.toDate());
    if (kind == u"datetime")
        return node.dateTimeValue(key, def.toDateTime());
    if (kind == u"latin1")
        return node.latin1Value(key, def.toByteArray());
    if (kind == u"variant")
        return node.variantValue(key, def);
    if (kind == u"list")
        return node.stringListValue(key, def.toStringList());
    // A map has no default: without a matching element the result is an empty map.
    if (kind == u"map")
        return node.variantMapValue(key);
    // qFatal() does not return, so a misspelt kind ends the run and no value is needed after it.
    qFatal("unknown kind %s", qPrintable(kind));
}

// The counterpart of read(), with bool and float again sent through the int and double setters.
// There is no branch for "latin1", so a writing row with that kind would end in qFatal().
void write(WzConfigNode &node, const QString &kind, const QByteArray &key, const QVariant &value)
{
    if (kind == u"string")
        node.setStringValue(key, value.toString());
    else if (kind == u"int")
        node.setIntValue(key, value.toInt());
    else if (kind == u"bool")
        node.setIntValue(key, value.toBool() ? 1 : 0);
    else if (kind == u"double")
        node.setDoubleValue(key, value.toDouble());
    else if (kind == u"float")
        node.setDoubleValue(key, static_cast<double>(value.toFloat()));
    else if (kind == u"color")
        node.setColorValue(key, value.value<QColor>());
    else if (kind == u"date")
        node.setDateValue(key, value.toDate());
    else if (kind == u"datetime")
        node.setDateTimeValue(key, value.toDateTime());
    else if (kind == u"variant")
        node.setVariantValue(key, value);
    else if (kind == u"list")
        node.setStringListValue(key, value.toStringList());
    else if (kind == u"map")
        node.setVariantMapValue(key, value.toMap());
    else
        qFatal("unknown kind %s", qPrintable(kind));
}

const QColor red(255, 0, 0);
// The default in the colour rows. It differs from red, so a default returned in place of the
// stored colour is noticed.
const QColor blue(0, 0, 255);
// No time zone is given, so this is local time, which is written without a suffix.
const QDateTime newYear2020(QDate(2020, 1, 1), QTime(0, 0));

} // namespace

// Reading and writing are driven by data rows; the other tests each build a fixture of their own.
class TestWzConfigNode : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void writing_data();
    void writing();
    void scriptValue();
    void findOrCreateChildElement();
    void detachedElementStaysUsable();
};

void TestWzConfigNode::reading_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");

    // An invalid variant, for rows where the default plays no part; converted to a string it is
    // empty.
    const QVariant none;
    QTest::newRow("string absent") << "" << QByteArray("title") << "string" << QVariant(QStringLiteral("d"))
                                   << QVariant(QStringLiteral("d"));
    // For strings an empty element counts as a value, so the default "d" is used only when the
    // element is absent. Numbers, colours and dates below treat an empty element as absent.
    QTest::newRow("string empty is not the default") << "<title/>" << QByteArray("title") << "string"
                                                     << QVariant(QStringLiteral("d")) << QVariant(QStringLiteral(""));
    // Spaces at the ends are kept, and the entity is decoded, so the caller gets the text exactly
    // as it was set.
    QTest::newRow("string unchanged") << "<title> a &amp; b </title>" << QByteArray("title") << "string"
                                      << QVariant(QStringLiteral("d")) << QVariant(QStringLiteral(" a & b "));
    QTest::newRow("string first of two") << "<title>a</title><title>b</title>" << QByteArray("title") << "string"
                                         << none << QVariant(QStringLiteral("a"));
    QTest::newRow("string non-elements skipped")
        << "text<!--c--><title>x</title>" << QByteArray("title") << "string" << none << QVariant(QStringLiteral("x"));
    // The text of nested elements is joined in document order: "x" from the inner element and then
    // "y".
    QTest::newRow("string concatenates descendants")
        << "<title><b>x</b>y</title>" << QByteArray("title") << "string" << none << QVariant(QStringLiteral("xy"));
    // Only direct children count as settings. The 5 belongs to the inner element, so the default
    // 90 is returned.
    QTest::newRow("grandchild is not a property")
        << "<element><quality>5</quality></element>" << QByteArray("quality") << "int" << QVariant(90) << QVariant(90);
    QTest::newRow("tags are case-sensitive")
        << "<videocontrols>1</videocontrols>" << QByteArray("videoControls") << "int" << QVariant(7) << QVariant(7);

    QTest::newRow("int") << "<n>-42</n>" << QByteArray("n") << "int" << QVariant(12) << QVariant(-42);
    QTest::newRow("int absent") << "" << QByteArray("n") << "int" << QVariant(12) << QVariant(12);
    QTest::newRow("int empty") << "<n></n>" << QByteArray("n") << "int" << QVariant(12) << QVariant(12);
    // Text that is no integer gives 0, not the default 12. The default covers only an absent or
    // empty element.
    QTest::newRow("int not a number") << "<n>abc</n>" << QByteArray("n") << "int" << QVariant(12) << QVariant(0);
    // The text is not rounded or cut: "1.5" fails as an integer and gives 0 rather than 1.
    QTest::newRow("int real text") << "<n>1.5</n>" << QByteArray("n") << "int" << QVariant(12) << QVariant(0);

    QTest::newRow("bool 1") << "<b>1</b>" << QByteArray("b") << "bool" << QVariant(false) << QVariant(true);
    QTest::newRow("bool 0") << "<b>0</b>" << QByteArray("b") << "bool" << QVariant(true) << QVariant(false);
    QTest::newRow("bool any non-zero") << "<b>2</b>" << QByteArray("b") << "bool" << QVariant(false) << QVariant(true);
    // The word "true" is no integer, so it reads as 0 and hence false, even with a default of
    // true.
    QTest::newRow("bool text true") << "<b>true</b>" << QByteArray("b") << "bool" << QVariant(true) << QVariant(false);
    QTest::newRow("bool empty") << "<b/>" << QByteArray("b") << "bool" << QVariant(true) << QVariant(true);

    QTest::newRow("double") << "<r>1234.57</r>" << QByteArray("r") << "double" << QVariant(0.0) << QVariant(1234.57);
    QTest::newRow("double exponent") << "<r>1.23457e+06</r>" << QByteArray("r") << "double" << QVariant(0.0)
                                     << QVariant(1234570.0);
    // The decimal separator is a point whatever the locale. A comma makes the conversion fail,
    // which gives 0 and not the default 2.5.
    QTest::newRow("double decimal comma")
        << "<r>1,5</r>" << QByteArray("r") << "double" << QVariant(2.5) << QVariant(0.0);
    QTest::newRow("double not a number") << "<r>abc</r>" << QByteArray("r") << "double" << QVariant(2.5)
                                         << QVariant(0.0);
    QTest::newRow("double empty") << "<r/>" << QByteArray("r") << "double" << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("float") << "<f>0.1</f>" << QByteArray("f") << "float" << QVariant(1.0f) << QVariant(0.1f);

    const QVariant defaultBlue = QVariant::fromValue(blue);
    QTest::newRow("color") << "<c>#ff0000</c>" << QByteArray("c") << "color" << defaultBlue << QVariant(red);
    // The alpha follows the colour after a comma as a decimal number, here 128.
    QTest::newRow("color alpha") << "<c>#ff0000,128</c>" << QByteArray("c") << "color" << defaultBlue
                                 << QVariant(QColor(255, 0, 0, 128));
    // "none" is a stored value that means an invalid colour, so the default blue must not replace
    // it.
    QTest::newRow("color none") << "<c>none</c>" << QByteArray("c") << "color" << defaultBlue << QVariant(QColor());
    // An unreadable alpha becomes 0, so the result is a fully transparent red, neither opaque nor
    // the default.
    QTest::newRow("color bad alpha") << "<c>#ff0000,abc</c>" << QByteArray("c") << "color" << defaultBlue
                                     << QVariant(QColor(255, 0, 0, 0));
    QTest::newRow("color name") << "<c>red</c>" << QByteArray("c") << "color" << defaultBlue << QVariant(red);
    QTest::newRow("color short hex") << "<c>#f00</c>" << QByteArray("c") << "color" << defaultBlue << QVariant(red);
    // In the eight-digit form the alpha comes first: 80 in hexadecimal is 128, the same colour as
    // "#ff0000,128".
    QTest::newRow("color argb hex") << "<c>#80ff0000</c>" << QByteArray("c") << "color" << defaultBlue
                                    << QVariant(QColor(255, 0, 0, 128));
    QTest::newRow("color unknown name") << "<c>reddish</c>" << QByteArray("c") << "color" << defaultBlue
                                        << QVariant(QColor());
    QTest::newRow("color empty") << "<c/>" << QByteArray("c") << "color" << defaultBlue << defaultBlue;

    const QVariant defaultDate(QDate(2000, 1, 1));
    QTest::newRow("date") << "<d>2024-02-29</d>" << QByteArray("d") << "date" << defaultDate
                          << QVariant(QDate(2024, 2, 29));
    // There is no month 13, so the result is an invalid date. The default is kept for an absent or
    // empty element.
    QTest::newRow("date malformed is invalid")
        << "<d>2024-13-01</d>" << QByteArray("d") << "date" << defaultDate << QVariant(QDate());
    QTest::newRow("date empty") << "<d/>" << QByteArray("d") << "date" << defaultDate << defaultDate;
    QTest::newRow("datetime") << "<t>2020-01-01T00:00:00</t>" << QByteArray("t") << "datetime" << QVariant(QDateTime())
                              << QVariant(newYear2020);
    QTest::newRow("datetime malformed is invalid")
        << "<t>yesterday</t>" << QByteArray("t") << "datetime" << QVariant(newYear2020) << QVariant(QDateTime());

    QTest::newRow("latin1") << "<u>pixels</u>" << QByteArray("u") << "latin1" << QVariant(QByteArray("factor"))
                            << QVariant(QByteArray("pixels"));
    QTest::newRow("latin1 absent") << "" << QByteArray("u") << "latin1" << QVariant(QByteArray("factor"))
                                   << QVariant(QByteArray("factor"));
    // The accented letter must come out as the single byte e9; in UTF-8 it would take two bytes.
    QTest::newRow("latin1 accented") << "<u>\u00e9</u>" << QByteArray("u") << "latin1" << QVariant(QByteArray())
                                     << QVariant(QByteArray("\xe9"));

    QTest::newRow("variant") << "<v>abc</v>" << QByteArray("v") << "variant" << QVariant(5)
                             << QVariant(QStringLiteral("abc"));
    // The default comes back with its own type, the integer 5, whereas stored content in the row
    // above comes back as a string.
    QTest::newRow("variant empty") << "<v/>" << QByteArray("v") << "variant" << QVariant(5) << QVariant(5);

    // Each child with the tag gives one item, in document order. The empty element counts as an
    // empty string, and the other tag in between is skipped.
    QTest::newRow("list") << "<tag>a</tag><other/><tag/><tag>b</tag>" << QByteArray("tag") << "list"
                          << QVariant(QStringList{QStringLiteral("x")})
                          << QVariant(QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")});
    QTest::newRow("list absent") << "<other/>" << QByteArray("tag") << "list"
                                 << QVariant(QStringList{QStringLiteral("x")})
                                 << QVariant(QStringList{QStringLiteral("x")});
    // One empty element is a list with one empty string, which is different from no element, where
    // the default applies.
    QTest::newRow("list one empty item") << "<tag/>" << QByteArray("tag") << "list"
                                         << QVariant(QStringList{QStringLiteral("x")})
                                         << QVariant(QStringList{QStringLiteral("")});

    // Entries from both elements are merged, and a later id wins: "a" is 1 in the first and 3 in
    // the second, so 3 remains, and "b" stays 2. Values with no id or an empty one are ignored, as
    // is the child with another tag.
    QTest::newRow("map") << R"(<m><value id="b">2</value><value>x</value><value id="">y</value>)"
                            R"(<value id="a">1</value><other id="c">3</other></m><m><value id="a">3</value></m>)"
                         << QByteArray("m") << "map" << none
                         << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("3")},
                                                 {QStringLiteral("b"), QStringLiteral("2")}});
    QTest::newRow("map absent") << "" << QByteArray("m") << "map" << none << QVariant(QVariantMap());
}

void TestWzConfigNode::reading()
{
    QFETCH(QString, children);
    QFETCH(QByteArray, key);
    QFETCH(QString, kind);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    const Fixture fixture(children);
    QCOMPARE(read(*fixture.config, kind, key, defaultValue), expected);
    // Reading never changes the document.
    QCOMPARE(fixture.children(), Fixture(children).children());
}

void TestWzConfigNode::writing_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Empty text does not create an element, but the next row shows that an existing one is
    // emptied and kept rather than removed.
    QTest::newRow("empty text creates nothing")
        << "<a/>" << QByteArray("title") << "string" << QVariant(QStringLiteral("")) << "<a/>";
    QTest::newRow("empty text empties an element")
        << "<title>x</title>" << QByteArray("title") << "string" << QVariant(QStringLiteral("")) << "<title></title>";
    QTest::newRow("new element goes last")
        << "<a/>" << QByteArray("title") << "string" << QVariant(QStringLiteral("x")) << "<a/><title>x</title>";
    QTest::newRow("element filled in place")
        << "<title/><a/>" << QByteArray("title") << "string" << QVariant(QStringLiteral("x")) << "<title>x</title><a/>";
    // The setter changes the first match, the same element that the getter reads, and leaves the
    // second alone.
    QTest::newRow("first element changed") << "<title>a</title><title>b</title>" << QByteArray("title") << "string"
                                           << QVariant(QStringLiteral("x")) << "<title>x</title><title>b</title>";
    QTest::newRow("text escaped") << "" << QByteArray("title") << "string" << QVariant(QStringLiteral("<&>"))
                                  << "<title>&lt;&amp;></title>";

    QTest::newRow("int negative") << "" << QByteArray("n") << "int" << QVariant(-5) << "<n>-5</n>";
    QTest::newRow("bool true") << "" << QByteArray("b") << "bool" << QVariant(true) << "<b>1</b>";
    QTest::newRow("bool false") << "" << QByteArray("b") << "bool" << QVariant(false) << "<b>0</b>";

    QTest::newRow("double one") << "" << QByteArray("r") << "double" << QVariant(1.0) << "<r>1</r>";
    QTest::newRow("double half") << "" << QByteArray("r") << "double" << QVariant(0.5) << "<r>0.5</r>";
    // Numbers are written with six significant digits, so 1234.5678 is stored as 1234.57 and the
    // rest is lost.
    QTest::newRow("double six digits") << "" << QByteArray("r") << "double" << QVariant(1234.5678) << "<r>1234.57</r>";
    // Beyond six digits the exponent form is used. The stored text reads back as 1234570, not as
    // the 1234567 that was set.
    QTest::newRow("double exponent") << "" << QByteArray("r") << "double" << QVariant(1234567.0)
                                     << "<r>1.23457e+06</r>";
    QTest::newRow("double small") << "" << QByteArray("r") << "double" << QVariant(0.0000125) << "<r>1.25e-05</r>";
    // Widened to double, 0.1f is slightly more than 0.1; six digits are few enough to hide the
    // difference.
    QTest::newRow("float") << "" << QByteArray("f") << "float" << QVariant(0.1f) << "<f>0.1</f>";

    // Full alpha is left out, so an opaque colour keeps the short form; otherwise the alpha is
    // added as a decimal number.
    QTest::newRow("color opaque") << "" << QByteArray("c") << "color" << QVariant(red) << "<c>#ff0000</c>";
    QTest::newRow("color alpha") << "" << QByteArray("c") << "color" << QVariant(QColor(255, 0, 0, 128))
                                 << "<c>#ff0000,128</c>";
    // An invalid colour is written as "none", which the reader turns back into an invalid colour.
    // Removing the element would bring the default back instead.
    QTest::newRow("color invalid") << "<c>#ff0000</c>" << QByteArray("c") << "color" << QVariant(QColor())
                                   << "<c>none</c>";

    QTest::newRow("date") << "" << QByteArray("d") << "date" << QVariant(QDate(2024, 2, 29)) << "<d>2024-02-29</d>";
    QTest::newRow("date invalid creates nothing") << "" << QByteArray("d") << "date" << QVariant(QDate()) << "";
    QTest::newRow("datetime local") << "" << QByteArray("t") << "datetime" << QVariant(newYear2020)
                                    << "<t>2020-01-01T00:00:00</t>";
    // A UTC time gets the suffix Z, while the local time above has none, so the two kinds stay
    // distinct in the file.
    QTest::newRow("datetime utc") << "" << QByteArray("t") << "datetime"
                                  << QVariant(QDateTime(QDate(2020, 1, 1), QTime(12, 30), Qt::UTC))
                                  << "<t>2020-01-01T12:30:00Z</t>";
    QTest::newRow("variant") << "" << QByteArray("v") << "variant" << QVariant(5) << "<v>5</v>";

    // The old items are removed wherever they stand and the new ones are added at the end, so the
    // list moves behind the other element. Empty strings are written too, which lets the reader
    // return all three items.
    QTest::newRow("list replaces and goes last")
        << "<tag>old</tag><a/><tag>older</tag>" << QByteArray("tag") << "list"
        << QVariant(QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")})
        << "<a/><tag>a</tag><tag></tag><tag>b</tag>";
    // With an empty list no element remains, so a later read would return its default.
    QTest::newRow("empty list removes") << "<tag>a</tag><a/><tag>b</tag>" << QByteArray("tag") << "list"
                                        << QVariant(QStringList()) << "<a/>";

    // A QVariantMap is ordered by key, so the output does not depend on the order in which entries
    // were inserted.
    QTest::newRow("map sorted by id") << "" << QByteArray("m") << "map"
                                      << QVariant(QVariantMap{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}})
                                      << R"(<m><value id="a">1</value><value id="b">2</value></m>)";
    // Unlike an empty list, an empty map leaves an element behind. It is a new one at the end,
    // which is why it now follows its neighbour.
    QTest::newRow("empty map keeps element")
        << R"(<m><value id="a">1</value></m><a/>)" << QByteArray("m") << "map" << QVariant(QVariantMap()) << "<a/><m/>";
    // Only the last matching element is replaced. As reading merges all of them, "a" from the
    // first would still be read next to the new "c".
    QTest::newRow("map replaces only the last")
        << R"(<m><value id="a">1</value></m><m><value id="b">2</value></m><a/>)" << QByteArray("m") << "map"
        << QVariant(QVariantMap{{QStringLiteral("c"), QStringLiteral("3")}})
        << R"(<m><value id="a">1</value></m><a/><m><value id="c">3</value></m>)";
}

void TestWzConfigNode::writing()
{
    QFETCH(QString, children);
    QFETCH(QByteArray, key);
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    Fixture fixture(children);
    write(*fixture.config, kind, key, value);
    QCOMPARE(fixture.children(), expected);
}

void TestWzConfigNode::scriptValue()
{
    // Scripts reach settings only through the meta-object, so both overloads must be there.
    const QMetaObject *meta = &WzConfigNode::staticMetaObject;
    // Subtracting the offset leaves the members declared by this class and drops those inherited
    // from QObject.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 0);
    // The exact count makes the test fail as soon as another method is opened to scripts. The two
    // signatures below are checked by index, so their order of declaration matters as well.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 2);
    QCOMPARE(meta->method(meta->methodOffset()).methodSignature(), QByteArray("value(QByteArray)"));
    QCOMPARE(meta->method(meta->methodOffset() + 1).methodSignature(), QByteArray("value(QString)"));

    Fixture fixture(QStringLiteral("<quality>90</quality><empty/>"));
    QString result;
    // The overload is chosen at run time by the type name of the argument, so passing a QByteArray
    // here and a QString below reaches both methods.
    QVERIFY(QMetaObject::invokeMethod(fixture.config.get(), "value", Q_RETURN_ARG(QString, result),
                                      Q_ARG(QByteArray, "quality")));
    QCOMPARE(result, u"90");
    QVERIFY(QMetaObject::invokeMethod(fixture.config.get(), "value", Q_RETURN_ARG(QString, result),
                                      Q_ARG(QString, QStringLiteral("quality"))));
    QCOMPARE(result, u"90");
    // This lookup takes no default, so an absent setting simply reads as empty text.
    QCOMPARE(fixture.config->value(QByteArray("missing")), QString());
    QVERIFY(fixture.config->value(QStringLiteral("empty")).isEmpty());
}

void TestWzConfigNode::findOrCreateChildElement()
{
    // An inner element with the wanted name comes first in document order. Finding the text "x"
    // proves that only direct children are searched.
    Fixture fixture(QStringLiteral("<element><elements/></element><elements>x</elements>"));
    const QDomNode existing = fixture.config->findOrCreateChildElement("elements");
    QCOMPARE(existing.toElement().text(), u"x");

    const QDomNode created = fixture.config->findOrCreateChildElement("skin");
    // The new element is attached to the root at once, behind the existing children, so the caller
    // need not insert it.
    QCOMPARE(created.parentNode(), fixture.document.documentElement());
    QCOMPARE(fixture.children(), u"<element><elements/></element><elements>x</elements><skin/>");
    // QDom nodes compare equal only if they are handles to the same node, so this shows that the
    // second call finds the element and does not add another.
    QCOMPARE(fixture.config->findOrCreateChildElement("skin"), created);
}

void TestWzConfigNode::detachedElementStaysUsable()
{
    Fixture fixture(QStringLiteral("<item><n>1</n></item>"));
    QDomElement item = fixture.document.documentElement().firstChildElement();
    // The view gets a handle of its own to the element, and this is what it relies on once the
    // others are gone.
    WzConfigNode view(item);
    fixture.document.documentElement().removeChild(item);
    // QDom nodes are reference-counted. With this handle cleared and the element out of the tree,
    // the view is what keeps it alive.
    item = {};

    view.setIntValue("n", 2);
    // Adding a new child must work on a detached element too, not just changing the one that is
    // there.
    view.setStringValue("title", QStringLiteral("t"));
    QCOMPARE(view.intValue("n", 0), 2);
    QCOMPARE(view.stringValue("title", QString()), u"t");
    // The root stays empty: writing through the view does not put the element back into the
    // document.
    QCOMPARE(fixture.children(), QString());
}

// QColor needs no GUI application, so a plain QCoreApplication is enough for these tests.
QTEST_GUILESS_MAIN(TestWzConfigNode)
#include "tst_wzconfignode.moc"
