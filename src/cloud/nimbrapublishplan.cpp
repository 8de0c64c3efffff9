/*
 * Decides which files of an output have to be uploaded. outputFiles lists them,
 * NimbraLocalFile::read measures and digests each one, parseFileInfo turns the service's reply
 * into a map, and changedFiles keeps the files that isOnline cannot confirm. The remote name is
 * the key that joins the local files, the reply and the upload record, so it must be spelled the
 * same in all three.
 */
#include "cloud/nimbrapublishplan.h"

#include "base/wzdigest.h"
#include "base/wzoutputfilelist.h"
#include "base/wzoutputrecords.h"
#include "base/wzworkeroutcome.h"
#include "cloud/nimbraaccount.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

NimbraLocalFile readWhole(const NimbraUpload &file)
{
    NimbraLocalFile local{file, -1, {}, {}};
    // file-gate: reads the files of an output the user publishes, listed from the output's folder
    QFile input(file.localPath);
    // The digest the upload records on disk hold of what went up.
    WzDigest::Stream digest;
    // The stream's error is checked after the digest has read it, so a read that breaks off
    // halfway is not taken for a shorter file.
    if (!input.open(QIODevice::ReadOnly) || !digest.add(&input) || input.error() != QFileDevice::NoError) {
        local.error = QCoreApplication::translate("NimbraPublishPlan", "%1 cannot be read: %2")
                          .arg(file.remoteName, input.errorString());
        return local;
    }
    // The position after reading is the number of bytes taken from the file, so size and digest
    // describe the same read.
    local.size = input.pos();
    local.digest = digest.result();
    return local;
}

} // namespace

NimbraLocalFile NimbraLocalFile::read(const NimbraUpload &file)
{
    // Run on a worker: a failure there comes back as the file's error.
    WzWorkerOutcome<NimbraLocalFile> outcome = WzWorker::runCaught([&file] { return readWhole(file); });
    if (!outcome.failed())
        return *outcome.value;
    // The same shape as a failed readWhole: size -1 and an empty digest, which isOnline does not
    // accept.
    return {file,
            -1,
            {},
            QCoreApplication::translate("NimbraPublishPlan", "%1 cannot be read: %2")
                .arg(file.remoteName, outcome.failure)};
}

namespace NimbraPublishPlan {

QList<NimbraUpload> outputFiles(const WzOutputFileList &files, const QDir &outputFolder)
{
    QList<NimbraUpload> unique;
    // A file the export listed twice goes up once.
    QSet<QString> listed;
    for (const QString &category : files.categories()) {
        for (const QString &file : files.categoryFiles(category)) {
            // With the output folder /out, the file /out/js/a.js gets the name js/a.js; duplicates
            // are found by this name, not by the path as listed.
            const QString name = outputFolder.relativeFilePath(file);
            if (isOutputRecordPath(file) || listed.contains(name))
                continue;
            listed.insert(name);
            unique.append({file, name});
        }
    }
    return unique;
}

QStringList remoteNames(const QList<NimbraUpload> &files)
{
    QStringList names;
    names.reserve(files.size());
    for (const NimbraUpload &file : files)
        names.append(file.remoteName);
    return names;
}

NimbraRemoteFiles parseFileInfo(const QJsonDocument &reply)
{
    NimbraRemoteFiles remote;
    for (const QJsonValue &entry : reply.object().value(QLatin1String("result")).toArray()) {
        const QJsonObject file = entry.toObject();
        // Compared as text, never computed with: a time given as a number counts as its digits.
        const QJsonValue modified = file.value(QLatin1String("lastModified"));
        // Three fixed decimals give the same number the same text each time: 1700000000.5 becomes
        // "1700000000.500".
        remote.insert(file.value(QLatin1String("file")).toString(),
                      {NimbraJson::int64(file.value(QLatin1String("size"))),
                       modified.isDouble() ? QString::number(modified.toDouble(), 'f', 3) : modified.toString()});
    }
    return remote;
}

bool isOnline(const NimbraLocalFile &local, const NimbraRemoteFiles &remote, const NimbraUploadRecord &record)
{
    const auto found = remote.constFind(local.file.remoteName);
    // Empty values must not reach the comparison below, where two of them would count as equal.
    if (found == remote.constEnd() || found->modified.isEmpty() || local.digest.isEmpty())
        return false;
    const NimbraUploadRecord::Entry sent = record.entry(local.file.remoteName);
    // The record links both sides: digest and size tie it to the local file, size and time to the
    // remote one. If 500 bytes were sent and the service now lists 200, the file goes up again.
    return sent.digest == local.digest && sent.size == local.size && found->size == sent.size
           && found->modified == sent.remoteModified;
}

QList<NimbraUpload> changedFiles(const QList<NimbraLocalFile> &local, const NimbraRemoteFiles &remote,
                                 const NimbraUploadRecord &record)
{
    QList<NimbraUpload> uploads;
    for (const NimbraLocalFile &file : local) {
        // A file that could not be read has no digest and so is listed as well; its error is not
        // passed on, so the caller has to look at it in local.
        if (!isOnline(file, remote, record))
            uploads.append(file.file);
    }
    return uploads;
}

} // namespace NimbraPublishPlan
