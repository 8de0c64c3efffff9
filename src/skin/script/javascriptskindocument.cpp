// The skin.js document: header, the skin function with its fixed runtime blocks, the
// element code of every scope, keyboard dispatch, style sheet and translations.

#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementtext.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"

#include "base/wztextutils.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The first element of the kind below the element, depth first in pre-order.
template <typename Kind>
SkinElementSPtr firstBelow(const SkinElementSPtr &element)
{
    // The element passed in is not tested itself, only what lies below it. A null element gives a
    // null result.
    if (!element)
        return {};
    for (const SkinElementSPtr &child : std::as_const(element->children)) {
        // The cast also accepts classes derived from Kind. The search ends at the first hit, which
        // is enough for generate, as it only asks whether such an element exists.
        if (dynamic_cast<Kind *>(child.data()))
            return child;
        if (const SkinElementSPtr found = firstBelow<Kind>(child))
            return found;
    }
    return {};
}

// Fills basePath, which generate declares as empty just before. For '?' it searches the page's
// script tags for skin.js and keeps the address up to the last slash, so tour/skin.js gives tour/.
// If several tags match, the last one wins. Any other non-empty base is taken unchanged and has to
// bring its own trailing slash, since basePath is later put directly in front of fonts/.
QStringList basePathBlock()
{
    return scriptLines(QStringLiteral(R"js(
    // auto detect base path
    if (base=='?') {
        var scripts = document.getElementsByTagName('script');
        for(var i=0;i<scripts.length;i++) {
            var src=scripts[i].src;
            if (src.indexOf('skin.js')>=0) {
                var p=src.lastIndexOf('/');
                if (p>=0) {
                    basePath=src.substr(0,p+1);
                }
            }
        }
    } else
    if (base) {
        basePath=base;
    }
    )js"));
}

// Sets cssPrefix to a form like -webkit- when the browser knows the prefixed transform style, and
// leaves it empty otherwise. It reads document.body, so the skin can only be created once the page
// has a body.
QStringList cssPrefixBlock()
{
    return scriptLines(QStringLiteral(R"js(
    var prefixes='Webkit,Moz,O,ms,Ms'.split(',');
    for(var i=0;i<prefixes.length;i++) {
        if (typeof document.body.style[prefixes[i] + 'Transform'] !== 'undefined') {
            cssPrefix='-' + prefixes[i].toLowerCase() + '-';
        }
    }
    )js"));
}

// A walk over a node and everything below it, from an explicit stack: the node popped
// last is handled next, its children pushed in order. body runs for each node e.
QStringList treeWalk(const QString &start, const QStringList &body)
{
    // The lines are indented for a function body, and every user wraps them in a function of its
    // own, because stack, e and i are plain var names. Of two children A and B, B is visited
    // first, but a node always comes before its descendants. A return inside body would end the
    // whole walk.
    QStringList lines;
    lines << QStringLiteral("\tvar stack=[];") << QStringLiteral("\tstack.push(") + start + QStringLiteral(");")
          << scriptLines(QStringLiteral(R"js(
              while(stack.length>0) {
                  var e=stack.pop();
          )js"))
          << indentLines(body, 2) << scriptLines(QStringLiteral(R"js(
                  if (e.hasChildNodes()) {
                      for(var i=0;i<e.childNodes.length;i++) {
                          stack.push(e.childNodes[i]);
                      }
                  }
              }
          )js"));
    return lines;
}

// Nodes without a wzUpdatePosition, such as text nodes, are passed over. As the walk reaches a
// parent before its children, a child is positioned after its parent has been updated.
QStringList updateSizeFunction()
{
    QStringList lines;
    lines << QStringLiteral("this.updateSize=function(startElement) {")
          << treeWalk(QStringLiteral("startElement"), {QStringLiteral("if (e.wzUpdatePosition) {"),
                                                       QStringLiteral("\te.wzUpdatePosition();"), QStringLiteral("}")})
          << QStringLiteral("}");
    return lines;
}

// Turns an element's transform parameters into a CSS value. With rx 10, ry 5, a 90 and both scales
// 1, the result is p.def followed by translate(10px,5px) rotate(90deg) scale(1,1).
QStringList parameterToTransformFunction()
{
    return scriptLines(QStringLiteral(R"js(
    var parameterToTransform=function(p) {
        return p.def + 'translate(' + p.rx + 'px,' + p.ry + 'px) rotate(' + p.a + 'deg) scale(' + p.sx + ',' + p.sy + ')';
    }
    )js"));
}

// Searches the whole skin by wzId. Without regex the id must be equal, while with it a match
// anywhere in the wzId is enough, so btn then also finds mybtn1. The result is an array in the
// order of the walk, holding every match and empty when there is none.
QStringList findElementsFunction()
{
    // The pattern is built only when asked for: an id need not be a valid pattern.
    QStringList lines;
    lines << scriptLines(QStringLiteral(R"js(
    this.findElements=function(id,regex) {
        var r=[];
        var pat=regex ? new RegExp(id,'') : null;
    )js"))
          << treeWalk(QStringLiteral("me.divSkin"),
                      {QStringLiteral("if (regex) {"), QStringLiteral("\tif (pat.test(e.wzId)) r.push(e);"),
                       QStringLiteral("} else {"), QStringLiteral("\tif (e.wzId==id) r.push(e);"), QStringLiteral("}")})
          << scriptLines(QStringLiteral(R"js(
              return r;
          }
          )js"));
    return lines;
}

QStringList translateFunction()
{
    return scriptLines(QStringLiteral(R"js(
    this._=function(text, params) {
        return player._(text, params);
    }
    )js"));
}

// Asks every element that has a text or aria function to rebuild its content. The function uses me
// instead of this because the player calls it as a listener. The registrations follow the
// assignment, since this.languageChanged is read at the moment it is registered. The size listener
// is wrapped so that updateSize gets the skin's root as its start.
QStringList languageChangedFunction()
{
    QStringList lines;
    lines << QStringLiteral("this.languageChanged=function() {")
          << treeWalk(QStringLiteral("me.divSkin"),
                      {QStringLiteral("if (e.wzUpdateText) {"), QStringLiteral("\te.wzUpdateText();"),
                       QStringLiteral("}"), QStringLiteral("if (e.wzUpdateAria) {"),
                       QStringLiteral("\te.wzUpdateAria();"), QStringLiteral("}")})
          << scriptLines(QStringLiteral(R"js(
          }
          player.addListener('sizechanged', function () { me.updateSize(me.divSkin);});
          player.addListener('languagechanged', this.languageChanged);
          )js"));
    return lines;
}

// Runs inside the changenode listener, after me.wzUserdata has been renewed, so the tags are those
// of the new node. It collects the matching markers, deactivates those that no longer match,
// activates those that are new, and stores the list for the next change. A marker that matches
// before and after is left alone, so its activation code does not run twice.
QStringList markerActivationBlock()
{
    // A marker id in braces names a node: {node1} is stripped to node1 and compared with the
    // current node's id. Otherwise it matches by being equal to one of the node's tags. The match
    // flag makes sure that a marker enters the list once, even if several tags fit.
    return scriptLines(QStringLiteral(R"js(
    var newMarker=[];
    var id=player.getCurrentNode();
    var tags=(me.wzUserdata && me.wzUserdata.tags) ? me.wzUserdata.tags : [];
    for(var i=0;i<nodeMarker.length;i++) {
        var match=false;
        var markerNodeId=nodeMarker[i].wzMarkerNodeId;
        if ((markerNodeId.length > 0) && (markerNodeId.charAt(0)=='{') && (markerNodeId.substr(1, markerNodeId.length - 2)==id) && (id!='')) match=true;
        for(var j=0;j < tags.length; j++) {
            if (markerNodeId==tags[j]) match=true;
        }
        if (match) {
            newMarker.push(nodeMarker[i]);
        }
    }
    for(var i=0;i<activeNodeMarker.length;i++) {
        if (newMarker.indexOf(activeNodeMarker[i])<0) {
            if (activeNodeMarker[i].wzMarkerNormal) {
                activeNodeMarker[i].wzMarkerNormal.style.visibility='inherit';
            }
            if (activeNodeMarker[i].wzMarkerActive) {
                activeNodeMarker[i].wzMarkerActive.style.visibility='hidden';
            }
            if (activeNodeMarker[i].wzDeactivate) {
                activeNodeMarker[i].wzDeactivate();
            }
            activeNodeMarker[i].wzIsMarkerActive=false;
        }
    }
    for(var i=0;i<newMarker.length;i++) {
        if (activeNodeMarker.indexOf(newMarker[i])<0) {
            if (newMarker[i].wzMarkerNormal) {
                newMarker[i].wzMarkerNormal.style.visibility='hidden';
            }
            if (newMarker[i].wzMarkerActive) {
                newMarker[i].wzMarkerActive.style.visibility='inherit';
            }
            if (newMarker[i].wzActivate) {
                newMarker[i].wzActivate();
            }
            newMarker[i].wzIsMarkerActive=true;
        }
    }
    activeNodeMarker=newMarker;
    )js"));
}

// Each entry of hotspotTemplates holds a list of instances, and those with a timer function are
// called from the skin's own timer. The loop is written only together with the declaration of
// hotspotTemplates.
QStringList templateTimerLoop()
{
    return scriptLines(QStringLiteral(R"js(
        for (const id in hotspotTemplates) {
            const tmpl=hotspotTemplates[id];
            for (let i=0; i<tmpl.length; i++) {
                if (tmpl[i].hotspotTimerEvent) {
                    tmpl[i].hotspotTimerEvent();
                }
            }
        };
    )js"));
}

// Makes Enter and space act like the mouse on the focused element. Only elements with the class
// wzskin react, so other controls on the page are left alone. The handlers are called without an
// event argument and must not depend on one.
QStringList activationListeners()
{
    QStringList lines;
    // The handler name goes in twice, first to test that the element has such a handler and then
    // to call it.
    const auto listener = [&lines](const char *event, const char *handler) {
        const QString h = QString::fromLatin1(handler);
        lines << QStringLiteral("\tdocument.addEventListener('") + QString::fromLatin1(event)
                     + QStringLiteral("', function(e) {")
              << scriptLines(QStringLiteral(R"js(
                      if (e.key === 'Enter' || e.key === ' ') {
                          let activeElement = document.activeElement;
              )js"))
              << QStringLiteral("\t\t\tif (activeElement.classList.contains('wzskin') && activeElement.") + h
                     + QStringLiteral(") activeElement.") + h + QStringLiteral("();")
              << scriptLines(QStringLiteral(R"js(
                      }
                  });
              )js"));
    };
    // Pressing the key runs onmousedown. Releasing it runs onclick and then onmouseup, because
    // listeners of one event fire in the order they were added.
    listener("keyup", "onclick");
    listener("keydown", "onmousedown");
    listener("keyup", "onmouseup");
    return lines;
}

// The YouTube player API calls a global function of exactly this name once it has loaded, which is
// why generate writes it after the closing brace of the skin function. The video elements are
// looked up a second after that call, and those without a wzYoutubeApiReady are skipped.
QStringList youTubeReadyFunction()
{
    return scriptLines(QStringLiteral(R"js(
    function onYouTubeIframeAPIReady() {
        setTimeout(function(){
            var videoElements = document.querySelectorAll('.wzskin_video');
            for (var i=0; i<videoElements.length; i++) {
                if (videoElements[i].wzYoutubeApiReady) {
                    videoElements[i].wzYoutubeApiReady();
                }
            }
        }, 1000);
    }
    )js"));
}

// The case labels of one key map: keys with a text, or keys without one.
QStringList keyCases(const QMap<int, QStringList> &code, const QMap<int, QString> &keyTexts, bool withText, int indent)
{
    // Splits one key map over two switch statements: one on the key's text and one on its numeric
    // code. A key 65 with the text a becomes case 'a', and without a text it becomes case 65.
    // Every key appears in exactly one of the two.
    QStringList lines;
    const QString tabs(indent, QLatin1Char('\t'));
    for (auto it = code.cbegin(); it != code.cend(); ++it) {
        // A key missing from keyTexts gives an empty text and so counts as a key without one.
        const QString text = keyTexts.value(it.key());
        if (text.isEmpty() == withText)
            continue;
        lines << tabs
                     + (withText ? QStringLiteral("case '") + jsEscapeString(text) + QStringLiteral("':")
                                 : QStringLiteral("case ") + QString::number(it.key()) + QLatin1Char(':'))
              << tabs + QLatin1Char('\t') + it.value().join(QLatin1Char('\n')) << tabs + QStringLiteral("\tbreak;");
    }
    return lines;
}

} // namespace

// Builds the whole document in memory and returns its lines, or an empty list when the skin is
// gone or has no root or main generator. Generating a scope also fills shared lists such as timer
// and key code, so all scopes must have produced their code before those lists are written out.
// The order of the calls here is therefore not free.
QStringList JavaScriptSkin::generate()
{
    // The generator holds the skin only weakly. This strong reference keeps it alive until the
    // document is finished.
    const SkinSPtr strong = skin.toStrongRef();
    if (!strong || !strong->root() || !mainGenerator)
        return {};
    const SkinElementSPtr root = strong->root();
    // Set before any scope generates code, because references to elements are built from their
    // jsId.
    root->setJsId(QStringLiteral("rootElement"));
    // Both flags switch on a declaration and the code that uses it together, so the script never
    // refers to nodeMarker or hotspotTemplates without having declared them.
    const bool hasMarkers = !firstBelow<SkinElementMarker>(root).isNull();
    const bool hasTemplates = !firstBelow<SkinElementHotspot>(root).isNull();
    addVariablesCode();
    registerConditionVariables();

    // The template classes come first, so that their registrations reach the skin.
    QStringList classes;
    // The generators run from last to first. Their output is held back in classes and written
    // after addSkin, so the order of generation differs from the order in the document.
    const QList<JavaScriptSkinBase *> generators = allGenerators();
    for (auto it = generators.crbegin(); it != generators.crend(); ++it)
        classes << (*it)->scopeCode();
    classes << addSkinHotspotCode();

    // Collected without the outer indentation, which is added in one go when the document is put
    // together.
    QStringList body;
    body << scriptLines(QStringLiteral(R"js(
    var me=this;
    var skin=this;
    var flag=false;
    )js"));
    if (hasMarkers)
        body << scriptLines(QStringLiteral(R"js(
        var nodeMarker=[];
        var activeNodeMarker=[];
        )js"));
    if (hasTemplates)
        body << QStringLiteral("var hotspotTemplates={};");
    // These assignments come ahead of the blocks that depend on them: the base path and prefix
    // blocks write to the two variables declared here, and the listeners start from me.divSkin.
    body << scriptLines(QStringLiteral(R"js(
    var skinKeyPressedKey = 0;
    var skinKeyPressedText = '';
    this.player=player;
    player.setApiVersion(7);
    this.player.skinObj=this;
    this.divSkin=player.divSkin;
    this.wzUserdata=player.userdata;
    this.lastSize={ w: -1,h: -1 };
    var basePath="";
    var cssPrefix="";
    )js"));
    body << basePathBlock();
    // The two maps are what the mouse triggers of the logic conditions read. The variables are
    // scratch names shared by the code that follows; the style sheet part, for instance, assigns
    // hs.
    body << scriptLines(QStringLiteral(R"js(
    this.elementMouseDown={};
    this.elementMouseOver={};
    var i;
    var hs,el,els,elo,ela,elHorScrollFg,elHorScrollBg,elVertScrollFg,elVertScrollBg,elCornerBg;
    )js"));
    body << cssPrefixBlock();
    // The player takes the margins in the order left, top, right, bottom.
    body << QString()
         << QStringLiteral("player.setMargins(%1,%2,%3,%4);")
                .arg(QString::number(strong->marginLeft), QString::number(strong->marginTop),
                     QString::number(strong->marginRight), QString::number(strong->marginBottom));
    body << QString() << updateSizeFunction();
    // Before the elements' own listeners: a text showing the user data reads them anew when the
    // configuration comes, which brings them before the first change of node.
    body << QString()
         << QStringLiteral("player.addListener('configloaded', function() { me.wzUserdata=player.userdata; });")
         << QStringLiteral("player.addListener('changenode', function() { me.wzUserdata=player.userdata; });");
    body << QString() << parameterToTransformFunction();
    body << QString() << findElementsFunction();
    body << QString() << translateFunction();
    body << QString() << languageChangedFunction();
    body << QString();
    // The main scope is generated here, after all the others have left their registrations with
    // it. The script only defines addSkin at this point and calls it at the end of the body, when
    // the classes written below exist as well.
    body << scriptLines(QStringLiteral(R"js(
    this.addSkin=function() {
        var hs='';
        this.wzCurrentTime=new Date().getTime();
    )js"))
         << mainGenerator->scopeCode() << QStringLiteral("};");
    body << classes;
    // The user data is renewed first, because the marker block that follows reads the new node's
    // tags from it.
    body << scriptLines(QStringLiteral(R"js(
    player.addListener('changenode', function() {
        me.wzUserdata=player.userdata;
    )js"));
    if (hasMarkers)
        body << indentLines(markerActivationBlock(), 1);
    body << QStringLiteral("});");

    // Has to come after the main scope's code, whose generation fills the "_timer" list. The
    // current time is stored first, so that all timer code of one tick sees the same value.
    body << scriptLines(QStringLiteral(R"js(
    me.skinTimerEvent=function() {
        me.wzCurrentTime=new Date().getTime();
    )js"))
         << indentLines(mainGenerator->playerEventCode.value(QStringLiteral("_timer")), 1);
    // Code for a held key runs on every timer tick. The keydown listener written further down
    // records the key, the keyup listener clears it, and the switch here finds no case in between.
    // A locked keyboard is checked at each tick.
    if (!keyPressedCode.isEmpty()) {
        body << scriptLines(QStringLiteral(R"js(
            if (!player.getLockedKeyboard()) {
                switch(me.skinKeyPressedText) {
        )js"))
             << keyCases(keyPressedCode, keyTexts, true, 3) << QStringLiteral("\t\t}");
        // The switch on numeric codes serves the keys without a text. When keyTextsComplete is set
        // it is left out, here and in both keyboard listeners.
        if (!strong->keyTextsComplete)
            body << QStringLiteral("\t\tswitch(me.skinKeyPressedKey) {") << keyCases(keyPressedCode, keyTexts, false, 3)
                 << QStringLiteral("\t\t}");
        body << QStringLiteral("\t}");
    }
    if (hasTemplates)
        body << templateTimerLoop();
    body << QStringLiteral("};");
    body << QStringLiteral("player.addListener('timer', me.skinTimerEvent);");

    QStringList document;
    // Only the file name goes into the header, not its folder, and it stays empty for a skin
    // without a file. The time is local and changes with every run, so two outputs of the same
    // skin differ at least in this line.
    document << QStringLiteral("// Tallowmere Software - Skin") << QStringLiteral("// ") + skinScriptVersionText()
             << QStringLiteral("// Filename: ")
                    + (m_skinFileName.isEmpty() ? QString() : QFileInfo(m_skinFileName).fileName())
             << QStringLiteral("// Generated ")
                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
             << QString() << QStringLiteral("function rotavistaSkin(player,base) {");
    // The declarations come before everything that may use them, and addSkin is called only after
    // the whole body has been set up.
    document << indentLines(variableDeclarations, 1) << indentLines(body, 1) << QStringLiteral("\tme.addSkin();");

    // Style sheet
    if (!strong->embeddedStylesheet.trimmed().isEmpty()) {
        QString style = strong->embeddedStylesheet + strong->codeElementStyles();
        // Comes before the url replacement, which looks for double quotes only. In this way
        // url('fonts/a.woff') is found as well and ends up as url("$(skinbase)fonts/a.woff").
        style.replace(QLatin1Char('\''), QLatin1Char('"'));
        // Folds line breaks and runs of spaces into single spaces, so the style sheet fits into a
        // script literal on one line.
        style = style.simplified();
        style.replace(QLatin1String("url(\"fonts/"), QLatin1String("url(\"$(skinbase)fonts/"));
        // Escaping comes last, so the replacements above work on plain CSS and not on escaped
        // text.
        const QString literal = jsEscapeString(style);
        document << scriptLines(QStringLiteral(R"js(
            var style = document.createElement('style');
            style.type = 'text/css';
        )js"));
        // The base path is known only in the browser, so the placeholder is replaced by the script
        // at run time. A $(skinbase) that the style sheet already contained is resolved in the
        // same way.
        if (style.contains(QLatin1String("$(skinbase)"))) {
            document << QStringLiteral("\ths='") + literal + QStringLiteral("';") << scriptLines(QStringLiteral(R"js(
                         hs = hs.replace(/\$\(skinbase\)/g,basePath);
                         style.appendChild(document.createTextNode(hs));
                     )js"));
        } else {
            document << QStringLiteral("\tstyle.appendChild(document.createTextNode('") + literal
                            + QStringLiteral("'));");
        }
        document << QStringLiteral("\tdocument.head.appendChild(style);");
    }

    // Keyboard
    const bool allTexts = strong->keyTextsComplete;
    // Key-pressed code alone is enough to need this listener, since the timer depends on the key
    // recorded in it.
    if (!keyClickCode.isEmpty() || !keyMouseDownCode.isEmpty() || !keyPressedCode.isEmpty()) {
        document << scriptLines(QStringLiteral(R"js(
            document.addEventListener('keydown', function(e) {
                var keyText = e.key;
                var keyCode = e.which || e.keyCode;
        )js"));
        // The key is recorded even while the keyboard is locked, as the timer does its own check
        // for the lock.
        if (!keyPressedCode.isEmpty())
            document << scriptLines(QStringLiteral(R"js(
                    me.skinKeyPressedKey = e.keyCode;
                    me.skinKeyPressedText = e.key;
            )js"));
        // Click and mouse-down code both run when the key goes down. Mouse-up code waits for the
        // release.
        if (!keyClickCode.isEmpty() || !keyMouseDownCode.isEmpty()) {
            document << scriptLines(QStringLiteral(R"js(
                    if (!player.getLockedKeyboard()) {
                        switch(keyText) {
            )js")) << keyCases(keyClickCode, keyTexts, true, 4)
                     << keyCases(keyMouseDownCode, keyTexts, true, 4) << QStringLiteral("\t\t\t}");
            if (!allTexts)
                document << QStringLiteral("\t\t\tswitch(keyCode) {") << keyCases(keyClickCode, keyTexts, false, 4)
                         << keyCases(keyMouseDownCode, keyTexts, false, 4) << QStringLiteral("\t\t\t}");
            document << QStringLiteral("\t\t}");
        }
        document << QStringLiteral("\t});");
    }
    // Needed for key-pressed code as well: without the reset below, the timer would go on running
    // it after the key is released.
    if (!keyMouseUpCode.isEmpty() || !keyPressedCode.isEmpty()) {
        document << scriptLines(QStringLiteral(R"js(
            document.addEventListener('keyup', function(e) {
                var keyText = e.key;
                var keyCode = e.which || e.keyCode;
        )js"));
        // Only one key is remembered at a time, and the release of any key clears it.
        if (!keyPressedCode.isEmpty())
            document << scriptLines(QStringLiteral(R"js(
                    me.skinKeyPressedKey = 0;
                    me.skinKeyPressedText = '';
            )js"));
        if (!keyMouseUpCode.isEmpty()) {
            document << scriptLines(QStringLiteral(R"js(
                    if (!player.getLockedKeyboard()) {
                        switch(keyText) {
            )js")) << keyCases(keyMouseUpCode, keyTexts, true, 4)
                     << QStringLiteral("\t\t\t}");
            if (!allTexts)
                document << QStringLiteral("\t\t\tswitch(keyCode) {") << keyCases(keyMouseUpCode, keyTexts, false, 4)
                         << QStringLiteral("\t\t\t}");
            document << QStringLiteral("\t\t}");
        }
        document << QStringLiteral("\t});");
    }

    document << activationListeners();
    // Runs the timer code once straight away, so the skin does not have to wait for the player's
    // first timer event.
    document << QStringLiteral("\tme.skinTimerEvent();");
    // A font that arrives late changes the size of texts, so all positions are worked out again
    // once loading is done. Skins without a text element do not need this.
    if (!firstBelow<SkinElementText>(root).isNull())
        document << scriptLines(QStringLiteral(R"js(
            document.fonts.onloadingdone = () => {
                me.updateSize(me.divSkin);
            }
        )js"));
    // The translations are inserted as a script expression. They are added before the language is
    // chosen, and a language that is already set is kept. The call ends without a semicolon, which
    // the script allows because the next line begins a new statement.
    if (!translations.isEmpty())
        document << QStringLiteral("\tplayer.addTranslations(") + translations + QLatin1Char(')')
                 << QStringLiteral("\tif (!player.languageSet) player.setLanguage(window.navigator.language);");
    // Closes the skin function. Anything appended after this line is global in the page.
    document << QStringLiteral("};");
    if (usesYouTube)
        document << youTubeReadyFunction();
    return document;
}
