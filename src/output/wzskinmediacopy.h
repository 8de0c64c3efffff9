#pragma once

#include "output/wzmediakind.h"

#include <QList>
#include <QString>

class Skin;
class WzXmlCommon;

// One local file that a skin's element names, what its field takes, and the name the skin
// script gives it in the output's "media" folder beside the skin script.
struct WzSkinMediaFile
{
    QString source; // as the element stores it
    QString name;   // the file name under "media/"
    WzMediaKind kind;
};

// The local files of the skin's media elements: each local video's file and poster and
// each PDF element's document, once each, in the order of the element tree. Addresses
// ("://") and elements without a file give nothing.
QList<WzSkinMediaFile> skinMediaFiles(const Skin &skin);

// Copies the skin's media files into the folder "media" beside the skin script. Skins come
// from strangers, and none of their media lie in their archive: a relative source is taken
// from baseFolder, and every file must hold what its field takes (fileHoldsMedia). A file the
// user chose may lie anywhere; any other must lie inside baseFolder with its
// links resolved, not hidden nor in a hidden folder below it, and is published only when the
// user agrees: one question for all of them, whose Yes counts as picking them. Where nobody
// can be asked (a batch run) they are published and named in a warning. A file that cannot be
// copied under the name the script uses (a name taken by another file, a source refused, a
// missing file) is reported through the writer.
void copySkinMedia(WzXmlCommon &writer, const QString &skinScriptPath, const Skin &skin, const QString &baseFolder);
