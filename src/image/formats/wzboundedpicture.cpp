/*
 * Decodes picture bytes under limits on their size, pixels, memory and time.
 * WzBoundedPicture::decode puts the cheap checks first: the byte count, then the size in the
 * header, and only then the full read. decodeBoundedQImage sends the formats
 * isStrangerPictureFormat knows through pictureClaims and readStrangerPicture, and the rest
 * through decode, so both ways end in a QImage or a clause saying why there is none.
 */
#include "image/formats/wzboundedpicture.h"

#include "base/wzjobbudget.h"
#include "base/wzpictureclaims.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzstrangerpictures.h"

#include <QBuffer>
#include <QCoreApplication>

#include <limits>
#include <memory>

namespace {

// The reader of the format the bytes show; none for bytes of no format the readers take.
std::unique_ptr<WzImageReaderWriter> readerOf(WzImage *target, const QByteArray &bytes)
{
    // Only the start of the file is compared, and the first suffix that matches decides; the
    // caller owns the reader.
    const QByteArray head = bytes.left(longestImageSignature());
    for (const QString &suffix : {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif")}) {
        if (matchImageSignature(suffix, head) == ImageSignature::Matches)
            return std::unique_ptr<WzImageReaderWriter>(createImageReaderWriter(target, suffix));
    }
    return nullptr;
}

} // namespace

QSize WzBoundedPicture::announcedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Stands before the reader, which works on it by pointer, so that it is destroyed after it.
    WzImageMeta header;
    const std::unique_ptr<WzImageReaderWriter> reader = readerOf(&header, bytes);
    if (!reader || !reader->readInfo(&buffer) || header.width() <= 0 || header.height() <= 0)
        return {};
    return {header.width(), header.height()};
}

WzBoundedPicture WzBoundedPicture::decode(const QByteArray &bytes, const WzPictureBounds &bounds,
                                          const std::atomic<bool> *canceled)
{
    WzBoundedPicture result;
    // A bound of 0 or less switches the check off, here and for the pixels below.
    if (bounds.maxBytes > 0 && bytes.size() > bounds.maxBytes) {
        result.refusal = Refusal::TooManyBytes;
        return result;
    }
    // Set up before the header is read, so that this reading already falls under the job's budget
    // and cancel flag.
    WzJobBudget budget(pictureJobBounds(bounds), canceled);
    const WzJobBudgetScope job(budget);
    // Its pixels, as its header announces them, before any is decoded.
    const QSize announced = announcedSize(bytes);
    if (announced.isEmpty()) {
        result.refusal = Refusal::NoPicture;
        return result;
    }
    // Multiplied in 64 bits: 65536 × 65536 is 4294967296, which an int cannot hold.
    if (bounds.maxPixels > 0 && qint64(announced.width()) * announced.height() > bounds.maxPixels) {
        result.refusal = Refusal::TooManyPixels;
        result.announced = announced;
        return result;
    }
    const auto image = WzImageSPtr::create();
    // A second reader with its own buffer, as the one that read the header is gone and had no
    // image to fill.
    const std::unique_ptr<WzImageReaderWriter> reader = readerOf(image.data(), bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!reader || !reader->read(&buffer, nullptr)) {
        result.refusal = Refusal::Failed;
        // The budget's reason goes before the reader's, which would only tell of the failure that
        // followed from it.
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

// Why the decode refused the bytes, as a clause of its own about the file.
QString refusalOf(const WzBoundedPicture &decoded, const WzPictureBounds &bounds)
{
    switch (decoded.refusal) {
    case WzBoundedPicture::Refusal::TooManyBytes:
        // The shift gives whole MB, rounded down: 3145728 bytes read as 3.
        return pictureText("it is larger than the %L1 MB a picture may hold").arg(bounds.maxBytes >> 20);
    case WzBoundedPicture::Refusal::TooManyPixels:
        return pictureText("it claims %1 × %2 pixels, more than the %3 a picture may hold")
            .arg(decoded.announced.width())
            .arg(decoded.announced.height())
            .arg(bounds.maxPixels);
    case WzBoundedPicture::Refusal::Failed:
        return pictureText("it cannot be read: %1").arg(decoded.reason);
    default:
        return pictureText("it is no picture of a format that can be read");
    }
}

} // namespace

QImage decodeBoundedQImage(const QByteArray &bytes, const WzPictureBounds &bounds, QString *refusal,
                           const std::atomic<bool> *canceled)
{
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return QImage();
    };
    if (isStrangerPictureFormat(bytes)) {
        // decode is not called on this path, so its byte check is repeated; the result is built
        // only to get the same wording from refusalOf.
        if (bounds.maxBytes > 0 && bytes.size() > bounds.maxBytes) {
            WzBoundedPicture tooLarge;
            tooLarge.refusal = WzBoundedPicture::Refusal::TooManyBytes;
            return refuse(refusalOf(tooLarge, bounds));
        }
        // Every size the file claims within the bounds' pixels before any is decoded.
        const WzPictureClaims claims =
            pictureClaims(bytes, bounds.maxPixels > 0 ? bounds.maxPixels : std::numeric_limits<qint64>::max());
        if (claims.isRefused())
            return refuse(claims.refusal);
        // Begun only once the claims have passed, so a refused file never starts a decode.
        WzJobBudget budget(pictureJobBounds(bounds), canceled);
        QString why;
        // The reader gets the bytes pictureClaims handed on, not the ones passed in.
        const QImage image = readStrangerPicture(claims.handed, budget, &why);
        return image.isNull() ? refuse(pictureText("it cannot be read: %1").arg(why)) : image;
    }
    const WzBoundedPicture decoded = WzBoundedPicture::decode(bytes, bounds, canceled);
    // decode sets the image only on success, so a null one always comes with a refusal to put into
    // words.
    if (decoded.image)
        return decoded.image->toQImage();
    return refuse(refusalOf(decoded, bounds));
}
