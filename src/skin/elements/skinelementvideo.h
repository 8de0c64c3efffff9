/*
 * Declares a sized element that plays a video, described by a kind of source, the source itself
 * and the playback switches. The file or address and the poster are private behind plain getters
 * and setters; the rest are open fields.
 */
#pragma once

#include "skin/elements/skinelementresizable.h"

// A video player: a file, an address or a video of a video platform.
class SkinElementVideo : public SkinElementResizable
{
public:
    explicit SkinElementVideo(const SkinSPtr &skin);
    SkinElementVideo(const SkinElementVideo &other) = default;
    ~SkinElementVideo() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 18; }

    QString fileOrUrl() const { return m_fileOrUrl; }
    void setFileOrUrl(const QString &value) { m_fileOrUrl = value; }
    QString posterFile() const { return m_posterFile; }
    void setPosterFile(const QString &value) { m_posterFile = value; }

    // Tells which kind of source applies. The file or address and the videoId are stored
    // separately, so changing the kind here clears neither of them.
    int videoType = 0; // file, url, youtube, vimeo
    QString videoId;
    bool autoplay = true;
    bool videoControls = false;
    bool loop = false;
    bool muted = false;
    bool unloadOnHide = true;

protected:
    SkinElementVideo &operator=(const SkinElementVideo &other) = default;
    // Requires `other` to be a video element, since the cast is unchecked; the private source and
    // poster are copied too.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementVideo &>(other); }

private:
    QString m_fileOrUrl;
    QString m_posterFile;
};
