// Logic conditions: the tests of logic blocks, variable logic and action filters.

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskinactions.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"

#include "base/wztextutils.h"

#include <QRegularExpression>

namespace {

// The numbers are load-bearing: Equal to LowerEqual index the operator table in operatorText, and
// Contain to RegExp form the unbroken range that isWordComparison tests. A new value has to keep
// both runs intact.
enum Comparison {
    Equal = 0,
    NotEqual = 1,
    Greater = 2,
    GreaterEqual = 3,
    Lower = 4,
    LowerEqual = 5,
    Contain = 6,
    NotContain = 7,
    EndWith = 8,
    StartWith = 9,
    RegExp = 10,
};

// Picks out the comparisons that become string methods or a pattern test in the script.
// conditionExpression uses it to decide whether a number or boolean must first be wrapped in
// String().
bool isWordComparison(int comparison)
{
    return comparison >= Contain && comparison <= RegExp;
}

// The script operator of a comparison; unknown comparisons test equality.
QString operatorText(int comparison)
{
    // Indexed directly by the comparison value, so 3 gives ">=". The guard below keeps the index
    // within the six entries.
    static const char *const operators[] = {"==", "!=", ">", ">=", "<", "<="};
    if (comparison >= Equal && comparison <= LowerEqual)
        return QString::fromLatin1(operators[comparison]);
    // Word comparisons land here too, because conditionExpression asks for an operator before it
    // knows whether the case will use one.
    return QStringLiteral("==");
}

// A compare value written into the script as it stands, which only a number or a
// boolean may be; anything else is taken as the quoted text.
bool isPlainLiteral(const QString &text)
{
    // Accepts forms such as 12, -3.5, .5, 5. and 1e-3. An empty text, +5, 1,5 and 0x10 do not
    // match and so are treated as text. Being static, the pattern is built once.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    return text == QLatin1String("true") || text == QLatin1String("false") || number.match(text).hasMatch();
}

} // namespace

// Writes only the head of a statement: the opening line, one indented line per condition, and the
// closing parenthesis. The caller adds the block that follows. The conditions form a flat chain
// without grouping, so the script's own precedence applies: A || B && C is read as A || (B && C).
void JavaScriptSkinBase::conditionChainCode(QStringList &lines,
                                            const QSharedPointer<SkinElementLogicExpression> &expression,
                                            const SkinElementSPtr &element, bool elseIf)
{
    lines << (elseIf ? QStringLiteral("else if (") : QStringLiteral("if ("));
    // A null expression is handled as one without conditions and therefore always holds.
    const QList<SkinElementLogicConditionSPtr> conditions =
        expression ? expression->conditions : QList<SkinElementLogicConditionSPtr>();
    if (conditions.isEmpty()) {
        // An expression without conditions always holds; "if ()" would not parse.
        lines << QStringLiteral("\ttrue");
    }
    // Each line but the last ends in its joining operator. The last condition's operator is
    // dropped, since nothing follows that it could join to.
    for (qsizetype i = 0; i < conditions.size(); ++i)
        lines << QLatin1Char('\t') + conditionExpression(conditions.at(i), element, i == conditions.size() - 1);
    lines << QStringLiteral(")");
}

// Builds one test from a left side and a right side. The left side comes from triggerExpression,
// except for tags, variables and placeholders, which are put together here because they need data
// of the condition itself. The right side is either the compare value built as a text expression
// or, for numbers and booleans, the bare literal.
QString JavaScriptSkinBase::conditionExpression(const QSharedPointer<SkinElementLogicCondition> &condition,
                                                const SkinElementSPtr &element, bool isLast)
{
    if (!condition)
        return QStringLiteral("(false)");
    const int comparison = condition->logicComparison;
    const int trigger = condition->logicTrigger;
    const QString op = operatorText(comparison);
    // Empty for the tags, variable and placeholder triggers, whose cases below do not use it.
    const QString t = triggerExpression(element, trigger);

    // Scripts are allowed here, so a compare value beginning "javascript:" is inserted as code and
    // evaluated whenever the condition is.
    JsTextExpression compare(condition->compareValue);
    buildTextExpression(compare, true);
    const QString v = compare.script;
    const QString r = condition->compareValue;
    // The bare value is used only when it is a plain literal. With 50 a field of view test becomes
    // player.getFov() > 50, while abc or a value holding a $ placeholder goes through the built
    // expression v.
    const QString rOrV = r.contains(QLatin1Char('$')) || !isPlainLiteral(r) ? v : r;

    QString c;
    switch (trigger) {
    case LogicTriggerTags:
        // indexOf runs over the list of the node's tags, so a whole tag has to match: out does not
        // find the tag outdoor.
        c = QStringLiteral("(me.wzUserdata.tags.indexOf(") + v + QStringLiteral(") ")
            + (comparison == Contain ? QStringLiteral("!=") : QStringLiteral("==")) + QStringLiteral(" -1)");
        break;
    case LogicTriggerVariable: {
        const QString name = condition->variableName;
        const QString quotedName = QLatin1Char('\'') + jsEscapeString(name) + QLatin1Char('\'');
        const SkinSPtr skin = currentSkin();
        const SkinVariable *variable = skin ? skin->variable(name) : nullptr;
        // The skin does not declare this name, or there is no skin, so no type is known. The
        // player is asked by name together with the hotspot id, and the compare value alone
        // decides between literal and text; an empty one is written as ''.
        if (!variable) {
            c = QStringLiteral("(player.getVariableValue(") + quotedName + QStringLiteral(", ") + hotspotIdExpression
                + QStringLiteral(") ") + op + QLatin1Char(' ') + (r.isEmpty() ? QStringLiteral("''") : rOrV)
                + QLatin1Char(')');
            break;
        }
        // The variable's property type decides where the value is read: from the user data of the
        // current node, from a hotspot of the current node, or from the player's variables. The
        // typed tests below work the same on all three.
        QString x;
        if (variable->propertyType == SkinVariablePropertyUserData)
            x = QStringLiteral("player.getNodeUserdataPropValue(me.wzUserdata.nodeid, ") + quotedName
                + QLatin1Char(')');
        else if (variable->propertyType == SkinVariablePropertyHotspot)
            x = QStringLiteral("player.getHotspotPropValue(player.getCurrentNode(), ") + hotspotIdExpression
                + QStringLiteral(", ") + quotedName + QLatin1Char(')');
        else
            x = QStringLiteral("player.getVariableValue(") + quotedName + QLatin1Char(')');
        // Number() wraps the built expression because v may be a text or a placeholder that is
        // only known at run time. An empty text counts as 0 this way.
        if (variable->type == SkinVariableNumber && !isWordComparison(comparison))
            c = QLatin1Char('(') + x + QLatin1Char(' ') + op + QStringLiteral(" Number(") + v + QStringLiteral("))");
        else if (variable->type == SkinVariableBoolean && !isWordComparison(comparison))
            c = QLatin1Char('(') + x + QLatin1Char(' ') + op + QLatin1Char(' ') + (r.isEmpty() ? v : rOrV)
                + QLatin1Char(')');
        else if (variable->type == SkinVariableText || variable->type == SkinVariableHotspot)
            c = comparisonExpression(comparison, x, v);
        else // a word comparison on a number or boolean compares its text
            c = comparisonExpression(comparison, QStringLiteral("String(") + x + QLatin1Char(')'), v);
        break;
    }
    // The placeholder name itself is run through the text builder, with scripts switched off, so
    // that it resolves just as it would inside a skin text.
    case LogicTriggerPlaceholder: {
        JsTextExpression placeholder(condition->placeholderName);
        buildTextExpression(placeholder, false);
        const QString p = placeholder.script;
        // Numeric placeholders compare against the bare number. As texts, '9' > '10' would hold,
        // since the first characters decide.
        if (isNumericPlaceholder(condition->placeholderName) && !isWordComparison(comparison))
            c = QLatin1Char('(') + p + QLatin1Char(' ') + op + QLatin1Char(' ') + rOrV + QLatin1Char(')');
        else
            c = comparisonExpression(comparison, p, v);
        break;
    }
    // These triggers read texts, so the compare value stays a text as well, even when it looks
    // like a number or a boolean.
    case LogicTriggerHost:
    case LogicTriggerNodeId:
    case LogicTriggerClonerTag:
    case LogicTriggerClonerTitle:
    case LogicTriggerLanguage:
    case LogicTriggerClonerDescription:
        c = comparisonExpression(comparison, t, v);
        break;
    default:
        // The remaining triggers may yield numbers or booleans, which have no indexOf or
        // startsWith, so a word comparison first turns them into text. 42 contains 4 in this
        // sense.
        if (isWordComparison(comparison))
            c = comparisonExpression(comparison, QStringLiteral("String(") + t + QLatin1Char(')'), v);
        else
            c = QLatin1Char('(') + t + QLatin1Char(' ') + op + QLatin1Char(' ') + (r.isEmpty() ? v : rOrV)
                + QLatin1Char(')');
        break;
    }
    // The outer pair keeps the test whole when it is joined to its neighbours, whatever operators
    // c holds.
    QString result = QLatin1Char('(') + c + QLatin1Char(')');
    // The operator stored in a condition joins it to the one after it, not to the one before. The
    // value 1 means "or", and every other value means "and".
    if (!isLast)
        result += condition->logicOperator == 1 ? QStringLiteral(" || ") : QStringLiteral(" && ");
    return result;
}

// Works on script source, not on values: left and right are pasted in as they come. The method
// forms put left in parentheses so that a compound expression is evaluated before the call.
// Contain with me.wzTitle and 'x' gives ((me.wzTitle).indexOf('x') != -1).
QString JavaScriptSkinBase::comparisonExpression(int comparison, const QString &left, const QString &right)
{
    switch (comparison) {
    case NotEqual:
        return QLatin1Char('(') + left + QStringLiteral(" != ") + right + QLatin1Char(')');
    // With two texts the order goes character by character, so '10' < '9' holds. Callers that want
    // numeric order pass numbers or build the test themselves.
    case Greater:
    case GreaterEqual:
    case Lower:
    case LowerEqual:
        // Texts compare in the script's own order.
        return QLatin1Char('(') + left + QLatin1Char(' ') + operatorText(comparison) + QLatin1Char(' ') + right
               + QLatin1Char(')');
    case Contain:
        return QStringLiteral("((") + left + QStringLiteral(").indexOf(") + right + QStringLiteral(") != -1)");
    case NotContain:
        return QStringLiteral("((") + left + QStringLiteral(").indexOf(") + right + QStringLiteral(") == -1)");
    case EndWith:
        return QStringLiteral("((") + left + QStringLiteral(").endsWith(") + right + QStringLiteral("))");
    case StartWith:
        return QStringLiteral("((") + left + QStringLiteral(").startsWith(") + right + QStringLiteral("))");
    // The sides swap roles here: right is the pattern and left the text under test. The pattern is
    // not anchored, so ab also matches cab. It is compiled each time the condition is evaluated.
    case RegExp:
        return QStringLiteral("((new RegExp(") + right + QStringLiteral(")).test(") + left + QStringLiteral("))");
    // Unknown values share this branch, which agrees with the fallback of operatorText.
    case Equal:
    default:
        return QLatin1Char('(') + left + QStringLiteral(" == ") + right + QLatin1Char(')');
    }
}

// Returns the script source that reads a trigger's current value, which conditionExpression uses
// as the left side of its test. A null element or a missing parent gives an empty id, which
// matters only to the triggers that write an id into their text.
QString JavaScriptSkinBase::triggerExpression(const SkinElementSPtr &element, int trigger)
{
    const QString s = element ? element->jsId() : QString();
    const SkinElementSPtr parent = element ? element->parent() : SkinElementSPtr();
    const QString sp = parent ? parent->jsId() : QString();
    switch (trigger) {
    case LogicTriggerPlayerWidth:
        return QStringLiteral("player.getViewerSize().width");
    case LogicTriggerPlayerHeight:
        return QStringLiteral("player.getViewerSize().height");
    case LogicTriggerFullscreen:
        return QStringLiteral("player.getIsFullscreen()");
    // The mouse triggers look up a jsId in two maps that skin.js creates empty when the skin is
    // built. The parent variants use the same maps with the parent's id.
    case LogicTriggerMouseOver:
        return QStringLiteral("me.elementMouseOver['") + s + QStringLiteral("']");
    case LogicTriggerMouseDown:
        return QStringLiteral("me.elementMouseDown['") + s + QStringLiteral("']");
    case LogicTriggerParentMouseOver:
        return QStringLiteral("me.elementMouseOver['") + sp + QStringLiteral("']");
    case LogicTriggerParentMouseDown:
        return QStringLiteral("me.elementMouseDown['") + sp + QStringLiteral("']");
    case LogicTriggerPan:
        return QStringLiteral("player.getPanN()");
    case LogicTriggerTilt:
        return QStringLiteral("player.getTilt()");
    case LogicTriggerFov:
        return QStringLiteral("player.getFov()");
    case LogicTriggerActive:
        return QStringLiteral("me._") + s + QStringLiteral(".wzIsActive()");
    case LogicTriggerLoading:
        return QStringLiteral("player.getIsLoading()");
    case LogicTriggerLoadingTiles:
        return QStringLiteral("player.getIsTileLoading()");
    case LogicTriggerVisited:
        return QStringLiteral("player.nodeVisited(me._") + s + QStringLiteral(".wzElementNodeId())");
    // Tags, variables and placeholders return an empty text, because their tests need the compare
    // value or a name from the condition and are built in conditionExpression.
    case LogicTriggerTags:
        return QString();
    case LogicTriggerViewMode:
        return QStringLiteral("player.getViewMode()");
    case LogicTriggerViewState:
        return QStringLiteral("player.getViewState()");
    case LogicTriggerPolyMode:
        return QStringLiteral("player.getPolygonMode()");
    case LogicTriggerVariable:
        return QString();
    case LogicTriggerIsMobile:
        return QStringLiteral("player.getIsMobile()");
    case LogicTriggerAutoRotating:
        return QStringLiteral("player.getIsAutorotating()");
    case LogicTriggerProjection:
        return QStringLiteral("player.getProjection()");
    // Needs no parentheses, since division binds tighter than any comparison. A viewer of 1600 by
    // 900 reads as about 1.78.
    case LogicTriggerAspectRatio:
        return QStringLiteral("player.getViewerSize().width / player.getViewerSize().height");
    case LogicTriggerHost:
        return QStringLiteral("window.location.hostname");
    case LogicTriggerIsTour:
        return QStringLiteral("player.getIsTour()");
    case LogicTriggerGyroAvailable:
        return QStringLiteral("player.getGyroAvailable()");
    case LogicTriggerGyro:
        return QStringLiteral("player.getUseGyro()");
    case LogicTriggerOs:
        return QStringLiteral("player.getOS()");
    case LogicTriggerBrowser:
        return QStringLiteral("player.getBrowser()");
    case LogicTriggerNodeId:
        return QStringLiteral("player.getCurrentNode()");
    case LogicTriggerPlaceholder:
        return QString();
    case LogicTriggerClonerCount:
        return QStringLiteral("skin._") + s + QStringLiteral(".wzNodeCount");
    case LogicTriggerClonerTag:
        return QStringLiteral("me.wzTag");
    case LogicTriggerClonerTitle:
        return QStringLiteral("me.wzTitle");
    case LogicTriggerClonerIndex:
        return QStringLiteral("me.wzIndex");
    case LogicTriggerVrAvailable:
        return QStringLiteral("player.hasVR()");
    case LogicTriggerVrActive:
        return QStringLiteral("player.isInVR()");
    case LogicTriggerHasTouch:
        return QStringLiteral("player.getHasTouch()");
    case LogicTriggerHotspotXPos:
        return QStringLiteral("me.hotspot.pxp");
    case LogicTriggerHotspotYPos:
        return QStringLiteral("me.hotspot.pyp");
    // The distance to the nearest edge, taking both positions on a scale of 0 to 100. With pxp 30
    // and pyp 95 it is min(min(30, 70), min(95, 5)) = 5. It turns negative once the hotspot leaves
    // that range.
    case LogicTriggerHotspotMargin:
        return QStringLiteral("Math.min(Math.min(me.hotspot.pxp, 100 - me.hotspot.pxp), "
                              "Math.min(me.hotspot.pyp, 100 - me.hotspot.pyp))");
    case LogicTriggerHasMap:
        return QStringLiteral("player.hasMap()");
    case LogicTriggerHasFloorPlan:
        return QStringLiteral("player.hasFloorplan()");
    case LogicTriggerNodeOnFloorPlan:
        // Already a boolean. Followed by == true it still reads correctly, because > binds tighter
        // than ==.
        return QStringLiteral("player.getMapsContainingNode(player.getCurrentNode()).length > 0");
    case LogicTriggerLanguage:
        return QStringLiteral("player.getLanguage()");
    case LogicTriggerNodesCount:
        return QStringLiteral("player.getNodesCount()");
    case LogicTriggerHasSounds:
        return QStringLiteral("player.getHasSounds()");
    case LogicTriggerClonerDescription:
        return QStringLiteral("me.wzDescription");
    case LogicTriggerBrowserTheme:
        return QStringLiteral("player.getBrowserTheme()");
    case LogicTriggerSoundsPermitted:
        return QStringLiteral("player.getSoundsPermitted()");
    case LogicTriggerPointHotspotsCount:
        return QStringLiteral("player.getPointHotspotIds().length");
    case LogicTriggerTranslationsCount:
        return QStringLiteral("player.getProjectTranslations().length");
    case LogicTriggerColumn:
        return QStringLiteral("player.getX()");
    case LogicTriggerRow:
        return QStringLiteral("player.getY()");
    case LogicTriggerState:
        return QStringLiteral("player.getViewState()");
    case LogicTriggerColumnsCount:
        return QStringLiteral("player.getColumnsCount()");
    case LogicTriggerRowsCount:
        return QStringLiteral("player.getRowsCount()");
    case LogicTriggerStatesCount:
        return QStringLiteral("player.getStatesCount()");
    case LogicTriggerZoom:
        return QStringLiteral("player.getZoom()");
    case LogicTriggerHasZoom:
        return QStringLiteral("player.getHasZoom()");
    default:
        // A trigger this program does not know reads as nothing, so the test stays valid.
        return QStringLiteral("undefined");
    }
}
