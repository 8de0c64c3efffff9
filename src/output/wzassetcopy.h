#pragma once

#include <QString>
#include <QStringList>

// Whether the asset entries of an output may be published: each file or folder must lie inside
// the project's folder with every link resolved and be neither hidden nor in a hidden folder,
// nor lead to one (a folder's files and subfolders too), or be one the user picked in this
// session. Projects come from strangers: a received project must
// not publish a file of this computer that lies elsewhere. Returns one message for each entry
// that may not be published, naming it; entries are absolute paths, projectFolder the folder
// of the project file (empty for a project never saved, whose assets must all be picked).
QStringList refusedAssets(const QStringList &entries, const QString &projectFolder);
