// The canvas's mouse and keyboard: selecting by click and rubber band, drawing new
// elements with the tools, panning with Space held, and the keys that act on the
// selection. Moving and resizing themselves live in skineditor2drag.cpp.

#include "skineditor/canvas/skineditor2.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/canvas/skincanvasgrid.h"
#include "skineditor/controller/wzskincontroller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQueue>

#include <algorithm>

namespace {

// Looks at the ancestors only; a scroll area that lies in no other one does not count as inside.
bool isInsideScrollArea(const SkinElementSPtr &element)
{
    for (SkinElementSPtr up = element->parent(); up; up = up->parent()) {
        if (dynamic_cast<const SkinElementScrollarea *>(up.data()))
            return true;
    }
    return false;
}

// The widget area that the elements and their subtrees cover at the zoom, when the canvas has
// no offset; null when one of them is drawn in a place of its own (by a cloner or a scroll
// area), so that only a whole repaint shows it.
QRect reachOf(const QList<SkinElementSPtr> &elements, double zoom)
{
    // Walks the subtrees with a list used as a stack; the order does not matter for a union. A
    // single element inside a cloner or scroll area makes the whole result null. An empty input
    // ends as a 2 by 2 rectangle around the origin, which is not null.
    QRect reach;
    QList<SkinElementSPtr> pending = elements;
    while (!pending.isEmpty()) {
        const SkinElementSPtr element = pending.takeLast();
        if (element->isInsideCloner() || isInsideScrollArea(element))
            return {};
        reach |= SkinElementPainter::reach(*element, QPoint());
        pending += element->children;
    }
    // Rounded outward and widened by a pixel on each side, so fractions at the zoom are not cut
    // off. A left edge of 10 and a width of 5 at zoom 1.5 span 15 to 22.5, become 15 to 23, and
    // then 14 to 24.
    const QRectF scaled(QPointF(reach.topLeft()) * zoom, QSizeF(reach.size()) * zoom);
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// What a press and a release do with each tool.
enum class ToolGroup {
    Select, // selects, moves and resizes
    Frame,  // draws a frame around what the rubber band selects
    Drawn,  // draws an element over the rubber band
    Placed, // places an element at the release point
};

// A tool not named here counts as drawn over a rubber band. Frame and Drawn tools create their
// element in the same way on release; they differ while dragging, when only the Frame tools change
// the selection.
ToolGroup toolGroup(SkinEditor2::ElementTool tool)
{
    switch (tool) {
    case SkinEditor2::ToolSelect:
        return ToolGroup::Select;
    case SkinEditor2::ToolContainer:
    case SkinEditor2::ToolScrollArea:
    case SkinEditor2::ToolTimer:
    case SkinEditor2::ToolCloner:
        return ToolGroup::Frame;
    case SkinEditor2::ToolImage:
    case SkinEditor2::ToolButton:
    case SkinEditor2::ToolSvg:
    case SkinEditor2::ToolHotspotTemplate:
    case SkinEditor2::ToolLottie:
    case SkinEditor2::ToolNodeImage:
    case SkinEditor2::ToolMarker:
        return ToolGroup::Placed;
    default:
        return ToolGroup::Drawn;
    }
}

// A band smaller than this on both sides is a click: the element gets its default size.
constexpr int ClickBandSize = 5;

// Applies only to a band that counts as a click; placed tools pass a size of zero instead.
QSize defaultSize(SkinEditor2::ElementTool tool)
{
    switch (tool) {
    case SkinEditor2::ToolSeekbar:
        return {250, 15};
    case SkinEditor2::ToolVideo:
        return {160, 90};
    default:
        return {100, 20};
    }
}

constexpr int ArrowStep = 1;
constexpr int ShiftArrowStep = 10;

} // namespace

// Decides what the coming drag will be. Panning goes first, then a resize handle, then moving the
// element under the mouse; with the select tool, what none of these takes remains a rubber band.
// The move and release handlers follow the flags set here.
void SkinEditor2::mousePressEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    mousePressed = true;
    if (spaceHeld) {
        panning = true;
        panLastPos = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    // The origin of every later distance. It is set before the right button returns, so it also
    // marks where that button went down.
    pressPoint = widgetToSkin(event->position());
    rubberBand = QRect();
    if (event->button() == Qt::RightButton)
        return;

    // Placed tools need only the release point, so no band is started for them.
    if (toolGroup(currentTool) != ToolGroup::Placed) {
        const QPoint corner = gridSize > 0 && snapToGrid ? roundToGrid(pressPoint, gridSize) : pressPoint;
        rubberBand = QRect(corner, QSize(0, 0));
        rubberBandActive = true;
    }
    if (currentTool != ToolSelect)
        return;
    // Handles come before the hit test because they reach outside the outline, where another
    // element may lie under the mouse.
    if (grabHandle(*model)) {
        rubberBandActive = false;
        return;
    }
    // A permeable active element under the press can itself be taken.
    const SkinElementSPtr active = model->activeElement();
    const bool skipPermeable = !(active && active->permeable && active->rect().contains(pressPoint));
    const SkinElementSPtr hit = elementAtPoint(pressPoint.x(), pressPoint.y(), skipPermeable);
    // The band stays active in these cases. A press with Ctrl therefore drags a band that adds to
    // the selection, or toggles one element on release.
    if (!hit || !isMovable(hit) || event->modifiers().testFlag(Qt::ControlModifier))
        return;
    moving = true;
    rubberBandActive = false;
    moveOffsets.clear();
    for (const SkinElementSPtr &e : std::as_const(model->selection))
        moveOffsets.insert(e, QPoint());
    // A press on something already selected keeps the selection, so that all of it can be dragged.
    // Otherwise the hit element is selected alone and remembered, so that a release with Ctrl held
    // does not take it straight out again.
    if (!model->selection.contains(hit) && !model->isParentSelected(hit)) {
        model->selection.clear();
        activateElement(hit);
        model->selectElement(hit);
        pressedElement = hit;
    }
}

void SkinEditor2::mouseMoveEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    if (panning) {
        // Global positions are used because the canvas itself is asked to move; positions relative
        // to it would shift along.
        const QPoint global = event->globalPosition().toPoint();
        emit signalRequestMoveCanvas(panLastPos.x() - global.x(), panLastPos.y() - global.y());
        panLastPos = global;
        return;
    }
    // Cleared on each move, since snapPointToGuides leaves these two alone when snapping is off or
    // an element is expanded.
    centerGuideHorizontal = centerGuideVertical = false;
    const QPoint p = widgetToSkin(event->position());
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (rubberBandActive) {
        // Sorting the coordinates keeps the band upright whichever way the mouse is dragged from
        // the press point.
        QPoint topLeft(std::min(p.x(), pressPoint.x()), std::min(p.y(), pressPoint.y()));
        QPoint bottomRight(std::max(p.x(), pressPoint.x()), std::max(p.y(), pressPoint.y()));
        if (gridSize > 0 && snapToGrid != ctrl) {
            topLeft = roundToGrid(topLeft, gridSize);
            bottomRight = roundToGrid(bottomRight, gridSize);
        }
        rubberBand.setTopLeft(topLeft);
        // The bottom right corner of a QRect is inclusive, so even a move event on the press point
        // makes the band 1 by 1. It stays 0 by 0, which the release reads as a click, only while
        // no move has updated it.
        rubberBand.setBottomRight(bottomRight);
        const ToolGroup group = toolGroup(currentTool);
        if (group == ToolGroup::Select || group == ToolGroup::Frame)
            selectByRubberBand(*model, ctrl);
        update();
    } else if (moving && model->activeElement()) {
        moveStep(*model, p, event->modifiers());
    } else if (resizing) {
        resizeStep(*model, p, event->modifiers());
    } else {
        updateHoverCursor(*model, p);
    }
}

// Without Ctrl the selection is rebuilt on each mouse move, so elements drop out when the band
// shrinks. With Ctrl elements are only added. Touching the band is enough; an element need not lie
// inside it.
void SkinEditor2::selectByRubberBand(SkinModel2 &model, bool adding)
{
    if (!adding)
        model.selection.clear();
    QQueue<SkinElementSPtr> queue;
    if (model.expandedMode())
        queue.append(model.expandedElement()->children);
    else
        queue.enqueue(model.root());
    // Breadth first: outer elements come before inner ones in the selection.
    while (!queue.isEmpty()) {
        const SkinElementSPtr e = queue.dequeue();
        const SkinElementSPtr parent = e->parent();
        // A direct child of a scroll area can be taken only while that area is the expanded
        // element.
        const bool inOtherScrollArea =
            parent && dynamic_cast<const SkinElementScrollarea *>(parent.data()) && parent != model.expandedElement();
        if (e != model.root() && e->rect().intersects(rubberBand) && !model.selection.contains(e) && e->guiVisible
            && SkinModel2::areParentsShown(e) && !e->guiLock && !SkinModel2::isParentLocked(e) && !inOtherScrollArea) {
            if (!model.activeElement())
                model.setActiveElement(e);
            model.selection.append(e);
        }
        // Children are queued even when their parent was not taken, since they are tested on their
        // own.
        queue.append(e->children);
    }
    // Many moves in a row select the same elements; comparing with the last result avoids a change
    // notice for each.
    if (model.selection != lastRubberBandSelection)
        model.emitChanged();
    lastRubberBandSelection = model.selection;
    // The active element must belong to the selection. Once it is cleared, the next call makes the
    // first element it adds the active one.
    if (model.selection.isEmpty() || !model.selection.contains(model.activeElement()))
        model.setActiveElement({});
}

void SkinEditor2::mouseReleaseEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    if (panning) {
        panning = false;
        setCursor(plainCursor());
        return;
    }
    const QPoint r = widgetToSkin(event->position());
    const QPoint d = r - pressPoint;
    rubberBandActive = false;
    mousePressed = false;
    if (event->button() == Qt::RightButton)
        return;
    // The double click has already done its work, so the release that ends it must not select
    // anything or change the expanded element's view.
    if (doubleClicked) {
        doubleClicked = false;
        return;
    }
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const ToolGroup group = toolGroup(currentTool);
    if (group == ToolGroup::Select) {
        // The live offsets go back even when the drag ends where it began: snapping may
        // have moved the elements on the way.
        if (moving)
            undoLiveOffsets(*model);
        // A press sets moving before the mouse has travelled, so a release on the press point has
        // to fall through to clickSelect. There the band is still 0 by 0, and a click on one of
        // several selected elements selects that one alone.
        if (moving && !d.isNull())
            commitMove(*model, r, event->modifiers());
        else if (resizing)
            commitResize(*model);
        else if (rubberBand.width() <= 0 && rubberBand.height() <= 0)
            clickSelect(*model, r, ctrl);
        pressedElement.reset();
        emit signalSelectionChanged();
    } else {
        createWithTool(*model, r, ctrl);
    }
    update();
    setCursor(Qt::ArrowCursor);
    // Reset for every tool, so that the next mouse move only updates the hover cursor instead of
    // continuing a drag.
    moving = resizing = false;
    centerGuideHorizontal = centerGuideVertical = false;
    guideHits.clear();
}

// Empty ground or an element under a locked parent clears the selection and the selected sound,
// even with Ctrl held. A plain click selects the hit alone; Ctrl adds it or takes it out.
void SkinEditor2::clickSelect(SkinModel2 &model, QPoint point, bool ctrl)
{
    const SkinElementSPtr hit = elementAtPoint(point.x(), point.y(), true);
    if (!hit || SkinModel2::isParentLocked(hit)) {
        model.deselectAll();
        model.setSelectedSound({});
        model.emitChanged();
        return;
    }
    if (!ctrl) {
        model.selection.clear();
        activateElement(hit);
        model.selectElement(hit);
    } else if (!model.selection.contains(hit)) {
        // With nothing selected yet, the element added first also becomes the active one.
        if (model.selection.isEmpty())
            model.setActiveElement(hit);
        model.selectElement(hit);
    } else if (hit != pressedElement) {
        model.deselectElement(hit);
        // The active element must not stay behind outside the selection, so the first remaining
        // one takes over, or none if the selection is now empty.
        if (model.activeElement() == hit)
            model.setActiveElement(model.selection.isEmpty() ? SkinElementSPtr() : model.selection.first());
    }
}

// Builds the geometry for the new element and leaves the creation to the controller. In expanded
// mode the expanded element is passed as parent, otherwise null.
void SkinEditor2::createWithTool(const SkinModel2 &model, QPoint point, bool ctrl)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    const SkinElementSPtr parent = model.expandedMode() ? model.expandedElement() : SkinElementSPtr();
    if (toolGroup(currentTool) == ToolGroup::Placed) {
        const QPoint q = snapPointToGrid(point, ctrl);
        controller->slotCreateElement(currentTool, q.x(), q.y(), 0, 0, parent);
    } else {
        QRect band = rubberBand;
        // Both sides must be small: a band of 3 by 40 keeps its size.
        if (band.width() < ClickBandSize && band.height() < ClickBandSize) {
            const QSize size = defaultSize(currentTool);
            // One less because the corner is inclusive: 100 by 20 at (10, 10) ends at (109, 29).
            // The corner may then be rounded to the grid, so the size can differ from the default.
            band.setBottomRight(snapPointToGrid(band.topLeft() + QPoint(size.width() - 1, size.height() - 1), ctrl));
        }
        controller->slotCreateElement(currentTool, band.x(), band.y(), band.width(), band.height(), parent);
    }
    emit signalResetTool();
}

void SkinEditor2::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (currentTool != ToolSelect || event->button() != Qt::LeftButton) {
        // Qt's default handling passes a double click on as a press, so the other tools can start
        // a new element with it.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // The press that began the double click may have started a drag, which must not continue.
    moving = resizing = false;
    doubleClicked = true;
    const QPoint p = widgetToSkin(event->position());
    const SkinElementSPtr hit = elementAtPoint(p.x(), p.y(), true);
    if (dynamic_cast<const SkinElementText *>(hit.data())) {
        emit signalEditSkinElementText();
        // The release that follows selects as a click does.
        doubleClicked = false;
        update();
    } else if (dynamic_cast<const SkinElementScrollarea *>(hit.data())
               || dynamic_cast<const SkinElementCloner *>(hit.data())) {
        // Deselected before the element is opened, so that the selection made outside does not
        // carry over into it.
        model->deselectAll();
        emit signalSelectionChanged();
        model->setExpandedElement(hit);
    }
}

// Qt calls this for a Tab press before delivering the key; false lets the press go on to
// keyPressEvent.
bool SkinEditor2::focusNextPrevChild(bool)
{
    // Tab hands the focus to the element tree (keyPressEvent), not along the focus chain.
    return false;
}

void SkinEditor2::keyPressEvent(QKeyEvent *event)
{
    // Ignored up front, so that keys travel on to the parent widget even when they were used here.
    // Tab alone is accepted again below.
    event->ignore();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? ShiftArrowStep : ArrowStep;
    switch (event->key()) {
    case Qt::Key_Space:
        spaceHeld = true;
        // During a pan the closed hand stays, also when the held key repeats.
        if (!panning)
            setCursor(Qt::OpenHandCursor);
        break;
    case Qt::Key_Tab:
        emit signalFocusTree();
        event->accept();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        controller->slotDeleteSelectedElements();
        break;
    case Qt::Key_Left:
        moveSelectionByKey(*controller, -step, 0);
        break;
    case Qt::Key_Up:
        moveSelectionByKey(*controller, 0, -step);
        break;
    case Qt::Key_Right:
        moveSelectionByKey(*controller, step, 0);
        break;
    case Qt::Key_Down:
        moveSelectionByKey(*controller, 0, step);
        break;
    default:
        break;
    }
}

void SkinEditor2::moveSelectionByKey(WzSkinController &controller, int dx, int dy)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // A small selection repaints where it was and where it goes, not the whole canvas.
    const QRect before = selectionReach(*model);
    // A null area means the partial update is not possible, so the change then triggers the
    // repaint as usual. The flag is set back right after the call, so that later changes are not
    // affected.
    m_repaintOnChange = before.isNull();
    controller.slotMoveSelectedElements(dx, dy);
    m_repaintOnChange = true;
    if (!before.isNull()) {
        update(before);
        // Computed after the move, from the new positions. The two areas are updated separately,
        // so the space between them need not be repainted.
        update(reachOf(model->selection, zoom));
    }
}

// Null asks for a whole repaint. Ruling out elements shown beyond the canvas matters for reachOf
// too, which assumes that the canvas has no offset.
QRect SkinEditor2::selectionReach(const SkinModel2 &model) const
{
    // The canvas's origin moves with the elements that reach beyond it; markers show copies
    // of elements elsewhere.
    if (model.showOffCanvasElements || model.expandedMode() || model.selection.size() > PartialRepaintLimit
        || model.hasMarkerTargets())
        return {};
    return reachOf(model.selection, zoom);
}

void SkinEditor2::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases; taking them as real would end the Space state while the
    // key is still down.
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Space) {
        spaceHeld = false;
        // While panning the cursor is left alone; the mouse release then sets it through
        // plainCursor, which sees that Space is no longer held.
        if (!panning)
            setCursor(Qt::ArrowCursor);
    }
    event->ignore();
}
