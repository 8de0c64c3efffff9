#include "base/wzoutputrecords.h"

#include "base/wzwritejournal.h"

#include <QDir>

namespace {

// The record of kept tiles that earlier versions wrote beside the tiles.
constexpr char earlierTileRecordName[] = ".rotavista-tiles";

} // namespace

bool isOutputRecordPath(const QString &path)
{
    const QString name = QDir::fromNativeSeparators(path).section(QLatin1Char('/'), -1);
    return WzWriteJournal::isJournalPath(path) || name == QLatin1String(earlierWrittenRecordName)
           || name == QLatin1String(earlierTileRecordName);
}
