// The image step of the player output: resolution levels and tiles.

#include "config/rtvconfigobject.h"
#include "image/formats/wzconcurrentmap.h"
#include "image/wzexception.h"
#include "image/wzimagememoryreuse.h"
#include "image/wzsystemutils.h"
#include "output/imagetiling.h"
#include "output/wzxmlvrobject.h"
#include "project/wzprocessingsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <new>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

// One image whose tiles are to be written.
struct TileJob
{
    WzObjectImageSPtr image;
    int imageIndex = 0;
    QString fileName;
    ImageTiling tiling;
};

// The progress a decode running ahead reports to: nobody shows it, and only its cancel is
// shared with the exporting thread.
class DecodeProgress : public WzProgress
{
public:
    bool isCanceled() const override { return m_cancel.load(std::memory_order_relaxed); }
    void setCanceled(bool canceled) override { m_cancel.store(canceled, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
};

struct DecodedImage
{
    WzImageSPtr pixels;
    QDateTime fileTime;
};

// Loads and processes one image at a time on a thread of its own, while the exporting thread
// tiles the one before. Not on the image engine's pool: the processing steps wait there for
// jobs of their own, which a pool whose threads are all taken would never start.
class ImageDecoder
{
public:
    ImageDecoder() { m_thread.setMaxThreadCount(1); }
    ~ImageDecoder() { cancel(); }
    ImageDecoder(const ImageDecoder &) = delete;
    ImageDecoder &operator=(const ImageDecoder &) = delete;

    void start(const TileJob &job)
    {
        // The settings are read here, on the thread that owns the project.
        const WzProcessingSettings settings = job.image->processingSettings();
        m_progress = QSharedPointer<DecodeProgress>::create();
        m_future = QtConcurrent::run(&m_thread, [settings, progress = WzProgressSPtr(m_progress)] {
            DecodedImage result;
            try {
                const WzImageSPtr loaded = WzProcessingChain::loadImage(settings, progress, &result.fileTime);
                if (loaded)
                    result.pixels = WzProcessingChain::process(settings, loaded, QRect(), QPointF(1.0, 1.0),
                                                               QPointF(0.0, 0.0));
            } catch (const WzException &) {
                result.pixels.reset();
            } catch (const std::bad_alloc &) {
                result.pixels.reset();
            }
            return result;
        });
    }

    // The pixels of the job started last; null when they could not be read or canceled() said so
    // while waiting.
    template <typename Canceled>
    WzImageSPtr wait(const TileJob &job, Canceled canceled)
    {
        if (!m_future.isValid())
            return {};
        waitProcessingEvents(m_future, [&] {
            if (canceled())
                m_progress->setCanceled(true);
        });
        const DecodedImage result = m_future.result();
        m_future = {};
        if (result.fileTime.isValid())
            job.image->setFileTime(result.fileTime);
        if (!result.pixels || result.pixels->width() <= 0 || result.pixels->height() <= 0)
            return {};
        return result.pixels;
    }

    // Stops a decode still running and waits for its end.
    void cancel()
    {
        if (!m_future.isValid())
            return;
        m_progress->setCanceled(true);
        m_future.waitForFinished();
        m_future = {};
    }

private:
    QThreadPool m_thread;
    QSharedPointer<DecodeProgress> m_progress;
    QFuture<DecodedImage> m_future;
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
        progress->setLabel(tr("Adding Images"));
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
        progress->setLabel(tr("Tile Images"));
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
        if (levels.isEmpty())
            addError(tr("The images have no size to cut into tiles."));
        return;
    }
    // The tiles' folder, as far as the pattern names it without placeholders: a file in its
    // way or a folder without write permission is told with the system's reason.
    if (generateFiles) {
        const QString fixedPart = pattern.left(pattern.indexOf(QLatin1Char('%')));
        QString reason;
        if (!makeWritableFolder(fixedPart.left(fixedPart.lastIndexOf(QLatin1Char('/'))), &reason)) {
            addError(tr("The tiles cannot be written: %1").arg(reason));
            return;
        }
    }
    const QDateTime stamp = project->config()->imageProcessing()->lastModified();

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
            tiling.fileList = &m_fileList;
            tiling.fileListCategory = QStringLiteral("tiles_t%c");
            tiling.embeddedLevels = outputConfig->levelNumEmbeded();
            tiling.tileSize = levelTileSize();
            tiling.quality = outputConfig->quality();
            tiling.overlap = outputConfig->levelTileOverlap() ? 1 : 0;
            tiling.listTileFiles(imageIndex);
            if (!generateFiles)
                continue;
            const QDateTime referenceTime = std::max(source.lastModified(), stamp);
            if (tiling.tilesUpToDate(referenceTime, imageIndex))
                continue;
            return job;
        }
        return {};
    };

    // The next image is decoded while the current one is cut into tiles; never more than one
    // ahead, so that at most two images are held at a time. Their pixel memory goes round.
    WzImageMemoryReuse memoryReuse;
    ImageDecoder decoder;
    std::unique_ptr<TileJob> current = nextImageToTile();
    if (current)
        decoder.start(*current);
    while (current) {
        std::unique_ptr<TileJob> following = m_canceled ? nullptr : nextImageToTile();
        const WzImageSPtr pixels = decoder.wait(*current, anyCanceled);
        if (anyCanceled()) {
            m_canceled = true;
            break;
        }
        if (following)
            decoder.start(*following);
        if (!pixels) {
            addError(tr("The image '%1' could not be read").arg(current->fileName));
        } else if (current->tiling.tileImage(pixels, levelProgress, tileProgress, current->imageIndex)) {
            ++m_tiledImages;
        } else if (anyCanceled()) {
            m_canceled = true;
            break;
        } else {
            // The next image would fail the same way: the first failure is the one told.
            addError(tr("The tiles of '%1' could not be written: %2")
                         .arg(current->fileName, current->tiling.errorString()));
            break;
        }
        current = std::move(following);
    }
    // A decode still running after a cancel ends before the images it reads go away.
    decoder.cancel();
    if (progress)
        progress->finish();
    if (levelProgress)
        levelProgress->finish();
}
