#pragma once

#include "skin/script/writers/jsskinelementabstractrectangle.h"

// Writer of scroll areas.
class JsSkinElementScrollarea : public JsSkinElementAbstractRectangle
{
public:
    using JsSkinElementAbstractRectangle::JsSkinElementAbstractRectangle;
};
