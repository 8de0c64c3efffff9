/*
 * Sets up a container to let pointer hits through and carries its safe area flag to and from the
 * config after the base fields.
 */
#include "skin/elements/skinelementcontainer.h"

#include "config/hlxconfigskinelement.h"

SkinElementContainer::SkinElementContainer(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
    permeable = true;
}

SkinElementContainer::~SkinElementContainer() = default;

void SkinElementContainer::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    useSafeArea = node->useSafeArea();
}

void SkinElementContainer::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementResizable::writeConfig(node, archive, counter);
    // typeId() is virtual, so a cloner already writes 17 here and a plain container 9.
    node->setElementType(typeId());
    node->setUseSafeArea(useSafeArea);
}
