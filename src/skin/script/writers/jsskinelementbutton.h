#pragma once

#include "skin/script/writers/jsskinelementimage.h"

// Writer of buttons: an image with over and pressed bitmaps swapped by the mouse.
class JsSkinElementButton : public JsSkinElementImage
{
public:
    using JsSkinElementImage::JsSkinElementImage;

    QStringList createElementCode() const override;
    void eventCode() override;

private:
    bool hasImage(int n) const;
};
