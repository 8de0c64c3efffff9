#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

// Pixmaps sized for the screen's device pixel ratio: `size` is in logical pixels. The ratio is
// the widget's, or without a widget the application's (1.0 outside a widget application). path
// names a picture built into the program (WzBuiltIn::pixmap).
QPixmap hiDpiPixmap(const QWidget *widget, const QString &path, const QSize &size,
                    Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
QPixmap hiDpiPixmapFromImage(const QWidget *widget, const QImage &image, const QSize &size,
                             Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
