#pragma once

#include "skin/script/writers/jsskinelement.h"

// Writer of node markers: registers the marker with the skin, places a copy of its
// normal and of its active template inside it and forwards the player's events to
// the copies. The skin's node-change listener switches the marker's state.
class JsSkinElementMarker : public JsSkinElement
{
public:
    using JsSkinElement::JsSkinElement;

    QStringList createElementCode() const override;
    QStringList isActiveCode() const override;
    QStringList elementNodeIdCode() const override;
    // Creates the copies.
    QStringList initCode() const override;
    // The click that opens the marker's node, and the player events passed on to the copies.
    void eventCode() override;
    void activeChangeCode() override {}

private:
    // The template copied for the normal or the active state; null when none.
    SkinElementSPtr cloneElement(bool active) const;
    QStringList cloneCode(const SkinElementSPtr &clone, bool active) const;
};
