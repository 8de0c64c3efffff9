#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer base of the rectangle family: background and border from CSS.
class JsSkinElementAbstractRectangle : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QMap<QString, QString> cssProperties() const override;
    int borderWidth() const override;
    // The background and border properties.
    virtual QMap<QString, QString> rectangleCssProperties() const;
};
