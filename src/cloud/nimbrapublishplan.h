#pragma once
// What publishing an output uploads: the service is asked which of the output's files it holds
// (of each tile set only the last tile), and a file goes up only when the service has no copy of
// that size that is newer than the file. A tile set whose last tile is up to date is skipped whole.
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class WzOutputFileList;

struct NimbraRemoteFile
{
    qint64 size = 0;
    QDateTime lastModified;
};
using NimbraRemoteFiles = QMap<QString, NimbraRemoteFile>; // by remote name

struct NimbraUpload
{
    QString localPath;
    QString remoteName; // relative to the output folder
};

namespace NimbraPublishPlan {

// Categories whose names begin with this hold the tiles of one tile set.
bool isTileSet(const QString &category);
QStringList queryList(const WzOutputFileList &files, const QDir &outputFolder);
// The "result" array of the file query reply; a later entry for a name replaces an earlier one.
NimbraRemoteFiles parseFileInfo(const QJsonDocument &reply);
bool isFileUpToDate(const QString &localPath, const QString &remoteName, const NimbraRemoteFiles &remote);
// Each remote name once, in the order of the categories and their files.
QList<NimbraUpload> changedFiles(const WzOutputFileList &files, const QDir &outputFolder,
                                 const NimbraRemoteFiles &remote);

} // namespace NimbraPublishPlan
