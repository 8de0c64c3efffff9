#pragma once

#include "skin/elements/skinelementrectangle.h"

// An image the player loads at run time from an address (which may hold placeholders).
class SkinElementExternal : public SkinElementRectangle
{
public:
    explicit SkinElementExternal(const SkinSPtr &skin);
    SkinElementExternal(const SkinElementExternal &other) = default;
    ~SkinElementExternal() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 15; }

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

    bool unloadOnHide = true;
    int externalScaling = 0;     // none, min, max, horizontal, vertical, fill
    bool externalEnlarge = true; // set: never shown larger than its natural size
    bool externalClip = false;
    bool externalScrollbars = false;
    int externalAlignment = 0;
    QString altText;

protected:
    SkinElementExternal &operator=(const SkinElementExternal &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementExternal &>(other); }

private:
    QString m_url;
};
