/*
 * Declares the node that joins a "newvalue" text with a list of conditions. The element's tag is
 * chosen by the owning list, not here, which lets logic blocks and action filters share the class.
 */
#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

class HlxConfigSkinElementLogicCondition;

// An "expression" of a logic block or a "filterexpression" of an action.
class HlxConfigSkinElementLogicExpression : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, newValue, NewValue, "newvalue", QString())

public:
    explicit HlxConfigSkinElementLogicExpression(const QDomNode &node);
    ~HlxConfigSkinElementLogicExpression() override;

    void deleteChildNodes() override;
    void createChildNodes() override;

    // Refers to the node's own list, not a copy, so do not add or delete conditions while looping
    // over it.
    const QList<HlxConfigSkinElementLogicCondition *> &conditions() const { return m_conditions.items(); }
    HlxConfigSkinElementLogicCondition *addCondition();

private:
    HlxConfigSkinChildList<HlxConfigSkinElementLogicCondition> m_conditions{"condition"};
};
