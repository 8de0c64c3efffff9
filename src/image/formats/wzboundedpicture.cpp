#include "image/formats/wzboundedpicture.h"

#include "base/wzjobbudget.h"
#include "base/wzpictureclaims.h"
#include "image/formats/wzimagereaderwriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <limits>
#include <memory>

namespace {

// The reader of the format the bytes show; none for bytes of no format the readers take.
std::unique_ptr<WzImageReaderWriter> readerOf(WzImage *target, const QByteArray &bytes)
{
    const QByteArray head = bytes.left(longestImageSignature());
    for (const QString &suffix : {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif")}) {
        if (matchImageSignature(suffix, head) == ImageSignature::Matches)
            return std::unique_ptr<WzImageReaderWriter>(createImageReaderWriter(target, suffix));
    }
    return nullptr;
}

} // namespace

WzBoundedPicture WzBoundedPicture::decode(const QByteArray &bytes, const WzPictureBounds &bounds,
                                          const std::atomic<bool> *canceled)
{
    WzBoundedPicture result;
    if (bounds.maxBytes > 0 && bytes.size() > bounds.maxBytes) {
        result.refusal = Refusal::TooManyBytes;
        return result;
    }
    WzJobBudget budget(pictureJobBounds(bounds), canceled);
    const WzJobBudgetScope job(budget);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Its pixels, as its header announces them, before any is decoded.
    WzImageMeta header;
    const std::unique_ptr<WzImageReaderWriter> headerReader = readerOf(&header, bytes);
    if (!headerReader || !headerReader->readInfo(&buffer) || header.width() <= 0 || header.height() <= 0) {
        result.refusal = Refusal::NoPicture;
        return result;
    }
    if (bounds.maxPixels > 0 && qint64(header.width()) * header.height() > bounds.maxPixels) {
        result.refusal = Refusal::TooManyPixels;
        result.announced = QSize(header.width(), header.height());
        return result;
    }
    const auto image = WzImageSPtr::create();
    const std::unique_ptr<WzImageReaderWriter> reader = readerOf(image.data(), bytes);
    buffer.seek(0);
    if (!reader || !reader->read(&buffer, nullptr)) {
        result.refusal = Refusal::Failed;
        result.reason = budget.reason().isEmpty() && reader ? reader->errorString() : budget.reason();
        return result;
    }
    result.image = image;
    return result;
}

namespace {

QString pictureText(const char *text)
{
    return QCoreApplication::translate("WzBoundedPicture", text);
}

// Why the decode refused the bytes, to end a sentence that names the file.
QString refusalOf(const WzBoundedPicture &decoded, const WzPictureBounds &bounds)
{
    switch (decoded.refusal) {
    case WzBoundedPicture::Refusal::TooManyBytes:
        return pictureText("is larger than the %L1 MB a picture may hold").arg(bounds.maxBytes >> 20);
    case WzBoundedPicture::Refusal::TooManyPixels:
        return pictureText("claims %1 × %2 pixels, more than the %3 a picture may hold")
            .arg(decoded.announced.width())
            .arg(decoded.announced.height())
            .arg(bounds.maxPixels);
    case WzBoundedPicture::Refusal::Failed:
        return pictureText("cannot be read: %1").arg(decoded.reason);
    default:
        return pictureText("is no picture of a format that can be read");
    }
}

} // namespace

QImage decodeBoundedQImage(const QByteArray &bytes, const WzPictureBounds &bounds, QString *refusal)
{
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return QImage();
    };
    const WzBoundedPicture decoded = WzBoundedPicture::decode(bytes, bounds);
    if (decoded.image)
        return decoded.image->toQImage();
    if (decoded.refusal != WzBoundedPicture::Refusal::NoPicture)
        return refuse(refusalOf(decoded, bounds));
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Qt's handlers of the formats our readers take would inflate a PNG's texts whole and build a
    // TIFF's tables whole: bytes of those formats that our readers refused stay refused.
    // Bounded: only the first bytes are looked at, to name the format; nothing is decoded
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty() || format == "png" || format == "jpeg" || format == "tiff")
        return refuse(refusalOf(decoded, bounds));
    const WzPictureClaims claims =
        pictureClaims(bytes, bounds.maxPixels > 0 ? bounds.maxPixels : std::numeric_limits<qint64>::max());
    if (claims.isRefused())
        return refuse(claims.refusal);
    QByteArray handed = claims.handed;
    QBuffer handedBuffer(&handed);
    handedBuffer.open(QIODevice::ReadOnly);
    // Bounded: handed only once every size the file claims (its screen and frames, canvas, rows or
    // scans) is within the bounds' pixels; of a GIF file, its first frame alone.
    QImageReader reader(&handedBuffer, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || (bounds.maxPixels > 0 && qint64(size.width()) * size.height() > bounds.maxPixels))
        return refuse(pictureText("tells no size within a picture's"));
    const QImage image = reader.read();
    return image.isNull() ? refuse(pictureText("cannot be read: %1").arg(reader.errorString())) : image;
}
