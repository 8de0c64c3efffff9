#pragma once

#include <QString>
#include <QStringList>

// Where a file that a shared document (a received project, a template) names lies, for the rule
// every such reading follows: a file is read from the folders the document may read from, never
// when it is hidden there, unless the user chose it in this session (WzChosenFiles).
namespace WzFilePlace {

// Whether path lies inside folder once the links of both are resolved; folder itself does not. A
// path not there counts by its folder; a link that leads nowhere lies nowhere.
bool liesInside(const QString &path, const QString &folder);
// The first of folders that path lies inside; empty when none.
QString holdingFolder(const QString &path, const QStringList &folders);
// Whether a name on the way from folder to path, or to where the links of path lead, starts with
// a dot: a hidden file or folder. Of a path outside folder, the names past the folders both lie in
// count.
bool isHidden(const QString &path, const QString &folder);

} // namespace WzFilePlace
