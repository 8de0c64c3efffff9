#pragma once

#include "image/wzimage.h"
#include "image/wzprogress.h"
#include "image/wzresamplefilter.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct WzImageJobSync;

// The program-wide pool of image worker jobs, separate from Qt's global pool.
QThreadPool *imageThreadPool();

// Number of jobs an image operation splits its rows over: idealThreadCount unless a test or
// benchmark chose another count with setImageJobCount (0 restores the default).
int imageJobCount();
void setImageJobCount(int count);

// One worker of an image operation. Job k of n works on rows k, k + n, k + 2n, ... up to
// lastRow, checks `aborted` before each row and counts its rows in rowsDone. The operation
// owns its jobs and deletes them only after every one of them has returned.
class WzImageThread : public QRunnable
{
public:
    WzImageThread();
    ~WzImageThread() override;

    // Runs the rows, then tells the waiting operation that this job has stopped.
    void run() final;
    // Lets the tile cache stay inside its budget while long passes run.
    virtual void trimMemory();

    WzResampleKernel kernel = nullptr;
    float support = 2.0f;
    std::atomic<int> rowsDone{0};
    int firstRow = 0;
    int lastRow = 0;
    int rowStep = 1;
    std::atomic<bool> aborted{false};
    // Set when the job stopped on an error (tile memory that could not be had).
    std::atomic<bool> failed{false};
    WzImage *source = nullptr;
    WzImage *target = nullptr;

protected:
    // The job's own work.
    virtual void process() = 0;
    bool isAborted() const { return aborted.load(std::memory_order_relaxed); }

private:
    friend class WzImageJobs;
    // Published with release order after the job is set up, read first thing by run.
    std::atomic<WzImageJobSync *> m_sync{nullptr};
};

// Runs one operation's jobs on the image pool: starts them with priority 2, reports their rows
// to the progress every 10 ms while keeping the system awake, and on a cancel aborts them.
// Returns only after every job has stopped; false when the progress was canceled or a job failed.
class WzImageJobs
{
public:
    using Factory = std::function<std::unique_ptr<WzImageThread>()>;

    // count jobs made by the factory, sharing source, target and the rows 0..rowCount - 1.
    WzImageJobs(int count, int rowCount, WzImage *source, WzImage *target, const Factory &factory);
    ~WzImageJobs();

    bool run(const WzProgressSPtr &progress);
    int count() const { return int(m_jobs.size()); }

private:
    std::vector<std::unique_ptr<WzImageThread>> m_jobs;
};

// A scratch image of the same kind (tiled or plain) as `like`, filled with transparent black
// unless `cleared` is false. Operations write their result there first, so that a cancel or a
// failure leaves the image they were called on unchanged; null when the pixels could not be had.
WzImageSPtr createWorkImage(const WzImage &like, int width, int height, int depth, bool cleared = true);

// Copies a finished work image into target; with resize, target is first re-created at the
// work image's size and depth. False when target could not be sized.
bool commitWorkImage(WzImage &target, const WzImageSPtr &work, bool resize);
