#pragma once

#include <QString>

// Where a file that a received project names lies, by its path, for the photographs, which the
// image engine's readers open by name: those outside the project's folder are named, hidden ones
// refused unless the user chose them (WzChosenFiles). Every other file a document names goes
// through WzFileGate.
namespace WzFilePlace {

// Whether path lies inside folder once the links of both are resolved; folder itself does not. A
// path not there counts by its folder; a link that leads nowhere lies nowhere.
bool liesInside(const QString &path, const QString &folder);
// Whether a name on the way from folder to path, or to where the links of path lead, starts with
// a dot: a hidden file or folder. Of a path outside folder, the names past the folders both lie in
// count.
bool isHidden(const QString &path, const QString &folder);
// Whether the file has more names than this one (a hard link): its other name may lie anywhere,
// and so it counts as lying outside any folder.
bool hasOtherNames(const QString &path);

} // namespace WzFilePlace
