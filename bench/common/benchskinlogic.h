#pragma once

// The logic block the skin benchmarks give their elements: alpha one half while the mouse
// is over the element.

#include "skin/skinelement.h"
#include "skin/skinelementlogicblock.h"

#include <QString>

inline void addHoverAlphaLogic(const SkinElementSPtr &element)
{
    constexpr int mouseOverTrigger = 3;
    auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicAlpha);
    auto expression = SkinElementLogicExpressionSPtr::create();
    expression->newValue = QStringLiteral("0.5");
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = mouseOverTrigger;
    condition->compareValue = QStringLiteral("true");
    expression->conditions.append(condition);
    block->expressions.append(expression);
    element->logicBlocks.append(block);
}
