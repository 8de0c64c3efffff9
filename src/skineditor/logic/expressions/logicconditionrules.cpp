/*
 * Decides how a logic condition is edited and shown, depending on its trigger. A constant table
 * gives each trigger number its menu place, comparison set, value field, number range and start
 * value; logicConditionRule turns a row into a rule, while variables and placeholders get theirs
 * from the variable's type or the placeholder's name. chooseLogicTrigger writes a new trigger into
 * a condition and uses that rule to reset the compare value. The remaining functions supply the
 * menu entries, comparison numbers and value lists, and the texts that describe a condition. The
 * functions keep no state between calls.
 */
#include "skineditor/logic/expressions/logicconditionrules.h"

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"
#include "skin/skinvariable.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

using Set = LogicComparisonSet;
using Editor = LogicValueEditor;
using List = LogicValueList;
using Menu = LogicTriggerMenu;

// The number fields the triggers use.
enum class condNumberKind { None, Integer, Decimal, Percent };

// One row of the trigger table. It is a plain aggregate filled by position, so the order of its
// fields must match the initialisers in the row helpers below and in the rows written out in the
// table.
struct condTriggerRow
{
    Menu menu;
    // Orders the trigger within its menu, lowest first. Rows with Menu::None carry 0, which is not
    // read because those rows are not listed.
    int position;
    Set comparisons;
    Editor editor;
    // None means the row has no number field, and then minimum and maximum are ignored.
    condNumberKind number;
    double minimum;
    double maximum;
    List list;
    const char *startValue; // nullptr: the compare value stays
};

constexpr double condIntegerMaximum = 1000000;
constexpr double condPercentMaximum = 100;
// Used for percent fields as well as decimal ones.
constexpr int condDecimalDecimals = 2;
// Applied with both signs, so a number variable is compared with values from -1000000 to 1000000.
constexpr double condNumberVariableLimit = 1000000;
constexpr double condAltitudeLimit = 10000;
constexpr double condHeadingLimit = 360;
// Upper end for numeric placeholders that are neither the altitude nor one of the three heading
// names; their range starts at 0.
constexpr double condOtherPlaceholderMaximum = 999999;

// A whole number from 0 to condIntegerMaximum that starts at 0.
constexpr condTriggerRow condIntegerRow(Menu menu, int position)
{
    return {menu,       position, Set::Numeric, Editor::Number, condNumberKind::Integer, 0, condIntegerMaximum,
            List::None, "0"};
}
// A true or false trigger. Set::Fixed has no comparison items, so the condition stays with the
// comparison that chooseLogicTrigger stores, and what the user varies is the value.
constexpr condTriggerRow condFlagRow(Menu menu, int position)
{
    return {menu, position, Set::Fixed, Editor::TrueFalse, condNumberKind::None, 0, 0, List::None, "true"};
}
// The bounds are given per row, for example -90 to 90 for tilt. Playeraspectratio passes 0 and 0,
// which are not meant as limits; logicConditionRule clears hasRange for it.
constexpr condTriggerRow condDecimalRow(Menu menu, int position, double minimum, double maximum, const char *start)
{
    return {menu, position, Set::Numeric, Editor::Number, condNumberKind::Decimal, minimum, maximum, List::None, start};
}
// Takes no menu or position, because the three hotspot triggers that use it are not part of a
// trigger menu.
constexpr condTriggerRow condPercentRow()
{
    return {Menu::None,         0,          Set::Numeric, Editor::Number, condNumberKind::Percent, 0,
            condPercentMaximum, List::None, "0"};
}
constexpr condTriggerRow condTextRow(Menu menu, int position, Set set, Editor editor)
{
    return {menu, position, set, editor, condNumberKind::None, 0, 0, List::None, ""};
}
// The start value is the text of a number from the list, or nullptr to leave the compare value
// alone, as viewmode does. Where a start value is given, it is the first item that
// logicValueListItems returns for that list, so a change to one of them calls for a look at the
// other.
constexpr condTriggerRow condListRow(Menu menu, int position, Set set, List list, const char *start)
{
    return {menu, position, set, Editor::List, condNumberKind::None, 0, 0, list, start};
}

// Indexed by trigger number. Triggers 18 and 30 are resolved by the variable and placeholder.
constexpr std::array<condTriggerRow, LogicTriggerLast + 1> condLogicTriggerRows = {{
    condIntegerRow(Menu::Player, 1),                                      // 0 playerwidth
    condIntegerRow(Menu::Player, 2),                                      // 1 playerheight
    condFlagRow(Menu::Player, 4),                                         // 2 fullscreen
    condFlagRow(Menu::Mouse, 1),                                          // 3 mouseover
    condFlagRow(Menu::Mouse, 2),                                          // 4 mousedown
    condFlagRow(Menu::Mouse, 3),                                          // 5 mouseoverparent
    condFlagRow(Menu::Mouse, 4),                                          // 6 mousedownparent
    condDecimalRow(Menu::View, 1, -360, 360, "0"),                        // 7 pan
    condDecimalRow(Menu::View, 2, -90, 90, "0"),                          // 8 tilt
    condDecimalRow(Menu::None, 0, 1, 179, "0"),                           // 9 fov
    condFlagRow(Menu::State, 3),                                          // 10 active
    condFlagRow(Menu::State, 1),                                          // 11 loading
    condFlagRow(Menu::State, 2),                                          // 12 loadingtiles
    condFlagRow(Menu::None, 0),                                           // 13 visited
    condTextRow(Menu::None, 0, Set::Tags, Editor::CurrentText),           // 14 tags
    condListRow(Menu::Player, 5, Set::Fixed, List::ViewerModes, nullptr), // 15 viewmode
    condDecimalRow(Menu::None, 0, 1, 100, nullptr),                       // 16 viewstate
    condListRow(Menu::Player, 6, Set::Fixed, List::PolyModes, "0"),       // 17 polymode
    {Menu::Variables, 0, Set::Fixed, Editor::None, condNumberKind::None, 0, 0, List::None, nullptr}, // 18
    condFlagRow(Menu::Player, 7),                                                                    // 19 ismobile
    condFlagRow(Menu::View, 7),                                                                      // 20 autorotating
    {Menu::None, 0, Set::Equality, Editor::None, condNumberKind::None, 0, 0, List::None, nullptr},   // 21
    condDecimalRow(Menu::Player, 3, 0, 0, "1"),                                 // 22 playeraspectratio
    condTextRow(Menu::Advanced, 1, Set::Host, Editor::Text),                    // 23 host
    condFlagRow(Menu::None, 0),                                                 // 24 istour
    condFlagRow(Menu::None, 0),                                                 // 25 gyroavailable
    condFlagRow(Menu::None, 0),                                                 // 26 gyro
    condListRow(Menu::Advanced, 2, Set::Equality, List::OperatingSystems, "1"), // 27 os
    condListRow(Menu::Advanced, 3, Set::Equality, List::Browsers, "1"),         // 28 browser
    condTextRow(Menu::None, 0, Set::Identifier, Editor::Text),                  // 29 nodeid
    {Menu::Placeholders, 0, Set::Text, Editor::Text, condNumberKind::None, 0, 0, List::None, ""}, // 30
    condIntegerRow(Menu::None, 0),                                                                // 31 clonercount
    condTextRow(Menu::None, 0, Set::Identifier, Editor::CurrentText),                             // 32 clonertag
    condTextRow(Menu::None, 0, Set::Identifier, Editor::Text),                                    // 33 clonertitle
    condIntegerRow(Menu::None, 0),                                                                // 34 clonerindex
    condFlagRow(Menu::None, 0),                                                                   // 35 vravailable
    condFlagRow(Menu::None, 0),                                                                   // 36 vractive
    condFlagRow(Menu::Player, 8),                                                                 // 37 hastouch
    condPercentRow(),                                                                             // 38 hotspotxpos
    condPercentRow(),                                                                             // 39 hotspotypos
    condPercentRow(),                                                                             // 40 hotspotmargin
    condFlagRow(Menu::None, 0),                                                                   // 41 hasmap
    condFlagRow(Menu::None, 0),                                                                   // 42 hasfloorplan
    condFlagRow(Menu::None, 0),                                                                   // 43 nodeonfloorplan
    condTextRow(Menu::Player, 9, Set::Language, Editor::Languages),                               // 44 language
    condIntegerRow(Menu::None, 0),                                                                // 45 nodescount
    condFlagRow(Menu::None, 0),                                                                   // 46 hassounds
    condTextRow(Menu::None, 0, Set::Identifier, Editor::Text),               // 47 clonerdescription
    condListRow(Menu::Advanced, 4, Set::Equality, List::BrowserThemes, "0"), // 48 browsertheme
    condListRow(Menu::None, 0, Set::Equality, List::SoundPermission, "-1"),  // 49 soundspermitted
    condIntegerRow(Menu::Project, 5),                                        // 50 numpoinths
    condIntegerRow(Menu::Project, 6),                                        // 51 numtranslations
    condIntegerRow(Menu::View, 4),                                           // 52 column
    condIntegerRow(Menu::View, 5),                                           // 53 row
    condIntegerRow(Menu::View, 6),                                           // 54 state
    condIntegerRow(Menu::Project, 1),                                        // 55 numcolumns
    condIntegerRow(Menu::Project, 2),                                        // 56 numrows
    condIntegerRow(Menu::Project, 3),                                        // 57 numstates
    condDecimalRow(Menu::View, 3, 1, 99, "1"),                               // 58 zoom
    condFlagRow(Menu::Project, 4),                                           // 59 haszoom
}};

// Looks the text up in the translation context LogicEditTable. A text that the loaded translations
// lack under that context comes back unchanged.
QString condConditionTableText(const char *text)
{
    return QCoreApplication::translate("LogicEditTable", text);
}

// Makes the rule a number field. It must not be called with condNumberKind::None, which would get
// decimals like any kind other than Integer; logicConditionRule tests for that first.
void condSetNumberField(LogicConditionRule &rule, condNumberKind kind, double minimum, double maximum)
{
    rule.editor = Editor::Number;
    rule.decimals = kind == condNumberKind::Integer ? 0 : condDecimalDecimals;
    rule.minimum = minimum;
    rule.maximum = maximum;
    if (kind == condNumberKind::Percent)
        rule.suffix = QStringLiteral("%");
}

// The rule follows the type of the variable in the skin. Without a skin, or when the skin has no
// variable of that name, the rule offers no field of its own and keeps the compare value, so a
// stored value is not lost while the variable cannot be found.
LogicConditionRule condVariableRule(const QString &name, const Skin *skin)
{
    LogicConditionRule rule;
    const SkinVariable *variable = skin ? skin->variable(name) : nullptr;
    rule.keepsValue = true;
    if (!variable)
        return rule;
    switch (variable->type) {
    case SkinVariableText:
        // Starting again from a default rule drops the keepsValue set above, which is meant for a
        // missing variable or a type without a case here.
        rule = {};
        rule.comparisons = Set::Text;
        rule.editor = Editor::Text;
        break;
    case SkinVariableNumber:
        rule = {};
        rule.comparisons = Set::Numeric;
        condSetNumberField(rule, condNumberKind::Decimal, -condNumberVariableLimit, condNumberVariableLimit);
        rule.startValue = QStringLiteral("0");
        break;
    case SkinVariableBoolean:
        rule = {};
        rule.editor = Editor::TrueFalse;
        rule.startValue = QStringLiteral("true");
        break;
    default:
        break;
    }
    return rule;
}

// A placeholder that is not numeric is compared as text. A numeric one gets a decimal field whose
// range depends on the name: $(alt) allows -10000 to 10000, $(hdg) allows -360 to 360, and a name
// without a branch here allows 0 to 999999.
LogicConditionRule condPlaceholderRule(const QString &placeholder)
{
    LogicConditionRule rule;
    if (!isNumericPlaceholder(placeholder)) {
        rule.comparisons = Set::Text;
        rule.editor = Editor::Text;
        return rule;
    }
    rule.comparisons = Set::Numeric;
    double minimum = 0;
    double maximum = condOtherPlaceholderMaximum;
    // The names are compared whole, with the dollar sign and the brackets, as the condition stores
    // them.
    if (placeholder == QLatin1String("$(alt)")) {
        minimum = -condAltitudeLimit;
        maximum = condAltitudeLimit;
    } else if (placeholder == QLatin1String("$(hdg)") || placeholder == QLatin1String("$(hat)")
               || placeholder == QLatin1String("$(hap)")) {
        minimum = -condHeadingLimit;
        maximum = condHeadingLimit;
    }
    condSetNumberField(rule, condNumberKind::Decimal, minimum, maximum);
    rule.startValue = QStringLiteral("0.0");
    return rule;
}

} // namespace

// Reads the trigger and, for variables and placeholders, the name stored in the condition, so both
// must be set before the call. The skin is used for variables alone and may be null.
LogicConditionRule logicConditionRule(const SkinElementLogicCondition &condition, const Skin *skin)
{
    const int trigger = condition.logicTrigger;
    // The trigger number indexes the table below, so a number outside it gets a default rule
    // instead of an access past the end.
    if (trigger < 0 || trigger > LogicTriggerLast)
        return {};
    // Variables and placeholders must be handled before the table is read: their rows are there to
    // keep the index aligned and to hold a menu, and do not describe the field for a particular
    // name.
    if (trigger == LogicTriggerVariable)
        return condVariableRule(condition.variableName, skin);
    if (trigger == LogicTriggerPlaceholder)
        return condPlaceholderRule(condition.placeholderName);
    const condTriggerRow &row = condLogicTriggerRows.at(trigger);
    LogicConditionRule rule;
    rule.comparisons = row.comparisons;
    rule.editor = row.editor;
    rule.list = row.list;
    if (row.number != condNumberKind::None)
        condSetNumberField(rule, row.number, row.minimum, row.maximum);
    // The aspect ratio row holds 0 for both limits; taken as a range, they would permit no value
    // but 0.
    rule.hasRange = trigger != LogicTriggerAspectRatio;
    rule.keepsValue = row.startValue == nullptr;
    rule.startValue = row.startValue ? QString::fromLatin1(row.startValue) : QString();
    return rule;
}

// Lists the menus in the order of the loop and the triggers in each by position, not by number.
// The state menu, for example, gives 11, 12 and 10, as their positions are 1, 2 and 3. Variables,
// placeholders and triggers with Menu::None are left out.
QList<LogicTriggerMenuEntry> logicTriggerMenuEntries()
{
    QList<LogicTriggerMenuEntry> entries;
    for (Menu menu : {Menu::Player, Menu::Mouse, Menu::View, Menu::Project, Menu::State, Menu::Advanced}) {
        QList<QPair<int, int>> placed; // position, trigger
        for (int trigger = 0; trigger <= LogicTriggerLast; ++trigger) {
            if (condLogicTriggerRows.at(trigger).menu == menu)
                placed.append({condLogicTriggerRows.at(trigger).position, trigger});
        }
        // Pairs compare by their first member, the position; the trigger number decides if two
        // positions are equal.
        std::sort(placed.begin(), placed.end());
        for (const auto &entry : placed)
            entries.append({menu, entry.second});
    }
    return entries;
}

// Returns comparison numbers in the order in which they are to be offered, which is not the
// numeric order: the numeric set puts 4 and 5 before 2 and 3. The numbers are the ones stored in a
// condition, so they can be reordered here but not renumbered.
QList<int> logicComparisonItems(LogicComparisonSet set)
{
    switch (set) {
    case Set::Numeric:
        return {0, 1, 4, 5, 2, 3};
    case Set::Equality:
        return {0, 1};
    case Set::Text:
        return {0, 1, 6, 7, 9, 8, 10};
    case Set::Host:
        return {0, 1, 6, 7, 8};
    case Set::Language:
        return {0, 1, 6, 7, 9, 8};
    case Set::Identifier:
        return {0, 1, 10};
    case Set::Tags:
        // Tags offer neither 0 nor 1, and chooseLogicTrigger accordingly starts that trigger with
        // LogicComparisonContain instead of LogicComparisonEqual.
        return {6, 7};
    case Set::Fixed:
        break;
    }
    // Reached for Set::Fixed: an empty list means there is no comparison to choose.
    return {};
}

// Each item pairs the number stored as compare value with its label. The order is the display
// order, so it is written out for each list instead of being taken from the label maps, which are
// sorted by key.
QList<QPair<int, QString>> logicValueListItems(LogicValueList list)
{
    QList<QPair<int, QString>> items;
    const auto addLabels = [&items](const QMap<int, QString> &labels, const QList<int> &order) {
        // A number without an entry in the map would still be added, with an empty label.
        for (int value : order)
            items.append({value, labels.value(value)});
    };
    switch (list) {
    case List::ViewerModes:
        items = {{0, condConditionTableText("Rotate Mode")}, {1, condConditionTableText("Move Mode")}};
        break;
    case List::PolyModes:
        // -1 comes last here, though sorting by key would put it first.
        addLabels(WzConfigEnum::PolygonViewMode.labels, {0, 1, 2, 3, -1});
        break;
    case List::OperatingSystems:
        addLabels(skinOperatingSystemLabels.entries(), {1, 2, 3, 4, 5, 6, 0});
        break;
    case List::Browsers:
        addLabels(skinBrowserLabels.entries(), {1, 2, 3, 4, 5, 0});
        break;
    case List::BrowserThemes:
        addLabels(skinBrowserThemeLabels.entries(), {0, 1});
        break;
    case List::SoundPermission:
        items = {{-1, condConditionTableText("Unknown")},
                 {0, condConditionTableText("Not Permitted")},
                 {1, condConditionTableText("Permitted")}};
        break;
    case List::None:
        break;
    }
    return items;
}

// Returns whether the condition was changed. Choosing what is already set returns false and leaves
// the comparison and value as they were; for a variable or placeholder the name has to match as
// well. Otherwise the comparison is reset and the value follows the new rule: going from pan with
// 45 to fullscreen stores "true", while going to viewstate keeps 45, since its row has no start
// value.
bool chooseLogicTrigger(SkinElementLogicCondition &condition, int trigger, const QString &name, const Skin *skin)
{
    const bool sameTrigger = trigger == condition.logicTrigger;
    if (sameTrigger && trigger == LogicTriggerVariable && name == condition.variableName)
        return false;
    if (sameTrigger && trigger == LogicTriggerPlaceholder && name == condition.placeholderName)
        return false;
    if (sameTrigger && trigger != LogicTriggerVariable && trigger != LogicTriggerPlaceholder)
        return false;
    condition.logicTrigger = trigger;
    condition.logicComparison = trigger == LogicTriggerTags ? LogicComparisonContain : LogicComparisonEqual;
    if (trigger == LogicTriggerVariable) {
        // The trigger and comparison have been written by now, so the result is true even though
        // the name and the compare value stay as they were.
        if (!skin || !skin->variable(name))
            return true; // the name is not stored: the condition names no variable it could test
        condition.variableName = name;
    } else if (trigger == LogicTriggerPlaceholder) {
        condition.placeholderName = name;
    }
    // The rule is worked out from the condition itself, so this has to come after the new trigger
    // and name are stored; earlier it would describe the old trigger.
    const LogicConditionRule rule = logicConditionRule(condition, skin);
    if (!rule.keepsValue)
        condition.compareValue = rule.startValue;
    return true;
}

// A variable is shown as an asterisk and its name, a placeholder as its label followed by its full
// name, and other triggers by their label alone.
QString logicConditionTriggerText(const SkinElementLogicCondition &condition)
{
    if (condition.logicTrigger == LogicTriggerVariable)
        return QLatin1Char('*') + condition.variableName;
    if (condition.logicTrigger == LogicTriggerPlaceholder) {
        QString key = condition.placeholderName;
        // Three characters go in total, two in front and one behind: $(hdg) has six, so mid(2, 3)
        // leaves hdg for the label lookup. A name in another form is looked up as it is.
        if (key.startsWith(QLatin1String("$(")) && key.endsWith(QLatin1Char(')')))
            key = key.mid(2, key.size() - 3);
        // The two-argument form of arg replaces both markers in one pass, so a percent sign with a
        // digit in the label is not taken for a marker.
        return QStringLiteral("%1: %2").arg(placeholderLabel(key), condition.placeholderName);
    }
    return skinLogicTriggerLabels.value(condition.logicTrigger);
}

// Gives the compare value as a reader should see it: list numbers become labels, true and false
// are translated, and other values are returned as stored.
QString logicConditionValueText(const SkinElementLogicCondition &condition)
{
    const QString &value = condition.compareValue;
    // Gives an empty text when the value is not a whole number or the list has no such item, so
    // the caller shows no label instead of a wrong one.
    const auto listText = [&value](LogicValueList list) {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            return QString();
        if (list == List::Browsers) // a stored browser the list does not offer still has a name
            return skinBrowserLabels.value(number);
        for (const auto &item : logicValueListItems(list)) {
            if (item.first == number)
                return item.second;
        }
        return QString();
    };
    switch (condition.logicTrigger) {
    case LogicTriggerViewMode:
        // Compared as text and with two outcomes: a value other than exactly "0" reads as Move
        // Mode. The sounds case below works likewise, with Permitted for what is neither "-1" nor
        // "0".
        return value == QLatin1String("0") ? condConditionTableText("Rotate Mode")
                                           : condConditionTableText("Move Mode");
    case LogicTriggerPolyMode:
        return listText(List::PolyModes);
    case LogicTriggerOs:
        return listText(List::OperatingSystems);
    case LogicTriggerBrowser:
        return listText(List::Browsers);
    case LogicTriggerBrowserTheme:
        return listText(List::BrowserThemes);
    case LogicTriggerSoundsPermitted:
        if (value == QLatin1String("-1"))
            return condConditionTableText("Unknown");
        return value == QLatin1String("0") ? condConditionTableText("Not Permitted")
                                           : condConditionTableText("Permitted");
    default:
        break;
    }
    // This applies to each trigger without a case above, so a text condition whose value is
    // exactly "true" is shown translated too.
    if (value == QLatin1String("true"))
        return condConditionTableText("true");
    if (value == QLatin1String("false"))
        return condConditionTableText("false");
    return value;
}

// Writes a number with at most the given decimals and without trailing zeros: with two decimals,
// 2.5 becomes 2.50 and then 2.5, and 3 becomes 3.00 and then 3. The decimal sign is a point
// whatever the locale. A negative count of decimals is taken as 0.
QString logicNumberText(double value, int decimals)
{
    QString text = QString::number(value, 'f', qMax(0, decimals));
    // Zeros may be cut just behind a decimal point; without this test 100 with no decimals would
    // shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative number can round to zero and keep its sign: -0.001 with two decimals gives
    // -0.00, which the loop cuts to -0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
