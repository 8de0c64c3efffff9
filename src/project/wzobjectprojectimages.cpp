// The project's side of its images: crop rectangle and offsets, the processing chain for
// views and exports, and the thumbnail machinery on the project's own pool.
#include "project/wzobjectproject.h"

#include "config/rtvconfigobject.h"
#include "image/formats/wzimageutilsencoding.h"
#include "project/wzprojectlog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>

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

WzImageSPtr WzObjectProject::processImage(const WzImageSPtr &image, const QRect &rect, float scale, int column,
                                          int row, int state, const QPointF &offset)
{
    if (!image)
        return WzImageSPtr();
    return WzProcessingChain::process(WzProcessingSettings::of(this, column, row, state), image, rect,
                                      QPointF(scale, scale), offset);
}

bool WzObjectProject::processImageForOutput(int quality, bool jpeg, const QSize &outputSize,
                                            const WzProgressSPtr &progress)
{
    const bool changed = quality != m_exportJpegQuality || outputSize != m_exportImageSize;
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
        if (!changed && cell->hasCurrentCache(jpeg))
            continue;
        QElapsedTimer timer;
        timer.start();
        // A thumbnail update that starts after this point marks the encoding made here as old.
        const quint64 generation = cell->processingGeneration();
        const int column = i % m_columns, row = (i / m_columns) % m_rows, state = (i / (m_columns * m_rows)) % m_states;
        WzProcessingSettings settings = WzProcessingSettings::of(this, column, row, state);
        settings.absoluteFileName = cell->absoluteFileName();
        QDateTime time;
        const WzImageSPtr loaded = WzProcessingChain::loadImage(settings, subProgress, &time);
        WzImageSPtr result;
        if (loaded) {
            cell->setFileTime(time);
            const QRect rect = settings.offsetCropRect(loaded.data());
            const WzImageSPtr cropped = WzProcessingChain::cropAndLevels(settings, loaded, rect);
            if (cropped->width() > 0 && cropped->height() > 0) {
                const WzImageSPtr sized(new WzImage);
                if (cropped->size() == outputSize)
                    sized->copyFrom(cropped, 0, 0);
                else
                    sized->scaled(cropped, subProgress, outputSize.width(), outputSize.height());
                // One factor per direction, so masks stay in place when the output does not
                // have the crop's aspect ratio.
                const double sx = double(outputSize.width()) / double(cropped->width());
                const double sy = double(outputSize.height()) / double(cropped->height());
                const QPointF offset(rect.x() - rect.x() / sx, rect.y() - rect.y() / sy);
                result = WzProcessingChain::sharpenAndMask(settings, sized, rect, QPointF(float(sx), float(sy)),
                                                           offset);
            }
        }
        if (!result)
            result = WzImageSPtr(new WzImage(outputSize.width(), outputSize.height(), 1, WzRgbaF{}));
        qCDebug(lcProject).nospace() << "Processing Time: " << timer.elapsed() << " ms";
        cell->setCache(jpeg, jpeg ? encodeJpegBytes(result, quality) : imageToPng(result), generation);
    }
    if (cancelled)
        return false;
    m_exportJpegQuality = quality;
    m_exportImageSize = outputSize;
    return true;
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

struct ThumbnailJob
{
    QWeakPointer<WzObjectImage> image;
    WzProcessingSettings settings;
};

} // namespace

void WzObjectProject::loadThumbnails(const WzProgressSPtr &progress)
{
    if (progress) {
        progress->setLabel(tr("Loading Thumbnails"));
        progress->setMaximum(m_animations * m_states * m_columns * m_rows);
        progress->start();
    }
    // Settings are read here, in the project's thread; the jobs never touch the configuration.
    auto jobs = std::make_shared<QList<ThumbnailJob>>();
    jobs->reserve(m_imageList.size());
    for (const WzObjectImageSPtr &image : std::as_const(m_imageList))
        jobs->append({image.toWeakRef(), image->processingSettings()});
    m_threadPool->setMaxThreadCount((QThread::idealThreadCount() + 1) / 2);
    m_threadPool->setThreadPriority(QThread::LowPriority);
    // The progress is not locked itself; the jobs take turns with it.
    auto progressLock = std::make_shared<QMutex>();
    const bool stampProject = inputType() != 2;
    QFuture<void> map = QtConcurrent::map(m_threadPool, *jobs, [progress, progressLock](ThumbnailJob &job) {
        if (progress) {
            QMutexLocker lock(progressLock.get());
            progress->increment();
            if (progress->isCanceled())
                return;
        }
        if (const WzObjectImageSPtr image = job.image.toStrongRef())
            image->updateThumbnail(job.settings, WzProgressSPtr());
    });
    m_thumbnailLoad = map.then(QtFuture::Launch::Sync, [this, jobs, progress, progressLock, stampProject] {
        qCDebug(lcProject) << "Done";
        if (stampProject && !jobs->isEmpty()) {
            if (const WzObjectImageSPtr first = jobs->first().image.toStrongRef()) {
                // The project is the GUI thread's: hand the time over there. The destructor
                // waits for this continuation, so the project is alive here.
                const QDateTime time = first->fileTime();
                QMetaObject::invokeMethod(
                    this, [this, time] { setTimeStamp(time); }, Qt::QueuedConnection);
            }
        }
        if (progress) {
            QMutexLocker lock(progressLock.get());
            progress->finish();
        }
    });
}

void WzObjectProject::waitForThumbnails()
{
    m_thumbnailLoad.waitForFinished();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void WzObjectProject::updateThumbnailsTimer()
{
    if (m_thumbnailJobsRunning)
        return;
    m_thumbnailJobsRunning = true;
    while (const WzObjectImageSPtr image = firstStaleImage()) {
        const WzProcessingSettings settings = image->processingSettings();
        if (!m_threadPool->tryStart([image, settings] { image->updateThumbnail(settings, WzProgressSPtr()); }))
            break;
        image->setThumbnailTime(QDateTime::currentDateTime());
    }
    m_thumbnailJobsRunning = false;
}
