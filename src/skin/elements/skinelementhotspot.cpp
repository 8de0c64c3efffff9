/*
 * Reads and writes the two distortion settings of a hotspot template and gives it a fixed square
 * for selection.
 */
#include "skin/elements/skinelementhotspot.h"

#include "config/hlxconfigskinelement.h"

SkinElementHotspot::SkinElementHotspot(const SkinSPtr &skin)
    : SkinElement(skin)
{
}

SkinElementHotspot::~SkinElementHotspot() = default;

QRect SkinElementHotspot::selectionRect(bool) const
{
    // The square is centred on the canvas position: at (100, 50) it covers x 90 to 109 and y 40 to
    // 59.
    return QRect(int(canvasX() - 10), int(canvasY() - 10), 20, 20);
}

void SkinElementHotspot::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElement::readConfig(node, archive);
    distort = node->distort();
    distortDistance = node->distortDistance();
}

void SkinElementHotspot::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElement::writeConfig(node, archive, counter);
    node->setElementType(12);
    node->setDistort(distort);
    node->setDistortDistance(distortDistance);
}
