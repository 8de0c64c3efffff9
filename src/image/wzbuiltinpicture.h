#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The pictures and icons built into the program (":/" resources, often named by a constant): read
// from there alone, so that no path a document could name reaches a picture decoder through them.
// Any other path gives an empty picture, and says so on the log.
namespace WzBuiltIn {

bool isResource(const QString &path);
QIcon icon(const QString &resource);
QPixmap pixmap(const QString &resource);
QImage image(const QString &resource);

} // namespace WzBuiltIn
