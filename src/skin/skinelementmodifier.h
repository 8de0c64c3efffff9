#pragma once

#include "skin/skinelement.h"

class HlxConfigSkinElementModifier;

// Binds one transformation of an element (rotation, scale, movement) to a changing
// player value (pan, tilt, field of view, mouse, loading, roll) through a factor and
// an offset.
class SkinElementModifier
{
public:
    explicit SkinElementModifier(const SkinElementSPtr &element);

    int type = 0;   // skinModifierTypeKeys; 0 none
    int source = 0; // skinModifierSourceKeys; 0 none
    float offset = 0;
    float factor = 1.0f;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }
    // A modifier of its own for a copy of its element.
    QSharedPointer<SkinElementModifier> copyFor(const SkinElementSPtr &element) const;

    void readConfig(HlxConfigSkinElementModifier *node);
    void writeConfig(HlxConfigSkinElementModifier *node) const;

private:
    QWeakPointer<SkinElement> m_element; // weak: the element holds its modifiers
};
