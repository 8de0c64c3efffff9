#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The files and folders the user chose for one document (a project or a skin file): picked in a
// file dialog or dropped in its window, the folders of its captures, the folders chosen for its
// outputs, or named on the command line for a run. A received document may only name what lies in
// its own folder or the program's; what the user chose for it may lie anywhere, for that document
// alone. Choices made in the window are kept in a record of the user's own (in the user's state
// folder, outside every document) under the document's identity: the digest of the bytes it was
// read from, or last written as by this program. A document moved or renamed keeps its choices; a
// received one, and one changed by anyone else, starts with none. Copies share the choices of one
// document; usable from any thread.
class WzChosenFiles
{
public:
    // What a choice allows: reading (publishing) the file or what the folder holds, or writing
    // an output into the folder.
    enum class Use { Read, Write };

    // A document without choices yet: one not read from a file (the record takes its choices
    // once it is written), or no document.
    WzChosenFiles();
    // The choices the record holds for the document read from these bytes.
    static WzChosenFiles ofDocument(const QByteArray &documentBytes);

    // The user chose these files or folders for the document (and confirmed what was asked):
    // kept for good. False when the record could not be written (a full disk): the choice then
    // lasts for this run.
    bool remember(const QString &path, Use use = Use::Read);
    bool remember(const QStringList &paths, Use use);
    // Allows a file or folder for the document in this run only.
    void allowForThisRun(const QString &path, Use use);
    // This program wrote the document as bytes: its choices now belong to what it holds. With
    // replacing, the bytes took the place of those it was read from (a save), which keep no
    // choices of their own; else (a save under another name) the former file keeps its own.
    void documentWritten(const QByteArray &bytes, bool replacing);

    // Whether path itself was chosen: with its links resolved, or as named when it did not
    // exist yet (a file the user chose to save).
    bool contains(const QString &path, Use use = Use::Read) const;
    // The choices that hold path: path itself and each chosen folder above it, as chosen. Both
    // the path as written and the path with its links resolved are looked up; a ".." ends the
    // walk up the written path.
    QStringList holding(const QString &path, Use use) const;

    // The file the record is kept in: "chosen-files" in the program's folder of the user's
    // state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString recordPath();
    // At most this many choices are kept, of all documents together; the oldest go first.
    static constexpr int maxRemembered = 50000;

private:
    struct Document;
    std::shared_ptr<Document> m_document;
};
