#include "capture/turntable/wzreadingpool.h"

WzReadingPool::WzReadingPool(int threads)
    : m_pool(new QThreadPool)
{
    m_pool->setMaxThreadCount(threads);
}

WzReadingPool::~WzReadingPool()
{
    // Deleting a pool waits for its readings: that wait is left to a thread of Qt's own pool,
    // which the application waits for only as it ends.
    QThreadPool::globalInstance()->start([pool = m_pool] { delete pool; });
}
