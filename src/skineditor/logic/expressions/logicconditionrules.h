#pragma once

#include "skin/skinelementlogicblock.h"
#include "skin/skinlogictrigger.h"

#include <QList>
#include <QPair>
#include <QString>

class Skin;

// What the conditions table offers for each trigger of a logic condition: the menu entry
// that chooses it, the comparisons it allows, the editor of its compare value, the value
// it starts with when chosen and how that value reads in the table.

enum class LogicTriggerMenu { None, Player, Mouse, View, Project, State, Advanced, Variables, Placeholders };
enum class LogicComparisonSet { Numeric, Equality, Text, Host, Language, Identifier, Tags, Fixed };
enum class LogicValueEditor { TrueFalse, Number, List, Text, CurrentText, Languages, None };
enum class LogicValueList { None, ViewerModes, PolyModes, OperatingSystems, Browsers, BrowserThemes, SoundPermission };

constexpr int LogicComparisonEqual = 0;
constexpr int LogicComparisonContain = 6;

// The rule of one condition, with the variable and placeholder triggers resolved.
struct LogicConditionRule
{
    LogicComparisonSet comparisons = LogicComparisonSet::Fixed;
    LogicValueEditor editor = LogicValueEditor::None;
    LogicValueList list = LogicValueList::None;
    int decimals = 0;
    double minimum = 0;
    double maximum = 0;
    bool hasRange = true; // false: the number field keeps the range it had
    QString suffix;
    bool keepsValue = false; // choosing the trigger leaves the compare value as it is
    QString startValue;      // the compare value set when the trigger is chosen
};

// One entry of the trigger menu's fixed submenus.
struct LogicTriggerMenuEntry
{
    LogicTriggerMenu menu;
    int trigger;
};

// The rule of a condition; the skin resolves the variable trigger (null: no variable).
// A trigger outside 0 to 59 gets a fixed rule without editor.
LogicConditionRule logicConditionRule(const SkinElementLogicCondition &condition, const Skin *skin);
// The entries of the Player to Advanced submenus, in menu order.
QList<LogicTriggerMenuEntry> logicTriggerMenuEntries();
// The comparisons of a set, in the order offered.
QList<int> logicComparisonItems(LogicComparisonSet set);
// The items of a value list: number and text, in the order offered.
QList<QPair<int, QString>> logicValueListItems(LogicValueList list);

// Chooses a trigger for the condition as the trigger menu does; name is the variable or
// placeholder name for triggers 18 and 30. Returns whether the condition changed.
bool chooseLogicTrigger(SkinElementLogicCondition &condition, int trigger, const QString &name, const Skin *skin);

// The cell texts of a condition in the conditions table.
QString logicConditionTriggerText(const SkinElementLogicCondition &condition);
QString logicConditionValueText(const SkinElementLogicCondition &condition);

// A number as a logic value: with the decimals of the field it was entered in, without
// trailing zeros and never in exponent form (1234567 stays 1234567).
QString logicNumberText(double value, int decimals);
