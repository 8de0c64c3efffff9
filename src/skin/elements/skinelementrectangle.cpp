/*
 * Adds the corner radii, one for all or one for each corner, to what the abstract rectangle reads
 * and writes.
 */
#include "skin/elements/skinelementrectangle.h"

#include "config/hlxconfigskinelement.h"

SkinElementRectangle::SkinElementRectangle(const SkinSPtr &skin)
    : SkinElementAbstractRectangle(skin)
{
}

SkinElementRectangle::~SkinElementRectangle() = default;

void SkinElementRectangle::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementAbstractRectangle::readConfig(node, archive);
    borderRadius = node->borderRadius();
    splitBorderRadius = node->splitBorderRadius();
    // A stored list that does not have exactly four entries leaves the current radii in place.
    readSkinSplitValues(node->borderRadiusSplitValues(), borderRadiusSplitValues);
}

void SkinElementRectangle::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementAbstractRectangle::writeConfig(node, archive, counter);
    // Subclasses call this method first and then set their own number over the 7.
    node->setElementType(7);
    node->setBorderRadius(borderRadius);
    node->setSplitBorderRadius(splitBorderRadius);
    node->setBorderRadiusSplitValues(skinSplitValueTexts(borderRadiusSplitValues));
}
