#pragma once

#include "skin/script/writers/jsskinelementabstractrectangle.h"

// Writer of rectangles; adds rounded corners to the family's CSS.
class JsSkinElementRectangle : public JsSkinElementAbstractRectangle
{
public:
    using JsSkinElementAbstractRectangle::JsSkinElementAbstractRectangle;

    QMap<QString, QString> rectangleCssProperties() const override;
    // The rectangle properties as lines that extend the style text in "hs".
    QStringList rectangleStyleCode() const;
};
