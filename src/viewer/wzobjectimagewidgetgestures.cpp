// Mouse and key gestures of the canvas: crop, offsets, colour sampling, hotspots and masks.
#include "viewer/wzobjectimagewidget.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "viewer/wzobjectimageviewer.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {

// The border does not count. The far edge is x + width and not QRect::right(), which is one less:
// with x 10 and width 5, columns 11 to 14 are inside.
bool strictlyInside(const QRect &r, QPoint p)
{
    return r.x() < p.x() && p.x() < r.x() + r.width() && r.y() < p.y() && p.y() < r.y() + r.height();
}

// Tests a square around the point, not a circle: by default an offset of 5 in both directions
// still matches, and 6 in either one does not.
bool near(QPoint a, QPoint b, int tolerance = 5)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// The same polygons in the same order, for a hotspot or a mask.
bool samePolygons(const WzObjectElement *a, const WzObjectElement *b)
{
    // A mask has a single polygon, so equal point lists are enough; an element of another type
    // counts as different.
    if (auto *ma = qobject_cast<const WzObjectElementMaskPoly *>(a)) {
        auto *mb = qobject_cast<const WzObjectElementMaskPoly *>(b);
        return mb && ma->polygon == mb->polygon;
    }
    auto *ha = qobject_cast<const WzObjectElementPolyHotspot *>(a);
    auto *hb = qobject_cast<const WzObjectElementPolyHotspot *>(b);
    if (!ha || !hb || ha->polygons.size() != hb->polygons.size())
        return false;
    // Items are compared by position and by their polygons only; their column, row and state are
    // not looked at.
    for (size_t i = 0; i < ha->polygons.size(); ++i) {
        if (ha->polygons[i]->polygons != hb->polygons[i]->polygons)
            return false;
    }
    return true;
}

// Alt on a corner makes the crop a square: the shorter side follows the pointer and the longer
// one takes its length, stopped at the image's edge beyond the moved corner. Written for a crop
// higher than wide (sides width x height, top and bottom rows, the image's height); a wider one
// is the same with the axes swapped, and with them the top-right and bottom-left corners.
void squareByCorner(bool top, bool left, int width, int height, int topRow, int bottomRow, int imageHeight, int &dx,
                    int &dy)
{
    // Solves "new height equals new width" for dy. At the top-left corner the sides become width -
    // dx and height - dy: a crop of 100 x 160 with dx 10 gives dy 70, and both sides end at 90.
    dy = (top == left ? dx : -dx) + (top ? height - width : width - height);
    // A square reaching past the top has to lose width as well as height. At the top-left corner
    // with topRow 20 and dy -30, beyond is -10, so dx grows by 10 and dy becomes -20, which puts
    // the top at row 0.
    if (top && topRow + dy < 0) {
        const int beyond = topRow + dy;
        dx += left ? -beyond : beyond;
        dy += left ? -beyond : beyond;
    }
    // Rows are inclusive, so the last one is imageHeight - 1. At the bottom-right corner with
    // bottomRow 90, dy 20 and an image 100 high, below is 11; both movements give back 11 and the
    // bottom stops at row 99.
    const int below = bottomRow + dy - (imageHeight - 1);
    if (!top && below > 0) {
        dx += left ? below : -below;
        dy += left ? below : -below;
    }
}

// Finds the item by its address. The list owns its items, so erasing destroys the item and the
// caller's pointer must not be used afterwards.
void removePolygonItem(WzObjectElementPolyHotspot *hotspot, const WzHotspotPolyItem *item)
{
    auto &items = hotspot->polygons;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->get() == item) {
            items.erase(it);
            return;
        }
    }
}

// Turns an item pointer into the index that a PolygonRef stores, or -1 if the hotspot does not
// hold the item.
int itemIndex(const WzObjectElementPolyHotspot *hotspot, const WzHotspotPolyItem *item)
{
    for (size_t i = 0; i < hotspot->polygons.size(); ++i) {
        if (hotspot->polygons[i].get() == item)
            return int(i);
    }
    return -1;
}

} // namespace

// Both points are scaled by the zoom, so their difference is divided by it: 30 at zoom 2 is 15
// image pixels. When constrained, the smaller component is dropped, and with equal ones the drag
// stays vertical.
QPoint WzObjectImageWidget::dragDelta(QPoint p, bool constrained) const
{
    int dx = roundToInt(double(p.x() - m_press.x()) / m_zoom);
    int dy = roundToInt(double(p.y() - m_press.y()) / m_zoom);
    if (constrained) {
        if (std::abs(dy) < std::abs(dx))
            dy = 0;
        else
            dx = 0;
    }
    return QPoint(dx, dy);
}

int WzObjectImageWidget::pointHotspotPlacementAt(const WzObjectElementPointHotspot *hotspot, QPoint p) const
{
    // Dividing by the zoom keeps the reach the same on the screen: 18 becomes 9 image pixels at
    // zoom 2. With a loaded custom image, half its width and height are used instead, so that it
    // can be hit anywhere on its area.
    int tolX = int(18 / m_zoom), tolY = int(18 / m_zoom);
    if (!hotspot->customImage.isEmpty() && !hotspot->customImageCache.isNull()) {
        tolX = int(float(hotspot->width / 2) / m_zoom);
        tolY = int(float(hotspot->height / 2) / m_zoom);
    }
    // The first placement in list order wins where several overlap.
    for (int i = 0; i < hotspot->points.size(); ++i) {
        const WzHotspotPointItem &item = hotspot->points.at(i);
        if (shownOnCurrent(item.column, item.row, item.state, hotspot) && std::abs(item.x - p.x()) <= tolX
            && std::abs(item.y - p.y()) <= tolY)
            return i;
    }
    return -1;
}

bool WzObjectImageWidget::polygonHotspotAt(WzObjectElementPolyHotspot *hotspot, QPoint p, int &item, int &polygon) const
{
    // Hidden items are skipped but still counted, so that the returned index fits
    // hotspot->polygons directly.
    for (size_t i = 0; i < hotspot->polygons.size(); ++i) {
        const WzHotspotPolyItem *entry = hotspot->polygons[i].get();
        if (!shownOnCurrent(entry->column, entry->row, entry->state, hotspot))
            continue;
        for (int k = 0; k < entry->polygons.size(); ++k) {
            if (entry->polygons.at(k).containsPoint(p, Qt::OddEvenFill)) {
                item = int(i);
                polygon = k;
                return true;
            }
        }
    }
    return false;
}

// ---- tool tips ----

bool WzObjectImageWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const WzObjectProjectSPtr project = m_project.toStrongRef();
        if (project) {
            auto *help = static_cast<QHelpEvent *>(event);
            int x = 0, y = 0;
            // Hotspots store image pixels, so the position is mapped without the zoom.
            mapToImage(help->pos(), x, y, true);
            const QPoint p(x, y);
            for (const WzObjectElementSPtr &element : std::as_const(project->elements())) {
                bool hit = false;
                if (auto *point = qobject_cast<WzObjectElementPointHotspot *>(element.data())) {
                    hit = pointHotspotPlacementAt(point, p) >= 0;
                } else if (auto *poly = qobject_cast<WzObjectElementPolyHotspot *>(element.data())) {
                    int item = 0, polygon = 0;
                    hit = polygonHotspotAt(poly, p, item, polygon);
                }
                if (!hit)
                    continue;
                // Without a new frame the one already shown is left alone; with one, the old frame
                // is deleted first, because m_infoFrame can track only one.
                if (QWidget *frame = element->createToolTip(project)) {
                    delete m_infoFrame.data();
                    frame->move(help->globalPos() + QPoint(20, 20));
                    frame->show();
                    m_infoFrame = frame;
                    m_infoFrameShown = true;
                }
                // The first element hit ends the search, even if it had no tool tip to show.
                break;
            }
        }
    }
    return QWidget::event(event);
}

// ---- mouse ----

void WzObjectImageWidget::mousePressEvent(QMouseEvent *event)
{
    // The strong reference keeps the project alive for the whole handler, even if a slot called
    // from here lets go of it elsewhere.
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    QSettings settings;
    const bool showPoint = settings.value(QStringLiteral("viewer/showpoinths"), true).toBool();
    const bool showPoly = settings.value(QStringLiteral("viewer/showpolyhs"), true).toBool();
    const bool cropEnabled = ip->crop()->enable();
    const bool transformEnabled = ip->transform()->enable();
    // With Ctrl held no edit may start. Ignoring the event hands it on to the parent widget.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->buttons() & Qt::LeftButton)
            setCursor(Qt::ClosedHandCursor);
        event->ignore();
        return;
    }
    // Sampling comes before the mode is looked at, so a press with the eyedropper cannot also grab
    // a hotspot or a crop handle.
    if (m_colorSampling) {
        samplePress(event->position().toPoint());
        return;
    }
    const ViewerMode m = mode();
    bool hit = false;
    // Point hotspots can also be grabbed in ViewerModeNone and ViewerModePolyHotspots, but there
    // only while they are shown. In their own mode the setting does not matter.
    if (m == ViewerModePointHotspots || ((m == ViewerModeNone || m == ViewerModePolyHotspots) && showPoint))
        hit = pointHotspotPress(event, project);
    int x = 0, y = 0;
    // The zoom stays in because the frames below are tested in zoomed coordinates.
    // pointHotspotPress() and polygonPress() map the position again without it.
    mapToImage(event->position().toPoint(), x, y, false);
    const QPoint p(x, y);
    bool polygonEditing = false;
    switch (m) {
    case ViewerModeCrop:
        if (cropEnabled)
            cropPress(p);
        else
            polygonEditing = showPoly;
        break;
    case ViewerModeDewobble:
        // The offset is dereferenced only once an axis is known to be chosen, since
        // workingAxisOffset() may give null.
        if (transformEnabled && dewobbleType() != DewobbleNone) {
            m_axisOffsetAtPress = *workingAxisOffset();
            m_press = p;
            // The frame to grab is the crop frame moved by the offset. The offset is in image
            // pixels and has to be scaled first: 12 at zoom 0.5 moves the frame by 6.
            const QRect handle = zoomedCropRect().translated(int(float(m_axisOffsetAtPress.x()) * m_zoom),
                                                             int(float(m_axisOffsetAtPress.y()) * m_zoom));
            if (strictlyInside(handle, p))
                m_dewobbleDrag = true;
        } else {
            polygonEditing = showPoly;
        }
        break;
    case ViewerModeIndividual:
        if (transformEnabled) {
            m_press = p;
            m_individualOffsetAtPress = m_individualOffset;
            const QRect handle = zoomedCropRect().translated(int(float(m_individualOffset.x()) * m_zoom),
                                                             int(float(m_individualOffset.y()) * m_zoom));
            if (strictlyInside(handle, p))
                m_individualDrag = true;
        } else {
            polygonEditing = showPoly;
        }
        break;
    case ViewerModeMasks:
        polygonEditing = ip->masks()->enable() || showPoly;
        break;
    case ViewerModePolyHotspots:
        polygonEditing = true;
        break;
    case ViewerModeNone:
    case ViewerModePointHotspots:
        polygonEditing = showPoly;
        break;
    }
    bool endedEarly = false;
    // polygonPress() stands to the left of the || so that it runs even if a point hotspot was
    // already hit.
    if (polygonEditing)
        hit = polygonPress(event, project, endedEarly) || hit;
    // A press that drew or reshaped a polygon reports no hit but sets endedEarly, so both have to
    // be false before it counts as a click on the object.
    if (m == ViewerModeNone && !hit && !endedEarly)
        emit signalObjectClicked();
    // A single click of a drawing tool that did nothing: the user is told what would.
    if ((m == ViewerModePointHotspots || m == ViewerModePolyHotspots || m == ViewerModeMasks) && !hit && !endedEarly
        && !m_drawingPolygon) {
        updateToolHint();
        showToolHint();
    }
}

void WzObjectImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        setCursor((event->buttons() & Qt::LeftButton) ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        event->ignore();
        return;
    }
    // Clearing the flag at once lets the first move start the timer and keeps the following moves
    // from starting more of them.
    if (m_infoFrameShown) {
        m_infoFrameShown = false;
        QTimer::singleShot(500, this, &WzObjectImageWidget::hideTooltip);
    }
    // This gesture can begin in several modes, so it is served before the switch. The return also
    // keeps the other gestures out until the release clears the flags.
    if (m_pointMove || m_pointResize) {
        if (event->buttons() & Qt::LeftButton)
            pointHotspotMove(project, event->position().toPoint());
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (m_colorSampling) {
        // The position is taken relative to the shown image's corner and compared with that
        // image's own size.
        const QPoint v = pos - QPoint(m_imagePosX, m_imagePosY);
        const bool inside = m_visibleImage && v.x() > 0 && v.y() > 0 && v.x() < m_visibleImage->width()
                            && v.y() < m_visibleImage->height();
        if (inside)
            setCursor(QCursor(QPixmap(QStringLiteral(":/images/eyedropper_cursor.png")), 7, 25));
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    int x = 0, y = 0;
    mapToImage(pos, x, y, false);
    const QPoint p(x, y);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (mode()) {
    case ViewerModeCrop:
        if (!ip->crop()->enable())
            break;
        // During a drag the handle chosen at the press stays in force; handles are looked up again
        // only when hovering.
        if (m_cropDrag != DragNone)
            cropMove(p, event->modifiers());
        else
            cropHover(p);
        break;
    case ViewerModeDewobble:
        if (!ip->transform()->enable())
            break;
        // The offset is the one at the press plus the whole drag, not the last one plus a step, so
        // Shift can be pressed or released on the way and the result still fits the pointer.
        if (m_dewobbleDrag) {
            *workingAxisOffset() = m_axisOffsetAtPress + dragDelta(p, shift);
            emit signalDewobbleChanged();
            update();
        } else if (QPoint *axis = workingAxisOffset()) {
            const QRect handle =
                zoomedCropRect().translated(int(float(axis->x()) * m_zoom), int(float(axis->y()) * m_zoom));
            setCursor(strictlyInside(handle, p) ? *m_cursorAll : QCursor(Qt::ArrowCursor));
        } else {
            // Reached when there is no offset to work on: the forbidden cursor over the image
            // tells that nothing can be dragged.
            const bool over = m_visibleImage && p.x() >= 0 && p.y() >= 0 && p.x() < m_visibleImage->width()
                              && p.y() < m_visibleImage->height();
            setCursor(over ? Qt::ForbiddenCursor : Qt::ArrowCursor);
        }
        break;
    case ViewerModeIndividual:
        if (!ip->transform()->enable())
            break;
        if (m_individualDrag) {
            m_individualOffset = m_individualOffsetAtPress + dragDelta(p, shift);
            emit signalIndOffChanged();
            update();
        } else {
            const QPoint total = m_individualOffset + project->dewobbleOffset(m_row, m_column, m_state)
                                 + project->rowOffset(m_row, m_column, m_state);
            const QRect handle =
                zoomedCropRect().translated(int(float(total.x()) * m_zoom), int(float(total.y()) * m_zoom));
            setCursor(strictlyInside(handle, p) ? *m_cursorAll : QCursor(Qt::ArrowCursor));
        }
        break;
    case ViewerModeMasks:
    case ViewerModePolyHotspots:
        if (mode() == ViewerModeMasks && !ip->masks()->enable())
            break;
        // Vertices are stored in image pixels, so the position is mapped again, this time without
        // the zoom.
        mapToImage(pos, x, y, true);
        if (m_drawingPolygon) {
            m_rubberBand = QPoint(x, y);
            update();
        } else if ((event->buttons() & Qt::LeftButton) && m_vertexDrag) {
            // Resolved anew on each move, because an undo may have replaced the lists in the
            // meantime. The index test covers a polygon that has become shorter.
            if (QPolygon *polygon = resolve(m_currentPolygon); polygon && m_vertexIndex < polygon->size()) {
                (*polygon)[m_vertexIndex] = QPoint(x, y);
                update();
            }
        }
        break;
    default:
        break;
    }
}

void WzObjectImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        setCursor(Qt::ArrowCursor);
        event->ignore();
        return;
    }
    // Finished before the switch, as the gesture is not tied to one mode.
    if (m_pointMove || m_pointResize) {
        pointHotspotRelease(project);
        return;
    }
    switch (mode()) {
    case ViewerModeCrop:
        if (m_cropDrag != DragNone) {
            m_cropDrag = DragNone;
            // A plain click on a handle leaves the rectangle as it was and must not become an
            // edit.
            if (m_cropRect != m_cropRectAtPress)
                emit signalCropChanged(m_cropRect.x(), m_cropRect.y(), m_cropRect.width(), m_cropRect.height(),
                                       CropRectChanged);
        }
        break;
    case ViewerModeDewobble:
        if (m_dewobbleDrag) {
            m_dewobbleDrag = false;
            if (*workingAxisOffset() != m_axisOffsetAtPress) {
                int values[7];
                // The signal carries all seven values, so they are filled from the stored node
                // first; then the anchor and the dragged pair are replaced. For the minor axis
                // index is 3, and the offset goes to values[3] and values[4].
                dewobbleNodeValues(values);
                values[0] = m_anchorImage;
                const QPoint axis = *workingAxisOffset();
                const int index = dewobbleType() == DewobbleMajorAxis ? 1 : dewobbleType() == DewobbleMinorAxis ? 3 : 5;
                values[index] = axis.x();
                values[index + 1] = axis.y();
                emitDewobble(values, false);
            }
        }
        break;
    case ViewerModeIndividual:
        if (m_individualDrag) {
            m_individualDrag = false;
            // The new offset is sent as a whole, not as the distance dragged. A drag that ends
            // where it began sends nothing.
            if (m_individualOffset != m_individualOffsetAtPress)
                emit signalModifyIndividualTransform(tr("Modify Individual Offset"), m_individualOffset.x(),
                                                     m_individualOffset.y(), m_column, m_row, m_state, false);
        }
        break;
    default:
        break;
    }
    if (m_vertexDrag) {
        // A vertex that did not move (and no point inserted on an edge) is no edit.
        m_vertexDrag = false;
        const WzObjectElementSPtr active = project->activeElement();
        // The polygon or the active element may have gone during the drag; then there is nothing
        // to report.
        if (resolve(m_currentPolygon) && active) {
            if (qobject_cast<WzObjectElementMaskPoly *>(active.data())) {
                if (m_maskCopy && !samePolygons(m_maskCopy.data(), active.data()))
                    emit signalModifyObjectElement(tr("Modify Mask Polygon"), m_maskCopy, active,
                                                   ElementMaskPolygonChanged);
            } else if (qobject_cast<WzObjectElementPolyHotspot *>(active.data())) {
                if (m_polyHotspotCopy && !samePolygons(m_polyHotspotCopy.data(), active.data()))
                    emit signalModifyObjectElement(tr("Modify Polygon Hotspot"), m_polyHotspotCopy, active,
                                                   ElementHotspotPolygonChanged);
            }
        }
    }
}

void WzObjectImageWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || m_colorSampling)
        return;
    int x = 0, y = 0;
    mapToImage(event->position().toPoint(), x, y, true);
    const QPoint p(x, y);
    const ViewerMode m = mode();
    if (m == ViewerModePointHotspots || m == ViewerModePolyHotspots) {
        const WzObjectElementSPtr active = project->activeElement();
        if (auto *point = qobject_cast<WzObjectElementPointHotspot *>(active.data())) {
            // A hotspot already shown on the current image is not placed a second time; the
            // double-click only ends its being active.
            bool shown = false;
            for (const WzHotspotPointItem &item : std::as_const(point->points))
                shown = shown || shownOnCurrent(item.column, item.row, item.state, point);
            if (shown) {
                project->setActiveObjectElement(WzObjectElementSPtr());
            } else {
                // Cloned before the append, so that the copy lacks the new placement and can be
                // sent as the earlier state.
                const WzObjectElementSPtr copy = active->clone();
                point->points.append(WzHotspotPointItem{m_column, m_row, m_state, p.x(), p.y()});
                emit signalModifyObjectElement(tr("Place Point Hotspot"), copy, active, ElementPointHotspotPlacement);
            }
        } else if (auto *poly = qobject_cast<WzObjectElementPolyHotspot *>(active.data())) {
            // Qt delivers the first press of a double-click as an ordinary press, for which
            // polygonPress() has already added the point. The second press arrives here, so ending
            // the drawing adds no duplicate.
            if (m_drawingPolygon) {
                finishPolygon();
            } else {
                WzHotspotPolyItem *item = poly->polygonAt(m_column, m_row, m_state);
                if (!item) {
                    auto added = std::make_unique<WzHotspotPolyItem>();
                    added->column = m_column;
                    added->row = m_row;
                    added->state = m_state;
                    // Taken before the unique_ptr is moved into the list. The move changes only
                    // the owner, not the item's address, so the pointer stays valid.
                    item = added.get();
                    poly->polygons.push_back(std::move(added));
                }
                // Cloned before the polygon is appended; finishPolygon() sends this copy as the
                // state before the creation.
                m_polyHotspotCopy = active->clone();
                item->polygons.append(QPolygon{p});
                // The new polygon is the last in its item, hence size - 1.
                m_newHotspotPolygon = PolygonRef{active, itemIndex(poly, item), int(item->polygons.size()) - 1};
                m_currentPolygon = m_newHotspotPolygon;
                m_rubberBand = p;
                m_drawingPolygon = true;
            }
        } else {
            QMessageBox::warning(this, tr("Warning"),
                                 tr("You have to pick a hotspot from the hotspots list first, or create one there!"),
                                 QMessageBox::Ok);
        }
        update();
    } else if (m == ViewerModeMasks) {
        if (m_drawingPolygon) {
            finishPolygon();
        } else {
            // Until finishPolygon() reports it, the mask lives only in m_masks. No signal is sent
            // while it is being drawn, so an abandoned drawing leaves no edit behind.
            m_newMask.reset(new WzObjectElementMaskPoly());
            m_newMask->id = QUuid::createUuid().toString(QUuid::WithBraces);
            m_newMask->column = m_column;
            m_newMask->row = m_row;
            m_newMask->state = m_state;
            m_newMask->polygon = QPolygon{p};
            m_masks.append(m_newMask);
            m_currentPolygon = PolygonRef{m_newMask, -1, -1};
            m_rubberBand = p;
            m_drawingPolygon = true;
        }
        update();
    }
}

// Ends a drawing for the double-click, the right-click, Escape and the click on the first point
// alike. Three points or more are reported as one edit; fewer enclose no area and are taken out
// again.
void WzObjectImageWidget::finishPolygon()
{
    // Cleared before the tests, so that the early return ends the drawing as well.
    m_drawingPolygon = false;
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !resolve(m_currentPolygon)) {
        m_newMask.reset();
        m_newHotspotPolygon.clear();
        return;
    }
    if (m_newMask) {
        if (m_newMask->polygon.size() > 2) {
            // The creation signal goes out first, so that a directly connected slot has run before
            // the mask becomes the active element.
            const WzObjectElementSPtr mask = m_newMask;
            emit signalCreateObjectElement(tr("Create Mask Polygon"), mask);
            project->setActiveObjectElement(mask);
        } else {
            // Too few points: the mask was never reported, so taking it out of the canvas's own
            // list is enough.
            m_masks.removeOne(m_newMask);
            m_currentPolygon.clear();
        }
        m_newMask.reset();
    }
    if (!m_newHotspotPolygon.isNull()) {
        const QPolygon *polygon = resolve(m_newHotspotPolygon);
        const WzObjectElementSPtr element = m_newHotspotPolygon.element;
        if (polygon && polygon->size() > 2) {
            emit signalModifyObjectElement(tr("Create Hotspot Polygon"), m_polyHotspotCopy, element,
                                           ElementHotspotPolygonCreated);
        } else if (auto *hotspot = qobject_cast<WzObjectElementPolyHotspot *>(element.data())) {
            m_currentPolygon.clear();
            // The unfinished polygon was appended last, so removing the last one takes it back. An
            // item left empty goes too, including one that the double-click added just for this
            // drawing.
            if (WzHotspotPolyItem *item = hotspot->polygonAt(m_column, m_row, m_state)) {
                if (!item->polygons.isEmpty())
                    item->polygons.removeLast();
                if (item->polygons.isEmpty())
                    removePolygonItem(hotspot, item);
            }
        }
        m_newHotspotPolygon.clear();
    }
}

// ---- crop ----

int WzObjectImageWidget::cropHandleAt(QPoint p) const
{
    // The points stand in the order of CropDrag, so the loop index is already the result: index 3
    // is the bottom-right corner, DragBottomRight. Corners are tried first and win where they
    // overlap the handle of a side.
    const QRect r = zoomedCropRect();
    const QPoint points[8] = {
        r.topLeft(),
        QPoint(r.x() + r.width(), r.y()),
        QPoint(r.x(), r.y() + r.height()),
        QPoint(r.x() + r.width(), r.y() + r.height()),
        QPoint(r.x() + r.width() / 2, r.y()),
        QPoint(r.x(), r.y() + r.height() / 2),
        QPoint(r.x() + r.width(), r.y() + r.height() / 2),
        QPoint(r.x() + r.width() / 2, r.y() + r.height()),
    };
    for (int i = 0; i < 8; ++i) {
        if (near(p, points[i]))
            return i;
    }
    return strictlyInside(r, p) ? int(DragMove) : int(DragNone);
}

void WzObjectImageWidget::cropHover(QPoint p)
{
    // p is zoomed, so the image's size has to be scaled before the comparison: an image 300 wide
    // ends at 150 at zoom 0.5.
    if (p.x() < 1 || p.y() < 1 || p.x() >= int(float(m_imageWidth) * m_zoom)
        || p.y() >= int(float(m_imageHeight) * m_zoom)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    switch (cropHandleAt(p)) {
    case DragTopLeft:
    case DragBottomRight:
        setCursor(*m_cursorFDiag);
        break;
    case DragTopRight:
    case DragBottomLeft:
        setCursor(*m_cursorBDiag);
        break;
    case DragTop:
    case DragBottom:
        setCursor(*m_cursorVer);
        break;
    case DragLeft:
    case DragRight:
        setCursor(*m_cursorHor);
        break;
    case DragMove:
        setCursor(*m_cursorAll);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void WzObjectImageWidget::cropPress(QPoint p)
{
    m_press = p;
    // Serves twice: cropMove() computes each new rectangle from it, and mouseReleaseEvent()
    // compares the result with it.
    m_cropRectAtPress = m_cropRect;
    m_cropDrag = cropHandleAt(p);
}

void WzObjectImageWidget::cropMove(QPoint p, Qt::KeyboardModifiers modifiers)
{
    const int W = m_imageWidth, H = m_imageHeight;
    const QRect s = m_cropRectAtPress;
    // The edges are inclusive: x 10 with width 100 ends at column 109. This is why the limits
    // below are W - 1 and H - 1.
    const int sLeft = s.x(), sTop = s.y(), sRight = s.x() + s.width() - 1, sBottom = s.y() + s.height() - 1;
    const bool corner = m_cropDrag >= DragTopLeft && m_cropDrag <= DragBottomRight;
    if (m_cropDrag == DragMove) {
        // When the whole frame is moved, Shift holds it to one axis; on a corner the same key
        // keeps the proportions.
        const QPoint d = dragDelta(p, modifiers & Qt::ShiftModifier);
        m_cropRect = s.translated(d);
        update();
        emit signalCropChanging(m_cropRect);
        return;
    }
    QPoint delta = dragDelta(p, false);
    int dx = delta.x(), dy = delta.y();
    // Alt is tested first, so with both keys held the crop becomes a square.
    if (corner && (modifiers & Qt::AltModifier)) {
        const bool top = m_cropDrag == DragTopLeft || m_cropDrag == DragTopRight;
        const bool left = m_cropDrag == DragTopLeft || m_cropDrag == DragBottomLeft;
        // The other branch hands over the same values with the axes swapped: left for top, height
        // for width, columns for rows and dy for dx. A crop that is already square takes that
        // branch too.
        if (s.width() < s.height())
            squareByCorner(top, left, s.width(), s.height(), sTop, sBottom, H, dx, dy);
        else
            squareByCorner(left, top, s.height(), s.width(), sLeft, sRight, W, dy, dx);
    } else if (corner && (modifiers & Qt::ShiftModifier)) {
        // The larger movement leads and the other is derived from it. A crop of 200 x 100 has a =
        // 2, so dx 40 and dy 10 at the bottom-right corner turn into dx 40 and dy 20.
        const float a = float(s.width()) / float(s.height());
        const bool falling = m_cropDrag == DragTopLeft || m_cropDrag == DragBottomRight;
        // At the top-left and bottom-right corners dx and dy have the same sign. At the other two
        // they are opposite: pulling the top-right corner to the right has to move it up.
        const float sign = falling ? 1.0f : -1.0f;
        if (std::abs(dy) < std::abs(dx))
            dy = int(sign * float(dx) / a);
        else
            dx = int(sign * float(dy) * a);
        // Sets one movement to its limit and derives the other from it again, so that stopping at
        // an edge keeps the proportions. With the left edge at 10, a = 2 and dx -30 on the
        // top-left corner, fixX(-10) gives dy -5.
        auto fixX = [&](int newDx) {
            dx = newDx;
            dy = int(sign * float(dx) / a);
        };
        auto fixY = [&](int newDy) {
            dy = newDy;
            dx = int(sign * float(dy) * a);
        };
        const bool movesLeft = m_cropDrag == DragTopLeft || m_cropDrag == DragBottomLeft;
        const bool movesTop = m_cropDrag == DragTopLeft || m_cropDrag == DragTopRight;
        // The horizontal limits can come first: a later fixY() only shortens the movement, so dx
        // does not leave its range again.
        if (movesLeft && sLeft + dx < 0)
            fixX(-sLeft);
        if (!movesLeft && sRight + dx > W - 1)
            fixX(W - 1 - sRight);
        if (movesTop && sTop + dy < 0)
            fixY(-sTop);
        if (!movesTop && sBottom + dy > H - 1)
            fixY(H - 1 - sBottom);
    }
    // Only the edges that belong to the dragged handle move; the others keep their place from the
    // press. The limits here also hold for a drag without Alt or Shift.
    int left = sLeft, top = sTop, right = sRight, bottom = sBottom;
    if (m_cropDrag == DragTopLeft || m_cropDrag == DragBottomLeft || m_cropDrag == DragLeft)
        left = std::max(0, sLeft + dx);
    if (m_cropDrag == DragTopLeft || m_cropDrag == DragTopRight || m_cropDrag == DragTop)
        top = std::max(0, sTop + dy);
    if (m_cropDrag == DragTopRight || m_cropDrag == DragBottomRight || m_cropDrag == DragRight)
        right = std::min(sRight + dx, W - 1);
    if (m_cropDrag == DragBottomLeft || m_cropDrag == DragBottomRight || m_cropDrag == DragBottom)
        bottom = std::min(sBottom + dy, H - 1);
    const QRect candidate(QPoint(left, top), QPoint(right, bottom));
    // A side has to be at least 21 pixels long, otherwise the last accepted rectangle stays. This
    // also stops an edge dragged past the opposite one, where the width or height would drop to
    // zero or below.
    if (candidate.width() > 20 && candidate.height() > 20) {
        m_cropRect = candidate;
        update();
    }
    emit signalCropChanging(m_cropRect);
}

// ---- colour sampling ----

void WzObjectImageWidget::samplePress(QPoint pos)
{
    // Averages a block of 3 x 3 pixels around the centre, cut off at the image's edges: around (0,
    // 0) only columns and rows 0 and 1 are left, four pixels.
    auto average = [](const WzImageSPtr &image, QPoint centre, QColor &colour) {
        if (!image)
            return false;
        const int x0 = std::max(0, centre.x() - 1), x1 = std::min(centre.x() + 1, image->width() - 1);
        const int y0 = std::max(0, centre.y() - 1), y1 = std::min(centre.y() + 1, image->height() - 1);
        // A centre more than one pixel outside the image leaves no column or no row. Returning
        // here also keeps n from being 0 in the divisions below.
        if (x1 < x0 || y1 < y0)
            return false;
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const WzRgbaF c = image->pixelF(x, y);
                r += c.r, g += c.g, b += c.b;
                ++n;
            }
        }
        // QColor takes fractions from 0 to 1, while the averaged values are plain floats, so they
        // are clamped.
        colour.setRedF(std::clamp(r / float(n), 0.0f, 1.0f));
        colour.setGreenF(std::clamp(g / float(n), 0.0f, 1.0f));
        colour.setBlueF(std::clamp(b / float(n), 0.0f, 1.0f));
        return true;
    };
    QColor processed;
    // The shown image is read at the pixel under the pointer, the source image further down at the
    // unzoomed position. The result is not tested here: without a sample, processed stays an
    // invalid QColor.
    average(m_visibleImage, pos - QPoint(m_imagePosX, m_imagePosY), processed);
    int x = 0, y = 0;
    mapToImage(pos, x, y, true);
    QColor original;
    if (average(m_sourceImage, QPoint(x, y), original))
        emit signalColorSampled(original, processed);
}

// ---- point hotspots ----

bool WzObjectImageWidget::pointHotspotPress(QMouseEvent *event, const WzObjectProjectSPtr &project)
{
    // A right-click grabs nothing here and is left to the rest of the press handling.
    if (event->button() == Qt::RightButton)
        return false;
    int x = 0, y = 0;
    mapToImage(event->position().toPoint(), x, y, true);
    const QPoint p(x, y);
    const float z = m_zoom;
    for (const WzObjectElementSPtr &element : std::as_const(project->elements())) {
        auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(element.data());
        if (!hotspot)
            continue;
        // Only the active hotspot can be resized, and only with a custom image. Its corners are
        // tried before its area, since a press there would otherwise count as a move.
        if (project->activeElement() == element && !hotspot->customImage.isEmpty()) {
            // The hotspot's size is in screen pixels and its position in image pixels, so half the
            // size is divided by the zoom: a width of 60 at zoom 2 reaches 15 image pixels to each
            // side.
            const int hw = int(float(hotspot->width / 2) / z), hh = int(float(hotspot->height / 2) / z);
            for (const WzHotspotPointItem &item : std::as_const(hotspot->points)) {
                if (!shownOnCurrent(item.column, item.row, item.state, hotspot))
                    continue;
                for (const QPoint &corner : {QPoint(item.x - hw, item.y - hh), QPoint(item.x + hw, item.y - hh),
                                             QPoint(item.x - hw, item.y + hh), QPoint(item.x + hw, item.y + hh)}) {
                    if (std::abs(corner.x() - p.x()) < 6 / z && std::abs(corner.y() - p.y()) < 6 / z) {
                        m_pointResize = true;
                        m_pointPress = p;
                        m_heightAtPress = hotspot->height;
                        m_widthAtPress = hotspot->width;
                        // A height of 0 would divide by zero, so the hotspot then counts as
                        // square.
                        m_aspectAtPress = hotspot->height ? double(hotspot->width) / double(hotspot->height) : 1.0;
                        return true;
                    }
                }
            }
        }
        const int index = pointHotspotPlacementAt(hotspot, p);
        if (index >= 0) {
            // The hotspot has to become the active element, because pointHotspotMove() and
            // pointHotspotRelease() find it that way.
            project->setActiveObjectElement(element);
            m_pointMove = true;
            m_pointPress = p;
            m_placementAtPress = QPoint(hotspot->points.at(index).x, hotspot->points.at(index).y);
            return true;
        }
    }
    return false;
}

void WzObjectImageWidget::pointHotspotMove(const WzObjectProjectSPtr &project, QPoint pos)
{
    // If the active element has changed to another type or to none since the press, the move does
    // nothing.
    auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(project->activeElement().data());
    if (!hotspot)
        return;
    int x = 0, y = 0;
    mapToImage(pos, x, y, true);
    const QPoint p(x, y);
    for (WzHotspotPointItem &item : hotspot->points) {
        if (!shownOnCurrent(item.column, item.row, item.state, hotspot))
            continue;
        if (m_pointMove) {
            // Adding the movement to the old placement keeps the grabbed spot under the pointer. A
            // point at x 100 grabbed at 105 goes to 115 when the pointer reaches 120.
            item.x = m_placementAtPress.x() + (p.x() - m_pointPress.x());
            item.y = m_placementAtPress.y() + (p.y() - m_pointPress.y());
        } else {
            // Multiplied by the zoom again because the hotspot's size is in screen pixels. Moving
            // up gives a negative d and makes the hotspot larger.
            const double d = double(p.y() - m_pointPress.y()) * m_zoom;
            if (m_aspectAtPress >= 1) {
                const double w = std::max(1.0, m_widthAtPress - 2 * d / m_aspectAtPress);
                hotspot->height = int(w / m_aspectAtPress);
                hotspot->width = int(w);
            } else {
                // The hotspot lies centred on its point, so the height changes by twice the
                // movement. From 40 x 80, ten screen pixels up give d -10, height 100 and, with
                // the aspect of 0.5, width 50.
                const double h = std::max(1.0, m_heightAtPress - 2 * d);
                hotspot->height = int(h);
                hotspot->width = int(h * m_aspectAtPress);
            }
        }
        update();
    }
}

void WzObjectImageWidget::pointHotspotRelease(const WzObjectProjectSPtr &project)
{
    const WzObjectElementSPtr active = project->activeElement();
    if (auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(active.data())) {
        for (int i = 0; i < hotspot->points.size(); ++i) {
            const WzHotspotPointItem item = hotspot->points.at(i);
            if (!shownOnCurrent(item.column, item.row, item.state, hotspot))
                continue;
            const bool moved = m_pointMove && QPoint(item.x, item.y) != m_placementAtPress;
            const bool resized = m_pointResize && hotspot->width != m_widthAtPress;
            if (!moved && !resized)
                continue;
            // The element was changed in place during the drag, so a clone made now already has
            // the new values. The ones stored at the press are put back into it to get the earlier
            // state.
            const WzObjectElementSPtr copy = active->clone();
            auto *before = qobject_cast<WzObjectElementPointHotspot *>(copy.data());
            if (moved) {
                before->points[i].x = m_placementAtPress.x();
                before->points[i].y = m_placementAtPress.y();
            } else {
                before->width = m_widthAtPress;
                before->height = m_heightAtPress;
            }
            emit signalModifyObjectElement(moved ? tr("Move Point Hotspot") : tr("Resize Point Hotspot"), copy, active,
                                           ElementPointHotspotPlacement);
        }
    }
    // Cleared even if no hotspot was active any more, or the moves that follow would still be
    // taken for this gesture.
    m_pointMove = false;
    m_pointResize = false;
}

// ---- polygons ----

bool WzObjectImageWidget::polygonPress(QMouseEvent *event, const WzObjectProjectSPtr &project, bool &endedEarly)
{
    int x = 0, y = 0;
    mapToImage(event->position().toPoint(), x, y, true);
    const QPoint p(x, y);
    // Keeps the reach at six pixels on the screen: 3 image pixels at zoom 2 and 12 at zoom 0.5.
    const double tolerance = 6 / m_zoom;
    const bool right = event->button() == Qt::RightButton;
    QPolygon *current = resolve(m_currentPolygon);
    // While a polygon is being drawn, a press does nothing but extend or end it; selecting and
    // reshaping have to wait.
    if (m_drawingPolygon && current) {
        endedEarly = true;
        if (right) {
            emit signalDontShowContextMenu();
            finishPolygon();
        } else if (std::abs(p.x() - current->first().x()) <= tolerance
                   && std::abs(p.y() - current->first().y()) <= tolerance) {
            // The first point is not added again: the polygon counts as closed without it, with
            // its last point joined to the first.
            finishPolygon();
        } else {
            current->append(p);
        }
        update();
        return false;
    }
    const WzObjectElementSPtr active = project->activeElement();
    auto *activeMask = qobject_cast<WzObjectElementMaskPoly *>(active.data());
    auto *activeHotspot = qobject_cast<WzObjectElementPolyHotspot *>(active.data());
    if (current) {
        QList<PolygonRef> candidates;
        if (activeMask) {
            candidates << PolygonRef{active, -1, -1};
        } else if (activeHotspot) {
            // Each polygon the item for the current image holds can be reshaped, not just the
            // selected one.
            if (WzHotspotPolyItem *item = activeHotspot->polygonAt(m_column, m_row, m_state)) {
                const int index = itemIndex(activeHotspot, item);
                for (int k = 0; k < item->polygons.size(); ++k)
                    candidates << PolygonRef{active, index, k};
            }
        }
        // Vertices come before edges. A press close to a vertex is often close to an edge as well
        // and would otherwise insert another point beside it.
        for (const PolygonRef &ref : std::as_const(candidates)) {
            QPolygon *polygon = resolve(ref);
            for (int i = 0; polygon && i < polygon->size(); ++i) {
                const QPoint vertex = polygon->at(i);
                if (std::abs(vertex.x() - p.x()) > tolerance || std::abs(vertex.y() - p.y()) > tolerance)
                    continue;
                m_currentPolygon = ref;
                endedEarly = true;
                if (right) {
                    emit signalDontShowContextMenu();
                    if (activeMask) {
                        // A triangle that loses a vertex encloses nothing, so with three points
                        // the whole mask is deleted.
                        if (polygon->size() < 4) {
                            emit signalDeleteObjectElement(tr("Delete Mask Polygon"), active);
                            project->setActiveObjectElement(WzObjectElementSPtr());
                            m_currentPolygon.clear();
                        } else {
                            // The mask holds its polygon directly, so the pointer stays right
                            // after the clone, and remove() detaches the points from any copy that
                            // shares them.
                            const WzObjectElementSPtr copy = active->clone();
                            polygon->remove(i);
                            emit signalModifyObjectElement(tr("Modify Mask Polygon"), copy, active,
                                                           ElementMaskPolygonChanged);
                        }
                    } else {
                        m_polyHotspotCopy = active->clone();
                        // The copy shares the hotspot's lists: found again, the polygon is the
                        // hotspot's own, and the edit leaves the copy as it was.
                        polygon = resolve(ref);
                        // The same limit as for masks, but only this polygon goes; the hotspot and
                        // its other polygons stay.
                        if (polygon->size() < 4) {
                            activeHotspot->polygons[size_t(ref.item)]->polygons.removeAt(ref.polygon);
                            m_currentPolygon.clear();
                            emit signalModifyObjectElement(tr("Delete Hotspot Polygon"), m_polyHotspotCopy, active,
                                                           ElementHotspotPolygonDeleted);
                        } else {
                            polygon->remove(i);
                            emit signalModifyObjectElement(tr("Modify Hotspot Polygon"), m_polyHotspotCopy, active,
                                                           ElementHotspotPolygonDeleted);
                        }
                    }
                    update();
                } else {
                    // Taken before the drag moves the vertex; mouseReleaseEvent() compares the
                    // element with this copy and sends it if they differ.
                    if (activeMask)
                        m_maskCopy = active->clone();
                    else
                        m_polyHotspotCopy = active->clone();
                    m_vertexDrag = true;
                    m_vertexIndex = i;
                }
                return false;
            }
        }
        for (const PolygonRef &ref : std::as_const(candidates)) {
            QPolygon *polygon = resolve(ref);
            const int n = polygon ? int(polygon->size()) : 0;
            for (int k = 0; k < n; ++k) {
                // The remainder joins the last vertex to the first: with four vertices, k 3 gives
                // the edge from 3 back to 0.
                const QPoint a = polygon->at(k), b = polygon->at((k + 1) % n);
                const double lx = b.x() - a.x(), ly = b.y() - a.y();
                const double length2 = lx * lx + ly * ly;
                // Two equal neighbouring points form no edge, and the division below would be by
                // zero.
                if (length2 == 0)
                    continue;
                // The place of p along the edge, 0 at a and 1 at b. With a (0, 0), b (10, 0) and p
                // (4, 1), t is 40 / 100 = 0.4, the foot is (4, 0) and the distance 1. Outside the
                // range from 0 to 1, p lies beyond the edge's ends.
                const double t = ((p.x() - a.x()) * lx + (p.y() - a.y()) * ly) / length2;
                if (t <= 0 || t >= 1)
                    continue;
                const QPoint foot(int(a.x() + t * lx), int(a.y() + t * ly));
                if (std::hypot(p.x() - foot.x(), p.y() - foot.y()) >= 5 / m_zoom)
                    continue;
                m_currentPolygon = ref;
                if (activeMask)
                    m_maskCopy = active->clone();
                else
                    m_polyHotspotCopy = active->clone();
                // Found again after the copy, which shares the lists, so that the edit is the
                // element's alone.
                polygon = resolve(ref);
                // Goes between the two ends of the edge. On the closing edge k + 1 equals the
                // number of points, so the new one is added at the end.
                polygon->insert(k + 1, p);
                // The new vertex is dragged at once. Even if it is not moved, the release finds
                // one point more than in the copy and reports the edit.
                m_vertexDrag = true;
                m_vertexIndex = k + 1;
                endedEarly = true;
                update();
                return false;
            }
        }
    }
    const ViewerMode m = mode();
    bool hit = false;
    if (m == ViewerModeMasks && event->button() == Qt::LeftButton) {
        // In this mode a press beside all masks clears the selection, so it is emptied first and
        // set again only if a mask contains the point.
        m_currentPolygon.clear();
        project->setActiveObjectElement(WzObjectElementSPtr());
        for (const auto &mask : std::as_const(m_masks)) {
            if (mask->polygon.containsPoint(p, Qt::OddEvenFill)) {
                project->setActiveObjectElement(mask);
                m_currentPolygon = PolygonRef{mask, -1, -1};
                break;
            }
        }
    }
    if (event->button() == Qt::LeftButton && m != ViewerModeMasks) {
        // Unlike for masks, a press that meets no polygon leaves the active element and the
        // current polygon as they are.
        for (const WzObjectElementSPtr &element : std::as_const(project->elements())) {
            auto *hotspot = qobject_cast<WzObjectElementPolyHotspot *>(element.data());
            int item = 0, polygon = 0;
            if (hotspot && polygonHotspotAt(hotspot, p, item, polygon)) {
                project->setActiveObjectElement(element);
                m_currentPolygon = PolygonRef{element, item, polygon};
                hit = true;
                break;
            }
        }
    }
    update();
    return hit;
}

// ---- keys ----

void WzObjectImageWidget::keyPressEvent(QKeyEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        setCursor(Qt::OpenHandCursor);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Ends the drawing as a right-click does: a polygon with three points or more is kept, not
        // thrown away.
        if (m_drawingPolygon) {
            finishPolygon();
            update();
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteKey(project);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        arrowKey(event->key(), event->modifiers(), project);
        break;
    default:
        // Keys without a use here go on to the parent widget.
        event->ignore();
        break;
    }
}

void WzObjectImageWidget::deleteKey(const WzObjectProjectSPtr &project)
{
    const WzObjectElementSPtr active = project->activeElement();
    // The active element alone is not enough: a mask is deleted only while m_currentPolygon still
    // leads to a polygon.
    if (resolve(m_currentPolygon) && qobject_cast<WzObjectElementMaskPoly *>(active.data())) {
        emit signalDeleteObjectElement(tr("Delete Mask Polygon"), active);
        project->setActiveObjectElement(WzObjectElementSPtr());
        m_currentPolygon.clear();
    } else if (auto *poly = qobject_cast<WzObjectElementPolyHotspot *>(active.data());
               poly && resolve(m_currentPolygon)) {
        const WzObjectElementSPtr copy = active->clone();
        if (WzHotspotPolyItem *item = poly->polygonAt(m_column, m_row, m_state))
            removePolygonItem(poly, item);
        // The stored indices no longer fit once an item has gone: a later item may have taken its
        // place.
        m_currentPolygon.clear();
        emit signalModifyObjectElement(tr("Delete Hotspot Polygon"), copy, active, ElementHotspotPolygonDeleted);
    } else if (auto *point = qobject_cast<WzObjectElementPointHotspot *>(active.data())) {
        const WzObjectElementSPtr copy = active->clone();
        // Without a placement on the current image the index is -1, which must not reach
        // removeAt().
        const int index = point->pointIndexAt(m_column, m_row, m_state);
        if (index >= 0)
            point->points.removeAt(index);
        emit signalModifyObjectElement(tr("Remove Point Hotspot"), copy, active, ElementPointHotspotPlacement);
    }
    update();
}

void WzObjectImageWidget::dewobbleNodeValues(int values[7]) const
{
    // Zeros stand for a row and state without a stored node, and also for a project that has gone,
    // so callers can add to the values without a test.
    std::fill(values, values + 7, 0);
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    if (const RtvConfigObjectTransformDewobble *node = ip->transform()->dewobble(m_row, m_state)) {
        values[0] = node->anchorImage();
        values[1] = node->majorOffX();
        values[2] = node->majorOffY();
        values[3] = node->minorOffX();
        values[4] = node->minorOffY();
        values[5] = node->rowOffX();
        values[6] = node->rowOffY();
    }
}

QString WzObjectImageWidget::axisText() const
{
    switch (dewobbleType()) {
    case DewobbleMajorAxis:
        return tr("Modify Dewobble Major Axis");
    case DewobbleMinorAxis:
        return tr("Modify Dewobble Minor Axis");
    default:
        return tr("Modify Row Offset");
    }
}

void WzObjectImageWidget::emitDewobble(const int values[7], bool mergable)
{
    // The row and state identify the target; there is no column, because the values hold for a
    // whole row of images.
    emit signalModifyDewobbleTransform(axisText(), values[0], values[1], values[2], values[3], values[4], values[5],
                                       values[6], m_row, m_state, mergable);
}

void WzObjectImageWidget::nudge(int dx, int dy)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    switch (mode()) {
    case ViewerModeCrop:
        // The canvas's own rectangle is not touched here; the shifted one only goes out with the
        // signal.
        emit signalCropChanged(m_cropRect.x() + dx, m_cropRect.y() + dy, m_cropRect.width(), m_cropRect.height(),
                               CropRectChanging);
        break;
    case ViewerModeIndividual: {
        const auto *node = ip->transform()->individualTransform(m_row, m_column, m_state);
        // Starts from the stored offset, with 0 if there is no node yet, so that the step adds to
        // what the project holds.
        const int x = node ? node->offX() : 0, y = node ? node->offY() : 0;
        emit signalModifyIndividualTransform(tr("Modify Individual Offset"), x + dx, y + dy, m_column, m_row, m_state,
                                             true);
        break;
    }
    case ViewerModeDewobble:
        if (dewobbleType() == DewobbleMajorAxis || dewobbleType() == DewobbleMinorAxis) {
            int values[7];
            dewobbleNodeValues(values);
            values[0] = m_anchorImage;
            const int index = dewobbleType() == DewobbleMajorAxis ? 1 : 3;
            values[index] += dx;
            values[index + 1] += dy;
            // A key step is sent as mergable, while the end of a drag in mouseReleaseEvent() is
            // not.
            emitDewobble(values, true);
            emit signalDewobbleChanged();
        } else if (dewobbleType() == DewobbleRowOffset) {
            emit signalDewobbleChanged();
        }
        break;
    default:
        break;
    }
}

void WzObjectImageWidget::arrowKey(int key, Qt::KeyboardModifiers modifiers, const WzObjectProjectSPtr &project)
{
    // Shift makes a step ten pixels long. Rows count downwards, so Up is the negative direction.
    const int step = (modifiers & Qt::ShiftModifier) ? 10 : 1;
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    switch (mode()) {
    case ViewerModeCrop:
        emit signalCropChanged(m_cropRect.x() + dx, m_cropRect.y() + dy, m_cropRect.width(), m_cropRect.height(),
                               CropRectChanging);
        break;
    case ViewerModeDewobble:
        // Without an axis there is nothing to move, so neither a signal nor a repaint follows.
        if (dewobbleType() == DewobbleNone)
            return;
        if (dewobbleType() != DewobbleRowOffset) {
            *workingAxisOffset() += QPoint(dx, dy);
            int values[7];
            dewobbleNodeValues(values);
            values[0] = m_anchorImage;
            // The major pair starts at index 1 and the minor pair at 3; the step is added to the
            // stored values, and the other pairs go out unchanged.
            const int index = dewobbleType() == DewobbleMajorAxis ? 1 : 3;
            values[index] += dx;
            values[index + 1] += dy;
            emitDewobble(values, true);
        }
        emit signalDewobbleChanged();
        break;
    case ViewerModeIndividual: {
        const auto *node = ip->transform()->individualTransform(m_row, m_column, m_state);
        const int x = node ? node->offX() : 0, y = node ? node->offY() : 0;
        emit signalModifyIndividualTransform(tr("Modify Individual Offset"), x + dx, y + dy, m_column, m_row, m_state,
                                             true);
        break;
    }
    default:
        return;
    }
    update();
}

void WzObjectImageWidget::keyReleaseEvent(QKeyEvent *event)
{
    // Takes back the open hand that keyPressEvent() sets for Ctrl.
    setCursor(Qt::ArrowCursor);
    QWidget::keyReleaseEvent(event);
}

void WzObjectImageWidget::focusOutEvent(QFocusEvent *event)
{
    // If the focus goes while Ctrl is held, its release is delivered elsewhere, and the hand
    // cursor would stay.
    setCursor(Qt::ArrowCursor);
    QWidget::focusOutEvent(event);
}
