#include "skin/script/writers/jsskinelementhotspot.h"

#include "skin/script/skinscripthelpers.h"

QStringList JsSkinElementHotspot::elementNodeIdCode() const
{
    // The node a hotspot links to is its url "{node}"; otherwise the enclosing node.
    return scriptLines(QStringLiteral(R"js(
    el.wzElementNodeId=function() {
        if (me.hotspot.url!='' && me.hotspot.url.charAt(0)=='{') { // }
            return me.hotspot.url.substr(1, me.hotspot.url.length - 2);
        } else {
            if ((this.parentNode) && (this.parentNode.wzElementNodeId)) {
                return this.parentNode.wzElementNodeId();
            } else {
                return player.getCurrentNode();
            }
        }
    }
    )js"));
}
