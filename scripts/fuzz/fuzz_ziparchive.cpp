// libFuzzer target: loads arbitrary bytes as a skin archive, reads every entry back and
// writes the archive again; what was taken must survive the round trip unchanged. An entry read
// alone, as a skin reads what its document names, gives what reading all of them gives.

#include "base/zip/ziparchive.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
        return true;
    }();
    Q_UNUSED(ready);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ZipArchive archive;
    archive.loadFromData(bytes);
    archive.readAll();
    if (!archive.entries.isEmpty()) {
        ZipArchive alone;
        alone.loadFromData(bytes);
        const QString name = archive.entries.last()->name;
        const auto sameName = [&name](const ZipEntry *e) { return e->name == name; };
        if (std::count_if(alone.entries.cbegin(), alone.entries.cend(), sameName) == 1
            && alone.fileData(name) != archive.fileData(name))
            abort();
    }
    // Only safe names are taken, and a name finds its first entry.
    for (qsizetype i = 0; i < archive.entries.size(); ++i) {
        const ZipEntry *entry = archive.entries.at(i);
        const int first = archive.indexOf(entry->name);
        if (!ZipArchive::isSafeEntryName(entry->name) || first < 0 || first > i
            || archive.fileData(entry->name) != archive.entries.at(first)->data)
            abort();
    }
    ZipArchive again;
    again.loadFromData(archive.toByteArray());
    again.readAll();
    if (again.entries.size() != archive.entries.size() || !again.rejections().isEmpty())
        abort();
    for (qsizetype i = 0; i < again.entries.size(); ++i) {
        if (again.entries.at(i)->name != archive.entries.at(i)->name
            || again.entries.at(i)->data != archive.entries.at(i)->data)
            abort();
    }
    return 0;
}
