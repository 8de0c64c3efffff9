#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace WzFilePlace {
class ResolvedPaths;
}

// The files and folders the user chose for one document (a project or a skin file): picked in a
// file dialog or dropped in its window, the folders of its captures, the folders chosen for its
// outputs, or named on the command line for a run. A received document may only name what lies in
// its own folder or the program's; what the user chose for it may lie anywhere, for that document
// alone. Choices made in the window are kept in a record of the user's own (in the user's state
// folder, outside every document) under the document's identity: the digest of its place (the
// file's path, links resolved) and of the bytes it was read from, or last written as by this
// program. So a copy elsewhere, a received one, one at the same place with other bytes and one
// changed by anyone else start with none; a save carries them to the bytes written, a save under
// another name to the new place as well. The photograph folders the user was told of for the
// document are kept the same way. Copies of this object share the choices of one document; usable
// from any thread.
class WzChosenFiles
{
public:
    // What a choice allows: reading (publishing) the file or what the folder holds, or writing
    // an output into the folder.
    enum class Use { Read, Write };

    // A document without choices yet: one not read from a file (the record takes its choices
    // once it is written), or no document.
    WzChosenFiles();
    // The choices the record holds for the document read from these bytes of file.
    static WzChosenFiles ofDocument(const QByteArray &documentBytes, const QString &file);

    // The user chose these files or folders for the document (and confirmed what was asked):
    // kept for good. A file grants that file alone, a folder what it holds. False when the record
    // could not be written (a full disk, a record that is a link): the choice then lasts for this
    // run, and the failure is told (setFailureReport).
    bool remember(const QString &path, Use use = Use::Read);
    bool remember(const QStringList &paths, Use use);
    // Allows a file or folder for the document in this run only.
    void allowForThisRun(const QString &path, Use use);
    // This program wrote the document as bytes to file: its choices now belong to what it holds
    // there, with those another instance kept for it meanwhile. With replacing, the bytes took
    // the place of those it was read from (a save), which keep no choices of their own; else (a
    // save under another name) the former file keeps its own. False when the record could not be
    // written (told as remember's).
    bool documentWritten(const QByteArray &bytes, const QString &file, bool replacing);

    // Whether path itself was chosen: with its links resolved, or as named when it did not
    // exist yet (a file the user chose to save).
    bool contains(const QString &path, Use use = Use::Read) const;
    // The choices that hold path: path itself and each chosen folder above it, as chosen. Both
    // the path as written and the path with its links resolved are looked up; a ".." ends the
    // walk up the written path. A look at many files passes the paths it resolved so far.
    QStringList holding(const QString &path, Use use, WzFilePlace::ResolvedPaths *paths = nullptr) const;

    // The photograph folders outside the document's folder that the user was told it publishes.
    QStringList toldFolders() const;
    // Whether the user was told of this folder, with its links resolved, for the document.
    bool wasTold(const QString &folder) const;
    // The user was told these too; false as remember's.
    bool rememberTold(const QStringList &folders);

    // Whether choices are kept in the record: a run without the user (batch mode) makes none, so
    // what it remembers lasts for that run only (what it told the user is kept). Kept unless
    // turned off.
    static void setRecording(bool recording);

    // Where a record that cannot be written is told (the user's messages); by default the log.
    static void setFailureReport(const std::function<void(const QString &reason)> &report);

    // The file the record is kept in: "chosen-files" in the program's folder of the user's
    // state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString recordPath();
    // At most this many choices of each kind (to read, to write, folders told of) are kept for
    // one document: beyond, its own oldest of that kind go, and the user is told. A document
    // never takes another's place: a received project naming thousands of folders cannot push
    // out what the user chose for another.
    static constexpr int maxPerDocument = 1000;
    // At most this many choices are kept, of all documents together: a choice that would go
    // beyond lasts for the run, and the user is told.
    static constexpr int maxRemembered = 50000;

private:
    struct Document;
    std::shared_ptr<Document> m_document;
};
