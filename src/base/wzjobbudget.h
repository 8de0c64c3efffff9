#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

// What one job that decodes or parses a stranger's bytes may spend: the memory its reader and the
// libraries under it hold at once, in total, and a time. 0 for no bound of that kind.
struct WzJobBounds
{
    qint64 maxBytes = 0;
    qint64 maxMilliseconds = 0;
};

// The budget of one such job. Memory is counted where it is allocated (the readers' own buffers
// and the allocators they give their libraries), not by what the bytes claim; the time and a
// cancel flag are looked at in every loop. Once a bound is reached the budget stays spent: every
// later allocation fails and every look says stop, so that a reader and its libraries end with it.
// Counts may be taken from several threads of one job.
class WzJobBudget
{
public:
    enum class Stop { None, OverMemory, Late, Canceled };

    explicit WzJobBudget(const WzJobBounds &bounds, const std::atomic<bool> *canceled = nullptr);
    WzJobBudget(const WzJobBudget &) = delete;
    WzJobBudget &operator=(const WzJobBudget &) = delete;

    // A cancel that only the thread that made the budget may ask (a progress); looked at with the
    // time on that thread.
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    // Counts bytes as held; false, and the budget spent, when they would pass its bound.
    bool take(qint64 bytes);
    void give(qint64 bytes);
    // Memory from the budget, as malloc gives it (null when the budget does not hold it), and back.
    void *allocate(std::size_t bytes);
    static void release(void *data);

    // Whether the job must end now: a bound reached, its time up or the job canceled.
    bool isSpent();
    // The same but for the cancel, for the parts of a job that finish however early it is canceled.
    bool isOver();
    Stop stop() const { return Stop(m_stop.load(std::memory_order_relaxed)); }
    // Why the job ended, as the program says it; empty while it may go on.
    QString reason() const;

    qint64 held() const { return m_held.load(std::memory_order_relaxed); }
    qint64 peak() const { return m_peak.load(std::memory_order_relaxed); }
    const WzJobBounds &bounds() const { return m_bounds; }

    // The budget of the job that runs on this thread (see WzJobBudgetScope); none outside a job.
    static WzJobBudget *current();

private:
    void spend(Stop why);
    bool stopped() const { return stop() != Stop::None; }

    WzJobBounds m_bounds;
    QDeadlineTimer m_deadline;
    const std::atomic<bool> *m_canceled;
    std::function<bool()> m_cancelCheck;
    std::thread::id m_owner = std::this_thread::get_id();
    std::atomic<qint64> m_held{0};
    std::atomic<qint64> m_peak{0};
    std::atomic<int> m_stop{int(Stop::None)};
};

// Makes a budget the one of the job on this thread while the scope lasts, so that a reader made
// deep inside the job (a picture inside a document) spends from it.
class WzJobBudgetScope
{
public:
    explicit WzJobBudgetScope(WzJobBudget &budget);
    ~WzJobBudgetScope();
    WzJobBudgetScope(const WzJobBudgetScope &) = delete;
    WzJobBudgetScope &operator=(const WzJobBudgetScope &) = delete;

private:
    WzJobBudget *m_outer;
};
