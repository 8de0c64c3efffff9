/*
 * Converts between the two stored texts of an action and the fields of the editor's widgets, in
 * both directions. The action type picks a form, and the form picks matching branches in read and
 * write, which have to change together. load ties them: it reads the texts, writes the fields back
 * and accepts them if both text pairs hold the same values. Anything that would change on that
 * round trip is refused, and the caller gets no fields. Expert texts go through the same read, but
 * without trimming and with the verdict ignored.
 */
#include "skineditor/logic/actionvaluetexts.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/skincsslength.h"
#include "skineditor/logic/skinactioncatalogue.h"

#include <QLocale>
#include <QStringList>

namespace {

using F = ActionValueForm;
using T = SkinActionType;

// Stored factors are multiplied by this on reading and divided by it on writing: "0.5" becomes 50
// in the field and "0.5000" in the text.
constexpr double PercentPerFactor = 100.0;
const QLatin1Char PartSeparator('/');

// QString::number formats in the C locale, so the decimal separator is a point whatever language
// the user runs.
QString fourDecimals(double v)
{
    return QString::number(v, 'f', 4);
}
QString twoDecimals(double v)
{
    return QString::number(v, 'f', 2);
}
// Uses as few digits as still identify the same double, so 45 gives "45" and 0.1 gives "0.1", with
// no rounding on the way.
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
QString integer(double v)
{
    return QString::number(qRound(v));
}

// Reads the parts of the texts; remembers whether every number parsed. Stored texts are
// trimmed part by part, typed expert texts are taken as they are.
class PartReader
{
public:
    explicit PartReader(bool trim)
        : m_trim(trim)
    {
    }

    // Empty parts are kept, so even an empty text yields one part. The auto-rotate branch relies
    // on this when it takes parts[0] without checking the size.
    QStringList split(const QString &text) const
    {
        QStringList parts = text.split(PartSeparator, Qt::KeepEmptyParts);
        if (m_trim) {
            for (QString &part : parts)
                part = part.trimmed();
        }
        return parts;
    }
    // A failed parse gives 0 and clears m_ok for good; later numbers that parse do not set it
    // again. Reading goes on, so the remaining fields are still filled.
    double number(const QString &text)
    {
        bool parsed = false;
        const double v = (m_trim ? text.trimmed() : text).toDouble(&parsed);
        m_ok = m_ok && parsed;
        return parsed ? v : 0;
    }
    // Takes whole decimal numbers only: "1.5" fails here, which keeps a stored fraction from being
    // silently cut to an integer. The explicit base makes "010" read as 10.
    int whole(const QString &text)
    {
        bool parsed = false;
        const int v = (m_trim ? text.trimmed() : text).toInt(&parsed, 10);
        m_ok = m_ok && parsed;
        return parsed ? v : 0;
    }
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

private:
    bool m_trim;
    bool m_ok = true;
};

const QStringList &marginEdges()
{
    static const QStringList edges = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"),
                                      QStringLiteral("bottom")};
    return edges;
}

const QString TrueText = QStringLiteral("true");
const QString FalseText = QStringLiteral("false");

// Not works on the variable's own value and has no operand, so both read and write leave the
// second text out of account.
bool isNot(const QVariant &operation)
{
    return operation.toInt() == static_cast<int>(SkinVariableOperation::Not);
}

// Fills the fields the form uses; returns false when a required part is missing or did
// not parse. Fields are only written once the number of parts is right.
bool read(F form, const ActionValueTexts &texts, ActionValueFields &f, std::optional<int> variableType, bool stored)
{
    PartReader r(stored);
    const QStringList parts = r.split(texts.value);
    switch (form) {
    // Nothing is read and the result is true, even with texts present. In load the empty texts
    // from write then differ from any leftover value.
    case F::None:
        break;
    case F::Speed:
    case F::Zoom:
    case F::Seconds:
        // Reads the whole text, not parts[0], so "1/2" fails instead of passing as 1.
        f.number1 = r.number(texts.value);
        break;
    case F::Volume:
        f.number1 = r.number(texts.value) * PercentPerFactor;
        break;
    case F::UrlAndFrame:
        f.text1 = texts.value;
        f.text2 = texts.value2;
        break;
    case F::View:
    case F::MoveToView:
        // Further parts are tolerated here. "10/20/70/5" reads its first three, but write returns
        // three parts, so load refuses it on the differing count.
        if (parts.size() < 3)
            return false;
        f.number1 = r.number(parts[0]);
        f.number2 = r.number(parts[1]);
        f.number3 = r.number(parts[2]);
        if (form == F::MoveToView)
            f.number4 = r.number(texts.value2);
        break;
    case F::Pair:
    case F::Scale:
        if (parts.size() != 2)
            return false;
        // A pair holds whole pixels, a scale holds factors: "0.5/1.5" is read as 50 and 150.
        f.number1 = form == F::Scale ? r.number(parts[0]) * PercentPerFactor : r.whole(parts[0]);
        f.number1b = form == F::Scale ? r.number(parts[1]) * PercentPerFactor : r.whole(parts[1]);
        break;
    case F::RelativePosition:
        // Limits come as a pair, so three parts are refused. Without them number2 and number2b
        // keep the start values.
        if (parts.size() != 2 && parts.size() != 4)
            return false;
        f.number1 = r.whole(parts[0]);
        f.number1b = r.whole(parts[1]);
        f.useLimits = parts.size() == 4;
        if (f.useLimits) {
            f.number2 = r.whole(parts[2]);
            f.number2b = r.whole(parts[3]);
        }
        break;
    case F::Integer:
        f.number1 = r.whole(texts.value);
        break;
    case F::AutoRotate:
        if (parts.size() > 3)
            return false;
        f.number1 = r.number(parts[0]);
        // A part left out becomes the marker for "not given", overwriting the start value, so that
        // write can leave it out again.
        f.number2 = parts.size() > 1 ? r.number(parts[1]) : AutoRotateDefault;
        f.number3 = parts.size() > 2 ? r.number(parts[2]) : AutoRotateDefault;
        break;
    case F::SetValue:
        f.text1 = texts.value;
        // An empty parameter is the first one.
        f.choice2 = texts.value2.isEmpty() ? 0 : r.whole(texts.value2);
        break;
    case F::Choice:
        f.choice1 = r.whole(texts.value);
        break;
    case F::Viewstate:
        f.number1 = r.whole(texts.value);
        f.number2 = r.number(texts.value2);
        break;
    case F::ModeAndText:
        f.choice1 = r.whole(texts.value);
        f.text2 = texts.value2;
        break;
    case F::Variable:
        f.choice1 = r.whole(texts.value);
        switch (variableType.value_or(-1)) {
        case SkinVariableText:
            f.text2 = texts.value2;
            break;
        case SkinVariableNumber:
            f.number2 = r.number(texts.value2);
            break;
        case SkinVariableBoolean:
            // Leaves choice2 at its start value. A stored operand beside Not is not reported here,
            // but write returns an empty one, so load refuses the action.
            if (isNot(f.choice1))
                break;
            if (texts.value2 != TrueText && texts.value2 != FalseText)
                r.fail();
            else
                f.choice2 = texts.value2;
            break;
        default: // no such variable, or a hotspot: nothing to show the operand in
            r.fail();
        }
        break;
    case F::PolygonColor: {
        const QStringList colors = r.split(texts.value2);
        if (colors.size() != 2)
            return false;
        const QColor background(colors[0]);
        const QColor border(colors[1]);
        // Both colours are checked before a field is touched, so a half-typed colour in expert
        // mode leaves the ID and the earlier colours in place.
        if (!background.isValid() || !border.isValid())
            return false;
        f.text1 = texts.value;
        f.color2 = background;
        f.color2b = border;
        break;
    }
    case F::Language:
        f.text1 = texts.value;
        break;
    case F::Margin: {
        if (!marginEdges().contains(texts.value))
            return false;
        // Nothing about the length is reported to the reader, so this branch succeeds for any
        // second text. In load it is the comparison with the rewritten length that decides.
        const CssLength length = parseCssLength(texts.value2);
        f.choice1 = texts.value;
        f.number2 = length.value;
        f.text2 = length.unit;
        break;
    }
    }
    // False here can come with fields already written, zeros included, unlike the early returns
    // above, which leave the fields alone.
    return r.ok();
}

} // namespace

// Types not listed, numbers outside the enumeration included, get None and therefore no values. A
// type that moves to another form also changes how its stored texts are read.
ActionValueForm actionValueForm(int type)
{
    switch (static_cast<T>(type)) {
    case T::PanLeft:
    case T::PanRight:
    case T::TiltUp:
    case T::TiltDown:
    case T::ZoomIn:
    case T::ZoomOut:
    case T::MoveToDefaultView:
    case T::SetElementAngle:
    case T::ChangeElementAngle:
    case T::ToggleElementAngle:
    case T::SetElementAlpha:
    case T::ChangeElementAlpha:
    case T::ToggleElementAlpha:
        return F::Speed;
    case T::GoToUrl:
        return F::UrlAndFrame;
    case T::SetView:
        return F::View;
    case T::MoveToView:
        return F::MoveToView;
    case T::SetZoom:
        return F::Zoom;
    case T::SetElementPosition:
    case T::ChangeElementPosition:
    case T::ToggleElementPosition:
    case T::ScrollBy:
    case T::SetElementSize:
    case T::ChangeElementSize:
        return F::Pair;
    case T::SetRelativePosition:
    case T::ChangeRelativePosition:
        return F::RelativePosition;
    case T::SetZIndex:
    case T::PlayMedia:
    case T::PlayPauseMedia:
    case T::PlayStopMedia:
        return F::Integer;
    case T::StartAutoRotate:
        return F::AutoRotate;
    case T::SetElementScale:
    case T::ChangeElementScale:
    case T::ToggleElementScale:
        return F::Scale;
    case T::SetValue:
        return F::SetValue;
    case T::ActivateMedia:
    case T::VisibilityMedia:
        return F::Choice;
    case T::SeekMedia:
    case T::SetMediaSpeed:
        return F::Seconds;
    case T::SetVolume:
    case T::ChangeVolume:
        return F::Volume;
    case T::SetViewstate:
        return F::Viewstate;
    case T::SetViewerMode:
    case T::SetPolygonMode:
        return F::ModeAndText;
    case T::SetVariableValue:
        return F::Variable;
    case T::SetPolygonColor:
        return F::PolygonColor;
    case T::SetLanguage:
        return F::Language;
    case T::ChangeMargin:
        return F::Margin;
    default:
        return F::None;
    }
}

namespace ActionValueTextCodec {

// The counterpart of read; variableType has to be the one used for reading, as it picks the field
// that holds the operand.
ActionValueTexts write(ActionValueForm form, const ActionValueFields &f, VariableType variableType)
{
    switch (form) {
    case F::None:
        return {};
    case F::Speed:
        return {fourDecimals(f.number1), {}};
    case F::UrlAndFrame:
        return {f.text1, f.text2};
    case F::View:
    case F::MoveToView: {
        const QString view =
            QStringList{shortest(f.number1), shortest(f.number2), shortest(f.number3)}.join(PartSeparator);
        return {view, form == F::MoveToView ? fourDecimals(f.number4) : QString()};
    }
    case F::Zoom:
    // Two decimals are all that is kept: a stored "0.123" would be written as "0.12", which is why
    // load turns it down.
    case F::Seconds:
        return {twoDecimals(f.number1), {}};
    case F::Pair:
        return {QStringList{integer(f.number1), integer(f.number1b)}.join(PartSeparator), {}};
    case F::RelativePosition: {
        QStringList parts{integer(f.number1), integer(f.number1b)};
        if (f.useLimits)
            parts << integer(f.number2) << integer(f.number2b);
        return {parts.join(PartSeparator), {}};
    }
    case F::Integer:
        return {integer(f.number1), {}};
    case F::AutoRotate: {
        QStringList parts{shortest(f.number1)};
        // The parts are positional, so a given third value forces the second out even when that is
        // not given: 5, -0.01 and 2 give "5/-0.01/2". With the third not given, 5 and 3 give
        // "5/3", and with both missing just "5".
        if (f.number3 != AutoRotateDefault)
            parts << shortest(f.number2) << shortest(f.number3);
        else if (f.number2 != AutoRotateDefault)
            parts << shortest(f.number2);
        return {parts.join(PartSeparator), {}};
    }
    case F::Scale:
        return {
            QStringList{fourDecimals(f.number1 / PercentPerFactor), fourDecimals(f.number1b / PercentPerFactor)}.join(
                PartSeparator),
            {}};
    case F::SetValue:
        // The number is always written, 0 included. A stored empty parameter reads as 0 but comes
        // back as "0", so load does not accept it.
        return {f.text1, QString::number(f.choice2.toInt())};
    case F::Choice:
        return {QString::number(f.choice1.toInt()), {}};
    case F::Volume:
        return {fourDecimals(f.number1 / PercentPerFactor), {}};
    case F::Viewstate:
        return {integer(f.number1), fourDecimals(f.number2)};
    case F::ModeAndText:
        return {QString::number(f.choice1.toInt()), f.text2};
    case F::Variable: {
        const QString operation = QString::number(f.choice1.toInt());
        switch (variableType.value_or(-1)) {
        case SkinVariableNumber:
            return {operation, twoDecimals(f.number2)};
        case SkinVariableBoolean:
            return {operation, isNot(f.choice1) ? QString() : f.choice2.toString()};
        // Covers text variables and also an unknown type, for which read reports failure but the
        // text operand is still written.
        default:
            return {operation, f.text2};
        }
    }
    case F::PolygonColor:
        // Alpha is always written, in lower case. A stored "#ff0000" comes back as "#ffff0000" and
        // counts as a different text.
        return {f.text1,
                QStringList{f.color2.name(QColor::HexArgb), f.color2b.name(QColor::HexArgb)}.join(PartSeparator)};
    case F::Language:
        return {f.text1, {}};
    case F::Margin:
        // The length is rounded to a whole number before the unit is added, so a fractional length
        // does not survive the round trip.
        return {f.choice1.toString(), integer(f.number2) + f.text2};
    }
    return {};
}

bool readStored(ActionValueForm form, const ActionValueTexts &texts, ActionValueFields &fields,
                VariableType variableType)
{
    return read(form, texts, fields, variableType, true);
}

// The verdict is dropped on purpose of the contract: whatever could be read stays in the fields,
// with 0 for numbers that did not parse.
void readExpert(ActionValueForm form, const ActionValueTexts &texts, ActionValueFields &fields,
                VariableType variableType)
{
    read(form, texts, fields, variableType, false);
}

namespace {

// One part of a value text: the same text, or the same number written another way. Spaced
// numbers count as other values, so that a stored form the widgets would tidy up stays as
// it is.
bool samePart(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Both sides must be numbers; otherwise two different words would both convert to 0 and pass
    // as equal.
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    return aNumber && bNumber && x == y && a.trimmed() == a && b.trimmed() == b;
}

bool sameText(const QString &a, const QString &b)
{
    const QStringList aParts = a.split(PartSeparator, Qt::KeepEmptyParts);
    const QStringList bParts = b.split(PartSeparator, Qt::KeepEmptyParts);
    // "5" and "5/-0.01" differ by count, although both read as the same auto-rotate fields.
    if (aParts.size() != bParts.size())
        return false;
    for (qsizetype i = 0; i < aParts.size(); ++i) {
        if (!samePart(aParts.at(i), bParts.at(i)))
            return false;
    }
    return true;
}

} // namespace

bool sameValues(const ActionValueTexts &a, const ActionValueTexts &b)
{
    return sameText(a.value, b.value) && sameText(a.value2, b.value2);
}

std::optional<ActionValueFields> load(ActionValueForm form, const ActionValueTexts &texts,
                                      const ActionValueFields &startValues, VariableType variableType)
{
    // Works on a copy, because a failing read may already have changed some fields.
    ActionValueFields fields = startValues;
    if (!readStored(form, texts, fields, variableType))
        return std::nullopt;
    // For a speed, "45" reads as 45 and is written as "45.0000", the same number, so it loads.
    // "45.00001" would be written as "45.0000" too, which is another number, so the result is
    // nullopt.
    if (!sameValues(write(form, fields, variableType), texts))
        return std::nullopt;
    return fields;
}

} // namespace ActionValueTextCodec
