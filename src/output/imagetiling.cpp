#include "output/imagetiling.h"

#include "base/wzoutputfilelist.h"
#include "base/wzoutputfolder.h"
#include "base/wzsavefile.h"
#include "base/wztextutils.h"
#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzimageutilsencoding.h"
#include "image/wzcolormanagement.h"
#include "image/wzimagethread.h"
#include "image/wztiledimage.h"
#include "output/wzoutputlog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

QString tilingText(const char *text)
{
    return QCoreApplication::translate("Tiling", text);
}

// Pixels taken from outside an image: nothing to fill.
constexpr WzRgbaF kNoFill{0.0f, 0.0f, 0.0f, -1.0f};

// The profile with a fixed creation date instead of the time it was made: a tile cut again
// from the same inputs is the same file, which is what lets kept tiles stand for new ones. A
// profile that carries its own digest (its ID) is left as it is: the date is part of it.
QByteArray withFixedDate(QByteArray profile)
{
    constexpr qsizetype dateAt = 24, dateBytes = 12, idAt = 84, idBytes = 16;
    if (profile.size() < 128 || profile.mid(idAt, idBytes) != QByteArray(idBytes, '\0'))
        return profile;
    // 2000-01-01 00:00:00, six big-endian 16-bit fields.
    static const char fixedDate[dateBytes] = {0x07, char(0xd0), 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    profile.replace(dateAt, dateBytes, fixedDate, dateBytes);
    return profile;
}

} // namespace

// What the pool threads share while the tiles of one level are written: the level image
// (read only), the names, and the flag that stops the tiles that have not started yet.
struct ImageTiling::LevelRun
{
    WzOutputFolder *writer = nullptr;
    WzImageSPtr level;
    Placeholders names;
    bool converting = false;
    std::atomic<bool> canceled{false};
};

ImageTiling::ImageTiling() = default;

ImageTiling::~ImageTiling()
{
    releaseColorTransform();
}

QString ImageTiling::errorString() const
{
    QMutexLocker locker(&m_errorMutex);
    return m_error;
}

QStringList ImageTiling::tileFolders() const
{
    return m_tileFolders;
}

void ImageTiling::setError(const QString &message)
{
    QMutexLocker locker(&m_errorMutex);
    // The first failure is the one worth reporting; later ones follow from it.
    if (m_error.isEmpty())
        m_error = message;
}

QSize ImageTiling::gridSize(const QSize &level) const
{
    const int tileSize = inputs.tiles.tileSize;
    if (tileSize <= 0 || level.isEmpty())
        return {0, 0};
    return {(level.width() + tileSize - 1) / tileSize, (level.height() + tileSize - 1) / tileSize};
}

QSize ImageTiling::tilePixelSize(const QSize &level, int x, int y) const
{
    const int tileSize = inputs.tiles.tileSize;
    const int overlap = inputs.tiles.overlap;
    return {std::min(tileSize, level.width() - tileSize * x) + 2 * overlap,
            std::min(tileSize, level.height() - tileSize * y) + 2 * overlap};
}

ImageTiling::Placeholders ImageTiling::placeholders(int imageIndex, int levelIndex) const
{
    // One set of names for writing, listing and checking, so that the files listed are the
    // files written whatever letters the pattern uses.
    Placeholders names;
    names.insert(QLatin1Char('c'), imageIndex);
    names.insert(QLatin1Char('s'), QStringLiteral("f"));
    names.insert(QLatin1Char('r'), levelIndex);
    names.insert(QLatin1Char('l'), int(inputs.tiles.levels.size()) - 1 - levelIndex);
    return names;
}

QString ImageTiling::tileFileName(int imageIndex, int levelIndex, int x, int y) const
{
    return expandedTileName(placeholders(imageIndex, levelIndex), QPoint(x, y));
}

QString ImageTiling::expandedTileName(Placeholders names, QPoint position) const
{
    names.insert(QLatin1Char('x'), position.x());
    names.insert(QLatin1Char('y'), position.y());
    QString name = inputs.tiles.tilePattern;
    expandNamePattern(names, name);
    return outputFolder.isEmpty() ? name : QDir::cleanPath(QDir(outputFolder).filePath(name));
}

bool ImageTiling::settingsUsable()
{
    const int tileSize = inputs.tiles.tileSize;
    const int overlap = inputs.tiles.overlap;
    const QList<QSize> &levels = inputs.tiles.levels;
    if (tileSize <= 0) {
        setError(tilingText("The tile size must be larger than 0, not %1.").arg(tileSize));
        return false;
    }
    if (levels.isEmpty() || std::any_of(levels.cbegin(), levels.cend(), [](QSize s) { return s.isEmpty(); })) {
        setError(tilingText("The image has no resolution levels to write."));
        return false;
    }
    if (overlap < 0 || overlap > 1) {
        setError(tilingText("The tile border must be 0 or 1 pixel, not %1.").arg(overlap));
        return false;
    }
    return true;
}

bool ImageTiling::listTileFiles(int imageIndex)
{
    if (!settingsUsable())
        return false;
    if (!fileList)
        return true;
    for (int i = 0; i < inputs.tiles.levels.size(); ++i) {
        QString category = fileListCategory;
        expandNamePattern(placeholders(imageIndex, i), category);
        const QSize grid = gridSize(inputs.tiles.levels.at(i));
        for (int y = 0; y < grid.height(); ++y) {
            for (int x = 0; x < grid.width(); ++x)
                fileList->addFile(tileFileName(imageIndex, i, x, y), category);
        }
    }
    return true;
}

QStringList ImageTiling::tileFileNames(int imageIndex) const
{
    QStringList names;
    for (int i = 0; i < inputs.tiles.levels.size(); ++i) {
        const QSize grid = gridSize(inputs.tiles.levels.at(i));
        for (int y = 0; y < grid.height(); ++y) {
            for (int x = 0; x < grid.width(); ++x)
                names << tileFileName(imageIndex, i, x, y);
        }
    }
    return names;
}

bool ImageTiling::tileImage(const WzImageSPtr &image, const WzProgressSPtr &levelProgress,
                            const WzProgressSPtr &tileProgress, int imageIndex)
{
    // The calling thread processes events while tiles are written: a second call from one of
    // those events must not start over the fields the running one uses.
    if (m_running)
        return false;
    m_running = true;
    struct Done
    {
        bool &running;
        ~Done() { running = false; }
    } done{m_running};
    {
        QMutexLocker locker(&m_errorMutex);
        m_error.clear();
    }
    if (!settingsUsable())
        return false;
    if (!image || image->width() <= 0 || image->height() <= 0) {
        setError(tilingText("The image has no pixels to write as tiles."));
        return false;
    }

    m_tileFolders.clear();
    std::unique_ptr<WzOutputFolder> ownWriter;
    if (!writer)
        ownWriter = std::make_unique<WzOutputFolder>(outputFolder, journal);
    WzOutputFolder &folder = writer ? *writer : *ownWriter;
    WzImageSPtr current = image;
    const QList<QSize> &levels = inputs.tiles.levels;
    for (int i = 0; i < levels.size(); ++i) {
        if (levelProgress) {
            levelProgress->increment();
            if (levelProgress->isCanceled())
                return false;
        }
        const QSize level = levels.at(i);
        // Each level is scaled from the one before it, not from the full image.
        if (current->size() != level) {
            // Levels of an image held in memory are held in memory too: scaled into a plain image
            // they need no copy from the scaler's work image, and each is at most a quarter of
            // the one before. An image kept in swappable tiles keeps its levels that way.
            WzImageSPtr scaled(current->inherits("WzTiledImage") ? new WzTiledImage : new WzImage);
            if (!scaled->scaled(current, tileProgress, level.width(), level.height(), inputs.cell.resampleFilter)) {
                if (!(tileProgress && tileProgress->isCanceled()))
                    setError(tilingText("The image could not be scaled to %1 x %2 pixels.")
                                 .arg(level.width())
                                 .arg(level.height()));
                return false;
            }
            current = scaled;
        }
        const bool written = tileLevel(folder, current, placeholders(imageIndex, i), tileProgress, i);
        m_tileFolders = folder.foldersWritten();
        if (!written)
            return false;
    }
    // Every tile went through a temporary file renamed when complete, so no name ever shows a
    // part of a tile; one flush for all of them makes the image's tiles durable before it
    // counts as written, instead of a wait for the disk after every tile.
    QString reason;
    if (syncWhenDone && !WzSaveFile::syncFileSystems(tileFolders(), &reason)) {
        setError(tilingText("The tiles could not be written to disk: %1").arg(reason));
        return false;
    }
    return true;
}

bool ImageTiling::tileLevel(WzOutputFolder &writer, const WzImageSPtr &image, const Placeholders &names,
                            const WzProgressSPtr &tileProgress, int levelIndex)
{
    LevelRun run;
    run.writer = &writer;
    run.level = image;
    run.names = names;
    if (inputs.tiles.convertToSrgb && !image->iccProfile().isEmpty()
        && !image->profileDescription().startsWith(QLatin1String("sRGB")))
        run.converting = createColorTransform(image, {});

    const QSize grid = gridSize(image->size());
    if (tileProgress) {
        tileProgress->start();
        tileProgress->setLabel(tilingText("Saving Level %1").arg(levelIndex));
        tileProgress->setMaximum(grid.width() * grid.height());
    }
    QList<QPoint> positions;
    positions.reserve(grid.width() * grid.height());
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x)
            positions << QPoint(x, y);
    }
    runConcurrentMap(
        positions, [this, &run](QPoint position) { writeTile(run, position); }, tileProgress, run.canceled, -1,
        imageThreadPool());
    if (tileProgress)
        tileProgress->finish();
    return !run.canceled.load() && errorString().isEmpty();
}

void ImageTiling::writeTile(LevelRun &run, QPoint position)
{
    if (run.canceled.load(std::memory_order_relaxed))
        return;
    const auto fail = [&](const QString &message) {
        setError(message);
        // One lost tile makes the output unusable: the tiles not started yet are not written.
        run.canceled.store(true);
    };

    WzImage &level = *run.level;
    const int levelWidth = level.width();
    const int levelHeight = level.height();
    const QSize size = tilePixelSize(level.size(), position.x(), position.y());
    const int tileSize = inputs.tiles.tileSize;
    const int overlap = inputs.tiles.overlap;
    WzImageSPtr buffer;
    if (tileSize >= 2000 && !run.converting)
        buffer = WzImageSPtr(new WzTiledImage);
    else
        buffer = WzImageSPtr(new WzImage);
    if (!buffer->create(size.width(), size.height(), level.depth(), kNoFill)) {
        fail(tilingText("No memory for a tile of %1 x %2 pixels.").arg(size.width()).arg(size.height()));
        return;
    }

    // The level's pixels that fall into the tile, then its border from the level's edges.
    const int sourceX = tileSize * position.x() - overlap;
    const int sourceY = tileSize * position.y() - overlap;
    const int copyX = std::max(sourceX, 0);
    const int copyY = std::max(sourceY, 0);
    const int targetX = copyX - sourceX;
    const int targetY = copyY - sourceY;
    const int copyWidth = std::min(sourceX + size.width(), levelWidth) - copyX;
    const int copyHeight = std::min(sourceY + size.height(), levelHeight) - copyY;
    buffer->copyRows(run.level, copyX, copyY, copyWidth, copyHeight, targetX, targetY);
    for (int x = 0; x < targetX; ++x)
        buffer->copyRows(run.level, 0, copyY, 1, copyHeight, x, targetY);
    for (int x = targetX + copyWidth; x < size.width(); ++x)
        buffer->copyRows(run.level, levelWidth - 1, copyY, 1, copyHeight, x, targetY);
    for (int y = 0; y < targetY; ++y)
        buffer->copyRows(buffer, 0, targetY, size.width(), 1, 0, y);
    for (int y = targetY + copyHeight; y < size.height(); ++y)
        buffer->copyRows(buffer, 0, targetY + copyHeight - 1, size.width(), 1, 0, y);

    if (run.converting) {
        // Without a tiled buffer the pixels are one contiguous block.
        void *transform = acquireTransform();
        if (transform) {
            uchar *pixels = buffer->pixel(0, 0, true);
            cmsDoTransform(transform, pixels, pixels, cmsUInt32Number(size.width()) * cmsUInt32Number(size.height()));
            returnTransform(transform);
            buffer->setIccProfile(m_srgbProfile);
        }
    }

    const QString fileName = expandedTileName(run.names, position);
    buffer->setOption("quality", inputs.tiles.quality);
    buffer->setOption("nometadata", 1);
    buffer->properties().insert(QStringLiteral("q"), QString::number(inputs.tiles.quality));
    // Encoded in memory and written in one go: the file is made, written and renamed into place
    // beneath the output's folder without a look-up of its path.
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    // The writer tells its reason through the progress.
    const WzProgressSPtr encoding(new WzProgress);
    if (!encodeImageFile(*buffer, device, fileName, encoding)) {
        fail(tilingText("The tile \"%1\" could not be written: %2").arg(fileName, encoding->lastError()));
        return;
    }
    QString reason;
    WzOutputFolder::Refusal refusal = WzOutputFolder::Refusal::None;
    if (run.writer->write(fileName, bytes, &reason, &refusal)) {
        if (tilesWritten)
            tilesWritten->fetch_add(1, std::memory_order_relaxed);
        return;
    }
    switch (refusal) {
    case WzOutputFolder::Refusal::Outside:
        fail(tilingText("The tile \"%1\" lies outside the output folder and was not written.").arg(fileName));
        break;
    case WzOutputFolder::Refusal::Link:
        fail(tilingText("The tile \"%1\" was not written: a link stands in its place.").arg(fileName));
        break;
    case WzOutputFolder::Refusal::ReadOnly:
        fail(tilingText("The tile \"%1\" could not be written: the file is read-only.").arg(fileName));
        break;
    case WzOutputFolder::Refusal::None:
    case WzOutputFolder::Refusal::Failed:
        fail(tilingText("The tile \"%1\" could not be written: %2").arg(fileName, reason));
        break;
    }
}

bool ImageTiling::createColorTransform(const WzImageSPtr &image, const QByteArray &targetProfile)
{
    releaseColorTransform();
    if (!image || (image->iccProfile().isEmpty() && targetProfile.isEmpty()))
        return false;
    m_inputProfile = openIccProfile(image->iccProfile());
    if (!m_inputProfile) {
        qCDebug(lcOutput) << "error in input color profile " << image->profileDescription();
        return false;
    }
    m_outputProfile = openIccProfile(targetProfile);
    if (!m_outputProfile) {
        cmsCloseProfile(m_inputProfile);
        m_inputProfile = nullptr;
        qCDebug(lcOutput) << "error in output color profile";
        return false;
    }
    m_pixelFormat = iccPixelFormat(image->depth());
    void *transform =
        cmsCreateTransform(m_inputProfile, m_pixelFormat, m_outputProfile, m_pixelFormat, INTENT_PERCEPTUAL, 0);
    if (!transform)
        qCDebug(lcOutput) << "Error: failed to create Transform from cmsCreateTransform";
    m_srgbProfile = withFixedDate(savedIccProfile(m_outputProfile));
    if (!transform)
        return false;
    m_spareTransforms.push_back(transform);
    return true;
}

void *ImageTiling::acquireTransform()
{
    QMutexLocker locker(&m_transformMutex);
    if (!m_spareTransforms.empty()) {
        void *transform = m_spareTransforms.back();
        m_spareTransforms.pop_back();
        return transform;
    }
    // All in use by other threads: this thread gets its own, made from the same profiles. The
    // profiles are only read here, under the lock.
    void *transform =
        cmsCreateTransform(m_inputProfile, m_pixelFormat, m_outputProfile, m_pixelFormat, INTENT_PERCEPTUAL, 0);
    return transform;
}

void ImageTiling::returnTransform(void *transform)
{
    QMutexLocker locker(&m_transformMutex);
    m_spareTransforms.push_back(transform);
}

void ImageTiling::releaseColorTransform()
{
    QMutexLocker locker(&m_transformMutex);
    for (void *transform : m_spareTransforms)
        cmsDeleteTransform(transform);
    m_spareTransforms.clear();
    if (m_inputProfile)
        cmsCloseProfile(m_inputProfile);
    if (m_outputProfile)
        cmsCloseProfile(m_outputProfile);
    m_inputProfile = nullptr;
    m_outputProfile = nullptr;
}
