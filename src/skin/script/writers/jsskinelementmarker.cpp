/*
 * Writes the script for a node marker, whose look comes from instances of two template classes
 * placed inside it. The creation lines register the marker and give it an empty instance list; the
 * lines from initCode then build the copies, insert them and fill that list. Both initCode and
 * eventCode find the templates through cloneElement, so they agree on which copies exist.
 * Forwarded events call the instance members that the initCode lines assign, so those lines must
 * have run before an event arrives.
 */
#include "skin/script/writers/jsskinelementmarker.h"

#include "base/wztextutils.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skinelementaction.h"

namespace {

// Distance from the outer left (top) edge of the element's box to its anchor point.
int anchorOffset(const SkinElement &e, bool horizontal)
{
    const int anchor = horizontal ? e.horizontalAnchor() : e.verticalAnchor();
    const double size = horizontal ? e.width() : e.height();
    const int before = horizontal ? e.borderLeftWidth() : e.borderTopWidth();
    const int after = horizontal ? e.borderRightWidth() : e.borderBottomWidth();
    // Anchor 1 is the middle and 2 the far edge; other values give 0. For a width of 40 with
    // borders of 2 and 3, the middle is 40 * 0.5 + 2 = 22 and the far edge 40 + 2 + 3 = 45.
    // Fractions are cut off.
    if (anchor == 1)
        return int(size * 0.5 + before);
    if (anchor == 2)
        return int(size + before + after);
    return 0;
}

} // namespace

QStringList JsSkinElementMarker::createElementCode() const
{
    QStringList lines = JsSkinElement::createElementCode();
    const auto marker = element.dynamicCast<SkinElementMarker>();
    if (!marker)
        return lines;
    lines << QStringLiteral("el.wzMarkerNodeId='%1';").arg(jsEscapeString(marker->nodeId()))
          << scriptLines(QStringLiteral(R"js(
    el.wzMarkerInstances = [];
    nodeMarker.push(el);
    )js"));
    return lines;
}

// The flag is unset until something assigns it, and undefined == true is false, so a fresh marker
// counts as inactive.
QStringList JsSkinElementMarker::isActiveCode() const
{
    if (!element)
        return {};
    return {QStringLiteral("me._%1.wzIsActive=function() {").arg(jsId()),
            QStringLiteral("\treturn this.wzIsMarkerActive==true;"), QStringLiteral("}")};
}

// Strips the braces, so "{node5}" gives "node5". Any other text gives an empty id; unlike a
// hotspot, a marker does not ask its parent node.
QStringList JsSkinElementMarker::elementNodeIdCode() const
{
    if (!element)
        return {};
    return scriptLines(QStringLiteral(R"js(
    el.wzElementNodeId=function() {
        var hs=String(this.wzMarkerNodeId);
        if (hs.charAt(0)=='{') { // }
            return hs.substr(1, hs.length - 2);
        }
        return '';
    }
    )js"));
}

SkinElementSPtr JsSkinElementMarker::cloneElement(bool active) const
{
    const auto marker = element.dynamicCast<SkinElementMarker>();
    const QString target = marker ? (active ? marker->activeCloneId() : marker->normalCloneId()) : QString();
    // A non-empty target implies that marker is not null, which makes the dereference valid.
    return target.isEmpty() ? SkinElementSPtr() : marker->resolveActionTargets(target, false);
}

void JsSkinElementMarker::eventCode()
{
    const auto marker = element.dynamicCast<SkinElementMarker>();
    if (!marker)
        return;
    // The default click is added only if the marker has no click action of its own; otherwise a
    // click would run both.
    if (!marker->nodeId().isEmpty()) {
        const int click = skinActionSourceKeys.id(QStringLiteral("click"), -1);
        bool ownClick = false;
        for (const SkinElementActionSPtr &action : marker->actions)
            ownClick = ownClick || (action && action->source == click);
        if (!ownClick)
            addClickCode({QStringLiteral("player.openNext('%1');").arg(jsEscapeString(marker->nodeId()))});
    }
    // The copies handle the player events their class has code for; the marker's
    // listeners pass those events on to them.
    if (!generator || !generator->owner || !generator->currentSkin())
        return;
    // A state without a template, or whose template has no generator, is skipped.
    for (const bool active : {false, true}) {
        const SkinElementSPtr clone = cloneElement(active);
        JavaScriptSkinBase *cloneGenerator = clone ? generator->owner->generatorForElement(clone) : nullptr;
        if (!cloneGenerator)
            continue;
        const QString part = active ? QStringLiteral("active") : QStringLiteral("normal");
        // Forwards just the events the template's generator has code for at this moment, so that
        // code must be collected before the marker's. Keys that start with an underscore are not
        // passed on. For the normal copy the line calls wzEvent_ plus the key on the Inst member.
        for (auto it = cloneGenerator->playerEventCode.cbegin(); it != cloneGenerator->playerEventCode.cend(); ++it)
            if (!it.key().startsWith(QLatin1Char('_')) && !it.value().isEmpty())
                addEventCode(it.key(),
                             {QStringLiteral("me._%1__%2Inst.wzEvent_%3(event);").arg(jsId(), part, it.key())});
    }
}

// The clone must not be null. The Inst member holds the class instance, while the member without
// that suffix holds the instance's root node, which is the one styled and inserted.
QStringList JsSkinElementMarker::cloneCode(const SkinElementSPtr &clone, bool active) const
{
    const QString id = jsId();
    const QString cloneId = clone->jsId();
    const QString var = active ? QStringLiteral("clonedActiveElement") : QStringLiteral("clonedNormalElement");
    const QString part = active ? QStringLiteral("active") : QStringLiteral("normal");
    const QString member = active ? QStringLiteral("wzMarkerActive") : QStringLiteral("wzMarkerNormal");
    QStringList lines;
    // The active copy starts hidden and the normal one inherits its visibility. The negative
    // offsets move a copy so that its anchor point falls on the marker's origin: an offset of 22
    // becomes a left of -22px.
    lines << QStringLiteral("var %1 = new SkinElement_%2_Class(this,me._%3);").arg(var, cloneId, id)
          << QStringLiteral("me._%1__%2 = %3._%4;").arg(id, part, var, cloneId)
          << QStringLiteral("me._%1__%2Inst = %3;").arg(id, part, var)
          << QStringLiteral("me._%1__%2.style.visibility='%3';")
                 .arg(id, part, active ? QStringLiteral("hidden") : QStringLiteral("inherit"))
          << QStringLiteral("me._%1__%2.style.left='%3px';").arg(id, part).arg(-anchorOffset(*clone, true))
          << QStringLiteral("me._%1__%2.style.top='%3px';").arg(id, part).arg(-anchorOffset(*clone, false))
          << QStringLiteral("me._%1.%2=me._%1__%3;").arg(id, member, part)
          << QStringLiteral("me._%1.wzMarkerInstances.push(%2);").arg(id, var);
    return lines;
}

QStringList JsSkinElementMarker::initCode() const
{
    const auto marker = element.dynamicCast<SkinElementMarker>();
    if (!marker || !generator || !generator->currentSkin())
        return {};
    const QString id = jsId();
    const SkinElementSPtr normal = cloneElement(false);
    const SkinElementSPtr active = cloneElement(true);
    // Puts a copy before whatever the marker already contains, so later insertions end up in front
    // of earlier ones in the child list.
    const auto insertFirst = [&id](const QString &part) {
        return scriptLines(QStringLiteral(R"js(
        if (me._%1.firstChild) {
            me._%1.insertBefore(me._%1__%2,me._%1.firstChild);
        } else {
            me._%1.appendChild(me._%1__%2);
        }
        )js")
                               .arg(id, part));
    };

    QStringList lines;
    // Each state pushes exactly one entry, null when it has no template, so that index 0 of
    // wzMarkerInstances stands for the normal copy and index 1 for the active one.
    if (normal)
        lines << cloneCode(normal, false);
    else
        lines << scriptLines(QStringLiteral(R"js(
        me._%1.wzMarkerNormal=null;
        me._%1.wzMarkerInstances.push(null);
        )js")
                                 .arg(id));
    if (active)
        lines << cloneCode(active, true) << insertFirst(QStringLiteral("active"));
    else
        lines << scriptLines(QStringLiteral(R"js(
        me._%1.wzMarkerActive=null;
        me._%1.wzMarkerInstances.push(null);
        )js")
                                 .arg(id));
    // Inserted after the active copy and therefore ahead of it: the children run normal, active,
    // then the marker's own.
    if (normal)
        lines << insertFirst(QStringLiteral("normal"));
    // Has to come last, since it appends the child nodes from index 2 on, the inserted copies
    // among them. With both copies and one child of its own, the list ends with five entries: two
    // instances and three nodes.
    lines << scriptLines(QStringLiteral(R"js(
    for (var i = 0; i < me._%1.childNodes.length; i++) {
        me._%1.wzMarkerInstances.push(me._%1.childNodes[i]);
    }
    )js")
                             .arg(id));
    return lines;
}
