#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>

// A pool of reusable heap objects shared by concurrent workers: buffers and file handles that
// would otherwise be allocated and opened again for every strip, tile or chunk. The pool owns
// its idle objects; an object taken out belongs to the taker until it is given back.
template <typename T>
class WzResourceStack
{
public:
    WzResourceStack() = default;
    virtual ~WzResourceStack() { clear(); }
    WzResourceStack(const WzResourceStack &) = delete;
    WzResourceStack &operator=(const WzResourceStack &) = delete;

    T *take()
    {
        QMutexLocker locker(&m_mutex);
        return m_idle.isEmpty() ? new T() : m_idle.takeLast();
    }

    void giveBack(T *object)
    {
        QMutexLocker locker(&m_mutex);
        m_idle.append(object);
    }

    void clear()
    {
        QMutexLocker locker(&m_mutex);
        qDeleteAll(m_idle);
        m_idle.clear();
    }

private:
    QList<T *> m_idle;
    QMutex m_mutex;
};

// Takes an object for the lifetime of a scope and gives it back on every way out.
template <typename T>
class WzPooled
{
public:
    explicit WzPooled(WzResourceStack<T> &pool)
        : m_pool(pool)
        , m_object(pool.take())
    {
    }
    ~WzPooled() { m_pool.giveBack(m_object); }
    WzPooled(const WzPooled &) = delete;
    WzPooled &operator=(const WzPooled &) = delete;
    T *operator->() const { return m_object; }
    T &operator*() const { return *m_object; }

private:
    WzResourceStack<T> &m_pool;
    T *m_object;
};
