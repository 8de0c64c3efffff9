/*
 * Holds the corner radii on top of the abstract rectangle and serves as the base of other
 * box-shaped elements, which extend its config methods.
 */
#pragma once

#include "skin/elements/skinelementabstractrectangle.h"

// A box with rounded corners.
class SkinElementRectangle : public SkinElementAbstractRectangle
{
public:
    explicit SkinElementRectangle(const SkinSPtr &skin);
    SkinElementRectangle(const SkinElementRectangle &other) = default;
    ~SkinElementRectangle() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;

    // The list is stored as passed, so callers supply four values in the order given at the field.
    void setBorderRadiusSplitValues(const QList<int> &values) { borderRadiusSplitValues = values; }

    int borderRadius = 0;
    bool splitBorderRadius = false;
    // Keep four entries: readSkinSplitValues() accepts no other count, so a list of another length
    // would be saved but ignored on loading.
    QList<int> borderRadiusSplitValues{-1, -1, -1, -1}; // top-left, top-right, bottom-right, bottom-left

protected:
    SkinElementRectangle &operator=(const SkinElementRectangle &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementRectangle &>(other); }
};
