#pragma once

// Holds every thread of a pool busy until released: work started on it waits, as a photograph's
// read on a slow share does, and a test sees what the caller's thread does meanwhile.
#include <QSemaphore>
#include <QThreadPool>

class HeldPool
{
public:
    explicit HeldPool(QThreadPool *pool)
        : m_threads(pool->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            pool->start([this] {
                m_started.release();
                m_gate.acquire();
                m_left.release();
            });
        }
        m_started.acquire(m_threads);
    }
    // The holding jobs use this object until they have left.
    ~HeldPool()
    {
        release();
        m_left.acquire(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void release()
    {
        if (!m_released)
            m_gate.release(m_threads);
        m_released = true;
    }

private:
    const int m_threads;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_gate;
    QSemaphore m_left;
};
