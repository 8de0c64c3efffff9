#pragma once

// Helpers of the canvas tests: pictures of a model's elements and colour probes on them.

#include "skin/elements/skinelementrectangle.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/canvas/skinelementpainter.h"
#include "skineditor/controller/wzskincontroller.h"
#include "support/skineditortesting.h"

#include <QImage>
#include <QPainter>

#include <type_traits>

inline bool sameColor(const QColor &a, const QColor &b, int tolerance = 0)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether the colour is found at (x, y) or at a pixel next to it.
inline bool colorNear(const QImage &image, int x, int y, const QColor &color, int tolerance = 0)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.rect().contains(x + dx, y + dy) && sameColor(image.pixelColor(x + dx, y + dy), color, tolerance))
                return true;
        }
    }
    return false;
}

// How many pixels of the area differ from the colour.
inline int inkIn(const QImage &image, const QRect &area, const QColor &paper = Qt::white)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += sameColor(image.pixelColor(x, y), paper) ? 0 : 1;
    }
    return count;
}

// An element (by default the model's root) drawn on white, as the canvas draws it at
// zoom 1 without a widget.
inline QImage drawnSkin(const SkinModel2SPtr &model, int previewState = SkinElementPainter::PreviewNormal,
                        SkinElementSPtr element = {}, QSize size = QSize(640, 480))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    SkinElementPainter::View view;
    view.model = model.data();
    view.previewState = previewState;
    SkinElementPainter(view).drawElement(&painter, element ? element : model->root(), true, QPoint(), 1.0f, false);
    return image;
}

inline QImage filledImage(const QColor &color, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

template <typename Kind>
QSharedPointer<Kind> placed(const SkinModel2SPtr &model, const QString &id, QRect geometry,
                            const SkinElementSPtr &parent = {})
{
    auto element = addElement<Kind>(model, id, parent);
    element->setX(geometry.x());
    element->setY(geometry.y());
    if constexpr (std::is_base_of_v<SkinElementResizable, Kind>) {
        element->setWidth(float(geometry.width()), true);
        element->setHeight(float(geometry.height()), true);
    }
    return element;
}

// A rectangle without border in one colour.
inline QSharedPointer<SkinElementRectangle> filledRect(const SkinModel2SPtr &model, const QString &id, QRect geometry,
                                                       const QColor &fill, const SkinElementSPtr &parent = {})
{
    auto rect = placed<SkinElementRectangle>(model, id, geometry, parent);
    rect->setBorderWidth(0);
    rect->backgroundColor = fill;
    return rect;
}

// The canvas widget over a model, in a window that is never shown, pictured by grabs.
struct GrabbedCanvas
{
    explicit GrabbedCanvas(const SkinModel2SPtr &model)
        : model(model)
        , canvas(controller, model, &window)
    {
        canvas.slotUpdateEditor();
    }
    QImage picture() { return canvas.grab().toImage(); }

    SkinModel2SPtr model;
    QWidget window;
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    SkinEditor2 canvas;
};
