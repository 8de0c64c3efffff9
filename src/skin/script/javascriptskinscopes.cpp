#include "skin/script/javascriptskinscopes.h"

// The classes of hotspot templates, cloners and marker clone sources are written by the
// template code of these scopes; until a scope has it, it contributes no lines, and its
// elements stay out of the page.

JavaScriptSkinHotspot::JavaScriptSkinHotspot(JavaScriptSkin *owner, SkinElementHotspot *hotspot)
    : JavaScriptSkinBase(owner), hotspotElement(hotspot)
{
}

JavaScriptSkinHotspot::~JavaScriptSkinHotspot() = default;

QStringList JavaScriptSkinHotspot::scopeCode()
{
    scopeKind = ScopeHotspotTemplate;
    return {};
}

JavaScriptSkinCloneElement::JavaScriptSkinCloneElement(JavaScriptSkin *owner, SkinElementCloner *cloner)
    : JavaScriptSkinBase(owner), clonerElement(cloner)
{
}

JavaScriptSkinCloneElement::~JavaScriptSkinCloneElement() = default;

QStringList JavaScriptSkinCloneElement::scopeCode()
{
    scopeKind = ScopeClonerInstance;
    return {};
}

JavaScriptSkinCloneParent::JavaScriptSkinCloneParent(JavaScriptSkin *owner)
    : JavaScriptSkinBase(owner)
{
}

JavaScriptSkinCloneParent::~JavaScriptSkinCloneParent() = default;

QStringList JavaScriptSkinCloneParent::scopeCode()
{
    scopeKind = ScopeMarkerCloneSource;
    return {};
}
