#include "base/wzjobbudget.h"
#include "base/wzpictureclaims.h"
#include "image/formats/wzpicturebuffer.h"
#include "image/formats/wzstrangerpictures.h"

#include <QCoreApplication>
#include <QRect>
#include <QScopeGuard>

#include <webp/decode.h>

#include <algorithm>

namespace {

QString webpText(const char *text)
{
    return QCoreApplication::translate("WzWebpReader", text);
}

// What libwebp is given at a time: the budget's time and cancel are looked at between pieces.
constexpr qsizetype PieceBytes = 16 << 10;

// The bitstream to decode and where it goes: the file itself, or of an animation the first frame
// (its chunks, which libwebp reads as a file of their own) at its place on the canvas.
struct WebpFrame
{
    QByteArrayView bitstream;
    QSize canvas;
    QRect place;
};

bool findFirstFrame(QByteArrayView webp, WebpFrame &frame)
{
    QSize canvas;
    for (qsizetype at = 12; at + 8 <= webp.size();) {
        const QByteArrayView fourcc = webp.sliced(at, 4);
        const qint64 size = littleEndianAt(webp, at + 4, 4);
        if (size > webp.size() - at - 8)
            return false;
        const QByteArrayView payload = webp.sliced(at + 8, size);
        if (fourcc == "VP8X" && size >= 10)
            canvas = QSize(int(littleEndianAt(payload, 4, 3)) + 1, int(littleEndianAt(payload, 7, 3)) + 1);
        if (fourcc == "ANMF" && size >= 16) {
            if (!canvas.isValid())
                return false;
            frame.canvas = canvas;
            frame.place = QRect(int(littleEndianAt(payload, 0, 3)) * 2, int(littleEndianAt(payload, 3, 3)) * 2,
                                int(littleEndianAt(payload, 6, 3)) + 1, int(littleEndianAt(payload, 9, 3)) + 1);
            frame.bitstream = payload.sliced(16);
            return QRect(QPoint(0, 0), canvas).contains(frame.place);
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// What libwebp holds while it decodes a picture of that size beside the pixels it writes into
// ours: a lossless picture's own copy of its pixels, an alpha plane and its tables, at most.
qint64 libraryBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 5 + (qint64(1) << 20);
}

} // namespace

QImage readWebpPicture(QByteArrayView webp, WzJobBudget &budget, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = budget.reason().isEmpty() ? why : budget.reason();
        return QImage();
    };
    if (webp.size() < 12 || !webp.startsWith("RIFF") || webp.sliced(8, 4) != "WEBP")
        return fail(webpText("it is no WebP picture"));
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(webp.data()), size_t(webp.size()), &features)
        != VP8_STATUS_OK)
        return fail(webpText("it tells no size"));
    WebpFrame frame{webp, QSize(features.width, features.height), QRect(0, 0, features.width, features.height)};
    if (features.has_animation && !findFirstFrame(webp, frame))
        return fail(webpText("it holds no first frame within its canvas"));
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)
        || WebPGetFeatures(reinterpret_cast<const uint8_t *>(frame.bitstream.data()), size_t(frame.bitstream.size()),
                           &config.input)
               != VP8_STATUS_OK
        || QSize(config.input.width, config.input.height) != frame.place.size())
        return fail(webpText("it holds a frame that tells no size"));
    const bool alpha = features.has_alpha || features.has_animation;
    WzPictureBuffer canvas(budget, frame.canvas.width(), frame.canvas.height(),
                           alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const qint64 inside = libraryBytes(frame.place.size());
    if (canvas.image().isNull() || !budget.take(inside))
        return fail(webpText("it needs more memory than there is"));
    const auto giveBack = qScopeGuard([&] { budget.give(inside); });
    // Decoded straight into our pixels, each row of the frame at its place on the canvas.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.width = frame.place.width();
    config.output.height = frame.place.height();
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t *>(canvas.row(frame.place.top()) + frame.place.left());
    config.output.u.RGBA.stride = int(canvas.bytesPerLine());
    config.output.u.RGBA.size =
        size_t(canvas.bytesPerLine()) * (frame.place.height() - 1) + size_t(frame.place.width()) * 4;
    WebPIDecoder *decoder = WebPIDecode(nullptr, 0, &config);
    if (!decoder)
        return fail(webpText("it needs more memory than there is"));
    const auto end = qScopeGuard([&] {
        WebPIDelete(decoder);
        WebPFreeDecBuffer(&config.output);
    });
    const auto *data = reinterpret_cast<const uint8_t *>(frame.bitstream.data());
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (qsizetype given = 0; status == VP8_STATUS_SUSPENDED && given < frame.bitstream.size();) {
        if (budget.isSpent())
            return fail(QString());
        given = std::min(frame.bitstream.size(), given + PieceBytes);
        status = WebPIUpdate(decoder, data, size_t(given));
    }
    if (budget.isSpent())
        return fail(QString());
    if (status == VP8_STATUS_OK)
        return canvas.image();
    // A file cut short is refused, as Qt's handler refuses it.
    return fail(status == VP8_STATUS_SUSPENDED ? webpText("it ends before its picture does")
                                               : webpText("it holds a picture that cannot be decoded"));
}
