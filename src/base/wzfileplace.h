#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Where a file that a received project names lies, by its path, for the photographs, which the
// image engine's readers open by name: those outside the project's folder are named, hidden ones
// refused unless the user chose them (WzChosenFiles). Every other file a document names goes
// through WzFileGate.
namespace WzFilePlace {

// The paths of one look at many files with their links resolved, each folder once: a file that is
// no link costs one lstat, never a look-up of every name on its way (a run over the photographs of
// a project asks for the same few folders again and again).
class ResolvedPaths
{
public:
    ResolvedPaths() = default;
    ResolvedPaths(const ResolvedPaths &) = delete;
    ResolvedPaths &operator=(const ResolvedPaths &) = delete;

    // The path with every link on its way resolved; empty when nothing is there (a link that
    // leads nowhere included).
    QString canonical(const QString &path);
    // Whether path itself is a link.
    static bool isLink(const QString &path);
    // The path with the links of its folder resolved, as a write reaches it (a link in its own
    // place stays); the clean absolute path when the folder is not there.
    QString reached(const QString &path);

private:
    QString canonicalFolder(const QString &cleanFolder);

    QMutex m_mutex;
    QHash<QString, QString> m_folders;
};

// Whether path lies inside folder once the links of both are resolved; folder itself does not. A
// path not there counts by its folder; a link that leads nowhere lies nowhere.
bool liesInside(const QString &path, const QString &folder, ResolvedPaths &paths);
// Whether a name on the way from folder to path, or to where the links of path lead, starts with
// a dot: a hidden file or folder. Of a path outside folder, the names past the folders both lie in
// count.
bool isHidden(const QString &path, const QString &folder, ResolvedPaths &paths);
// Whether the file has more names than this one (a hard link): its other name may lie anywhere,
// and so it counts as lying outside any folder.
bool hasOtherNames(const QString &path);

} // namespace WzFilePlace
