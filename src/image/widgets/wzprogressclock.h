#pragma once

#include <QtGlobal>

#include <functional>

// Milliseconds on a monotonic clock. The displays throttle their screen updates and event
// processing by it; tests replace it to step time without sleeping.
using WzProgressClock = std::function<qint64()>;

WzProgressClock systemProgressClock();

// Remembers when something last happened; a mark that never happened counts as long ago.
class WzThrottle
{
public:
    explicit WzThrottle(qint64 intervalMs)
        : m_interval(intervalMs)
    {
    }

    bool hasElapsed(qint64 now) const { return m_last < 0 || now - m_last > m_interval; }
    void mark(qint64 now) { m_last = now; }

private:
    qint64 m_interval;
    qint64 m_last = -1;
};
