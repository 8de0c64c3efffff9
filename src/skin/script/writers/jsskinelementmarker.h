#pragma once

#include "skin/script/writers/jsskinelement.h"

// Writer of node markers.
class JsSkinElementMarker : public JsSkinElement
{
public:
    using JsSkinElement::JsSkinElement;
};
