/*
 * Makes synthetic images from a JSON description of size, depth and metadata, with each tile
 * filled in one colour computed from its position and level. readImage creates the target and
 * applies the metadata; read then walks the base level tile by tile, painting through readTile
 * while the pyramid is built alongside. readImage accepts any kind of target, but painting needs a
 * tiled one.
 */
#include "image/formats/wzimagereaderwriterfake.h"

#include "image/wzbuildpyramidtask.h"
#include "image/wzimage.h"
#include "image/wzpixelformat.h"
#include "image/wztiledimage.h"

#include <QColor>
#include <QCoreApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Only keys that are present change a field. A present key of the wrong type counts as empty text
// or as 0, and so clears what was there.
void applyMetadata(WzImageMetadata &metadata, const QJsonObject &entries)
{
    if (entries.contains(QLatin1String("tags"))) {
        for (const QJsonValue &tag : entries.value(QLatin1String("tags")).toArray())
            metadata.tags.append(tag.toString());
        // Tags add to those the image already has, so duplicates are removed from the whole list.
        // Entries that are not strings became empty ones above and go here.
        metadata.tags.removeAll(QString());
        metadata.tags.removeDuplicates();
    }
    auto text = [&](const char *key, QString &field, bool trimAsMetadata) {
        if (entries.contains(QLatin1String(key))) {
            const QString value = entries.value(QLatin1String(key)).toString();
            field = trimAsMetadata ? trimMetadataText(value) : value.trimmed();
        }
    };
    text("title", metadata.title, true);
    if (entries.contains(QLatin1String("description")))
        metadata.setDescription(entries.value(QLatin1String("description")).toString());
    text("author", metadata.author, false);
    text("copyright", metadata.copyright, false);
    text("source", metadata.source, false);
    text("information", metadata.information, false);
    auto number = [&](const char *key, double &field) {
        if (entries.contains(QLatin1String(key)))
            field = entries.value(QLatin1String(key)).toDouble(0);
    };
    number("latitude", metadata.latitude);
    number("longitude", metadata.longitude);
    number("heading", metadata.heading);
    number("altitude", metadata.altitude);
}

} // namespace

WzImageReaderWriterFake::WzImageReaderWriterFake(WzImage *image)
    : WzImageReaderWriter(image)
{
}

QString WzImageReaderWriterFake::formatName() const
{
    return QStringLiteral("Fake Image");
}

// Tiles alternate like a chessboard by the parity of column and row, and odd levels add green.
// Saturation is divided by level + 1: the tile at 0, 0 has 255 on level 0 and 85 on level 2. Red
// stays at 128, so the brightness is the same on all levels.
QRgb WzImageReaderWriterFake::tileColour(int column, int row, int level)
{
    const int blue = (column % 2) == (row % 2) ? 128 : 0;
    const int green = level % 2 ? 128 : 0;
    const QColor base(128, green, blue);
    return QColor::fromHsv(base.hsvHue(), base.hsvSaturation() / (level + 1), base.value(), 255).rgba();
}

bool WzImageReaderWriterFake::readImage(QIODevice *device, const WzProgressSPtr &, bool)
{
    // Bounded: the synthetic pictures of the program's tests, never a user's file.
    const QJsonDocument document = QJsonDocument::fromJson(device->readAll());
    if (!document.isObject())
        return false;
    const QJsonObject description = document.object();
    // Sizes as 64-bit numbers: a description may name more than an int holds.
    const auto side = [&](const char *key) {
        const double value = description.value(QLatin1String(key)).toDouble(0);
        // The cap keeps the conversion to 64 bits within range. A missing side, or one below 1,
        // becomes 0 and is refused below; 100.7 becomes 100.
        return value >= 1 ? qint64(std::min(value, 1e15)) : qint64(0);
    };
    const qint64 width = side("width");
    const qint64 height = side("height");
    const int depthBits = description.value(QLatin1String("depth")).toInt(8);
    // Any depth other than 16 or 32 is treated as 8 bits, one byte per component.
    const int depth = depthBits == 16 ? 2 : (depthBits == 32 ? 4 : 1);
    if (width <= 0 || height <= 0)
        return false;
    WzImage *image = target();
    // A target that already matches is kept with its description, so reading the same text again
    // does not recreate it.
    if (image->width() != width || image->height() != height || image->depth() != depth) {
        if (!checkImageSize(width, height, depth))
            return false;
        // checkImageSize has already refused sides beyond an int, so these conversions keep their
        // values.
        if (!image->create(int(width), int(height), depth, WzRgbaF{0, 0, 0, 0})) {
            setErrorString(
                QCoreApplication::translate("WzImageReader", "Not enough memory for an image of %1 x %2 pixels.")
                    .arg(width)
                    .arg(height));
            return false;
        }
        image->metadata()->description =
            QStringLiteral("Fake Image %L1 x %L2,%3").arg(width).arg(height).arg(depthBits);
    }
    // Applied after the creation, so that a description given here replaces the generated one.
    const QJsonObject entries = description.value(QLatin1String("metadata")).toObject();
    if (!entries.isEmpty())
        applyMetadata(*image->metadata(), entries);
    return true;
}

// Paints a tile of any level, allocating its memory only if it has none. It takes no lock itself;
// read holds the tile's lock around the call.
bool WzImageReaderWriterFake::readTile(WzImageTile *tile)
{
    auto *tiled = qobject_cast<WzTiledImage *>(target());
    int column = 0;
    int row = 0;
    int level = 0;
    if (!tiled || !tiled->levelOfTile(tile->id, &column, &row, &level))
        return false;
    if (!tile->hasData())
        tiled->allocateTile(tile);
    const int depth = tiled->depth();
    // Room for four components of up to 4 bytes, the largest depth readImage creates.
    uchar pixel[16];
    WzPixelFormat::fromArgb(pixel, uint(depth), tileColour(column, row, level));
    const int pixelBytes = 4 * depth;
    uchar *data = tile->bytes();
    // The whole tile is filled, including the part of an edge tile that lies beyond the image.
    for (int i = 0; i < WzImageTile::Pixels; ++i)
        std::memcpy(data + qint64(i) * pixelBytes, pixel, size_t(pixelBytes));
    tile->setState(WzImageTile::Source);
    return true;
}

bool WzImageReaderWriterFake::read(QIODevice *device, const WzProgressSPtr &progress)
{
    if (!readImage(device, progress, false))
        return false;
    auto *tiled = qobject_cast<WzTiledImage *>(target());
    if (!tiled)
        return false;
    // Comes after readImage, because the number of levels is known only once the target has its
    // size.
    startPyramid();
    tiled->setState(0);
    if (progress)
        progress->setMaximum(tiled->height());
    for (int y = 0; y < tiled->height() && !tiled->isAborted(); y += 512) {
        if (progress) {
            progress->setValue(y);
            // The abort takes effect at the loop condition, so the current row of tiles is still
            // painted.
            if (progress->isCanceled())
                tiled->setAborted(true);
        }
        for (int x = 0; x < tiled->width(); x += 512) {
            WzImageTile *tile = tiled->tileAt(x, y);
            tile->lock();
            tile->setState(WzImageTile::Filling);
            readTile(tile);
            // Replaces the Source state that readTile has just set. The pyramid builder is told
            // only after this, while the tile is still locked.
            tile->setState(WzImageTile::Modified);
            if (pyramidQueue())
                pyramidQueue()->tileFinishedAt(x, y);
            tile->unlock();
        }
        tiled->trimMemory();
    }
    // Also reached after an abort, so the builders have finished before the result is returned.
    finishPyramid(progress);
    // Every tile is painted now: the reader is not needed later and goes with the load.
    return tiled->isComplete();
}
