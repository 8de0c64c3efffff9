#include "image/wzimagethread.h"

#include "base/wzsystemutils.h"
#include "base/wzworkeroutcome.h"
#include "image/wzexception.h"
#include "image/wzimagelog.h"
#include "image/wztiledimage.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

std::atomic<int> jobCountOverride{0};

} // namespace

// Start and stop of one operation's jobs. Plain standard mutexes, so that thread checkers see
// the jobs' results handed over to the waiting thread.
struct WzImageJobSync
{
    std::mutex mutex;
    std::condition_variable stoppedChanged;
    int stopped = 0;
};

QThreadPool *imageThreadPool()
{
    static QThreadPool *pool = new QThreadPool;
    return pool;
}

int imageJobCount()
{
    const int count = jobCountOverride.load(std::memory_order_relaxed);
    return count > 0 ? count : idealThreadCount();
}

void setImageJobCount(int count)
{
    jobCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

WzImageThread::WzImageThread()
{
    setAutoDelete(false);
    selectResampleFilter(resampleFilterSetting(), kernel, support);
}

WzImageThread::~WzImageThread() = default;

void WzImageThread::run()
{
    WzImageJobSync *sync = m_sync.load(std::memory_order_acquire);
    // An exception must not leave a pool thread; the operation reports the failure.
    try {
        process();
    } catch (const WzException &error) {
        qCWarning(lcImage).noquote() << "Image job failed:" << error.message();
        failed.store(true, std::memory_order_relaxed);
    } catch (...) {
        qCWarning(lcImage).noquote() << "Image job failed:" << WzWorker::failureOf(std::current_exception());
        failed.store(true, std::memory_order_relaxed);
    }
    // Last touch of this object: the operation may delete it as soon as it sees the count.
    std::lock_guard lock(sync->mutex);
    ++sync->stopped;
    sync->stoppedChanged.notify_all();
}

void WzImageThread::trimMemory()
{
    if (source)
        source->trimMemory();
    if (target)
        target->trimMemory();
}

WzImageJobs::WzImageJobs(int count, int rowCount, WzImage *source, WzImage *target, const Factory &factory)
{
    count = std::max(count, 1);
    m_jobs.reserve(count);
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<WzImageThread> job = factory();
        job->firstRow = k;
        job->lastRow = rowCount - 1;
        job->rowStep = count;
        job->source = source;
        job->target = target;
        m_jobs.push_back(std::move(job));
    }
}

WzImageJobs::~WzImageJobs() = default;

bool WzImageJobs::run(const WzProgressSPtr &progress)
{
    WzImageJobSync sync;
    // Nothing starts for a progress canceled already.
    if (progress && progress->isCanceled())
        return false;
    for (const auto &job : m_jobs) {
        job->m_sync.store(&sync, std::memory_order_release);
        imageThreadPool()->start(job.get(), 2);
    }
    const int total = count();
    bool canceled = false;
    for (;;) {
        int rows = 0;
        for (const auto &job : m_jobs) {
            rows += job->rowsDone.load(std::memory_order_relaxed);
            job->trimMemory();
        }
        if (progress) {
            progress->setValue(rows);
            if (!canceled && progress->isCanceled()) {
                canceled = true;
                for (const auto &job : m_jobs)
                    job->aborted.store(true, std::memory_order_relaxed);
            }
        }
        keepAwake();
        // Waits for this operation's jobs only, and without a time limit after a cancel:
        // a job is never deleted while it may still run.
        std::unique_lock lock(sync.mutex);
        if (sync.stoppedChanged.wait_for(lock, std::chrono::milliseconds(10), [&] { return sync.stopped == total; }))
            break;
    }
    if (progress && progress->isCanceled())
        canceled = true;
    const bool failed = std::any_of(m_jobs.begin(), m_jobs.end(),
                                    [](const auto &job) { return job->failed.load(std::memory_order_relaxed); });
    return !canceled && !failed;
}

WzImageSPtr createWorkImage(const WzImage &like, int width, int height, int depth, bool cleared)
{
    WzImageSPtr work = like.inherits("WzTiledImage") ? WzImageSPtr(new WzTiledImage) : WzImageSPtr(new WzImage);
    const WzRgbaF fill{0, 0, 0, cleared ? 0.0f : -1.0f};
    if (!work->create(width, height, depth, fill) || work->width() != width || work->height() != height)
        return {};
    return work;
}

bool commitWorkImage(WzImage &target, const WzImageSPtr &work, bool resize)
{
    const QByteArray profile = target.iccProfile();
    const auto plain = [](const WzImage &image) { return image.metaObject() == &WzImage::staticMetaObject; };
    if (resize && plain(target) && plain(*work)) {
        // A plain work image becomes the target's pixels as they are: no second image, no copy.
        const QString filePath = target.filePath();
        const QString format = target.format();
        target.shareDataFrom(work);
        target.setFilePath(filePath);
        target.setFormat(format);
        target.setIccProfile(profile);
        return target.width() == work->width() && target.height() == work->height();
    }
    // No fill when resizing: every pixel is overwritten by the copy below.
    if (resize && !target.create(work->width(), work->height(), work->depth(), WzRgbaF{0, 0, 0, -1.0f}))
        return false;
    if (target.width() != work->width() || target.height() != work->height() || target.depth() != work->depth())
        return false;
    // copyRows takes the source's profile; the target keeps its own.
    target.copyRows(work, 0, 0, work->width(), work->height(), 0, 0);
    target.setIccProfile(profile);
    return true;
}
