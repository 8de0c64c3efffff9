#include "skin/colors/skincolorswriter.h"

#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"

SkinColorsInPlaceWriter::SkinColorsInPlaceWriter(Skin &skin)
    : m_skin(skin)
{
}

void SkinColorsInPlaceWriter::modifyElement(const SkinElementSPtr &element, const SkinElementSPtr &modified,
                                            SkinPropertyIds::PropertiesElements)
{
    // The clone differs from the element only in the rewritten property.
    element->assignFrom(*modified);
}

void SkinColorsInPlaceWriter::modifyLogicBlock(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block)
{
    // In the replaced block's place, so that the written skin keeps its order.
    const qsizetype index = element->logicBlocks.indexOf(element->logicBlock(block->logicProperty));
    if (index >= 0)
        element->logicBlocks[index] = block;
    else
        element->logicBlocks.append(block);
}

void SkinColorsInPlaceWriter::setExposedColors(const SkinExposedColorList &colors)
{
    m_skin.externalizedColors = colors;
}
