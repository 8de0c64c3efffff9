/*
 * Extends the plain skin element with two distortion settings, which travel through readConfig(),
 * writeConfig() and the copy operations.
 */
#pragma once

#include "skin/skinelement.h"

// The template of the elements drawn for each hotspot; it has no size of its own.
class SkinElementHotspot : public SkinElement
{
public:
    explicit SkinElementHotspot(const SkinSPtr &skin);
    SkinElementHotspot(const SkinElementHotspot &other) = default;
    ~SkinElementHotspot() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    // The argument makes no difference here, as the result is the same fixed square either way.
    QRect selectionRect(bool withoutClones) const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    // writeConfig() stores the same number as a literal, so the two must change together.
    int typeId() const override { return 12; }

    bool distort = false;
    float distortDistance = 500;

protected:
    SkinElementHotspot &operator=(const SkinElementHotspot &other) = default;
    // The cast is unchecked: other must be a SkinElementHotspot.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementHotspot &>(other); }
};
