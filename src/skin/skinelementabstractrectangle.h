#pragma once

#include "skin/skinelementresizable.h"

// The kinds drawn as a box with a border outside their content. So far only what
// geometry needs: the border widths, uniform or per side.
class SkinElementAbstractRectangle : public SkinElementResizable
{
public:
    explicit SkinElementAbstractRectangle(const SkinSPtr &skin);
    SkinElementAbstractRectangle(const SkinElementAbstractRectangle &other) = default;
    ~SkinElementAbstractRectangle() override;

    int borderWidth() const override { return m_borderWidth; }
    int borderLeftWidth() const override { return splitBorderWidth ? borderWidthSplitValues.value(3) : m_borderWidth; }
    int borderRightWidth() const override { return splitBorderWidth ? borderWidthSplitValues.value(1) : m_borderWidth; }
    int borderTopWidth() const override { return splitBorderWidth ? borderWidthSplitValues.value(0) : m_borderWidth; }
    int borderBottomWidth() const override { return splitBorderWidth ? borderWidthSplitValues.value(2) : m_borderWidth; }
    int horizontalBorderWidth() const override { return borderLeftWidth() + borderRightWidth(); }
    int verticalBorderWidth() const override { return borderTopWidth() + borderBottomWidth(); }
    QRect selectionRect(bool withoutClones) const override;
    int typeId() const override { return 7; }

    void setBorderWidth(int width) { m_borderWidth = width; }

    bool splitBorderWidth = false;
    QList<int> borderWidthSplitValues{-1, -1, -1, -1};  // top, right, bottom, left

private:
    int m_borderWidth = 1;
};
