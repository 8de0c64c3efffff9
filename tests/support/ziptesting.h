#pragma once

// Archives in tests: what an archive holds, read whole through the program's reader.

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A reader of the bytes, its directory read.
inline std::unique_ptr<ZipReader> openedZip(const QByteArray &bytes)
{
    auto reader = std::make_unique<ZipReader>(bytes);
    reader->open();
    return reader;
}

// A reader of the file, its directory read (none when it cannot be read).
inline std::unique_ptr<ZipReader> openedZipFile(const QString &path)
{
    auto reader = std::make_unique<ZipReader>(path);
    reader->open();
    return reader;
}

// What a writer gathered in memory, finished and read back.
inline std::unique_ptr<ZipReader> readBack(ZipWriter &written)
{
    return openedZip(written.bytes());
}

// Every entry the reader takes, read whole, in order.
inline QList<ZipReader::Entry> readEntries(ZipReader &archive)
{
    archive.readAll();
    return archive.entries();
}
