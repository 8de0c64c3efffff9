#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of video elements: a local file or an address played by an HTML5 video, or
// a YouTube or Vimeo video in the platform's embed player. In the skin preview it
// loads nothing and shows a placeholder picture.
class JsSkinElementVideo : public JsSkinElementResizable
{
public:
    JsSkinElementVideo(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview)
        : JsSkinElementResizable(generator, element)
        , preview(preview)
    {
    }

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
    QStringList isActiveCode() const override;
    void eventCode() override;

    // The ids of the seek bars anywhere in the skin that follow the video with this id,
    // breadth first in stored order.
    static QStringList seekbarIds(const SkinSPtr &skin, const QString &mediaId);

    bool preview;
    // The source the export loads at start; settled by createElementCode.
    mutable QString mediaSource;
};
