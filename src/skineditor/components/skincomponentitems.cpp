/*
 * Finds the pictures that make up an icon and paints them into one preview strip. stateImageFiles
 * looks for the mouse-over and pressed pictures by file name; createPreview draws the stored paths
 * from left to right, each fitted by squareRect into a square of its own. Both kinds of picture
 * are read through the gate from libraryFolderOf. Paths and type must be set before createPreview,
 * which keeps its first result.
 */
#include "skineditor/components/skincomponentitems.h"

#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int PreviewSquare = 500;

// The order of the markers is the order of preference: the first file found wins.
QString firstExisting(const QString &folder, const QString &name, const QString &suffix,
                      std::initializer_list<const char *> markers)
{
    for (const char *marker : markers) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1String(marker) + QLatin1Char('.') + suffix;
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

int SkinIcon::typeForSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return Jpeg;
    if (lower == QLatin1String("gif"))
        return Gif;
    if (lower == QLatin1String("svg"))
        return Svg;
    // Any other suffix, not just png, counts as Png.
    return Png;
}

QRect SkinIcon::squareRect(float ratio, int side, int left)
{
    const float s = float(side);
    // Wide: ratio 2 with side 500 gives a height of 250, starting at y = 125.
    if (ratio > 1.0f)
        return QRect(left, int((s - s / ratio) * 0.5f), side, int(s / ratio));
    if (ratio < 1.0f && ratio > 0.0f)
        return QRect(left + int((s - ratio * s) * 0.5f), 0, int(ratio * s), side);
    // Square pictures, and ratios of zero or below, fill the whole square.
    return QRect(left, 0, side, side);
}

void SkinIcon::createPreview()
{
    if (!preview.isNull())
        return;
    QStringList files{filePath};
    if (!overFilePath.isEmpty())
        files.append(overFilePath);
    if (!activeFilePath.isEmpty())
        files.append(activeFilePath);
    // One square per existing picture: without an over image, the active one takes the second
    // square.
    preview = QImage(PreviewSquare * int(files.size()), PreviewSquare, QImage::Format_RGBA64);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < files.size(); ++i) {
        const int left = i * PreviewSquare;
        if (type == Svg) {
            // Bounded: read within MaxSkinPictureBytes, without its outside references.
            QSvgRenderer renderer(readSvgWithoutExternalReferences(files.at(i), libraryFolderOf(files.at(i))));
            const QRect box = renderer.viewBox();
            // The height is the divisor below; a skipped picture leaves its square transparent.
            if (!renderer.isValid() || box.height() <= 0)
                continue;
            renderer.render(&painter, squareRect(float(box.width()) / float(box.height()), PreviewSquare, left));
        } else {
            const QImage image = readRasterImage(files.at(i), libraryFolderOf(files.at(i)));
            if (image.isNull())
                continue;
            painter.drawImage(squareRect(float(image.width()) / float(image.height()), PreviewSquare, left), image);
        }
    }
}

bool isStateImage(const QString &baseName)
{
    return baseName.endsWith(QLatin1String("_o")) || baseName.endsWith(QLatin1String("_a"));
}

void stateImageFiles(const QFileInfo &file, QString &normal, QString &over, QString &active)
{
    normal = file.absoluteFilePath();
    const QString folder = file.absolutePath();
    // Keeps inner dots, so "a.b.png" is matched with "a.b_o.png".
    const QString name = file.completeBaseName();
    const QString suffix = file.suffix();
    over = firstExisting(folder, name, suffix, {"_o", "_over"});
    active = firstExisting(folder, name, suffix, {"_a", "_active"});
}

WzFileGate libraryFolderOf(const QString &file)
{
    return WzFileGate({QFileInfo(file).absolutePath()});
}
