#pragma once

#include "config/wzconfigproperty.h"

// An "externalfile" (script or style sheet by address) of the skin or of an element.
class HlxConfigSkinExternalFile : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, url, Url, "url", QString())

public:
    explicit HlxConfigSkinExternalFile(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};
