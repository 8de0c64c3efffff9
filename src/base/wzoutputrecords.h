#pragma once

#include <QString>

// The program's own files in an output's folders: the journal of a run under way
// (WzWriteJournal) and the record of what the exports wrote there (WzWrittenFiles of the output
// library). They tell how the folder came about, not what it shows: the one rule below keeps
// them out of what is published, served and packed.
inline constexpr char writtenRecordName[] = ".rotavista-written";

// Whether path (relative to an output folder or absolute) is one of them, or lies in one.
bool isOutputRecordPath(const QString &path);
