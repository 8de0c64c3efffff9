#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

class HlxConfigSkinElementLogicExpression;

// A "logicblock": one element property, or a variable, driven by expressions.
class HlxConfigSkinElementLogic : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, transitionEnabled, TransitionEnabled, "transitionenabled", false)
    WZ_CONFIG_PROPERTY(int, transitionTime, TransitionTime, "transitiontime", 1000)
    WZ_CONFIG_PROPERTY(int, transitionDelay, TransitionDelay, "transitiondelay", 0)
    WZ_CONFIG_PROPERTY(bool, additiveMode, AdditiveMode, "additivemode", false)

public:
    explicit HlxConfigSkinElementLogic(const QDomNode &node);
    ~HlxConfigSkinElementLogic() override;

    // "logicproperty" (absent: "position") and "transitiontimingfunction" (absent:
    // "ease") through their tables; texts not in a table read as 0.
    int logicProperty() const;
    int transitionTimingFunction() const;

    void deleteChildNodes() override;
    void createChildNodes() override;

    const QList<HlxConfigSkinElementLogicExpression *> &expressions() const { return m_expressions.items(); }
    HlxConfigSkinElementLogicExpression *addExpression();

private:
    HlxConfigSkinChildList<HlxConfigSkinElementLogicExpression> m_expressions{"expression"};
};
