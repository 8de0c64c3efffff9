#pragma once
// The uploads of one publish run: at most eight requests in flight, each file tried up to three
// times, the next file started whenever one has finished (no polling). After a file failed three
// times, or after a cancel, no further file starts; the queue finishes once, after the last
// request in flight and its handling are done, so a last request that fails makes the run fail.
#include "cloud/nimbrapublishplan.h"
#include "image/wzasyncprogress.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class NimbraUploadQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxInFlight = 8;
    static constexpr int maxTries = 3;

    // Starts one try of one upload; null when the request cannot be made.
    using Starter = std::function<WzAsyncProgressSPtr(const NimbraUpload &)>;
    // Whether the user cancelled: then no new upload or retry starts. A try whose own handle was
    // cancelled (its request is then aborted) stops the queue the same way.
    using CancelCheck = std::function<bool()>;

    NimbraUploadQueue(const QList<NimbraUpload> &uploads, Starter starter, CancelCheck canceled,
                      QObject *parent = nullptr);

    void start();
    int inFlight() const { return m_inFlight; }
    // Files that were never started because the run stopped.
    int unsent() const { return int(m_pending.size()); }
    // Stopped by a cancel (of the run, or of one of its tries), not by a failure.
    bool isCanceled() const { return m_tryCanceled || m_canceled(); }
    bool isFinished() const { return m_finished; }

signals:
    // Every try as it starts, for the progress window.
    void uploadStarted(WzAsyncProgressSPtr handle, QString remoteName);
    // A file's try succeeded.
    void uploaded(NimbraUpload upload);
    // A file failed its last try, with the upload's error text.
    void uploadFailed(QString remoteName, QString error);
    // Once: true when every file arrived.
    void finished(bool success);

private:
    void fill();
    void tryUpload(const NimbraUpload &upload, int attempt);
    void tryEnded(const NimbraUpload &upload, int attempt, bool success, const QString &error);
    void finishWhenDone();
    bool stopped() const { return m_failed || isCanceled(); }

    QList<NimbraUpload> m_pending;
    Starter m_starter;
    CancelCheck m_canceled;
    int m_inFlight = 0;
    bool m_failed = false;
    bool m_tryCanceled = false;
    bool m_started = false;
    bool m_finished = false;
};
