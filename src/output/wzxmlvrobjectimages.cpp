// The image step of the player output: resolution levels and tiles.

#include "config/rtvconfigobject.h"
#include "output/imagetiling.h"
#include "output/wzxmlvrobject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

} // namespace

WzTileLevelSettings WzXmlVrObject::levelSettings()
{
    WzTileLevelSettings settings;
    const WzObjectProjectSPtr project = projectRef();
    if (project)
        settings.imageSize = project->imageSize(true);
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
    const QDateTime stamp = project->config()->imageProcessing()->lastModified();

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
                break;
            }
            progress->increment();
        }
        const int imageIndex = project->imageIndex(image);
        const QString fileName = image->isEmpty() ? QString() : image->absoluteFileName();
        const QFileInfo source(fileName);
        if (fileName.isEmpty() || !source.isFile()) {
            if (!standIns.contains(imageIndex)) {
                if (fileName.isEmpty())
                    addError(tr("No image file is set for column %1, row %2, state %3.")
                                 .arg(image->column()).arg(image->row()).arg(image->state()));
                else
                    addError(tr("Image file '%1' not found").arg(fileName));
            }
            continue;
        }

        ImageTiling tiling;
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
        const WzImageSPtr pixels = image->processedImage(levelProgress);
        if (!pixels) {
            if (levelProgress && levelProgress->isCanceled()) {
                m_canceled = true;
                break;
            }
            addError(tr("The image '%1' could not be read").arg(fileName));
            continue;
        }
        if (!tiling.tileImage(pixels, levelProgress, tileProgress, imageIndex)) {
            if ((levelProgress && levelProgress->isCanceled()) || (tileProgress && tileProgress->isCanceled())) {
                m_canceled = true;
                break;
            }
            addError(tr("The tiles of '%1' could not be written: %2").arg(fileName, tiling.errorString()));
            continue;
        }
        ++m_tiledImages;
    }
    if (progress)
        progress->finish();
    if (levelProgress)
        levelProgress->finish();
}
