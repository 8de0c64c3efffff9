#pragma once

#include <QByteArray>
#include <QString>

class HlxConfigSkinLocalFile;
class ZipArchive;

// A file whose content travels inside the skin: as an archive entry of its own, or
// as Base64 text in the node when there is no archive.
class SkinLocalFile
{
public:
    void writeConfig(HlxConfigSkinLocalFile *node, ZipArchive *archive) const;
    void readConfig(HlxConfigSkinLocalFile *node, ZipArchive *archive);

    QString fileName;
    QByteArray data;
};
