/*
 * Checks the tables that map enumeration numbers to keywords and labels, the placeholder labels
 * and groups, and the test for numeric placeholders. The tables are shared state filled by
 * registerConfigEnumerations(), so initTestCase() first looks at them empty and then registers,
 * and the later tests read what it left. A data row names its table by a string, which lookup()
 * turns into three callables of one shape, whatever character type the table stores. The last test
 * registers twice more, first under a translator and then without one, so the plain labels are
 * back at the end.
 */
#include "config/configenumerations.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <map>

namespace {

// Uniform access to text and Latin-1 tables, so that one data table covers both.
struct Lookup
{
    // Gives an empty string for a number that has no entry.
    std::function<QString(int)> keyword;
    // The second argument is what comes back when the keyword is not in the table.
    std::function<int(const QString &, int)> value;
    std::function<QString(int)> label;
};

// Holds the table by reference, so the callables read its entries at the time of the call and the
// table has to outlive the Lookup.
Lookup lookupOf(const WzTextEnumeration &enumeration)
{
    // Capturing the reference parameter binds to the table itself, so the lambdas stay valid after
    // this function has returned.
    return {[&](int value) { return enumKeyword(enumeration, value); },
            [&](const QString &keyword, int fallback) { return enumValue(enumeration, keyword, fallback); },
            [&](int value) { return enumLabel(enumeration, value); }};
}

// Widens Latin-1 keywords to QString on the way out and narrows the searched text on the way in,
// so the tests can compare both kinds of table as text.
Lookup lookupOf(const WzLatin1Enumeration &enumeration)
{
    return {[&](int value) { return QString::fromLatin1(enumKeyword(enumeration, value)); },
            [&](const QString &keyword, int fallback) { return enumValue(enumeration, keyword.toLatin1(), fallback); },
            [&](int value) { return enumLabel(enumeration, value); }};
}

// An unknown name makes at() throw, so a misspelt table in a data row stops the test instead of
// passing as an empty table. The returned reference stays valid because the map is static and is
// not changed after it is built.
const Lookup &lookup(const QString &name)
{
    using namespace WzConfigEnum;
    // Built once, on the first call. It needs no rebuilding after a new registration, since its
    // callables refer to the tables and hold no entries.
    static const std::map<QString, Lookup> lookups = {
        {QStringLiteral("ObjectInputType"), lookupOf(ObjectInputType)},
        {QStringLiteral("ObjectControlType"), lookupOf(ObjectControlType)},
        {QStringLiteral("ZoomMaxUnit"), lookupOf(ZoomMaxUnit)},
        {QStringLiteral("QtvrAutoPlayType"), lookupOf(QtvrAutoPlayType)},
        {QStringLiteral("HotspotItemType"), lookupOf(HotspotItemType)},
        {QStringLiteral("HotspotLinkType"), lookupOf(HotspotLinkType)},
        {QStringLiteral("HotspotLinkTypePlayer"), lookupOf(HotspotLinkTypePlayer)},
        {QStringLiteral("HotspotLinkSubType"), lookupOf(HotspotLinkSubType)},
        {QStringLiteral("ScalingType"), lookupOf(ScalingType)},
        {QStringLiteral("FlashScalingType"), lookupOf(FlashScalingType)},
        {QStringLiteral("PolygonViewMode"), lookupOf(PolygonViewMode)},
        {QStringLiteral("GuideUnit"), lookupOf(GuideUnit)},
        {QStringLiteral("Placeholder"), lookupOf(Placeholder)},
    };
    return lookups.at(name);
}

// Stands in for an installed translation: marks every label of one context.
class MarkingTranslator : public QTranslator
{
public:
    // No file is loaded here, and installTranslator() reports failure for an empty translator, so
    // the check on its result depends on this override.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string lets Qt go on to the source text, so other contexts keep their labels:
        // "Min" of ScalingType becomes "<Min>", while "Pixels" of GuideUnit stays "Pixels".
        return qstrcmp(context, "ScalingType") == 0 ? QStringLiteral("<%1>").arg(QLatin1String(sourceText)) : QString();
    }
};

// The order of the keywords counts, since whole lists are compared. It need not follow the
// numbers: "col" (63) comes before "row" (62).
const QList<QPair<PlaceholderGroup, QStringList>> expectedGroups = {
    {PlaceholderGroup::Loading,
     {QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("p")}},
    {PlaceholderGroup::Position,
     {QStringLiteral("ap"), QStringLiteral("at"), QStringLiteral("az"), QStringLiteral("col"), QStringLiteral("row"),
      QStringLiteral("state")}},
    {PlaceholderGroup::Hotspot,
     {QStringLiteral("hs"), QStringLiteral("hd"), QStringLiteral("hu"), QStringLiteral("ht"), QStringLiteral("hc"),
      QStringLiteral("hid"), QStringLiteral("hSid"), QStringLiteral("r")}},
    {PlaceholderGroup::UserData,
     {QStringLiteral("ut"), QStringLiteral("ud"), QStringLiteral("ua"), QStringLiteral("ue"), QStringLiteral("uc"),
      QStringLiteral("us"), QStringLiteral("ui"), QStringLiteral("uo")}},
    {PlaceholderGroup::Cloner, {QStringLiteral("ctag"), QStringLiteral("ctitle"), QStringLiteral("cdesc")}},
    {PlaceholderGroup::ClonerShort, {QStringLiteral("ctag"), QStringLiteral("ctitle")}},
    {PlaceholderGroup::Object, {QStringLiteral("cols"), QStringLiteral("rows"), QStringLiteral("states")}},
};

// A failed QCOMPARE returns only from this helper. The test is marked as failed, but the calling
// function carries on.
void compareGroups()
{
    for (const auto &[group, keywords] : expectedGroups)
        QCOMPARE(placeholderGroup(group), keywords);
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in the order they are declared, calling the
// function with the _data suffix for the rows of the test with the same name.
class TestConfigEnumerations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void valueFallback_data();
    void valueFallback();
    void placeholders_data();
    void placeholders();
    void placeholderGroups();
    void isNumericPlaceholder_data();
    void isNumericPlaceholder();
    // Stands last because it changes the shared labels: a check that fails halfway returns before
    // the plain labels are registered again.
    void labelsFollowTranslationAtRegistration();
};

// The first checks hold only while nothing in this process has registered the tables. If one of
// them fails, Qt Test does not run the test functions that follow.
void TestConfigEnumerations::initTestCase()
{
    // Before registration every lookup answers as for a missing entry.
    QCOMPARE(enumKeyword(WzConfigEnum::ObjectInputType, 0), QString());
    QCOMPARE(enumKeyword(WzConfigEnum::ZoomMaxUnit, 1), QByteArray());
    // After registration "min" has the value 1, so getting the fallback 7, which no ScalingType
    // row uses, shows that the table is still empty.
    QCOMPARE(enumValue(WzConfigEnum::ScalingType, QStringLiteral("min"), 7), 7);
    QCOMPARE(enumLabel(WzConfigEnum::GuideUnit, 0), QString());
    QCOMPARE(placeholderLabel(QStringLiteral("r")), QString());
    QVERIFY(placeholderGroup(PlaceholderGroup::Loading).isEmpty());

    registerConfigEnumerations();
}

void TestConfigEnumerations::entries_data()
{
    QTest::addColumn<QString>("enumeration");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("label");

    // Tables without labels leave out the last argument, and entries() then expects an empty
    // label. The row is named after table and number, such as "ScalingType 1".
    const auto add = [](const char *enumeration, int value, const char *keyword, const char *label = "") {
        QTest::addRow("%s %d", enumeration, value) << enumeration << value << keyword << label;
    };
    add("ObjectInputType", 0, "images", "Individual Images");
    add("ObjectInputType", 1, "strip", "Image Strip");
    add("ObjectInputType", 2, "qtvr", "QuickTime VR");
    add("ObjectInputType", 3, "sequence", "Image Sequence");
    add("ObjectInputType", 4, "3dmodel", "3D Model");
    // One past the last entry: keyword and label must both come back empty.
    add("ObjectInputType", 5, "");
    add("ObjectControlType", 0, "grabber", "Grabber/Scroller");
    add("ObjectControlType", 1, "absolute", "Absolute");
    add("ObjectControlType", 2, "joystick", "Joystick");
    add("ZoomMaxUnit", 0, "factor");
    add("ZoomMaxUnit", 1, "pixels");
    add("QtvrAutoPlayType", 0, "off", "Off");
    add("QtvrAutoPlayType", 1, "rotate", "Rotate");
    add("QtvrAutoPlayType", 2, "pingpong", "Ping-Pong");
    add("QtvrAutoPlayType", 3, "rotateonce", "Rotate Once");
    add("HotspotItemType", 0, "area");
    add("HotspotItemType", 1, "point");
    add("HotspotItemType", 2, "poly");
    add("HotspotLinkType", 0, "unknown", "Unknown");
    add("HotspotLinkType", 1, "url", "URL");
    add("HotspotLinkType", 2, "image", "Image");
    add("HotspotLinkType", 3, "info", "Info");
    add("HotspotLinkType", 4, "video", "Video");
    add("HotspotLinkType", 5, "pdf", "PDF");
    // An entry that exists although its keyword is empty. Only its label tells it from a missing
    // one.
    add("HotspotLinkTypePlayer", 0, "", "Unknown");
    add("HotspotLinkTypePlayer", 1, "ht_url", "URL");
    add("HotspotLinkTypePlayer", 2, "ht_image", "Image");
    add("HotspotLinkTypePlayer", 3, "ht_info", "Info");
    add("HotspotLinkTypePlayer", 4, "ht_video", "Video");
    add("HotspotLinkTypePlayer", 5, "ht_pdf", "PDF");
    add("HotspotLinkSubType", 0, "unknown");
    add("HotspotLinkSubType", 1, "videofile");
    add("HotspotLinkSubType", 2, "videourl");
    add("HotspotLinkSubType", 3, "videovimeo");
    add("HotspotLinkSubType", 4, "videoyoutube");
    add("ScalingType", 0, "no", "None");
    add("ScalingType", 1, "min", "Min");
    add("ScalingType", 2, "max", "Max");
    add("ScalingType", 3, "horizontal", "Horizontal");
    add("ScalingType", 4, "vertical", "Vertical");
    add("FlashScalingType", 0, "no");
    add("FlashScalingType", 1, "stage");
    add("FlashScalingType", 2, "noborder");
    add("FlashScalingType", 3, "exact");
    add("FlashScalingType", 4, "showall");
    // Numbers may be negative, so a table cannot be taken for a list indexed from zero.
    add("PolygonViewMode", -1, "disabled", "Disabled");
    add("PolygonViewMode", 0, "hidden", "Always Hidden");
    add("PolygonViewMode", 1, "visible", "Always Visible");
    add("PolygonViewMode", 2, "showone", "Show Current");
    add("PolygonViewMode", 3, "showall", "Show All");
    add("GuideUnit", 0, "pixels", "Pixels");
    add("GuideUnit", 1, "percent", "Percent");
    add("GuideUnit", 2, "");
}

void TestConfigEnumerations::entries()
{
    QFETCH(QString, enumeration);
    QFETCH(int, value);
    QFETCH(QString, keyword);
    QFETCH(QString, label);

    const Lookup &table = lookup(enumeration);
    QCOMPARE(table.keyword(value), keyword);
    QCOMPARE(table.label(value), label);
    // An empty keyword may mean a missing entry, as for ObjectInputType 5, where the way back has
    // nothing to find. The fallback -99 is not a number in any row, so a miss cannot pass for a
    // hit.
    if (!keyword.isEmpty())
        QCOMPARE(table.value(keyword, -99), value);
}

void TestConfigEnumerations::valueFallback_data()
{
    QTest::addColumn<QString>("enumeration");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("expected");

    QTest::newRow("case-sensitive") << "ObjectInputType"
                                    << "QTVR" << -99;
    QTest::newRow("label is not a keyword") << "GuideUnit"
                                            << "Pixels" << -99;
    QTest::newRow("empty text without empty keyword") << "PolygonViewMode"
                                                      << "" << -99;
    // This table has an entry with an empty keyword, so empty text finds 0 here, while for
    // PolygonViewMode it gives the fallback.
    QTest::newRow("empty player keyword") << "HotspotLinkTypePlayer"
                                          << "" << 0;
    QTest::newRow("stored keyword is not a player keyword") << "HotspotLinkTypePlayer"
                                                            << "url" << -99;
    QTest::newRow("lowest value wins") << "FlashScalingType"
                                       << "no" << 0;
}

void TestConfigEnumerations::valueFallback()
{
    QFETCH(QString, enumeration);
    QFETCH(QString, keyword);
    QFETCH(int, expected);

    QCOMPARE(lookup(enumeration).value(keyword, -99), expected);
}

// A row with the number -1 is a keyword that has no number. A row with an empty keyword is a
// number that has no entry, such as 6 or 60.
void TestConfigEnumerations::placeholders_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("label");

    const auto add = [](int value, const char *keyword, const char *label) {
        QTest::addRow("%d %s", value, keyword) << value << keyword << label;
    };
    add(0, "b", "bytes loaded");
    add(1, "t", "bytes total");
    add(2, "B", "kilo bytes loaded");
    add(3, "T", "kilo bytes total");
    add(4, "p", "percentage loaded");
    add(5, "ap", "current pan angle");
    add(6, "", "");
    add(7, "at", "current tilt angle");
    add(8, "af", "current field of view");
    add(14, "hs", "hotspot title");
    add(15, "hd", "hotspot description");
    add(16, "hu", "hotspot URL");
    add(17, "ht", "hotspot target");
    add(18, "hap", "hotspot pan");
    add(19, "hat", "hotspot tilt");
    add(25, "hc", "hotspot custom image url");
    add(26, "hid", "hotspot id");
    add(27, "hSid", "hotspot skin id");
    add(28, "ut", "user data title");
    add(29, "ud", "user data description");
    add(30, "ua", "user data author");
    add(31, "ue", "user data date/time");
    add(32, "uc", "user data copyright");
    add(33, "us", "user data source");
    add(34, "ui", "user data information");
    add(35, "uo", "user data comment");
    add(58, "ctag", "cloner tag/id");
    add(59, "ctitle", "cloner title");
    add(60, "", "");
    add(61, "cdesc", "cloner description");
    add(62, "row", "current row");
    add(63, "col", "current column");
    add(64, "state", "current state");
    add(65, "rows", "rows");
    add(66, "cols", "columns");
    add(67, "states", "states");
    add(68, "az", "current zoom");
    // Labels reach further than the numbered table: "r" has a label, yet searching for its number
    // gives the fallback.
    QTest::newRow("label without value") << -1 << "r"
                                         << "player base path";
    QTest::newRow("wrong case") << -1 << "HAP"
                                << "";
}

void TestConfigEnumerations::placeholders()
{
    QFETCH(int, value);
    QFETCH(QString, keyword);
    QFETCH(QString, label);

    QCOMPARE(placeholderLabel(keyword), label);
    // For an empty keyword the row's number is a gap to look at, not a result to find, so (6, "")
    // expects -1 while (5, "ap") expects 5. For "r" the expected number and the fallback are both
    // -1.
    QCOMPARE(enumValue(WzConfigEnum::Placeholder, keyword, -1), keyword.isEmpty() ? -1 : value);
    if (value >= 0)
        QCOMPARE(enumKeyword(WzConfigEnum::Placeholder, value), keyword);
}

void TestConfigEnumerations::placeholderGroups()
{
    compareGroups();
}

// Two rules meet here: a text that starts with "$(hD" counts whatever follows, while the others
// must match as a whole and in the right case.
void TestConfigEnumerations::isNumericPlaceholder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    QTest::newRow("hD prefix") << "$(hD" << true;
    QTest::newRow("hD anything after") << "$(hDistance) and more" << true;
    // Differs from the accepted prefix only in case: "hd" is the hotspot description, which is
    // text.
    QTest::newRow("hd lower case") << "$(hd)" << false;
    QTest::newRow("alt") << "$(alt)" << true;
    QTest::newRow("altf") << "$(altf)" << true;
    QTest::newRow("hdg") << "$(hdg)" << true;
    QTest::newRow("hap") << "$(hap)" << true;
    QTest::newRow("hat") << "$(hat)" << true;
    // One character after the closing parenthesis is enough to fail, unlike after the "$(hD"
    // prefix.
    QTest::newRow("hap followed by text") << "$(hap)°" << false;
    QTest::newRow("hap upper case") << "$(HAP)" << false;
    QTest::newRow("text placeholder") << "$(hs)" << false;
    QTest::newRow("empty") << "" << false;
}

void TestConfigEnumerations::isNumericPlaceholder()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);

    // Without the leading colons the name would find this test method, which takes no argument,
    // and the call would not compile.
    QCOMPARE(::isNumericPlaceholder(text), numeric);
}

void TestConfigEnumerations::labelsFollowTranslationAtRegistration()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    registerConfigEnumerations();
    // The translator is gone before the labels are read, so "<Min>" can only come from text stored
    // during registration.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(enumLabel(WzConfigEnum::ScalingType, 1), u"<Min>");
    QCOMPARE(enumLabel(WzConfigEnum::GuideUnit, 0), u"Pixels");
    // Registering again must not repeat menu entries.
    compareGroups();

    // Registering without the translator replaces the stored labels, which puts back what other
    // tests expect.
    registerConfigEnumerations();
    QCOMPARE(enumLabel(WzConfigEnum::ScalingType, 1), u"Min");
}

// Provides the QCoreApplication that translators are installed on, without needing a display.
QTEST_GUILESS_MAIN(TestConfigEnumerations)
#include "tst_configenumerations.moc"
