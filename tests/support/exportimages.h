#pragma once

// Solid-colour photographs for the export tests, and what their outputs show.
#include "image/wzimage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace ExportFixture {

// Every file below folder, hidden ones included, relative to it, sorted.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The colour of image (column, row) of a fixture: distinct per image.
inline WzRgbaF colourOf(int column, int row)
{
    return WzRgbaF{float(40 + 40 * column) / 255.0f, float(200 - 60 * row) / 255.0f, 90.0f / 255.0f, 1.0f};
}

// The colour of the middle pixel of an image file.
inline WzRgbaF middleColour(const QString &path)
{
    WzImage image;
    if (!image.load(path, {}))
        return {};
    return image.pixelF(image.width() / 2, image.height() / 2);
}

// Whether two colours are the same but for what JPEG compression changes.
inline bool sameColour(const WzRgbaF &a, const WzRgbaF &b)
{
    return qAbs(a.r - b.r) < 0.03f && qAbs(a.g - b.g) < 0.03f && qAbs(a.b - b.b) < 0.03f;
}

inline bool writeJpeg(const QString &path, int width, int height, WzRgbaF colour, const QByteArray &profile = {})
{
    WzImageSPtr image(new WzImage(width, height, 1, colour));
    if (!profile.isEmpty())
        image->setIccProfile(profile);
    image->setOption("quality", 95);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image->save(path, {});
}

} // namespace ExportFixture
