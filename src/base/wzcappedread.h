#pragma once

#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class WzGatedFile;

// A file a user or a document hands in (dropped, chosen, named), read whole up to a cap that its
// kind sets: one larger is refused before a byte of it is read, and one that grows past the cap
// while it is read is refused too, so no file costs more memory than its kind may hold.
struct WzCappedRead
{
    QByteArray bytes;
    // Why nothing was read, as a sentence that names the file; empty when the bytes are all of it.
    QString refusal;

    bool isRead() const { return refusal.isEmpty(); }
};

// Reads the file the gate opened (refused with the gate's reason when it did not) within the cap
// of its kind.
WzCappedRead readCapped(WzGatedFile &file, WzReadCap cap);
