#pragma once

#include "skin/script/writers/jsskinelement.h"

// Writer of a hotspot template's root: its node is the one the hotspot links to.
class JsSkinElementHotspot : public JsSkinElement
{
public:
    using JsSkinElement::JsSkinElement;

    QStringList elementNodeIdCode() const override;
};
