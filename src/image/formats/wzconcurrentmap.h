#pragma once

#include "image/wzprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>

// Runs fn over every item on the global thread pool while the calling thread keeps the user
// interface alive, shows the map's progress (offset by what earlier maps did; a negative
// offset sets the progress maximum to the map's) and passes a cancel of the progress on to the
// workers through the flag they read. A pool other than the global one may be given.
template <typename Item, typename Fn>
void runConcurrentMap(QList<Item> items, Fn fn, const WzProgressSPtr& progress, std::atomic<bool>& canceled,
                      int progressOffset = -1, QThreadPool* pool = nullptr)
{
    if (progress && progress->isCanceled())
        canceled = true;
    const auto call = [fn](Item& item) { fn(item); };
    QFuture<void> future = pool ? QtConcurrent::map(pool, items, call) : QtConcurrent::map(items, call);
    if (progress && progressOffset < 0)
        progress->setMaximum(future.progressMaximum());
    if (!QCoreApplication::instance()) {
        future.waitForFinished();
        if (progress && progress->isCanceled())
            canceled = true;
        return;
    }
    // Wakes up as soon as the map is done, and every 10 ms in between for the progress.
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!progress)
            return;
        progress->setValue(qMax(progressOffset, 0) + future.progressValue());
        if (progress->isCanceled())
            canceled = true;
    });
    watcher.setFuture(future);
    timer.start(10);
    if (!future.isFinished())
        loop.exec();
    future.waitForFinished();
    // A map that ends before the first tick never looked at the progress.
    if (progress && progress->isCanceled())
        canceled = true;
}
