#include "capture/turntable/wzscriptruntime.h"

#include "capture/turntable/wzturntablelog.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QThread>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Long enough for any blocking exchange a driver makes (the slowest controllers answer within a
// few seconds); an endless loop freezes the window no longer than this.
constexpr int defaultTimeLimitMs = 20000;
// A driver holds replies, settings and its panels: a few megabytes. Far more is a script that
// allocates without end.
constexpr qint64 defaultMemoryLimitBytes = qint64(256) << 20;
// How often the watchdog looks at the innermost call.
constexpr auto watchInterval = std::chrono::milliseconds(20);
// The slice in which a script's sleep checks for an interruption.
constexpr int sleepSliceMs = 10;

// The first line of a small file of /proc; empty when it cannot be read.
QByteArray procLine(const char *path)
{
    // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[512];
    const ssize_t count = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return count > 0 ? QByteArray(text, qsizetype(count)) : QByteArray();
}

qint64 residentBytes()
{
    static const qint64 pageSize = ::sysconf(_SC_PAGESIZE);
    // Size, then resident, in pages.
    const QList<QByteArray> fields = procLine("/proc/self/statm").split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * pageSize : 0;
}

// The largest page one fault may bring: a huge page where the system gives them to every
// program, else a page.
qint64 faultBytes()
{
    static const qint64 bytes = [] {
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        // file-gate: the kernel's account of this program (/proc, /sys), no document names it
        QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!setting.open(QIODevice::ReadOnly) || !setting.readAll().contains("[always]"))
            return page;
        // file-gate: the kernel's account of this program (/proc, /sys), no document names it
        QFile size(QStringLiteral("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size"));
        const qint64 huge = size.open(QIODevice::ReadOnly) ? size.readAll().trimmed().toLongLong() : 0;
        return std::max(page, huge);
    }();
    return bytes;
}

// The page faults of the calling thread.
qint64 ownFaults()
{
    rusage usage = {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_minflt) + qint64(usage.ru_majflt);
}

// The page faults of another thread of this process.
qint64 threadFaults(int thread)
{
    const QByteArray stat = procLine(QByteArray("/proc/self/task/" + QByteArray::number(thread) + "/stat").constData());
    // After the command's name, which may hold anything, in parentheses: the state, five
    // numbers, the flags, then the minor faults, those of waited-for children, the major faults.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 9 ? fields.at(7).toLongLong() + fields.at(9).toLongLong() : 0;
}

} // namespace

WzScriptRuntime &WzScriptRuntime::instance()
{
    static WzScriptRuntime runtime;
    return runtime;
}

WzScriptRuntime::WzScriptRuntime()
    : m_timeLimitMs(defaultTimeLimitMs)
    , m_memoryLimitBytes(defaultMemoryLimitBytes)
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
        if (innermost.waits > 0 || innermost.stop != Stop::None)
            continue;
        if (Clock::now() - innermost.since > std::chrono::milliseconds(m_timeLimitMs)) {
            innermost.stop = Stop::TimeLimit;
            innermost.engine->setInterrupted(true);
            continue;
        }
        const Memory now{residentBytes(), threadFaults(innermost.thread) * faultBytes()};
        checkMemory(innermost, m_engineMemory.value(innermost.engine) + grownSince(innermost.sliceStart, now));
    }
}

qint64 WzScriptRuntime::grownSince(const Memory &start, const Memory &now)
{
    // What the program grew by, no more than the script's thread took itself.
    return std::min(now.resident - start.resident, now.taken - start.taken);
}

void WzScriptRuntime::beginSlice(Frame &frame)
{
    frame.sliceStart = {residentBytes(), ownFaults() * faultBytes()};
}

void WzScriptRuntime::endSlice(Frame &frame)
{
    const Memory now{residentBytes(), ownFaults() * faultBytes()};
    qint64 &held = m_engineMemory[frame.engine];
    held = std::max<qint64>(0, held + grownSince(frame.sliceStart, now));
    checkMemory(frame, held);
}

void WzScriptRuntime::checkMemory(Frame &frame, qint64 held)
{
    if (held <= m_memoryLimitBytes || frame.stop != Stop::None)
        return;
    frame.stop = Stop::MemoryLimit;
    frame.engine->setInterrupted(true);
}

void WzScriptRuntime::push(QJSEngine *engine)
{
    std::lock_guard lock(m_mutex);
    if (!m_frames.empty() && m_frames.back().waits == 0)
        endSlice(m_frames.back());
    m_frames.push_back({engine, Clock::now(), 0, Stop::None, int(::gettid()), {}});
    Frame &frame = m_frames.back();
    beginSlice(frame);
    // A script over its limit from an earlier call does not run again.
    checkMemory(frame, m_engineMemory.value(engine));
}

WzScriptRuntime::Stop WzScriptRuntime::pop(std::size_t depth)
{
    Stop stop = Stop::None;
    bool nowIdle = false;
    {
        std::lock_guard lock(m_mutex);
        if (depth != m_frames.size() - 1)
            qCWarning(lcTurntable, "Script calls ended out of order");
        Frame frame = m_frames.back();
        endSlice(frame);
        m_frames.pop_back();
        stop = frame.stop;
        // Outer code of the same engine goes on; a retired engine stays stopped.
        if (stop != Stop::None && !m_retiredEngines.contains(frame.engine))
            frame.engine->setInterrupted(false);
        if (!m_frames.empty() && m_frames.back().waits == 0)
            beginSlice(m_frames.back());
        nowIdle = m_frames.empty() && m_outerWaits == 0;
    }
    if (nowIdle && !m_retired.isEmpty())
        scheduleDeletion();
    return stop;
}

void WzScriptRuntime::beginWait()
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        ++m_outerWaits;
    else if (m_frames.back().waits++ == 0)
        endSlice(m_frames.back());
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
            if (--innermost.waits == 0) {
                innermost.since = Clock::now();
                beginSlice(innermost);
            }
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
    finish();
}

WzScriptRuntime::Stop WzScriptRuntime::Call::finish()
{
    if (!m_finished) {
        m_finished = true;
        m_stop = instance().pop(m_depth);
    }
    return m_stop;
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
    m_engineMemory.removeIf([&deleted](const auto &entry) { return deleted.contains(entry.key()); });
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

qint64 WzScriptRuntime::memoryLimitBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryLimitBytes;
}

void WzScriptRuntime::setMemoryLimitBytes(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_memoryLimitBytes = bytes;
}
