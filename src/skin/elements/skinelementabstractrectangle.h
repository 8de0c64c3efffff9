/*
 * Holds the border and background state of box-like elements and works out the border width of
 * each side. The side getters pick between the single width and the split list by one flag, and
 * the horizontal and vertical sums are built on those getters, so they follow the flag too. Values
 * are copied from another element through assignValues, which hands over to the protected
 * assignment operator.
 */
#pragma once

#include "skin/elements/skinelementresizable.h"

// The kinds drawn as a box with a background and a border outside their content.
class SkinElementAbstractRectangle : public SkinElementResizable
{
public:
    explicit SkinElementAbstractRectangle(const SkinSPtr &skin);
    SkinElementAbstractRectangle(const SkinElementAbstractRectangle &other) = default;
    ~SkinElementAbstractRectangle() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    int borderWidth() const override { return m_borderWidth; }
    // With split widths {1, 2, 3, 4} this gives 4, the right side 2, and their horizontal sum 6.
    // value() gives 0 for an index the list lacks, so a short list does not fail.
    int borderLeftWidth() const override
    {
        return splitBorderWidth ? m_borderWidthSplitValues.value(3) : m_borderWidth;
    }
    int borderRightWidth() const override
    {
        return splitBorderWidth ? m_borderWidthSplitValues.value(1) : m_borderWidth;
    }
    int borderTopWidth() const override { return splitBorderWidth ? m_borderWidthSplitValues.value(0) : m_borderWidth; }
    int borderBottomWidth() const override
    {
        return splitBorderWidth ? m_borderWidthSplitValues.value(2) : m_borderWidth;
    }
    int horizontalBorderWidth() const override { return borderLeftWidth() + borderRightWidth(); }
    // For the split widths {1, 2, 3, 4}, top 1 and bottom 3 add up to 4.
    int verticalBorderWidth() const override { return borderTopWidth() + borderBottomWidth(); }
    QRect selectionRect(bool withoutClones) const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 7; }

    // Whether the border colour (any of the four, when split) is not fully opaque.
    bool hasTransparentBorder() const;
    // Leaves the split list alone, so the side getters do not change while splitBorderWidth is
    // true.
    void setBorderWidth(int width) { m_borderWidth = width; }
    QList<int> borderWidthSplitValues() const { return m_borderWidthSplitValues; }
    void setBorderWidthSplitValues(const QList<int> &values) { m_borderWidthSplitValues = values; }
    QList<QColor> borderColorSplitValues() const { return m_borderColorSplitValues; }
    void setBorderColorSplitValues(const QList<QColor> &values) { m_borderColorSplitValues = values; }

    bool splitBorderWidth = false;
    QColor borderColor{0, 0, 0};
    bool splitBorderColor = false;
    QColor backgroundColor{255, 255, 255};
    bool backgroundEnabled = true;

protected:
    SkinElementAbstractRectangle &operator=(const SkinElementAbstractRectangle &other) = default;
    // The cast is unchecked: other must be a SkinElementAbstractRectangle or derived from it.
    void assignValues(const SkinElement &other) override
    {
        *this = static_cast<const SkinElementAbstractRectangle &>(other);
    }

private:
    int m_borderWidth = 1;
    QList<int> m_borderWidthSplitValues{-1, -1, -1, -1}; // top, right, bottom, left
    QList<QColor> m_borderColorSplitValues{QColor(), QColor(), QColor(), QColor()};
};
