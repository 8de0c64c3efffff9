#pragma once

#include "skin/skinelement.h"

class HlxConfigSkinElementModifier;

// Binds one transformation of an element to a changing player value through a factor
// and an offset. So far the element reader and writer need its file form only.
class SkinElementModifier
{
public:
    explicit SkinElementModifier(const SkinElementSPtr &element);

    int type = 0;    // 0 none (skinModifierTypeKeys)
    int source = 0;  // 0 none (skinModifierSourceKeys)
    float offset = 0;
    float factor = 1.0f;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }

    void readConfig(HlxConfigSkinElementModifier *node);
    void writeConfig(HlxConfigSkinElementModifier *node) const;

private:
    QWeakPointer<SkinElement> m_element;  // weak: the element holds its modifiers
};
