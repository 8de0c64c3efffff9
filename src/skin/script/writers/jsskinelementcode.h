#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of code elements: the author's script, its custom properties and files.
class JsSkinElementCode : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList initCode() const override;
};
