/*
 * Gives typed access to the stored values of one skin sound; the node has no child wrappers, and
 * the last macro argument is each value's default.
 */
#pragma once

#include "config/wzconfigproperty.h"

// A "sound" of the skin.
class HlxConfigSkinSound : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, id, Id, "id", QString())
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QString())
    WZ_CONFIG_PROPERTY(int, loop, Loop, "loop", 1)
    WZ_CONFIG_PROPERTY(int, frame, Frame, "frame", 3000)
    WZ_CONFIG_PROPERTY(double, level, Level, "level", 1.0)

public:
    explicit HlxConfigSkinSound(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};
