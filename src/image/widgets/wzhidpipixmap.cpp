/*
 * Scales a picture to physical pixels and tags it with the screen's ratio, so that it is drawn at
 * its logical size with full detail. Both public functions share one helper.
 */
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"

#include <QApplication>
#include <QWidget>

namespace {

qreal pixelRatio(const QWidget *widget)
{
    if (widget)
        return widget->devicePixelRatioF();
    // qApp is an unchecked cast, so the application's type is tested first.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return qApp->devicePixelRatio();
    return 1.0;
}

QPixmap scaledForScreen(const QWidget *widget, const QPixmap &pixmap, const QSize &size, Qt::AspectRatioMode mode)
{
    const qreal ratio = pixelRatio(widget);
    // Fractions are cut: 25 logical pixels at ratio 1.5 become 37.
    const QSize target(int(ratio * size.width()), int(ratio * size.height()));
    QPixmap result = pixmap.scaled(target, mode, Qt::SmoothTransformation);
    result.setDevicePixelRatio(ratio);
    return result;
}

} // namespace

QPixmap hiDpiPixmap(const QWidget *widget, const QString &path, const QSize &size, Qt::AspectRatioMode mode)
{
    return scaledForScreen(widget, WzBuiltIn::pixmap(path), size, mode);
}

QPixmap hiDpiPixmapFromImage(const QWidget *widget, const QImage &image, const QSize &size, Qt::AspectRatioMode mode)
{
    return scaledForScreen(widget, QPixmap::fromImage(image), size, mode);
}
