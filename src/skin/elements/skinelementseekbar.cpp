/*
 * Gives a new seekbar its starting look and carries its colours, playhead settings and media
 * element to and from the configuration node. The base class handles its own part first in both
 * directions.
 */
#include "skin/elements/skinelementseekbar.h"

#include "config/hlxconfigskinelement.h"

SkinElementSeekbar::SkinElementSeekbar(const SkinSPtr &skin)
    : SkinElementRectangle(skin)
{
    // These fields are inherited, so they cannot be set in the initialiser list; the body runs
    // after the base constructor and replaces its defaults.
    borderRadius = 3;
    handCursor = true;
    cursor = 2;
}

SkinElementSeekbar::~SkinElementSeekbar() = default;

void SkinElementSeekbar::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementRectangle::readConfig(node, archive);
    downloadProgressColor = node->downloadProgressColor();
    playbackProgressColor = node->playbackProgressColor();
    playheadEnabled = node->playheadEnabled();
    playheadColor = node->playheadColor();
    playheadSize = node->playheadSize();
    mediaElement = node->mediaElement();
}

void SkinElementSeekbar::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementRectangle::writeConfig(node, archive, counter);
    // Follows the base call so that the node ends up with this class's type, matching typeId().
    node->setElementType(19);
    node->setDownloadProgressColor(downloadProgressColor);
    node->setPlaybackProgressColor(playbackProgressColor);
    node->setPlayheadEnabled(playheadEnabled);
    node->setPlayheadColor(playheadColor);
    node->setPlayheadSize(playheadSize);
    node->setMediaElement(mediaElement);
}
