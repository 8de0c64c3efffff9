#include "image/wzbuiltinpicture.h"

#include "image/wzimagelog.h"

namespace WzBuiltIn {

namespace {

bool checked(const QString &path)
{
    if (isResource(path))
        return true;
    qCWarning(lcImage) << "Not a picture built into the program, left empty:" << path;
    return false;
}

} // namespace

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1String(":/"));
}

QIcon icon(const QString &resource)
{
    // file-gate: a resource built into the program, checked just above; no document names it
    // Bounded: the program's own picture, of the size it was built with
    return checked(resource) ? QIcon(resource) : QIcon();
}

QPixmap pixmap(const QString &resource)
{
    // file-gate: a resource built into the program, checked just above; no document names it
    // Bounded: the program's own picture, of the size it was built with
    return checked(resource) ? QPixmap(resource) : QPixmap();
}

QImage image(const QString &resource)
{
    // file-gate: a resource built into the program, checked just above; no document names it
    // Bounded: the program's own picture, of the size it was built with
    return checked(resource) ? QImage(resource) : QImage();
}

} // namespace WzBuiltIn
