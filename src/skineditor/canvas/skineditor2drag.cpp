// Moving and resizing on the canvas, with snapping to the grid and to guides.
//
// Both drags change the elements' geometry directly while the mouse moves, so that the
// user sees the result at once, and remember what they changed. On release the elements
// are put back as they were and the whole change goes to the controller in one call:
// one drag, one undo step.

#include "skineditor/canvas/skineditor2.h"

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skineditor/canvas/skincanvasgrid.h"
#include "skineditor/controller/wzskincontroller.h"

#include <QMouseEvent>
#include <QQueue>

#include <algorithm>
#include <cmath>

namespace {

// How far outside the outline a handle can still be grabbed.
constexpr float HandleTolerance = 10;
// A guide is shown within the outer distance and snapped to within the inner one.
constexpr int GuideShowDistance = 20;
// Both limits are exclusive: an edge 9 away snaps, one 10 away only shows its guide, and one 20
// away does neither.
constexpr int GuideSnapDistance = 10;
// A resize never makes a side smaller than this.
constexpr double MinimumSide = 10;
// Stands for the coordinate an edge handle does not move; the snap ignores it.
constexpr int UnusedCoordinate = 10000;
// The widthUnit and heightUnit value that inUnit converts to percent; it treats every other value
// as pixels.
constexpr int PercentUnit = 1;
constexpr int ContainerType = 9;

// Corner handles change both sides at once, so computeResizeDelta keeps proportions or makes a
// square only for them.
bool isCorner(int handle)
{
    return handle == SkinEditor2::TopLeft || handle == SkinEditor2::TopRight || handle == SkinEditor2::BottomLeft
           || handle == SkinEditor2::BottomRight;
}

// A container with this flag set can be neither moved nor resized by mouse, because isMovable
// turns it down. Both the class and the type number must match.
bool isSafeAreaContainer(const SkinElement &element)
{
    const auto *container = dynamic_cast<const SkinElementContainer *>(&element);
    return container && element.typeId() == ContainerType && container->useSafeArea;
}

// Rounds toward zero, not down: 7.9 becomes 7 and -7.9 becomes -7.
int truncated(double value)
{
    return int(std::trunc(value));
}

// A side of the given pixel size in the element's unit: percent of the parent's side,
// or pixels.
float inUnit(double pixels, int unit, double parentPixels)
{
    return unit == PercentUnit ? float(skinPercentOf(pixels, parentPixels)) : float(pixels);
}

} // namespace

// Tests the corner areas before the sides, since a point near a corner also lies in the band of a
// side. The point and the element's geometry are both in skin coordinates. The mouse press and the
// hover cursor both ask this method, so a change here affects both alike.
int SkinEditor2::handleAt(const SkinElement &element, QPointF point)
{
    const float l = element.canvasX();
    const float t = element.canvasY();
    // The border widths are added to the size, so the right and bottom distances are measured from
    // the outer edge of the border.
    const float width = element.width() + float(element.horizontalBorderWidth());
    const float height = element.height() + float(element.verticalBorderWidth());
    const auto px = float(point.x());
    const auto py = float(point.y());
    // Distances from each side, positive inside the element.
    const float fromLeft = px - l;
    const float fromRight = l + width - px;
    const float fromTop = py - t;
    const float fromBottom = t + height - py;
    // Inside, the handles reach as deep as the corner marks are thick or, on a bordered
    // element, as the border is wide, where the marks lie on it; a quarter of each side stays
    // out of reach, leaving the middle of the element for moving it.
    const float quarterX = width / 4;
    const float quarterY = height / 4;
    const auto reachInside = [](int border, float quarter) {
        // The quarter wins over the border: on an element 80 wide in all, a left border of 30
        // gives a depth of 20.
        return std::min(std::max(float(BracketPenWidth), float(border)), quarter);
    };
    const float depthLeft = reachInside(element.borderLeftWidth(), quarterX);
    const float depthRight = reachInside(element.borderRightWidth(), quarterX);
    const float depthTop = reachInside(element.borderTopWidth(), quarterY);
    const float depthBottom = reachInside(element.borderBottomWidth(), quarterY);
    // Both ends are exclusive, so a point exactly 10 outside the outline takes no handle.
    const auto inBand = [](float distance, float depth) { return -HandleTolerance < distance && distance < depth; };
    // Along a side, a corner mark reaches its arm's length from the corner.
    const float armX = std::min(float(BracketLength), width / 2);
    const float armY = std::min(float(BracketLength), height / 2);
    // The area of a corner is L-shaped: one leg runs along the vertical side for armY, the other
    // along the horizontal side for armX. As the arms stop at half a side and the depths at a
    // quarter, the areas of two corners do not overlap, and the four tests below could run in
    // another order.
    const auto corner = [&](float x, float depthX, float y, float depthY) {
        return (inBand(x, depthX) && inBand(y, armY)) || (inBand(y, depthY) && inBand(x, armX));
    };
    if (corner(fromLeft, depthLeft, fromTop, depthTop))
        return TopLeft;
    if (corner(fromRight, depthRight, fromTop, depthTop))
        return TopRight;
    if (corner(fromLeft, depthLeft, fromBottom, depthBottom))
        return BottomLeft;
    if (corner(fromRight, depthRight, fromBottom, depthBottom))
        return BottomRight;
    // Past the ends of a side only the corner areas reach outside the outline, so a side handle
    // needs a point strictly between the two neighbouring sides.
    const bool betweenLeftAndRight = fromLeft > 0 && fromRight > 0;
    const bool betweenTopAndBottom = fromTop > 0 && fromBottom > 0;
    if (inBand(fromLeft, depthLeft) && betweenTopAndBottom)
        return Left;
    if (inBand(fromRight, depthRight) && betweenTopAndBottom)
        return Right;
    if (inBand(fromTop, depthTop) && betweenLeftAndRight)
        return Top;
    if (inBand(fromBottom, depthBottom) && betweenLeftAndRight)
        return Bottom;
    return NoHandle;
}

// The element must be unlocked, and so must its parents. This gates resizing too, through
// grabbableElement, as well as the start of a move in mousePressEvent.
bool SkinEditor2::isMovable(const SkinElementSPtr &element)
{
    return !element->guiLock && !SkinModel2::isParentLocked(element) && !isSafeAreaContainer(*element);
}

// Only the active element offers handles, even when more are selected. The cast of a missing
// active element gives null, and the test of sized then keeps isMovable from dereferencing it. The
// returned pointer is borrowed; the model's shared pointer keeps the element alive.
SkinElementResizable *SkinEditor2::grabbableElement(const SkinModel2 &model) const
{
    const SkinElementSPtr active = model.activeElement();
    auto *sized = dynamic_cast<SkinElementResizable *>(active.data());
    return sized && isMovable(active) ? sized : nullptr;
}

// Tells whether the point falls outside a scroll area around the element, where its handles must
// not react. The walk starts at the parent, so a scroll area does not clip itself, and stops at
// the expanded element, so an opened scroll area does not clip its contents.
bool SkinEditor2::clippedByScrollArea(const SkinModel2 &model, const SkinElementSPtr &element, QPoint point) const
{
    for (SkinElementSPtr ancestor = element->parent(); ancestor && ancestor != model.expandedElement();
         ancestor = ancestor->parent()) {
        if (dynamic_cast<const SkinElementScrollarea *>(ancestor.data()) && !ancestor->rect().contains(point))
            return true;
    }
    return false;
}

bool SkinEditor2::grabHandle(const SkinModel2 &model)
{
    // Cleared before any early return, so that a release without a mouse move finds zero changes
    // and commitResize sends nothing.
    resizeDx = resizeDy = resizeDw = resizeDh = 0;
    const SkinElementResizable *sized = grabbableElement(model);
    if (!sized)
        return false;
    const int handle = handleAt(*sized, pressPoint);
    if (handle == NoHandle || clippedByScrollArea(model, model.activeElement(), pressPoint))
        return false;
    activeHandle = handle;
    resizing = true;
    originalRects.clear();
    m_storedGeometry.clear();
    // Two snapshots serve two purposes. The truncated rectangles are the base to which each
    // resizeStep adds its change; the stored geometry keeps exact positions and sizes in their own
    // units for putting the elements back. A left edge at 10.7 is 10 in the first and 10.7 in the
    // second.
    for (const SkinElementSPtr &e : model.selection) {
        originalRects.insert(e, QRectF(QRect(truncated(e->canvasX()), truncated(e->canvasY()), truncated(e->width()),
                                             truncated(e->height()))));
        if (const auto *s = dynamic_cast<const SkinElementResizable *>(e.data()))
            m_storedGeometry.insert(e, {s->canvasX(), s->canvasY(), s->storedWidth(), s->storedHeight()});
    }
    return true;
}

Qt::CursorShape SkinEditor2::plainCursor() const
{
    return spaceHeld ? Qt::OpenHandCursor : Qt::ArrowCursor;
}

// Makes the same checks as grabHandle, so the cursor announces the handle that a press at this
// point would take.
void SkinEditor2::updateHoverCursor(const SkinModel2 &model, QPoint point)
{
    const SkinElementResizable *sized = currentTool == ToolSelect ? grabbableElement(model) : nullptr;
    if (!sized)
        return;
    if (clippedByScrollArea(model, model.activeElement(), point)) {
        setCursor(plainCursor());
        return;
    }
    switch (handleAt(*sized, point)) {
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TopRight:
    case BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(plainCursor());
    }
}

QPoint SkinEditor2::snapPointToGrid(QPoint p, bool invert) const
{
    // The invert flag flips the setting: Ctrl suspends snapping when it is on and turns it on when
    // it is off. A grid size of zero or less disables it either way.
    if (gridSize <= 0 || snapToGrid == invert)
        return p;
    return roundToGrid(p, gridSize);
}

// Returns the point moved to nearby guides and, as a side effect, records in guideHits and the
// centre flags which guides to show. Candidates are the edges and middles of the unselected
// elements and, outside expanded mode, the middle of the skin.
QPoint SkinEditor2::snapPointToGuides(QPoint p, bool invert)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return p;
    // Cleared before the setting is tested, so guides from the previous step vanish when Ctrl
    // suspends snapping during a drag.
    guideHits.clear();
    if (snapToGuides == invert)
        return p;

    QPoint result = p;
    // Each coordinate snaps to the value of the last guide within reach; the point
    // itself is what every guide is measured against.
    const auto test = [&](const SkinElementSPtr &e, float value, int pointValue, int kind, int &resultValue) {
        const float distance = std::abs(value - float(pointValue));
        if (distance < GuideShowDistance) {
            // There is one entry per element, so a later hit replaces an earlier one: with the
            // left and the top edge both in reach, the element ends with GuideTop.
            guideHits[e] = kind;
            if (distance < GuideSnapDistance)
                resultValue = truncated(value);
        }
    };
    QQueue<SkinElementSPtr> queue;
    // In expanded mode only what lies inside the expanded element can give guides.
    if (model->expandedMode())
        queue.append(model->expandedElement()->children);
    else
        queue.enqueue(model->root());
    while (!queue.isEmpty()) {
        const SkinElementSPtr e = queue.dequeue();
        // Selected elements and their descendants travel with the drag; as guides they would hold
        // the selection at its own position.
        if (e != model->root() && !model->selection.contains(e) && !model->isParentSelected(e)) {
            const float l = e->canvasX();
            const float t = e->canvasY();
            const float w = e->width();
            const float h = e->height();
            // Starting from the result so far keeps the snap found on an earlier element when this
            // one has nothing in reach on that axis.
            int x = result.x();
            int y = result.y();
            test(e, l, p.x(), SkinElementPainter::GuideLeft, x);
            test(e, l + w * 0.5f, p.x(), SkinElementPainter::GuideHCenter, x);
            test(e, l + w, p.x(), SkinElementPainter::GuideRight, x);
            test(e, t, p.y(), SkinElementPainter::GuideTop, y);
            test(e, t + h * 0.5f, p.y(), SkinElementPainter::GuideVCenter, y);
            test(e, t + h, p.y(), SkinElementPainter::GuideBottom, y);
            result = QPoint(x, y);
        }
        // Children are queued behind everything already waiting, so inner elements are tested
        // after outer ones and win where both are within reach.
        queue.append(e->children);
    }

    // Tested last, so the middle of the skin overrides any element's guide. A matching x shows the
    // vertical line and a matching y the horizontal one.
    if (!model->expandedMode()) {
        centerGuideHorizontal = centerGuideVertical = false;
        const int cx = model->width / 2;
        const int cy = model->height / 2;
        if (std::abs(p.x() - cx) < GuideShowDistance) {
            centerGuideVertical = true;
            if (std::abs(p.x() - cx) < GuideSnapDistance)
                result.setX(cx);
        }
        if (std::abs(p.y() - cy) < GuideShowDistance) {
            centerGuideHorizontal = true;
            if (std::abs(p.y() - cy) < GuideSnapDistance)
                result.setY(cy);
        }
    }
    return result;
}

// Guides go before the grid, and the choice is made for the whole point: once a guide has changed
// one coordinate, the other is not rounded to the grid.
QPoint SkinEditor2::snapBoth(QPoint p, bool invert)
{
    const QPoint toGuides = snapPointToGuides(p, invert);
    return toGuides == p ? snapPointToGrid(p, invert) : toGuides;
}

// Subtracts what moveStep added last. Whatever measures a drag from the elements' positions needs
// this first, or the offset would count twice. An element without a recorded offset gets a zero
// one and stays put.
void SkinEditor2::undoLiveOffsets(const SkinModel2 &model)
{
    for (const SkinElementSPtr &e : model.selection) {
        if (model.isParentSelected(e))
            continue;
        const QPoint o = moveOffsets.value(e);
        e->setCanvasX(e->canvasX() - float(o.x()));
        e->setCanvasY(e->canvasY() - float(o.y()));
    }
    // Undone once: a second call must not move the elements again.
    moveOffsets.clear();
}

// Only the top left corner of the active element is snapped; the resulting offset then serves the
// whole selection. With the left edge at 12, a mouse move of 5 and a guide at 20, the corner at 17
// snaps to 20 and the offset is 8. Needs an active element and positions without live offsets.
QPoint SkinEditor2::snappedMoveOffset(const SkinModel2 &model, QPoint delta, bool invert)
{
    const SkinElementSPtr active = model.activeElement();
    const float l = active->canvasX();
    const float t = active->canvasY();
    const QPoint corner(truncated(l + float(delta.x())), truncated(t + float(delta.y())));
    const QPoint snapped = snapBoth(corner, invert);
    return QPoint(truncated(float(snapped.x()) - l), truncated(float(snapped.y()) - t));
}

void SkinEditor2::moveStep(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers)
{
    // The mouse distance is counted from the press, so each step has to start from the original
    // positions; otherwise the offsets would add up.
    undoLiveOffsets(model);
    QPoint delta = point - pressPoint;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // Shift keeps the axis with the larger distance. On a tie the vertical one stays: (6, 6)
        // becomes (0, 6).
        if (std::abs(delta.y()) < std::abs(delta.x()))
            delta.setY(0);
        else
            delta.setX(0);
    }
    const QPoint offset = snappedMoveOffset(model, delta, modifiers.testFlag(Qt::ControlModifier));
    for (const SkinElementSPtr &e : model.selection) {
        // Elements inside a selected element travel with it.
        if (model.isParentSelected(e))
            continue;
        e->setCanvasX(e->canvasX() + float(offset.x()));
        e->setCanvasY(e->canvasY() + float(offset.y()));
        moveOffsets[e] = offset;
    }
    update();
}

// Expects undoLiveOffsets to have run, since it computes the offset again from the original
// positions. With Shift, the smaller part of the snapped offset is dropped: (12, -5) is sent as
// (12, 0).
void SkinEditor2::commitMove(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    // Giving up here leaves the elements where the drag began, because their live offsets are
    // already undone.
    if (!controller || !model.activeElement())
        return;
    const QPoint offset = snappedMoveOffset(model, point - pressPoint, modifiers.testFlag(Qt::ControlModifier));
    if (!modifiers.testFlag(Qt::ShiftModifier))
        controller->slotMoveSelectedElements(offset.x(), offset.y());
    else if (std::abs(offset.y()) < std::abs(offset.x()))
        controller->slotMoveSelectedElements(offset.x(), 0);
    else
        controller->slotMoveSelectedElements(0, offset.y());
}

// Turns the mouse distance since the press into the four resize members, which resizeStep applies
// and commitResize sends. Everything is measured on the active element's rectangle at the press,
// so repeated calls do not accumulate.
void SkinEditor2::computeResizeDelta(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers)
{
    const double dX = point.x() - pressPoint.x();
    const double dY = point.y() - pressPoint.y();
    const QRectF original = originalRects.value(model.activeElement());
    const double x0 = original.x();
    const double y0 = original.y();
    const double w0 = original.width();
    const double h0 = original.height();
    // Zero stands for no usable ratio; it switches the aspect mode off and so keeps the divisions
    // by ratio below from running.
    const double ratio = h0 > 0 ? w0 / h0 : 0;
    const int handle = activeHandle;

    const bool aspect =
        isCorner(handle) && (modifiers.testFlag(Qt::ShiftModifier) || model.keepAspectRatio) && ratio > 0;
    const bool square = isCorner(handle) && !aspect && modifiers.testFlag(Qt::AltModifier);
    const bool invert = modifiers.testFlag(Qt::ControlModifier);
    const double maxLeftMove = w0 - MinimumSide;
    // With a kept ratio the height limit follows from the width limit, so both are reached
    // together. For 200 by 100 the ratio is 2, the left edge may move 190 and the top edge 95,
    // which is 190 / 2.
    const double maxTopMove = h0 - (aspect ? MinimumSide / ratio : MinimumSide);

    // The moves of the left and top edges and the changes of width and height.
    double mx = 0;
    double my = 0;
    double mw = 0;
    double mh = 0;
    const bool movesLeft = handle == TopLeft || handle == Left || handle == BottomLeft;
    const bool movesTop = handle == TopLeft || handle == Top || handle == TopRight;
    if (aspect) {
        // Only the horizontal mouse distance counts; the vertical change follows from the ratio.
        // Dragging the top right corner of a 200 by 100 element by 30 widens it by 30 and moves
        // the top edge by -15, so the height grows by 15. The sign flips for this diagonal because
        // its two edges move in opposite directions.
        const double ax = std::trunc(dX);
        double ay = std::trunc(dX / ratio);
        if (handle == TopRight || handle == BottomLeft)
            ay = -ay;
        (movesLeft ? mx : mw) = ax;
        (movesTop ? my : mh) = ay;
    } else if (square) {
        // The horizontal limit first, so that the square it gives keeps its sides equal.
        const double side = w0 - h0;
        // The new width sets the side of the square, and the vertical change makes up the old
        // difference. For 120 by 80, moving the top left corner by 20 gives mx = 20 and my = 20 -
        // 40 = -20, hence 100 by 100.
        if (movesLeft) {
            mx = std::min(dX, maxLeftMove);
            (movesTop ? my : mh) = movesTop ? mx - side : side - mx;
        } else {
            mw = std::max(dX, -maxLeftMove);
            (movesTop ? my : mh) = movesTop ? -side - mw : mw + side;
        }
    } else {
        const bool movesX = handle != Top && handle != Bottom;
        const bool movesY = handle != Left && handle != Right;
        // The dragged edge is snapped, not the mouse position, so it does not matter how far from
        // the edge the handle was grabbed.
        const double edgeX = movesLeft ? x0 : x0 + w0;
        const double edgeY = movesTop ? y0 : y0 + h0;
        const QPoint snapped = snapBoth(QPoint(movesX ? truncated(edgeX + dX) : UnusedCoordinate,
                                               movesY ? truncated(edgeY + dY) : UnusedCoordinate),
                                        invert);
        // The result for a coordinate the handle does not move comes from the placeholder and is
        // dropped.
        if (movesX)
            (movesLeft ? mx : mw) = snapped.x() - edgeX;
        if (movesY)
            (movesTop ? my : mh) = snapped.y() - edgeY;
    }
    // Applied after snapping, so that a guide or grid line cannot pull an edge past the minimum
    // size. Only shrinking is limited: a positive mx or my and a negative mw or mh.
    mx = std::min(mx, maxLeftMove);
    mw = std::max(mw, -maxLeftMove);
    my = std::min(my, maxTopMove);
    mh = std::max(mh, -maxTopMove);

    resizeDx = truncated(mx);
    resizeDy = truncated(my);
    // A moved left edge changes the width by the opposite amount, which keeps the right edge in
    // place: 15 to the right gives resizeDx 15 and resizeDw -15.
    resizeDw = truncated(movesLeft ? -mx : mw);
    resizeDh = truncated(movesTop ? -my : mh);
}

// Applies the active element's pixel changes to every resizable element of the selection, starting
// from the rectangles saved at the press. Other selected elements stay as they are.
void SkinEditor2::resizeStep(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers)
{
    computeResizeDelta(model, point, modifiers);
    for (const SkinElementSPtr &e : model.selection) {
        auto *sized = dynamic_cast<SkinElementResizable *>(e.data());
        if (!sized)
            continue;
        const QRectF r = originalRects.value(e);
        sized->setCanvasX(float(truncated(r.x() + resizeDx)));
        sized->setCanvasY(float(truncated(r.y() + resizeDy)));
        const SkinElementSPtr parent = sized->parent();
        // The limits in computeResizeDelta fit the active element only, so each size is checked
        // again here: with a change of -35, a width of 100 becomes 65 but one of 40 stops at 10.
        const double width = std::max(r.width() + resizeDw, MinimumSide);
        const double height = std::max(r.height() + resizeDh, MinimumSide);
        sized->setWidth(inUnit(width, sized->widthUnit, parent ? parent->width() : 0));
        sized->setHeight(inUnit(height, sized->heightUnit, parent ? parent->height() : 0));
    }
    update();
}

// Puts the saved geometry back first, so that the controller applies the whole change to the
// original state.
void SkinEditor2::commitResize(const SkinModel2 &model)
{
    setCursor(Qt::ArrowCursor);
    // The exact values, forced: the live sizes went through the setters' minimum.
    for (auto it = m_storedGeometry.cbegin(); it != m_storedGeometry.cend(); ++it) {
        // The cast cannot fail: grabHandle stored only elements that passed it.
        auto *sized = dynamic_cast<SkinElementResizable *>(it.key().data());
        sized->setCanvasX(it->x);
        sized->setCanvasY(it->y);
        sized->setWidth(it->width, true);
        sized->setHeight(it->height, true);
    }
    m_storedGeometry.clear();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    // Testing the sizes is enough, because a moved left or top edge also changes the width or
    // height by the same amount.
    if (controller && !model.selection.isEmpty() && (resizeDw != 0 || resizeDh != 0))
        controller->slotResizeSelectedElements(resizeDx, resizeDy, resizeDw, resizeDh);
}
