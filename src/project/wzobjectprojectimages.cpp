// The project's side of its images: crop rectangle and offsets, the processing chain for
// views and exports, and the thumbnail machinery on the project's own pool.
#include "project/wzobjectproject.h"

#include "base/wzheldfile.h"
#include "base/wzworkeroutcome.h"
#include "config/rtvconfigobject.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/formats/wzimageutilsencoding.h"
#include "project/wzprojectlog.h"

#include "project/wzthreadhandoff.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The progress of one image's load for an export: shown and canceled where the export's is,
// while the reader's error stays here, for the export to name the file with it.
class ExportLoadProgress : public WzProgress
{
public:
    explicit ExportLoadProgress(WzProgressSPtr display)
        : m_display(std::move(display))
    {
    }
    void setMaximum(int maximum) override
    {
        WzProgress::setMaximum(maximum);
        if (m_display)
            m_display->setMaximum(maximum);
    }
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        if (m_display)
            m_display->setValue(value);
    }
    bool isCanceled() const override { return m_display && m_display->isCanceled(); }

private:
    WzProgressSPtr m_display;
};

} // namespace

QRect WzObjectProject::cropRect(const WzImageSPtr &image)
{
    const WzProcessingSettings settings = WzProcessingSettings::of(this, -1, -1, -1);
    if (settings.cropEnabled || image)
        return settings.cropRect(image.data());
    return QRect(QPoint(0, 0), imageSize(true));
}

QPoint WzObjectProject::imageOffset(int row, int column, int state) const
{
    return WzProcessingSettings::of(this, column, row, state).imageOffset();
}

QPoint WzObjectProject::rowOffset(int row, int column, int state) const
{
    return WzProcessingSettings::of(this, column, row, state).rowOffset;
}

QPoint WzObjectProject::dewobbleOffset(int row, int column, int state) const
{
    return WzProcessingSettings::of(this, column, row, state).dewobbleOffset;
}

QRect WzObjectProject::offsetCropRect(const WzImageSPtr &image, int column, int row, int state)
{
    return cropRect(image).translated(imageOffset(row, column, state));
}

WzImageSPtr WzObjectProject::processImage(const WzImageSPtr &image, const QRect &rect, float scale, int column, int row,
                                          int state, const QPointF &offset)
{
    if (!image)
        return WzImageSPtr();
    return WzProcessingChain::process(WzProcessingSettings::of(this, column, row, state), image, rect,
                                      QPointF(scale, scale), offset);
}

bool WzObjectProject::processImageForOutput(int quality, bool jpeg, const QSize &outputSize,
                                            const WzProgressSPtr &progress)
{
    const WzProgressSPtr subProgress = progress ? progress->subProgress() : WzProgressSPtr();
    const int count = qMin(m_columns * m_rows * m_states * m_animations, int(m_imageList.size()));
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        if (progress) {
            progress->setValue(i + 1);
            if (progress->isCanceled()) {
                cancelled = true;
                break;
            }
        }
        const WzObjectImageSPtr cell = m_imageList.at(i);
        // A cell without its photograph is left out of the output (and named there), not
        // written as an empty picture: a grid of missing files costs nothing here. Its encodings
        // of another size or format go, as they no longer match the output.
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (cell->isEmpty() || !QFileInfo(cell->absoluteFileName()).isFile()) {
            cell->setCache(jpeg, QByteArray(), QByteArray());
            continue;
        }
        const int column = i % m_columns, row = (i / m_columns) % m_rows, state = (i / (m_columns * m_rows)) % m_states;
        // Everything the picture is made of, read from here only; the encoding is kept only while
        // all of it is the same, the photograph known by what it holds.
        WzPictureInputs inputs{WzProcessingSettings::of(this, column, row, state), quality, jpeg, outputSize};
        WzProcessingSettings &settings = inputs.cell;
        settings.absoluteFileName = cell->absoluteFileName();
        const WzHeldFile photograph(settings.absoluteFileName);
        settings.photographDigest = photograph.digest();
        const QByteArray key = inputs.key();
        if (!key.isEmpty() && cell->hasCache(jpeg, key))
            continue;
        QElapsedTimer timer;
        timer.start();
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        const QDateTime time = QFileInfo(settings.absoluteFileName).lastModified();
        const auto loadProgress = QSharedPointer<ExportLoadProgress>::create(subProgress);
        const WzImageSPtr loaded =
            photograph.isOpen() ? WzProcessingChain::loadImage(photograph, settings, loadProgress) : WzImageSPtr();
        // A file that cannot be read is left out and named, as a missing one is, not written as
        // an empty picture.
        if (!loaded || loaded->width() <= 0 || loaded->height() <= 0) {
            if (loadProgress->isCanceled()) {
                cancelled = true;
                break;
            }
            cell->setLoadError(
                WzImageFileCheck::unreadableReason(settings.absoluteFileName, loadProgress->lastError()));
            cell->setCache(jpeg, QByteArray(), QByteArray());
            continue;
        }
        cell->setLoadError(QString());
        cell->setFileTime(time);
        cell->setLoadWarning(loaded->loadWarning());
        WzImageSPtr result;
        const QRect rect = settings.offsetCropRect(loaded.data());
        const WzImageSPtr cropped = WzProcessingChain::cropAndLevels(settings, loaded, rect);
        if (cropped->width() > 0 && cropped->height() > 0) {
            const WzImageSPtr sized(new WzImage);
            if (cropped->size() == inputs.size)
                sized->copyFrom(cropped, 0, 0);
            else
                sized->scaled(cropped, subProgress, inputs.size.width(), inputs.size.height(), settings.resampleFilter);
            // One factor per direction, so masks stay in place when the output does not
            // have the crop's aspect ratio.
            const double sx = double(inputs.size.width()) / double(cropped->width());
            const double sy = double(inputs.size.height()) / double(cropped->height());
            const QPointF offset(rect.x() - rect.x() / sx, rect.y() - rect.y() / sy);
            result = WzProcessingChain::sharpenAndMask(settings, sized, rect, QPointF(float(sx), float(sy)), offset);
        }
        if (!result)
            result = WzImageSPtr(new WzImage(inputs.size.width(), inputs.size.height(), 1, WzRgbaF{}));
        qCDebug(lcProject).nospace() << "Processing Time: " << timer.elapsed() << " ms";
        const QByteArray encoded = inputs.jpeg ? encodeJpegBytes(result, inputs.quality) : imageToPng(result);
        // Short of memory, say: the photograph is named, never published as an empty picture.
        if (encoded.isEmpty()) {
            cell->setLoadError(tr("'%1' could not be encoded as %2 for the output.")
                                   .arg(QDir::toNativeSeparators(settings.absoluteFileName),
                                        inputs.jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG")));
            cell->setCache(inputs.jpeg, QByteArray(), QByteArray());
            continue;
        }
        cell->setCache(inputs.jpeg, encoded, key);
    }
    return !cancelled;
}

void WzObjectProject::swapImages(const WzObjectImageSPtr &first, const WzObjectImageSPtr &second)
{
    const int a = imageIndex(first);
    const int b = imageIndex(second);
    if (a < 0 || b < 0)
        return;
    const int cells = m_columns * m_rows * m_states * m_animations;
    if (a < cells && b < cells)
        m_imageList.swapItemsAt(a, b);
    copyImagesToThumbnailList();
}

namespace {

// Marks for the hand-over of jobs to the pool and of their results back (see wzthreadhandoff.h).
char jobsStarted;
char jobsDone;

// A pool job that takes over what its creator wrote before it reads any of it.
class WzThumbnailJob : public QRunnable
{
public:
    explicit WzThumbnailJob(std::function<void()> work)
        : m_work(std::move(work))
    {
        handoffPublish(&jobsStarted);
    }
    void run() override
    {
        handoffReceive(&jobsStarted);
        // Out of a pool thread's run, a failure (no memory for a stranger's photograph) would end
        // the program: the cell keeps the thumbnail it had.
        const WzWorkerOutcome<WzWorkerDone> done = WzWorker::runCaught(m_work);
        if (done.failed())
            qCWarning(lcProject).noquote() << "A thumbnail was not made:" << done.failure;
        handoffPublish(&jobsDone);
    }

private:
    std::function<void()> m_work;
};

} // namespace

// One bulk thumbnail load: the jobs count down, and the last one to finish closes it.
struct WzThumbnailLoad
{
    WzProgressSPtr progress;
    bool stampProject = false;
    QWeakPointer<WzObjectImage> first;
    std::mutex lock; // guards the progress (not locked itself) and remaining
    std::condition_variable finished;
    int remaining = 0;
};

void WzObjectProject::loadThumbnails(const WzProgressSPtr &progress)
{
    if (progress) {
        progress->setLabel(tr("Loading Thumbnails"));
        progress->setMaximum(m_animations * m_states * m_columns * m_rows);
        progress->start();
    }
    auto load = std::make_shared<WzThumbnailLoad>();
    load->progress = progress;
    load->stampProject = inputType() != 2;
    load->remaining = int(m_imageList.size());
    if (!m_imageList.isEmpty())
        load->first = m_imageList.first().toWeakRef();
    m_threadPool->setMaxThreadCount((QThread::idealThreadCount() + 1) / 2);
    m_threadPool->setThreadPriority(QThread::LowPriority);
    m_thumbnailLoad = load;
    if (m_imageList.isEmpty()) {
        finishThumbnailLoad(load);
        return;
    }
    for (const WzObjectImageSPtr &image : std::as_const(m_imageList)) {
        // Settings are read here, in the project's thread; the jobs never touch the configuration.
        const QWeakPointer<WzObjectImage> weak = image.toWeakRef();
        const WzProcessingSettings settings = image->processingSettings();
        auto *job = new WzThumbnailJob([this, load, weak, settings] {
            bool cancelled = false;
            if (load->progress) {
                std::lock_guard guard(load->lock);
                load->progress->increment();
                cancelled = load->progress->isCanceled();
            }
            // A thumbnail that fails is one thumbnail less: the load still counts it done.
            if (!cancelled) {
                if (const WzObjectImageSPtr alive = weak.toStrongRef())
                    WzWorker::runCaught([&] { alive->updateThumbnail(settings, WzProgressSPtr()); });
            }
            bool last = false;
            {
                std::lock_guard guard(load->lock);
                last = --load->remaining == 0;
            }
            // The destructor waits for the pool, so the project is alive here.
            if (last)
                finishThumbnailLoad(load);
        });
        m_threadPool->start(job);
    }
}

void WzObjectProject::finishThumbnailLoad(const std::shared_ptr<WzThumbnailLoad> &load)
{
    qCDebug(lcProject) << "Done";
    if (load->stampProject) {
        if (const WzObjectImageSPtr first = load->first.toStrongRef()) {
            // The project belongs to the GUI thread: hand the time over there.
            const QDateTime time = first->fileTime();
            QMetaObject::invokeMethod(
                this, [this, time] { setTimeStamp(time); }, Qt::QueuedConnection);
        }
    }
    std::lock_guard guard(load->lock);
    if (load->progress)
        load->progress->finish();
    load->remaining = -1;
    load->finished.notify_all();
}

void WzObjectProject::waitForThumbnails()
{
    if (const std::shared_ptr<WzThumbnailLoad> load = m_thumbnailLoad) {
        std::unique_lock guard(load->lock);
        load->finished.wait(guard, [&load] { return load->remaining < 0; });
    }
    handoffReceive(&jobsDone);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void WzObjectProject::waitForThumbnailJobs()
{
    m_threadPool->waitForDone();
    handoffReceive(&jobsDone);
}

void WzObjectProject::updateThumbnailsTimer()
{
    if (m_thumbnailJobsRunning)
        return;
    m_thumbnailJobsRunning = true;
    while (const WzObjectImageSPtr image = firstStaleImage()) {
        auto *job = new WzThumbnailJob(
            [image, settings = image->processingSettings()] { image->updateThumbnail(settings, WzProgressSPtr()); });
        if (!m_threadPool->tryStart(job)) {
            delete job;
            break;
        }
        image->setThumbnailTime(QDateTime::currentDateTime());
    }
    m_thumbnailJobsRunning = false;
}
