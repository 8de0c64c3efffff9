// Event handlers of the elements and the code of the skin scope.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinlogictrigger.h"

#include "base/wztextutils.h"

namespace {

// The handler key an action source files its lines under; empty for no source.
QString actionSourceKey(int source, const QString &variableName)
{
    // The action's source is the index, so the order of the entries is the mapping: source 3 gives
    // "click" and source 20 gives "changenode". The null entries 0 and 19 must keep their places,
    // or the sources behind them would shift to wrong keys.
    static const char *const keys[] = {
        nullptr,
        "_lateinit",
        "configloaded",
        "click",
        "dblclick",
        "pressed",
        "mousedown",
        "mouseup",
        "mouseover",
        "mouseout",
        "mousehover",
        "imagesready",
        "beforechangenode",
        "tilesready",
        "tilesrequested",
        "fullscreenenter",
        "fullscreenexit",
        "activate",
        "deactivate",
        nullptr,
        "changenode",
        "mediaended",
        "playerstatechanged",
        "entervr",
        "exitvr",
        "playerclick",
        "playerdblclick",
        "playerdown",
        "playerup",
    };
    // Has to come before the table lookup, where entry 19 is null. A variable named "open" gives
    // "varchanged_open", so each variable gets a key of its own.
    if (source == 19)
        return QStringLiteral("varchanged_") + variableName;
    // 28 is the last index of the table; an entry added at its end needs this bound raised as
    // well.
    if (source < 1 || source > 28)
        return {};
    return QString::fromLatin1(keys[source]);
}

// Keys accepted here are passed on by eventHandlerCode() to the code of the scope's events.
// Others, such as "click" or "c_timer", end up in functions of the element's div instead.
bool isForwardedKey(const QString &key)
{
    static const QStringList forwarded = {
        QStringLiteral("_lateinit"),
        QStringLiteral("viewerinit"),
        QStringLiteral("configloaded"),
        QStringLiteral("beforechangenode"),
        QStringLiteral("changenode"),
        QStringLiteral("tilesready"),
        QStringLiteral("tilesrequested"),
        QStringLiteral("fullscreenenter"),
        QStringLiteral("fullscreenexit"),
        QStringLiteral("_timer"),
        QStringLiteral("playerstatechanged"),
        QStringLiteral("positionchanged"),
        QStringLiteral("imagesready"),
        QStringLiteral("changevisitednodes"),
        QStringLiteral("viewmodechanged"),
        QStringLiteral("projectionchanged"),
        QStringLiteral("polymodechanged"),
        QStringLiteral("autorotatechanged"),
        QStringLiteral("gyroavailable"),
        QStringLiteral("gyrochanged"),
        QStringLiteral("hastouch"),
        QStringLiteral("vrchanged"),
        QStringLiteral("entervr"),
        QStringLiteral("exitvr"),
        QStringLiteral("clonerchanged"),
        QStringLiteral("playerclick"),
        QStringLiteral("playerdblclick"),
        QStringLiteral("playerdown"),
        QStringLiteral("playerup"),
    };
    return key.startsWith(QLatin1String("varchanged_")) || forwarded.contains(key);
}

QStringList block(const QString &head, const QStringList &body)
{
    QStringList lines;
    lines << head << indentLines(body, 1) << QStringLiteral("}");
    return lines;
}

} // namespace

// Gathers lines by event key in the writer's handlerCode and then turns them into script. Actions,
// mouse flags and logic fill the map first; then the div's functions are built, which file further
// calls in it, and the forwarding loop passes the player events on. A line added to a key after
// that key has been read does not reach the script, so the order of the steps matters.
void JavaScriptSkinBase::eventHandlerCode(const SkinElementSPtr &element, const SkinElementSPtr &scopeRoot)
{
    JsSkinElement *writer = elementWriter(element);
    if (!writer || !element)
        return;
    QMap<QString, QStringList> &code = writer->handlerCode;
    const QString n = element->jsId();
    const QString me = QStringLiteral("me._") + n;
    const bool templateRoot = scopeKind == ScopeHotspotTemplate && element == scopeRoot;

    // Added ahead of the actions, so that the hotspot is already set when the mouseover actions
    // run. Since mouseover is then not empty, the over flag further down is kept for a template
    // root in any case.
    if (templateRoot) {
        code[QStringLiteral("mouseover")] << QStringLiteral("player.setActiveHotspot(me.hotspot);");
        code[QStringLiteral("mouseout")] << QStringLiteral("player.setActiveHotspot(null);");
    }
    prepareElementEventCode(element);

    // Actions, and the key that stands for the element's mouse.
    int key = -1;
    if (element->keyCode != -1)
        key = skinBrowserKeyCodes.contains(element->keyCode) ? skinBrowserKeyCodes.value(element->keyCode)
                                                             : element->keyCode;
    // One call per key and kind is enough however many actions the element has, because the called
    // handler runs the lines of them all.
    bool keyClick = false;
    bool keyDown = false;
    bool keyUp = false;
    for (const SkinElementActionSPtr &action : std::as_const(element->actions)) {
        if (!action)
            continue;
        QStringList lines = playerActionCode(action);
        if (lines.isEmpty())
            lines = elementActionCode(action, element, scopeRoot);
        lines = conditionalActionCode(action, lines);
        const QString handlerKey = actionSourceKey(action->source, action->actionVariableName);
        if (!handlerKey.isEmpty())
            code[handlerKey] << lines;
        if (key == -1 || !owner)
            continue;
        owner->keyTexts.insert(key, element->keyText);
        if (action->source == 3 && !keyClick) {
            // Goes through the div's own handler, with the div as "this", instead of copying the
            // action's lines. Lines that other steps add to the click then run for the key too.
            owner->keyClickCode[key] << me + QStringLiteral(".onclick.call(") + me + QStringLiteral(");");
            keyClick = true;
        } else if (action->source == 6 && !keyDown) {
            owner->keyMouseDownCode[key] << me + QStringLiteral(".onmousedown.call(") + me + QStringLiteral(");");
            keyDown = true;
        } else if (action->source == 7 && !keyUp) {
            owner->keyMouseUpCode[key] << me + QStringLiteral(".onmouseup.call(") + me + QStringLiteral(");");
            keyUp = true;
        } else if (action->source == 5) {
            // The div gets no handler for "pressed", so here the lines themselves are copied, once
            // for each action.
            owner->keyPressedCode[key] << lines;
        }
    }

    // Children whose logic watches this element's mouse.
    QStringList watchingIds;
    bool mouseDownParent = false;
    bool mouseOverParent = false;
    for (const SkinElementSPtr &child : std::as_const(element->children)) {
        if (child->hasLogicTrigger(LogicTriggerParentMouseDown)) {
            watchingIds << child->id();
            mouseDownParent = true;
        }
        if (child->hasLogicTrigger(LogicTriggerParentMouseOver)) {
            watchingIds << child->id();
            mouseOverParent = true;
        }
    }
    const auto childLogicCalls = [&](int trigger) {
        QStringList calls;
        for (const QString &id : std::as_const(watchingIds)) {
            const SkinElementSPtr child = element->findElementsById(id, false);
            if (!child)
                continue;
            for (const SkinElementLogicBlockSPtr &logic : child->logicBlocksWithTrigger(trigger))
                calls << QStringLiteral("me._") + child->jsId() + QStringLiteral(".logicBlock_")
                             + skinLogicPropertyKeys.key(logic->logicProperty) + QStringLiteral("();");
        }
        return calls;
    };

    const QString downFlag = QStringLiteral("me.elementMouseDown['") + n + QStringLiteral("']");
    const QString overFlag = QStringLiteral("me.elementMouseOver['") + n + QStringLiteral("']");
    const bool hasPressed = !code.value(QStringLiteral("pressed")).isEmpty();
    // The down flag is tracked only if something reads it: the pressed lines, the element's own
    // logic or the logic of a child.
    if (hasPressed || element->hasLogicTrigger(LogicTriggerMouseDown) || mouseDownParent) {
        code[QStringLiteral("mousedown")] << downFlag + QStringLiteral("=true;");
        code[QStringLiteral("mouseup")] << downFlag + QStringLiteral("=false;");
        // A button released outside the div does not reach its onmouseup, so leaving the div
        // clears the flag too. Without this the pressed lines would go on running.
        code[QStringLiteral("mouseout")] << downFlag + QStringLiteral("=false;");
        if (mouseDownParent) {
            // The calls come after the flag lines, so that a child's logic runs when the flag
            // already has its new value.
            const QStringList calls = childLogicCalls(6);
            code[QStringLiteral("mousedown")] << calls;
            code[QStringLiteral("mouseup")] << calls;
            code[QStringLiteral("mouseout")] << calls;
        }
        // The pressed lines repeat at each run of the timer code while the flag is set, not once
        // per press.
        if (hasPressed)
            code[QStringLiteral("c_timer")] << block(QStringLiteral("if (") + downFlag + QStringLiteral(") {"),
                                                     code.value(QStringLiteral("pressed")));
    }
    const bool hasHover = !code.value(QStringLiteral("mousehover")).isEmpty();
    if (!code.value(QStringLiteral("mouseover")).isEmpty() || hasHover
        || element->hasLogicTrigger(LogicTriggerMouseOver) || mouseOverParent) {
        code[QStringLiteral("mouseover")] << overFlag + QStringLiteral("=true;");
        code[QStringLiteral("mouseout")] << overFlag + QStringLiteral("=false;");
        code[QStringLiteral("_lateinit")] << overFlag + QStringLiteral("=false;");
        if (mouseOverParent) {
            const QStringList calls = childLogicCalls(5);
            code[QStringLiteral("mouseover")] << calls;
            code[QStringLiteral("mouseout")] << calls;
        }
        if (hasHover)
            code[QStringLiteral("c_timer")] << block(QStringLiteral("if (") + overFlag + QStringLiteral(") {"),
                                                     code.value(QStringLiteral("mousehover")));
    }

    // Appended after the actions, which therefore run before the event is triggered. This also
    // gives a template root click, dblclick, mouseover and mouseout handlers when it has no
    // actions at all.
    if (templateRoot) {
        const QString args = QStringLiteral(", {'id': me.hotspot.id, 'url': me.hotspot.url});");
        code[QStringLiteral("click")] << QStringLiteral("player.triggerEvent('hsproxyclick'") + args;
        code[QStringLiteral("dblclick")] << QStringLiteral("player.triggerEvent('hsproxydblclick'") + args;
        code[QStringLiteral("mouseover")] << QStringLiteral("player.triggerEvent('hsproxyover'") + args;
        code[QStringLiteral("mouseout")] << QStringLiteral("player.triggerEvent('hsproxyout'") + args;
    }

    // Must come before the functions are built, because the functions of logic blocks add their
    // calls to the writer's mouse and timer code.
    elementLogicCode(element);

    // Handler functions of the element's div.
    static const char *const handlers[][2] = {
        {"click", ".onclick=function (e) {"},          {"dblclick", ".ondblclick=function (e) {"},
        {"mouseover", ".onmouseenter=function (e) {"}, {"mousedown", ".onmousedown=function (e) {"},
        {"mouseup", ".onmouseup=function (e) {"},      {"mousemove", ".onmousemove=function (e) {"},
        {"touchend", ".ontouchend=function (e) {"},    {"mouseout", ".onmouseleave=function (e) {"},
        {"activate", ".wzActivate=function () {"},     {"deactivate", ".wzDeactivate=function () {"},
        {"mediaended", ".wzMediaEnded=function () {"},
    };
    QStringList functions;
    // The mouseover and mouseout lines go to onmouseenter and onmouseleave. Unlike onmouseover and
    // onmouseout, these do not fire again when the pointer moves between the div and its children,
    // so the over flag does not flicker.
    for (const auto &handler : handlers) {
        const QStringList lines = code.value(QString::fromLatin1(handler[0]));
        if (lines.isEmpty())
            continue;
        functions << me + QString::fromLatin1(handler[1]);
        // A drag that ends on the element can produce a click as well, so inside a scroll area the
        // handler first leaves when a drag is going on.
        if (qstrcmp(handler[0], "click") == 0 && element->isInScrollArea())
            functions << QStringLiteral("\tif (") + me + QStringLiteral(".isDragging()) return;");
        functions << indentLines(lines, 1) << QStringLiteral("}");
    }

    const QStringList resize = code.value(QStringLiteral("c_sizechanged"));
    const QStringList timer = code.value(QStringLiteral("c_timer"));
    const QStringList nodeChange = code.value(QStringLiteral("c_changenode"));
    // Each of these keys that has lines becomes a function, and a call to it is filed under the
    // event that has to run it. That must happen before "sizechanged" is read for wzUpdatePosition
    // and before the forwarding loop sees "_timer" and "changenode".
    if (!resize.isEmpty() || !timer.isEmpty() || !nodeChange.isEmpty()) {
        functions << logicStateInitCode(element);
        if (!resize.isEmpty()) {
            functions << block(me + QStringLiteral(".wzUpdateConditionResize=function () {"), resize);
            code[QStringLiteral("sizechanged")] << me + QStringLiteral(".wzUpdateConditionResize();");
        }
        if (!timer.isEmpty()) {
            functions << block(me + QStringLiteral(".wzUpdateConditionTimer=function () {"), timer);
            code[QStringLiteral("_timer")] << me + QStringLiteral(".wzUpdateConditionTimer();");
        }
        if (!nodeChange.isEmpty()) {
            functions << block(me + QStringLiteral(".wzUpdateConditionNodeChange=function () {"), nodeChange);
            code[QStringLiteral("changenode")] << me + QStringLiteral(".wzUpdateConditionNodeChange();");
        }
    }
    // Written even with an empty body, so that callers find it on the element. The "sizechanged"
    // lines end here, as that key is not forwarded.
    functions << block(me + QStringLiteral(".wzUpdatePosition=function (useTransition) {"),
                       code.value(QStringLiteral("sizechanged")));

    // Lets a hotspot that matches the pattern run this element's handlers. Each key is tested
    // first because an empty one got no function above, and calling it would fail in the browser.
    // The handlers are called without an event object here.
    if (!element->hotspotProxy.isEmpty()) {
        const QString &pattern = element->hotspotProxy;
        if (!code.value(QStringLiteral("click")).isEmpty())
            addHsProxyClickCode(hotspotProxyMatchCode(pattern, me + QStringLiteral(".onclick();")));
        if (!code.value(QStringLiteral("dblclick")).isEmpty())
            addHsProxyDblClickCode(hotspotProxyMatchCode(pattern, me + QStringLiteral(".ondblclick();")));
        if (!code.value(QStringLiteral("mouseover")).isEmpty())
            addHsProxyOverCode(hotspotProxyMatchCode(pattern, me + QStringLiteral(".onmouseenter();")));
        if (!code.value(QStringLiteral("mouseout")).isEmpty())
            addHsProxyOutCode(hotspotProxyMatchCode(pattern, me + QStringLiteral(".onmouseleave();")));
    }

    // A QMap is walked in key order, so the order of the forwarded code does not change from one
    // run to the next.
    for (auto it = code.cbegin(); it != code.cend(); ++it) {
        if (isForwardedKey(it.key()))
            appendCode(it.key(), it.value());
    }

    if (auto *timerElement = dynamic_cast<SkinElementTimer *>(element.data())) {
        QStringList lines;
        if (timerElement->timerType == 2)
            lines << me + QStringLiteral(".wzTimestamp=player.getLastActivity();");
        const QStringList activate = code.value(QStringLiteral("activate"));
        const QStringList deactivate = code.value(QStringLiteral("deactivate"));
        // The state is compared with that of the last run, so the activate and deactivate lines
        // run once per change and not at each tick.
        if (!activate.isEmpty() || !deactivate.isEmpty()) {
            lines << QStringLiteral("if (") + me + QStringLiteral(".wzLastIsActive!=") + me
                         + QStringLiteral(".wzIsActive()) {")
                  << QStringLiteral("\t") + me + QStringLiteral(".wzLastIsActive=") + me
                         + QStringLiteral(".wzIsActive();")
                  << QStringLiteral("\tif (") + me + QStringLiteral(".wzLastIsActive) {") << indentLines(activate, 2)
                  << QStringLiteral("\t} else {") << indentLines(deactivate, 2) << scriptLines(QStringLiteral(R"js(
                      }
                  }
                  )js"));
        }
        addTimerCode(lines);
    }

    addInitCode(functions);
}

QStringList JavaScriptSkinBase::scopeCode()
{
    const SkinSPtr skin = currentSkin();
    if (!skin || !skin->root())
        return {};
    const SkinElementSPtr root = skin->root();
    // Set before any code is written, since variable logic and the elements' event code both
    // choose by the scope kind.
    scopeKind = ScopeSkin;
    scopeVariablesLogicCode();
    elementTreeCode(root, root, true);

    QStringList lines;
    // Init code goes straight into the body of the scope, and late init follows it because its
    // calls use functions that init defines.
    lines << indentLines(playerEventCode.value(QStringLiteral("_init")), 1)
          << indentLines(playerEventCode.value(QStringLiteral("_lateinit")), 1);
    for (auto it = playerEventCode.cbegin(); it != playerEventCode.cend(); ++it) {
        // A leading underscore marks a key that is no player event. Init and late init were
        // written above and would otherwise appear a second time as listeners.
        if (it.key().startsWith(QLatin1Char('_')) || it.value().isEmpty())
            continue;
        // Event names come from fixed tables, or from a variable name the skin holds.
        lines << QStringLiteral("\tplayer.addListener('") + jsEscapeString(it.key())
                     + QStringLiteral("', function(event) {")
              << indentLines(it.value(), 2) << QStringLiteral("\t});");
    }
    return lines;
}
