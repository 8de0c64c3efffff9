#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

class HlxConfigSkinLocalFile;
class ZipReader;
class ZipWriter;

// A file whose content travels inside the skin: as an archive entry of its own, or
// as Base64 text in the node when there is no archive.
class SkinLocalFile
{
public:
    void writeConfig(HlxConfigSkinLocalFile *node, ZipWriter *archive) const;
    void readConfig(HlxConfigSkinLocalFile *node, ZipReader *archive);

    QString fileName;
    QByteArray data;
};

// Whether a local file may have this name: a bare file name, not empty, without a folder
// ("/" or a backslash), a parent step (".."), a NUL or a drive prefix, since it becomes the name of a
// file written next to the player.
bool isBareSkinFileName(const QString &name);
// Whether the name is bare and no entry of the list but the one at exceptIndex has it.
bool acceptsLocalFileName(const QList<QSharedPointer<SkinLocalFile>> &files, const QString &name, int exceptIndex);
