// The image step of the player output: resolution levels and tiles.

#include "base/wzcontentdigests.h"
#include "base/wzheldfile.h"
#include "base/wzoutputfolder.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzimagefilecheck.h"
#include "image/wzexception.h"
#include "image/wzimage.h"
#include "image/wzimagememoryreuse.h"
#include "image/wzimagethread.h"
#include "image/wztilecache.h"
#include "output/exporttext.h"
#include "output/imagetiling.h"
#include "output/wzwrittenfiles.h"
#include "output/wzxmlvrobject.h"
#include "project/wzprocessedpixels.h"
#include "project/wzprocessingsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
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

} // namespace

// One image whose tiles are to be written, and what became of it. The worker reads what the
// tiles are made of from tiling.inputs only, the photograph as it reads it included.
struct WzXmlVrObject::TileJob
{
    enum class Outcome { Unreadable, Tiled, Kept, Failed, Canceled };

    WzObjectImageSPtr image;
    int imageIndex = 0;
    ImageTiling tiling;
    QStringList tileFiles;
    // What was written before: tiles it still holds as made from these very inputs are kept.
    const WzWrittenFiles *written = nullptr;
    // Counts the tiles of the image that were kept, as the tiler counts those it writes.
    std::atomic<qint64> *tilesKept = nullptr;
    // The page previews this cell: its processed pixels are kept for that (WzProcessedPixels).
    bool keepPixels = false;

    Outcome outcome = Outcome::Unreadable;
    // The key of what the tiles were made from, and the photograph's fingerprint, as read.
    QByteArray key;
    QByteArray photographFingerprint;
    QDateTime fileTime;
    // What is wrong with a file that was read all the same; empty for a sound one.
    QString damage;
    // Why the file could not be read, as its reader said; may be empty.
    QString readError;
    QFuture<void> done;

    QString fileName() const { return tiling.inputs.cell.absoluteFileName; }
    bool tilesHeld() const
    {
        return written && !key.isEmpty() && std::all_of(tileFiles.cbegin(), tileFiles.cend(), [&](const QString &tile) {
                   return written->holds(tile, key);
               });
    }
};

namespace {

using TileJob = WzXmlVrObject::TileJob;

// Loads, processes and tiles several images at a time, each on a thread of its own, while the
// exporting thread keeps the user interface alive; the tiles and the scaling of all of them share
// the image engine's pool, so that every core has work while one image is being decoded. Not on
// that pool themselves: the processing steps, the scaling and the tiler wait there for jobs of
// their own, which a pool whose threads were all taken by such waits would never start.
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
        // Caught: tile() gives a failure of the reading or tiling as the job's outcome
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
            // The photograph as it is read now is what the tiles are made of, and what the key says.
            WzProcessingSettings &cell = job.tiling.inputs.cell;
            WzImageSPtr loaded;
            {
                // Held while it is decoded: the bytes read for its digest, when they were read
                // whole, are the ones decoded, and go before the tiles are cut.
                const WzHeldFile photograph(cell.absoluteFileName);
                cell.photographDigest = photograph.digest();
                job.key = job.tiling.inputs.key();
                job.photographFingerprint = photograph.fingerprint();
                if (job.tilesHeld()) {
                    job.outcome = TileJob::Outcome::Kept;
                    if (job.tilesKept)
                        job.tilesKept->fetch_add(job.tileFiles.size(), std::memory_order_relaxed);
                    return;
                }
                // file-gate: the project's photographs, which the image engine opens by name once the gate found a
                // regular file there (named when outside the project's folder)
                job.fileTime = QFileInfo(cell.absoluteFileName).lastModified();
                loaded = WzProcessingChain::loadImage(photograph, cell, progress);
            }
            WzImageSPtr pixels;
            if (loaded) {
                job.damage = loaded->loadWarning();
                pixels = WzProcessingChain::process(cell, loaded, QRect(), QPointF(1.0, 1.0), QPointF(0.0, 0.0));
                if (job.keepPixels)
                    WzProcessedPixels::keep(cell.pixelKey(), pixels);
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
        } catch (...) {
            job.outcome = TileJob::Outcome::Unreadable;
            job.readError = WzWorker::failureOf(std::current_exception());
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

// The images of one tile step: those whose tiles are to be cut (or looked at by a worker) and
// what their tiles number, for the progress.
struct WzXmlVrObject::TilePlan
{
    std::deque<std::unique_ptr<TileJob>> jobs;
    qint64 tiles = 0;
    int imagesDone = 0;
};

namespace {

// What the tile step shows while it cuts, at most four times a second: the photographs done of
// all of them, and in the level below, the tiles written (or found kept) of those to look at.
class TileProgress
{
public:
    TileProgress(WzProgressSPtr progress, WzProgressSPtr detail, const WzXmlVrObject::TilePlan &plan,
                 const std::atomic<qint64> &written, const std::atomic<qint64> &kept)
        : m_progress(std::move(progress))
        , m_detail(std::move(detail))
        , m_plan(plan)
        , m_written(written)
        , m_kept(kept)
        , m_tiles(std::max<qint64>(plan.tiles, 1))
    {
    }

    void start() const
    {
        if (m_detail) {
            m_detail->start();
            m_detail->setMaximum(tileSteps);
        }
        m_shown.start();
        show();
    }
    void update() const
    {
        if (m_shown.elapsed() >= 250) {
            m_shown.restart();
            show();
        }
    }
    void finish() const
    {
        show();
        if (m_detail)
            m_detail->finish();
    }

private:
    // The bar counts in steps, not tiles: an output may have more tiles than a bar counts.
    static constexpr int tileSteps = 10000;

    void show() const
    {
        if (m_progress)
            m_progress->setValue(m_plan.imagesDone);
        if (!m_detail)
            return;
        const qint64 done =
            std::min(m_written.load(std::memory_order_relaxed) + m_kept.load(std::memory_order_relaxed), m_tiles);
        m_detail->setLabel(
            QCoreApplication::translate("Export", "Tiles written: %L1 of %L2").arg(done).arg(m_plan.tiles));
        m_detail->setValue(int(done * tileSteps / m_tiles));
    }

    WzProgressSPtr m_progress;
    WzProgressSPtr m_detail;
    const WzXmlVrObject::TilePlan &m_plan;
    const std::atomic<qint64> &m_written;
    const std::atomic<qint64> &m_kept;
    qint64 m_tiles;
    mutable QElapsedTimer m_shown;
};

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
    // A crop switched on without a size leaves nothing of any image: told as the crop it is.
    const WzObjectProjectSPtr project = projectRef();
    if (const RtvConfigObjectCrop *crop =
            project && project->config() ? project->config()->imageProcessing()->crop() : nullptr;
        crop && crop->enable() && (crop->width() <= 0 || crop->height() <= 0)) {
        addError(exportText("The crop is switched on with a size of %1 x %2 pixels, which leaves nothing of the "
                            "images: give it a size in the Crop panel, or switch it off.")
                     .arg(crop->width())
                     .arg(crop->height()));
        return;
    }
    if (const QString nothing = framesShowingNothing(); !nothing.isEmpty()) {
        addError(nothing);
        return;
    }
    if (outputConfig->levelTileEnabled())
        writeTiles(progress, outputConfig->levelTileGenerateFiles());
    else
        writeImageFiles(progress);
}

QString WzXmlVrObject::framesShowingNothing() const
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !project->config())
        return {};
    QStringList empty;
    for (int state = 0; state < project->states(); ++state) {
        for (int row = 0; row < project->rows(); ++row) {
            for (int column = 0; column < project->columns(); ++column) {
                const WzObjectImageSPtr image = project->image(column, row, state, 0);
                const QString file = image && !image->isEmpty() ? image->absoluteFileName() : QString();
                if (file.isEmpty())
                    continue;
                // The header alone: a photograph that is missing or cannot be read is told of
                // by the image step itself.
                WzImageMeta header;
                // file-gate: the project's photographs, which the image engine opens by name once the gate found a
                // regular file there (named when outside the project's folder)
                if (!QFileInfo(file).isFile())
                    continue;
                // file-gate: the project's photograph, a regular file the gate found, its header read within the
                // image engine's bounds
                if (!header.loadMetadata(file) || header.width() <= 0 || header.height() <= 0)
                    continue;
                const WzProcessingSettings cell = WzProcessingSettings::of(project.data(), column, row, state);
                QSize picture = header.size();
                if (cell.cropEnabled && ((cell.orientation / 90) % 2) != 0)
                    picture.transpose();
                if (!cell.offsetCropRect(picture).intersects(QRect(QPoint(0, 0), picture)))
                    empty << QStringLiteral("'%1'").arg(QDir::toNativeSeparators(file));
            }
        }
    }
    if (empty.isEmpty())
        return {};
    const RtvConfigObjectCrop *crop = project->config()->imageProcessing()->crop();
    if (!crop->enable())
        return QCoreApplication::translate("Export",
                                           "The offsets move %n image(s) wholly out of the picture, which leaves "
                                           "nothing of them: %1. Change their offsets in the Transformation panel, "
                                           "or switch the offsets off.",
                                           nullptr, int(empty.size()))
            .arg(listedNames(empty));
    return QCoreApplication::translate("Export",
                                       "The crop at %1, %2 of %3 x %4 pixels lies wholly beside %n image(s) as they "
                                       "are exported (by their size, Rotate Images and their offsets), which leaves "
                                       "nothing of them: %5. Move the crop onto them in the Crop panel, or switch it "
                                       "off.",
                                       nullptr, int(empty.size()))
        .arg(crop->xpos())
        .arg(crop->ypos())
        .arg(crop->width())
        .arg(crop->height())
        .arg(listedNames(empty));
}

QStringList WzXmlVrObject::unreadableImageFiles() const
{
    QStringList files;
    const WzObjectProjectSPtr project = projectRef();
    if (!project)
        return files;
    for (const WzObjectImageSPtr &image : project->imageList()) {
        const QString file = image->isEmpty() ? QString() : image->absoluteFileName();
        const QString named = QStringLiteral("'%1'").arg(QDir::toNativeSeparators(file));
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (!file.isEmpty() && QFileInfo(file).isFile() && image->size().width() <= 0 && !files.contains(named))
            files << named;
    }
    return files;
}

void WzXmlVrObject::writeTiles(const WzProgressSPtr &progress, bool generateFiles)
{
    m_tiledImages = 0;
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !outputConfig)
        return;
    if (progress) {
        progress->start();
        progress->setLabel(exportText("Tile Images"));
        progress->setValue(0);
        progress->setMaximum(project->animations() * project->states() * project->columns() * project->rows());
    }
    const QList<QSize> levels = computeLevels();
    const QString pattern = confinedPath(outputPath(outputConfig->levelTileFilename()));
    if (levels.isEmpty() || pattern.isEmpty()) {
        if (levels.isEmpty()) {
            // No image gives a size when none is there or none can be read: the user is told which
            // ones to find, or which could not be read (too large, damaged).
            noteAllMissingImages();
            const QStringList unreadable = m_missingImages.isEmpty() ? unreadableImageFiles() : QStringList();
            addError(!m_missingImages.isEmpty()
                         ? QCoreApplication::translate(
                               "Export", "The images have no size to cut into tiles: %n image file(s) not found: %1",
                               nullptr, int(m_missingImages.size()))
                               .arg(listedNames(m_missingImages))
                     : unreadable.isEmpty()
                         ? exportText("The images have no size to cut into tiles.")
                         : exportText("The images have no size to cut into tiles: their files could not be read (too "
                                      "large or damaged): %1")
                               .arg(listedNames(unreadable)));
        }
        return;
    }
    // The tiles' folder, as far as the pattern names it without placeholders: a file in its
    // way or a folder without write permission is told with the system's reason.
    const QString fixedPart = pattern.left(pattern.indexOf(QLatin1Char('%')));
    const QString tilesFolder = fixedPart.left(fixedPart.lastIndexOf(QLatin1Char('/')));
    if (generateFiles) {
        QString reason;
        // file-gate: inside the output's folder, which the export resolved and checked (WzXmlCommon::makeOutputFolder);
        // each name passed WzFileGate::checkOutputName
        if (!makeWritableFolder(tilesFolder, &reason, journal)) {
            addError(exportText("The tiles cannot be written: %1").arg(reason));
            return;
        }
    }
    // What every image's tiles are cut with; the pattern as the output names it, wherever its
    // folder lies.
    WzTileSettings tiles;
    tiles.tilePattern = QDir(outputRoot()).relativeFilePath(pattern);
    tiles.levels = levels;
    tiles.tileSize = levelTileSize();
    tiles.quality = outputConfig->quality();
    tiles.overlap = outputConfig->levelTileOverlap() ? 1 : 0;
    tiles.convertToSrgb = QSettings().value(QStringLiteral("output/convertsrgb"), true).toBool();
    TilePlan plan = planTiles(tiles, progress, generateFiles);
    if (generateFiles && !m_canceled)
        cutTiles(plan, progress);
    if (progress)
        progress->finish();
}

WzXmlVrObject::TilePlan WzXmlVrObject::planTiles(const WzTileSettings &tiles, const WzProgressSPtr &progress,
                                                 bool generateFiles)
{
    TilePlan plan;
    const WzObjectProjectSPtr project = projectRef();
    // The cell the page's preview shows (WzObjectProject::previewImage).
    const RtvConfigObjectControl *control = project->config() ? project->config()->control() : nullptr;
    const WzObjectImageSPtr previewed =
        control ? project->image(control->startColumn(), control->startRow(), control->startState(), 0)
                : WzObjectImageSPtr();
    // Positions the player fills with an earlier image need no file of their own.
    QSet<int> standIns;
    if (outputConfig->repeatLastImage()) {
        for (const auto &[index, replacement] : missingImages(true)) {
            if (replacement >= 0)
                standIns.insert(index);
        }
    }
    for (const WzObjectImageSPtr &image : project->imageList()) {
        if (progress) {
            if (progress->isCanceled()) {
                m_canceled = true;
                return plan;
            }
            progress->increment();
        }
        const int imageIndex = project->imageIndex(image);
        const QString fileName = image->isEmpty() ? QString() : image->absoluteFileName();
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
            if (!standIns.contains(imageIndex))
                noteMissingImage(image, image->column(), image->row(), image->state());
            continue;
        }
        auto job = std::make_unique<TileJob>();
        job->image = image;
        job->imageIndex = imageIndex;
        job->keepPixels = image == previewed;
        ImageTiling &tiling = job->tiling;
        // Read on the exporting thread, which owns the project: the worker uses only this copy.
        tiling.inputs = {image->processingSettings(), tiles};
        tiling.outputFolder = outputRoot();
        tiling.journal = journal;
        tiling.fileList = &m_fileList;
        tiling.fileListCategory = QStringLiteral("tiles_t%c");
        tiling.embeddedLevels = outputConfig->levelNumEmbeded();
        tiling.listTileFiles(imageIndex);
        if (!generateFiles)
            continue;
        job->tileFiles = tiling.tileFileNames(imageIndex);
        job->written = written;
        // A photograph whose digest is known without reading it, and whose tiles are all still
        // as they were written from these inputs, needs no worker.
        tiling.inputs.cell.photographDigest =
            WzContentDigests::known(WzContentDigests::fingerprint(tiling.inputs.cell.absoluteFileName));
        job->key = tiling.inputs.key();
        job->photographFingerprint = WzContentDigests::fingerprint(tiling.inputs.cell.absoluteFileName);
        if (job->tilesHeld()) {
            noteTilesMadeFrom(*job);
            ++plan.imagesDone;
            continue;
        }
        plan.tiles += job->tileFiles.size();
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

void WzXmlVrObject::noteTilesMadeFrom(const TileJob &job)
{
    for (const QString &tile : job.tileFiles)
        m_madeFrom.insert(tile, job.key);
    if (!job.photographFingerprint.isEmpty())
        m_sourcesRead.insert(job.photographFingerprint, job.tiling.inputs.cell.photographDigest);
}

void WzXmlVrObject::cutTiles(TilePlan &plan, const WzProgressSPtr &progress)
{
    const WzObjectProjectSPtr project = projectRef();
    const WzProgressSPtr detail = progress ? progress->subProgress() : WzProgressSPtr();
    std::atomic<qint64> tilesWritten{0};
    std::atomic<qint64> tilesKept{0};
    const TileProgress shown{progress, detail, plan, tilesWritten, tilesKept};
    shown.start();
    // Images are tiled several at a time; their outcomes are taken in the order of the images,
    // so that errors are reported in that order. A few more are started ahead than are being
    // worked on, so that a worker that is done finds the next one waiting; a waiting job holds
    // no pixels. Their pixel memory goes round.
    const WzImageMemoryReuse memoryReuse;
    // One writer for every image's tiles: each folder they go into is looked at once in the run.
    WzOutputFolder tileWriter(outputRoot(), journal);
    // With a record to keep, the tiles' digests are taken here, on the workers, as they are written.
    tileWriter.setDigesting(written != nullptr);
    TileWorkers workers(tileWorkerCount(project->readImageSize(false), project->readImageSize(true)));
    std::deque<std::unique_ptr<TileJob>> running;
    const auto anyCanceled = [&] { return progress && progress->isCanceled(); };
    for (;;) {
        while (!m_canceled && !plan.jobs.empty() && int(running.size()) < 2 * workers.count()) {
            std::unique_ptr<TileJob> job = std::move(plan.jobs.front());
            plan.jobs.pop_front();
            job->tiling.syncWhenDone = false;
            job->tiling.writer = &tileWriter;
            job->tiling.tilesWritten = &tilesWritten;
            job->tilesKept = &tilesKept;
            workers.start(*job);
            running.push_back(std::move(job));
        }
        if (running.empty() || m_canceled)
            break;
        TileJob &current = *running.front();
        waitProcessingEvents(current.done, [&] {
            shown.update();
            if (anyCanceled())
                workers.cancel();
        });
        if (anyCanceled() || current.outcome == TileJob::Outcome::Canceled) {
            m_canceled = true;
            break;
        }
        if (!takeTileOutcome(current))
            break;
        ++plan.imagesDone;
        shown.update();
        running.pop_front();
    }
    // Workers still running after a cancel or a failure end before the images they read go
    // away; the window stays alive meanwhile, showing the cancel under way.
    workers.cancel();
    for (const std::unique_ptr<TileJob> &job : running)
        waitProcessingEvents(job->done, [] {});
    workers.stop();
    // Every tile went through a temporary file renamed when complete; one flush for all of them
    // makes the tiles durable before the output counts as written.
    QString reason;
    if (!m_canceled && !WzSaveFile::syncFileSystems(tileWriter.foldersWritten(), &reason))
        addError(QCoreApplication::translate("Tiling", "The tiles could not be written to disk: %1").arg(reason));
    m_tilesWritten = tileWriter.writtenFiles();
    shown.finish();
}

bool WzXmlVrObject::takeTileOutcome(TileJob &job)
{
    if (job.fileTime.isValid())
        job.image->setFileTime(job.fileTime);
    switch (job.outcome) {
    case TileJob::Outcome::Unreadable:
        noteUnreadableImage(WzImageFileCheck::unreadableReason(job.fileName(), job.readError));
        return true;
    case TileJob::Outcome::Tiled:
        ++m_tiledImages;
        if (!job.damage.isEmpty())
            noteDamagedImage(job.damage);
        noteTilesMadeFrom(job);
        return true;
    case TileJob::Outcome::Kept:
        noteTilesMadeFrom(job);
        return true;
    case TileJob::Outcome::Failed:
        // The next image would fail the same way: the first failure is the one told.
        addError(
            exportText("The tiles of '%1' could not be written: %2").arg(job.fileName(), job.tiling.errorString()));
        return false;
    case TileJob::Outcome::Canceled:
        break;
    }
    return true;
}
