#pragma once

#include "image/wzprogress.h"

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class WzTiledImage;

// Hands out the tiles of one pyramid level (level >= 1) to worker threads in row-major order.
// A task is one tile, named by (level, x, y) or by its index in the image's tile list.
class WzBuildPyramidTask
{
public:
    explicit WzBuildPyramidTask(WzTiledImage *image);
    virtual ~WzBuildPyramidTask();
    WzBuildPyramidTask(const WzBuildPyramidTask &) = delete;
    WzBuildPyramidTask &operator=(const WzBuildPyramidTask &) = delete;

    virtual bool nextTask(int &level, int &x, int &y);
    // Puts a task whose children are not ready back; false when it must be computed now.
    virtual bool deferTask(int level, int x, int y);
    virtual bool enqueueTask(int tileIndex);
    virtual void stop();
    virtual void startThreads(int count);
    virtual int progressValue() const;
    virtual int total() const;
    virtual bool tileDone(int tileIndex);
    // Waits for the workers to end, reporting progress; false when canceled or failed.
    virtual bool waitForFinished(const WzProgressSPtr &progress);

    // Makes the task hand out the tiles of this level from the first one on.
    void setLevel(int level);
    WzTiledImage *image() const { return m_image; }
    // A worker could not finish a tile (for example out of memory): the build stops.
    void fail(const QString &error);
    QString error() const;
    bool anyThreadRunning() const;
    // Stops the task, waits for every worker to end and deletes them.
    void joinThreads();
    // Hands out no more tasks and asks every worker to stop.
    void interruptThreads();

    // Until every worker has ended: run round, wait up to 1 ms on each worker, trim memory.
    void pollThreads(const std::function<void()> &round);
    // Called by each worker as its last step.
    void workerEnded() { m_endedWorkers.fetch_add(1, std::memory_order_release); }

protected:
    std::atomic<quint32> m_counter{0};
    std::atomic<int> m_maxX{0};
    std::atomic<int> m_maxY{0};
    std::atomic<int> m_level{1};
    int m_total = 0;
    WzTiledImage *m_image;
    QList<QThread *> m_threads;
    // Pairs each worker's end with the waiting thread, so that what a worker wrote is
    // visible after the wait (QThread::wait alone is invisible to race checkers).
    std::atomic<int> m_endedWorkers{0};
    mutable QMutex m_errorMutex;
    QString m_error;
};

// Builds the pyramid alongside a file read: a tile of level L + 1 becomes ready when its
// last child is done; the reader reports finished bands or tiles of level 0.
class WzBuildPyramidTaskQueue : public WzBuildPyramidTask
{
public:
    explicit WzBuildPyramidTaskQueue(WzTiledImage *image);
    ~WzBuildPyramidTaskQueue() override;

    bool nextTask(int &level, int &x, int &y) override;
    bool deferTask(int level, int x, int y) override;
    bool enqueueTask(int tileIndex) override;
    void stop() override;
    int progressValue() const override;
    bool tileDone(int tileIndex) override;
    // The reader is done: tiles it never reported count as finished, so every parent
    // gets computed and the workers end instead of waiting for children that never come.
    bool waitForFinished(const WzProgressSPtr &progress) override;

    bool enqueueLowTask(int tileIndex);
    bool tileFinished(int tileIndex);
    bool tileFinishedAt(int x, int y);
    bool rowFinished(int y);

private:
    QList<int> m_lowList;
    std::vector<std::atomic<int>> m_counters; // children not yet done, per tile of level >= 1
    std::vector<std::atomic<bool>> m_done;    // per tile of every level
    std::atomic<int> m_upperDone{0};
    QList<int> m_readyList;
    mutable QMutex m_mutex;
    QSemaphore m_semaphore;
    std::atomic<bool> m_readerDone{false};
    bool m_stopped = false;
};

// One worker: reduces tiles until its task has none left.
class WzBuildPyramidThread : public QThread
{
public:
    WzBuildPyramidThread(WzTiledImage *image, WzBuildPyramidTask *task);

protected:
    void run() override;

private:
    template <typename T>
    void reduceTiles();
    template <typename T>
    void reduceTile(int level, int x, int y);

    WzTiledImage *m_image;
    WzBuildPyramidTask *m_task;
};
