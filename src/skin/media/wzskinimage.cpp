#include "skin/media/wzskinimage.h"

#include "base/wzpictureclaims.h"
#include "base/wzpicturehandoff.h"
#include "base/zip/zipreader.h"
#include "image/formats/wzboundedpicture.h"
#include "image/formats/wzstrangerpictures.h"
#include "skin/media/skinsvg.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

QStringList skinImageKeptFormats()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("webp")};
}

QStringList skinImageSuffixes()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("webp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

QString rasterImageFormat(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray::fromHex("89504e470d0a1a0a")))
        return QStringLiteral("png");
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (bytes.startsWith(QByteArray::fromHex("ffd8ff")))
        return QStringLiteral("jpeg");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return QStringLiteral("tiff");
    return {};
}

QString sniffSkinImageFormat(const QByteArray &bytes)
{
    const QString format = rasterImageFormat(bytes);
    if (format == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    return skinImageKeptFormats().contains(format) ? format : QStringLiteral("png");
}

namespace {

QImage decodeBounded(const QByteArray &bytes, QSize box)
{
    // Ours in every format, within a skin picture's budget of memory and time, scaled as Qt's
    // reader scales what it cannot read smaller.
    if (rasterImageFormat(bytes).isEmpty())
        return {};
    const QImage image = decodeBoundedQImage(bytes, SkinPictureBounds);
    if (!box.isValid() || (image.width() <= box.width() && image.height() <= box.height()))
        return image;
    return image.scaled(image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace

qint64 announcedRasterPixels(const QByteArray &bytes)
{
    const QString format = rasterImageFormat(bytes);
    if (format == QLatin1String("png")) {
        const QSize size = pngAnnouncedSize(bytes);
        return size.isValid() ? qint64(size.width()) * size.height() : 0;
    }
    if (format.isEmpty())
        return 0;
    // Beyond any picture's bounds: its tables alone would cost more than its pixels, or it claims
    // a frame, a canvas, rows or scans beyond them.
    if (format != QLatin1String("tiff")) {
        const WzPictureClaims claims = pictureClaims(bytes, MaxSkinPicturePixels);
        return claims.isRefused() ? std::numeric_limits<qint64>::max()
                                  : qint64(claims.size.width()) * claims.size.height();
    }
    if (tiffTablesExceedItsSize(bytes))
        return std::numeric_limits<qint64>::max();
    const QSize size = WzBoundedPicture::announcedSize(bytes);
    return qint64(size.width()) * size.height();
}

QImage decodeRasterImage(const QByteArray &bytes)
{
    return decodeRasterImage(bytes, QSize());
}

QImage decodeRasterImage(const QByteArray &bytes, QSize box)
{
    return decodeBounded(bytes, box);
}

WzOfferedPicture offeredPicture(const QMimeData &data)
{
    bool encoded = false;
    for (const QString &format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        encoded = true;
        const QByteArray bytes = data.data(format);
        if (rasterImageFormat(bytes).isEmpty())
            continue;
        return {true, isWithinPictureBounds(bytes) ? decodeRasterImage(bytes) : QImage()};
    }
    // A picture that comes as no file's bytes is an image made in this program.
    if (!encoded && data.hasImage())
        // No picture format is offered, so no platform decoded a stranger's bytes into it.
        return {true, qvariant_cast<QImage>(data.imageData())};
    return {encoded || data.hasImage(), QImage()};
}

QByteArray readSkinPicture(ZipReader *archive, const QString &reference)
{
    const QByteArray bytes =
        archive ? archive->fileData(reference, MaxSkinPictureBytes) : QByteArray::fromBase64(reference.toLatin1());
    if (isWithinPictureBounds(bytes))
        return bytes;
    if (!archive)
        return {};
    // Named for what is wrong with it: a frame beyond its screen is no picture too large. Its
    // bytes stay the skin's, never decoded, so that saving the skin keeps them.
    const QString malformed = bytes.size() <= MaxSkinPictureBytes ? malformedPictureClaim(bytes) : QString();
    if (!malformed.isEmpty()) {
        archive->refuse(reference, ZipReader::RejectReason::Malformed, malformed);
        return bytes;
    }
    archive->refuse(reference, ZipReader::RejectReason::TooLarge);
    return {};
}

qint64 heldRasterPixels(const QByteArray &bytes)
{
    const qint64 announced = announcedRasterPixels(bytes);
    return announced > MaxSkinPicturePixels && !malformedPictureClaim(bytes).isEmpty() ? 0 : announced;
}

QString malformedPictureClaim(const QByteArray &bytes)
{
    const QString format = rasterImageFormat(bytes);
    if (format.isEmpty() || format == QLatin1String("png") || format == QLatin1String("tiff"))
        return {};
    // Of any size: what is left is what no size would mend.
    return pictureClaims(bytes, std::numeric_limits<qint64>::max()).refusal;
}

bool isWithinPictureBounds(const QByteArray &bytes)
{
    return bytes.size() <= MaxSkinPictureBytes && announcedRasterPixels(bytes) <= MaxSkinPicturePixels;
}

QImage readRasterImage(const QString &fileName, const WzFileGate &gate)
{
    // Plain files only: a device or a pipe would be read without end, or wait for a writer.
    WzGatedFile opened = gate.openFile(fileName);
    const std::unique_ptr<QFile> file = opened.takeDevice();
    if (!file)
        return {};
    // Looked through whole first, as a skin's picture is: within a picture's bytes.
    const QByteArray bytes = file->read(MaxSkinPictureBytes + 1);
    return bytes.size() > MaxSkinPictureBytes ? QImage() : decodeBounded(bytes, QSize());
}

QString skinAssetSuffix(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString suffix = fileName.mid(dot + 1);
    if (suffix.isEmpty() || suffix.size() > 8)
        return {};
    for (const QChar c : suffix) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return {};
    }
    return suffix;
}

void WzSkinImage::setData(const QByteArray &bytes, const QString &fileName)
{
    setDecodedData(bytes, decodeRasterImage(bytes), fileName);
}

void WzSkinImage::setDecodedData(const QByteArray &bytes, const QImage &image, const QString &fileName)
{
    m_image = image;
    m_bytes = bytes;
    if (!fileName.isEmpty()) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        m_format = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    } else {
        m_format = sniffSkinImageFormat(bytes);
    }
    // Kept as PNG once decoded. Bytes that gave no picture stay, so that where the picture would
    // go it is refused for what they are (too large, no picture), not taken as no picture at all.
    if (!skinImageKeptFormats().contains(m_format)) {
        m_format = QStringLiteral("png");
        if (!m_image.isNull())
            m_bytes.clear();
    }
}

void WzSkinImage::setImage(const QImage &image)
{
    m_image = image;
    m_format = QStringLiteral("png");
    m_bytes.clear();
}

void WzSkinImage::shareWith(const QByteArray &bytes, const QImage &image)
{
    if (!m_bytes.isEmpty())
        m_bytes = bytes;
    m_image = image;
}

void WzSkinImage::releasePixels()
{
    if (!m_bytes.isEmpty())
        m_image = QImage();
}

bool WzSkinImage::load(const QString &fileName, const WzFileGate &gate)
{
    WzGatedFile file = gate.openFile(fileName);
    if (!file.isOpen())
        return false;
    // No more than a picture may hold and one byte: a larger one is refused as such where it
    // would go in.
    setData(file.read(MaxSkinPictureBytes + 1), fileName);
    return true;
}

QByteArray WzSkinImage::data() const
{
    if (!m_bytes.isEmpty() || m_image.isNull())
        return m_bytes;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return encoded;
}

QString WzSkinImage::mimeType() const
{
    if (m_format == QLatin1String("jpg"))
        return QStringLiteral("image/jpeg");
    return QStringLiteral("image/") + m_format;
}

SvgPlacement placeSvg(QSize documentSize, QRect viewBox, QSize size, int maxSide)
{
    if (size.isEmpty()) {
        const QSizeF doubled = QSizeF(documentSize) * 2;
        size = QSize(int(std::lround(doubled.width())), int(std::lround(doubled.height())));
    }
    if (size.width() > maxSide || size.height() > maxSide)
        size = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    if (size.isEmpty())
        return {}; // a document without size has nothing to show
    QRect target(QPoint(0, 0), size);
    // A view box without area has no aspect ratio to keep: the drawing fills the image.
    if (viewBox.width() > 0 && viewBox.height() > 0) {
        const double viewRatio = double(viewBox.width()) / double(viewBox.height());
        const double imageRatio = double(size.width()) / double(size.height());
        if (std::abs(viewRatio - imageRatio) * 1e12 > std::min(std::abs(viewRatio), std::abs(imageRatio))) {
            if (viewRatio < imageRatio)
                target.setWidth(int(size.height() * viewRatio));
            else
                target.setHeight(int(size.width() / viewRatio));
            if (target.width() != size.width())
                target.moveLeft((size.width() - target.width()) / 2);
            if (target.height() != size.height())
                target.moveTop((size.height() - target.height()) / 2);
        }
    }
    return {size, target};
}

QImage renderSvgDocument(QSvgRenderer &renderer, QSize size, int maxSide)
{
    const SvgPlacement placement = placeSvg(renderer.defaultSize(), renderer.viewBox(), size, maxSide);
    if (placement.image.isEmpty())
        return {};
    QImage image(placement.image, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(placement.target));
    painter.end();
    return image;
}

QImage renderSvgToImage(const QByteArray &svg, QSize size, int maxSide)
{
    if (svg.isNull())
        return {};
    // Bounded: a document within MaxSkinPictureBytes, its raster pictures weighed when it was taken in.
    QSvgRenderer renderer(svgWithoutExternalReferences(svg));
    return renderSvgDocument(renderer, size, maxSide);
}
