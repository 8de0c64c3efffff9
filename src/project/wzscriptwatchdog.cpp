#include "project/wzscriptwatchdog.h"

#include <QJSEngine>
#include <QThread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Often enough that a string doubling in a loop is caught before it grows much past the limit.
constexpr auto checkInterval = std::chrono::milliseconds(5);
constexpr auto memoryRebaseInterval = std::chrono::milliseconds(50);

qint64 cpuTimeNs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

qint64 WzScriptWatchdog::residentBytes()
{
    // "/proc/self/statm": total and resident size in pages. Read with plain system calls: this
    // runs every few milliseconds on the watching thread.
    // file-gate: the kernel's account of this program (/proc, /sys), no document names it
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    const char *p = text;
    while (*p && *p != ' ')
        ++p;
    qint64 pages = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
        pages = pages * 10 + (*p - '0');
    return pages * qint64(sysconf(_SC_PAGESIZE));
}

WzScriptWatchdog::WzScriptWatchdog(QJSEngine &engine, Limits limits)
    : m_engine(engine)
    , m_limits(limits)
{
    // The clock of the thread that creates the watchdog, the one that runs the scripts.
    m_haveClock = pthread_getcpuclockid(pthread_self(), &m_clock) == 0;
    m_memoryRead = std::chrono::steady_clock::now() - memoryRebaseInterval;
    restart();
    m_thread = QThread::create([this] { watch(); });
    m_thread->start();
}

WzScriptWatchdog::~WzScriptWatchdog()
{
    finish();
    delete m_thread;
}

void WzScriptWatchdog::restart()
{
    const auto now = std::chrono::steady_clock::now();
    const qint64 cpuNow = m_haveClock ? cpuTimeNs(m_clock) : 0;
    // The memory baseline is read anew only now and then: many short scripts in a row would
    // otherwise spend more on reading it than on running, and in a few milliseconds nothing
    // grows by anything near the limit.
    const bool rebase = m_limits.memoryBytes > 0 && now - m_memoryRead >= memoryRebaseInterval;
    const qint64 memoryNow = rebase ? residentBytes() : 0;
    std::lock_guard lock(m_mutex);
    m_cpuStart = cpuNow;
    m_wallStart = now;
    if (rebase) {
        m_memoryStart = memoryNow;
        m_memoryRead = now;
    }
    ++m_generation;
    m_verdict = Verdict::Finished;
    m_engine.setInterrupted(false);
}

void WzScriptWatchdog::watch()
{
    const qint64 cpuLimitNs = qint64(m_limits.cpuMilliseconds) * 1000000;
    std::unique_lock lock(m_mutex);
    while (!m_finished) {
        m_done.wait_for(lock, checkInterval, [this] { return m_finished; });
        if (m_finished || m_verdict != Verdict::Finished)
            continue; // an interrupted script waits for the next restart
        // Measured without the lock, which restart() takes between two scripts.
        const quint64 generation = m_generation;
        const qint64 cpuStart = m_cpuStart;
        const auto wallStart = m_wallStart;
        const qint64 memoryStart = m_memoryStart;
        lock.unlock();
        const qint64 spent = m_haveClock
                                 ? cpuTimeNs(m_clock) - cpuStart
                                 : std::chrono::nanoseconds(std::chrono::steady_clock::now() - wallStart).count();
        Verdict verdict = Verdict::Finished;
        if (spent >= cpuLimitNs)
            verdict = Verdict::TooLong;
        else if (m_limits.memoryBytes > 0 && residentBytes() - memoryStart > m_limits.memoryBytes)
            verdict = Verdict::TooMuchMemory;
        lock.lock();
        if (verdict == Verdict::Finished || generation != m_generation || m_finished)
            continue; // within the limits, or measured for a script that has ended
        m_verdict = verdict;
        m_engine.setInterrupted(true);
    }
}

WzScriptWatchdog::Verdict WzScriptWatchdog::verdict() const
{
    std::lock_guard lock(m_mutex);
    return m_verdict;
}

WzScriptWatchdog::Verdict WzScriptWatchdog::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread->wait();
    return m_verdict;
}
