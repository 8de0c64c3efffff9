#include "capture/turntable/wzscriptruntime.h"

#include "capture/turntable/wzturntablelog.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QThread>

#include <algorithm>

namespace {

// Long enough for any blocking exchange a driver makes (the slowest controllers answer within a
// few seconds); an endless loop freezes the window no longer than this.
constexpr int defaultTimeLimitMs = 20000;
// How often the watchdog looks at the innermost call.
constexpr auto watchInterval = std::chrono::milliseconds(20);
// The slice in which a script's sleep checks for an interruption.
constexpr int sleepSliceMs = 10;

} // namespace

WzScriptRuntime &WzScriptRuntime::instance()
{
    static WzScriptRuntime runtime;
    return runtime;
}

WzScriptRuntime::WzScriptRuntime()
    : m_timeLimitMs(defaultTimeLimitMs)
{
    m_watchdog = std::thread([this] { watch(); });
}

WzScriptRuntime::~WzScriptRuntime()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

void WzScriptRuntime::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, watchInterval);
        if (m_frames.empty())
            continue;
        Frame &innermost = m_frames.back();
        if (innermost.waits > 0 || innermost.timedOut)
            continue;
        if (Clock::now() - innermost.since > std::chrono::milliseconds(m_timeLimitMs)) {
            innermost.timedOut = true;
            innermost.engine->setInterrupted(true);
        }
    }
}

void WzScriptRuntime::push(QJSEngine *engine)
{
    std::lock_guard lock(m_mutex);
    m_frames.push_back({engine, Clock::now(), 0, false});
}

bool WzScriptRuntime::pop(std::size_t depth)
{
    bool timedOut = false;
    bool nowIdle = false;
    {
        std::lock_guard lock(m_mutex);
        if (depth != m_frames.size() - 1)
            qCWarning(lcTurntable, "Script calls ended out of order");
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        timedOut = frame.timedOut;
        // Outer code of the same engine goes on; a retired engine stays stopped.
        if (timedOut && !m_retiredEngines.contains(frame.engine))
            frame.engine->setInterrupted(false);
        nowIdle = m_frames.empty() && m_outerWaits == 0;
    }
    if (nowIdle && !m_retired.isEmpty())
        scheduleDeletion();
    return timedOut;
}

void WzScriptRuntime::beginWait()
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        ++m_outerWaits;
    else
        ++m_frames.back().waits;
}

void WzScriptRuntime::endWait()
{
    bool nowIdle = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_frames.empty()) {
            --m_outerWaits;
        } else {
            Frame &innermost = m_frames.back();
            if (--innermost.waits == 0)
                innermost.since = Clock::now();
        }
        nowIdle = m_frames.empty() && m_outerWaits == 0;
    }
    if (nowIdle && !m_retired.isEmpty())
        scheduleDeletion();
}

WzScriptRuntime::Call::Call(QJSEngine *engine)
{
    WzScriptRuntime &runtime = instance();
    {
        std::lock_guard lock(runtime.m_mutex);
        m_depth = runtime.m_frames.size();
    }
    runtime.push(engine);
}

WzScriptRuntime::Call::~Call()
{
    instance().pop(m_depth);
}

bool WzScriptRuntime::Call::timedOut() const
{
    WzScriptRuntime &runtime = instance();
    std::lock_guard lock(runtime.m_mutex);
    return m_depth < runtime.m_frames.size() && runtime.m_frames[m_depth].timedOut;
}

WzScriptRuntime::Wait::Wait()
{
    instance().beginWait();
}

WzScriptRuntime::Wait::~Wait()
{
    instance().endWait();
}

void WzScriptRuntime::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    Wait wait;
    QCoreApplication::processEvents(flags);
}

void WzScriptRuntime::sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!instance().interrupted()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        QThread::msleep(static_cast<unsigned long>(std::min<long long>(left, sleepSliceMs)));
    }
}

bool WzScriptRuntime::interrupted() const
{
    std::lock_guard lock(m_mutex);
    return !m_frames.empty() && m_frames.back().engine->isInterrupted();
}

void WzScriptRuntime::retire(const QList<QObject *> &objects, QJSEngine *engine)
{
    for (QObject *object : objects) {
        if (object)
            m_retired.append(object);
    }
    if (engine) {
        {
            std::lock_guard lock(m_mutex);
            m_retiredEngines.append(engine);
        }
        engine->setInterrupted(true);
        m_retired.append(engine);
    }
    scheduleDeletion();
}

bool WzScriptRuntime::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.empty() && m_outerWaits == 0;
}

void WzScriptRuntime::scheduleDeletion()
{
    if (m_deletionScheduled || !QCoreApplication::instance())
        return;
    m_deletionScheduled = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { deleteRetired(); }, Qt::QueuedConnection);
}

void WzScriptRuntime::deleteRetired()
{
    m_deletionScheduled = false;
    // Still running: the end of the outermost call or wait schedules this again.
    if (!idle())
        return;
    const QList<QPointer<QObject>> retired = std::exchange(m_retired, {});
    QList<QObject *> deleted;
    for (const QPointer<QObject> &object : retired) {
        deleted.append(object.data());
        delete object.data();
    }
    std::lock_guard lock(m_mutex);
    m_retiredEngines.removeIf([&deleted](QJSEngine *engine) { return deleted.contains(engine); });
}

int WzScriptRuntime::timeLimitMs() const
{
    std::lock_guard lock(m_mutex);
    return m_timeLimitMs;
}

void WzScriptRuntime::setTimeLimitMs(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_timeLimitMs = milliseconds;
}
