#pragma once

#include <QString>

// The program's own files in an output's folders, all in one hidden folder: the journal of a run
// under way (WzWriteJournal) and the record of what the exports wrote there (WzWrittenFiles of
// the output library). They tell how the folder came about, not what it shows: the one rule
// below keeps them out of what is published, served and packed.
inline constexpr char outputRecordFolderName[] = ".rotavista-output";
// The record's name in that folder, and its path from the output folder.
inline constexpr char writtenRecordFileName[] = "record";
inline constexpr char writtenRecordName[] = ".rotavista-output/record";
// Where the versions before kept the record, beside the output's files; the first export that
// commits there takes it over and removes it.
inline constexpr char earlierWrittenRecordName[] = ".rotavista-written";

// Whether path (relative to an output folder or absolute) is one of them, or lies in one.
bool isOutputRecordPath(const QString &path);
