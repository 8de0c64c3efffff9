#pragma once

#include "image/wzprogress.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMutex>
#include <QVariant>
#include <QWeakPointer>

class WzAsyncProgress;
using WzAsyncProgressSPtr = QSharedPointer<WzAsyncProgress>;

// Handle and result of an asynchronous request: finished exactly once, with the reply's
// status, body and error text in place before `finished` is emitted.
class WzAsyncProgress : public WzProgress
{
    Q_OBJECT
public:
    // Handles live in a shared pointer from birth, so they can test that they are still alive.
    static WzAsyncProgressSPtr create();
    ~WzAsyncProgress() override;

    void setValue(int value) override;
    // Announces the cancel once, so that a request can stop at once instead of at its next event.
    void setCanceled(bool cancel) override;

    // Enters the finished state once; later calls are ignored.
    void finish(bool success);
    using WzProgress::finish;

    bool isFinished() const { return m_finished; }
    bool isSuccess() const { return m_success; }
    bool quietClientErrors() const { return m_quietClientErrors; }
    void setQuietClientErrors(bool quiet) { m_quietClientErrors = quiet; }
    // The caller tells the user about every failure itself: no general error report.
    bool quietErrors() const { return m_quietErrors; }
    void setQuietErrors(bool quiet) { m_quietErrors = quiet; }

    QByteArray replyData() const { return m_replyData; }
    void setReplyData(const QByteArray &data) { m_replyData = data; }
    QString errorText() const { return m_errorText; }
    void setErrorText(const QString &text) { m_errorText = text; }
    QVariant result() const { return m_result; }
    void setResult(const QVariant &result) { m_result = result; }
    int httpStatus() const { return m_httpStatus; }
    void setHttpStatus(int status) { m_httpStatus = status; }

    // The reply data (failure body) parsed as JSON; a null document when it is not JSON.
    QJsonDocument jsonResult() const;
    // The result parsed as JSON; a null document when it is not JSON.
    QJsonDocument jsonVariantResult() const;

signals:
    void progress(int value, int maximum);
    void canceled();
    void finished(bool success);

public slots:
    void disconnectAll();

private:
    WzAsyncProgress();

    bool m_disconnected = false;
    bool m_finished = false;
    bool m_success = false;
    QWeakPointer<WzAsyncProgress> m_self;
    bool m_quietClientErrors = false;
    bool m_quietErrors = false;
    QByteArray m_replyData;
    QString m_errorText;
    QVariant m_result;
    int m_httpStatus = 0;
};

// Waits for a group of handles and emits `finished` once, after the last one has finished,
// with false when any of them failed.
class WzAsyncProgressSync : public QObject
{
    Q_OBJECT
public:
    WzAsyncProgressSync() = default;

    // Add handles right after their request is made, before the event loop runs again.
    void add(const WzAsyncProgressSPtr &handle);
    bool isDone() const;

signals:
    // Emitted with the mutex held: slots must not call add on this object directly.
    void finished(bool success);

public slots:
    void subFinished(bool success);

private:
    mutable QMutex m_mutex;
    QList<WzAsyncProgress *> m_pending;
    bool m_success = true;
    bool m_done = false;
};
