/*
 * Runs one publish as a chain of asynchronous steps, each started from the callback of the one
 * before. start locks and loads the upload record, then the files are read, the service is
 * queried, changed files go through the queue, and what was sent is read and queried a second time
 * before it is recorded. m_errors gathers problems across the steps, and an empty list at the end
 * means success. m_finished is the gate: once it is set, late callbacks return without doing
 * anything, and the finished signal is not sent again.
 */
#include "cloud/nimbrafilesync.h"

#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbralog.h"
#include "cloud/nimbrauploadqueue.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// What a failed request of the service says: the network's error and the service's own reason.
QString failureReason(const WzAsyncProgress &answer)
{
    // An error text "Not found" with the reason "no project" gives "Not found (no project)"; an
    // answer that is no JSON object leaves just the error text.
    const QString reason = answer.jsonResult().object().value(QLatin1String("error")).toString();
    return reason.isEmpty() ? answer.errorText()
                            : answer.errorText() + QStringLiteral(" (") + reason + QLatin1Char(')');
}

} // namespace

NimbraFileSync::NimbraFileSync(NimbraApi *api, const QString &projectId, const QList<NimbraUpload> &files,
                               QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_projectId(projectId)
    , m_files(files)
    , m_record(NimbraUploadRecord::fileFor(api && api->auth() ? api->auth()->endpoints().apiBase : QUrl(), projectId))
{
}

NimbraFileSync::~NimbraFileSync()
{
    // Uses stop and not cancel, so no finished signal leaves an object that is being destroyed.
    stop();
    // The reading threads use nothing of this object, but the program must not end under them.
    m_reading.waitForFinished();
}

void NimbraFileSync::start()
{
    // The lock comes before the load, so that the record read is not one another run is still
    // changing. When it is refused, m_locked stays false and finish leaves the record alone.
    m_locked = m_record.lock();
    if (!m_locked) {
        fail(tr("This project is being published already."));
        return;
    }
    m_record.load();
    readFiles(m_files, tr("Reading the output"), [this](const QList<NimbraLocalFile> &local) {
        for (const NimbraLocalFile &file : local) {
            if (!file.error.isEmpty())
                m_errors.append(file.error);
            m_read.insert(file.file.remoteName, file);
        }
        // All files are gone through first, so the user sees every unreadable one at once; a
        // single one ends the run before anything is asked or sent.
        if (!m_errors.isEmpty()) {
            finish();
            return;
        }
        queryService(NimbraPublishPlan::remoteNames(m_files), 0, {}, [this, local](const NimbraRemoteFiles &remote) {
            upload(NimbraPublishPlan::changedFiles(local, remote, m_record));
        });
    });
}

void NimbraFileSync::cancel()
{
    if (stop())
        emit finished(false, {});
}

bool NimbraFileSync::stop()
{
    if (m_finished)
        return false;
    // Set before the aborts below, because a canceled handle calls cancel again through track;
    // that inner call then finds the run ended and returns false.
    m_finished = true;
    m_canceled = true;
    m_reading.cancel();
    // Aborted requests finish at once; their handlers see that the run has ended.
    const auto requests = m_requests;
    // The loop walks a copy, since each handle that finishes removes its own entry from
    // m_requests.
    for (const QWeakPointer<WzAsyncProgress> &request : requests) {
        if (const WzAsyncProgressSPtr handle = request.toStrongRef())
            handle->setCanceled(true);
    }
    return true;
}

void NimbraFileSync::track(const WzAsyncProgressSPtr &handle)
{
    WzAsyncProgress *key = handle.data();
    // Held weakly, so the table does not prolong a request's life; the plain pointer serves only
    // as the key.
    m_requests.insert(key, handle);
    connect(handle.data(), &WzAsyncProgress::finished, this, [this, key] { m_requests.remove(key); });
    // The progress window passes its Cancel on to the requests it shows.
    connect(handle.data(), &WzAsyncProgress::canceled, this, &NimbraFileSync::cancel);
    emit stepStarted(handle);
}

void NimbraFileSync::readFiles(const QList<NimbraUpload> &files, const QString &label, const ReadDone &done)
{
    const WzAsyncProgressSPtr reading = WzAsyncProgress::create();
    reading->setLabel(label);
    reading->setMaximum(int(files.size()));
    auto *watcher = new QFutureWatcher<NimbraLocalFile>(this);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, reading.data(), &WzAsyncProgress::setValue);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, reading, done] {
        watcher->deleteLater();
        reading->finish(!m_canceled);
        // After a cancel the results may be incomplete, so the next step is not started with them.
        if (!m_finished)
            done(watcher->future().results());
    });
    track(reading);
    // Caught: NimbraLocalFile::read gives what fails as the file's error
    m_reading = QtConcurrent::mapped(files, &NimbraLocalFile::read);
    // Set after the connections are made, so that no signal of a short reading is missed.
    watcher->setFuture(m_reading);
}

void NimbraFileSync::queryService(const QStringList &names, qsizetype from, const NimbraRemoteFiles &found,
                                  const QueryDone &done)
{
    // Works through the names in batches by calling itself from the answer. With 1200 names the
    // requests start at 0, 500 and 1000, the last one holding 200; the call with 1500 passes
    // everything found to done.
    if (from >= names.size()) {
        done(found);
        return;
    }
    const WzAsyncProgressSPtr query =
        m_api ? m_api->requestFileInfo(m_projectId, names.mid(from, queryBatch)) : WzAsyncProgressSPtr();
    if (!query) {
        fail(tr("The service cannot be asked which files it holds."));
        return;
    }
    // This run says what went wrong itself.
    query->setQuietClientErrors(true);
    query->setLabel(tr("Query existing files"));
    track(query);
    connect(query.data(), &WzAsyncProgress::finished, this,
            [this, names, from, found, done, answer = query.data()](bool success) {
                // A request aborted by stop also finishes as unsuccessful; this check keeps that
                // from being reported as a service error.
                if (m_finished)
                    return;
                // The progress window's Cancel may reach the request before this run.
                if (answer->isCanceled()) {
                    cancel();
                    return;
                }
                if (!success) {
                    fail(tr("The service could not say which files it holds: %1").arg(failureReason(*answer)));
                    return;
                }
                NimbraRemoteFiles merged = found;
                merged.insert(NimbraPublishPlan::parseFileInfo(answer->jsonVariantResult()));
                queryService(names, from + queryBatch, merged, done);
            });
}

void NimbraFileSync::upload(const QList<NimbraUpload> &uploads)
{
    emit uploadsPlanned(int(uploads.size()));
    // The queue's callback holds a guarded copy, so an api deleted during the run gives an empty
    // handle instead of a dangling call.
    const QPointer<NimbraApi> api = m_api;
    const QString projectId = m_projectId;
    m_queue = new NimbraUploadQueue(
        uploads,
        [api, projectId](const NimbraUpload &file) {
            return api ? api->uploadFile(file.localPath, file.remoteName, projectId) : WzAsyncProgressSPtr();
        },
        [this] { return m_canceled; }, this);
    connect(m_queue, &NimbraUploadQueue::uploadStarted, this, &NimbraFileSync::track);
    connect(m_queue, &NimbraUploadQueue::uploaded, this, [this](const NimbraUpload &file) { m_sent.append(file); });
    connect(m_queue, &NimbraUploadQueue::uploadFailed, this,
            [this](const QString &, const QString &error) { m_errors.append(error); });
    connect(m_queue, &NimbraUploadQueue::finished, this, [this] {
        if (m_finished)
            return;
        if (m_queue->isCanceled()) {
            cancel();
            return;
        }
        // Counts as an error, so the run fails, yet the files that did go out are still confirmed
        // and recorded.
        if (m_queue->unsent() > 0)
            m_errors.append(tr("%n further files were not sent.", nullptr, m_queue->unsent()));
        confirm(m_sent);
    });
    m_queue->start();
}

void NimbraFileSync::confirm(const QList<NimbraUpload> &sent)
{
    // Reached when nothing needed sending and also when every upload failed; finish tells the two
    // apart by m_errors.
    if (sent.isEmpty()) {
        finish();
        return;
    }
    readFiles(sent, tr("Checking what was sent"), [this, sent](const QList<NimbraLocalFile> &reread) {
        queryService(NimbraPublishPlan::remoteNames(sent), 0, {},
                     [this, reread](const NimbraRemoteFiles &remote) { recordArrivals(reread, remote); });
    });
}

void NimbraFileSync::recordArrivals(const QList<NimbraLocalFile> &reread, const NimbraRemoteFiles &remote)
{
    for (const NimbraLocalFile &now : reread) {
        const QString &name = now.file.remoteName;
        const NimbraLocalFile before = m_read.value(name);
        const auto online = remote.constFind(name);
        if (!now.error.isEmpty()) {
            // The local comparison comes before those with the service, because the sizes below
            // are measured against the first reading and mean nothing once the file has changed.
            m_errors.append(now.error);
        } else if (now.digest != before.digest) {
            m_errors.append(tr("%1 changed while it was uploaded.").arg(name));
        } else if (online == remote.constEnd()) {
            // A file of 1000 bytes listed with 900 is reported, and its entry is removed below.
            m_errors.append(tr("%1 was uploaded, but the service does not list it.").arg(name));
        } else if (online->size != before.size) {
            m_errors.append(tr("%1 did not arrive whole: the service holds %2 of its %3 bytes.")
                                .arg(name)
                                .arg(online->size)
                                .arg(before.size));
        } else if (!online->modified.isEmpty()) {
            // Digest and size describe the local file, the last value is the service's own text
            // for the same copy; the continue skips the removal.
            m_record.setEntry(name, {before.digest, before.size, online->modified});
            continue;
        }
        // What the service holds of it is unknown now.
        m_record.remove(name);
    }
    finish();
}

void NimbraFileSync::fail(const QString &error)
{
    m_errors.append(error);
    finish();
}

void NimbraFileSync::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Saved after failed runs too, so files that arrived keep their entries; retain drops those of
    // files no longer in the output. A failed save is only logged and does not change the result.
    if (m_locked) {
        const QStringList names = NimbraPublishPlan::remoteNames(m_files);
        m_record.retain(QSet<QString>(names.cbegin(), names.cend()));
        QString error;
        if (!m_record.save(&error))
            qCWarning(lcCloud).noquote() << "The upload record cannot be kept, the next publish sends more:" << error;
    }
    emit finished(m_errors.isEmpty(), m_errors);
}
