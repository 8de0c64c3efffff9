#pragma once

#include "skin/script/writers/jsskinelement.h"

// Writer base of every element with a size of its own.
class JsSkinElementResizable : public JsSkinElement
{
public:
    using JsSkinElement::JsSkinElement;

    QMap<QString, QString> cssProperties() const override;
    QString widthValue() const override;
    QString heightValue() const override;

    // Zero or one line adding the element's image border radius to "hs".
    QStringList imageBorderRadiusCode() const;
};
