#pragma once

#include "base/wzfilegate.h"

#include <QString>
#include <QStringList>

// Whether the asset entries of an output may be published: each must be a file or a folder that
// the project's gate opens (beneath the project's folder, neither hidden nor in a hidden folder,
// or chosen by the user), and so must every file and folder below a folder, but hidden ones below
// a folder the user chose, which stay behind. A pipe or a device is never copied. Projects come
// from strangers: a received project must not publish a file of this computer that lies
// elsewhere. Returns one message for each entry that may not be published, naming it; entries
// are absolute paths, projectFolder the project's folder, named in the messages.
QStringList refusedAssets(const QStringList &entries, const WzFileGate &gate, const QString &projectFolder);

// The photographs of an output, by their own rule: one outside the project's folder, or with a
// name elsewhere too (a hard link), is published (a project's photographs often lie elsewhere),
// but named. A hidden one, below the
// project's folder or, outside it, past the folders both lie in, is refused unless the user
// chose it or a folder holding it for the project (the folder of a capture). Files are absolute
// paths of existing files; each list in the order given.
struct WzPhotographSources
{
    QStringList hidden;
    QStringList outside;
    // In the project's folder, but with other names (hard links) that may lie anywhere.
    QStringList linked;
};
WzPhotographSources photographSources(const QStringList &files, const QString &projectFolder,
                                      const WzChosenFiles &choices);

// The folders of the photographs (absolute paths) whose publishing the user was not told of yet
// for the document: a project kept beside its photographs' folder is named with that folder once,
// at the first export that publishes from it, not at every one. Kept with the document's choices
// (WzChosenFiles::rememberTold) in the user's record, never in the project, so that a received
// project cannot keep its user from being told, nor another document at its path.
QStringList untoldPhotographFolders(const WzChosenFiles &choices, const QStringList &photographs);
