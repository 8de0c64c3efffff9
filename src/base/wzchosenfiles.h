#pragma once

#include <QString>

// The files and folders the user picked in this session, through a file dialog or a drop. What
// a received skin or project names may only be published from its own folder; what the user
// picked may lie anywhere. Known by canonical path, from any thread.
class WzChosenFiles
{
public:
    static void remember(const QString &path);
    // Whether path, with its links resolved, is a file or folder the user picked.
    static bool contains(const QString &path);
};
