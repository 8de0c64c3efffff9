#pragma once

#include "skin/elements/skinelementimage.h"

// A bitmap with three looks: records 0 normal, 1 mouse-over, 2 pressed.
class SkinElementButton : public SkinElementImage
{
public:
    static constexpr int NormalLook = 0;
    static constexpr int OverLook = 1;
    static constexpr int PressedLook = 2;

    explicit SkinElementButton(const SkinSPtr &skin);
    SkinElementButton(const SkinElementButton &other) = default;
    // An image turned into a button keeps its look and gains two empty ones.
    explicit SkinElementButton(const SkinElementImage &other);
    explicit SkinElementButton(const SkinElementResizable &other);
    ~SkinElementButton() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 4; }

protected:
    SkinElementButton &operator=(const SkinElementButton &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementButton &>(other); }
};
