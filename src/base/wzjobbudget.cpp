/*
 * Keeps the account of one job in atomics: the bytes held, their peak and a stop reason that is
 * set once and then stays. Memory is booked before it is allocated, and each block remembers its
 * budget, so the budget must outlive its blocks. Deadline and cancel take effect only when a loop
 * polls isSpent() or isOver(), which record them as the stop reason. A scope makes a budget the
 * current one of its thread.
 */
#include "base/wzjobbudget.h"

#include <QCoreApplication>

#include <cstdlib>
#include <limits>

namespace {

thread_local WzJobBudget *currentBudget = nullptr;

// In front of every block the budget allocates: its budget and its size, so that it goes back to
// the budget that gave it.
struct alignas(std::max_align_t) BlockHeader
{
    // The struct's alignment makes its size a multiple of the strictest one, so the data behind it
    // is aligned as malloc's would be.
    WzJobBudget *budget;
    std::size_t bytes;
};

QDeadlineTimer deadlineOf(const WzJobBounds &bounds)
{
    return bounds.maxMilliseconds > 0 ? QDeadlineTimer(bounds.maxMilliseconds)
                                      : QDeadlineTimer(QDeadlineTimer::Forever);
}

} // namespace

WzJobBudget::WzJobBudget(const WzJobBounds &bounds, const std::atomic<bool> *canceled)
    : m_bounds(bounds)
    , m_deadline(deadlineOf(bounds))
    , m_canceled(canceled)
{
}

void WzJobBudget::spend(Stop why)
{
    int none = int(Stop::None);
    // Succeeds only from None, so the first reason wins: a job over its memory still says so when
    // its time runs out later.
    m_stop.compare_exchange_strong(none, int(why), std::memory_order_relaxed);
}

bool WzJobBudget::take(qint64 bytes)
{
    if (stop() != Stop::None || bytes < 0)
        return false;
    // Adds first and checks after, so two threads can't both claim the same room: with a bound of
    // 100 and 90 held, two takes of 8 reach 98 and 106, and the second is undone.
    const qint64 held = m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (m_bounds.maxBytes > 0 && held > m_bounds.maxBytes) {
        m_held.fetch_sub(bytes, std::memory_order_relaxed);
        spend(Stop::OverMemory);
        return false;
    }
    qint64 peak = m_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one.
    while (held > peak && !m_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
    return true;
}

void WzJobBudget::give(qint64 bytes)
{
    m_held.fetch_sub(bytes, std::memory_order_relaxed);
}

void *WzJobBudget::allocate(std::size_t bytes)
{
    // Keeps the sum with the header from wrapping and the cast to qint64 from turning negative.
    constexpr std::size_t most = std::size_t(std::numeric_limits<qint64>::max()) - sizeof(BlockHeader);
    if (bytes > most || !take(qint64(bytes)))
        return nullptr;
    auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + bytes));
    if (!header) {
        // When malloc itself fails, the count goes back and the budget is not marked spent.
        give(qint64(bytes));
        return nullptr;
    }
    *header = {this, bytes};
    return header + 1;
}

void WzJobBudget::release(void *data)
{
    if (!data)
        return;
    // Steps back to the header, so data must come from allocate(); the budget current on this
    // thread plays no part.
    auto *header = static_cast<BlockHeader *>(data) - 1;
    header->budget->give(qint64(header->bytes));
    std::free(header);
}

bool WzJobBudget::isSpent()
{
    if (stopped())
        return true;
    // Other threads skip the check and see its cancel once the owner has recorded it.
    const bool asked = m_cancelCheck && std::this_thread::get_id() == m_owner && m_cancelCheck();
    if ((m_canceled && m_canceled->load(std::memory_order_relaxed)) || asked)
        spend(Stop::Canceled);
    // Called for its effect: it records a passed deadline.
    isOver();
    return stopped();
}

bool WzJobBudget::isOver()
{
    if (!stopped() && m_deadline.hasExpired())
        spend(Stop::Late);
    // After a cancel this stays false, though take() already refuses more memory.
    return stopped() && stop() != Stop::Canceled;
}

QString WzJobBudget::reason() const
{
    switch (stop()) {
    case Stop::None:
        return {};
    case Stop::OverMemory:
        return QCoreApplication::translate("WzJobBudget", "reading it needs more than %L1 MB of memory")
            .arg(m_bounds.maxBytes >> 20);
    case Stop::Late:
        // Rounds up to whole seconds: 1500 ms gives 2499 / 1000, told as 2 s.
        return QCoreApplication::translate("WzJobBudget", "reading it takes longer than %L1 s")
            .arg((m_bounds.maxMilliseconds + 999) / 1000);
    case Stop::Canceled:
        return QCoreApplication::translate("WzJobBudget", "the reading was canceled");
    }
    return {};
}

WzJobBudget *WzJobBudget::current()
{
    return currentBudget;
}

WzJobBudgetScope::WzJobBudgetScope(WzJobBudget &budget)
    : m_outer(currentBudget)
{
    currentBudget = &budget;
}

WzJobBudgetScope::~WzJobBudgetScope()
{
    // Restores the outer budget, so nested scopes must end in reverse order, on the thread that
    // opened them.
    currentBudget = m_outer;
}
