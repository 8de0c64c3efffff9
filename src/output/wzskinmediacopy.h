#pragma once

#include <QList>
#include <QString>

class Skin;
class WzXmlCommon;

// One local file that a skin's element names, and the name the skin script gives it in the
// output's "media" folder beside the skin script.
struct WzSkinMediaFile
{
    QString source; // as the element stores it
    QString name;   // the file name under "media/"
};

// The local files of the skin's media elements: each local video's file and poster and
// each PDF element's document, once each, in the order of the element tree. Addresses
// ("://") and elements without a file give nothing.
QList<WzSkinMediaFile> skinMediaFiles(const Skin &skin);

// Copies the skin's media files into the folder "media" beside the skin script. A relative
// source is taken from baseFolder; every source must lie inside baseFolder with its links
// resolved, or be a file the user picked in this session (skins come from strangers). A file
// that cannot be copied under the name the script uses (a name taken by another file, a source
// outside, a missing file) is reported through the writer.
void copySkinMedia(WzXmlCommon &writer, const QString &skinScriptPath, const Skin &skin, const QString &baseFolder);
