#pragma once

#include <QString>

class HlxConfigSkinExternalFile;

// A script ("js", type 0) or style sheet ("css", type 1) that the player page loads
// by address.
class SkinExternalFile
{
public:
    void readConfig(HlxConfigSkinExternalFile *node);
    void writeConfig(HlxConfigSkinExternalFile *node) const;

    int fileType = 0;
    QString url;
};
