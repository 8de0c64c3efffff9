// The controller's edits of the element tree and the arranging of the selection.

#include "skineditor/controller/wzskincontroller.h"

#include "skin/elements/skinelementresizable.h"
#include "skineditor/controller/commands/elementtreecommands.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"

#include <QGuiApplication>
#include <QMultiMap>
#include <QSet>

#include <algorithm>

namespace {

// Goes by the element's dynamic type. dynamic_cast of a null pointer gives null, so an empty
// pointer counts as not sized; slotMatchSizes() relies on this when there is no active element.
bool isSized(const SkinElementSPtr &element)
{
    return dynamic_cast<const SkinElementResizable *>(element.data());
}

// These three positions shift elements along y; the others count as horizontal and shift them
// along x.
bool isVertical(WzSkinController::AlignDistributePosition pos)
{
    return pos == WzSkinController::Top || pos == WzSkinController::VertCenter || pos == WzSkinController::Bottom;
}

// The selected elements for the many membership tests of one edit: one lookup per test,
// where the selection list would be scanned for each element of a large skin.
class SelectionLookup
{
public:
    // A snapshot of raw pointers that shares no ownership: the elements have to be kept alive
    // elsewhere, and later changes of the selection do not show in it.
    explicit SelectionLookup(const QList<SkinElementSPtr> &selection)
    {
        m_elements.reserve(selection.size());
        for (const SkinElementSPtr &element : selection)
            m_elements.insert(element.data());
    }

    bool contains(const SkinElementSPtr &element) const { return m_elements.contains(element.data()); }
    // Whether an ancestor (not the element itself) is selected.
    bool containsAncestorOf(const SkinElementSPtr &element) const
    {
        // Starts at the parent, so the element's own selection does not count, and ends where
        // parent() is empty. The parents are read at the time of the call, so the answer follows
        // an element that was reparented meanwhile.
        for (SkinElementSPtr up = element->parent(); up; up = up->parent()) {
            if (contains(up))
                return true;
        }
        return false;
    }
    // A selected element that does not travel with a selected ancestor.
    bool containsTopmost(const SkinElementSPtr &element) const
    {
        // With a group and its child both selected this holds for the group alone, so a shift
        // reaches the child once and not twice.
        return contains(element) && !containsAncestorOf(element);
    }

private:
    QSet<const SkinElement *> m_elements;
};

} // namespace

void WzSkinController::slotMoveSelectedElements(int dx, int dy)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || model->selection.isEmpty())
        return;
    // A copy, so that the loop does not depend on what happens to model->selection while the
    // commands run.
    const QList<SkinElementSPtr> selected = model->selection;
    if (selected.size() == 1) {
        push(new MoveElementUndoCommand(model, selected.first(), float(dx), float(dy)),
             tr("Move Element \"%1\"").arg(selected.first()->id()));
        return;
    }
    beginMacro(tr("Move Elements"));
    // Moving a group by 10 and its selected child by 10 as well would shift the child by 20 on the
    // canvas.
    const SelectionLookup lookup(selected);
    for (const SkinElementSPtr &element : selected) {
        // Children travel with their selected ancestor.
        if (!lookup.containsAncestorOf(element))
            push(new MoveElementUndoCommand(model, element, float(dx), float(dy)));
    }
    endMacro();
}

// The shift and the size change are independent values: dx -5 with dw 5 moves the left edge and
// leaves the right edge where it was.
void WzSkinController::slotResizeSelectedElements(int dx, int dy, int dw, int dh)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || model->selection.isEmpty())
        return;
    const QList<SkinElementSPtr> selected = model->selection;
    beginMacro(textFor(selected, tr("Resize Element \"%1\""), tr("Resize Elements")));
    const SelectionLookup lookup(selected);
    for (const SkinElementSPtr &element : selected) {
        // An element without a size is passed over entirely, the move included.
        if (!isSized(element))
            continue;
        // A pure size change pushes no move, and an element under a selected ancestor gets the
        // size change alone.
        if ((dx != 0 || dy != 0) && !lookup.containsAncestorOf(element))
            push(new MoveElementUndoCommand(model, element, float(dx), float(dy)));
        push(new ResizeElementUndoCommand(model, element, float(dw), float(dh)));
    }
    endMacro();
}

void WzSkinController::slotDeleteSelectedElements()
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QList<SkinElementSPtr> selected = model->selection;
    if (selected.size() == 1) {
        push(new DeleteElementUndoCommand(model, selected.first()),
             tr("Delete Element \"%1\"").arg(selected.first()->id()));
    } else if (selected.size() > 1) {
        beginMacro(tr("Delete Elements"));
        // In tree order; a selected element inside a selected subtree goes with it.
        QList<SkinElementSPtr> doomed;
        const SelectionLookup lookup(selected);
        // Returning true lets the walk go on into the children; false at a selected element keeps
        // it out of that subtree, so nothing inside is listed for a second deletion.
        walkTree(*model, [&](const SkinElementSPtr &element) {
            if (!lookup.contains(element))
                return true;
            doomed.append(element);
            return false;
        });
        // The deletions wait until the walk is over, because they change the tree being walked.
        for (const SkinElementSPtr &element : std::as_const(doomed))
            push(new DeleteElementUndoCommand(model, element));
        endMacro();
    }
    // Reached with an empty selection too. The selection is cleared before the signal, so that
    // listeners find it already empty.
    model->deselectAll();
    emit signalSelectionChanged();
}

// Puts the topmost selected elements under newParentElement and, unless newIndex is -1, next to
// each other from that index on. They follow tree order, not the order of selection.
void WzSkinController::slotRearrangeSelectedElements(const SkinElementSPtr &newParentElement, int newIndex)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    // Read once, so that releasing Alt during the edit cannot treat some elements differently.
    const bool toCorner = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    const QList<SkinElementSPtr> selected = model->selection;
    beginMacro(textFor(selected, tr("Rearrange Element \"%1\""), tr("Rearrange Elements")));
    QList<SkinElementSPtr> moving;
    const SelectionLookup lookup(selected);
    // Collected before the first push, because reparenting changes the tree that the walk follows.
    walkTree(*model, [&](const SkinElementSPtr &element) {
        if (lookup.containsTopmost(element))
            moving.append(element);
        return true;
    });
    int next = newIndex;
    for (const SkinElementSPtr &element : std::as_const(moving)) {
        // An element that already has this parent is not reparented and keeps its x and y even
        // with Alt held; it can still be reordered.
        if (element->parent() != newParentElement) {
            push(new ReparentElementUndoCommand(model, element, newParentElement));
            if (toCorner) {
                // Blank carriers: x and y 0 in the new parent.
                const SkinElementSPtr x = SkinElementSPtr::create(model);
                const SkinElementSPtr y = SkinElementSPtr::create(model);
                push(new ModifyElementsUndoCommand(model, x, SkinPropertyIds::PropX, element));
                push(new ModifyElementsUndoCommand(model, y, SkinPropertyIds::PropY, element));
            }
        }
        // The next index is read back from where the element landed, which needs the command to
        // have run by then. With newIndex 2 and two elements, the first lands at 2 and the second
        // is sent to 3.
        if (next != -1) {
            push(new RearrangeElementUndoCommand(model, element, next));
            next = int(element->parent()->children.indexOf(element)) + 1;
        }
    }
    endMacro();
}

void WzSkinController::slotMatchSizes(bool hor, bool vert)
{
    const SkinModel2SPtr model = lockedModel();
    const SkinElementSPtr active = model ? model->activeElement() : SkinElementSPtr();
    if (!model || model->selection.size() < 2 || !isSized(active))
        return;
    beginMacro(tr("Resize Elements"));
    // Cut to whole units: an active element 100.7 wide gives the others a width of 100.
    const int width = int(active->width());
    const int height = int(active->height());
    // Neither flag counts as both.
    const bool both = hor == vert;
    for (const SkinElementSPtr &element : QList<SkinElementSPtr>(model->selection)) {
        if (element == active || !isSized(element))
            continue;
        // The command takes differences, not sizes. With an active element of 100 x 50 and another
        // of 80 x 70, hor alone gives 20 and 0, both give 20 and -20.
        const float dw = hor || both ? float(width) - element->width() : 0;
        const float dh = vert || both ? float(height) - element->height() : 0;
        push(new ResizeElementUndoCommand(model, element, dw, dh));
    }
    endMacro();
}

void WzSkinController::slotCenterElements(bool hor, bool vert)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    beginMacro(tr("Align Elements"));
    int dx = 0;
    int dy = 0;
    if (hor) {
        // The bounds start at the opposite extremes, so the first element measured replaces both.
        int left = SkinElement::HighestCoordinate;
        int right = SkinElement::LowestCoordinate;
        for (const SkinElementSPtr &element : std::as_const(model->selection)) {
            left = std::min(left, int(element->canvasX()));
            right =
                std::max(right, int(element->canvasX() + element->width() + float(element->horizontalBorderWidth())));
        }
        // Centers the box around the whole selection, so the distances inside it stay. With a
        // canvas 800 wide and a selection from 100 to 300, (800 - 200) / 2 - 100 gives 200, and
        // the box ends up from 300 to 500.
        dx = (model->width - (right - left)) / 2 - left;
    }
    if (vert) {
        int top = SkinElement::HighestCoordinate;
        int bottom = SkinElement::LowestCoordinate;
        for (const SkinElementSPtr &element : std::as_const(model->selection)) {
            top = std::min(top, int(element->canvasY()));
            bottom =
                std::max(bottom, int(element->canvasY() + element->height() + float(element->verticalBorderWidth())));
        }
        dy = (model->height - (bottom - top)) / 2 - top;
    }
    const SelectionLookup lookup(model->selection);
    // The selected descendants were measured for the box but travel with their ancestor, so they
    // get no move of their own.
    walkTree(*model, [&](const SkinElementSPtr &element) {
        if (lookup.containsTopmost(element))
            push(new MoveElementUndoCommand(model, element, float(dx), float(dy)));
        return true;
    });
    endMacro();
}

void WzSkinController::slotAlignElements(AlignDistributePosition pos)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || model->selection.size() < 2 || !model->activeElement())
        return;
    beginMacro(tr("Align Elements"));
    // Fixed before the first move. If the active element lies inside a selected one, it is carried
    // along and then brought back to this value.
    const int reference = positionOf(*model->activeElement(), pos);
    // Measured when visited: an element inside a moved one gets what is left to move.
    const SelectionLookup lookup(model->selection);
    walkTree(*model, [&](const SkinElementSPtr &element) {
        if (!lookup.contains(element))
            return true;
        // With reference 40, a parent at 10 moves by 30. Its selected child, first at 25, is then
        // at 55 and gets -15. This needs parents to be visited first and pushed moves to take
        // effect at once.
        const int delta = reference - positionOf(*element, pos);
        if (delta != 0) {
            push(isVertical(pos) ? new MoveElementUndoCommand(model, element, 0, float(delta))
                                 : new MoveElementUndoCommand(model, element, float(delta), 0));
        }
        return true;
    });
    endMacro();
}

void WzSkinController::slotDistributeElements(AlignDistributePosition pos)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || model->selection.size() < 3)
        return;
    beginMacro(tr("Distribute Elements"));
    // By coordinate; among equal coordinates the element selected later ranks first.
    QList<QPair<int, SkinElementSPtr>> ranked;
    int min = SkinElement::HighestCoordinate;
    int max = SkinElement::LowestCoordinate;
    for (const SkinElementSPtr &element : std::as_const(model->selection)) {
        const int key = positionOf(*element, pos);
        // lower_bound finds the first entry not below the key, so an equal key is inserted in
        // front of the earlier one.
        const auto at =
            std::lower_bound(ranked.begin(), ranked.end(), key,
                             [](const QPair<int, SkinElementSPtr> &entry, int k) { return entry.first < k; });
        ranked.insert(at, {key, element});
        min = std::min(min, key);
        max = std::max(max, key);
    }
    // There is one gap less than there are elements, and the check for three keeps the divisor at
    // 2 or more. Keys 0, 10 and 100 give a step of 50, so the middle element goes to 50.
    const float step = float(max - min) / float(ranked.size() - 1);
    const SelectionLookup lookup(model->selection);
    walkTree(*model, [&](const SkinElementSPtr &element) {
        if (!lookup.contains(element))
            return true;
        // The search succeeds, since ranked was filled from the same selection that the lookup
        // holds.
        const auto entry =
            std::find_if(ranked.cbegin(), ranked.cend(),
                         [&element](const QPair<int, SkinElementSPtr> &e) { return e.second == element; });
        const float rank = float(entry - ranked.cbegin());
        // The rank comes from the positions before the edit, the current position is measured
        // anew, so a shift inherited from a moved ancestor is taken off. The result is cut to
        // whole units: from 10 to a target of 33.3 gives 23.
        const int delta = int(step * rank + float(min) - float(positionOf(*element, pos)));
        if (delta != 0) {
            push(isVertical(pos) ? new MoveElementUndoCommand(model, element, 0, float(delta))
                                 : new MoveElementUndoCommand(model, element, float(delta), 0));
        }
        return true;
    });
    endMacro();
}
