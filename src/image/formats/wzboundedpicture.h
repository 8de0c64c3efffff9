#pragma once

#include "base/wzreaderkinds.h"
#include "image/wzimage.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// A stranger's picture (JPEG, PNG or TIFF, told by its bytes) decoded by our own readers within
// the bounds of its kind: its bytes, the pixels its header announces before anything is decoded,
// and what the decode spends in memory and time. Qt's handlers would take the file whole and
// bound nothing but its pixels.
struct WzBoundedPicture
{
    enum class Refusal { None, TooManyBytes, NoPicture, TooManyPixels, Failed };

    WzImageSPtr image;
    Refusal refusal = Refusal::None;
    // The size the header announced, for TooManyPixels.
    QSize announced;
    // The reader's or the budget's reason, for Failed.
    QString reason;

    // The size the header of a JPEG, PNG or TIFF file announces, read by our readers without
    // decoding it (within the budget of the job that asks); empty when it tells none.
    static QSize announcedSize(const QByteArray &bytes);

    static WzBoundedPicture decode(const QByteArray &bytes, const WzPictureBounds &bounds,
                                   const std::atomic<bool> *canceled = nullptr);
};

// A stranger's picture of any format we read, as a QImage: JPEG, PNG and TIFF through our readers
// as above, GIF, WebP and BMP through ours of them (wzstrangerpictures.h) once every size they
// claim is within the bounds, within the same budget. Null when refused, with why in refusal when
// one is given, as a clause of its own about the file ("it claims …"), to follow a sentence that
// names it.
QImage decodeBoundedQImage(const QByteArray &bytes, const WzPictureBounds &bounds, QString *refusal = nullptr,
                           const std::atomic<bool> *canceled = nullptr);
