#pragma once

#include "output/wzxmlvrobject.h"

// Writes the player files of an HTML5 output as far as this library knows them: the player
// configuration file next to the tiles and media. The skin script, the player script and the
// single images are added by the HTML5 writer, which takes its place in the export.
class WzPlayerConfigurationWriter : public WzXmlVrObject
{
public:
    using WzXmlVrObject::WzXmlVrObject;

    // Fills the root, then saves the document as the output's configuration file.
    void writeConfiguration(QDomElement root) override;
};
