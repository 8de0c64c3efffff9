#include "project/wzprocessingsettings.h"

#include "base/wzfilegate.h"
#include "base/wzheldfile.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/wzmaskdistancemap.h"
#include "image/wztiledimage.h"
#include "project/wzobjectproject.h"
#include "project/wzprojectlog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QTransform>

#include <cmath>

namespace {

WzRgbaF rgbaOf(const QColor &colour)
{
    return WzRgbaF{float(colour.redF()), float(colour.greenF()), float(colour.blueF()), float(colour.alphaF())};
}

// A new empty image of the same kind, so tiled images stay tiled through the chain.
WzImageSPtr newImageLike(const WzImage &image)
{
    if (qobject_cast<const WzTiledImage *>(&image))
        return WzImageSPtr(new WzTiledImage);
    return WzImageSPtr(new WzImage);
}

WzImageSPtr newZeroImageLike(const WzImage &image)
{
    WzImageSPtr work = newImageLike(image);
    work->create(image.width(), image.height(), image.depth(), WzRgbaF{});
    return work;
}

} // namespace

WzProcessingSettings WzProcessingSettings::of(const WzObjectProject *project, int column, int row, int state)
{
    WzProcessingSettings settings;
    settings.takenAt = QDateTime::currentDateTime();
    settings.column = column;
    settings.row = row;
    settings.state = state;
    settings.useTiledImage = QSettings().value(QStringLiteral("General/usetiledimage"), false).toBool();
    settings.resampleFilter = resampleFilterSetting();
    if (!project)
        return settings;
    project->noteSettingsRead(settings.takenAt);
    settings.thumbnailEdgeLength = project->thumbnailEdgeLength();
    const RtvConfigObject *config = project->config();
    if (!config)
        return settings;
    const RtvConfigObjectImageProcessing *processing = config->imageProcessing();

    const RtvConfigObjectCrop *crop = processing->crop();
    settings.cropEnabled = crop->enable();
    settings.crop = QRect(crop->xpos(), crop->ypos(), crop->width(), crop->height());
    settings.cropBackground = rgbaOf(crop->bgColor());
    settings.orientation = crop->orientation();

    const RtvConfigObjectTransform *transform = processing->transform();
    settings.transformEnabled = transform->enable();
    if (const RtvConfigObjectTransformIndividual *own = transform->individualTransform(row, column, state))
        settings.individualOffset = QPoint(own->offX(), own->offY());
    if (const RtvConfigObjectTransformDewobble *wobble = transform->dewobble(row, state)) {
        settings.rowOffset = QPoint(wobble->rowOffX(), wobble->rowOffY());
        settings.dewobbleOffset =
            dewobbleOffsetFor(wobble->majorOffX(), wobble->majorOffY(), wobble->minorOffX(), wobble->minorOffY(),
                              wobble->anchorImage(), project->columns(), column);
    }

    const RtvConfigObjectLevels *levels = processing->levels();
    settings.levelsEnabled = levels->enable();
    settings.blackPoint = levels->blackPoint();
    settings.gamma = levels->gamma();
    settings.whitePoint = levels->whitePoint();
    settings.neutralRed = levels->neutralColorRed();
    settings.neutralGreen = levels->neutralColorGreen();
    settings.neutralBlue = levels->neutralColorBlue();

    const RtvConfigObjectSharpen *sharpen = processing->sharpen();
    settings.sharpenEnabled = sharpen->enable();
    settings.amount = sharpen->amount();
    settings.radius = sharpen->radius();
    settings.threshold = sharpen->threshold();

    const RtvConfigObjectMasks *masks = processing->masks();
    settings.masksEnabled = masks->enable();
    settings.maskColor = rgbaOf(masks->color());
    settings.feather = masks->feather();
    settings.maskLeft = masks->maskLeft();
    settings.maskTop = masks->maskTop();
    settings.maskRight = masks->maskRight();
    settings.maskBottom = masks->maskBottom();
    if (settings.masksEnabled) {
        QList<QSharedPointer<WzObjectElementMaskPoly>> polygons;
        project->masksForImage(polygons, column, row, state);
        for (const QSharedPointer<WzObjectElementMaskPoly> &polygon : polygons)
            settings.maskPolygons.append(polygon->polygon);
    }
    return settings;
}

QByteArray WzProcessingSettings::pixelKey() const
{
    return photographDigest.isEmpty() ? QByteArray() : inputsKey(*this);
}

QByteArray WzPictureInputs::key() const
{
    return cell.photographDigest.isEmpty() ? QByteArray() : inputsKey(*this);
}

QPoint WzProcessingSettings::imageOffset() const
{
    return transformEnabled ? individualOffset + dewobbleOffset + rowOffset : QPoint();
}

bool WzProcessingSettings::sharpens() const
{
    return sharpenEnabled && amount != 0.0 && radius != 0.0;
}

bool WzProcessingSettings::masks() const
{
    return masksEnabled && column >= 0 && (!maskPolygons.isEmpty() || maskLeft || maskTop || maskRight || maskBottom);
}

QRect WzProcessingSettings::cropRect(const WzImage *image) const
{
    if (cropEnabled)
        return crop;
    return image ? QRect(QPoint(0, 0), image->size()) : QRect();
}

QRect WzProcessingSettings::offsetCropRect(const WzImage *image) const
{
    return cropRect(image).translated(imageOffset());
}

QRect WzProcessingSettings::offsetCropRect(const QSize &imageSize) const
{
    return (cropEnabled ? crop : QRect(QPoint(0, 0), imageSize)).translated(imageOffset());
}

QPoint dewobbleOffsetFor(int majorX, int majorY, int minorX, int minorY, int anchor, int columns, int column)
{
    const float Mx = float(majorX), My = float(majorY), mx = float(minorX), my = float(minorY);
    if ((Mx == 0.0f && My == 0.0f) || (mx == 0.0f && my == 0.0f) || columns <= 0)
        return QPoint();
    int k = column - anchor;
    if (column < anchor)
        k += columns;
    const float step = float(360.0 / double(float(columns)));
    float theta = float(k) * step;

    const float Mx2 = Mx * Mx, My2 = My * My, mx2 = mx * mx, my2 = my * my;
    float a = 0.0f, b = 0.0f, phi = 0.0f;
    if (mx2 == Mx2 && my2 == My2) {
        a = b = std::sqrt(Mx2 + My2);
    } else if (mx2 == Mx2) {
        const float e = (Mx2 * my2 - mx2 * My2) / (my2 - My2);
        if (e > 0.0f && mx != Mx) {
            a = std::sqrt(e);
            const float b2 =
                (std::abs(Mx) == a && a * a > mx2) ? my2 / (1.0f - mx2 / (a * a)) : My2 / (1.0f - Mx2 / (a * a));
            b = std::sqrt(b2);
        } else {
            // The points lie on a segment of the y axis.
            const float t = std::atan2(My, my);
            b = (my > My && std::cos(-t) != 0.0f) ? std::abs(my / std::cos(-t)) : std::abs(My / std::sin(t));
            phi = t;
        }
    } else {
        const float e = (mx2 * My2 - Mx2 * my2) / (mx2 - Mx2);
        if (e > 0.0f && my != My) {
            b = std::sqrt(e);
            const float a2 =
                (std::abs(My) == b && b * b > my2) ? mx2 / (1.0f - my2 / (b * b)) : Mx2 / (1.0f - My2 / (b * b));
            a = std::sqrt(a2);
        } else {
            // The points lie on a segment of the x axis.
            const float t = std::atan2(mx, Mx);
            phi = -t;
            a = (mx > Mx && std::sin(t) != 0.0f) ? std::abs(mx / std::sin(t)) : std::abs(Mx / std::cos(-t));
        }
    }
    if ((a == 0.0f && b == 0.0f) || std::isnan(a) || std::isnan(b) || std::abs(a) > 100000.0f
        || std::abs(b) > 100000.0f)
        return QPoint();
    if (a > 0.0f && b > 0.0f) {
        phi = std::atan2(My / b, Mx / a);
        double delta = double(std::atan2(my / b, mx / a) - phi);
        if (delta < -M_PI)
            delta += 2.0 * M_PI;
        else if (delta > M_PI)
            delta -= 2.0 * M_PI;
        // The correction runs from the major towards the minor offset as the column grows.
        if (delta < 0.0)
            theta = -theta;
        qCDebug(lcProject) << "dewobble phi" << phi * 180.0 / M_PI << "delta" << delta * 180.0 / M_PI;
    }
    const double alpha = double(theta) * M_PI / 180.0 + double(phi);
    const int x = int(std::lround(double(a) * std::cos(alpha)));
    const int y = int(std::lround(double(b) * std::sin(alpha)));
    qCDebug(lcProject) << a << "," << b << " " << theta << "/" << phi << " " << x << "," << y;
    return QPoint(x, y);
}

namespace WzProcessingChain {

namespace {

// The loaded image turned by the crop orientation, when cropping is on.
WzImageSPtr turnedForCrop(const WzProcessingSettings &settings, const WzImageSPtr &image,
                          const WzProgressSPtr &progress)
{
    const int turns = ((settings.orientation / 90) % 4 + 4) % 4;
    if (!settings.cropEnabled || turns == 0)
        return image;
    const WzImageSPtr turned = image->rotated(turns, progress);
    turned->setLoadReduction(image->loadReduction(), image->fileImageSize());
    turned->setLoadWarning(image->loadWarning());
    return turned;
}

} // namespace

WzImageSPtr loadImage(const WzProcessingSettings &settings, const WzProgressSPtr &progress, QDateTime *fileTime,
                      const WzImage::LoadSizeRule &minimumSize)
{
    const QFileInfo info(settings.absoluteFileName);
    // The readers open the file by its name: only a regular file goes to them, never a pipe that
    // would hold them for good.
    if (settings.absoluteFileName.isEmpty() || !WzFileGate::unconfined().openFile(settings.absoluteFileName).isOpen())
        return WzImageSPtr();
    WzImageSPtr image = settings.useTiledImage ? WzImageSPtr(new WzTiledImage) : WzImageSPtr(new WzImage);
    // A file that cannot be decoded leaves an empty image; callers treat it as missing.
    // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
    // there (named when outside the project's folder)
    image->loadReduced(settings.absoluteFileName, progress, minimumSize);
    if (fileTime)
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        *fileTime = info.lastModified();
    return turnedForCrop(settings, image, progress);
}

WzImageSPtr loadImage(const WzHeldFile &photograph, const WzProcessingSettings &settings,
                      const WzProgressSPtr &progress)
{
    if (!photograph.isOpen() || photograph.digest() != settings.photographDigest)
        return WzImageSPtr();
    WzImageSPtr image = settings.useTiledImage ? WzImageSPtr(new WzTiledImage) : WzImageSPtr(new WzImage);
    // The bytes digested when they were read whole, else read through the descriptor held: the name
    // may lead to another file by now.
    if (const QByteArray content = photograph.content(); !content.isEmpty())
        image->setOption("content", content);
    // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
    // there (named when outside the project's folder)
    image->load(photograph.readPath(), progress, QFileInfo(photograph.path()).suffix().toLower());
    image->setLoadWarning(photograph.named(image->loadWarning()));
    if (progress && !progress->lastError().isEmpty())
        progress->reportError(photograph.named(progress->lastError()));
    if (!photograph.isUnchanged()) {
        if (progress)
            progress->reportError(QCoreApplication::translate("WzProcessingChain",
                                                              "The file was changed while it was read; export again.")
                                  + QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(photograph.path())));
        return WzImageSPtr();
    }
    return turnedForCrop(settings, image, progress);
}

namespace {

// A crop of the whole of a plain image is the image itself: it takes the pixels without a copy,
// unless the mask stage will paint into them (levels and sharpening write new pixels).
WzImageSPtr wholeImageCrop(const WzProcessingSettings &settings, const WzImageSPtr &image, const QRect &rect)
{
    if (settings.masks() || rect != QRect(QPoint(0, 0), image->size())
        || image->metaObject() != &WzImage::staticMetaObject)
        return {};
    WzImageSPtr cropped(new WzImage);
    cropped->shareDataFrom(image);
    // As a copy has them: only the pixels and their profile.
    cropped->setFilePath(QString());
    cropped->setFormat(QString());
    return cropped;
}

} // namespace

WzImageSPtr cropAndLevels(const WzProcessingSettings &settings, const WzImageSPtr &image, const QRect &rect)
{
    if (!image)
        return WzImageSPtr();
    WzImageSPtr cropped = wholeImageCrop(settings, image, rect);
    if (!cropped)
        cropped = image->copy(rect.x(), rect.y(), rect.width(), rect.height(), settings.cropBackground);
    if (settings.levelsEnabled) {
        qCDebug(lcProject) << "levels on" << cropped->size();
        const WzImageSPtr work = newZeroImageLike(*cropped);
        // Float images are left as they are by the engine; keep their pixels then. The new
        // pixels are taken as they are: an image kept in tiles shares no pixel block.
        if (cropped->levels(work, settings.blackPoint, settings.gamma, settings.whitePoint, settings.neutralRed,
                            settings.neutralGreen, settings.neutralBlue))
            cropped = work;
    }
    cropped->copyMetadataFrom(image);
    return cropped;
}

namespace {

QImage maskPicture(const WzProcessingSettings &settings, QSize size, const QRect &rect, QPointF scale, QPointF offset)
{
    // A byte per pixel: Qt fills the spans of one drawing on several threads at once, and pixels
    // sharing a byte (as in a picture of one bit per pixel) would lose each other's writes.
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // p of the loaded image lands on ((p - offset) * scale) - rect.topLeft.
    painter.setTransform(QTransform(scale.x(), 0.0, 0.0, scale.y(), -offset.x() * scale.x() - rect.x(),
                                    -offset.y() * scale.y() - rect.y()));
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    for (const QPolygon &polygon : settings.maskPolygons)
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    painter.resetTransform();
    painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine));
    const int w = size.width(), h = size.height();
    if (settings.maskLeft)
        painter.drawLine(0, 0, 0, h - 1);
    if (settings.maskTop)
        painter.drawLine(0, 0, w - 1, 0);
    if (settings.maskRight)
        painter.drawLine(w - 1, 0, w - 1, h - 1);
    if (settings.maskBottom)
        painter.drawLine(0, h - 1, w - 1, h - 1);
    return mask;
}

} // namespace

WzImageSPtr sharpenAndMask(const WzProcessingSettings &settings, const WzImageSPtr &cropped, const QRect &rect,
                           QPointF scale, QPointF offset)
{
    if (!cropped)
        return WzImageSPtr();
    // The stages write new pixels, or paint the masks into the cut's own (which the caller hands
    // over): no pixel block is shared, which an image kept in tiles does not have.
    WzImageSPtr result = cropped;
    if (settings.sharpens()) {
        const WzImageSPtr work = newZeroImageLike(*cropped);
        if (cropped->unsharpMask(work, float(settings.amount / 100.0), float(settings.radius),
                                 float(settings.threshold / 256.0)))
            result = work;
    }
    // Without a polygon or an edge there is nothing to mask: however wide the feather, no pixel
    // takes the mask's colour.
    if (settings.masks() && result->width() > 0 && result->height() > 0) {
        WzMaskDistanceMap distances;
        distances.setMask(maskPicture(settings, result->size(), rect, scale, offset));
        distances.compute();
        distances.applyColor(result, float(settings.feather) * float(scale.x()), settings.maskColor);
    }
    result->copyMetadataFrom(cropped);
    return result;
}

WzImageSPtr process(const WzProcessingSettings &settings, const WzImageSPtr &image, QRect rect, QPointF scale,
                    QPointF offset)
{
    if (!image)
        return WzImageSPtr();
    QElapsedTimer timer;
    timer.start();
    if (rect.isEmpty())
        rect = settings.offsetCropRect(image.data());
    const WzImageSPtr cropped = cropAndLevels(settings, image, rect);
    const WzImageSPtr result = sharpenAndMask(settings, cropped, rect, scale, offset);
    qCDebug(lcProject).nospace() << "Processing Time: " << timer.elapsed() << " ms";
    return result;
}

} // namespace WzProcessingChain
