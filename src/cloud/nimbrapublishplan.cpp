#include "cloud/nimbrapublishplan.h"

#include "base/wzoutputfilelist.h"
#include "base/wzwritejournal.h"
#include "cloud/nimbraaccount.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace NimbraPublishPlan {

bool isTileSet(const QString &category)
{
    return category.startsWith(QLatin1String("tiles_"));
}

QStringList queryList(const WzOutputFileList &files, const QDir &outputFolder)
{
    QStringList names;
    for (const QString &category : files.categories()) {
        const QStringList inCategory = files.categoryFiles(category);
        if (isTileSet(category)) {
            if (!inCategory.isEmpty())
                names.append(outputFolder.relativeFilePath(inCategory.last()));
            continue;
        }
        for (const QString &file : inCategory) {
            if (!WzWriteJournal::isJournalPath(file))
                names.append(outputFolder.relativeFilePath(file));
        }
    }
    return names;
}

NimbraRemoteFiles parseFileInfo(const QJsonDocument &reply)
{
    NimbraRemoteFiles remote;
    for (const QJsonValue &entry : reply.object().value(QLatin1String("result")).toArray()) {
        const QJsonObject file = entry.toObject();
        remote.insert(file.value(QLatin1String("file")).toString(),
                      {NimbraJson::int64(file.value(QLatin1String("size"))),
                       NimbraJson::dateTime(file.value(QLatin1String("lastModified")))});
    }
    return remote;
}

bool isFileUpToDate(const QString &localPath, const QString &remoteName, const NimbraRemoteFiles &remote)
{
    const auto found = remote.constFind(remoteName);
    if (found == remote.constEnd() || !found->lastModified.isValid())
        return false;
    const QFileInfo local(localPath);
    return local.lastModified() < found->lastModified && local.size() == found->size;
}

QList<NimbraUpload> changedFiles(const WzOutputFileList &files, const QDir &outputFolder,
                                 const NimbraRemoteFiles &remote)
{
    QList<NimbraUpload> uploads;
    // A file the export listed twice goes up once.
    QSet<QString> planned;
    for (const QString &category : files.categories()) {
        const QStringList inCategory = files.categoryFiles(category);
        if (isTileSet(category) && !inCategory.isEmpty()
            && isFileUpToDate(inCategory.last(), outputFolder.relativeFilePath(inCategory.last()), remote))
            continue;
        for (const QString &file : inCategory) {
            const QString name = outputFolder.relativeFilePath(file);
            // An export's journal is never part of what is published.
            if (WzWriteJournal::isJournalPath(file))
                continue;
            if (!planned.contains(name) && !isFileUpToDate(file, name, remote)) {
                planned.insert(name);
                uploads.append({file, name});
            }
        }
    }
    return uploads;
}

} // namespace NimbraPublishPlan
