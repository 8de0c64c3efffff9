/*
 * Wraps the "subcolor" children of an exposed colour in the constructor and appends new ones to
 * the same list on request.
 */
#include "config/hlxconfigskinexternalizedcolor.h"

#include "config/hlxconfigskinexternalizedsubcolor.h"

HlxConfigSkinExternalizedColor::HlxConfigSkinExternalizedColor(const QDomNode &node)
    : WzConfigNode(node)
{
    m_subColors.wrapChildren(node);
}

HlxConfigSkinExternalizedColor::~HlxConfigSkinExternalizedColor() = default;

HlxConfigSkinExternalizedSubColor *HlxConfigSkinExternalizedColor::addSubColor()
{
    return m_subColors.append(*this, this);
}
