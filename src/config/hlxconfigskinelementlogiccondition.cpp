/*
 * Translates a condition's trigger, comparison and operator between the keywords kept in the node
 * and the numeric ids callers use. Each getter shares its key and table with the matching setter,
 * and both must change together.
 */
#include "config/hlxconfigskinelementlogiccondition.h"

#include "config/vocabulary/skinvocabulary.h"

int HlxConfigSkinElementLogicCondition::logicTrigger() const
{
    return skinLogicTriggerKeys.id(stringValue("logictrigger", QStringLiteral("playerwidth")));
}

int HlxConfigSkinElementLogicCondition::logicComparison() const
{
    return skinLogicComparisonKeys.id(stringValue("logiccomparison", QStringLiteral("equal")));
}

int HlxConfigSkinElementLogicCondition::logicOperator() const
{
    return skinLogicOperatorKeys.id(stringValue("logicoperator", QStringLiteral("and")));
}

void HlxConfigSkinElementLogicCondition::setLogicTrigger(int trigger)
{
    // Stores the keyword, not the number, so saved skins do not depend on the numeric ids.
    setStringValue("logictrigger", skinLogicTriggerKeys.key(trigger));
}

void HlxConfigSkinElementLogicCondition::setLogicComparison(int comparison)
{
    setStringValue("logiccomparison", skinLogicComparisonKeys.key(comparison));
}

void HlxConfigSkinElementLogicCondition::setLogicOperator(int logicOperator)
{
    setStringValue("logicoperator", skinLogicOperatorKeys.key(logicOperator));
}
