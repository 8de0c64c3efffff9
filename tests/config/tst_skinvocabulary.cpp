/*
 * Checks the shared tables that tie skin file keys, numeric ids, editor labels and script texts
 * together. The tables are filled once before the first test, and the data rows carry pointers to
 * them, so a test sees their current content. Most tests compare single lookups with literal rows,
 * while others walk whole tables to check that stored keys read back and that labelled ids have a
 * key. The translator tests install a marking translator, refill the tables to see its effect,
 * then remove it and refill again, because the same tables serve the other tests.
 */
#include "config/vocabulary/skinvocabulary.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

// Marks every text it translates with its context, so a test can tell which texts
// went through the translator and under which context.
class MarkingTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report itself as empty.
    // installTranslator() returns false for an empty translator, and the tests verify its result.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both places are filled in one pass, so a percent sign inside the source text is not
        // taken for a placeholder. Context "Action Type" with text "Pan Left" gives "[Action
        // Type]Pan Left".
        return QStringLiteral("[%1]%2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }
};

// Test columns are stored and fetched by meta-type, so the pointer types must be declared, outside
// any namespace, before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(SkinKeyTable *)
Q_DECLARE_METATYPE(SkinTextTable *)

namespace {

// Every table of single keys that skin files store.
QList<std::pair<const char *, SkinKeyTable *>> keyTables()
{
    // The names become the row names in keysReadBack_data(). Action types are left out because one
    // id can have several keys there; actionKeysReadBack() covers them.
    return {{"action sources", &skinActionSourceKeys},
            {"timing functions", &skinTimingFunctionKeys},
            {"modifier types", &skinModifierTypeKeys},
            {"modifier sources", &skinModifierSourceKeys},
            {"logic properties", &skinLogicPropertyKeys},
            {"logic triggers", &skinLogicTriggerKeys},
            {"logic comparisons", &skinLogicComparisonKeys},
            {"logic operators", &skinLogicOperatorKeys},
            {"variable types", &skinVariableTypeKeys},
            {"variable property types", &skinVariablePropertyTypeKeys},
            {"element types", &skinElementTypeKeys},
            {"units", &skinUnitKeys},
            {"scroll bar visibility", &skinScrollbarVisibilityKeys},
            {"scaling", &skinScalingKeys},
            {"cloner directions", &skinClonerDirectionKeys},
            {"cloner sources", &skinClonerSourceKeys},
            {"timer types", &skinTimerTypeKeys},
            {"timer repeats", &skinTimerRepeatKeys},
            {"font weights", &skinFontWeightKeys},
            {"cursors", &skinCursorKeys},
            {"video types", &skinVideoTypeKeys},
            {"video hotspot types", &skinVideoHotspotTypeKeys},
            {"lottie hover actions", &skinLottieHoverActionKeys},
            {"external file types", &skinExternalFileTypeKeys},
            {"colour categories", &skinColorCategoryKeys}};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and fetches the rows of a
// data-driven test from its partner slot first.
class tst_SkinVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before all others, so the tests that only look things up need
    // not fill the tables themselves.
    void initTestCase() { fillSkinVocabulary(); }

    // A slot whose name ends in _data is not run as a test: it builds the rows for the slot of the
    // same name without that ending.
    void actionTypeKeys_data();
    void actionTypeKeys();
    void keys_data();
    void keys();
    void fallbackForUnknownKeys();
    void labels_data();
    void labels();
    void scriptTexts_data();
    void scriptTexts();
    void keysReadBack_data();
    void keysReadBack();
    void actionKeysReadBack();
    void labelledIdsHaveKeys_data();
    void labelledIdsHaveKeys();
    void keyboard_data();
    void keyboard();
    void tagColors();
    void translatedLabels_data();
    void translatedLabels();
    void refillFollowsTranslator();
};

// Each row reads a key and writes the id back: written is what a skin file then holds.
void tst_SkinVocabulary::actionTypeKeys_data()
{
    // The column names and types must match the QFETCH lines of the test, which look the values up
    // by name at run time.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("written");

    // Older skins hold misspelt forms: they still read, and the correct keyword is written.
    QTest::newRow("tooglefullscreen") << "tooglefullscreen" << 13 << "togglefullscreen";
    QTest::newRow("togglefullscreen") << "togglefullscreen" << 13 << "togglefullscreen";
    QTest::newRow("toogleposition") << "toogleposition" << 18 << "toggleposition";
    QTest::newRow("toggleposition") << "toggleposition" << 18 << "toggleposition";
    QTest::newRow("toogleautorotate") << "toogleautorotate" << 27 << "toggleautorotate";
    QTest::newRow("tooglevisible") << "tooglevisible" << 43 << "togglevisible";
    QTest::newRow("togglevisible") << "togglevisible" << 43 << "togglevisible";
    // The legacy keys have ids far above the plain ones, 1000 and 1014 against 95, and are written
    // back unchanged.
    QTest::newRow("legacy rotatepan") << "rotatepan" << 1000 << "rotatepan";
    QTest::newRow("legacy moveyfov") << "moveyfov" << 1014 << "moveyfov";
    // Id 41 has a key but no label, as labels_data() checks too, so a skin that uses it must still
    // read and write correctly.
    QTest::newRow("unlabelled stepforward") << "stepforward" << 41 << "stepforward";
    QTest::newRow("last plain id") << "setzoom" << 95 << "setzoom";
    // An unknown key reads as 0, and the key of 0 is "none". Reading "fly" and writing the id back
    // therefore stores "none".
    QTest::newRow("unknown") << "fly" << 0 << "none";
    QTest::newRow("empty") << "" << 0 << "none";
    QTest::newRow("case-sensitive") << "ToggleVR" << 0 << "none";
}

void tst_SkinVocabulary::actionTypeKeys()
{
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(QString, written);

    // Called without a fallback, id() gives 0 for a key it does not know.
    QCOMPARE(skinActionTypeKeys.id(key), id);
    // Only the id is handed over, so the spelling that was read is lost: "tooglevisible" gives 43,
    // and 43 gives "togglevisible".
    QCOMPARE(skinActionTypeKeys.key(id), written);
}

void tst_SkinVocabulary::keys_data()
{
    QTest::addColumn<SkinKeyTable *>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("written");

    // This spelling is the key of id 7 for both reading and writing, although the label is "Mouse
    // Up". Changing it in the table would make the stored keyword read as 0, as the next row shows
    // for "mouseup".
    QTest::newRow("maouseup") << &skinActionSourceKeys << "maouseup" << 7 << "maouseup";
    QTest::newRow("mouseup is no key") << &skinActionSourceKeys << "mouseup" << 0 << "none";
    QTest::newRow("Click is not click") << &skinActionSourceKeys << "Click" << 0 << "none";
    QTest::newRow("playerup") << &skinActionSourceKeys << "playerup" << 28 << "playerup";
    QTest::newRow("easeout") << &skinTimingFunctionKeys << "easeout" << 3 << "easeout";
    // Here "none" is not a key and gives 0 only as the fallback. Id 0 is written as empty text,
    // unlike the action sources, whose id 0 is written as "none".
    QTest::newRow("modifier type 0 has no key") << &skinModifierTypeKeys << "none" << 0 << "";
    QTest::newRow("modifier movey") << &skinModifierTypeKeys << "movey" << 6 << "movey";
    QTest::newRow("modifier source roll") << &skinModifierSourceKeys << "roll" << 12 << "roll";
    QTest::newRow("modifier source 0 has no key") << &skinModifierSourceKeys << "" << 0 << "";
    QTest::newRow("logic cssclasses") << &skinLogicPropertyKeys << "cssclasses" << 17 << "cssclasses";
    QTest::newRow("trigger numpoinths") << &skinLogicTriggerKeys << "numpoinths" << 50 << "numpoinths";
    QTest::newRow("trigger haszoom") << &skinLogicTriggerKeys << "haszoom" << 59 << "haszoom";
    QTest::newRow("comparison regexp") << &skinLogicComparisonKeys << "regexp" << 10 << "regexp";
    QTest::newRow("operator or") << &skinLogicOperatorKeys << "or" << 1 << "or";
    QTest::newRow("variable hotspot") << &skinVariableTypeKeys << "hotspot" << 3 << "hotspot";
    // In this table "none" is a real key with id 3, so it must not be treated as the fallback
    // value 0.
    QTest::newRow("property type none") << &skinVariablePropertyTypeKeys << "none" << 3 << "none";
    QTest::newRow("element swf") << &skinElementTypeKeys << "swf" << 14 << "swf";
    QTest::newRow("element code") << &skinElementTypeKeys << "code" << 22 << "code";
    // An id has a meaning only within its own table: "auto" is 5 among the units but 2 for the
    // scroll bar visibility in the next row.
    QTest::newRow("unit auto") << &skinUnitKeys << "auto" << 5 << "auto";
    QTest::newRow("scroll bar auto") << &skinScrollbarVisibilityKeys << "auto" << 2 << "auto";
    QTest::newRow("scaling fill") << &skinScalingKeys << "fill" << 5 << "fill";
    QTest::newRow("single column") << &skinClonerDirectionKeys << "singlecolumn" << 3 << "singlecolumn";
    QTest::newRow("cloner floorplans") << &skinClonerSourceKeys << "floorplans" << 4 << "floorplans";
    QTest::newRow("timer manual") << &skinTimerTypeKeys << "manual" << 3 << "manual";
    QTest::newRow("timer toggle") << &skinTimerRepeatKeys << "toggle" << 1 << "toggle";
    // The key looks like a number but is plain text. Its id is 12, so the id cannot be worked out
    // by parsing the key.
    QTest::newRow("font weight 900") << &skinFontWeightKeys << "900" << 12 << "900";
    QTest::newRow("cursor pointer") << &skinCursorKeys << "pointer" << 2 << "pointer";
    QTest::newRow("video youtube") << &skinVideoTypeKeys << "youtube" << 2 << "youtube";
    QTest::newRow("video hotspot vimeo") << &skinVideoHotspotTypeKeys << "ht_video_vimeo" << 3 << "ht_video_vimeo";
    QTest::newRow("lottie back") << &skinLottieHoverActionKeys << "playonceandback" << 3 << "playonceandback";
    QTest::newRow("css file") << &skinExternalFileTypeKeys << "css" << 1 << "css";
    QTest::newRow("colour svglightingcolor")
        << &skinColorCategoryKeys << "svglightingcolor" << 34 << "svglightingcolor";
}

void tst_SkinVocabulary::keys()
{
    QFETCH(SkinKeyTable *, table);
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(QString, written);

    // A failed comparison leaves the function, so a wrong id is reported before the way back is
    // tried. The way back starts from the expected id, not from the key, which lets "mouseup"
    // expect "none".
    QCOMPARE(table->id(key), id);
    QCOMPARE(table->key(id), written);
}

// Custom properties read an unknown variable type as a number, not as text.
void tst_SkinVocabulary::fallbackForUnknownKeys()
{
    // The second argument is returned when no key matches. "decimal" is not a key, so the caller's
    // choice of number comes back instead of the usual 0.
    QCOMPARE(skinVariableTypeKeys.id(QStringLiteral("decimal"), SkinVariableNumber), int(SkinVariableNumber));
    // "text" is a key, so its own id must win over the fallback. The casts give both sides of the
    // comparison the same type.
    QCOMPARE(skinVariableTypeKeys.id(QStringLiteral("text"), SkinVariableNumber), int(SkinVariableText));
}

void tst_SkinVocabulary::labels_data()
{
    QTest::addColumn<SkinTextTable *>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("label");

    // Labels are not unique: ids 5 and 69 share "Zoom In", and 88 and 95 share "Set Zoom". A label
    // can therefore not be turned back into an id.
    QTest::newRow("action 5") << &skinActionTypeLabels << 5 << "Zoom In";
    QTest::newRow("action 69 shares it") << &skinActionTypeLabels << 69 << "Zoom In";
    QTest::newRow("action 88") << &skinActionTypeLabels << 88 << "Set Zoom";
    QTest::newRow("action 95") << &skinActionTypeLabels << 95 << "Set Zoom";
    // An id without a label gives empty text. The test also expects contains() to be false for it.
    QTest::newRow("action 41 has none") << &skinActionTypeLabels << 41 << "";
    QTest::newRow("legacy has none") << &skinActionTypeLabels << 1000 << "";
    QTest::newRow("source 7") << &skinActionSourceLabels << 7 << "Mouse Up";
    // The signs do not identify an operation. Max and Or both show U+2228, and Min and And both
    // show U+2227, so only the word tells them apart.
    QTest::newRow("max") << &skinVariableOperationLabels << 6 << QString::fromUtf8("Max(\u2228)");
    QTest::newRow("min") << &skinVariableOperationLabels << 7 << QString::fromUtf8("Min(\u2227)");
    QTest::newRow("and") << &skinVariableOperationLabels << 8 << QString::fromUtf8("And(\u2227)");
    QTest::newRow("or") << &skinVariableOperationLabels << 9 << QString::fromUtf8("Or(\u2228)");
    QTest::newRow("not") << &skinVariableOperationLabels << 10 << QString::fromUtf8("Not(\u00ac)");
    QTest::newRow("mod") << &skinVariableOperationLabels << 5 << "Mod(%)";
    // Id 10 still has a label and 11 has none, which pins the upper end of this run of operations.
    QTest::newRow("no operation 11") << &skinVariableOperationLabels << 11 << "";
    QTest::newRow("animation back") << &skinAnimationTimingLabels << 2 << "Ease Out Back";
    QTest::newRow("timing step") << &skinTimingFunctionLabels << 5 << "Step";
    // The label is the single character U+2260, while the script operator for the same id is "!=",
    // as scriptTexts_data() shows. The two tables must not be swapped.
    QTest::newRow("not equal") << &skinLogicComparisonLabels << 1 << QString::fromUtf8("\u2260");
    QTest::newRow("regexp") << &skinLogicComparisonLabels << 10 << "regular expression";
    QTest::newRow("trigger 40") << &skinLogicTriggerLabels << 40 << "Hotspot Distance from Edges (%)";
    QTest::newRow("property 15") << &skinLogicPropertyLabels << 15 << "PDF File";
    QTest::newRow("variable boolean") << &skinVariableTypeLabels << 2 << "True/False";
    QTest::newRow("cursor hand") << &skinCursorLabels << 2 << "Hand";
    QTest::newRow("os ipados") << &skinOperatingSystemLabels << 6 << "iPadOS";
    QTest::newRow("browser oculus") << &skinBrowserLabels << 6 << "Oculus Browser";
    QTest::newRow("theme dark") << &skinBrowserThemeLabels << 1 << "Dark";
    // Ids 2 and 3 are separate warnings with the same wording, so code that needs to know which
    // one applies has to compare ids, not texts.
    QTest::newRow("warning 2") << &skinElementWarningTexts << 2
                               << "This element contains actions with invalid variables.";
    QTest::newRow("warning 3 same") << &skinElementWarningTexts << 3
                                    << "This element contains actions with invalid variables.";
    QTest::newRow("variable warning 5") << &skinVariableWarningTexts << 5
                                        << "This variable has a logic block with invalid variables.";
    // Id 0 has no text, so looking it up yields nothing to show.
    QTest::newRow("variable warning 0") << &skinVariableWarningTexts << 0 << "";
}

void tst_SkinVocabulary::labels()
{
    QFETCH(SkinTextTable *, table);
    QFETCH(int, id);
    QFETCH(QString, label);

    QCOMPARE(table->value(id), label);
    // An empty label in a row means that the id must be absent altogether. An entry stored with an
    // empty text would pass the first comparison but fail here.
    QCOMPARE(table->contains(id), !label.isEmpty());
}

void tst_SkinVocabulary::scriptTexts_data()
{
    QTest::addColumn<SkinTextTable *>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    // The CSS name differs from the key of the same id: id 3 is stored as "easeout" in a skin file
    // but is "ease-out" in CSS.
    QTest::newRow("css easeout") << &skinTimingFunctionCssNames << 3 << "ease-out";
    QTest::newRow("css step") << &skinTimingFunctionCssNames << 5 << "step-end";
    QTest::newRow("operator notequal") << &skinLogicComparisonOperators << 1 << "!=";
    // Not every comparison has a symbol in scripts: id 7 gives a word, while id 1 gives "!=".
    QTest::newRow("operator notcontain") << &skinLogicComparisonOperators << 7 << "notcontain";
    QTest::newRow("event 18") << &skinPlayerEventNames << 18 << "mouseover";
    // Several ids can lead to one event name, here 18 and 20, and below 10 and 22. The name alone
    // does not tell which id it came from.
    QTest::newRow("event 20 shares 18") << &skinPlayerEventNames << 20 << "mouseover";
    QTest::newRow("event 10") << &skinPlayerEventNames << 10 << "changenode";
    QTest::newRow("event 22 shares 10") << &skinPlayerEventNames << 22 << "changenode";
    QTest::newRow("event 36") << &skinPlayerEventNames << 36 << "soundspermittedchanged";
    QTest::newRow("no event 100") << &skinPlayerEventNames << 100 << "";
}

void tst_SkinVocabulary::scriptTexts()
{
    QFETCH(SkinTextTable *, table);
    QFETCH(int, id);
    QFETCH(QString, text);

    QCOMPARE(table->value(id), text);
}

void tst_SkinVocabulary::keysReadBack_data()
{
    QTest::addColumn<SkinKeyTable *>("table");

    // The temporary list lives until the loop ends. The rows keep pointers to the global tables
    // rather than to the list, so they stay valid when the test runs.
    for (const auto &[name, table] : keyTables())
        QTest::newRow(name) << table;
}

// Whatever a skin file stores is read back as the same id: no two ids share a key.
void tst_SkinVocabulary::keysReadBack()
{
    QFETCH(SkinKeyTable *, table);

    // An empty table would let the loop below pass without a single check.
    QVERIFY(!table->entries().isEmpty());
    for (auto it = table->entries().cbegin(); it != table->entries().cend(); ++it) {
        // An entry with an empty key leaves nothing to read back. The fallback of -1 keeps a
        // failed lookup from passing as id 0, which the default fallback would allow.
        if (!it.value().isEmpty())
            QCOMPARE(table->id(it.value(), -1), it.key());
    }
}

// Every action type, under each of its keys, reads back as that type, and every type the
// editor offers by its label has a key to be stored under.
void tst_SkinVocabulary::actionKeysReadBack()
{
    const auto &entries = skinActionTypeKeys.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Each entry holds a list of keys, because an id such as 13 answers to both an old and a
        // correct spelling. Each spelling must lead to the same id.
        for (const QString &key : it.value())
            QCOMPARE(skinActionTypeKeys.id(key), it.key());
    }
    // The check goes from labels to keys only, since the reverse does not hold: id 41 has a key
    // without a label. The message carries the id because there is no data row to name it.
    for (auto it = skinActionTypeLabels.entries().cbegin(); it != skinActionTypeLabels.entries().cend(); ++it)
        QVERIFY2(!skinActionTypeKeys.key(it.key()).isEmpty(), qPrintable(QString::number(it.key())));
}

void tst_SkinVocabulary::labelledIdsHaveKeys_data()
{
    QTest::addColumn<SkinTextTable *>("labels");
    QTest::addColumn<SkinKeyTable *>("keys");

    // Each row pairs tables that use the same ids. Labels with no partner in keyTables(), such as
    // the browsers and the warnings, have no row.
    QTest::newRow("action sources") << &skinActionSourceLabels << &skinActionSourceKeys;
    QTest::newRow("timing functions") << &skinTimingFunctionLabels << &skinTimingFunctionKeys;
    QTest::newRow("logic properties") << &skinLogicPropertyLabels << &skinLogicPropertyKeys;
    QTest::newRow("logic triggers") << &skinLogicTriggerLabels << &skinLogicTriggerKeys;
    QTest::newRow("logic comparisons") << &skinLogicComparisonLabels << &skinLogicComparisonKeys;
    QTest::newRow("logic operators") << &skinLogicOperatorLabels << &skinLogicOperatorKeys;
    QTest::newRow("variable types") << &skinVariableTypeLabels << &skinVariableTypeKeys;
    QTest::newRow("cloner sources") << &skinClonerSourceLabels << &skinClonerSourceKeys;
    QTest::newRow("cursors") << &skinCursorLabels << &skinCursorKeys;
    QTest::newRow("video types") << &skinVideoTypeLabels << &skinVideoTypeKeys;
    QTest::newRow("lottie hover actions") << &skinLottieHoverActionLabels << &skinLottieHoverActionKeys;
    QTest::newRow("external file types") << &skinExternalFileTypeLabels << &skinExternalFileTypeKeys;
}

// What an editor offers by its label can be written to the skin file.
void tst_SkinVocabulary::labelledIdsHaveKeys()
{
    QFETCH(SkinTextTable *, labels);
    QFETCH(SkinKeyTable *, keys);

    // Without this check an unfilled label table would pass, as the loop would have nothing to
    // visit.
    QVERIFY(!labels->entries().isEmpty());
    // An id without a key gives empty text, so a label offered for such an id would be lost on
    // saving. The message names the id, as one row covers a whole table.
    for (auto it = labels->entries().cbegin(); it != labels->entries().cend(); ++it)
        QVERIFY2(!keys->key(it.key()).isEmpty(), qPrintable(QString::number(it.key())));
}

void tst_SkinVocabulary::keyboard_data()
{
    QTest::addColumn<int>("qtKey");
    // A missing code reads as 0, so the value alone cannot show whether an entry exists. This
    // column lets the test check contains() as well.
    QTest::addColumn<bool>("hasCode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("escape") << int(Qt::Key_Escape) << true << 27 << "Escape";
    QTest::newRow("return") << int(Qt::Key_Return) << true << 13 << "Enter";
    QTest::newRow("left") << int(Qt::Key_Left) << true << 37 << "ArrowLeft";
    // Codes and names are separate tables, and a key may be in only one of them. Caps Lock has a
    // name but no code, while the asterisk below has a code but no name.
    QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << false << 0 << "CapsLock";
    // The codes of the function keys follow one another: F1 is 112 and F12 is 112 + 11 = 123. F13
    // lies outside the range and has neither code nor name.
    QTest::newRow("f1") << int(Qt::Key_F1) << true << 112 << "F1";
    QTest::newRow("f12") << int(Qt::Key_F12) << true << 123 << "F12";
    QTest::newRow("f13") << int(Qt::Key_F13) << false << 0 << "";
    QTest::newRow("asterisk") << int(Qt::Key_Asterisk) << true << 106 << "";
    QTest::newRow("comma") << int(Qt::Key_Comma) << true << 188 << "";
    QTest::newRow("slash") << int(Qt::Key_Slash) << true << 111 << "";
    QTest::newRow("letter a") << int(Qt::Key_A) << false << 0 << "";
}

void tst_SkinVocabulary::keyboard()
{
    QFETCH(int, qtKey);
    QFETCH(bool, hasCode);
    QFETCH(int, code);
    QFETCH(QString, name);

    // Presence is compared before the value, so an entry that holds 0 is told apart from no entry.
    QCOMPARE(skinBrowserKeyCodes.contains(qtKey), hasCode);
    QCOMPARE(skinBrowserKeyCodes.value(qtKey), code);
    QCOMPARE(skinBrowserKeyNames.value(qtKey), name);
}

void tst_SkinVocabulary::tagColors()
{
    const QStringList menuKeys = {QStringLiteral("nocolor"),    QStringLiteral("orange"),   QStringLiteral("lightblue"),
                                  QStringLiteral("lightgreen"), QStringLiteral("yellow"),   QStringLiteral("pink"),
                                  QStringLiteral("khaki"),      QStringLiteral("darkblue"), QStringLiteral("violet")};
    // The complete list is compared in table order, so a colour that is added, dropped or moved
    // fails here.
    QCOMPARE(skinTagColorKeys.entries().values(), menuKeys);
    // With all eight digits zero the alpha is zero too, so the value is fully transparent rather
    // than opaque black.
    QCOMPARE(skinTagColorValues.value(QStringLiteral("nocolor")), QStringLiteral("#00000000"));
    // The stored key is not always the colour to paint with: "khaki" stands for "darkkhaki". Code
    // that draws a tag has to go through this table.
    QCOMPARE(skinTagColorValues.value(QStringLiteral("khaki")), QStringLiteral("darkkhaki"));
    QCOMPARE(skinTagColorLabels.value(QStringLiteral("lightgreen")), QStringLiteral("Light Green"));
    // An unknown key gives an empty label and has no colour value, so neither table makes up an
    // entry for it.
    QCOMPARE(skinTagColorLabels.value(QStringLiteral("purple")), QString());
    QVERIFY(!skinTagColorValues.contains(QStringLiteral("purple")));
}

void tst_SkinVocabulary::translatedLabels_data()
{
    QTest::addColumn<SkinTextTable *>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("label");

    // The context is part of what a translation is looked up by, so a renamed context would lose
    // its existing translations. The mark in front of the label makes such a change fail.
    QTest::newRow("action type") << &skinActionTypeLabels << 1 << "[Action Type]Pan Left";
    QTest::newRow("action source") << &skinActionSourceLabels << 1 << "[Action Source]Start";
    QTest::newRow("operation") << &skinVariableOperationLabels << 0 << "[Variable Operation]Set(=)";
    // The sign must survive translation, and the mark appears once, at the front of the whole
    // label.
    QTest::newRow("composed operation") << &skinVariableOperationLabels << 7
                                        << QString::fromUtf8("[Variable Operation]Min(\u2227)");
    QTest::newRow("animation") << &skinAnimationTimingLabels << 3 << "[Animation Timing Function]Linear";
    QTest::newRow("timing") << &skinTimingFunctionLabels << 0 << "[Timing Function]Ease";
    QTest::newRow("logic property") << &skinLogicPropertyLabels << 0 << "[Logic Property]Position";
    QTest::newRow("logic trigger") << &skinLogicTriggerLabels << 9 << "[Logic Trigger]FoV";
    QTest::newRow("comparison") << &skinLogicComparisonLabels << 2 << "[Logic Comparison]>";
    // The sign for "not equal" carries no mark, so it is not translated, whereas ">" in the row
    // above is.
    QTest::newRow("not equal untouched") << &skinLogicComparisonLabels << 1 << QString::fromUtf8("\u2260");
    QTest::newRow("operator") << &skinLogicOperatorLabels << 0 << "[Logic Operator]And";
    QTest::newRow("variable type") << &skinVariableTypeLabels << 0 << "[Variable Type]Text";
    QTest::newRow("cloner source") << &skinClonerSourceLabels << 4 << "[Cloner Source]Floor Plans";
    QTest::newRow("cursor") << &skinCursorLabels << 3 << "[Skin Element Cursor]Inherit";
    QTest::newRow("video type") << &skinVideoTypeLabels << 1 << "[Video Type]URL";
    QTest::newRow("lottie") << &skinLottieHoverActionLabels << 1 << "[Lottie Hover Action]Play Once";
    QTest::newRow("file type") << &skinExternalFileTypeLabels << 0 << "[External File Type]JavaScript";
    QTest::newRow("os") << &skinOperatingSystemLabels << 3 << "[Operating System]Linux";
    QTest::newRow("browser") << &skinBrowserLabels << 4 << "[Browser]Edge";
    QTest::newRow("theme") << &skinBrowserThemeLabels << 0 << "[Browser Theme]Light";
    QTest::newRow("element warning") << &skinElementWarningTexts << 9
                                     << "[Skin Element Warning]The video file does not exist.";
    QTest::newRow("variable warning")
        << &skinVariableWarningTexts << 5
        << "[Skin Variable Warning]This variable has a logic block with invalid variables.";
    // Keys, script texts and key names never pass through the translator.
    QTest::newRow("css name") << &skinTimingFunctionCssNames << 2 << "ease-in";
    QTest::newRow("event name") << &skinPlayerEventNames << 5 << "timer";
    // The names are looked up by Qt key value, which is cast because the id column holds an int.
    QTest::newRow("key name") << &skinBrowserKeyNames << int(Qt::Key_Tab) << "Tab";
}

void tst_SkinVocabulary::translatedLabels()
{
    QFETCH(SkinTextTable *, table);
    QFETCH(int, id);
    QFETCH(QString, label);

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Labels are translated while the tables are filled, not when they are read, so the translator
    // has no effect until this call.
    fillSkinVocabulary();
    // The text is saved before the tables are restored. Comparing here would be wrong, because a
    // failed QCOMPARE returns at once and would leave marked labels behind for the next rows.
    const QString actual = table->value(id);
    QCoreApplication::removeTranslator(&translator);
    fillSkinVocabulary();

    QCOMPARE(actual, label);
}

// A change of language translates the labels again, and keeps the same entries.
void tst_SkinVocabulary::refillFollowsTranslator()
{
    // The list of ids is taken before the refill, so that it can be compared with the ids found
    // afterwards.
    const QList<int> untranslatedIds = skinActionTypeLabels.entries().keys();
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    fillSkinVocabulary();
    QCOMPARE(skinTagColorLabels.value(QStringLiteral("pink")), QStringLiteral("[TagColor]Pink"));
    // The refill must leave the keys alone, or the content of saved skins would depend on the
    // language of the editor.
    QCOMPARE(skinActionTypeKeys.key(13), QStringLiteral("togglefullscreen"));
    QCOMPARE(skinActionSourceKeys.id(QStringLiteral("maouseup")), 7);
    // A refill may change texts but must neither add nor drop an id.
    QCOMPARE(skinActionTypeLabels.entries().keys(), untranslatedIds);

    QCoreApplication::removeTranslator(&translator);
    // Filling without the translator must bring the plain texts back, which shows that a fill
    // replaces the earlier texts.
    fillSkinVocabulary();
    QCOMPARE(skinTagColorLabels.value(QStringLiteral("pink")), QStringLiteral("Pink"));
    QCOMPARE(skinActionTypeLabels.value(1), QStringLiteral("Pan Left"));
}

// Creates a QCoreApplication, which the translator functions need, but no GUI application. The moc
// output is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_SkinVocabulary)
#include "tst_skinvocabulary.moc"
