/*
 * Declares a timer as a sized element, so it has a place and an extent like the others although it
 * shows nothing. The type and repeat values are table ids, saved as key texts.
 */
#pragma once

#include "skin/elements/skinelementresizable.h"

// An invisible element that fires after a time.
class SkinElementTimer : public SkinElementResizable
{
public:
    explicit SkinElementTimer(const SkinSPtr &skin);
    SkinElementTimer(const SkinElementTimer &other) = default;
    ~SkinElementTimer() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 11; }

    int timeout = 5000;  // milliseconds
    // The ids must stay in step with the key table that readConfig and writeConfig use for them.
    int timerType = 0;   // loaded, init, inactiveplayer, manual
    int timerRepeat = 0; // oneshot, toggle

protected:
    SkinElementTimer &operator=(const SkinElementTimer &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementTimer &>(other); }
};
