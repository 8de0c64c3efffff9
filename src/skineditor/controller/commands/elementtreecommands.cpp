/*
 * Implements the undoable changes to the element tree: moving, resizing, deleting, changing the
 * parent, reordering and pasting. Each command stores its elements and performs the change in
 * applyChange() and the way back in revertChange(). The state needed for going back is recorded
 * either in the constructor or just before the change, so a revert relies on the command having
 * been applied first. After most changes the model is told to note new geometry or to collect the
 * element warnings again.
 */
#include "skineditor/controller/commands/elementtreecommands.h"

#include "skin/elements/skinelementresizable.h"

#include <QQueue>
#include <QSet>

#include <algorithm>

namespace {

// Compared with the stored number, whose unit can differ: the lower limit is 10 pixels for a side
// in pixels and 10 percent for one in percent.
constexpr float SmallestSide = 10;
constexpr int PercentUnit = 1;

// Gives -1 both without a parent and when the element isn't among the children, so callers can
// test a single value.
int indexIn(const SkinElementSPtr &parent, const SkinElementSPtr &element)
{
    return parent ? int(parent->children.indexOf(element)) : -1;
}

// The pixel delta in the unit of a side: percent of the parent's size, or pixels.
float inUnit(float pixels, int unit, double parentPixels)
{
    // With a parent 400 pixels wide, a drag of 20 pixels is 5 percent. Every unit other than
    // percent takes the pixel value unchanged.
    return unit == PercentUnit ? float(skinPercentOf(pixels, parentPixels)) : pixels;
}

} // namespace

MoveElementUndoCommand::MoveElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element, float dx,
                                               float dy, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_dx(dx)
    , m_dy(dy)
{
    log(Q_FUNC_INFO);
}

void MoveElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // Recorded on each apply, before anything moves. Going back restores these exact values and
    // doesn't subtract the delta, which could leave a rounding error when the position is
    // converted.
    m_oldX = m_element->x();
    m_oldY = m_element->y();
    // The delta is added in canvas coordinates, so it means the same distance whatever unit x()
    // and y() are in.
    m_element->setCanvasX(m_element->canvasX() + m_dx);
    m_element->setCanvasY(m_element->canvasY() + m_dy);
    m->noteGeometryChanged(m_element);
}

void MoveElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    m_element->setX(m_oldX);
    m_element->setY(m_oldY);
    m->noteGeometryChanged(m_element);
}

void MoveElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
}

ResizeElementUndoCommand::ResizeElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                   float dw, float dh, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
{
    // The deltas are converted once, with the parent's size at this moment, and a redo uses the
    // same numbers again. An element that has no size of its own keeps zero deltas, and applying
    // the command then changes nothing.
    if (const SkinElementResizable *own = sized()) {
        m_oldWidth = own->storedWidth();
        m_oldHeight = own->storedHeight();
        const SkinElementSPtr p = own->parent();
        m_dw = inUnit(dw, own->widthUnit, p ? p->width() : 0);
        m_dh = inUnit(dh, own->heightUnit, p ? p->height() : 0);
    }
    log(Q_FUNC_INFO);
}

SkinElementResizable *ResizeElementUndoCommand::sized() const
{
    return dynamic_cast<SkinElementResizable *>(m_element.data());
}

void ResizeElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    if (SkinElementResizable *own = sized()) {
        // Not forced, and limited from below: a stored width of 15 with a delta of -8 would be 7
        // and becomes 10. Because of this limit the old size can't be recovered by subtracting the
        // delta.
        own->setWidth(std::max(own->storedWidth() + m_dw, SmallestSide));
        own->setHeight(std::max(own->storedHeight() + m_dh, SmallestSide));
        // The ratio the canvas keeps while the aspect is locked.
        own->aspectRatio = own->width() / own->height();
    }
    m->noteGeometryChanged(m_element);
}

void ResizeElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    if (SkinElementResizable *own = sized()) {
        // Forced: a side made smaller than the setters take comes back too.
        own->setWidth(m_oldWidth, true);
        own->setHeight(m_oldHeight, true);
    }
    m->noteGeometryChanged(m_element);
}

void ResizeElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
}

DeleteElementUndoCommand::DeleteElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                   QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_parentElement(element->parent())
{
    log(Q_FUNC_INFO);
}

void DeleteElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    if (m_parentElement) {
        // The index has to be read before the removal; afterwards the element is no longer among
        // the children and the lookup would give -1. An element without a parent isn't removed at
        // all.
        m_index = indexIn(m_element->parent(), m_element);
        m_parentElement->removeDescendant(m_element);
        keepOutOfTree(*m, {m_element});
    }
    m->collectElementWarnings();
}

void DeleteElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    // Back in its place, so that the drawing order stays as it was.
    if (m_parentElement) {
        m_parentElement->insertChild(m_index, m_element);
        putBackInTree(*m, {m_element});
    }
    m->collectElementWarnings();
}

void DeleteElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
}

// The old parent and index are read here, while the element is still in its old place. For an
// element without a parent the index is -1, and going back then leaves the tree alone.
ReparentElementUndoCommand::ReparentElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                       const SkinElementSPtr &newParent, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_newParent(newParent)
    , m_oldParent(element->parent())
    , m_oldIndex(indexIn(element->parent(), element))
{
    log(Q_FUNC_INFO);
}

void ReparentElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // The canvas position is read before the parent changes and set again afterwards. x() and y()
    // are relative to the parent, so without this the element would jump on the canvas.
    const float x = m_element->canvasX();
    const float y = m_element->canvasY();
    m_oldX = m_element->x();
    m_oldY = m_element->y();
    m_element->setParent(m_newParent, -1);
    m_element->setCanvasX(x);
    m_element->setCanvasY(y);
    m->collectElementWarnings();
}

void ReparentElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    if (m_oldIndex >= 0) {
        // The parent comes first, since the old x and y are only meaningful relative to it.
        m_element->setParent(m_oldParent, m_oldIndex);
        m_element->setX(m_oldX);
        m_element->setY(m_oldY);
    }
    m->collectElementWarnings();
}

void ReparentElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
    line.field("Parent Element Id", m_newParent ? m_newParent->id() : QString());
}

RearrangeElementUndoCommand::RearrangeElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                         int newIndex, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_parentElement(element->parent())
    , m_oldIndex(indexIn(element->parent(), element))
    , m_newIndex(newIndex)
{
    log(Q_FUNC_INFO);
}

void RearrangeElementUndoCommand::applyChange(const SkinModel2SPtr &)
{
    if (m_oldIndex >= 0) {
        // In A, B, C, D, moving A from 0 to 3 gives a wanted index of 2, because the removal
        // shifts the later elements down by one. The result is B, C, A, D, with A in front of the
        // former index 3.
        QList<SkinElementSPtr> &children = m_parentElement->children;
        // The index counts in the list before the move.
        const int wanted = m_oldIndex < m_newIndex ? m_newIndex - 1 : m_newIndex;
        children.removeAt(m_oldIndex);
        m_insertedAt = int(std::clamp<qsizetype>(wanted, 0, children.size()));
        children.insert(m_insertedAt, m_element);
    }
}

void RearrangeElementUndoCommand::revertChange(const SkinModel2SPtr &)
{
    QList<SkinElementSPtr> &children = m_parentElement->children;
    // Acts only if the element is still where applyChange() put it. This also covers a command
    // that never inserted anything.
    if (m_insertedAt >= 0 && m_insertedAt < children.size() && children.at(m_insertedAt) == m_element) {
        children.removeAt(m_insertedAt);
        children.insert(std::min<qsizetype>(m_oldIndex, children.size()), m_element);
    }
}

void RearrangeElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
    line.field("Old Index", m_oldIndex);
    line.field("New Index", m_newIndex);
}

PasteElementUndoCommand::PasteElementUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                 const SkinElementSPtr &parentElement, QUndoCommand *parent)
    : PasteElementUndoCommand(model, QList<SkinElementSPtr>{element}, parentElement, parent)
{
}

// Without a parent the elements go below the root. m_parentGiven remembers that none was passed,
// so the log can still tell the two cases apart.
PasteElementUndoCommand::PasteElementUndoCommand(const SkinModel2SPtr &model, const QList<SkinElementSPtr> &elements,
                                                 const SkinElementSPtr &parentElement, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_elements(elements)
    , m_parentElement(parentElement ? parentElement : model->root())
    , m_parentGiven(parentElement)
{
    log(Q_FUNC_INFO);
}

void PasteElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    for (const SkinElementSPtr &element : std::as_const(m_elements)) {
        element->setParent(m_parentElement, -1);
        m->selection.append(element);
    }
    putBackInTree(*m, m_elements);
    // An active element is kept if there is one; otherwise the first pasted element takes over.
    // The selection is extended, not replaced.
    if (!m->activeElement() && !m_elements.isEmpty())
        m->setActiveElement(m_elements.first());
    m->collectElementWarnings();
}

void PasteElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    // Every element that leaves the tree, subtrees included, leaves the selection in one pass.
    QSet<SkinElementSPtr> removed;
    for (const SkinElementSPtr &element : std::as_const(m_elements)) {
        // An element that has left this parent in the meantime is skipped and stays where it is.
        if (!m_parentElement->children.contains(element))
            continue;
        element->setParent({}, -1);
        // Walks the subtree level by level, because an inner element may be selected or active
        // even though only its topmost ancestor was pasted.
        QQueue<SkinElementSPtr> pending{{element}};
        while (!pending.isEmpty()) {
            const SkinElementSPtr inner = pending.dequeue();
            removed.insert(inner);
            pending.append(inner->children);
        }
    }
    if (!removed.isEmpty()) {
        keepOutOfTree(*m, m_elements);
        m->selection.removeIf([&removed](const SkinElementSPtr &element) { return removed.contains(element); });
        // Runs after the selection was cleaned, so the first remaining entry is one that is still
        // in the tree. With an empty selection value(0) gives null and no element is active.
        if (removed.contains(m->activeElement()))
            m->setActiveElement(m->selection.value(0));
        emit m->changed();
    }
    m->collectElementWarnings();
}

void PasteElementUndoCommand::logFields(SkinUndoLog &line) const
{
    QStringList ids;
    for (const SkinElementSPtr &element : m_elements)
        ids.append(element->id());
    line.field("Element Id", ids.join(QStringLiteral(", ")));
    line.field("Parent Element Id", m_parentGiven ? m_parentElement->id() : QStringLiteral("Null"));
}
