#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of cloners.
class JsSkinElementCloner : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;
};
