#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of timers.
class JsSkinElementTimer : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;
};
