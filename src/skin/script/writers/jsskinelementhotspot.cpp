#include "skin/script/writers/jsskinelementhotspot.h"

QStringList JsSkinElementHotspot::elementNodeIdCode() const
{
    // The node a hotspot links to is its url "{node}"; otherwise the enclosing node.
    return {QStringLiteral("el.wzElementNodeId=function() {"),
            QStringLiteral("\tif (me.hotspot.url!='' && me.hotspot.url.charAt(0)=='{') { // }"),
            QStringLiteral("\t\treturn me.hotspot.url.substr(1, me.hotspot.url.length - 2);"),
            QStringLiteral("\t} else {"),
            QStringLiteral("\t\tif ((this.parentNode) && (this.parentNode.wzElementNodeId)) {"),
            QStringLiteral("\t\t\treturn this.parentNode.wzElementNodeId();"),
            QStringLiteral("\t\t} else {"),
            QStringLiteral("\t\t\treturn player.getCurrentNode();"),
            QStringLiteral("\t\t}"),
            QStringLiteral("\t}"),
            QStringLiteral("}")};
}
