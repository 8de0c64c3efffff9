#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

class WzJobBudget;

// Our own readers of the picture formats a stranger may hand us beside JPEG, PNG and TIFF. Each
// takes every buffer it holds (the pixels it returns included) from the job's budget while it
// reads, and looks at the budget's time and cancel as it goes (a row, a block of codes or a piece
// of the file at a time), so that no shape of the bytes makes it spend more. The pixels are those
// Qt's handlers give for the same file; a null image when refused, with why in error (to end a
// sentence that names the file).

// The first frame of a GIF file, on its screen, as Qt's handler shows it.
QImage readGifPicture(QByteArrayView gif, WzJobBudget &budget, QString *error);

// A BMP file of the header forms, depths and compressions Qt's handler reads.
QImage readBmpPicture(QByteArrayView bmp, WzJobBudget &budget, QString *error);

// A WebP file (the first frame of an animation on its canvas), through libwebp's incremental
// decoder given the file a piece at a time.
QImage readWebpPicture(QByteArrayView webp, WzJobBudget &budget, QString *error);

// The picture of any of those formats, told by its bytes; null for other bytes.
QImage readStrangerPicture(QByteArrayView bytes, WzJobBudget &budget, QString *error);

// Whether the bytes are of one of those formats.
bool isStrangerPictureFormat(QByteArrayView bytes);
