#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of Flash elements, which skins no longer create.
class JsSkinElementSwf : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;
};
