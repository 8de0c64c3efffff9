// The file operations and metadata of WzImage. They live with the formats because they choose
// a reader/writer; the image engine itself does not depend on the formats.

#include "base/wzfilegate.h"
#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/formats/wzimageutilsencoding.h"
#include "image/formats/wzstrangerpictures.h"
#include "image/formats/wztiffifd.h"
#include "image/formats/wzxmp.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagemetadata.h"
#include "image/wztiledimage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cmath>
#include <memory>

namespace {

// A GIF, BMP or WebP picture through our own readers, within the budget of the job that reads it or
// else a photograph's, canceled with the progress.
QImage readPhotographPicture(const QByteArray &data, const WzProgressSPtr &progress)
{
    WzJobBudget own(pictureJobBounds(PhotographBounds));
    if (progress)
        own.setCancelCheck([progress] { return progress->isCanceled(); });
    WzJobBudget *budget = WzJobBudget::current() ? WzJobBudget::current() : &own;
    return readStrangerPicture(data, *budget, nullptr);
}

void assignIfPresent(QString &field, const QString &value)
{
    if (!value.isEmpty())
        field = trimMetadataText(value);
}

double ratio(WzRational r)
{
    return r.second == 0 ? std::nan("") : double(r.first) / double(r.second);
}

// An EXIF thumbnail is itself a JPEG that may carry EXIF with a thumbnail; decoding those
// nested thumbnails could recurse as deep as a hostile file likes.
thread_local int exifThumbnailDepth = 0;

QSharedPointer<WzTiffIFD> makerPoseIfd(const QSharedPointer<WzTiffIFD> &exifIfd)
{
    const auto makerNote = exifIfd ? exifIfd->makerNoteIfd() : nullptr;
    const auto pose = makerNote ? makerNote->makerSubIfd() : nullptr;
    return pose && pose->entryCount() > 0 ? pose : nullptr;
}

// The file-name based readers and writers: the factory's, or null for Qt's own.
std::unique_ptr<WzImageReaderWriter> readerWriterFor(WzImage *image, const QString &fileName,
                                                     const QString &format = {})
{
    return std::unique_ptr<WzImageReaderWriter>(
        createImageReaderWriter(image, format.isEmpty() ? QFileInfo(fileName).suffix().toLower() : format));
}

// Qt's writer of the format of the suffix (formats without a writer of ours: BMP and the rest), to
// device; false with the writer's reason.
bool encodeThroughQt(WzImage &image, QIODevice &device, const QString &suffix, QString *error)
{
    QImageWriter qtWriter(&device, suffix.toLower().toLatin1());
    qtWriter.setQuality(image.option("quality", 90).toInt());
    if (!image.option("subsampling", true).toBool())
        qtWriter.setCompression(1);
    if (qtWriter.write(image.toQImage()))
        return true;
    *error = qtWriter.errorString();
    return false;
}

// Every load into a tiled image ends with its pyramid, whichever reader filled level 0:
// without it the upper levels stay blank and there is no preview. False when that build
// was canceled or failed.
bool finishTiledLoad(WzImage *image, const WzProgressSPtr &progress)
{
    auto *tiled = qobject_cast<WzTiledImage *>(image);
    if (!tiled || tiled->hasPyramid())
        return true;
    if (!tiled->isComplete() || !tiled->buildPyramid(progress)) {
        tiled->setAborted(true);
        return false;
    }
    return true;
}

// The format a file is read as: what its first bytes show where its suffix names another format
// (a PNG under a ".jpg" name), else its suffix.
QString formatOfFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The first bytes of the image file that the engine's load opens next by the same name, to
    // tell its format; a pipe or a device in its place is not waited for.
    WzGatedFile file = WzFileGate::unconfined().openFile(fileName);
    if (!file.isOpen())
        return suffix;
    return suffixOfContent(suffix, file.read(longestImageSignature()));
}

// Why a file of no format the program reads is not read, naming it and the formats it reads.
QString unreadFormatText(const QString &fileName)
{
    QStringList formats =
        supportedImageExtensions() + QStringList{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};
    formats.removeDuplicates();
    formats.sort();
    return QCoreApplication::translate("WzImageReader",
                                       "The image %1 is of a format the program does not read; it reads %2 files.")
        .arg(QDir::toNativeSeparators(fileName), formats.join(QStringLiteral(", ")).toUpper());
}

// A lazy reader now belongs to the tiled image it serves.
void releaseReader(std::unique_ptr<WzImageReaderWriter> &reader)
{
    if (reader && reader->isLazy())
        reader.release();
}

} // namespace

bool WzImage::load(const QString &fileName, const WzProgressSPtr &progress, const QString &format)
{
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    setAborted(false);
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    m_fileTime = info.lastModified();
    qCDebug(lcImage) << "Loading image " << path;
    QElapsedTimer timer;
    timer.start();
    if (progress)
        progress->start();

    bool result = false;
    setLoadReduction(1, QSize());
    m_loadWarning.clear();
    // The file's bytes, when its caller read them whole already (for their digest): decoded
    // instead of the file read again. Taken, so that the image does not keep them.
    const QByteArray content = m_options.take("content").toByteArray();
    QString readAs = format;
    if (readAs.isEmpty())
        readAs = content.isEmpty() ? formatOfFile(fileName)
                                   : suffixOfContent(info.suffix().toLower(), content.left(longestImageSignature()));
    auto reader = readerWriterFor(this, fileName, readAs);
    if (reader) {
        m_filePath = path;
        m_format = readAs;
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        result = content.isEmpty() ? reader->load(path, progress) : reader->loadContent(path, content, progress);
        // After what the metadata's readers found while it was read (setXmpData).
        if (const QString damage = reader->warningString(); !damage.isEmpty())
            m_loadWarning = m_loadWarning.isEmpty() ? damage : m_loadWarning + QLatin1Char('\n') + damage;
        releaseReader(reader);
    } else {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        QFile file(fileName);
        QImage image;
        if (file.open(QIODevice::ReadOnly) && isStrangerPictureFormat(file.peek(12))) {
            // Within what a photograph's decode may hold: a larger file could not be decoded within it.
            const QByteArray bytes = file.read(PhotographBounds.job.maxBytes + 1);
            if (bytes.size() <= PhotographBounds.job.maxBytes)
                image = readPhotographPicture(bytes, progress);
        } else if (progress) {
            // No other reader: Qt's handlers of the rest (ICO, XPM, TGA and the like) bound nothing
            // of what a decode spends.
            progress->reportError(unreadFormatText(fileName));
        }
        result = !image.isNull();
        if (image.width() > 0 && image.height() > 0)
            setQImage(image, 1);
    }
    result = result && finishTiledLoad(this, progress);
    if (!m_linearTable)
        buildLinearTable();
    if (progress)
        progress->finish();
    qCDebug(lcImage) << "Loading time " << timer.elapsed() << " ms";
    if (result)
        m_state = 3;
    if (m_loadReduction == 1)
        m_fileImageSize = size();
    return result;
}

bool WzImage::loadReduced(const QString &fileName, const WzProgressSPtr &progress, const LoadSizeRule &minimumSize,
                          const QString &format)
{
    m_loadSizeRule = minimumSize ? &minimumSize : nullptr;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    const bool result = load(fileName, progress, format);
    m_loadSizeRule = nullptr;
    return result;
}

bool WzImage::loadMetadata(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    qCDebug(lcImage) << "Loading metadata " << path;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    m_fileTime = info.lastModified();
    const QString readAs = formatOfFile(fileName);
    auto reader = readerWriterFor(this, fileName, readAs);
    if (!reader)
        return false;
    m_filePath = path;
    m_format = readAs;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    return reader->readInfo(path);
}

bool WzImage::save(const QString &fileName, const WzProgressSPtr &progress)
{
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    QDir().mkpath(info.absolutePath());
    QElapsedTimer timer;
    timer.start();
    if (progress)
        progress->start();

    bool result = false;
    if (auto writer = readerWriterFor(this, fileName)) {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        result = writer->save(path, progress);
    } else {
        // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls
        // it
        result = saveThroughQt(path, progress);
    }
    if (progress)
        progress->finish();
    if (timer.elapsed() > 499)
        qCDebug(lcImage) << "Save image time " << timer.elapsed() << " ms";
    return result;
}

bool WzImage::saveThroughQt(const QString &path, const WzProgressSPtr &progress)
{
    // Qt's writer goes through the same temporary file as ours, so the old file survives a
    // failure or a cancel; it writes in one go, so a cancel is honoured before and after it.
    const auto canceled = [&] { return progress && progress->isCanceled(); };
    if (canceled())
        return false;
    QString error;
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    WzSaveFile file(path);
    file.setSyncOnCommit(!option("nosync", false).toBool());
    if (!file.open(QIODevice::ReadWrite)) {
        error = file.errorString();
    } else {
        if (progress)
            progress->setLabel(QCoreApplication::translate("WzImageReader", "Saving %1 '%2'")
                                   .arg(QFileInfo(path).suffix().toUpper(), QFileInfo(path).fileName()));
        QString writerError;
        const bool written = encodeThroughQt(*this, file, QFileInfo(path).suffix(), &writerError);
        if (canceled())
            return false;
        if (!written)
            // The device's own reason (a full disk) says more than the writer's.
            error = !file.writeError().isEmpty() ? file.writeError() : writerError;
        else if (!file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty() && progress && !canceled())
        progress->reportError(error);
    return error.isEmpty();
}

bool encodeImageFile(WzImage &image, QIODevice &device, const QString &fileName, const WzProgressSPtr &progress)
{
    QString error;
    if (auto writer = readerWriterFor(&image, fileName)) {
        if (writer->write(&device, progress))
            return true;
        error = writer->errorString();
    } else if (encodeThroughQt(image, device, QFileInfo(fileName).suffix(), &error)) {
        return true;
    }
    if (progress && !progress->isCanceled())
        progress->reportError(error);
    return false;
}

bool WzImage::isFileModified() const
{
    if (m_filePath.isEmpty())
        return false;
    // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
    // there (named when outside the project's folder)
    return m_fileTime < QFileInfo(m_filePath).lastModified();
}

bool WzImage::matchesFullSize() const
{
    const QSize stored = m_metadata->storedSize;
    const QSize full = m_metadata->fullSize;
    if (stored.width() <= 0 || stored.height() <= 0 || full.width() <= 0 || full.height() <= 0 || stored == full
        || full.width() < 1)
        return false;
    if (width() == full.width() && height() == full.height())
        return true;
    return qint64(width()) * full.height() == qint64(height()) * full.width();
}

bool WzImage::loadFromData(const QByteArray &data, const WzProgressSPtr &progress)
{
    if (progress)
        progress->start();
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);

    QString suffix;
    if (data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4)))
        suffix = QStringLiteral("tif");
    else if (data.startsWith("\x89PNG\r\n\x1a\n"))
        suffix = QStringLiteral("png");
    else if (data.startsWith("\xff\xd8"))
        suffix = QStringLiteral("jpg");

    bool result = false;
    std::unique_ptr<WzImageReaderWriter> reader(suffix.isEmpty() ? nullptr : createImageReaderWriter(this, suffix));
    if (reader) {
        // The buffer ends with this call, so no reader may keep reading from it later.
        const QVariant lazy = option("lazyload");
        setOption("lazyload", false);
        result = reader->read(&buffer, progress);
        if (lazy.isValid())
            setOption("lazyload", lazy);
        else
            m_options.remove("lazyload");
    } else if (isStrangerPictureFormat(data)) {
        const QImage image = readPhotographPicture(data, progress);
        result = !image.isNull();
        if (result)
            setQImage(image, 1);
    }
    result = result && finishTiledLoad(this, progress);
    if (!result && reader && progress && !progress->isCanceled() && !reader->errorString().isEmpty())
        progress->reportError(reader->errorString());
    if (progress)
        progress->finish();
    qCDebug(lcImage) << "Load from data time " << timer.elapsed() << " ms";
    return result;
}

void WzImage::setExifData(const QByteArray &exif)
{
    WzImageMetadata &meta = *m_metadata;
    meta.exifData = exif;
    meta.mainIfd.reset();
    const auto mainIfd = WzTiffIFD::readFromBytes(exif);
    if (!mainIfd)
        return;
    meta.mainIfd = mainIfd;
    meta.exifDescription = trimMetadataText(mainIfd->imageDescription());
    if (readsMetadataItem("readtitle"))
        assignIfPresent(meta.title, mainIfd->documentName());
    if (readsMetadataItem("readdescription"))
        assignIfPresent(meta.description, mainIfd->imageDescription());
    if (readsMetadataItem("readartist"))
        assignIfPresent(meta.author, mainIfd->artist());
    if (readsMetadataItem("readcopyright"))
        assignIfPresent(meta.copyright, mainIfd->copyright());
    const bool readDateTime = readsMetadataItem("readdatetime");
    if (readDateTime)
        assignIfPresent(meta.creationTime, mainIfd->dateTime());
    if (!mainIfd->make().isEmpty())
        meta.camera = trimMetadataText(mainIfd->make() + QLatin1Char(' ') + mainIfd->model());
    meta.exifIfd = mainIfd->exifIfd();
    meta.gpsIfd = mainIfd->gpsIfd();

    if (meta.exifIfd) {
        if (readDateTime) {
            const QDateTime original = meta.exifIfd->dateTimeOriginal();
            const QDateTime digitized = meta.exifIfd->dateTimeDigitized();
            if (original.isValid())
                meta.dateTime = original;
            else if (digitized.isValid())
                meta.dateTime = digitized;
        }
        if (const auto pose = makerPoseIfd(meta.exifIfd)) {
            meta.heading = pose->poseHeading();
            const QList<WzRational> angles = pose->poseAngles();
            if (angles.size() >= 2) {
                if (angles[0].second != 0 && isPoseAngle(ratio(angles[0])))
                    meta.roll = ratio(angles[0]);
                if (angles[1].second != 0 && isPoseAngle(ratio(angles[1])))
                    meta.pitch = ratio(angles[1]);
            }
        }
    }

    if (readsMetadataItem("readgps") && meta.gpsIfd) {
        const WzTiffIFD &gps = *meta.gpsIfd;
        meta.latitude = gps.gpsLatitude();
        meta.longitude = gps.gpsLongitude();
        if (gps.hasGpsImgDirection())
            meta.heading = gps.gpsImgDirection();
        const double altitude = gps.gpsAltitude();
        if (altitude > WzImageMetadata::LowestAltitude)
            meta.altitude = altitude;
        const QDateTime gpsTime = gps.gpsDateTime();
        if (gpsTime.isValid()) {
            meta.gpsDateTime = gpsTime;
            if (!meta.dateTime.isValid())
                meta.dateTime = gpsTime;
        }
    }

    const auto ifd1 = mainIfd->nextIfd();
    if (ifd1 && ifd1->entry(513) && ifd1->entry(514) && exifThumbnailDepth == 0) {
        ++exifThumbnailDepth;
        WzImage thumbnail;
        if (thumbnail.loadFromData(ifd1->thumbnailData(), nullptr))
            setPreview(thumbnail.toQImage());
        --exifThumbnailDepth;
    }
}

void WzImage::setXmpData(const QByteArray &packet)
{
    QString refusal;
    readXmp(packet, *m_metadata, &refusal);
    // A packet that was not read is not written on either. The pixels are used all the same, and
    // the photograph is named: its reader does not know the name.
    m_metadata->xmpData = refusal.isEmpty() ? packet : QByteArray();
    if (!refusal.isEmpty()) {
        const QString named = m_filePath.isEmpty() ? refusal
                                                   : QCoreApplication::translate("WzImage", "The photograph \"%1\": %2")
                                                         .arg(QDir::toNativeSeparators(m_filePath), refusal);
        m_loadWarning = m_loadWarning.isEmpty() ? named : m_loadWarning + QLatin1Char('\n') + named;
    }
}

QByteArray WzImage::xmpData(bool fromStored) const
{
    return writeXmp(fromStored ? m_metadata->xmpData : QByteArray());
}

QByteArray WzImage::exifDataForWrite() const
{
    const WzImageMetadata &meta = *m_metadata;
    QByteArray exif = meta.exifData;
    QBuffer buffer(&exif);
    buffer.open(QIODevice::ReadWrite);
    WzTiffIFD mainIfd(&buffer);
    if (!mainIfd.read())
        return exif;

    mainIfd.setDocumentName(meta.title);
    mainIfd.setCopyright(meta.copyright);
    mainIfd.setImageDescription(meta.description);
    mainIfd.setArtist(meta.author);
    mainIfd.setDateTime(meta.creationTime);
    mainIfd.setSoftware(QCoreApplication::applicationName() + QLatin1Char(' ')
                        + QCoreApplication::applicationVersion());

    if (const auto exifIfd = mainIfd.exifIfd()) {
        exifIfd->setPixelSize(QSize(m_width, m_height));
        exifIfd->setDateTimeOriginal(meta.dateTime);
        exifIfd->setDateTimeDigitized(meta.dateTime);
        if (const auto pose = makerPoseIfd(exifIfd)) {
            pose->setPoseHeading(meta.heading);
            QList<WzRational> angles = pose->poseAngles();
            if (angles.size() >= 2) {
                angles[0].first = int(std::floor(angles[0].second * meta.roll + 0.5));
                angles[1].first = int(std::floor(angles[1].second * meta.pitch + 0.5));
                pose->setPoseAngles(angles);
            }
        }
    }
    if (const auto gps = mainIfd.gpsIfd()) {
        gps->setGpsLatitude(meta.latitude);
        gps->setGpsLongitude(meta.longitude);
        if (meta.hasAltitude())
            gps->setGpsAltitude(meta.altitude);
        else
            gps->clearGpsAltitude();
        gps->setGpsImgDirection(meta.heading);
    }

    const auto ifd1 = mainIfd.nextIfd();
    if (ifd1 && ifd1->entry(513) && ifd1->entry(514) && m_width > 0 && m_height > 0) {
        const QSize size =
            m_height < m_width ? QSize(160, m_height * 160 / m_width) : QSize(m_width * 160 / m_height, 160);
        const int oldLength = int(ifd1->entry(514)->intValue());
        // Only a thumbnail that fits in the old one's place can be written; none at all
        // (nothing fitted) blanks the old bytes, so no stale picture remains.
        const QByteArray thumbnail =
            const_cast<WzImage *>(this)->exifThumbnail(size.expandedTo(QSize(1, 1)), oldLength);
        if (thumbnail.size() <= oldLength)
            ifd1->setThumbnailData(thumbnail);
    }
    return exif;
}

QByteArray WzImage::exifThumbnail(const QSize &size, int maxBytes)
{
    QImage source;
    auto *tiled = qobject_cast<WzTiledImage *>(this);
    if (tiled && tiled->levelCount() > 0)
        source = tiled->levelImage(tiled->levelCount() - 1);
    else
        source = toQImage();
    WzImage thumbnail(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thumbnail.setOption("nometadata", true);
    for (int quality = 85; quality >= 5; quality -= 5) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        WzImageReaderWriterJpeg writer(&thumbnail, quality, true);
        thumbnail.setOption("quality", quality);
        if (writer.write(&buffer, nullptr) && jpeg.size() <= maxBytes)
            return jpeg;
    }
    return {};
}
