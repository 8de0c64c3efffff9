#include "image/wzasyncprogress.h"

#include "base/wzsystemutils.h"
#include "image/wzimagelog.h"

#include <QDebug>
#include <QMetaMethod>

WzAsyncProgressSPtr WzAsyncProgress::create()
{
    WzAsyncProgressSPtr handle(new WzAsyncProgress);
    handle->m_self = handle;
    return handle;
}

WzAsyncProgress::WzAsyncProgress()
{
    connect(this, &WzAsyncProgress::finished, this, &WzAsyncProgress::disconnectAll);
}

WzAsyncProgress::~WzAsyncProgress()
{
    // Every waiter hears exactly one `finished`, even when the requester forgot to send it.
    if (!m_finished) {
        finish(false);
        qCDebug(lcImage) << "NO FINISHED SUBMITTED!!!!";
    }
}

void WzAsyncProgress::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    keepAwake();
    emit progress(value, maximum());
}

void WzAsyncProgress::setCanceled(bool cancel)
{
    const bool announce = cancel && !isCanceled() && !m_finished;
    WzProgress::setCanceled(cancel);
    if (announce)
        emit canceled();
}

void WzAsyncProgress::finish(bool success)
{
    if (m_finished)
        return;
    m_success = success;
    m_finished = true;
    emit finished(success);
}

QJsonDocument WzAsyncProgress::jsonResult() const
{
    // Bounded: the answer of a request, read within its reply cap.
    return QJsonDocument::fromJson(m_replyData);
}

QJsonDocument WzAsyncProgress::jsonVariantResult() const
{
    // Bounded: a result the program set itself.
    return QJsonDocument::fromJson(m_result.toByteArray());
}

void WzAsyncProgress::disconnectAll()
{
    // Connections stay: waiters connected after the request may still read the results.
}

void WzAsyncProgressSync::add(const WzAsyncProgressSPtr &handle)
{
    if (!handle)
        return;
    QMutexLocker locker(&m_mutex);
    m_pending.append(handle.data());
    connect(handle.data(), &WzAsyncProgress::finished, this, &WzAsyncProgressSync::subFinished);
}

bool WzAsyncProgressSync::isDone() const
{
    QMutexLocker locker(&m_mutex);
    return m_done;
}

void WzAsyncProgressSync::subFinished(bool success)
{
    if (!success)
        m_success = false;
    auto *handle = qobject_cast<WzAsyncProgress *>(sender());
    if (!handle)
        return;
    QMutexLocker locker(&m_mutex);
    m_pending.removeOne(handle);
    if (m_pending.isEmpty()) {
        m_done = true;
        emit finished(m_success);
    }
}
