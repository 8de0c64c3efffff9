#pragma once

#include <QFileDevice>
#include <QString>

#include <functional>

// Files that a capture adds to a folder it shares with the user and other programs: it never
// replaces a file it did not write, and never leaves half a file under the final name.

// Gives the file at source the name target, unless a file of that name is there.
bool renameWithoutReplacing(const QString &source, const QString &target);

// Writes a new file under target: fill writes its bytes into a temporary file beside it, which
// takes the name once whole and synced, and only when no file has that name. False, with
// nothing left behind, when one has or the disk fails. The temporary file finishes each write
// or fails it at once, with the system's reason in its errorString().
bool writeNewFile(const QString &target, const std::function<bool(QFileDevice &)> &fill);

// The permissions a file created by this process gets: read and write as its umask allows.
QFileDevice::Permissions newFilePermissions();
