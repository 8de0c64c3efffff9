#pragma once

#include "base/wzfilegate.h"

#include <QString>
#include <QStringList>

// What was to be done with a file that a document names, and was not.
enum class WzFileUse {
    Publish, // a file to copy into an output
    Read,    // a file to read (a template, a translation table, a skin)
    Output,  // a folder or file an output goes to: the user may choose it for outputs
    Name,    // a name inside an output's folder, which the document alone gives
};

// The one wording of every refusal of such a file, so that each says the same in the same words:
// what the file is and its path, what was not done, why, and how the user allows it where the user
// can. "The asset '/home/me/notes.txt' was not published: it lies outside the project's folder
// '/home/me/project', and you did not choose it. Choose it in the window to publish it." where
// names the folders the file may lie in, for one that lies outside them. Empty for a file the
// gate let through.
QString refusalText(const QString &what, const WzGatedFile &file, WzFileUse use, const QStringList &where = {});
