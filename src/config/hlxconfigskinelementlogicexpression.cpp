/*
 * Builds the condition list of one expression. A logic block or an action wraps its expressions,
 * and the constructor here then wraps the conditions below, so the whole branch exists once the
 * owner is built.
 */
#include "config/hlxconfigskinelementlogicexpression.h"

#include "config/hlxconfigskinelementlogiccondition.h"

HlxConfigSkinElementLogicExpression::HlxConfigSkinElementLogicExpression(const QDomNode &node)
    : WzConfigNode(node)
{
    HlxConfigSkinElementLogicExpression::createChildNodes();
}

HlxConfigSkinElementLogicExpression::~HlxConfigSkinElementLogicExpression() = default;

void HlxConfigSkinElementLogicExpression::deleteChildNodes()
{
    m_conditions.clear();
}

void HlxConfigSkinElementLogicExpression::createChildNodes()
{
    m_conditions.wrapChildren(node());
}

HlxConfigSkinElementLogicCondition *HlxConfigSkinElementLogicExpression::addCondition()
{
    return m_conditions.append(*this);
}
