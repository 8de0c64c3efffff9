// The walk over a scope's elements: writer code, events, modifiers and the lines that
// hang every element into its parent.

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/writers/jsskinelement.h"

// Walks depth first. With root set, the element's own code is left out and just its children are
// handled; the recursive calls pass false, so descendants get their code written.
void JavaScriptSkinBase::elementTreeCode(const SkinElementSPtr &element, const SkinElementSPtr &scopeRoot, bool root)
{
    if (!element)
        return;
    if (!root) {
        addElementWriterCode(element);
        eventHandlerCode(element, scopeRoot);
        modifierCode(element);
    }
    // A cloner met on the way has had its own code written by now, but its children belong to the
    // class of its instances. The walk goes below a cloner only when this scope is that class and
    // the cloner is its root.
    if (dynamic_cast<SkinElementCloner *>(element.data())
        && !(scopeKind == ScopeClonerInstance && element == scopeRoot))
        return;
    for (const SkinElementSPtr &child : std::as_const(element->children)) {
        // A skipped child takes its whole subtree with it, since neither the recursion nor the
        // append line is reached.
        if (!child || child->isNotInHtml5() || child->isMarkerCloneSource()
            || dynamic_cast<SkinElementHotspot *>(child.data()))
            continue;
        // The recursion comes before the append line, so the child's own code, which sets up the
        // object being appended, is handed over first.
        elementTreeCode(child, scopeRoot, false);
        const QString c = child->jsId();
        QString line;
        // The parent in the script depends on the scope: divSkin for the skin root, __div for a
        // cloner instance's root, and the __content part of a nested scroll area. In other cases
        // it is the element itself, as in "me._a.appendChild(me._b);".
        if (element == scopeRoot && scopeKind == ScopeSkin)
            line = QStringLiteral("me.divSkin.appendChild(me._") + c + QStringLiteral(");");
        else if (element == scopeRoot && scopeKind == ScopeClonerInstance)
            line = QStringLiteral("me.__div.appendChild(me._") + c + QStringLiteral(");");
        else if (element != scopeRoot && dynamic_cast<SkinElementScrollarea *>(element.data()))
            line = QStringLiteral("me._") + element->jsId() + QStringLiteral("__content.appendChild(me._") + c
                   + QStringLiteral(");");
        else
            line = QStringLiteral("me._") + element->jsId() + QStringLiteral(".appendChild(me._") + c
                   + QStringLiteral(");");
        addInitCode({line});
    }
}

void JavaScriptSkinBase::addElementWriterCode(const SkinElementSPtr &element)
{
    // An element without a writer adds nothing here; its events, modifiers and children are still
    // handled by elementTreeCode.
    JsSkinElement *writer = elementWriter(element);
    if (!writer)
        return;
    addInitCode(writer->propertiesCode());
    addInitCode(writer->isActiveCode());
    addInitCode(writer->elementNodeIdCode());
    addLateInitCode(writer->initCode());
    appendCode(QStringLiteral("viewerinit"), writer->updateCode());
    appendCode(QStringLiteral("configloaded"), writer->resetCode());
}

// Adds nothing to the script itself; it matters only for what the writer does during these two
// calls.
void JavaScriptSkinBase::prepareElementEventCode(const SkinElementSPtr &element)
{
    JsSkinElement *writer = elementWriter(element);
    if (!writer)
        return;
    writer->eventCode();
    writer->activeChangeCode();
}
