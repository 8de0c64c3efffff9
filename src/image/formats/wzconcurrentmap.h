#pragma once

#include "base/wzworkeroutcome.h"
#include "image/wzprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

// Waits for a future while the calling thread keeps processing its events (no busy waiting):
// wakes up as soon as the future is done, and every 10 ms in between to call tick, which may
// show progress or pass a cancel on. Without an application object it simply blocks.
template <typename T, typename Tick>
void waitProcessingEvents(QFuture<T> future, Tick tick)
{
    if (QCoreApplication::instance() && !future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &loop, tick);
        watcher.setFuture(future);
        timer.start(10);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished();
}

// Runs fn over every item on the global thread pool while the calling thread keeps the user
// interface alive, shows the map's progress (offset by what earlier maps did; a negative
// offset sets the progress maximum to the map's) and passes a cancel of the progress on to the
// workers through the flag they read. A pool other than the global one may be given. What a
// worker throws (no memory for its part) stops the map through the same flag, never rethrown
// where the map is waited for; the first such reason is returned, empty when there was none.
template <typename Item, typename Fn>
QString runConcurrentMap(QList<Item> items, Fn fn, const WzProgressSPtr &progress, std::atomic<bool> &canceled,
                         int progressOffset = -1, QThreadPool *pool = nullptr)
{
    if (progress && progress->isCanceled())
        canceled = true;
    QMutex failureLock;
    QString failure;
    const auto call = [fn, &canceled, &failureLock, &failure](Item &item) {
        const WzWorkerOutcome<WzWorkerDone> done = WzWorker::runCaught([&] { fn(item); });
        if (!done.failed())
            return;
        canceled = true;
        const QMutexLocker locked(&failureLock);
        if (failure.isEmpty())
            failure = done.failure;
    };
    // Caught: call runs fn through WzWorker::runCaught
    QFuture<void> future = pool ? QtConcurrent::map(pool, items, call) : QtConcurrent::map(items, call);
    if (progress && progressOffset < 0)
        progress->setMaximum(future.progressMaximum());
    waitProcessingEvents(future, [&] {
        if (!progress)
            return;
        progress->setValue(qMax(progressOffset, 0) + future.progressValue());
        if (progress->isCanceled())
            canceled = true;
    });
    // A map that ends before the first tick never looked at the progress.
    if (progress && progress->isCanceled())
        canceled = true;
    return failure;
}
