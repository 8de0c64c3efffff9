#pragma once

#include "skin/skinelementlogicblock.h"

class HlxConfigSkinElementAction;

// One reaction of an element: when the source event fires on the element, the player
// performs the action type with the values on the target, optionally with a
// transition, and only when the conditions of the filter hold.
class SkinElementAction
{
public:
    explicit SkinElementAction(const SkinElementSPtr &element);
    // Copies every field; the copy's filter refers to the same expression objects.
    SkinElementAction(const SkinElementAction &other) = default;
    SkinElementAction &operator=(const SkinElementAction &other) = default;

    // The type whose target names a variable rather than an element.
    static constexpr int SetVariableValueType = 62; // "setvariablevalue"

    int type = 0;   // skinActionTypeKeys; 0 none
    int source = 0; // skinActionSourceKeys
    QString actionValue;
    QString actionValue2;
    QString actionTarget; // an element id or a relative word such as "_parent"
    int actionTransitionTime = -1;
    int actionTransitionTimingFunction = 3; // easeout
    int actionTransitionDelay = 0;
    QList<SkinElementLogicExpressionSPtr> filterExpressions;
    QString actionVariableName;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }
    // An action of its own, filter expressions and conditions copied, for a copy of its element.
    QSharedPointer<SkinElementAction> copyFor(const SkinElementSPtr &element) const;
    QString target() const { return actionTarget; }
    QString variableName() const { return actionVariableName; }

    // Replaces the values and appends the node's filter expressions.
    void readConfig(HlxConfigSkinElementAction *node);
    void writeConfig(HlxConfigSkinElementAction *node) const;

private:
    QWeakPointer<SkinElement> m_element; // weak: the element holds its actions
};
