#pragma once

#include "config/wzconfigproperty.h"

// One "condition" of a logic expression or an action filter.
class HlxConfigSkinElementLogicCondition : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, compareValue, CompareValue, "comparevalue", QString())
    WZ_CONFIG_PROPERTY(QString, variableName, VariableName, "variablename", QString())
    WZ_CONFIG_PROPERTY(QString, placeholderName, PlaceholderName, "placeholdername", QString())

public:
    explicit HlxConfigSkinElementLogicCondition(const QDomNode &node)
        : WzConfigNode(node)
    {
    }

    // Keywords through their tables; absent keys read as "playerwidth", "equal" and
    // "and", texts not in a table as 0.
    int logicTrigger() const;
    int logicComparison() const;
    int logicOperator() const;
    void setLogicTrigger(int trigger);
    void setLogicComparison(int comparison);
    void setLogicOperator(int logicOperator);
};
