#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

class HlxConfigSkinElementLogicExpression;

// An "action" of a skin element. Its type and source keys are read and written by
// the skin model through the generic operations.
class HlxConfigSkinElementAction : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, actionValue, ActionValue, "actionvalue", QString())
    WZ_CONFIG_PROPERTY(QString, actionValue2, ActionValue2, "actionvalue2", QString())
    WZ_CONFIG_PROPERTY(QString, actionTarget, ActionTarget, "actiontarget", QString())
    WZ_CONFIG_PROPERTY(int, actionTransitionTime, ActionTransitionTime, "actiontransitiontime", -1)
    WZ_CONFIG_PROPERTY(int, actionTransitionDelay, ActionTransitionDelay, "actiontransitiondelay", 0)
    WZ_CONFIG_PROPERTY(QString, actionVariableName, ActionVariableName, "actionvariablename", QString())

public:
    explicit HlxConfigSkinElementAction(const QDomNode &node);
    ~HlxConfigSkinElementAction() override;

    // "type" through the action type table (absent reads as "none"): 0 when not there.
    int actionType() const;

    void deleteChildNodes() override;
    void createChildNodes() override;

    const QList<HlxConfigSkinElementLogicExpression *> &filterExpressions() const
    {
        return m_filterExpressions.items();
    }
    HlxConfigSkinElementLogicExpression *addFilterExpression();

private:
    HlxConfigSkinChildList<HlxConfigSkinElementLogicExpression> m_filterExpressions{"filterexpression"};
};
