#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

class QJSEngine;
class QThread;

// Interrupts a script that runs too long or takes too much memory: an endless loop or a string
// doubled until the process dies, in a file-name expression the user typed or a template or
// project received from someone else. Scripts run in the thread that creates the watchdog; a
// thread of its own looks at them every few milliseconds.
//
// What counts as time is the processor time of the evaluating thread, not the wall clock: on a
// busy machine a short script may wait for the processor longer than the limit and must not fail
// for that. What counts as memory is how much the process's resident size grew since the start:
// the engine keeps its heap to itself, and nothing else of note runs while a script does.
class WzScriptWatchdog
{
public:
    enum class Verdict { Finished, TooLong, TooMuchMemory };

    struct Limits
    {
        int cpuMilliseconds = 0;
        qint64 memoryBytes = 0; // growth of the resident size; 0: no limit
    };

    WzScriptWatchdog(QJSEngine &engine, Limits limits);
    ~WzScriptWatchdog();
    WzScriptWatchdog(const WzScriptWatchdog &) = delete;
    WzScriptWatchdog &operator=(const WzScriptWatchdog &) = delete;

    // Measures afresh for the next script on the same engine, and lets the engine run again:
    // many short scripts, one watching thread.
    void restart();
    // Whether the script since the start (or the last restart) was interrupted, and why.
    Verdict verdict() const;
    // Stops watching; the verdict.
    Verdict finish();

    // The resident size of this process, in bytes; 0 where the system does not tell.
    static qint64 residentBytes();

private:
    void watch();

    QJSEngine &m_engine;
    const Limits m_limits;
    clockid_t m_clock{};
    bool m_haveClock = false;
    QThread *m_thread = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    // Guarded by the mutex, but for m_memoryRead, which only restart() uses.
    bool m_finished = false;
    Verdict m_verdict = Verdict::Finished;
    qint64 m_cpuStart = 0;
    std::chrono::steady_clock::time_point m_wallStart;
    qint64 m_memoryStart = 0;
    std::chrono::steady_clock::time_point m_memoryRead;
    quint64 m_generation = 0; // one more at every restart
};
