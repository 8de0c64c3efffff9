#pragma once

#include "skin/script/javascriptskinbase.h"

class SkinElementCloner;
class SkinElementHotspot;

// The class of a hotspot template, instantiated by the player for each of its hotspots.
class JavaScriptSkinHotspot : public JavaScriptSkinBase
{
public:
    JavaScriptSkinHotspot(JavaScriptSkin *owner, SkinElementHotspot *hotspot);
    ~JavaScriptSkinHotspot() override;
    QStringList scopeCode() override;

    SkinElementHotspot *hotspotElement = nullptr;
};

// The class of one cloner's instances.
class JavaScriptSkinCloneElement : public JavaScriptSkinBase
{
public:
    JavaScriptSkinCloneElement(JavaScriptSkin *owner, SkinElementCloner *cloner);
    ~JavaScriptSkinCloneElement() override;
    QStringList scopeCode() override;

    SkinElementCloner *clonerElement = nullptr;
};

// The class of an element that node markers clone.
class JavaScriptSkinCloneParent : public JavaScriptSkinBase
{
public:
    explicit JavaScriptSkinCloneParent(JavaScriptSkin *owner);
    ~JavaScriptSkinCloneParent() override;
    QStringList scopeCode() override;
};
