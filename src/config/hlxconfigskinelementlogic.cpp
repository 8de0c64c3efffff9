/*
 * Wraps a logic block's expression children on construction and turns two of its keywords into
 * table ids on request.
 */
#include "config/hlxconfigskinelementlogic.h"

#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/vocabulary/skinvocabulary.h"

HlxConfigSkinElementLogic::HlxConfigSkinElementLogic(const QDomNode &node)
    : WzConfigNode(node)
{
    HlxConfigSkinElementLogic::createChildNodes();
}

// Defaulted here, where the expression type is complete; the header only forward-declares it.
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

int HlxConfigSkinElementLogic::logicProperty() const
{
    // A missing key sends "position" through the same lookup as stored text, so its id is defined
    // in the table alone.
    return skinLogicPropertyKeys.id(stringValue("logicproperty", QStringLiteral("position")));
}

int HlxConfigSkinElementLogic::transitionTimingFunction() const
{
    return skinTimingFunctionKeys.id(stringValue("transitiontimingfunction", QStringLiteral("ease")));
}
