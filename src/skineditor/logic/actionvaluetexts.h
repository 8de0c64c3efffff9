#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// How an action type keeps its values in the two free texts "actionvalue" and
// "actionvalue2". Types that share a form share their widgets in the action editor.
enum class ActionValueForm {
    None,             // no values
    Speed,            // one number, four decimals
    UrlAndFrame,      // URL; browser window name
    View,             // column/row/zoom, shortest numbers
    MoveToView,       // as View; speed, four decimals
    Zoom,             // one number, two decimals
    Pair,             // x/y or width/height, integers
    RelativePosition, // x/y, or x/y/limit x/limit y when limits are used
    Integer,          // one integer (z-index, loop count)
    AutoRotate,       // speed[/delay[/return to horizon]], -0.01 = not given
    Scale,            // x/y as factors, four decimals; shown in percent
    SetValue,         // text; parameter number
    Choice,           // item data of a list, integer
    Seconds,          // one number, two decimals (seek, media speed)
    Volume,           // level as a factor, four decimals; shown in percent
    Viewstate,        // state integer; speed, four decimals
    ModeAndText,      // mode integer; text
    Variable,         // operation; operand by variable type
    PolygonColor,     // ID; background/border as #aarrggbb
    Language,         // language code
    Margin,           // edge key; CSS length
};

ActionValueForm actionValueForm(int type);

// The values as the editor's widgets hold them. Each form uses the fields it names:
// numbers in the order of the page's spin boxes, percentages already times 100.
struct ActionValueFields
{
    double number1 = 0;
    double number1b = 0;
    double number2 = 0;
    double number2b = 0;
    double number3 = 0;
    double number4 = 0;
    bool useLimits = false; // relative position: the limits are given
    QString text1;          // URL, value text, ID, language code
    QString text2;          // window name, mode text, text operand, margin unit
    QVariant choice1;       // list item data: mode, operation, margin edge
    QVariant choice2;       // parameter number, true/false operand
    QColor color2;
    QColor color2b;

    bool operator==(const ActionValueFields &other) const = default;
};

struct ActionValueTexts
{
    QString value;
    QString value2;

    bool operator==(const ActionValueTexts &other) const = default;
};

// The special value of the auto-rotate delay and return to horizon: not given.
inline constexpr double AutoRotateDefault = -0.01;

namespace ActionValueTextCodec {

// What the variable of a Set Variable Value action is, when the skin has it.
using VariableType = std::optional<int>;

ActionValueTexts write(ActionValueForm form, const ActionValueFields &fields, VariableType variableType = {});

// Reads stored texts (each "/"-separated part trimmed) into fields that hold the page's
// start values. False when a required part is missing or a number does not parse.
bool readStored(ActionValueForm form, const ActionValueTexts &texts, ActionValueFields &fields,
                VariableType variableType = {});

// Reads what the user typed in expert mode back into the fields: parts are not trimmed,
// a text with the wrong number of parts leaves the fields as they are, a part that is
// not a number reads as 0.
void readExpert(ActionValueForm form, const ActionValueTexts &texts, ActionValueFields &fields,
                VariableType variableType = {});

// Whether two value texts hold the same values: the same parts, each the same text or the
// same number in another form ("45" and "45.0000", "0.5" and "0.50").
bool sameValues(const ActionValueTexts &a, const ActionValueTexts &b);

// The fields a stored action opens with, or nullopt when the editor must open it in
// expert mode: the texts do not parse, or accepting them unchanged would store other
// values (a finer number than the widget keeps, an unknown colour notation, an empty
// parameter, a default written out...).
std::optional<ActionValueFields> load(ActionValueForm form, const ActionValueTexts &texts,
                                      const ActionValueFields &startValues, VariableType variableType = {});

} // namespace ActionValueTextCodec
