/*
 * Adds a safe area flag to a resizable element and serves as a base for elements that hold
 * children, with config methods and a type number that subclasses can override.
 */
#pragma once

#include "skin/elements/skinelementresizable.h"

// A sized element that groups its children; lets pointer hits through by default.
class SkinElementContainer : public SkinElementResizable
{
public:
    explicit SkinElementContainer(const SkinSPtr &skin);
    SkinElementContainer(const SkinElementContainer &other) = default;
    ~SkinElementContainer() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 9; }

    bool useSafeArea = false;

protected:
    SkinElementContainer &operator=(const SkinElementContainer &other) = default;
    // The cast is unchecked, so other must be a container. Fields added by a subclass are not
    // copied here, so such a subclass needs its own override.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementContainer &>(other); }
};
