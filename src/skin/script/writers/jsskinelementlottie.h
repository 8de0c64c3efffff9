#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of Lottie animations.
class JsSkinElementLottie : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;
};
