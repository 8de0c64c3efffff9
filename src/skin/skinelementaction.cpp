/*
 * Copies one reaction of an element and moves it between memory and its config node. An action
 * refers to its element weakly and holds filter expressions whose back links name the action and
 * the element, so a copy for another element needs filters built anew. Reading appends filters to
 * the list, so it belongs on a freshly made action.
 */
#include "skin/skinelementaction.h"

#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/vocabulary/skinvocabulary.h"

SkinElementAction::SkinElementAction(const SkinElementSPtr &element)
    : m_element(element)
{
}

QSharedPointer<SkinElementAction> SkinElementAction::copyFor(const SkinElementSPtr &element) const
{
    // The member-wise copy still shares the filter expressions with this action. Clearing the
    // copy's list leaves this action's list as it is, and the loop then adds expressions that name
    // the copy as owner.
    auto copy = QSharedPointer<SkinElementAction>::create(*this);
    copy->m_element = element;
    copy->filterExpressions.clear();
    for (const SkinElementLogicExpressionSPtr &filter : filterExpressions)
        copy->filterExpressions.append(filter->filterCopyFor(copy.data(), element));
    return copy;
}

void SkinElementAction::readConfig(HlxConfigSkinElementAction *node)
{
    QString sourceKey = node->stringValue("source", QStringLiteral("none"));
    if (sourceKey == QLatin1String("dectivate")) // misspelt by older skins
        sourceKey = QStringLiteral("deactivate");
    source = skinActionSourceKeys.id(sourceKey);
    type = node->actionType();
    actionValue = node->actionValue();
    actionValue2 = node->actionValue2();
    actionTarget = node->actionTarget();
    actionTransitionTime = node->actionTransitionTime();
    // Falls back to 3 (easeout), the same value a new action starts with.
    actionTransitionTimingFunction =
        skinTimingFunctionKeys.id(node->stringValue("actiontransitiontimingfunction", QStringLiteral("easeout")), 3);
    actionTransitionDelay = node->actionTransitionDelay();
    actionVariableName = node->actionVariableName();
    for (HlxConfigSkinElementLogicExpression *filterNode : node->filterExpressions()) {
        auto filter = SkinElementLogicExpressionSPtr::create(this, element());
        // False because a filter carries only conditions; there is no new value to read, and
        // writeConfig leaves it out likewise.
        filter->readConfig(filterNode, false);
        filterExpressions.append(filter);
    }
}

void SkinElementAction::writeConfig(HlxConfigSkinElementAction *node) const
{
    node->setStringValue("source", skinActionSourceKeys.key(source));
    node->setStringValue("type", skinActionTypeKeys.key(type));
    node->setActionValue(actionValue);
    node->setActionValue2(actionValue2);
    node->setActionTarget(actionTarget);
    node->setActionTransitionTime(actionTransitionTime);
    node->setStringValue("actiontransitiontimingfunction", skinTimingFunctionKeys.key(actionTransitionTimingFunction));
    node->setActionTransitionDelay(actionTransitionDelay);
    node->setActionVariableName(actionVariableName);
    for (const SkinElementLogicExpressionSPtr &filter : filterExpressions)
        filter->writeConfig(node->addFilterExpression(), false);
}
