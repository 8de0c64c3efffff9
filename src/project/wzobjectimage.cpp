#include "project/wzobjectimage.h"

#include "base/wzheldfile.h"
#include "image/wztilecache.h"
#include "project/wzobjectproject.h"
#include "project/wzprocessedpixels.h"
#include "project/wzprojectlog.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

// Photographs decoded for thumbnails at the same time stay within half the image memory budget,
// as an export's tiling does: a thumbnail reserves what its photograph takes decoded before it
// reads it, and waits while others hold the room; one larger than the room waits to have it alone.
class ThumbnailRoom
{
public:
    explicit ThumbnailRoom(qint64 bytes)
    {
        const qint64 room = qint64(WzTileCache::instance().memoryHint()) << 19;
        std::unique_lock lock(mutex());
        changed().wait(lock, [&] { return taken() == 0 || taken() + bytes <= room; });
        m_bytes = bytes;
        taken() += bytes;
    }
    ThumbnailRoom(const ThumbnailRoom &) = delete;
    ThumbnailRoom &operator=(const ThumbnailRoom &) = delete;
    ~ThumbnailRoom()
    {
        {
            const std::lock_guard lock(mutex());
            taken() -= m_bytes;
        }
        changed().notify_all();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::condition_variable &changed()
    {
        static std::condition_variable instance;
        return instance;
    }
    static qint64 &taken()
    {
        static qint64 bytes = 0;
        return bytes;
    }

    qint64 m_bytes = 0;
};

// What the photograph takes decoded whole, by its header; 0 when the header cannot be read.
qint64 decodedBytes(const QString &fileName)
{
    WzImageMeta header;
    // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
    // there (named when outside the project's folder)
    if (!header.loadMetadata(fileName))
        return 0;
    return qint64(header.width()) * header.height() * 4 * std::max(header.depth(), 1);
}

} // namespace

WzObjectImage::WzObjectImage(WzObjectProject *project)
    : m_project(project)
{
}

WzObjectImage::~WzObjectImage()
{
    qCDebug(lcProject) << "bye bye Image" << m_fileName;
}

int WzObjectImage::column() const
{
    const WzObjectProject *owner = project();
    if (!owner)
        return -1;
    const int index = owner->imageIndexOf(this);
    return index < 0 ? -1 : index % owner->columns();
}

int WzObjectImage::row() const
{
    const WzObjectProject *owner = project();
    if (!owner)
        return -1;
    const int index = owner->imageIndexOf(this);
    return index < 0 ? -1 : (index / owner->columns()) % owner->rows();
}

int WzObjectImage::state() const
{
    const WzObjectProject *owner = project();
    if (!owner)
        return -1;
    const int index = owner->imageIndexOf(this);
    return index < 0 ? -1 : (index / (owner->columns() * owner->rows())) % owner->states();
}

WzObjectProject *WzObjectImage::project() const
{
    std::lock_guard lock(m_dataLock);
    return m_project.data();
}

void WzObjectImage::setProject(WzObjectProject *project)
{
    std::lock_guard lock(m_dataLock);
    m_project = project;
}

QString WzObjectImage::fileName() const
{
    return guarded(m_fileName);
}

void WzObjectImage::setFileName(const QString &fileName)
{
    setGuarded(m_fileName, fileName);
}

QString WzObjectImage::absoluteFileName() const
{
    const WzObjectProject *owner = project();
    return owner ? owner->expandFilename(fileName(), true) : QString();
}

QImage WzObjectImage::thumbnail() const
{
    return guarded(m_thumbnail);
}

void WzObjectImage::setThumbnail(const QImage &thumbnail)
{
    setGuarded(m_thumbnail, thumbnail);
}

QSize WzObjectImage::size() const
{
    return guarded(m_size);
}

void WzObjectImage::setSize(const QSize &size)
{
    setGuarded(m_size, size);
}

QDateTime WzObjectImage::fileTime() const
{
    return guarded(m_fileTime);
}

void WzObjectImage::setFileTime(const QDateTime &time)
{
    setGuarded(m_fileTime, time);
}

QDateTime WzObjectImage::thumbnailTime() const
{
    return guarded(m_thumbnailTime);
}

void WzObjectImage::setThumbnailTime(const QDateTime &time)
{
    std::lock_guard lock(m_dataLock);
    // Never move the time back: a job that started from older settings must stay stale.
    if (!m_thumbnailTime.isValid() || m_thumbnailTime < time)
        m_thumbnailTime = time;
    m_thumbnailStale = false;
}

void WzObjectImage::markThumbnailStale()
{
    std::lock_guard lock(m_dataLock);
    m_thumbnail = QImage();
    m_thumbnailStale = true;
}

bool WzObjectImage::isThumbnailStale() const
{
    return guarded(m_thumbnailStale);
}

QString WzObjectImage::loadWarning() const
{
    return guarded(m_loadWarning);
}

void WzObjectImage::setLoadWarning(const QString &warning)
{
    setGuarded(m_loadWarning, warning);
}

QString WzObjectImage::loadError() const
{
    return guarded(m_loadError);
}

void WzObjectImage::setLoadError(const QString &error)
{
    setGuarded(m_loadError, error);
}

QByteArray WzObjectImage::jpegCache() const
{
    return guarded(m_jpegCache);
}

QByteArray WzObjectImage::pngCache() const
{
    return guarded(m_pngCache);
}

bool WzObjectImage::hasCache(bool jpeg, const QByteArray &key) const
{
    std::lock_guard lock(m_dataLock);
    return !key.isEmpty() && m_cacheKey == key && !(jpeg ? m_jpegCache : m_pngCache).isEmpty();
}

void WzObjectImage::setCache(bool jpeg, const QByteArray &bytes, const QByteArray &key)
{
    std::lock_guard lock(m_dataLock);
    (jpeg ? m_jpegCache : m_pngCache) = bytes;
    (jpeg ? m_pngCache : m_jpegCache).clear();
    m_cacheKey = key;
}

WzProcessingSettings WzObjectImage::processingSettings() const
{
    WzProcessingSettings settings = WzProcessingSettings::of(project(), column(), row(), state());
    settings.absoluteFileName = absoluteFileName();
    return settings;
}

WzImageSPtr WzObjectImage::loadImage(const WzProgressSPtr &progress)
{
    QDateTime time;
    const WzImageSPtr image = WzProcessingChain::loadImage(processingSettings(), progress, &time);
    if (image)
        setFileTime(time);
    return image;
}

namespace {

// The picture tiled over empty cells; drawn here when the resource is not there.
QImage placeholderPicture()
{
    static QImage picture = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(224, 224, 224));
        return image;
    }();
    if (picture.width() == 16) {
        QImage loaded(QStringLiteral(":/images/noimage.jpg"));
        if (!loaded.isNull())
            picture = loaded;
    }
    return picture;
}

} // namespace

WzImageSPtr WzObjectImage::placeholderImage(const WzProgressSPtr &)
{
    WzObjectProject *owner = project();
    QSize size = owner ? owner->imageSize(true) : QSize();
    if (!size.isValid() || size.isEmpty())
        size = QSize(512, 512);
    const WzImageSPtr picture(new WzImage(512, 512, 1, WzRgbaF{1.0f, 1.0f, 1.0f, 1.0f}));
    picture->setQImage(placeholderPicture(), 1);
    const WzImageSPtr result(new WzImage(size.width(), size.height(), 1, WzRgbaF{1.0f, 1.0f, 1.0f, 1.0f}));
    const int pw = picture->width(), ph = picture->height();
    if (pw <= 0 || ph <= 0)
        return result;
    for (int x = 0; x < size.width(); x += pw) {
        for (int y = 0; y < size.height(); y += ph) {
            const WzImageSPtr part =
                picture->copy(0, 0, qMin(pw, size.width() - x), qMin(ph, size.height() - y), WzRgbaF{});
            result->paste(x, y, part, false, false);
        }
    }
    return result;
}

WzImageSPtr WzObjectImage::processedImage(const WzProgressSPtr &progress)
{
    WzProcessingSettings settings = processingSettings();
    // Held while it is read: its digest and its decode come from the same bytes, and the pixels
    // an export running now cut this cell's tiles from are taken when made from the very same inputs.
    const WzHeldFile photograph(settings.absoluteFileName);
    if (!photograph.isOpen())
        return WzImageSPtr();
    settings.photographDigest = photograph.digest();
    if (const WzImageSPtr kept = WzProcessedPixels::find(settings.pixelKey()))
        return kept;
    const WzImageSPtr image = WzProcessingChain::loadImage(photograph, settings, progress);
    if (!image)
        return WzImageSPtr();
    // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
    // there (named when outside the project's folder)
    setFileTime(QFileInfo(settings.absoluteFileName).lastModified());
    return WzProcessingChain::process(settings, image, QRect(), QPointF(1.0, 1.0), QPointF(0.0, 0.0));
}

void WzObjectImage::updateThumbnail(const WzProgressSPtr &progress)
{
    updateThumbnail(processingSettings(), progress);
}

void WzObjectImage::updateThumbnail(const WzProcessingSettings &settings, const WzProgressSPtr &progress)
{
    QMutexLocker updating(&m_mutex);
    QPointer<WzObjectProject> owner;
    {
        std::lock_guard lock(m_dataLock);
        // The thumbnail shows the settings as they were when they were read, so it is made
        // at that time: an edit after that leaves it stale and it is made again.
        if (!m_thumbnailTime.isValid() || m_thumbnailTime < settings.takenAt)
            m_thumbnailTime = settings.takenAt;
        owner = m_project;
    }
    if (!owner)
        return;

    const int edge = settings.thumbnailEdgeLength;
    // A thumbnail needs no more than twice its size of the cropped picture, so a large JPEG is
    // decoded at 1/2 to 1/8 of its size, which is many times faster than decoding it in full.
    const auto minimumSize = [&settings, edge](const QSize &file) {
        const QSize region = settings.cropEnabled ? settings.crop.size() : file;
        const int longest = std::max(region.width(), region.height());
        if (edge < 1 || longest <= 0)
            return file;
        const double factor = 2.0 * edge / longest;
        return QSize(int(std::ceil(file.width() * factor)), int(std::ceil(file.height() * factor)));
    };
    QDateTime time;
    const ThumbnailRoom room(decodedBytes(settings.absoluteFileName));
    const WzImageSPtr image = WzProcessingChain::loadImage(settings, progress, &time, minimumSize);
    const bool loaded = image && image->width() > 0 && image->height() > 0;
    QImage thumbnail;
    QSize size;
    if (loaded) {
        // Crop and masks are placed in pixels of the full-size picture, turned as loaded.
        size = image->size();
        if (image->loadReduction() > 1) {
            size = image->fileImageSize();
            if (settings.cropEnabled && (settings.orientation / 90) % 2 != 0)
                size.transpose();
        }
        const QRect rect = settings.offsetCropRect(size);
        // On a reduced picture the crop is cut to the nearest pixels and the scaling follows
        // its exact place inside that cut.
        QRect source = rect;
        QRectF part;
        if (size != image->size()) {
            const double fx = double(image->width()) / size.width();
            const double fy = double(image->height()) / size.height();
            const int left = int(std::lround(rect.x() * fx)), top = int(std::lround(rect.y() * fy));
            const int right = int(std::lround((rect.x() + rect.width()) * fx));
            const int bottom = int(std::lround((rect.y() + rect.height()) * fy));
            source = QRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
            part = QRectF(rect.x() * fx - left, rect.y() * fy - top, rect.width() * fx, rect.height() * fy);
        }
        const WzImageSPtr cropped = image->copyRect(source);
        const int cw = rect.width(), ch = rect.height();
        int tw = 0, th = 0;
        if (edge >= 1 && cw > 0 && ch > 0) {
            if (ch < cw) {
                tw = edge;
                th = ch * tw / cw;
            } else {
                th = edge;
                tw = th * cw / ch;
            }
        }
        if (tw > 0 && th > 0) {
            const WzImageSPtr small(new WzImage);
            small->scaleImage(cropped, progress, tw, th, part);
            small->convertColorProfile(QByteArray());
            // Masks are placed with one factor per direction: th is rounded down.
            const float sx = float(tw) / float(cw);
            const float sy = float(th) / float(ch);
            qCDebug(lcProject) << rect << " s=" << sx;
            qCDebug(lcProject) << "scaled " << QRect(0, 0, tw, th) << " s=" << sx;
            const WzImageSPtr processed = WzProcessingChain::process(settings, small, QRect(0, 0, tw, th),
                                                                     QPointF(sx, sy), QPointF(rect.topLeft()));
            thumbnail = processed->toQImage();
        } else {
            thumbnail = QImage(1, 1, QImage::Format_ARGB32);
            thumbnail.fill(Qt::transparent);
        }
    }
    {
        std::lock_guard lock(m_dataLock);
        m_size = loaded ? size : QSize();
        m_thumbnail = thumbnail;
        m_loadWarning = image ? image->loadWarning() : QString();
        if (image)
            m_fileTime = time;
        // The image or its processing may have changed: the next export encodes it again.
        m_jpegCache.clear();
        m_pngCache.clear();
    }
    if (loaded)
        emit owner->imagesUpdated();
}
