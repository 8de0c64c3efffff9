#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of image elements: one img filling the div, its bitmap embedded or a file.
class JsSkinElementImage : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    // The element's size in whole pixels.
    virtual QSize imageSize() const;

    // Appends the lines that leave bitmap n's source in "hs"; registers the output
    // file baseName + suffix when the bitmap is too large to embed.
    void imageSourceCode(const QString &baseName, QStringList &lines, int n) const;
};
