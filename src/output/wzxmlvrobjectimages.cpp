// The image step of the player output: resolution levels and tiles.

#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/wzexception.h"
#include "image/wzimagememoryreuse.h"
#include "image/wzimagethread.h"
#include "image/wztilecache.h"
#include "output/exporttext.h"
#include "output/imagetiling.h"
#include "output/wztilerecord.h"
#include "output/wzxmlvrobject.h"
#include "project/wzprocessingsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <new>

namespace {

// The progress of one image in the hands of a worker: nobody shows it, and its cancel is the
// one of all workers, set by the exporting thread.
class WorkerProgress : public WzProgress
{
public:
    explicit WorkerProgress(const std::atomic<bool> &cancel)
        : m_cancel(cancel)
    {
    }
    bool isCanceled() const override { return m_cancel.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool> &m_cancel;
};

// One image whose tiles are to be written, and what became of it.
struct TileJob
{
    enum class Outcome { Unreadable, Tiled, Failed, Canceled };

    WzObjectImageSPtr image;
    int imageIndex = 0;
    QString fileName;
    ImageTiling tiling;
    // What the tiles are cut from, for the record beside them.
    QString description;
    WzProcessingSettings settings;

    Outcome outcome = Outcome::Unreadable;
    QDateTime fileTime;
    // What is wrong with a file that was read all the same; empty for a sound one.
    QString damage;
    // Why the file could not be read, as its reader said; may be empty.
    QString readError;
    QFuture<void> done;
};

// Loads, processes and tiles several images at a time, each on a thread of its own, while the
// exporting thread lists the next ones and keeps the user interface alive; the tiles and the
// scaling of all of them share the image engine's pool, so that every core has work while one
// image is being decoded. Not on that pool themselves: the processing steps, the scaling and
// the tiler wait there for jobs of their own, which a pool whose threads were all taken by
// such waits would never start.
class TileWorkers
{
public:
    explicit TileWorkers(int count) { m_threads.setMaxThreadCount(count); }
    ~TileWorkers() { stop(); }
    TileWorkers(const TileWorkers &) = delete;
    TileWorkers &operator=(const TileWorkers &) = delete;

    int count() const { return m_threads.maxThreadCount(); }

    // The job must stay until its `done` has finished.
    void start(TileJob &job)
    {
        const WzProgressSPtr progress(new WorkerProgress(m_cancel));
        job.done = QtConcurrent::run(&m_threads, [&job, progress] { tile(job, progress); });
    }

    // Cancels the images still being worked on and waits until every worker has stopped.
    void stop()
    {
        m_cancel.store(true, std::memory_order_relaxed);
        m_threads.waitForDone();
    }
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }

private:
    static void tile(TileJob &job, const WzProgressSPtr &progress)
    {
        try {
            WzImageSPtr pixels;
            const WzImageSPtr loaded = WzProcessingChain::loadImage(job.settings, progress, &job.fileTime);
            if (loaded) {
                job.damage = loaded->loadWarning();
                pixels =
                    WzProcessingChain::process(job.settings, loaded, QRect(), QPointF(1.0, 1.0), QPointF(0.0, 0.0));
            }
            if (progress->isCanceled()) {
                job.outcome = TileJob::Outcome::Canceled;
            } else if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) {
                job.outcome = TileJob::Outcome::Unreadable;
                job.readError = progress->lastError();
            } else if (job.tiling.tileImage(pixels, progress, progress, job.imageIndex))
                job.outcome = TileJob::Outcome::Tiled;
            else
                job.outcome = progress->isCanceled() ? TileJob::Outcome::Canceled : TileJob::Outcome::Failed;
        } catch (const WzException &e) {
            job.outcome = TileJob::Outcome::Unreadable;
            job.readError = e.message();
        } catch (const std::bad_alloc &) {
            job.outcome = TileJob::Outcome::Unreadable;
        }
    }

    QThreadPool m_threads;
    std::atomic<bool> m_cancel{false};
};

// As many images at a time as the image operations have jobs (one per core), and no more than
// the image memory budget holds: the image as loaded, its crop and the levels, with room for
// the processing's work images.
int tileWorkerCount(const QSize &loaded, const QSize &cropped)
{
    const qint64 pixels = qint64(loaded.width()) * loaded.height() + qint64(cropped.width()) * cropped.height() * 4 / 3;
    const qint64 bytesPerImage = std::max<qint64>(1, pixels * 4 * 2);
    const qint64 budget = qint64(WzTileCache::instance().memoryHint()) << 20;
    return int(std::clamp<qint64>(budget / bytesPerImage, 1, imageJobCount()));
}

} // namespace

WzTileLevelSettings WzXmlVrObject::levelSettings()
{
    WzTileLevelSettings settings;
    const WzObjectProjectSPtr project = projectRef();
    if (project)
        settings.imageSize = outputImageSize();
    settings.tileSize = levelTileSize();
    settings.tileWidthAuto = outputConfig->tileWidthAuto();
    settings.tileWidth = outputConfig->tileWidth();
    for (const RtvConfigObjectOutputLevelTile *level : outputConfig->levelTiles())
        settings.levelWidths.append(level->width());
    return settings;
}

QList<QSize> WzXmlVrObject::computeLevels()
{
    if (!outputConfig)
        return {};
    return ::computeLevels(levelSettings());
}

void WzXmlVrObject::writeImages(const WzProgressSPtr &progress)
{
    if (progress) {
        progress->setLabel(exportText("Adding Images"));
        progress->increment();
    }
    if (outputConfig->levelTileEnabled())
        writeTiles(progress, outputConfig->levelTileGenerateFiles());
    else
        writeImageFiles(progress);
}

void WzXmlVrObject::writeTiles(const WzProgressSPtr &progress, bool generateFiles)
{
    m_tiledImages = 0;
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !outputConfig)
        return;
    WzProgressSPtr levelProgress;
    WzProgressSPtr tileProgress;
    if (progress) {
        progress->start();
        progress->setLabel(exportText("Tile Images"));
        progress->setValue(0);
        progress->setMaximum(project->animations() * project->states() * project->columns() * project->rows());
        if (generateFiles) {
            levelProgress = progress->subProgress();
            if (levelProgress)
                tileProgress = levelProgress->subProgress();
        }
    }

    const QList<QSize> levels = computeLevels();
    const QString pattern = confinedPath(outputPath(outputConfig->levelTileFilename()));
    if (levels.isEmpty() || pattern.isEmpty()) {
        if (levels.isEmpty()) {
            // No image gives a size when none is there: the user is told which ones to find.
            noteAllMissingImages();
            addError(m_missingImages.isEmpty()
                         ? exportText("The images have no size to cut into tiles.")
                         : QCoreApplication::translate(
                               "Export", "The images have no size to cut into tiles: %n image file(s) not found: %1",
                               nullptr, int(m_missingImages.size()))
                               .arg(listedNames(m_missingImages)));
        }
        return;
    }
    // The tiles' folder, as far as the pattern names it without placeholders: a file in its
    // way or a folder without write permission is told with the system's reason.
    const QString fixedPart = pattern.left(pattern.indexOf(QLatin1Char('%')));
    const QString tilesFolder = fixedPart.left(fixedPart.lastIndexOf(QLatin1Char('/')));
    if (generateFiles) {
        QString reason;
        if (!makeWritableFolder(tilesFolder, &reason, journal)) {
            addError(exportText("The tiles cannot be written: %1").arg(reason));
            return;
        }
    }
    WzTileRecord record(tilesFolder);
    const QByteArray recordBefore = record.text();
    // The images whose tiles this run keeps or cuts: the record holds no others.
    QSet<int> describedImages;

    // Positions the player fills with an earlier image need no file of their own.
    QSet<int> standIns;
    if (outputConfig->repeatLastImage()) {
        for (const auto &[index, replacement] : missingImages(true)) {
            if (replacement >= 0)
                standIns.insert(index);
        }
    }

    const auto anyCanceled = [&] {
        return (progress && progress->isCanceled()) || (levelProgress && levelProgress->isCanceled())
               || (tileProgress && tileProgress->isCanceled());
    };

    // Lists the tiles of the images from `next` on, in order, and returns the first image whose
    // tiles on disk cannot be kept; null at the end of the list or after a cancel.
    const QList<WzObjectImageSPtr> images = project->imageList();
    qsizetype next = 0;
    const auto nextImageToTile = [&]() -> std::unique_ptr<TileJob> {
        while (next < images.size()) {
            const WzObjectImageSPtr &image = images.at(next++);
            if (progress) {
                if (progress->isCanceled()) {
                    m_canceled = true;
                    return {};
                }
                progress->increment();
            }
            const int imageIndex = project->imageIndex(image);
            const QString fileName = image->isEmpty() ? QString() : image->absoluteFileName();
            const QFileInfo source(fileName);
            if (fileName.isEmpty() || !source.isFile()) {
                if (!standIns.contains(imageIndex))
                    noteMissingImage(image, image->column(), image->row(), image->state());
                continue;
            }

            auto job = std::make_unique<TileJob>();
            job->image = image;
            job->imageIndex = imageIndex;
            job->fileName = fileName;
            ImageTiling &tiling = job->tiling;
            tiling.levels = levels;
            tiling.tilePattern = pattern;
            tiling.outputFolder = outputRoot();
            tiling.journal = journal;
            tiling.fileList = &m_fileList;
            tiling.fileListCategory = QStringLiteral("tiles_t%c");
            tiling.embeddedLevels = outputConfig->levelNumEmbeded();
            tiling.tileSize = levelTileSize();
            tiling.quality = outputConfig->quality();
            tiling.overlap = outputConfig->levelTileOverlap() ? 1 : 0;
            tiling.listTileFiles(imageIndex);
            if (!generateFiles)
                continue;
            // Only tiles cut from this very file in this very way are kept: a file's date says
            // nothing when photographs change places or an older one takes a place, and the
            // cell's own processing (its offsets, its masks) is the cell's alone. Read on the
            // exporting thread, which owns the project: the worker uses only this copy.
            job->settings = image->processingSettings();
            job->description = WzTileRecord::describe(job->settings, tiling);
            if (record.holds(imageIndex, job->description) && tiling.tilesUpToDate(QDateTime(), imageIndex)) {
                describedImages.insert(imageIndex);
                continue;
            }
            return job;
        }
        return {};
    };

    // Images are tiled several at a time; their outcomes are taken in the order of the images,
    // so that errors are reported in that order. A few more are listed ahead than are being
    // worked on, so that a worker that is done finds the next one waiting; a waiting job holds
    // no pixels. Their pixel memory goes round.
    const WzImageMemoryReuse memoryReuse;
    std::deque<std::unique_ptr<TileJob>> jobs;
    TileWorkers workers(tileWorkerCount(project->imageSize(false), project->imageSize(true)));
    QStringList tileFolders;
    bool listed = false;
    for (;;) {
        while (!listed && !m_canceled && int(jobs.size()) < 2 * workers.count()) {
            std::unique_ptr<TileJob> job = nextImageToTile();
            if (!job || anyCanceled()) {
                m_canceled = m_canceled || anyCanceled();
                listed = true;
                break;
            }
            job->tiling.syncWhenDone = false;
            workers.start(*job);
            jobs.push_back(std::move(job));
        }
        if (jobs.empty() || m_canceled)
            break;
        TileJob &current = *jobs.front();
        waitProcessingEvents(current.done, [&] {
            if (anyCanceled())
                workers.cancel();
        });
        if (anyCanceled() || current.outcome == TileJob::Outcome::Canceled) {
            m_canceled = true;
            break;
        }
        if (current.fileTime.isValid())
            current.image->setFileTime(current.fileTime);
        switch (current.outcome) {
        case TileJob::Outcome::Unreadable:
            noteUnreadableImage(WzImageFileCheck::unreadableReason(current.fileName, current.readError));
            break;
        case TileJob::Outcome::Tiled:
            ++m_tiledImages;
            record.set(current.imageIndex, current.description);
            describedImages.insert(current.imageIndex);
            if (!current.damage.isEmpty())
                noteDamagedImage(current.damage);
            break;
        case TileJob::Outcome::Failed:
            addError(exportText("The tiles of '%1' could not be written: %2")
                         .arg(current.fileName, current.tiling.errorString()));
            break;
        case TileJob::Outcome::Canceled:
            break;
        }
        // The next image would fail the same way: the first failure is the one told.
        if (current.outcome == TileJob::Outcome::Failed)
            break;
        tileFolders += current.tiling.tileFolders();
        jobs.pop_front();
    }
    // Workers still running after a cancel or a failure end before the images they read go
    // away; the window stays alive meanwhile, showing the cancel under way.
    workers.cancel();
    for (const std::unique_ptr<TileJob> &job : jobs)
        waitProcessingEvents(job->done, [] {});
    workers.stop();
    // Every tile went through a temporary file renamed when complete; one flush for all of them
    // makes the tiles durable before the output counts as written.
    QString reason;
    tileFolders.removeDuplicates();
    if (!m_canceled && !WzSaveFile::syncFileSystems(tileFolders, &reason))
        addError(QCoreApplication::translate("Tiling", "The tiles could not be written to disk: %1").arg(reason));
    record.keepOnly(describedImages);
    if (generateFiles && !m_canceled && record.text() != recordBefore)
        writeOwnFile(record.filePath(), record.text());
    if (progress)
        progress->finish();
    if (levelProgress)
        levelProgress->finish();
}
