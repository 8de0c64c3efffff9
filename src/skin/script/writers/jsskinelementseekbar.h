#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of seek bars.
class JsSkinElementSeekbar : public JsSkinElementRectangle
{
public:
    using JsSkinElementRectangle::JsSkinElementRectangle;

    // A seek bar draws its rectangle on an inner div: its own div has the resizable properties only.
    QMap<QString, QString> cssProperties() const override { return JsSkinElementResizable::cssProperties(); }
};
