// Placeholders and text expressions: every skin text that lands in skin.js passes here.

#include "skin/elements/skinelementcloner.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinactions.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skinvariable.h"

#include "base/wztextutils.h"
#include "project/wzproject.h"

namespace {

// The id of the hotspot a variable placeholder refers to.

struct PlaceholderRow
{
    // The code as it stands after the `$`, in plain or in bracketed form. A `%` in it marks a
    // precision placeholder, and the expression of such a row then carries a `%` too, as in
    // `toFixed(%)`.
    const char *code;
    const char *expression;
    int event; // -1: none
};

// Applies a table row by row, in table order. Two properties of a row pick one of four replacement
// calls: the sign of its event and a `%` in its code. So `{"r", ..., -1}` takes the plain call,
// while `{"hDm:%", ..., 11}` takes the precision call bound to event 11.
void replaceRows(JsTextExpression &expression, const PlaceholderRow *rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const PlaceholderRow &row = rows[i];
        const QString code = QString::fromLatin1(row.code);
        const QString script = QString::fromLatin1(row.expression);
        const bool precision = code.contains(QLatin1Char('%'));
        if (row.event < 0) {
            if (precision)
                expression.replacePrecisionPlaceholder(code, script);
            else
                expression.replacePlaceholder(code, script, true);
        } else if (precision) {
            expression.replacePrecisionPlaceholderOnEvent(code, script, row.event);
        } else {
            expression.replacePlaceholderOnEvent(code, script, row.event);
        }
    }
}

} // namespace

// Expands the codes that mean the same in every scope. buildTextExpression calls this after the
// expansion for the scope, so a code both know, such as `hs`, gets its scoped meaning first, and
// the table here serves what is left.
void JavaScriptSkinBase::expandPlayerPlaceholders(JsTextExpression &expression)
{
    // Variable placeholders start with `$` as well, so a text without one can skip all four steps
    // below.
    if (!expression.source.contains(QLatin1Char('$')))
        return;
    // The loading codes all derive from one fraction. With getPercentLoaded() at 0.25, `p` gives
    // 25, `b` gives 25000 against a fixed `t` of 100000, and `B` gives 25.0 against a `T` of
    // 100.0. Rows with -1 are tied to no event.
    static const PlaceholderRow position[] = {
        {"ap", "player.getPanN().toFixed(1)", 12},
        {"at", "player.getTilt().toFixed(1)", 12},
        {"af", "player.getFov().toFixed(2)", 12},
        {"az", "player.getZoom().toFixed(2)", 12},
        {"cols", "player.getColumnsCount()", 11},
        {"rows", "player.getRowsCount()", 11},
        {"states", "player.getStatesCount()", 11},
        {"col", "player.getX()", 12},
        {"row", "player.getY()", 12},
        {"state", "player.getState()", 15},
        {"p", "(player.getPercentLoaded()*100.0).toFixed(0)", 29},
        {"b", "(player.getPercentLoaded()*100000.0).toFixed(0)", 29},
        {"t", "(100000.0).toFixed(0)", 29},
        {"B", "(player.getPercentLoaded()*100.0).toFixed(1)", 29},
        {"T", "(100.0).toFixed(1)", 29},
        {"r", "player.getBasePath()", -1},
        {"sr", "basePath", -1},
        {"ver", "navigator.appVersion", -1},
    };
    // These read `player.hotspot`, which belongs to the player, whereas the scoped tables below
    // read from `me`, the element the text sits in.
    static const PlaceholderRow hotspot[] = {
        {"hs", "player.hotspot.title", 33},  {"hd", "player.hotspot.description", 33}, {"hu", "player.hotspot.url", 33},
        {"ht", "player.hotspot.target", 33}, {"hid", "player.hotspot.id", 33},
    };
    replaceRows(expression, position, std::size(position));
    expandUserdataPlaceholders(expression);
    replaceRows(expression, hotspot, std::size(hotspot));
    expandVariablePlaceholders(expression);
}

// Runs the same eight fields against two bases, first the userdata of `me`, then that of the first
// node. Cloner and marker texts can come through here twice, once from the expansion of their
// scope and again from expandPlayerPlaceholders.
void JavaScriptSkinBase::expandUserdataPlaceholders(JsTextExpression &expression)
{
    if (!expression.source.contains(QLatin1Char('$')))
        return;
    // Each entry brings its own closing bracket, which pairs with the `player._(` put before the
    // base: `player._(` + `me.wzUserdata` + `.title)`. The three arrays are parallel, so a new
    // field needs an entry at the same index in each, and both loop bounds of 8 must follow.
    static const char *const fields[] = {".title)",     ".description)", ".author)",      ".datetime)",
                                         ".copyright)", ".source)",      ".information)", ".comment)"};
    static const char *const codes[] = {"ut", "ud", "ua", "ue", "uc", "us", "ui", "uo"};
    static const char *const firstCodes[] = {"uft", "ufd", "ufa", "ufe", "ufc", "ufs", "ufi", "ufo"};
    // A reference, not a copy, so the tests below read the source as it is at that moment,
    // including any change the replacements make to it.
    const QString &source = expression.source;

    QString base = QStringLiteral("me.wzUserdata");
    // A cheap test for both spellings, `$ut` and `$(ut)`. It also lets `$uft` through, since that
    // starts with `$u` too.
    if (source.contains(QLatin1String("$u")) || source.contains(QLatin1String("$(u"))) {
        for (int i = 0; i < 8; ++i)
            expression.replacePlaceholderOnEvent(
                QString::fromLatin1(codes[i]), QStringLiteral("player._(") + base + QString::fromLatin1(fields[i]), 11);
        // Tags stay outside the field table because they are not wrapped in `player._(`.
        expression.replacePlaceholderOnEvent(QStringLiteral("utag"), base + QStringLiteral(".tags"), 11);
    }
    // The altitude codes don't start with `u`, so they must stay outside the test above. An
    // altitude of 100 with one digit gives 100.0 for `alt` and 328.1 for `altf`.
    expression.replacePrecisionPlaceholderOnEvent(
        QStringLiteral("alt:%"), QStringLiteral("(") + base + QStringLiteral(".altitude).toFixed(%)"), 11);
    expression.replacePrecisionPlaceholderOnEvent(
        QStringLiteral("altf:%"), QStringLiteral("(") + base + QStringLiteral(".altitude * 3.28084).toFixed(%)"), 11);

    base = QStringLiteral("player.getNodeUserdata('_first')");
    if (source.contains(QLatin1String("$uf")) || source.contains(QLatin1String("$(uf"))) {
        for (int i = 0; i < 8; ++i)
            expression.replacePlaceholderOnEvent(QString::fromLatin1(firstCodes[i]),
                                                 QStringLiteral("player._(") + base + QString::fromLatin1(fields[i]),
                                                 11);
    }
}

// Resolves `$(*name)` and `$(;name)` one at a time. Each round searches the script from its start
// again, so the loop ends only because replaceVariable takes the placeholder it was given out of
// the script.
void JavaScriptSkinBase::expandVariablePlaceholders(JsTextExpression &expression)
{
    const SkinSPtr skin = currentSkin();
    if (!skin || !owner)
        return;
    for (;;) {
        // The `$(;` form is looked for only when no `$(*` is left, so the order of expansion is by
        // spelling first and by position second.
        qsizetype start = expression.script.indexOf(QLatin1String("$(*"));
        if (start < 0)
            start = expression.script.indexOf(QLatin1String("$(;"));
        if (start < 0)
            return;
        const qsizetype end = expression.script.indexOf(QLatin1Char(')'), start);
        if (end < 0)
            return;
        // The 3 skips the opening mark. For `$(*speed)` at position 0 the bracket is at 8, so 8 -
        // 0 - 3 = 5 characters are taken: `speed`. A name therefore ends at the first closing
        // bracket.
        const QString name = expression.script.mid(start + 3, end - start - 3);
        // The script is an escaped literal already; escaping again keeps any name safe
        // inside the quotes and changes none that names a skin variable.
        const QString quotedName = QLatin1Char('\'') + jsEscapeString(name) + QLatin1Char('\'');
        QString script = QStringLiteral("player.getVariableValue(") + quotedName + QStringLiteral(", ")
                         + hotspotIdExpression + QLatin1Char(')');
        // In these scopes a variable can be a property of the node or hotspot that `me` stands
        // for, so its value must be asked for with that id. Variables of other property types keep
        // the general getVariableValue call.
        if (scopeKind == ScopeHotspotTemplate || scopeKind == ScopeClonerInstance
            || scopeKind == ScopeMarkerCloneSource) {
            // The loop has no break: should two property variables share the name, the later one
            // in the list decides.
            for (const SkinVariable *candidate : std::as_const(skin->variables)) {
                if (!candidate || candidate->name != name)
                    continue;
                if (candidate->propertyType == SkinVariablePropertyUserData)
                    script = QStringLiteral("player.getNodeUserdataPropValue(me.wzUserdata.nodeid, ") + quotedName
                             + QLatin1Char(')');
                else if (candidate->propertyType == SkinVariablePropertyHotspot)
                    script = QStringLiteral("player.getHotspotPropValue(player.getCurrentNode(), ")
                             + hotspotIdExpression + QStringLiteral(", ") + quotedName + QLatin1Char(')');
            }
        }
        // An unknown name has to leave the loop. Going on would find the same placeholder at the
        // same place in every further round.
        const SkinVariable *variable = skin->variable(name);
        if (!variable)
            return;
        owner->registerVariable(variable);
        expression.replaceVariable(*variable, script, *owner);
    }
}

// Reads from `me.hotspot`. Title, description, URL and target are translated inside the
// expression, while ids, angles and distances are passed on untranslated.
void JavaScriptSkinBase::expandHotspotPlaceholders(JsTextExpression &expression)
{
    // Number() matters where the distance is used unscaled: toFixed exists on numbers only, and
    // the value may be a string. A distance of 1500 shows as 1500.0 for `hDm`, 1.5 for `hDk` and
    // 0.9 for `hDmi`.
    static const PlaceholderRow rows[] = {
        {"hs", "player._(me.hotspot.title)", 11},
        {"hd", "player._(me.hotspot.description)", 11},
        {"hu", "player._(me.hotspot.url)", 11},
        {"ht", "player._(me.hotspot.target)", 11},
        {"hi", "me.hotspot.id", 11},
        {"hap", "me.hotspot.pan", 11},
        {"hat", "me.hotspot.tilt", 11},
        {"cnode", "me.wzUserdata.nodeid", 11},
        {"hc", "me.hotspot.customimage", 11},
        {"hid", "me.hotspot.id", 11},
        {"hSid", "me.hotspot.skinid", 11},
        {"hDm:%", "(Number(me.hotspot.distance)).toFixed(%)", 11},
        {"hDm", "(Number(me.hotspot.distance)).toFixed(1)", 11},
        {"hDk:%", "(Number(me.hotspot.distance * 0.001)).toFixed(%)", 11},
        {"hDk", "(Number(me.hotspot.distance * 0.001)).toFixed(1)", 11},
        {"hDf:%", "(Number(me.hotspot.distance * 3.28084)).toFixed(%)", 11},
        {"hDf", "(Number(me.hotspot.distance * 3.28084)).toFixed(1)", 11},
        {"hDmi:%", "(Number(me.hotspot.distance * 0.000621371)).toFixed(%)", 11},
        {"hDmi", "(Number(me.hotspot.distance * 0.000621371)).toFixed(1)", 11},
        {"hDy:%", "(Number(me.hotspot.distance * 1.09361)).toFixed(%)", 11},
        {"hDy", "(Number(me.hotspot.distance * 1.09361)).toFixed(1)", 11},
    };
    replaceRows(expression, rows, std::size(rows));
}

// The node id in braces, as an expression of its own so that it is valid wherever it is
// spliced and as a parameter of the translation template.
static const QLatin1String nodeLinkExpression("\"{\"+me.wzNodeId+\"}\"");

// A clone stands for a node, so distances are not stored but measured from the current node to
// `me.wzNodeId` when the script runs. `cptag` and `cpptag` climb one and two parent scopes, which
// requires cloners nested that deep.
void JavaScriptSkinBase::expandClonerPlaceholders(JsTextExpression &expression)
{
    static const PlaceholderRow rows[] = {
        {"hs", "me.wzUserdata.title", -1},
        {"hDm:%", "player.getNodeDistance(player.getCurrentNode(), me.wzNodeId).toFixed(%)", -1},
        {"hDm", "player.getNodeDistance(player.getCurrentNode(), me.wzNodeId).toFixed(1)", -1},
        {"hDk:%", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 0.001).toFixed(%)", -1},
        {"hDk", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 0.001).toFixed(1)", -1},
        {"hDf:%", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 3.28084).toFixed(%)", -1},
        {"hDf", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 3.28084).toFixed(1)", -1},
        {"hDmi:%", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 0.000621371).toFixed(%)", -1},
        {"hDmi", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 0.000621371).toFixed(1)", -1},
        {"hDy:%", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 1.09361).toFixed(%)", -1},
        {"hDy", "(player.getNodeDistance(player.getCurrentNode(), me.wzNodeId) * 1.09361).toFixed(1)", -1},
        {"ctag", "me.wzTag", 28},
        {"cptag", "me.parentScope.wzTag", -1},
        {"cpptag", "me.parentScope.parentScope.wzTag", -1},
        {"ctitle", "me.wzTitle", 28},
        {"cdesc", "me.wzDescription", 28},
        {"cnode", "me.wzNodeId", -1},
    };
    // For a node id of `node12` this yields `{node12}`, so a clone's `hu` is a link to its node.
    expression.replacePlaceholder(QStringLiteral("hu"), nodeLinkExpression, true);
    replaceRows(expression, rows, std::size(rows));
    expandUserdataPlaceholders(expression);
}

// Markers know only the link, the title and the userdata codes. The distance and tag codes of a
// cloner are not expanded here.
void JavaScriptSkinBase::expandMarkerPlaceholders(JsTextExpression &expression)
{
    expression.replacePlaceholder(QStringLiteral("hu"), nodeLinkExpression, true);
    expression.replacePlaceholder(QStringLiteral("hs"), QStringLiteral("me.wzUserdata.title"), true);
    expandUserdataPlaceholders(expression);
}

// Turns a skin text into a script expression in one of two ways: as code taken over unchanged, or
// as a quoted literal into which the placeholder steps splice their expressions. The order of
// those steps decides which meaning a shared code gets.
void JavaScriptSkinBase::buildTextExpression(JsTextExpression &expression, bool allowScript)
{
    // The prefix matches in any case and is 11 characters long, so `JavaScript: foo()` becomes
    // `foo()`. Such code gets no quoting, no project processing and no placeholder expansion. With
    // allowScript false the same text is shown as ordinary text.
    if (allowScript && expression.source.toLower().startsWith(QLatin1String("javascript:"))) {
        const QString code = expression.source.mid(11).trimmed();
        expression.source = code;
        expression.script = code;
        expression.translationTemplate = code;
        return;
    }
    // The project processes the text before it is escaped, so whatever that puts in is escaped
    // along with the rest.
    QString text = expression.source;
    if (const QSharedPointer<WzProject> project = currentProject())
        text = project->processText(text);
    const QString literal = QLatin1Char('"') + jsEscapeString(text) + QLatin1Char('"');
    // All three start from the same literal. From here on the source holds the quoted form, and
    // that is what the `$` tests in the expansion steps look at.
    expression.source = literal;
    expression.script = literal;
    expression.translationTemplate = literal;

    // A cloner with source 3 also gets the hotspot codes. They run before the cloner table, so
    // `hs`, `hu` and the distances come from `me.hotspot` there, and the cloner table adds codes
    // such as `ctag`.
    auto *cloner = dynamic_cast<SkinElementCloner *>(scopeElement.data());
    if (scopeKind == ScopeHotspotTemplate || (cloner && cloner->clonerSource == 3))
        expandHotspotPlaceholders(expression);
    if (scopeKind == ScopeClonerInstance)
        expandClonerPlaceholders(expression);
    else if (scopeKind == ScopeMarkerCloneSource)
        expandMarkerPlaceholders(expression);
    expandPlayerPlaceholders(expression);
    expression.simplify();
}

// Writes the function that rebuilds the text at run time. It collects the parameters in the order
// of the expression's list and hands them to `player._` together with the template, so that order
// must match the template's.
QStringList JavaScriptSkinBase::textUpdateCode(const QString &elementExpression, const JsTextExpression &expression)
{
    QStringList lines;
    lines << elementExpression + QStringLiteral(".wzUpdateText=function() {") << QStringLiteral("\tvar params = [];");
    for (const QString &parameter : expression.parameters) {
        // Keeps a value from being translated twice. `player._(me.hotspot.title)` is only turned
        // into a string, while `me.wzTag` becomes `player._(String(me.wzTag))`.
        if (parameter.contains(QLatin1String("player._(")))
            lines << QStringLiteral("\tparams.push(String(") + parameter + QStringLiteral("));");
        else
            lines << QStringLiteral("\tparams.push(player._(String(") + parameter + QStringLiteral(")));");
    }
    // The element is touched only when the text differs from the last one in `wzText`. The
    // position is updated after the new content is set, because the size may depend on it, and
    // only if the element has such a function.
    lines << QStringLiteral("\tvar hs = player._(") + expression.translationTemplate + QStringLiteral(", params);")
          << scriptLines(QStringLiteral(R"js(
              if (hs!=this.wzText) {
                  this.wzText=hs;
                  player.setSanitizedHtml(this.wzTextDiv,hs);
                  if (this.wzUpdatePosition) this.wzUpdatePosition();
              }
          }
          )js"));
    return lines;
}

// The counterpart for images, under the same function name, so both kinds are updated by the same
// call. altText goes between single quotes as it stands, so the caller must pass it already
// escaped for that.
QStringList JavaScriptSkinBase::altTextUpdateCode(const QString &elementExpression, const QString &altText)
{
    const QString &e = elementExpression;
    // The body names the element by its expression instead of `this`, so that expression must
    // still resolve when the function runs. The over and active images are optional and tested
    // first, while the main one must exist.
    return {e + QStringLiteral(".wzUpdateText=function() {"),
            QStringLiteral("\tlet altText = player._('") + altText + QStringLiteral("');"),
            QStringLiteral("\t") + e + QStringLiteral(".wzSubElement.setAttribute('alt', altText);"),
            QStringLiteral("\tif (") + e + QStringLiteral(".wzSubElementOver) {"),
            QStringLiteral("\t\t") + e + QStringLiteral(".wzSubElementOver.setAttribute('alt', altText);"),
            QStringLiteral("\t}"),
            QStringLiteral("\tif (") + e + QStringLiteral(".wzSubElementActive) {"),
            QStringLiteral("\t\t") + e + QStringLiteral(".wzSubElementActive.setAttribute('alt', altText);"),
            QStringLiteral("\t}"),
            QStringLiteral("}")};
}
