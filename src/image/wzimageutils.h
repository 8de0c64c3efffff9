#pragma once

#include <QImage>
#include <QString>

// Pixel filters for previews and exposure checks, and the QR code of a link.
// They work on their arguments only and may run in any thread.

// Scales the alpha byte of every pixel of a 32-bit image (truncating); colour bytes stay.
void multiplyAlpha(QImage &image, float factor);
// Opaque grey from (80 R + 160 G + 15 B) >> 8, over a 32-bit image.
void grayscaleImage(QImage &image);
// Opaque sepia tone of that grey: (g, 7g / 10, g / 4).
void sepiaImage(QImage &image);
// Black except near-white pixels, which are shown in false colour (pure white stays white).
QImage overexposureImage(const QImage &image);
// White except near-black pixels, which are shown in false colour (pure black stays black).
QImage underexposureImage(const QImage &image);
// One pixel per module with a quiet zone of two modules, medium error correction.
QImage qrCodeImage(const QString &text);
