#pragma once

#include "image/wzimage.h"
#include "image/wzresamplefilter.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <type_traits>

class WzHeldFile;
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

    // The digest of the photograph's content (WzContentDigests), set by whoever reads it for an
    // output: what the pixels come from, wherever the file lies and whatever its times say.
    QByteArray photographDigest;
    // The program's resampling filter (File > Settings), for every scaling of the cell's pixels.
    int resampleFilter = kDefaultResampleFilter;

    // Reads the settings of one cell and the program's settings the chain uses; call it in the
    // thread that owns the project.
    static WzProcessingSettings of(const WzObjectProject *project, int column, int row, int state);

    // Calls visit(name, value) for each field that decides the pixels processed from the cell: the
    // photograph by its digest and every setting of the chain that this cell's pixels depend on,
    // the values of a stage that is off or has nothing to do for the cell left out (editing them
    // changes none of its pixels). Every field of the struct is named here, so that one added
    // later either joins the inputs or says why it is none.
    template <typename Visit>
    void forEachInput(Visit &&visit) const;
    // The inputs as bytes: cells with the same key come out the same. Empty without the
    // photograph's digest.
    QByteArray pixelKey() const;

    // Sum of the offsets when offsets are on, else (0, 0).
    QPoint imageOffset() const;
    // Whether sharpening changes the pixels: it is on, with an amount and a radius.
    bool sharpens() const;
    // Whether masks paint into this cell: they are on, and the cell has a polygon or an edge to mask.
    bool masks() const;
    // The crop rectangle when cropping is on, else the whole image (empty for a null image).
    QRect cropRect(const WzImage *image) const;
    // The crop rectangle moved by the cell's offsets.
    QRect offsetCropRect(const WzImage *image) const;
    // The same for an image of the given size.
    QRect offsetCropRect(const QSize &imageSize) const;
};

// Everything that decides the bytes of a cell's single picture in an output (no tiles): the
// processing of the cell, and the picture's encoding and size. The encoder reads them from here.
struct WzPictureInputs
{
    WzProcessingSettings cell;
    int quality = 90;
    bool jpeg = true;
    QSize size;

    template <typename Visit>
    void forEachInput(Visit &&visit) const
    {
        const auto &[cell_, quality_, jpeg_, size_] = *this;
        cell_.forEachInput(visit);
        visit("quality", quality_);
        visit("jpeg", jpeg_);
        visit("size", size_);
    }
    // Empty without the photograph's digest.
    QByteArray key() const;
};

// The inputs of a value with forEachInput as bytes, each after its name: equal bytes, equal
// inputs. Floats go in as doubles, which hold every float exactly.
template <typename Inputs>
QByteArray inputsKey(const Inputs &inputs)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    inputs.forEachInput([&stream](const char *name, const auto &value) {
        using Value = std::decay_t<decltype(value)>;
        stream << QByteArray(name);
        if constexpr (std::is_same_v<Value, float>)
            stream << double(value);
        else if constexpr (std::is_same_v<Value, WzRgbaF>)
            stream << double(value.r) << double(value.g) << double(value.b) << double(value.a);
        else
            stream << value;
    });
    return key;
}

template <typename Visit>
void WzProcessingSettings::forEachInput(Visit &&visit) const
{
    [[maybe_unused]] const auto &[takenAt_, absoluteFileName_, useTiledImage_, column_, row_, state_,
                                  thumbnailEdgeLength_, cropEnabled_, crop_, cropBackground_, orientation_,
                                  transformEnabled_, individualOffset_, rowOffset_, dewobbleOffset_, levelsEnabled_,
                                  blackPoint_, gamma_, whitePoint_, neutralRed_, neutralGreen_, neutralBlue_,
                                  sharpenEnabled_, amount_, radius_, threshold_, masksEnabled_, maskColor_, feather_,
                                  maskLeft_, maskTop_, maskRight_, maskBottom_, maskPolygons_, photographDigest_,
                                  resampleFilter_] = *this;
    // Not inputs: when the copy was taken, the thumbnails' size, and where the photograph lies
    // (it counts by its digest).
    visit("photograph", photographDigest_);
    // The reader that decodes the photograph goes by its name's suffix: the same bytes named
    // otherwise may read otherwise, or not at all.
    visit("photographReader", QFileInfo(absoluteFileName_).suffix().toLower());
    visit("useTiledImage", useTiledImage_);
    visit("resampleFilter", resampleFilter_);
    visit("column", column_);
    visit("row", row_);
    visit("state", state_);
    // A stage counts with the values it uses only where it changes this cell's pixels: a stage
    // switched off, or one with nothing to do here (no mask drawn on this photograph), is no
    // input, so that editing it keeps the tiles of the photographs it leaves alone. Each stage's
    // values are named, so a stage that counts never reads like one that does not.
    if (cropEnabled_) {
        visit("crop", crop_);
        visit("orientation", orientation_);
    }
    // The offsets move the cut by their sum, whichever of them gives it (the switch included).
    const QPoint offset = imageOffset();
    if (offset != QPoint())
        visit("offset", offset);
    // The background fills what the cut takes from beyond the picture, which only a crop or an
    // offset can make it do.
    if (cropEnabled_ || offset != QPoint())
        visit("cropBackground", cropBackground_);
    if (levelsEnabled_) {
        visit("blackPoint", blackPoint_);
        visit("gamma", gamma_);
        visit("whitePoint", whitePoint_);
        visit("neutralRed", neutralRed_);
        visit("neutralGreen", neutralGreen_);
        visit("neutralBlue", neutralBlue_);
    }
    if (sharpens()) {
        visit("amount", amount_);
        visit("radius", radius_);
        visit("threshold", threshold_);
    }
    if (masks()) {
        visit("feather", feather_);
        visit("maskLeft", maskLeft_);
        visit("maskTop", maskTop_);
        visit("maskRight", maskRight_);
        visit("maskBottom", maskBottom_);
        visit("maskPolygons", maskPolygons_);
        visit("maskColor", maskColor_);
    }
}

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
// The same from the photograph held open (settings.photographDigest is its digest): what is
// decoded is what was digested. Null, with a reason in the progress, when it changed meanwhile.
WzImageSPtr loadImage(const WzHeldFile &photograph, const WzProcessingSettings &settings,
                      const WzProgressSPtr &progress);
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
