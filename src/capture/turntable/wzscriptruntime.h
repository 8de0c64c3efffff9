#pragma once

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class QJSEngine;

// What the turntable scripts are doing in the GUI thread, program-wide: the calls into script
// code in progress (innermost last) and the waits in which script code lets events run.
// - The objects of an unloaded script (its engine, panels, ports and timers) are deleted only
//   once no script code is on the stack, so a script can be unloaded from one of its own handlers
//   or from an event loop that its code started.
// - A call that runs longer than the time limit without returning or letting events run (an
//   endless loop, a blocking read that never ends) is interrupted.
// - A script whose code makes the program's memory grow by more than the memory limit is
//   interrupted: what the resident memory grew by while the script's own code ran (not while it
//   let events run), counted only as far as the script's thread itself took new memory meanwhile,
//   so that images decoded by other threads are not blamed on it. Memory the script lets go (its
//   garbage collected) counts against that. It is looked at whenever the script's code starts or
//   stops running and every few milliseconds in between.
class WzScriptRuntime
{
public:
    static WzScriptRuntime &instance();

    // Why a call was interrupted by the runtime.
    enum class Stop { None, TimeLimit, MemoryLimit };

    // Marks a call into script code of an engine for its lifetime.
    class Call
    {
    public:
        explicit Call(QJSEngine *engine);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        // Ends the call (at the latest its end of life does): whether a limit ran out and the
        // call was interrupted, and which.
        Stop finish();

    private:
        std::size_t m_depth;
        bool m_finished = false;
        Stop m_stop = Stop::None;
    };

    // Marks a stretch in which script code lets events run: the clock of the innermost call
    // stops, and restarts from zero when the wait ends.
    class Wait
    {
    public:
        Wait();
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
    };

    // Processes pending events once, as a wait of the running script.
    static void processEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // Blocks the thread without processing events; ends early when the running call is
    // interrupted. Nothing for 0 or less.
    static void sleep(int milliseconds);
    // Whether the innermost running call has been interrupted.
    bool interrupted() const;

    // Deletes the objects, in the given order, once no script code is running (from the event
    // loop, also when none runs now). An engine among them is interrupted at once and stays so.
    void retire(const QList<QObject *> &objects, QJSEngine *engine = nullptr);
    // No call and no wait in progress.
    bool idle() const;

    int timeLimitMs() const;
    void setTimeLimitMs(int milliseconds);
    qint64 memoryLimitBytes() const;
    void setMemoryLimitBytes(qint64 bytes);

private:
    using Clock = std::chrono::steady_clock;
    // Counters of the memory in use, at one moment.
    struct Memory
    {
        // The program's resident bytes.
        qint64 resident = 0;
        // The bytes the script's thread took new: its page faults, each as large as a page the
        // system may give for one.
        qint64 taken = 0;
    };
    struct Frame
    {
        QJSEngine *engine = nullptr;
        Clock::time_point since;
        int waits = 0;
        Stop stop = Stop::None;
        // The thread the call runs on, and the memory when its code last began to run.
        int thread = 0;
        Memory sliceStart;
    };

    WzScriptRuntime();
    ~WzScriptRuntime();
    void push(QJSEngine *engine);
    Stop pop(std::size_t depth);
    void beginWait();
    void endWait();
    void scheduleDeletion();
    void deleteRetired();
    void watch();
    // The memory the innermost call's code has grown by since it last began to run.
    static qint64 grownSince(const Memory &start, const Memory &now);
    // Ends or begins a stretch in which the innermost call's code runs; the mutex held.
    void endSlice(Frame &frame);
    void beginSlice(Frame &frame);
    // Interrupts the frame's engine when its script holds more than the limit; the mutex held.
    void checkMemory(Frame &frame, qint64 held);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Frame> m_frames;
    int m_outerWaits = 0;
    int m_timeLimitMs;
    qint64 m_memoryLimitBytes;
    // The memory each engine's code has grown by and kept, over all its calls.
    QHash<QJSEngine *, qint64> m_engineMemory;
    bool m_stopping = false;
    std::thread m_watchdog;

    QList<QPointer<QObject>> m_retired;
    QList<QJSEngine *> m_retiredEngines;
    bool m_deletionScheduled = false;
};
