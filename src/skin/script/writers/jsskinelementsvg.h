#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of SVG elements: up to three stacked imgs (normal, over, active).
class JsSkinElementSvg : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    void eventCode() override;

    // Appends the lines that set the source of the img of the state letter ("", "o", "a").
    void svgSourceCode(QStringList &lines, const QByteArray &data, const QString &letter) const;
};
