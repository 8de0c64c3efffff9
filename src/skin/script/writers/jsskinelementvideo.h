#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

class SkinElementVideo;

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

private:
    // The parts of the creation code, in order: the seek bars that follow the video, the
    // start of wzInitMedia, the HTML5 or embedded player, the platform's script player
    // (apiPlayer: the skin asks for it) and the listeners of the element's media triggers.
    QStringList seekbarsCode(const SkinSPtr &skin, int type) const;
    QStringList initMediaStartCode(bool html5) const;
    QStringList html5PlayerCode(const SkinElementVideo &video, int type) const;
    QStringList embeddedPlayerCode(const SkinElementVideo &video, int type, bool apiPlayer) const;
    QStringList apiPlayerCode(int type, bool apiPlayer) const;
    QStringList mediaListenersCode(bool html5, int type, bool apiPlayer) const;
    // The stored video type, a file for a value out of range.
    static int videoType(const SkinElementVideo &video);
};
