#pragma once

#include <QString>
#include <QStringList>

// The files and folders this user chose: through a file dialog or a drop in the window, as the
// folder of a capture, or on the command line. A received document may only name what lies in its
// own folder or the program's; what the user chose may lie anywhere. Choices made in the window
// are kept in a record of the user's own (in the user's state folder, outside every document), so
// that they last across restarts while no received file can claim one; the command line's count
// for its run only. Known by canonical path, from any thread.
class WzChosenFiles
{
public:
    // What a choice allows: reading (publishing) the file or what the folder holds, or writing
    // an output into the folder.
    enum class Use { Read, Write };

    // Remembers a file or folder the user chose, for good.
    static void remember(const QString &path, Use use = Use::Read);
    // Allows a file or folder for this run only.
    static void allowForThisRun(const QString &path, Use use);
    // Whether path itself, with its links resolved, was chosen.
    static bool contains(const QString &path, Use use = Use::Read);
    // The choices that hold path: path itself and each chosen folder above it, as chosen. Both
    // the path as written and the path with its links resolved are looked up; a ".." ends the
    // walk up the written path.
    static QStringList holding(const QString &path, Use use);

    // The file the record is kept in: "chosen-files" in the program's folder of the user's
    // state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString recordPath();
    // At most this many choices are kept; the oldest go first.
    static constexpr int maxRemembered = 50000;
};
