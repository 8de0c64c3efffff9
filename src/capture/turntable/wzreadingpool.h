#pragma once

#include <QThreadPool>

// Threads that read files for one owner. The owner never waits for them: when it goes, a reading
// under way ends on its own (each looks at its cancel flag between pieces of a file) and the pool
// is deleted after it by a thread of Qt's own pool, never by the window's.
class WzReadingPool
{
public:
    explicit WzReadingPool(int threads);
    ~WzReadingPool();
    WzReadingPool(const WzReadingPool &) = delete;
    WzReadingPool &operator=(const WzReadingPool &) = delete;

    QThreadPool *pool() const { return m_pool; }

private:
    QThreadPool *m_pool;
};
