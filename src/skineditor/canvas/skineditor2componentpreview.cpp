// The picture of a new skin component: the whole skin on white, or the selected elements on
// a transparent ground with a margin around them.

#include "skineditor/canvas/skineditor2.h"

#include "skin/elements/skinelementabstractrectangle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Space left free around the selected elements.
constexpr int ComponentPreviewMargin = 20;
// Start values of the bounds search, outside every skin coordinate.
constexpr int PreviewBoundsStart = 100000;

int truncatedCoordinate(double value)
{
    return int(std::trunc(value));
}

} // namespace

QRect SkinEditor2::selectionBounds(const SkinModel2 &model)
{
    int minX = PreviewBoundsStart;
    int minY = PreviewBoundsStart;
    int maxX = -PreviewBoundsStart;
    int maxY = -PreviewBoundsStart;
    QList<SkinElementSPtr> pending{model.root()};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const SkinElementSPtr element = pending.at(next);
        pending.append(element->children);
        if (element == model.root() || !(model.selection.contains(element) || model.isParentSelected(element)))
            continue;
        const int border =
            dynamic_cast<const SkinElementAbstractRectangle *>(element.data()) ? 2 * element->borderWidth() : 0;
        minX = std::min(minX, truncatedCoordinate(element->canvasX()));
        minY = std::min(minY, truncatedCoordinate(element->canvasY()));
        maxX = std::max(maxX, truncatedCoordinate(element->canvasX() + element->width()) + border);
        maxY = std::max(maxY, truncatedCoordinate(element->canvasY() + element->height()) + border);
    }
    return QRect(minX, minY, maxX - minX, maxY - minY);
}

QImage SkinEditor2::renderPreview(bool selectionOnly)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || !model->root())
        return {};
    // Drawn as at zoom 1, in the normal look, without the editor's frames.
    SkinElementPainter::View view = painterView();
    view.model = model.data();
    view.zoom = 1.0;
    view.previewState = SkinElementPainter::PreviewNormal;
    view.guideHits = nullptr;
    SkinElementPainter elements(view);

    if (!selectionOnly) {
        QImage picture(model->width, model->height, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        elements.drawElement(&painter, model->root(), false, QPoint(), 1.0f, false);
        return picture;
    }
    const QRect bounds = selectionBounds(*model);
    QImage picture(bounds.width() + 2 * ComponentPreviewMargin, bounds.height() + 2 * ComponentPreviewMargin,
                   QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPoint offset(ComponentPreviewMargin - bounds.left(), ComponentPreviewMargin - bounds.top());
    for (const SkinElementSPtr &element : std::as_const(model->selection)) {
        if (!model->isParentSelected(element))
            elements.drawElement(&painter, element, false, offset, 1.0f, false);
    }
    return picture;
}
