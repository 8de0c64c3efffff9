#pragma once

#include "config/wzconfigproperty.h"

// A "localfile" of the skin or of an element. binFileName names the file's content
// inside the skin archive; without an archive it holds the content in Base64.
class HlxConfigSkinLocalFile : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, fileName, FileName, "filename", QString())
    WZ_CONFIG_PROPERTY(QString, binFileName, BinFileName, "binfilename", QString())

public:
    explicit HlxConfigSkinLocalFile(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};
