#pragma once
// What publishing an output uploads. Every file of the output is compared with what the service
// holds: a file stays as it is online only when the upload record knows the service's copy to
// hold bytes of the same digest, and the service still gives that copy the size and time it gave
// right after the upload (see NimbraUploadRecord). Anything else goes up: a file the service
// does not list, one it lists with another size or time (a failed or foreign upload since), one
// the record does not know, and one whose bytes changed here, whatever its times say.
#include "cloud/nimbrauploadrecord.h"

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
    QString modified; // "lastModified" as the service wrote it; empty when it gave none
};
using NimbraRemoteFiles = QMap<QString, NimbraRemoteFile>; // by remote name

struct NimbraUpload
{
    QString localPath;
    QString remoteName; // relative to the output folder
};

// A file of the output as it was read for this run.
struct NimbraLocalFile
{
    NimbraUpload file;
    qint64 size = -1;
    QByteArray digest;
    QString error; // why it could not be read; then size and digest are empty

    // Reads the whole file; the digest is strong enough that two different outputs never share one.
    // Run on workers: whatever fails comes back as its error, never as an exception.
    static NimbraLocalFile read(const NimbraUpload &file);
};

namespace NimbraPublishPlan {

// Each file of the output once (by remote name), in the order of the categories and their files;
// an export's journal is never part of what is published.
QList<NimbraUpload> outputFiles(const WzOutputFileList &files, const QDir &outputFolder);
QStringList remoteNames(const QList<NimbraUpload> &files);
// The "result" array of the file query reply; a later entry for a name replaces an earlier one.
NimbraRemoteFiles parseFileInfo(const QJsonDocument &reply);
bool isOnline(const NimbraLocalFile &local, const NimbraRemoteFiles &remote, const NimbraUploadRecord &record);
// The files that are not online as they are here, in their order.
QList<NimbraUpload> changedFiles(const QList<NimbraLocalFile> &local, const NimbraRemoteFiles &remote,
                                 const NimbraUploadRecord &record);

} // namespace NimbraPublishPlan
