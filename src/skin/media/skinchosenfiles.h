#pragma once

#include <QString>

// The files the user picked for a skin in this session, through a file dialog or a drop. A
// received skin may only bring files from its own folder into an output; a file the user
// picked may lie anywhere. Known by canonical path, from any thread.
class SkinChosenFiles
{
public:
    static void remember(const QString &path);
    // Whether path, with its links resolved, is a file the user picked.
    static bool contains(const QString &path);
};
