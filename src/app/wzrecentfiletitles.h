#pragma once

#include <QStringList>

// The texts of a recent-files list, one per path: the file name, and where two entries share a
// name, the name followed by its folder, so that the user can tell them apart.
QStringList recentFileTitles(const QStringList &paths);
