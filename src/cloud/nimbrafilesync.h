#pragma once
// Brings one cloud project's copy of an output in line with the local files: reads every file of
// the output (its digest, on worker threads), asks the service which files it holds (a few
// hundred names per request, so that no request grows with the output), uploads what is not
// online as it is here (NimbraPublishPlan) through the upload queue, and then asks again for what
// it sent. A sent file enters the upload record only when the service then lists it with the size
// that was sent and it did not change here meanwhile; any other outcome fails the run and names
// the file. So a run reports success only when every file of the output is online as it is here,
// and a run after any failure sends whatever the failure left behind.
#include "cloud/nimbrapublishplan.h"
#include "cloud/nimbrauploadrecord.h"
#include "image/wzasyncprogress.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class NimbraApi;
class NimbraUploadQueue;

class NimbraFileSync : public QObject
{
    Q_OBJECT
public:
    // Names asked for in one file query.
    static constexpr int queryBatch = 500;

    NimbraFileSync(NimbraApi *api, const QString &projectId, const QList<NimbraUpload> &files,
                   QObject *parent = nullptr);
    // Stops a run that has not finished, as cancel does.
    ~NimbraFileSync() override;

    void start();
    // Ends the run at once: reading stops, the requests in flight are aborted, nothing new starts.
    void cancel();

signals:
    // The reading of the files and every request, as each starts (for the progress window).
    void stepStarted(WzAsyncProgressSPtr handle);
    void uploadsPlanned(int count);
    // Once: success when every file of the output is online as it is here; otherwise what went
    // wrong, each text naming its file (empty after a cancel).
    void finished(bool success, QStringList errors);

private:
    using ReadDone = std::function<void(const QList<NimbraLocalFile> &)>;
    using QueryDone = std::function<void(const NimbraRemoteFiles &)>;

    void readFiles(const QList<NimbraUpload> &files, const QString &label, const ReadDone &done);
    void queryService(const QStringList &names, qsizetype from, const NimbraRemoteFiles &found, const QueryDone &done);
    void upload(const QList<NimbraUpload> &uploads);
    // Reads what was sent again and asks the service for it; records what arrived whole.
    void confirm(const QList<NimbraUpload> &sent);
    void recordArrivals(const QList<NimbraLocalFile> &reread, const NimbraRemoteFiles &remote);
    // A request of this run: shown, and aborted by a cancel.
    void track(const WzAsyncProgressSPtr &handle);
    // Ends reading and aborts the requests in flight; true when the run was still going.
    bool stop();
    void fail(const QString &error);
    void finish();

    QPointer<NimbraApi> m_api;
    QString m_projectId;
    QList<NimbraUpload> m_files;
    NimbraUploadRecord m_record;
    // The files as read before the uploads, by remote name.
    QHash<QString, NimbraLocalFile> m_read;
    QHash<WzAsyncProgress *, QWeakPointer<WzAsyncProgress>> m_requests; // in flight
    QFuture<NimbraLocalFile> m_reading;
    NimbraUploadQueue *m_queue = nullptr;
    QList<NimbraUpload> m_sent;
    QStringList m_errors;
    bool m_locked = false;
    bool m_canceled = false;
    bool m_finished = false;
};
