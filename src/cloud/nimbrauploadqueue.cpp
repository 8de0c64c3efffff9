/*
 * Sends a list of files with a limited number of requests at once and retries those that fail.
 * start fills the free slots; from then on each finished request drives the queue through
 * tryEnded, which retries or reports the file, refills the slots and checks for the end.
 */
#include "cloud/nimbrauploadqueue.h"

#include "cloud/nimbralog.h"

#include <QDebug>

NimbraUploadQueue::NimbraUploadQueue(const QList<NimbraUpload> &uploads, Starter starter, CancelCheck canceled,
                                     QObject *parent)
    : QObject(parent)
    , m_pending(uploads)
    , m_starter(std::move(starter))
    , m_canceled(std::move(canceled))
{
}

void NimbraUploadQueue::start()
{
    if (m_started)
        return;
    m_started = true;
    fill();
    // With an empty list, finished is emitted from inside start, so receivers must be connected
    // before.
    finishWhenDone();
}

void NimbraUploadQueue::fill()
{
    while (m_inFlight < maxInFlight && !m_pending.isEmpty() && !stopped())
        tryUpload(m_pending.takeFirst(), 1);
}

void NimbraUploadQueue::tryUpload(const NimbraUpload &upload, int attempt)
{
    qCDebug(lcCloud).noquote() << QLatin1String("file: ") + upload.remoteName;
    const WzAsyncProgressSPtr handle = m_starter(upload);
    if (!handle) {
        // Passing maxTries rules out a retry; m_inFlight has not been raised yet, so there is
        // nothing to lower.
        tryEnded(upload, maxTries, false, tr("The upload of %1 could not be started.").arg(upload.remoteName));
        return;
    }
    ++m_inFlight;
    handle->setLabel(upload.remoteName);
    // A plain pointer: the handle's own connection must not keep it alive.
    connect(handle.data(), &WzAsyncProgress::finished, this,
            [this, upload, attempt, answer = handle.data()](bool success) {
                // The slot is freed first, so that a retry or the next file can take it and
                // finishWhenDone sees the true count.
                --m_inFlight;
                // A try cancelled on its own (the progress window's Cancel) stops the queue too.
                if (answer->isCanceled())
                    m_tryCanceled = true;
                tryEnded(upload, attempt, success, answer->lastError());
            });
    emit uploadStarted(handle, upload.remoteName);
}

void NimbraUploadQueue::tryEnded(const NimbraUpload &upload, int attempt, bool success, const QString &error)
{
    const bool canceled = isCanceled();
    // Attempts 1 and 2 can be followed by another, attempt 3 cannot. Only a cancel prevents a
    // retry; another file's failure does not.
    if (!success && attempt < maxTries && !canceled) {
        qCDebug(lcCloud).noquote() << (attempt == 1 ? QStringLiteral("RETRY UPLOAD") : QStringLiteral("RETRYx2 UPLOAD"))
                                   << upload.remoteName;
        tryUpload(upload, attempt + 1);
        return;
    }
    if (success) {
        emit uploaded(upload);
    } else if (!canceled) {
        m_failed = true;
        emit uploadFailed(upload.remoteName, error);
    }
    fill();
    finishWhenDone();
}

void NimbraUploadQueue::finishWhenDone()
{
    // One run can get here repeatedly through nested calls; m_finished, set before the signal,
    // keeps it to one.
    if (!m_started || m_finished || m_inFlight > 0)
        return;
    if (!m_pending.isEmpty() && !stopped())
        return;
    m_finished = true;
    emit finished(!stopped());
}
