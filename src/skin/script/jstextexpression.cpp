/*
 * Turns a text with placeholders into a JavaScript string expression, and keeps a translation
 * template with numbered markers and a parameter list in step with it. The other replace methods
 * all end up in replacePlaceholder, which changes the three together. The event variants compare
 * the script before and after, so an update event is recorded only if a placeholder was really
 * found. Calling simplify belongs after the last replacement, because each replacement can leave
 * new empty literals at the ends.
 */
#include "skin/script/jstextexpression.h"

#include "skin/script/javascriptskin.h"
#include "skin/skinvariable.h"

#include <QRegularExpression>

namespace {

// The first place of the marker "%n" that is not the start of a longer number, so
// that "%1" is never found inside "%10".
qsizetype markerPosition(const QString &text, int number)
{
    const QString marker = QLatin1Char('%') + QString::number(number);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0)
            return -1;
        const qsizetype after = at + marker.size();
        if (after >= text.size() || !text.at(after).isDigit())
            return at;
        // Continues behind the rejected match: in "%10 %1" the search for 1 skips position 0 and
        // returns 4.
        from = after;
    }
}

// Exchanges the markers "%a" and "%b" everywhere, in one pass.
QString swapMarkers(const QString &text, int a, int b)
{
    // A single pass is needed because two plain replacements would merge the markers: turning %1
    // into %2 in "%1 %2" gives "%2 %2", and the difference is lost.
    static const QRegularExpression markers(QStringLiteral("%(\\d+)"));
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    auto it = markers.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const int number = match.captured(1).toInt(&ok);
        // Other markers, and numbers too large for an int, are passed over without moving "last",
        // so they are copied unchanged with the next piece.
        if (!ok || (number != a && number != b))
            continue;
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += QLatin1Char('%') + QString::number(number == a ? b : a);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

void JsTextExpression::addUpdateEvent(int eventId)
{
    if (!updateEvents.contains(eventId))
        updateEvents.append(eventId);
}

void JsTextExpression::replacePlaceholder(const QString &code, const QString &expression, bool asScript)
{
    if (code.isEmpty())
        return;
    const QString before = script;
    QString open;
    QString close;
    if (asScript) {
        // The expression has to break out of the surrounding literal with the same quote that
        // opened it: "Hi $(a)" in double quotes becomes "Hi "+expression+"".
        const QChar quote = singleQuoted ? QLatin1Char('\'') : QLatin1Char('"');
        open = QString(quote) + QLatin1Char('+');
        close = QLatin1Char('+') + QString(quote);
    }
    const QString longForm = QStringLiteral("$(") + code + QLatin1Char(')');
    const QString shortForm = QLatin1Char('$') + code;
    const QString splice = open + expression + close;
    script.replace(longForm, splice);
    // The short form also matches the start of a longer code, so where one code begins with
    // another, the longer one has to be replaced first.
    script.replace(shortForm, splice);
    if (script == before)
        return;

    // All places of this placeholder share one new marker, numbered after the existing parameters.
    const int n = int(parameters.size());
    int k = n + 1;
    const QString marker = QLatin1Char('%') + QString::number(k);
    translationTemplate.replace(longForm, marker);
    translationTemplate.replace(shortForm, marker);
    parameters.append(expression);
    // Keep the parameters in the order in which their markers first appear.
    for (int v = n; v >= 1; --v) {
        // With "$(b) $(a)" and a replaced first, replacing b gives "%2 %1". Marker 2 stands before
        // marker 1, so markers and parameters are swapped together, leaving "%1 %2" with b's
        // expression first.
        const qsizetype posK = markerPosition(translationTemplate, k);
        const qsizetype posV = markerPosition(translationTemplate, v);
        if (posK < 0 || posV < 0 || posK >= posV)
            continue;
        parameters.swapItemsAt(k - 1, v - 1);
        translationTemplate = swapMarkers(translationTemplate, k, v);
        k = v;
    }
}

void JsTextExpression::replacePrecisionPlaceholder(const QString &codePattern, const QString &expressionPattern)
{
    // One pattern covers ten codes: "x%" with "f(%)" replaces x0 by f(0) and so on up to x9.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString d = QString::number(digit);
        QString code = codePattern;
        QString expression = expressionPattern;
        code.replace(QLatin1Char('%'), d);
        expression.replace(QLatin1Char('%'), d);
        replacePlaceholder(code, expression, true);
    }
}

void JsTextExpression::replacePlaceholderOnEvent(const QString &code, const QString &expression, int eventId)
{
    const QString before = script;
    replacePlaceholder(code, expression, true);
    if (script != before)
        addUpdateEvent(eventId);
}

void JsTextExpression::replacePrecisionPlaceholderOnEvent(const QString &codePattern, const QString &expressionPattern,
                                                          int eventId)
{
    const QString before = script;
    replacePrecisionPlaceholder(codePattern, expressionPattern);
    if (script != before)
        addUpdateEvent(eventId);
}

void JsTextExpression::replaceVariable(const SkinVariable &variable, const QString &expression,
                                       const JavaScriptSkin &owner)
{
    const QString before = script;
    // A variable can be written with either prefix, as "$*name" or "$;name", bracketed or not; one
    // comparison covers both.
    replacePlaceholder(QLatin1Char('*') + variable.name, expression, true);
    replacePlaceholder(QLatin1Char(';') + variable.name, expression, true);
    if (script == before)
        return;
    addUpdateEvent(owner.observedVariableId(variable.name));
    // These two kinds of variable need event 11 as well as the variable's own event.
    if (variable.propertyType == SkinVariablePropertyUserData || variable.propertyType == SkinVariablePropertyHotspot)
        addUpdateEvent(11);
}

// Strips the empty literals left by placeholders at either end: ""+a+"" becomes a. A lone
// expression then keeps its own type instead of being turned into a string. Between two
// expressions the empty literal stays, so a+""+b still joins texts and does not add numbers.
void JsTextExpression::simplify()
{
    if (script.startsWith(QLatin1String("\"\"+")))
        script.remove(0, 3);
    if (script.startsWith(QLatin1String("''+")))
        script.remove(0, 3);
    if (script.endsWith(QLatin1String("+''")))
        script.chop(3);
    if (script.endsWith(QLatin1String("+\"\"")))
        script.chop(3);
}
