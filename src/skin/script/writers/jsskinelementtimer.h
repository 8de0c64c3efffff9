#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of timers: the time members and the active state over time. The skin's timer
// function compares the state at every tick and runs the timer's activate and
// deactivate code on a change.
class JsSkinElementTimer : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    QStringList isActiveCode() const override;
    // Starts a timer of the "loaded" kind once the player's configuration has loaded.
    QStringList resetCode() const override;
    void activeChangeCode() override {}
};
