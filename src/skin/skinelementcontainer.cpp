/*
 * Adds a safe-area flag to a resizable element and makes it permeable from the start.
 */
#include "skin/skinelementcontainer.h"

#include "config/hlxconfigskinelement.h"

SkinElementContainer::SkinElementContainer(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
    // A pixel-exact hit test looks further down past a permeable element and returns it only when
    // nothing below is hit.
    permeable = true;
}

SkinElementContainer::~SkinElementContainer() = default;

void SkinElementContainer::readConfig(HlxConfigSkinElement *node, ZipArchive *archive)
{
    SkinElementResizable::readConfig(node, archive);
    useSafeArea = node->useSafeArea();
}

void SkinElementContainer::writeConfig(HlxConfigSkinElement *node, ZipArchive *archive, int &counter)
{
    // Tested before the base call, which gets the counter by reference and may change it; a
    // negative value means that the element's own keys are left out.
    const bool own = counter >= 0;
    SkinElementResizable::writeConfig(node, archive, counter);
    if (!own)
        return;
    node->setElementType(typeId());
    node->setUseSafeArea(useSafeArea);
}
