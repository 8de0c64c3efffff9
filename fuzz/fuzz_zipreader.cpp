// libFuzzer target: reads arbitrary bytes as a ZIP archive, as a skin reads it (every entry whole,
// bounded) and as a package is served (every entry as a stream), and writes what was taken again;
// what was taken must survive the round trip unchanged. An entry read alone, as a skin reads what
// its document names, gives what reading all of them gives, and its stream gives the same bytes.

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIODevice>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype countOf(const ZipReader &archive, const QString &name)
{
    return std::count_if(archive.entries().cbegin(), archive.entries().cend(),
                         [&name](const ZipReader::Entry &entry) { return entry.name == name; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
        return true;
    }();
    Q_UNUSED(ready);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ZipReader archive(bytes);
    archive.open();
    archive.readAll();
    ZipReader streamed(bytes, ZipReader::Bounds::Unbounded);
    streamed.open();
    if (!archive.entries().isEmpty()) {
        ZipReader alone(bytes);
        alone.open();
        const QString name = archive.entries().last().name;
        if (countOf(alone, name) == 1 && alone.fileData(name) != archive.fileData(name))
            abort();
    }
    // Only safe names are taken, and a name finds its first entry.
    for (qsizetype i = 0; i < archive.entries().size(); ++i) {
        const ZipReader::Entry &entry = archive.entries().at(i);
        const qsizetype first = archive.indexOf(entry.name);
        if (!ZipFormat::isSafeEntryName(entry.name) || first < 0 || first > i
            || archive.fileData(entry.name) != archive.entries().at(first).data)
            abort();
        // What a whole read gave, a stream of the same entry gives.
        if (countOf(streamed, entry.name) != 1)
            continue;
        const std::unique_ptr<QIODevice> stream = streamed.openEntry(entry.name);
        if (!stream || stream->readAll() != entry.data)
            abort();
    }
    ZipWriter written;
    const QDateTime now = QDateTime::currentDateTime();
    for (const ZipReader::Entry &entry : archive.entries()) {
        if (!written.addEntry(entry.name, entry.data, now))
            abort();
    }
    ZipReader again(written.bytes());
    again.open();
    again.readAll();
    if (again.entries().size() != archive.entries().size() || !again.rejections().isEmpty())
        abort();
    for (qsizetype i = 0; i < again.entries().size(); ++i) {
        if (again.entries().at(i).name != archive.entries().at(i).name
            || again.entries().at(i).data != archive.entries().at(i).data)
            abort();
    }
    return 0;
}
