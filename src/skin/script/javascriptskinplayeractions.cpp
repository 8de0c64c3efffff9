// Player actions: what an action does to the player itself (view, navigation, media,
// variables, margins), and the filter test around any action's lines.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskinactions.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skincsslength.h"
#include "skin/skinelementaction.h"
#include "skin/skinlog.h"
#include "skin/skinvariable.h"

#include "base/wztextutils.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Types whose only line is a fixed call; %1 takes nothing.
const QMap<int, QString> &fixedLines()
{
    // The map is built on the first call and lives until the program ends, so the reference
    // returned stays valid. A type listed here never reaches the switch in playerActionCode,
    // because the tables are looked up first.
    static const QMap<int, QString> lines = {
        {9, QStringLiteral("player.setDefaultView();")},
        {13, QStringLiteral("player.toggleFullscreen();")},
        {14, QStringLiteral("player.enterFullscreen();")},
        {15, QStringLiteral("player.exitFullscreen();")},
        {26, QStringLiteral("player.stopAutorotate();")},
        {27, QStringLiteral("player.toggleAutorotate();")},
        {36, QStringLiteral("player.videoPanoPlay();")},
        {37, QStringLiteral("player.videoPanoStop();")},
        {38, QStringLiteral("player.videoPanoPause();")},
        {41, QStringLiteral("player.setVideoPanoTime(player.getVideoPanoTime()+1.0);")},
        {42, QStringLiteral("player.setVideoPanoTime(player.getVideoPanoTime()-1.0);")},
        {78, QStringLiteral("player.enterVR();")},
        {79, QStringLiteral("player.exitVR();")},
        {80, QStringLiteral("player.toggleVR();")},
        {90, QStringLiteral("player.pauseAutorotate();")},
        {91, QStringLiteral("player.resumeAutorotate();")},
        {92, QStringLiteral("player.startAutoplayMedia();")},
    };
    return lines;
}

// Types whose one line takes the first value's script form.
const QMap<int, QString> &valueLines()
{
    // The value is put in exactly as buildTextExpression wrote it, so a literal arrives with its
    // quotes and an expression as a bare call. Add a type here only if its single argument needs
    // no conversion to a number.
    static const QMap<int, QString> lines = {
        {65, QStringLiteral("player.startAnimation(%1);")},
        {85, QStringLiteral("player.setLanguage(%1);")},
        {86, QStringLiteral("player.setAutorotateNodeFilter(%1);")},
        {89, QStringLiteral("player.resumeAnimation(%1);")},
        {93, QStringLiteral("player.setVRSkinVisibility(%1);")},
    };
    return lines;
}

// A part of a list of numbers: a quoted literal that holds a number loses its quotes;
// any other literal stays a literal, so the escaping of the text still holds.
QString unquotedNumber(const QString &part)
{
    // Accepts forms such as 12, -3.5, .5, 7. and 2e-3. An empty text, a decimal comma or a
    // hexadecimal form does not match and so keeps its quotes.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"'))) {
        const QString inner = part.mid(1, part.size() - 2);
        if (number.match(inner).hasMatch())
            return inner;
    }
    return part;
}

// Turns the quoted literals "true" and "false" into the bare JavaScript words. The match is exact
// and case-sensitive, and any other script comes back unchanged; setVariableLines relies on that
// to tell a literal from an expression.
QString boolWord(const QString &script)
{
    if (script == QLatin1String("\"true\""))
        return QStringLiteral("true");
    if (script == QLatin1String("\"false\""))
        return QStringLiteral("false");
    return script;
}

// "#AARRGGBB" or "#RRGGBB" as the player takes it: a hexadecimal number and an alpha.
bool polygonColour(QString part, QString &colour, double &alpha)
{
    // A colour without alpha digits is fully opaque. For "#80FF0000" the digits 80 are 128, so
    // alpha becomes 128 / 255, about 0.502, and the colour becomes 0xFF0000.
    alpha = 1.0;
    if (part.size() == 9) {
        bool ok = false;
        const int a = part.mid(1, 2).toInt(&ok, 16);
        // Alpha digits that do not parse give 0, a fully transparent colour, and the remaining
        // digits are still checked below.
        alpha = ok ? a / 255.0 : 0.0;
        // The alpha digits must go before the pattern is tested, since it allows six digits at
        // most.
        part.remove(1, 2);
    }
    // The colour is written as a bare number: anything else would be script.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{1,6}$"));
    // On failure colour is left untouched, but alpha may already have been changed, so a caller
    // has to drop both results.
    if (!hex.match(part).hasMatch())
        return false;
    colour = part.replace(QLatin1Char('#'), QLatin1String("0x"));
    return true;
}

// "setvariablevalue": the operation of the first value on the variable the target names.
QStringList setVariableLines(const JavaScriptSkinBase &generator, const SkinElementActionSPtr &action,
                             const QString &v2)
{
    // Without a current skin, or when the target names no variable of it, the action produces no
    // line.
    const SkinSPtr skin = generator.currentSkin();
    const SkinVariable *variable = skin ? skin->variable(action->actionTarget) : nullptr;
    if (!variable)
        return {};
    bool ok = false;
    // The operation is a decimal number in the raw first value. Empty or non-numeric text falls
    // back to 0, plain assignment.
    int operation = action->actionValue.toInt(&ok, 10);
    if (!ok)
        operation = 0;
    QString setter = QStringLiteral("player.setVariableValue(");
    QString getter = QStringLiteral("player.getVariableValue(");
    // Both prefixes stop right where the variable name is due, so the templates below serve
    // ordinary variables and hotspot properties alike. A hotspot property only needs the node and
    // the hotspot id put in front of the name.
    if (variable->propertyType == SkinVariablePropertyHotspot) {
        setter = QStringLiteral("player.setHotspotPropValue(player.getCurrentNode(), %1, ").arg(hotspotIdExpression);
        getter = QStringLiteral("player.getHotspotPropValue(player.getCurrentNode(), %1, ").arg(hotspotIdExpression);
    }
    // The name goes into a string literal: escaped, which leaves every usual name as it is.
    const QString name = jsEscapeString(variable->name);
    // Text variables use + to append and - to remove, where the other types calculate with
    // numbers.
    const bool text = variable->type == SkinVariableText;
    QString line;
    // In the templates %1 is the setter prefix, %2 the name, %3 the value and %4 the getter
    // prefix. They are filled by one arg() call with several arguments, which replaces all markers
    // in a single pass, so a percent sign inside the value is not taken for a marker.
    switch (operation) {
    case 0:
        if (variable->type == SkinVariableHotspot)
            return {};
        // A number is converted in the script, so a quoted "5" is stored as 5. For a boolean, only
        // a value that is not a true or false literal is wrapped in Boolean(): in JavaScript
        // Boolean("false") is true, because the string is not empty, so the literals are written
        // as bare words instead.
        if (variable->type == SkinVariableNumber)
            line = QStringLiteral("%1'%2', Number(%3));");
        else if (variable->type == SkinVariableBoolean && boolWord(v2) == v2)
            line = QStringLiteral("%1'%2', Boolean(%3));");
        else
            line = QStringLiteral("%1'%2', %3);");
        return {line.arg(setter, name, variable->type == SkinVariableBoolean ? boolWord(v2) : v2)};
    case 1:
        // For a number variable named score and the value "5" this gives
        // player.setVariableValue('score', player.getVariableValue('score') + Number("5")).
        // Without Number() the + would join text instead of adding.
        line = text ? QStringLiteral("%1'%2', %4'%2') + %3);") : QStringLiteral("%1'%2', %4'%2') + Number(%3));");
        break;
    case 2:
        // JavaScript's replace() with a string as its pattern removes the first occurrence only,
        // so "abab" less "ab" leaves "ab".
        line = text ? QStringLiteral("%1'%2', %4'%2').replace(%3, ''));")
                    : QStringLiteral("%1'%2', %4'%2') - Number(%3));");
        break;
    case 3:
        line = QStringLiteral("%1'%2', %4'%2') * Number(%3));");
        break;
    case 4:
        line = QStringLiteral("%1'%2', %4'%2') / Number(%3));");
        break;
    case 5:
        // The percent sign followed by a space is no place marker for arg(), so it survives as the
        // remainder operator.
        line = QStringLiteral("%1'%2', %4'%2') % Number(%3));");
        break;
    case 6:
        // Operation 6 raises the variable to at least the value, and operation 7 lowers it to at
        // most the value.
        line = QStringLiteral("%1'%2', Math.max(%4'%2'), Number(%3)));");
        break;
    case 7:
        line = QStringLiteral("%1'%2', Math.min(%4'%2'), Number(%3)));");
        break;
    case 8:
        line = QStringLiteral("%1'%2', %4'%2') && %3);");
        break;
    case 9:
        line = QStringLiteral("%1'%2', %4'%2') || %3);");
        break;
    case 10:
        // Negation takes no value, so %3 stands for the getter prefix here, unlike in the other
        // templates.
        return {QStringLiteral("%1'%2', !%3'%2'));").arg(setter, name, getter)};
    default:
        return {};
    }
    return {line.arg(setter, name, v2, getter)};
}

// "margin": the margin the first value names, set to the second value.
QStringList marginLines(const SkinElementActionSPtr &action)
{
    // The raw text is used, not its script form, because the name becomes part of the code itself
    // and must not carry quotes.
    const QString &m = action->actionValue;
    // The name becomes part of an identifier and a property name: only a plain name can.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    // A name such as "left" passes. An empty name, or one with a space or a hyphen, would break
    // the generated statement, so the action is logged and dropped.
    if (!identifier.match(m).hasMatch()) {
        qCDebug(lcSkin).noquote() << "skin script: margin name" << m << "left out";
        return {};
    }
    const CssLength length = parseCssLength(action->actionValue2);
    QStringList lines;
    lines << scriptLines(QStringLiteral(R"js(
    let margins_%1 = {};
    margins_%1.%1 = {};
    )js")
                             .arg(m))
          << QStringLiteral("margins_%1.%1.value = %2;").arg(m).arg(length.value)
          << QStringLiteral("margins_%1.%1.unit = '%2';").arg(m, length.unit);
    // Without a transition time the margin object gets no transition at all, so a delay set on its
    // own has no effect.
    if (action->actionTransitionTime > 0)
        lines << QStringLiteral("margins_%1.transition = {};").arg(m)
              << QStringLiteral("margins_%1.transition.duration = %2;").arg(m).arg(action->actionTransitionTime)
              << QStringLiteral("margins_%1.transition.delay = %2;").arg(m).arg(action->actionTransitionDelay)
              << QStringLiteral("margins_%1.transition.timingfunction = '%2';")
                     .arg(m, skinTimingFunctionCssNames.value(action->actionTransitionTimingFunction));
    lines << QStringLiteral("player.setMargins(margins_%1);").arg(m);
    // A block of its own: two margin actions of one name in one handler must not
    // declare the same local twice.
    QStringList block;
    // "let" is scoped to the braces, so the repeated name stays local to each block.
    block << QStringLiteral("{") << indentLines(lines, 1) << QStringLiteral("}");
    return block;
}

} // namespace

// Returns the script lines for one action, or an empty list for a missing action and for types
// that neither the tables nor the switch know. The script forms of both values and of the target
// are prepared first, then the fixed and one-value tables are tried, and the switch deals with the
// rest.
QStringList JavaScriptSkinBase::playerActionCode(const SkinElementActionSPtr &action)
{
    if (!action)
        return {};
    const int type = action->type;

    JsTextExpression first(action->actionValue);
    buildTextExpression(first, true);
    JsTextExpression second(action->actionValue2);
    buildTextExpression(second, true);
    JsTextExpression target(action->actionTarget);
    buildTextExpression(target, false);
    const QString &v = first.script;
    const QString &v2 = second.script;
    const QString &t = target.script;
    // This is the first value as a number, for the cases that calculate with it or need it
    // unquoted.
    const double d = scriptNumber(v);
    // A step must be positive: 0 or a negative number becomes 1, since the direction comes from
    // the action type and not from the value.
    const double s = d > 0 ? d : 1.0;
    QStringList parts;
    // The raw value is split before any expression is built, so each part gets a script form of
    // its own and the slash never ends up inside one.
    for (const QString &raw : action->actionValue.split(QLatin1Char('/'))) {
        JsTextExpression part(raw);
        buildTextExpression(part, true);
        parts << part.script;
    }
    // Splitting keeps empty parts, so there is at least one part even for an empty value, and
    // parts.at(0) can be read without a test. Higher indexes need a check of n first.
    const qsizetype n = parts.size();
    QStringList joined;
    QStringList joinedUnquoted;
    for (const QString &part : std::as_const(parts)) {
        QString p = part;
        // An empty part is written as false so that the parts after it keep their argument
        // positions.
        if (p.isEmpty()) {
            p = QStringLiteral("false");
        } else if (!p.contains(QLatin1String("player."))) {
            // A decimal comma becomes a point, so "90,5" turns into "90.5". Parts that call the
            // player are left alone, because their commas separate arguments.
            p.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        joined << p;
        // Quotes are removed only after the comma was replaced, since unquotedNumber accepts a
        // point but no comma.
        joinedUnquoted << unquotedNumber(p);
    }
    const QString j = joined.join(QLatin1Char(','));
    const QString jq = joinedUnquoted.join(QLatin1Char(','));

    if (fixedLines().contains(type))
        return {fixedLines().value(type)};
    if (valueLines().contains(type))
        return {valueLines().value(type).arg(v)};

    switch (type) {
    case 1:
        return {QStringLiteral("player.changePanLog(%1,true);").arg(scriptNumber(s))};
    case 2:
        return {QStringLiteral("player.changePanLog(%1,true);").arg(scriptNumber(-s))};
    case 3:
        return {QStringLiteral("player.changeTiltLog(%1,true);").arg(scriptNumber(s))};
    case 4:
        return {QStringLiteral("player.changeTiltLog(%1,true);").arg(scriptNumber(-s))};
    // The signs are the other way round than for pan and tilt: the lower type number of this pair
    // takes the negative step.
    case 5:
        return {QStringLiteral("player.changeFovLog(%1,true);").arg(scriptNumber(-s))};
    case 6:
        return {QStringLiteral("player.changeFovLog(%1,true);").arg(scriptNumber(s))};
    case 7:
        // The prefix is looked for in a lower-case copy of the raw value, so its casing does not
        // matter. The script form of the value is then the whole line, with no openUrl call around
        // it.
        if (action->actionValue.toLower().startsWith(QLatin1String("javascript:")))
            return {v};
        // The pieces are joined with + and not with arg(), so a "%20" in an address cannot be read
        // as a place marker.
        return {QStringLiteral("player.openUrl(") + v + QLatin1Char(',') + v2 + QStringLiteral(");")};
    // The goback placeholder in the value selects the history call, which needs only the second
    // value.
    case 8:
        if (v.contains(QLatin1String("{$(goback)}")))
            return {QStringLiteral("player.goBack(") + v2 + QStringLiteral(");")};
        return {QStringLiteral("player.openNext(") + v + QLatin1Char(',') + v2 + QStringLiteral(");")};
    case 10:
        // An empty second value leaves the argument out altogether, since "(d,)" with a number
        // forced in would pass 0 instead.
        if (v2.isEmpty())
            return {QStringLiteral("player.moveToDefaultView(%1);").arg(scriptNumber(d))};
        return {QStringLiteral("player.moveToDefaultView(%1,%2);").arg(scriptNumber(d)).arg(scriptInteger(v2))};
    case 11:
        return {QStringLiteral("player.setPanTiltFov(%1);").arg(jq)};
    case 12: {
        // Up to three parts, the second value is the last argument. From four parts on the second
        // value is not used and the parts alone supply the arguments.
        if (n <= 3)
            return {QStringLiteral("player.moveTo(%1,%2);").arg(j, v2)};
        const QString c = QString::number(scriptInteger(parts.at(0)));
        const QString r = QString::number(scriptInteger(parts.at(1)));
        // The inner call reads a number from the script form and the outer one writes that number
        // as script text. The same pair is used wherever a part must come out as a plain number.
        const QString z = scriptNumber(scriptNumber(parts.at(2)));
        QStringList lines;
        lines << QStringLiteral("player.moveTo(%1, %2, %3);").arg(c, r, z)
              << QStringLiteral("player.moveTo(%1, %2, %3, %4);").arg(c, r, z, scriptNumber(scriptNumber(parts.at(3))));
        if (n >= 6)
            lines << QStringLiteral("player.moveTo(%1, %2, %3, %4, %5, %6);")
                         .arg(c, r, z, scriptNumber(scriptNumber(parts.at(3))), scriptNumber(scriptNumber(parts.at(4))),
                              scriptNumber(scriptNumber(parts.at(5))));
        return lines;
    }
    case 25:
        return {QStringLiteral("player.startAutorotate(%1);").arg(jq)};
    case 39:
        // A value of 0 stands for a default jump of 15, here and in the opposite action below.
        return {QStringLiteral("player.setVideoPanoTime(player.getVideoPanoTime()+%1);")
                    .arg(scriptNumber(d == 0 ? 15.0 : d))};
    case 40:
        return {QStringLiteral("player.setVideoPanoTime(player.getVideoPanoTime()-%1);")
                    .arg(scriptNumber(d == 0 ? 15.0 : d))};
    case 54:
        return {QStringLiteral("player.setVolume(%1,%2);").arg(t, scriptNumber(d))};
    case 55:
        return {QStringLiteral("player.changeVolume(%1,%2);").arg(t, scriptNumber(d))};
    case 56:
        return {QStringLiteral("player.mute(%1);").arg(t)};
    case 57:
        return {QStringLiteral("player.unmute(%1);").arg(t)};
    case 58:
        return {QStringLiteral("player.toggleMuted(%1);").arg(t)};
    case 59:
        return {QStringLiteral("player.changeViewState(%1,%2);").arg(v, scriptNumber(scriptNumber(v2)))};
    case 60:
        return {QStringLiteral("player.changeViewMode(%1);").arg(scriptInteger(v))};
    case 61: {
        // Modes 4 to 6 act on the one polygon named by the second value. Any other mode is passed
        // on as a number, with the second part as a further argument when there is one.
        const int mode = scriptInteger(parts.at(0));
        if (mode == 4)
            return {QStringLiteral("player.showOnePolyHotspot(%1);").arg(v2)};
        if (mode == 5)
            return {QStringLiteral("player.hideOnePolyHotspot(%1);").arg(v2)};
        if (mode == 6)
            return {QStringLiteral("player.toggleOnePolyHotspot(%1);").arg(v2)};
        if (n >= 2)
            return {QStringLiteral("player.changePolygonMode(%1,%2);").arg(mode).arg(scriptInteger(parts.at(1)))};
        return {QStringLiteral("player.changePolygonMode(%1);").arg(scriptInteger(v))};
    }
    case 62:
        return setVariableLines(*this, action, v2);
    case 64:
        return {QStringLiteral("player.changeProjectionEx(%1,%2);")
                    .arg(scriptInteger(v))
                    .arg(scriptNumber(scriptNumber(v2)))};
    case 66:
        return {QStringLiteral("player.changeLensflares(%1);").arg(scriptInteger(v))};
    case 67: {
        // The raw text is split because polygonColour expects a bare "#" form, which the quoted
        // script form is not. There must be exactly two valid colours: "#80FF0000/#00FF00" gives
        // 0xFF0000 with about 0.502 and 0x00FF00 with 1.
        const QStringList colours = action->actionValue2.split(QLatin1Char('/'));
        QString c1;
        QString c2;
        double a1 = 1;
        double a2 = 1;
        if (colours.size() != 2 || !polygonColour(colours.at(0), c1, a1) || !polygonColour(colours.at(1), c2, a2))
            return {};
        return {QStringLiteral("player.changePolyHotspotColor(%1, %2, %3, %4, %5);")
                    .arg(v, c1, scriptNumber(a1), c2, scriptNumber(a2))};
    }
    case 75: {
        // Type, before and after are required; with fewer parts there is no transition to set.
        if (n < 3)
            return {};
        // The object text stays open here and is closed after the optional entries have been
        // added.
        QString object = QStringLiteral("{type:%1, before:%2, after:%3")
                             .arg(parts.at(0))
                             .arg(scriptInteger(parts.at(1)))
                             .arg(scriptInteger(parts.at(2)));
        // The time of part four stays when further options follow it.
        object += n == 3 ? QStringLiteral(", transitiontime:1.0")
                         : QStringLiteral(", transitiontime:%1").arg(scriptNumber(scriptNumber(parts.at(3))));
        // Options go by position, so a later one can be given only if all earlier parts are
        // present too.
        if (n > 4)
            object += QStringLiteral(", waitfortransition:%1").arg(boolWord(parts.at(4)));
        if (n > 5)
            object += QStringLiteral(", zoomedfov:%1").arg(scriptNumber(scriptNumber(parts.at(5))));
        if (n > 6)
            object += QStringLiteral(", zoomspeed:%1").arg(scriptNumber(scriptNumber(parts.at(6))));
        if (n > 7)
            object += QStringLiteral(", softedge:%1").arg(scriptInteger(parts.at(7)));
        if (n > 8)
            object += QStringLiteral(", dipcolor:%1").arg(parts.at(8));
        object += QLatin1Char('}');
        return {QStringLiteral("player.setTransition(%1);").arg(object)};
    }
    case 76:
        // Note the numbering: 0 switches the gyro on and 1 switches it off, 2 toggles it and 3
        // switches it on with a second argument of false. Other numbers produce no line.
        switch (scriptInteger(parts.at(0))) {
        case 0:
            return {QStringLiteral("player.setUseGyro(true);")};
        case 1:
            return {QStringLiteral("player.setUseGyro(false);")};
        case 2:
            return {QStringLiteral("player.setUseGyro(!(player.getUseGyro()));")};
        case 3:
            return {QStringLiteral("player.setUseGyro(true, false);")};
        default:
            return {};
        }
    case 94:
        return marginLines(action);
    case 95:
        return {QStringLiteral("player.setZoom(%1);").arg(scriptInteger(v))};
    default:
        return {};
    }
}

// Wraps the lines in one if statement: the filter expressions are joined with ||, and each holds
// its conditions in parentheses of its own. An action without filters gets its lines back
// unchanged.
QStringList JavaScriptSkinBase::conditionalActionCode(const SkinElementActionSPtr &action, const QStringList &lines)
{
    if (!action || action->filterExpressions.isEmpty())
        return lines;
    const SkinElementSPtr element = action->element();
    QStringList result;
    result << QStringLiteral("if (");
    const qsizetype count = action->filterExpressions.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A null expression counts as one without conditions, so it holds as well; because of the
        // || it then makes the whole test true.
        const SkinElementLogicExpressionSPtr &expression = action->filterExpressions.at(i);
        result << QStringLiteral("\t(");
        const QList<SkinElementLogicConditionSPtr> conditions =
            expression ? expression->conditions : QList<SkinElementLogicConditionSPtr>();
        // An expression without conditions holds; "()" would not parse.
        if (conditions.isEmpty())
            result << QStringLiteral("\t\ttrue");
        // Nothing is written between conditions here, so a joining operator can only come from
        // conditionExpression, which is told which condition is the last.
        for (qsizetype k = 0; k < conditions.size(); ++k)
            result << QStringLiteral("\t\t")
                          + conditionExpression(conditions.at(k), element, k == conditions.size() - 1);
        result << QStringLiteral("\t)");
        // The operator goes between expressions only; one after the last would not parse.
        if (i + 1 < count)
            result << QStringLiteral("||");
    }
    result << QStringLiteral(") {") << indentLines(lines, 1) << QStringLiteral("}");
    return result;
}
