// Skin variables: their declaration with the player and the code of their logic blocks.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinactions.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"

#include "base/wztextutils.h"

#include <QRegularExpression>

namespace {

// A value written bare into the script: a number or a truth value as it is; any
// other text as a string literal, which the player reads as it reads every value.
QString bareValue(const QString &text)
{
    // Accepts forms such as "5", "-3.", ".5" and "1e3". Text such as "1,5" or "0x10" does not
    // match and ends up as a string literal.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("true") || trimmed == QLatin1String("false") || number.match(trimmed).hasMatch())
        return trimmed;
    // The tests use the trimmed text, but the literal is made from the untrimmed one, so spaces
    // around a text survive.
    return QLatin1Char('"') + jsEscapeString(text) + QLatin1Char('"');
}

// A variable's initial value written bare: an empty one reads as the type's zero.
QString bareInitial(const QString &text, int type)
{
    // Text made of spaces alone counts as empty too. Without this an empty value would be written
    // as an empty string literal instead of 0 or false.
    if (text.trimmed().isEmpty())
        return type == SkinVariableNumber ? QStringLiteral("0") : QStringLiteral("false");
    return bareValue(text);
}

// A value inside the single quotes of a template.
QString quotedValue(const QString &text)
{
    return jsEscapeString(text);
}

} // namespace

void JavaScriptSkin::addVariablesCode()
{
    // The skin is held weakly, so the strong reference keeps it and its variables alive through
    // the loop; if it is gone, nothing is declared.
    const SkinSPtr strong = skin.toStrongRef();
    if (!strong)
        return;
    for (const SkinVariable *variable : std::as_const(strong->variables)) {
        if (!variable)
            continue;
        QString initial = variable->initValue;
        // A configured value replaces the variable's own one as soon as the name is present, even
        // when the configured text is empty.
        if (skinConfiguration.contains(variable->name))
            initial = skinConfiguration.value(variable->name).toString();
        // Text is quoted without looking at its content, so a text variable holding 5 is declared
        // with the string "5" and not with the number.
        if (variable->type == SkinVariableText)
            initial = QLatin1Char('"') + jsEscapeString(initial) + QLatin1Char('"');
        else
            initial = bareInitial(initial, variable->type);
        // Stays empty for a variable without a property type. Otherwise it brings its own leading
        // comma, because it is placed directly after the ignoreInState value.
        QString custom;
        if (variable->propertyType != SkinVariablePropertyNone)
            custom = QStringLiteral(", customProperty: { variableType: %1, propertyType: %2, defaultValue: %3 }")
                         .arg(QString::number(variable->type), QString::number(variable->propertyType), initial);
        const QString flag = variable->expose || variable->logicBlock ? QStringLiteral("1") : QStringLiteral("0");
        // All five values are filled in by one call, so a "%1" inside a name or an initial value
        // stays as it is.
        variableDeclarations << QStringLiteral("player.addVariable('%1', %2, %3, { ignoreInState: %4 %5 });")
                                    .arg(jsEscapeString(variable->name), QString::number(variable->type), initial, flag,
                                         custom);
    }
}

// Writes the body of the variable's logicBlock function. The script first works out which
// conditions hold, then compares that with the stored result, and sets the value only when the
// result has changed. In additive mode all the conditions that hold contribute; otherwise the
// first one decides.
void JavaScriptSkinBase::variableLogicCode(SkinVariable *variable)
{
    if (!variable || !variable->logicBlock)
        return;
    const SkinElementLogicBlockSPtr &block = variable->logicBlock;
    // The name in identifiers, and in the quotes of the player calls.
    const QString id = scriptIdentifierPart(variable->name);
    const QString name = jsEscapeString(variable->name);
    const bool additive = block->additiveMode;
    const int type = variable->type;
    const bool hotspotProperty = variable->propertyType == SkinVariablePropertyHotspot;

    QStringList body;
    if (additive) {
        body << QStringLiteral("var newConditionsTrue_%1 = [];").arg(id);
        if (type == SkinVariableNumber)
            body << QStringLiteral("var delta = 0;");
        else if (type == SkinVariableText)
            body << QStringLiteral("var delta = '';");
    } else {
        body << QStringLiteral("var newLogicState_%1;").arg(id);
    }
    for (qsizetype i = 0; i < block->expressions.size(); ++i) {
        // From the second expression on, the last argument is true outside additive mode, which
        // links the conditions into one chain that the closing else below can end. In additive
        // mode they stay independent, so several can hold at once.
        conditionChainCode(body, block->expressions.at(i), SkinElementSPtr(), !additive && i > 0);
        body << QStringLiteral("{")
             << (additive ? QStringLiteral("\tnewConditionsTrue_%1.push(%2);").arg(id).arg(i)
                          : QStringLiteral("\tnewLogicState_%1 = %2;").arg(id).arg(i))
             << QStringLiteral("}");
    }
    // State -1 means that no condition holds; the other states are the indexes of the expressions.
    if (!additive)
        body << scriptLines(QStringLiteral(R"js(
        else {
            newLogicState_%1 = -1;
        }
        )js")
                                .arg(id));

    const QString object = QStringLiteral("me._variable_") + id;
    // Two arrays compared directly in JavaScript differ even with equal content, so their JSON
    // texts are compared. On the first run wzConditionsTrue is not set yet, which differs even
    // from an empty list, so the value is set once in any case.
    if (additive)
        body << QStringLiteral("if (JSON.stringify(%1.wzConditionsTrue) != JSON.stringify(newConditionsTrue_%2)) {")
                    .arg(object, id)
             << QStringLiteral("\t%1.wzConditionsTrue = newConditionsTrue_%2;").arg(object, id);
    else
        body << QStringLiteral("if (%1.wzCurrentLogicState != newLogicState_%2) {").arg(object, id)
             << QStringLiteral("\t%1.wzCurrentLogicState = newLogicState_%2;").arg(object, id);

    // This is the open start of a call. Whoever uses it has to add the value and the closing
    // bracket.
    const QString hotspotSetter =
        QStringLiteral("player.setHotspotPropValue(player.getCurrentNode(), %1, '%2', ").arg(hotspotIdExpression, name);
    for (qsizetype j = 0; j < block->expressions.size(); ++j) {
        // A missing expression gives an empty value but keeps its index, so the later branches
        // still match the state numbers written above.
        const QString value = block->expressions.at(j) ? block->expressions.at(j)->newValue : QString();
        // Additive branches are separate ifs that run in expression order: the texts "A" and "B"
        // give a delta of 'AB', the numbers 2 and 3 give 5. The other mode writes an else-if chain
        // on the single state.
        if (additive)
            body << QStringLiteral("\tif (%1.wzConditionsTrue.includes(%2)) {").arg(object).arg(j);
        else
            body << QStringLiteral("\t%1 (%2.wzCurrentLogicState == %3) {")
                        .arg(j == 0 ? QStringLiteral("if") : QStringLiteral("else if"), object)
                        .arg(j);
        if (additive) {
            if (type == SkinVariableText)
                body << QStringLiteral("\t\tdelta += '%1';").arg(quotedValue(value));
            else if (type == SkinVariableNumber)
                body << QStringLiteral("\t\tdelta += %1;").arg(bareValue(value));
        } else if (hotspotProperty) {
            // A hotspot property gets its value in quotes whatever the variable's type, unlike the
            // number and boolean case below.
            body << QStringLiteral("\t\t") + hotspotSetter + QLatin1Char('\'') + quotedValue(value)
                        + QStringLiteral("');");
        } else if (type == SkinVariableText) {
            body << QStringLiteral("\t\tplayer.setVariableValue('%1', '%2');").arg(name, quotedValue(value));
        } else if (type == SkinVariableNumber || type == SkinVariableBoolean) {
            body << QStringLiteral("\t\tplayer.setVariableValue('%1', %2);").arg(name, bareValue(value));
        }
        body << QStringLiteral("\t}");
    }

    const QString &initial = variable->initValue;
    const QString defaultValue = QStringLiteral("player.getCustomPropertyDefaultValue('%1')").arg(name);
    // The delta is added to the starting value, not to the current one, so repeated runs do not
    // pile up. With an initial 10 and deltas 2 and 3 the variable becomes 15, and 13 once the
    // first condition stops holding.
    if (additive) {
        if (hotspotProperty)
            body << QLatin1Char('\t') + hotspotSetter + defaultValue + QStringLiteral(" + delta);");
        else if (type == SkinVariableNumber)
            body
                << QStringLiteral("\tplayer.setVariableValue('%1', %2 + delta);").arg(name, bareInitial(initial, type));
        else if (type == SkinVariableText)
            body << QStringLiteral("\tplayer.setVariableValue('%1', '%2' + delta);").arg(name, quotedValue(initial));
    } else {
        // Reached in state -1: the variable goes back to its starting value, which for a hotspot
        // property is asked from the player when the script runs.
        body << QStringLiteral("\telse {");
        if (hotspotProperty)
            body << QStringLiteral("\t\t") + hotspotSetter + defaultValue + QStringLiteral(");");
        else if (type == SkinVariableText)
            body << QStringLiteral("\t\tplayer.setVariableValue('%1', '%2');").arg(name, quotedValue(initial));
        else if (type == SkinVariableNumber || type == SkinVariableBoolean)
            body << QStringLiteral("\t\tplayer.setVariableValue('%1', %2);").arg(name, bareInitial(initial, type));
        body << QStringLiteral("\t}");
    }
    body << QStringLiteral("}");
    variableObjectCode(block, body);
}

// Wraps the body in an object of the scope and runs it on the events that can change its outcome.
// The object's name must be built just as in variableLogicCode, since the body refers to it.
void JavaScriptSkinBase::variableObjectCode(const SkinElementLogicBlockSPtr &block, const QStringList &body)
{
    if (!block || !block->variable())
        return;
    const QString object = QStringLiteral("me._variable_") + scriptIdentifierPart(block->variable()->name);
    QStringList lines;
    // The start state decides what a first run without a true condition does. With -1 it equals
    // the computed state, so the variable is left alone; in a hotspot template -100 matches no
    // state, so the first run applies the starting value.
    lines << object + QStringLiteral(" = {};")
          << QStringLiteral("%1.wzCurrentLogicState = -%2;")
                 .arg(object, scopeKind == ScopeHotspotTemplate ? QStringLiteral("100") : QStringLiteral("1"))
          << object + QStringLiteral(".logicBlock = function() {") << indentLines(body, 1) << QStringLiteral("}");
    addInitCode(lines);
    // The triggers come as a set, so the block is added once per event even if several conditions
    // depend on the same one. Without an owner no observed variables are passed.
    const QSet<int> triggers = block->collectTriggers(owner ? owner->observedVariables : QMap<int, QString>());
    for (const int event : triggers)
        addEventCode(event, {object + QStringLiteral(".logicBlock();")});
}
