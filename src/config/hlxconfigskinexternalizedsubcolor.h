#pragma once

#include "config/wzconfigproperty.h"

// One concrete colour of an exposed colour and the skin elements that use it.
class HlxConfigSkinExternalizedSubColor : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QColor, color, Color, "color", QColor(Qt::white))
    WZ_CONFIG_PROPERTY(QStringList, skinElements, SkinElements, "skinelements", QStringList())

public:
    explicit HlxConfigSkinExternalizedSubColor(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};
