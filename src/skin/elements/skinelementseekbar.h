/*
 * Declares a rectangle with the extra settings of a seekbar: progress colours, a playhead and the
 * media element it belongs to. The values given here are those of a new element; readConfig
 * replaces them all.
 */
#pragma once

#include "skin/elements/skinelementrectangle.h"

// A bar showing the download and playback progress of a media element; seeks in it.
class SkinElementSeekbar : public SkinElementRectangle
{
public:
    explicit SkinElementSeekbar(const SkinSPtr &skin);
    SkinElementSeekbar(const SkinElementSeekbar &other) = default;
    ~SkinElementSeekbar() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 19; }

    QColor downloadProgressColor{192, 192, 192};
    QColor playbackProgressColor{128, 128, 128};
    bool playheadEnabled = true;
    QColor playheadColor{255, 0, 0};
    int playheadSize = 0; // 0: inside the bar
    QString mediaElement;

protected:
    SkinElementSeekbar &operator=(const SkinElementSeekbar &other) = default;
    // The cast is not checked at run time, so `other` must be a seekbar; assigning through a base
    // reference then copies the fields of this class too.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementSeekbar &>(other); }
};
