#pragma once

#include "config/wzconfigproperty.h"

// A "modifier" that ties an element property to a player value.
class HlxConfigSkinElementModifier : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(float, offset, Offset, "offset", 0.0f)
    WZ_CONFIG_PROPERTY(float, factor, Factor, "factor", 1.0f)

public:
    explicit HlxConfigSkinElementModifier(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};
