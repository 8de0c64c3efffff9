#pragma once

// An output folder as two exports of the same project must leave it: every file by its path
// with its content, times masked, and every empty folder; the program's records (its journal, its
// record of what it wrote) left out, as they tell how the folder came about, not what it holds.
#include "base/wzoutputrecords.h"
#include "support/foldercontents.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace OutputComparison {

// The times an export writes into its files: the only bytes two exports of the same project may
// differ in. The configuration's comment and the page's description say when they were made;
// the pages' stamps keep a browser from showing files of an earlier export.
inline QByteArray withoutTimes(QByteArray bytes)
{
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z?"));
    static const QRegularExpression stamp(QStringLiteral("\\?ts=\\d+"));
    return QString::fromLatin1(bytes)
        .replace(time, QStringLiteral("(time)"))
        .replace(stamp, QStringLiteral("?ts=(time)"))
        .toLatin1();
}

inline QMap<QString, QByteArray> outputOf(const QString &folder)
{
    QMap<QString, QByteArray> files = folderContents(folder);
    files.removeIf([](const auto &file) { return isOutputRecordPath(file.key()); });
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".html"))
            || it.key().endsWith(QLatin1String(".json")))
            it.value() = withoutTimes(it.value());
    }
    QDirIterator folders(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString path = folders.next();
        if (!isOutputRecordPath(path) && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files.insert(QDir(folder).relativeFilePath(path) + QLatin1Char('/'), "(empty folder)");
    }
    return files;
}

// The first path the two outputs differ in, or empty.
inline QString firstDifference(const QMap<QString, QByteArray> &kept, const QMap<QString, QByteArray> &fresh)
{
    QStringList names = kept.keys() + fresh.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (!kept.contains(name))
            return name + QStringLiteral(" (only in the empty folder's)");
        if (!fresh.contains(name))
            return name + QStringLiteral(" (only in the kept folder)");
        if (kept.value(name) != fresh.value(name))
            return name;
    }
    return {};
}

} // namespace OutputComparison
