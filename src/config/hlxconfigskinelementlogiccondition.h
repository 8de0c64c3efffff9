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
};
