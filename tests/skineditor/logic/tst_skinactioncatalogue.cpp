/*
 * Checks the lookup tables behind the action editor without opening it: which box entry a stored
 * action type belongs to, whether the type is still offered, and what kind of target it needs. The
 * tables are also walked entry by entry, so that lists and reverse lookups agree and labels exist.
 * Variable operations and the parsing of CSS lengths are covered by rows of inputs and expected
 * results. The vocabulary has to be filled before the label checks run.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skincsslength.h"
#include "skineditor/logic/skinactioncatalogue.h"

#include <QSet>
#include <QtTest>

namespace C = SkinActionCatalogue;

// Lets the enum travel through a test data column; addColumn() and QFETCH need the type known to
// the meta-type system.
Q_DECLARE_METATYPE(ActionTargetKind)

class tst_SkinActionCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }

    void storedType_data();
    void storedType();
    void categoriesListTheirOwnTypes();
    void sourceBox();
    void variableOperations_data();
    void variableOperations();
    void cssLength_data();
    void cssLength();
};

// Stands in for "no entry" when an optional is unpacked with value_or(), so it must be a number
// that no box entry uses.
constexpr int NoBoxItem = -2;

void tst_SkinActionCatalogue::storedType_data()
{
    QTest::addColumn<int>("type");
    // For a type inside a category this is the number of the category's first type: stop media,
    // 47, belongs to the entry 46.
    QTest::addColumn<int>("boxItem"); // NoBoxItem where the editor has no place for it
    QTest::addColumn<bool>("offered");
    QTest::addColumn<ActionTargetKind>("target");

    QTest::newRow("none") << 0 << 0 << true << ActionTargetKind::None;
    QTest::newRow("first of its category") << 1 << 1 << true << ActionTargetKind::None;
    QTest::newRow("zoom in") << 5 << 1 << true << ActionTargetKind::None;
    // The lookup goes by number, not by label: 69 reads like 5 in the box but has no place there.
    QTest::newRow("map zoom in, same label") << 69 << NoBoxItem << false << ActionTargetKind::None;
    QTest::newRow("map set zoom, same label") << 88 << NoBoxItem << false << ActionTargetKind::None;
    QTest::newRow("set zoom under view") << 95 << 9 << true << ActionTargetKind::None;
    QTest::newRow("go to url") << 7 << 7 << true << ActionTargetKind::None;
    QTest::newRow("open next panorama") << 8 << NoBoxItem << false << ActionTargetKind::None;
    QTest::newRow("toggle full screen") << 13 << 14 << true << ActionTargetKind::None;
    // Having a place and being offered are separate: 78 opens under 14, yet the type list of that
    // category doesn't offer it.
    QTest::newRow("enter vr: fullscreen, no type") << 78 << 14 << false << ActionTargetKind::None;
    QTest::newRow("vr skin visibility") << 93 << 14 << false << ActionTargetKind::None;
    QTest::newRow("animation under auto rotate") << 65 << 25 << false << ActionTargetKind::None;
    QTest::newRow("element size") << 84 << 16 << true << ActionTargetKind::Element;
    QTest::newRow("z-index") << 87 << 16 << true << ActionTargetKind::Element;
    QTest::newRow("hide") << 34 << 35 << true << ActionTargetKind::Element;
    QTest::newRow("trigger click") << 44 << 44 << true << ActionTargetKind::Element;
    QTest::newRow("set value") << 45 << 45 << true << ActionTargetKind::SettableElement;
    QTest::newRow("stop media") << 47 << 46 << true << ActionTargetKind::Media;
    // The target depends on the type and not on its category: 92 and 47 share the entry 46, but
    // only 47 takes a media target.
    QTest::newRow("autoplay media has no target") << 92 << 46 << true << ActionTargetKind::None;
    QTest::newRow("toggle muted") << 58 << 54 << true << ActionTargetKind::Media;
    QTest::newRow("old video play") << 36 << NoBoxItem << false << ActionTargetKind::None;
    QTest::newRow("lensflares under player settings") << 66 << 60 << false << ActionTargetKind::None;
    QTest::newRow("change margin") << 94 << 60 << true << ActionTargetKind::None;
    QTest::newRow("set variable value") << 62 << 62 << true << ActionTargetKind::Variable;
    QTest::newRow("player-bound type") << 1007 << NoBoxItem << false << ActionTargetKind::None;
    QTest::newRow("unknown number") << 500 << NoBoxItem << false << ActionTargetKind::None;
}

void tst_SkinActionCatalogue::storedType()
{
    QFETCH(int, type);
    QFETCH(int, boxItem);
    QFETCH(bool, offered);
    QFETCH(ActionTargetKind, target);

    QCOMPARE(C::actionBoxItemForType(type).value_or(NoBoxItem), boxItem);
    QCOMPARE(C::isOfferedType(type), offered);
    QCOMPARE(C::targetKind(type), target);
}

// Every offered type must lead back to the entry that lists it, or the editor would open
// a stored action under the wrong category and lose its type.
void tst_SkinActionCatalogue::categoriesListTheirOwnTypes()
{
    // Shared by all categories, so a type listed in two of them fails, not just one repeated
    // within a list.
    QSet<int> seen;
    for (const ActionBoxEntry &entry : C::actionBoxEntries()) {
        QVERIFY2(!entry.text().isEmpty(), qPrintable(QString::number(entry.itemData)));
        if (!entry.isCategory()) {
            // An entry that is no category stands for a single action type, and its item data is
            // that type.
            QCOMPARE(C::actionBoxItemForType(entry.itemData), entry.itemData);
            continue;
        }
        // Fixes the rule that a category is identified by its first type. value(0) keeps an empty
        // list from aborting the run.
        QCOMPARE(entry.types.value(0), entry.itemData);
        for (int type : entry.types) {
            // Separators only divide the list on screen and have neither a label nor a category,
            // so the checks skip them.
            if (type == ActionTypeSeparator)
                continue;
            QVERIFY2(!seen.contains(type), qPrintable(QString::number(type)));
            seen.insert(type);
            QVERIFY(!skinActionTypeLabels.value(type).isEmpty());
            QCOMPARE(C::actionBoxItemForType(type), entry.itemData);
        }
    }
    // The separators count as rows of the "Type:" box.
    const ActionBoxEntry *positionSize = C::actionBoxEntry(16);
    QVERIFY(positionSize);
    // Position 10 is a row of the box, not a count of types: dropping a separator ahead of 83
    // would shift it and every row after it.
    QCOMPARE(positionSize->types.indexOf(83), 10);
    QCOMPARE(positionSize->types.indexOf(84), 11);
}

void tst_SkinActionCatalogue::sourceBox()
{
    const QList<ActionSourceBoxEntry> &entries = C::sourceBoxEntries();
    // The two ends of the list are fixed, so a new source goes between them.
    QCOMPARE(entries.first().source, SkinActionSource::None);
    QCOMPARE(entries.last().source, SkinActionSource::VariableChanged);
    QSet<int> seen;
    for (const ActionSourceBoxEntry &entry : entries) {
        const int source = static_cast<int>(entry.source);
        QVERIFY2(!seen.contains(source), qPrintable(QString::number(source)));
        seen.insert(source);
        QVERIFY(!skinActionSourceLabels.value(source).isEmpty());
    }
    // Stored only: never offered, still loaded and kept.
    for (int source : {12, 20, 23, 24, 25, 26, 27, 28})
        QVERIFY(!C::isOfferedSource(source));
    // The counterpart to the loop above: a lookup that refused everything would pass there and
    // fail here.
    QVERIFY(C::isOfferedSource(7));
}

void tst_SkinActionCatalogue::variableOperations_data()
{
    QTest::addColumn<int>("variableType");
    QTest::addColumn<QList<int>>("operations"); // empty: the list is left as it is
    QTest::newRow("text") << int(SkinVariableText) << QList<int>{0, 1, 2};
    // The comparison includes the order, and 7 comes before 6 in the list for numbers.
    QTest::newRow("number") << int(SkinVariableNumber) << QList<int>{0, 1, 2, 3, 4, 5, 7, 6};
    QTest::newRow("boolean") << int(SkinVariableBoolean) << QList<int>{0, 8, 9, 10};
    QTest::newRow("hotspot") << int(SkinVariableHotspot) << QList<int>{};
}

void tst_SkinActionCatalogue::variableOperations()
{
    QFETCH(int, variableType);
    QFETCH(QList<int>, operations);
    // A missing list is compared as an empty one, which is how the hotspot row expresses that
    // there is none.
    QCOMPARE(C::variableOperationsFor(variableType).value_or(QList<int>{}), operations);
}

void tst_SkinActionCatalogue::cssLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("unit");
    QTest::newRow("percent") << "12%" << 12 << "%";
    QTest::newRow("pixels") << "12px" << 12 << "px";
    // Blanks around the number are ignored, and a number without a unit counts as pixels.
    QTest::newRow("bare, spaced") << "  12 " << 12 << "px";
    QTest::newRow("spaced percent") << " -7 %" << -7 << "%";
    // Only a lower-case "px" is taken off. "12PX" is no number as a whole, so the value falls to 0
    // and the unit to the default.
    QTest::newRow("upper-case unit does not convert") << "12PX" << 0 << "px";
    // With the percent sign taken as the unit, "5px" is left over, which doesn't convert, hence 0
    // with "%".
    QTest::newRow("percent wins over px") << "5px%" << 0 << "%";
    QTest::newRow("empty") << "" << 0 << "px";
}

void tst_SkinActionCatalogue::cssLength()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, unit);
    const CssLength length = parseCssLength(text);
    QCOMPARE(length.value, value);
    QCOMPARE(length.unit, unit);
}

// No widget or window is involved, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_SkinActionCatalogue)
#include "tst_skinactioncatalogue.moc"
