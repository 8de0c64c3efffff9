#include "config/hlxconfigskinelementlogic.h"

#include "config/hlxconfigskinelementlogicexpression.h"

HlxConfigSkinElementLogic::HlxConfigSkinElementLogic(const QDomNode &node)
    : WzConfigNode(node)
{
    HlxConfigSkinElementLogic::createChildNodes();
}

HlxConfigSkinElementLogic::~HlxConfigSkinElementLogic() = default;

void HlxConfigSkinElementLogic::deleteChildNodes()
{
    m_expressions.clear();
}

void HlxConfigSkinElementLogic::createChildNodes()
{
    m_expressions.wrapChildren(node());
}

HlxConfigSkinElementLogicExpression *HlxConfigSkinElementLogic::addExpression()
{
    return m_expressions.append(*this);
}
