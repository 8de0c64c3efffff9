#include "output/wztilelevels.h"

namespace {

// Half of a positive size, rounded to the nearest integer with halves rounded up.
int halved(int value)
{
    return (value + 1) / 2;
}

// The height that goes with a width in the image's proportion, truncated.
int heightFor(int width, const QSize &image)
{
    return int(qint64(width) * image.height() / image.width());
}

} // namespace

QList<QSize> computeLevels(const WzTileLevelSettings &settings)
{
    const QSize image = settings.imageSize;
    if (image.isEmpty() || settings.tileSize <= 0)
        return {};

    QList<QSize> levels;
    for (int width : settings.levelWidths) {
        // A level without pixels cannot be scaled to nor cut into tiles.
        if (width > 0)
            levels.append(QSize(width, heightFor(width, image)));
    }
    if (!levels.isEmpty())
        return levels;

    QSize size = image;
    if (!settings.tileWidthAuto)
        size = QSize(settings.tileWidth, heightFor(settings.tileWidth, image));
    if (size.isEmpty())
        return {};
    levels.append(size);
    while (settings.tileSize < size.width() || settings.tileSize < size.height()) {
        size = QSize(halved(size.width()), halved(size.height()));
        levels.append(size);
    }
    return levels;
}
