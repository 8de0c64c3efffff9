/*
 * Copies a video element's source, poster and playback switches between the element and its
 * configuration node. The base class goes first each way, and the kind of source travels as a key
 * text while the remaining settings are passed on directly.
 */
#include "skin/elements/skinelementvideo.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

SkinElementVideo::SkinElementVideo(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementVideo::~SkinElementVideo() = default;

void SkinElementVideo::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    // A node that does not name a kind is read as "file", which is also the default of a new
    // element.
    videoType = skinVideoTypeKeys.id(node->stringValue("videotype", QStringLiteral("file")));
    m_fileOrUrl = node->fileOrUrl();
    videoId = node->videoId();
    m_posterFile = node->posterFile();
    autoplay = node->autoplay();
    videoControls = node->videoControls();
    loop = node->loop();
    muted = node->muted();
    unloadOnHide = node->unloadOnHide();
}

void SkinElementVideo::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementResizable::writeConfig(node, archive, counter);
    // Comes after the base call so that this type is the one left in the node.
    node->setElementType(18);
    node->setStringValue("videotype", skinVideoTypeKeys.key(videoType));
    node->setFileOrUrl(m_fileOrUrl);
    node->setVideoId(videoId);
    node->setPosterFile(m_posterFile);
    node->setAutoplay(autoplay);
    node->setVideoControls(videoControls);
    node->setLoop(loop);
    node->setMuted(muted);
    node->setUnloadOnHide(unloadOnHide);
}
