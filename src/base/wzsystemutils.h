#pragma once

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <functional>

class WzWriteJournal;

// The user's data folder (XDG data location); callers append their own sub-folders.
// The path is empty when the system names none.
QDir appDataDir();

// The user's state folder (XDG state home: $XDG_STATE_HOME, else ~/.local/state), for what the
// program keeps of the user's between runs that is neither a setting nor data.
QString userStateFolder();

// A folder of the user's (Pictures, Documents) where dialogs start: its path when it exists,
// else the home folder. A file dialog shows the name of a missing start folder as the name
// of the file to pick.
QString userFolder(QStandardPaths::StandardLocation location);

// The user's language as a language tag ("de-CH"); English ("en") where the system names none
// (the "C" or POSIX locale), as Qt's texts then read.
QString systemLanguageTag();

// Worker threads for parallel image work: the machine's ideal count, computed once, at least 1.
int idealThreadCount();

// The machine's physical memory in bytes; the largest qint64 when the system does not say.
qint64 physicalMemoryBytes();

// Keeps the machine from sleeping while long work reports progress. Cheap to call often:
// the system is told at most once every 10 seconds.
void keepAwake();

// The call keepAwake makes when its throttle lets it through; replaceable so that the
// throttle can be observed. Returns the previous call.
using WzKeepAwakeCall = std::function<void()>;
WzKeepAwakeCall setKeepAwakeCall(WzKeepAwakeCall call);

// Blocks the calling thread without processing events; nothing for 0 or less.
void sleepMs(int milliseconds);

// Makes the folder with any parents it lacks, each from the top down, so that the one that cannot
// be made is named in reason with the system's reason. made, when given, hears of each folder this
// call made (not one made meanwhile by another) and may refuse it, errno set: the call then fails.
bool makeFolders(const QString &folderPath, QString *reason, const std::function<bool(const QString &made)> &made = {});
// Makes the folder with any parents it lacks and checks that files can be created in it. False
// with the system's reason (and the path it concerns) when not: a file in the way, a folder
// without write permission, a full or read-only disk.
bool makeWritableFolder(const QString &folderPath, QString *reason);
// The same, each folder made recorded in the journal (when given) so that a run that does not
// finish takes it away again.
bool makeWritableFolder(const QString &folderPath, QString *reason, WzWriteJournal *journal);

// Whether writing to path can change nothing but files inside folder: the part of the path
// that exists is taken with its symbolic links resolved, and a link in the last place (even
// one that points nowhere yet) is followed, as a write would follow it.
bool writesInsideFolder(const QString &path, const QString &folder);
// The path as a write would reach it: a link in the last place followed, the deepest part that
// exists resolved and the rest as it is; empty when links lead round in a circle.
QString resolvedForWriting(const QString &path);

// How writeFileInside ended.
enum class WzConfinedWrite { Written, Outside, Failed };

// Writes bytes to path when writesInsideFolder(path, folder) allows it (any path when folder is
// empty): makes the folders the file goes into, writes under a temporary name and renames the
// file into place once complete, and only when every byte reached the disk. Outside writes
// nothing; Failed gives the system's reason (a full disk named as one). With a journal, the
// file replaced and the folders made are recorded in it first.
WzConfinedWrite writeFileInside(const QString &path, const QByteArray &bytes, const QString &folder, QString *reason,
                                WzWriteJournal *journal = nullptr);
// The same with what source gives, block by block (a copy of a large file); a source that fails
// fails the write with its reason.
WzConfinedWrite writeFileInside(const QString &path, QIODevice &source, const QString &folder, QString *reason,
                                WzWriteJournal *journal = nullptr);

// Writes bytes where the user chose to save them (the answer of a save dialog): into a folder that
// exists, replacing the file only once every byte reached the disk. False with the system's reason.
bool writeChosenFile(const QString &path, const QByteArray &bytes, QString *reason);

// Why a save file failed: its own reason, or the system's when it only knows that it failed.
QString saveFileError(const QFileDevice &file);

// The hidden file beside path that a save writes before it takes path's place; unique tells
// saves of the same file apart.
QString temporarySaveFile(const QString &path, quint32 unique);
// The unique part this process gives the files its saves write first (see WzSaveFile): one per
// process, so that what a killed process left is named by its tag and the path it saved.
quint32 saveTag();

// Deletes the folder with everything in it; stops at the first failure. Symbolic links
// inside are removed as links, their targets stay untouched.
bool removeDirectoryRecursively(const QString &folderPath);

// The absolute path of the nearest folder, starting at folder and going up, that is base
// itself or one of its ancestors; empty when there is none.
QString relativeFolderPath(const QDir &folder, const QDir &base);

// Whether a name of path below folder starts with a dot: a hidden file or folder, or one inside a
// hidden folder. Both paths absolute and clean, or both canonical; names that lead above folder
// do not count.
bool isHiddenBelow(const QString &path, const QString &folder);

// Whether the folder, its links resolved, is the root of the file system or holds a home folder
// (the home folder itself or one above it) of the user or of any account the password database
// knows ("/home", "/root"): serving or publishing it would hand out far more than one piece of work.
bool holdsHomeOrIsRoot(const QString &folder);

// The key under which the file system tells two paths apart: the canonical path once the file
// exists (links and "." parts resolved), else the clean absolute path.
QString filePathKey(const QString &path);
// Whether two paths name one file by their keys; two empty paths (no file yet) count as the same.
bool sameFilePath(const QString &a, const QString &b);

// Hands an address (a web page, a mail address, a local file or folder) to the desktop's program
// for it. Returns false when nothing could take it; failed runs when that is known only later
// (the desktop's opener ended with an error: no browser or file manager is set up). An address of
// this machine's own servers reaches the browser through a private forwarding page
// (WzForwardingPage); false when none can be written.
bool openOnDesktop(const QUrl &url, const std::function<void()> &failed = {});

// Reveals a file in the file manager, or opens a folder; failed runs when no program of the
// desktop could show it.
void showInExplorer(const QString &path, const std::function<void()> &failed = {});
// The menu entry that reveals a file, as this desktop names the program that shows it.
QString showInFileManagerText();

// Copies the source tree into target where a target file is missing, older or of another
// size. Symbolic links on either side are skipped.
void syncDirectory(const QDir &source, const QDir &target);

// The same walk with another rule for each file: syncOne gets every source file with the path
// it has in target (folders are made on the way, symbolic links on either side skipped).
using WzSyncFileRule = std::function<void(const QFileInfo &source, const QString &targetPath)>;
void syncDirectory(const QDir &source, const QDir &target, const WzSyncFileRule &syncOne);

// Replaces the target with a copy of the source through a save file: a failed copy leaves the
// old file in place.
bool copyFileOver(const QString &sourcePath, const QString &targetPath);

// syncDirectory when forced or when target is missing or empty.
void installDirectory(const QDir &source, const QDir &target, bool force);
void installDirectory(const QDir &source, const QDir &target, bool force, const WzSyncFileRule &syncOne);
