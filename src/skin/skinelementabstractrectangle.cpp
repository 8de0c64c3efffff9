/*
 * Sizes the selection frame of a bordered box, using the per-side or uniform border widths.
 */
#include "skin/skinelementabstractrectangle.h"

SkinElementAbstractRectangle::SkinElementAbstractRectangle(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementAbstractRectangle::~SkinElementAbstractRectangle() = default;

QRect SkinElementAbstractRectangle::selectionRect(bool) const
{
    // Each sum is truncated to whole pixels: canvasX 100, width 50 and borders totalling 2 give
    // left 98, width 54.
    return QRect(int(canvasX() - 2), int(canvasY() - 2), int(width() + float(horizontalBorderWidth()) + 2),
                 int(height() + float(verticalBorderWidth()) + 2));
}
