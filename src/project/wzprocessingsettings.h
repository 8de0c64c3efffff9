#pragma once

#include "image/wzimage.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QString>

class WzObjectProject;

// Everything the processing chain needs to know about one cell, copied out of the
// configuration tree in the thread that owns it. Pool threads work on such a copy only, so
// the GUI thread may edit the project while thumbnails are made.
struct WzProcessingSettings
{
    // When the copy was taken; a thumbnail made from it counts as made at this time.
    QDateTime takenAt;
    QString absoluteFileName;
    bool useTiledImage = false;
    int column = -1;
    int row = -1;
    int state = -1;
    int thumbnailEdgeLength = 256;

    bool cropEnabled = false;
    QRect crop;
    WzRgbaF cropBackground{1.0f, 1.0f, 1.0f, 1.0f};
    int orientation = 0;

    // Offsets of the cell: its own, its row's and the wobble correction of its column.
    bool transformEnabled = false;
    QPoint individualOffset;
    QPoint rowOffset;
    QPoint dewobbleOffset;

    bool levelsEnabled = false;
    int blackPoint = 0;
    float gamma = 1.0f;
    int whitePoint = 255;
    float neutralRed = 1.0f;
    float neutralGreen = 1.0f;
    float neutralBlue = 1.0f;

    bool sharpenEnabled = false;
    double amount = 60.0;
    double radius = 1.2;
    double threshold = 0.0;

    bool masksEnabled = false;
    WzRgbaF maskColor{1.0f, 1.0f, 1.0f, 1.0f};
    int feather = 0;
    bool maskLeft = false;
    bool maskTop = false;
    bool maskRight = false;
    bool maskBottom = false;
    // The mask polygons of the cell in pixels of the loaded, uncropped image.
    QList<QPolygon> maskPolygons;

    // Reads the settings of one cell; call it in the thread that owns the project.
    static WzProcessingSettings of(const WzObjectProject *project, int column, int row, int state);

    // What decides the pixels processed from the cell's file, as bytes: the file as it is on disk
    // now (path, device, inode, size, and the times of its last write and change to the
    // nanosecond; nobody can set the latter) and every setting of the chain. Cells with the same
    // key come out the same. Empty when the file cannot be looked at.
    QByteArray pixelKey() const;

    // Sum of the offsets when offsets are on, else (0, 0).
    QPoint imageOffset() const;
    // The crop rectangle when cropping is on, else the whole image (empty for a null image).
    QRect cropRect(const WzImage *image) const;
    // The crop rectangle moved by the cell's offsets.
    QRect offsetCropRect(const WzImage *image) const;
    // The same for an image of the given size.
    QRect offsetCropRect(const QSize &imageSize) const;
};

// The wobble correction of one column: the offset on the ellipse through the major offset
// (mx, my) and minor offset (nx, ny), the anchor column at angle 0. (0, 0) when the two
// offsets describe no usable ellipse.
QPoint dewobbleOffsetFor(int majorX, int majorY, int minorX, int minorY, int anchor, int columns, int column);

// The processing chain on a settings copy; the image engine does the pixel work.
namespace WzProcessingChain {
// Loads the cell's file, turned by the crop orientation; null when no such file exists. With a
// minimum size the file may be decoded reduced (see WzImage::loadReduced).
WzImageSPtr loadImage(const WzProcessingSettings &settings, const WzProgressSPtr &progress,
                      QDateTime *fileTime = nullptr, const WzImage::LoadSizeRule &minimumSize = {});
// Cut along rect (parts outside filled with the crop background), then levels.
WzImageSPtr cropAndLevels(const WzProcessingSettings &settings, const WzImageSPtr &image, const QRect &rect);
// Sharpening and masks on an image cut along rect; a point p of the loaded image lands on
// ((p - offset) * scale) - rect.topLeft in the mask.
WzImageSPtr sharpenAndMask(const WzProcessingSettings &settings, const WzImageSPtr &cropped, const QRect &rect,
                           QPointF scale, QPointF offset);
// Both stages; an empty rect stands for the offset crop rectangle.
WzImageSPtr process(const WzProcessingSettings &settings, const WzImageSPtr &image, QRect rect, QPointF scale,
                    QPointF offset);
} // namespace WzProcessingChain
