/*
 * Applies per-pixel colour operations to images and draws QR codes. Two helpers carry the pixel
 * loops: one edits the caller's image in place, the other builds a new image and leaves its source
 * unchanged. Both bring the input to 32 bits first, so the operations see one QRgb per pixel.
 */
#include "image/wzimageutils.h"

#include <qrcodegen.hpp>

namespace {

// The 32-bit pixel formats keep one QRgb per pixel; others are converted first.
QImage as32Bit(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

int greyOf(QRgb pixel)
{
    // The weights add up to 255, not 256, so white gives 65025 >> 8 = 254.
    return (80 * qRed(pixel) + 160 * qGreen(pixel) + 15 * qBlue(pixel)) >> 8;
}

// Stretches the 16 levels of the lowest nibble over the visible range; red marks the pixel.
QRgb falseColour(QRgb pixel)
{
    // Each level from 0 to 15 maps into 0 to 127: 8 gives 64 + 4 = 68 and 15 gives 120 + 7 = 127.
    // Adding 128 to red therefore cannot overflow a byte.
    const auto spread = [](int c) { return (c % 16) * 8 + (c / 2) % 8; };
    return qRgb(spread(qRed(pixel)) + 128, spread(qGreen(pixel)), spread(qBlue(pixel)));
}

template <typename Classify>
QImage exposureImage(const QImage &source, Classify classify)
{
    const QImage image = as32Bit(source);
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = classify(in[x]);
    }
    return result;
}

template <typename PixelOp>
void forEachPixel(QImage &image, PixelOp op)
{
    // The caller's image itself is replaced, so its format may differ afterwards.
    if (image.depth() != 32)
        image = as32Bit(image);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = op(line[x]);
    }
}

} // namespace

void multiplyAlpha(QImage &image, float factor)
{
    // The product is not clamped, so factor must lie between 0 and 1. Alpha 201 at 0.5 becomes
    // 100.
    forEachPixel(image,
                 [factor](QRgb p) { return qRgba(qRed(p), qGreen(p), qBlue(p), int(float(qAlpha(p)) * factor)); });
}

void grayscaleImage(QImage &image)
{
    forEachPixel(image, [](QRgb p) {
        const int g = greyOf(p);
        return qRgb(g, g, g);
    });
}

void sepiaImage(QImage &image)
{
    forEachPixel(image, [](QRgb p) {
        const int g = greyOf(p);
        return qRgb(g, 7 * g / 10, g / 4);
    });
}

QImage overexposureImage(const QImage &image)
{
    return exposureImage(image, [](QRgb p) -> QRgb {
        // One channel below 240 is enough for black: (255, 255, 200) is not marked.
        if (qRed(p) < 240 || qGreen(p) < 240 || qBlue(p) < 240)
            return qRgb(0, 0, 0);
        if (qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255)
            return p;
        return falseColour(p);
    });
}

QImage underexposureImage(const QImage &image)
{
    return exposureImage(image, [](QRgb p) -> QRgb {
        if (qRed(p) >= 16 || qGreen(p) >= 16 || qBlue(p) >= 16)
            return qRgb(255, 255, 255);
        // Handled before falseColour, which would turn pure black into (128, 0, 0).
        if (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0)
            return p;
        return falseColour(p);
    });
}

QImage qrCodeImage(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // encodeText throws if the text does not fit into the largest symbol.
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int n = code.getSize();
    // Two modules are added on each side: a symbol of 21 modules gives 25 x 25 pixels.
    QImage image(n + 4, n + 4, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // getModule answers "light" outside the symbol, which gives the quiet zone.
    for (int y = -2; y <= n + 1; ++y)
        for (int x = -2; x <= n + 1; ++x)
            image.setPixel(x + 2, y + 2, code.getModule(x, y) ? 1 : 0);
    return image;
}
