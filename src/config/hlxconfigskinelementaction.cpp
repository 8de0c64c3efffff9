/*
 * Fills an action's list of filter expressions from its XML node on construction and lets callers
 * empty, refill or extend it. The action type is not kept in a field but looked up from its text
 * by each call.
 */
#include "config/hlxconfigskinelementaction.h"

#include "config/vocabulary/skinvocabulary.h"

#include "config/hlxconfigskinelementlogicexpression.h"

HlxConfigSkinElementAction::HlxConfigSkinElementAction(const QDomNode &node)
    : WzConfigNode(node)
{
    // Qualified because a virtual call made in a constructor would stop at this class anyway.
    HlxConfigSkinElementAction::createChildNodes();
}

HlxConfigSkinElementAction::~HlxConfigSkinElementAction() = default;

void HlxConfigSkinElementAction::deleteChildNodes()
{
    m_filterExpressions.clear();
}

void HlxConfigSkinElementAction::createChildNodes()
{
    m_filterExpressions.wrapChildren(node());
}

HlxConfigSkinElementLogicExpression *HlxConfigSkinElementAction::addFilterExpression()
{
    return m_filterExpressions.append(*this);
}

int HlxConfigSkinElementAction::actionType() const
{
    return skinActionTypeKeys.id(stringValue("type", QStringLiteral("none")));
}
