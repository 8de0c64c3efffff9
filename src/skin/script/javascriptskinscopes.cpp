/*
 * Writes the JavaScript constructor text for every scope that exists in several copies, and the
 * calls that keep those copies informed. Each scopeCode runs elementTreeCode first and reads
 * playerEventCode afterwards, sorting its lines by key into constructor body, event functions and
 * timer code. Cloners add their forwarding lines to the playerEventCode of the parent generator,
 * while addSkinHotspotCode adds those of the hotspot templates to the main generator. An inner
 * scope therefore has to be generated before the enclosing one writes out its event code, and the
 * templates before addSkinHotspotCode runs.
 */
#include "skin/script/javascriptskinscopes.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"

#include "base/wztextutils.h"

// The classes of the scopes that the player or the skin instantiate more than once:
// hotspot templates (one instance per hotspot), cloners (one per row) and the
// elements that node markers show (two per marker). Each class runs its scope's init
// code in its constructor and offers one wzEvent_ function per player event its
// elements listen to; the enclosing scope's listeners pass the event on to them.

namespace {

// The keys of a scope's event code that become event functions.
QStringList eventKeys(const QMap<QString, QStringList> &code)
{
    // Keys with a leading underscore, such as _init and _timer, are phases and not player events.
    // The wzEvent_ functions and the forwarding calls both take their keys from here, so a
    // forwarded event finds its function; change the filter for both or for neither.
    QStringList keys;
    for (auto it = code.cbegin(); it != code.cend(); ++it) {
        if (!it.key().startsWith(QLatin1Char('_')) && !it.value().isEmpty())
            keys << it.key();
    }
    return keys;
}

// One function per event key, "\tme.wzEvent_<key>=function(event) {" and the key's
// lines two tabs in, for a body that is indented once more as a whole.
QStringList eventFunctions(const QMap<QString, QStringList> &code)
{
    // The map is walked in key order, so the same skin gives its functions in the same order each
    // time.
    QStringList lines;
    for (const QString &key : eventKeys(code)) {
        lines << QStringLiteral("\tme.wzEvent_") + key + QStringLiteral("=function(event) {")
              << indentLines(code.value(key), 2) << QStringLiteral("\t};");
    }
    return lines;
}

// The late lines must follow the normal ones. A missing key simply yields an empty list.
QStringList initLines(const QMap<QString, QStringList> &code)
{
    return code.value(QStringLiteral("_init")) + code.value(QStringLiteral("_lateinit"));
}

} // namespace

// ---- hotspot templates ----

JavaScriptSkinHotspot::JavaScriptSkinHotspot(JavaScriptSkin *owner, SkinElementHotspot *hotspot)
    : JavaScriptSkinBase(owner)
    , hotspotElement(hotspot)
{
}

JavaScriptSkinHotspot::~JavaScriptSkinHotspot() = default;

// Builds the class text for one hotspot template. The result is empty without a scope element or a
// current skin.
QStringList JavaScriptSkinHotspot::scopeCode()
{
    scopeKind = ScopeHotspotTemplate;
    if (!scopeElement || !currentSkin())
        return {};
    const QString n = scopeElement->jsId();
    QStringList lines;
    // A url of the form "{node5}" names a node, so nodeId becomes "node5"; any other url leaves it
    // empty. The class name built from jsId must match the one addSkinHotspotCode instantiates.
    lines << scriptLines(QStringLiteral(R"js(
        function SkinHotspotClass_%1(parentScope,hotspot) {
            var me=this;
            var flag=false;
            var hs='';
            me.parentScope=parentScope;
            me.hotspot=hotspot;
            var nodeId=String(hotspot.url);
            nodeId=(nodeId.charAt(0)=='{')?nodeId.substr(1, nodeId.length - 2):''; // }
            me.wzUserdata=skin.player.userdata;
            me.elementMouseDown={};
            me.elementMouseOver={};
            me.findElements=function(id,regex) {
                return skin.findElements(id,regex);
            }
        )js")
                             .arg(n));

    scopeVariablesLogicCode();
    // This has to come before playerEventCode is read below, or the class would lack the code of
    // its elements.
    elementTreeCode(scopeElement, scopeElement, false);

    QStringList block = initLines(playerEventCode);
    block << eventFunctions(playerEventCode);
    // The 3D flag and distance are written only for a distorted hotspot; the others carry neither
    // property.
    if (hotspotElement && hotspotElement->distort)
        block << QStringLiteral("me.wzUse3d=true;")
              << QStringLiteral("me.wz3dDistance=%1;").arg(double(hotspotElement->distortDistance));
    const QStringList timer = playerEventCode.value(QStringLiteral("_timer"));
    // The timer function is also called once in the constructor, so a new hotspot is up to date
    // before the next timer event. It stands after the init lines, which have to run first.
    if (!timer.isEmpty())
        block << QStringLiteral("\tme.hotspotTimerEvent=function() {") << indentLines(timer, 2)
              << scriptLines(QStringLiteral(R"js(
            }
            me.hotspotTimerEvent();
        )js"));
    // The outer div is set at the very end, when the init lines have already run.
    lines << indentLines(block, 1) << QStringLiteral("\t\tme.__div = me._") + n + QLatin1Char(';')
          << QStringLiteral("};");
    return lines;
}

// Writes the function that creates the instance matching a hotspot, and the ones that forget all
// instances. It reads the event code of every template and appends to that of the main generator,
// so it belongs after the former and before the latter is written out.
QStringList JavaScriptSkin::addSkinHotspotCode()
{
    const SkinSPtr strong = skin.toStrongRef();
    if (!strong || !mainGenerator)
        return {};
    QList<JavaScriptSkinHotspot *> templates;
    for (JavaScriptSkinBase *generator : allGenerators()) {
        auto *hotspot = dynamic_cast<JavaScriptSkinHotspot *>(generator);
        if (hotspot && hotspot->scopeElement)
            templates << hotspot;
    }
    // A skin without hotspot templates gets none of these functions and no listener either.
    if (templates.isEmpty())
        return {};
    QStringList lines;
    lines << scriptLines(QStringLiteral(R"js(
    me.addSkinHotspot=function(hotspot) {
        var hsinst = null;
    )js"));
    // The branches form one if/else chain, and the last template has no test. With templates a and
    // b the text is if (hotspot.skinid=='a') {...} else {...b...}, so an unknown id ends up with
    // the last template; a single template is a plain block.
    for (qsizetype j = 0; j < templates.size(); ++j) {
        JavaScriptSkinHotspot *generator = templates.at(j);
        // Template ids are typed in the skin editor; they go into quoted script text.
        const QString id = jsEscapeString(generator->scopeElement->id());
        const QString n = generator->scopeElement->jsId();
        if (j != 0)
            lines << QStringLiteral("\t} else");
        if (j == templates.size() - 1)
            lines << QStringLiteral("\t{");
        else
            lines << QStringLiteral("\t\tif (hotspot.skinid=='") + id + QStringLiteral("') {");
        // The id is written back because the fallback branch also takes hotspots with another id.
        // The instance must be filed under the id of the template it was made from, as the event
        // forwarding looks it up there.
        lines << QStringLiteral("\t\t\thotspot.skinid = '") + id + QStringLiteral("';")
              << QStringLiteral("\t\t\thsinst = new SkinHotspotClass_") + n + QStringLiteral("(me, hotspot);")
              << scriptLines(QStringLiteral(R"js(
                      if (!hotspotTemplates.hasOwnProperty(hotspot.skinid)) {
                          hotspotTemplates[hotspot.skinid] = [];
                      }
                      hotspotTemplates[hotspot.skinid].push(hsinst);
              )js"));
        // The skin's listeners pass each event the template listens to on to its instances.
        for (const QString &key : eventKeys(generator->playerEventCode)) {
            // The list for an id exists only once a first instance was made, hence the test before
            // the loop.
            mainGenerator->playerEventCode[key]
                << QStringLiteral("if (hotspotTemplates.hasOwnProperty('") + id + QStringLiteral("')) {")
                << QStringLiteral("\tfor(var i = 0; i < hotspotTemplates['") + id + QStringLiteral("'].length; i++) {")
                << QStringLiteral("\t\thotspotTemplates['") + id + QStringLiteral("'][i].wzEvent_") + key
                       + QStringLiteral("(event);")
                << scriptLines(QStringLiteral(R"js(
                    }
                }
                )js"));
        }
    }
    // Closes the branch left open by the last template, then returns the new instance.
    lines << scriptLines(QStringLiteral(R"js(
        }
        return hsinst;
    }
    )js"));
    // The whole map is replaced by an empty one, so the forwarding code finds no list and calls no
    // removed instance.
    lines << scriptLines(QStringLiteral(R"js(
    me.removeSkinHotspots=function() {
        hotspotTemplates = {};
    }
    )js"));
    // Ties the clean-up to the player's own event, so old instances are dropped when the player
    // removes its hotspots.
    lines << scriptLines(QStringLiteral(R"js(
    player.addListener('hotspotsremoved',function() {
            me.removeSkinHotspots();
    });
    )js"));
    return lines;
}

// ---- cloners ----

JavaScriptSkinCloneElement::JavaScriptSkinCloneElement(JavaScriptSkin *owner, SkinElementCloner *cloner)
    : JavaScriptSkinBase(owner)
    , clonerElement(cloner)
{
}

JavaScriptSkinCloneElement::~JavaScriptSkinCloneElement() = default;

// Builds the class for one copy of a cloner. The body is collected in block first, but in the
// finished text it follows the header and the row's fields, which it may read.
QStringList JavaScriptSkinCloneElement::scopeCode()
{
    if (!currentSkin() || !scopeElement || !clonerElement)
        return {};
    scopeKind = ScopeClonerInstance;
    const QString n = scopeElement->jsId();
    const SkinElementCloner &cloner = *clonerElement;

    QStringList block;
    block << QStringLiteral("\tme.__div=document.createElement('div');")
          << QStringLiteral("\tme.__div.setAttribute('style','visibility: inherit; overflow: %1;');")
                 .arg(cloner.mask ? QStringLiteral("hidden") : QStringLiteral("visible"));
    // When both sizes are taken from CSS and both texts are empty, the copy gets no position and
    // no size, and the page's normal layout places it.
    const bool noBox =
        cloner.useWidthCss && cloner.widthCss.isEmpty() && cloner.useHeightCss && cloner.heightCss.isEmpty();
    // The cloner's own size is written first and the size from parameter second, so the second
    // wins. A browser ignores a style value it cannot parse, in which case the first one stays.
    if (!noBox)
        block << scriptLines(QStringLiteral(R"js(
            me.__div.style.position='absolute';
            me.__div.style.left=parameter.left;
            me.__div.style.top=parameter.top;
        )js")) << QStringLiteral("\tme.__div.style.width='") + jsEscapeString(cloner.widthCss) + QStringLiteral("';")
              << QStringLiteral("\tme.__div.style.height='") + jsEscapeString(cloner.heightCss) + QStringLiteral("';")
              << scriptLines(QStringLiteral(R"js(
                  me.__div.style.width=parameter.width;
                  me.__div.style.height=parameter.height;
              )js"));
    block << QStringLiteral("\tme.__div.wzIsActive = function() {");
    // The test depends on what the rows stand for: a node row compares node ids, a tag row looks
    // at the tags of the current node, and any other row always counts as active.
    switch (cloner.clonerSource) {
    case 0:
        block << QStringLiteral("\t\treturn player.getCurrentNode()==me.wzNodeId;");
        break;
    case 1:
        // The current node must carry the row's tag and every tag of the parent's filter. With row
        // tag "a" and filter "b", a node tagged only "a" is not active.
        block << scriptLines(QStringLiteral(R"js(
                var tags = player.userdata.tags;
                if (tags.indexOf(me.wzTag) == -1) return false;
                for(var i=0;i<me.wzParent.wzCurrentFilter.length;i++) {
                    if (tags.indexOf(me.wzParent.wzCurrentFilter[i])==-1) return false;
                }
                return true;
        )js"));
        break;
    default:
        block << QStringLiteral("\t\treturn true;");
        break;
    }
    // Classes made by JavaScriptSkinCloneParent call wzElementNodeId on their parent in the
    // constructor, so the div has to offer it.
    block << scriptLines(QStringLiteral(R"js(
        }
        me.__div.wzElementNodeId=function() {
            return me.wzNodeId;
        }
    )js"));

    // The last argument is true here, while the other two scopes pass false.
    elementTreeCode(scopeElement, scopeElement, true);
    block << initLines(playerEventCode);
    block << eventFunctions(playerEventCode);
    const QString instances = QStringLiteral("me._") + n + QStringLiteral(".wzInstances");
    if (parentGenerator) {
        // The parent's listener loops over the copies. If the parent is a cloner too, the added
        // lines give it an event function of the same key, and its own parent forwards in turn, so
        // events reach nested copies level by level.
        for (const QString &key : eventKeys(playerEventCode)) {
            parentGenerator->playerEventCode[key]
                << QStringLiteral("for(var i = 0; i < ") + instances + QStringLiteral(".length; i++) {")
                << QStringLiteral("\t") + instances + QStringLiteral("[i].wzEvent_") + key + QStringLiteral("(event);")
                << QStringLiteral("}");
        }
    }
    // Timer-driven lines (pressed and hover code, conditions tested on the timer,
    // timer elements) run in every copy, driven by the enclosing scope's timer.
    const QStringList timer = playerEventCode.value(QStringLiteral("_timer"));
    // The _timer key is left out by eventKeys, so it needs a function and a forwarding loop of its
    // own. Unlike a hotspot template, a copy does not run its timer code in the constructor.
    if (!timer.isEmpty()) {
        block << QStringLiteral("\tme.wzTimerEvent=function() {") << indentLines(timer, 2) << QStringLiteral("\t};");
        if (parentGenerator)
            parentGenerator->playerEventCode[QStringLiteral("_timer")]
                << QStringLiteral("for(var i = 0; i < ") + instances + QStringLiteral(".length; i++) {")
                << QStringLiteral("\t") + instances + QStringLiteral("[i].wzTimerEvent();") << QStringLiteral("}");
    }

    QString row;
    // Names the first constructor parameter after what a row holds. The field assignments further
    // down use the same names, so both switches must be changed together.
    switch (cloner.clonerSource) {
    case 0:
        row = QStringLiteral("nodeId");
        break;
    case 3:
        row = QStringLiteral("hotspotId");
        break;
    default:
        row = QStringLiteral("item");
        break;
    }
    QStringList lines;
    lines << scriptLines(QStringLiteral(R"js(
        function SkinCloner_%1_Class(%2, parentScope, wzParent, parameter) {
            var me=this;
            var hs='';
            me.parentScope=parentScope;
            me.wzParent=wzParent;
            me.findElements=skin.findElements;
            me.wzIndex=parameter.index;
        )js")
                             .arg(n, row));
    // Sets the fields of the row before the body runs. Sources 0, 1 and 3 also leave a local
    // nodeId for the code in the body: as the parameter itself, from the tag's first node, or from
    // the hotspot's url.
    switch (cloner.clonerSource) {
    case 0:
        lines << scriptLines(QStringLiteral(R"js(
            me.wzNodeId=nodeId;
            me.wzTitle=parameter.title;
        )js"));
        break;
    case 1:
        lines << scriptLines(QStringLiteral(R"js(
            me.wzTag = item['tag'];
            me.wzTitle = item['title'];
            me.wzDescription = item['description'];
            me.wzNodeCount = item['nodecount'];
            me.wzNodeId=item['firstnode'];
            let nodeId=item['firstnode'];
        )js"));
        break;
    case 3:
        // The row is only an id, so the hotspot is fetched from the player first. As in the
        // hotspot template class, "{node5}" gives "node5" and any other url an empty id.
        lines << scriptLines(QStringLiteral(R"js(
            me.hotspot = player.getHotspot(hotspotId);
            me.wzTag = me.hotspot.id;
            me.wzTitle = me.hotspot.title;
            me.wzDescription = me.hotspot.description;
            var nodeId=String(me.hotspot.url);
            nodeId=(nodeId.charAt(0)=='{')?nodeId.substr(1, nodeId.length - 2):''; // }
            me.wzNodeId=nodeId;
        )js"));
        break;
    default:
        lines << scriptLines(QStringLiteral(R"js(
            me.wzTag = item['tag'];
            me.wzTitle = item['title'];
        )js"));
        break;
    }
    // This follows the switch because it reads me.wzNodeId, which is assigned there.
    lines << scriptLines(QStringLiteral(R"js(
        me.wzUserdata=skin.player.userdata;
        me.wzUserdata.nodeid=me.wzNodeId;
        me.elementMouseDown={};
        me.elementMouseOver={};
    )js"));
    lines << indentLines(block, 1) << QStringLiteral("};");
    return lines;
}

// ---- marker clone sources ----

JavaScriptSkinCloneParent::JavaScriptSkinCloneParent(JavaScriptSkin *owner)
    : JavaScriptSkinBase(owner)
{
}

JavaScriptSkinCloneParent::~JavaScriptSkinCloneParent() = default;

// Builds the class for an element that a marker shows. Its timer code registers itself with the
// player, so no loop in the enclosing scope is needed for it.
QStringList JavaScriptSkinCloneParent::scopeCode()
{
    scopeKind = ScopeMarkerCloneSource;
    if (!scopeElement || !currentSkin())
        return {};
    // Searches are passed on to the skin, so an element finds others outside its own scope as
    // well.
    QStringList block{QString(), QStringLiteral("me.findElements=function(id,regex) {"),
                      QStringLiteral("\treturn skin.findElements(id,regex);"), QStringLiteral("}"), QString()};
    elementTreeCode(scopeElement, scopeElement, false);
    block << initLines(playerEventCode) << eventFunctions(playerEventCode);

    QStringList lines;
    // The node id is asked from the parent once, when the instance is made, so wzParent must offer
    // wzElementNodeId by then.
    lines << scriptLines(QStringLiteral(R"js(
        function SkinElement_%1_Class(parentScope,wzParent) {
            var me=this;
            var flag=false;
            me.parentScope=parentScope;
            me.wzParent=wzParent;
            var nodeId=wzParent.wzElementNodeId();
            me.wzNodeId=nodeId;
            me.wzUserdata=skin.player.userdata;
            me.wzUserdata.nodeid=nodeId;
            me.elementMouseDown={};
            me.elementMouseOver={};
        )js")
                             .arg(scopeElement->jsId()));
    lines << indentLines(block, 1);
    const QStringList timer = playerEventCode.value(QStringLiteral("_timer"));
    // All timer lines go into one listener, joined by line breaks inside a single list entry.
    // Every instance of the class adds its own listener.
    if (!timer.isEmpty())
        lines << QStringLiteral("player.addListener('timer', function() { %1 });").arg(timer.join(QLatin1Char('\n')));
    lines << QStringLiteral("};");
    return lines;
}
