#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of text elements: an inner div with the text, its font and placeholders.
class JsSkinElementText : public JsSkinElementRectangle
{
public:
    using JsSkinElementRectangle::JsSkinElementRectangle;

    QStringList createElementCode() const override;
    int innerOffset() const override;
    QMap<QString, QString> cssProperties() const override;
    QStringList propertiesCode() const override;
    QString widthValue() const override;
    QString heightValue() const override;
};
