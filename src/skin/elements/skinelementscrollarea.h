/*
 * Declares a box that has a content size of its own beside its outer size, together with the look
 * and visibility of its scrollbars. The inner size is kept as a number, a CSS text and a unit for
 * each direction, and the calculated getters turn number and unit into pixels.
 */
#pragma once

#include "skin/elements/skinelementabstractrectangle.h"

// A box whose content scrolls.
class SkinElementScrollarea : public SkinElementAbstractRectangle
{
public:
    explicit SkinElementScrollarea(const SkinSPtr &skin);
    SkinElementScrollarea(const SkinElementScrollarea &other) = default;
    ~SkinElementScrollarea() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    // The same number is written by writeConfig and tested when content is measured, so all three
    // must change together.
    int typeId() const override { return 10; }

    // The scrollable size in pixels; "auto" measures the content.
    float calculatedInnerWidth() const;
    float calculatedInnerHeight() const;

    float innerWidth = 0;
    float innerHeight = 0;
    QString innerWidthCss;
    QString innerHeightCss;
    // While the unit is "auto", calculatedInnerWidth() ignores innerWidth and measures the
    // children instead.
    int innerWidthUnit = 5; // "auto"
    int innerHeightUnit = 5;
    int alignment = 0;
    int horScrollbar = 2; // no, yes, auto
    int vertScrollbar = 2;
    QColor scrollbarForeground{192, 192, 192};
    QColor scrollbarBackground{128, 128, 128};
    QColor scrollbarsCorner{255, 255, 255};
    int scrollbarsWidth = 15;

protected:
    SkinElementScrollarea &operator=(const SkinElementScrollarea &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementScrollarea &>(other); }
};
