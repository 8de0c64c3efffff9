#pragma once

// Helpers of the drop tests: files to drop in a temporary folder, a drag that carries them,
// and drag events handed straight to a widget.

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

// Files of a drop in a temporary folder; pictures are real PNG files of the given size.
struct DropFiles
{
    QString picture(const QString &name, QSize size = QSize(12, 8)) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path(name), "PNG");
        return path(name);
    }
    QString file(const QString &name, const QByteArray &bytes = "data") const
    {
        QFile out(path(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path(name);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// A drag of the local files, in this order.
inline QMimeData *droppedFiles(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Straight to the widget: the application routes drag events only during a real drag.
inline void deliverDrag(QWidget &widget, QEvent &event)
{
    static_cast<QObject &>(widget).event(&event);
}
