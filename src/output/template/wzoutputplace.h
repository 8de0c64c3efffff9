#pragma once

#include <QString>

class WzProject;

// Where the outputs of a project may be written: beneath the project's folder, or into a folder
// the user chose for outputs (the output's folder picked in the window, or --allow-output on the
// command line of rotavista -x), never through a hidden name, a link or a ".." that leaves it. A
// received project names its outputs, and must not write over a file of the user's elsewhere.
// Each gives empty when the folder or file may be written there (whether the system lets it is the
// writer's to find); else why not and how the user allows it.
QString refusedOutputFolder(const WzProject &project, const QString &folder);
QString refusedOutputFile(const WzProject &project, const QString &file);
