#pragma once

#include <QEventLoop>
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
class WzScriptRuntime
{
public:
    static WzScriptRuntime &instance();

    // Marks a call into script code of an engine for its lifetime.
    class Call
    {
    public:
        explicit Call(QJSEngine *engine);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        // Whether the time limit ran out and the call was interrupted.
        bool timedOut() const;

    private:
        std::size_t m_depth;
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

private:
    using Clock = std::chrono::steady_clock;
    struct Frame
    {
        QJSEngine *engine = nullptr;
        Clock::time_point since;
        int waits = 0;
        bool timedOut = false;
    };

    WzScriptRuntime();
    ~WzScriptRuntime();
    void push(QJSEngine *engine);
    bool pop(std::size_t depth);
    void beginWait();
    void endWait();
    void scheduleDeletion();
    void deleteRetired();
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Frame> m_frames;
    int m_outerWaits = 0;
    int m_timeLimitMs;
    bool m_stopping = false;
    std::thread m_watchdog;

    QList<QPointer<QObject>> m_retired;
    QList<QJSEngine *> m_retiredEngines;
    bool m_deletionScheduled = false;
};
