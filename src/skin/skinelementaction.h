#pragma once

#include "skin/skinelementlogicblock.h"

class HlxConfigSkinElementAction;

// One reaction of an element: when the source event fires, the player performs the
// action type with the values on the target. So far the element reader and writer
// need its file form only.
class SkinElementAction
{
public:
    explicit SkinElementAction(const SkinElementSPtr &element);

    int type = 0;
    int source = 0;
    QString actionValue;
    QString actionValue2;
    QString actionTarget;
    int actionTransitionTime = -1;
    int actionTransitionTimingFunction = 3;
    int actionTransitionDelay = 0;
    QList<SkinElementLogicExpressionSPtr> filterExpressions;
    QString actionVariableName;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }

    void readConfig(HlxConfigSkinElementAction *node);
    void writeConfig(HlxConfigSkinElementAction *node) const;

private:
    QWeakPointer<SkinElement> m_element;  // weak: the element holds its actions
};
