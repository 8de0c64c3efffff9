#include "skin/skinelementlogicblock.h"

#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "skin/vocabulary/skinvocabulary.h"

namespace {

int keyword(const WzConfigNode &node, const char *key, const SkinKeyTable &table, const char *absent)
{
    return table.id(node.stringValue(key, QString::fromLatin1(absent)));
}

} // namespace

void SkinElementLogicCondition::readConfig(HlxConfigSkinElementLogicCondition *node)
{
    logicTrigger = keyword(*node, "logictrigger", skinLogicTriggerKeys, "playerwidth");
    logicComparison = keyword(*node, "logiccomparison", skinLogicComparisonKeys, "equal");
    compareValue = node->compareValue();
    logicOperator = keyword(*node, "logicoperator", skinLogicOperatorKeys, "and");
    variableName = node->variableName();
    placeholderName = node->placeholderName();
}

void SkinElementLogicCondition::writeConfig(HlxConfigSkinElementLogicCondition *node) const
{
    node->setStringValue("logictrigger", skinLogicTriggerKeys.key(logicTrigger));
    node->setStringValue("logiccomparison", skinLogicComparisonKeys.key(logicComparison));
    node->setCompareValue(compareValue);
    node->setStringValue("logicoperator", skinLogicOperatorKeys.key(logicOperator));
    node->setVariableName(variableName);
    node->setPlaceholderName(placeholderName);
}

void SkinElementLogicExpression::readConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue)
{
    if (withNewValue)
        newValue = node->newValue();
    for (HlxConfigSkinElementLogicCondition *conditionNode : node->conditions()) {
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->readConfig(conditionNode);
        conditions.append(condition);
    }
}

void SkinElementLogicExpression::writeConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue) const
{
    if (withNewValue)
        node->setNewValue(newValue);
    for (const SkinElementLogicConditionSPtr &condition : conditions)
        condition->writeConfig(node->addCondition());
}

SkinElementLogicBlock::SkinElementLogicBlock(const SkinElementSPtr &element, int property)
    : logicProperty(property)
    , m_element(element)
{
}

void SkinElementLogicBlock::readConfig(HlxConfigSkinElementLogic *node)
{
    logicProperty = keyword(*node, "logicproperty", skinLogicPropertyKeys, "position");
    transitionEnabled = node->transitionEnabled();
    transitionTime = node->transitionTime();
    transitionTimingFunction = keyword(*node, "transitiontimingfunction", skinTimingFunctionKeys, "ease");
    transitionDelay = node->transitionDelay();
    additiveMode = node->additiveMode();
    for (HlxConfigSkinElementLogicExpression *expressionNode : node->expressions()) {
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->readConfig(expressionNode, true);
        expressions.append(expression);
    }
}

void SkinElementLogicBlock::writeConfig(HlxConfigSkinElementLogic *node) const
{
    node->setStringValue("logicproperty", skinLogicPropertyKeys.key(logicProperty));
    node->setTransitionEnabled(transitionEnabled);
    node->setTransitionTime(transitionTime);
    node->setStringValue("transitiontimingfunction", skinTimingFunctionKeys.key(transitionTimingFunction));
    node->setTransitionDelay(transitionDelay);
    node->setAdditiveMode(additiveMode);
    for (const SkinElementLogicExpressionSPtr &expression : expressions)
        expression->writeConfig(node->addExpression(), true);
}
