/*
 * Converts between y positions and rows of the element tree, and keeps the widget's height and the
 * scrolled-to row in step with the model. Row numbers are not stored: walkRows counts them anew
 * from the shown root for each query and rowHeight turns them into pixels, so hit tests, ranges
 * and scrolling agree because they share one walk. The end zone and the sounds lie below, at
 * offsets built on the row count. slotUpdateTree settles the height before followActiveElement
 * asks for scrolling, and updatesSuspended stops both.
 */
#include "skineditor/tree/skintree.h"

#include "skin/media/skinsound.h"
#include "skineditor/controller/wzskincontroller.h"
#include "widgets/controls/wzdarktheme.h"

#include <QGuiApplication>

#include <functional>

namespace {

constexpr int AutoScrollInterval = 200;

// The rows of the subtree below parent, children from the last to the first; false when
// visit asked to stop.
bool walkChildren(const SkinElementSPtr &parent, int &row,
                  const std::function<bool(const SkinElementSPtr &, int)> &visit)
{
    // The row counter is shared by reference through the recursion, so numbers run on across
    // branches. A stop inside a branch has to be passed up, or the outer loops would go on
    // visiting.
    for (auto it = parent->children.crbegin(); it != parent->children.crend(); ++it) {
        if (!visit(*it, row++))
            return false;
        if ((*it)->guiTreeOpen && !walkChildren(*it, row, visit))
            return false;
    }
    return true;
}

} // namespace

SkinTree::SkinTree(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model, QWidget *window)
    : QWidget(window)
    , editorWindow(window)
    , m_controller(controller)
    , m_model(model)
{
    const bool darkTheme = darkThemeEnabled();
    const QPalette original = palette();
    setBackgroundRole(darkTheme ? QPalette::Base : QPalette::Window);
    lineColour = darkTheme ? original.color(QPalette::Text) : original.color(QPalette::Dark);
    loadIcons(darkTheme);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt emits this signal only under the CustomContextMenu policy set above.
    connect(this, &QWidget::customContextMenuRequested, this, &SkinTree::showContextMenu);
    idEditor = new QLineEdit(this);
    idEditor->hide();
    // editingFinished also fires when the editor loses focus, not just on Return.
    connect(idEditor, &QLineEdit::editingFinished, this, &SkinTree::slotIdEdited);
    autoScrollTimer.setInterval(AutoScrollInterval);
    connect(&autoScrollTimer, &QTimer::timeout, this, &SkinTree::slotScrollTimer);
}

SkinTree::~SkinTree() = default;

void SkinTree::walkRows(const SkinModel2 &model, const std::function<bool(const SkinElementSPtr &, int)> &visit) const
{
    int row = 0;
    // The shown root is not visited itself and its own open flag is not tested, so its children
    // have rows even when it is marked closed.
    if (const SkinElementSPtr shown = model.shownRoot())
        walkChildren(shown, row, visit);
}

int SkinTree::elementRows(const SkinModel2 &model) const
{
    int rows = 0;
    walkRows(model, [&rows](const SkinElementSPtr &, int) {
        ++rows;
        return true;
    });
    return rows;
}

bool SkinTree::hasEndZone(const SkinModel2 &model) const
{
    const SkinElementSPtr shown = model.shownRoot();
    return shown && !shown->children.isEmpty();
}

int SkinTree::soundsTop(const SkinModel2 &model) const
{
    // With 3 element rows of 36 pixels the sounds start at 3 * 36 + 5 = 113.
    return elementRows(model) * rowHeight + (hasEndZone(model) ? EndZoneHeight : 0);
}

int SkinTree::computedHeight(const SkinModel2 &model) const
{
    // The sounds add a header row plus, when open, one row each: 3 elements and 2 open sounds make
    // 6 rows, 6 * 36 + 5 = 221 pixels. This must match soundsTop and soundRowAt.
    int rows = elementRows(model);
    if (!model.sounds.isEmpty())
        rows += 1 + (soundsOpen ? int(model.sounds.size()) : 0);
    const int height = rows * rowHeight + (hasEndZone(model) ? EndZoneHeight : 0);
    return height == 0 ? 1 : height;
}

bool SkinTree::inFoldZone(const SkinElement &element, int x)
{
    constexpr int Indent = 20;
    constexpr int FoldStart = 25;
    constexpr int FoldEnd = 45;
    // Both bounds are exclusive: at depth 2 the indent is 40, so x from 66 to 84 hits the
    // triangle. Childless elements have no zone.
    const int indent = Indent * element.treeDepth;
    return !element.children.isEmpty() && x > indent + FoldStart && x < indent + FoldEnd;
}

// The x position is ignored: a row counts over its whole width.
SkinElementSPtr SkinTree::elementAt(int, int y) const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    SkinElementSPtr found;
    if (!model || y < 0)
        return found;
    walkRows(*model, [&](const SkinElementSPtr &e, int row) {
        if (y >= row * rowHeight && y < (row + 1) * rowHeight) {
            found = e;
            return false;
        }
        return true;
    });
    return found;
}

int SkinTree::rowCenter(const SkinElementSPtr &element) const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    int center = -1;
    if (!model || !element)
        return center;
    walkRows(*model, [&](const SkinElementSPtr &e, int row) {
        if (e != element)
            return true;
        center = row * rowHeight + rowHeight / 2;
        return false;
    });
    return center;
}

QList<SkinElementSPtr> SkinTree::collectElementsInRange(int y1, int y2) const
{
    QList<SkinElementSPtr> elements;
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return elements;
    const int low = std::min(y1, y2);
    const int high = std::max(y1, y2);
    walkRows(*model, [&](const SkinElementSPtr &e, int row) {
        // The ends may come in either order. With 36-pixel rows, 80 and 30 give low 30 and high
        // 80, which meets rows 0, 1 and 2.
        if (row * rowHeight <= high && (row + 1) * rowHeight > low)
            elements.append(e);
        return true;
    });
    return elements;
}

int SkinTree::soundRowAt(int y) const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || model->sounds.isEmpty())
        return -1;
    const int top = soundsTop(*model);
    if (y < top)
        return -1;
    // y at or above top is ensured by now; without that check, division towards zero would take
    // positions just above the section for the header. With top 113, y 150 gives row 1, the first
    // sound.
    const int row = (y - top) / rowHeight;
    const int shownSounds = soundsOpen ? int(model->sounds.size()) : 0;
    return row <= shownSounds ? row : -1;
}

void SkinTree::slotUpdateTree()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || updatesSuspended)
        return;
    // Depths are refreshed before the repaint because inFoldZone derives the indent from them.
    if (const SkinElementSPtr shown = model->shownRoot())
        shown->updateTreeDepth(-1);
    const int height = computedHeight(*model);
    if (height != treeHeight) {
        treeHeight = height;
        resize(treeWidth, height);
    }
    followActiveElement();
}

void SkinTree::followActiveElement()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || updatesSuspended)
        return;
    // An element selection takes precedence: the sound is kept here only while no element is
    // selected.
    selectedSound = model->selection.isEmpty() ? model->selectedSound() : SkinSoundSPtr();
    if (const SkinElementSPtr active = model->activeElement()) {
        // Stays -1 when the active element lies in a closed branch or outside the shown root; the
        // view then does not move.
        const int center = rowCenter(active);
        // A change made with a modifier held (a Ctrl or Shift click) keeps the view still.
        if (keepScrollOnce)
            keepScrollOnce = false;
        else if (center != -1 && QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            emit signalScrollToYPos(center);
    }
    update();
}

void SkinTree::revealElement(const SkinElementSPtr &e)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || !e)
        return;
    // Opening must come before rowCenter, which finds no row for an element inside a closed
    // branch. An element outside the shown root still has none, so nothing scrolls.
    for (SkinElementSPtr ancestor = e->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->guiTreeOpen = true;
    model->emitChanged();
    const int center = rowCenter(e);
    if (center != -1) {
        // Both ends, so that the whole row comes into view.
        emit signalScrollToYPos(center - rowHeight / 2);
        emit signalScrollToYPos(center + rowHeight / 2);
    }
}

void SkinTree::setCompactMode(bool v)
{
    compactMode = v;
    iconSize = v ? CompactIconSize : NormalIconSize;
    // The row height has to change before the update, which computes the new total height from it.
    rowHeight = v ? CompactRowHeight : NormalRowHeight;
    slotUpdateTree();
}

void SkinTree::slotDeselectSounds()
{
    selectedSound.reset();
    if (const SkinModel2SPtr model = m_model.toStrongRef())
        model->setSelectedSound({});
    update();
}

void SkinTree::selectNeighbour(bool down)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Children are listed last to first, so down means a lower index. Take shown children A, B
    // with B open and holding C, D: the rows are B, D, C, A.
    SkinElementSPtr a = model->activeElement();
    SkinElementSPtr p = a ? a->parent() : SkinElementSPtr();
    if (!p)
        return;
    const SkinElementSPtr shown = model->shownRoot();
    SkinElementSPtr chosen;
    if (down) {
        if (a->guiTreeOpen && !a->children.isEmpty()) {
            chosen = a->children.last();
        } else {
            // Out of the branches whose last row this is.
            while (p->children.first() == a && p != shown && p->parent()) {
                a = p;
                p = p->parent();
            }
            // Still the first child after climbing means the bottom row: down from A wraps to B,
            // the top row.
            chosen = p->children.first() == a ? p->children.last() : p->children.at(p->children.indexOf(a) - 1);
        }
    } else if (p->children.last() == a) {
        // A branch's top row leads up to its parent, D to B. The very first row has no such parent
        // row and goes to the shown root's last-listed child, B to A.
        chosen = p == shown ? p->children.first() : p;
    } else {
        chosen = p->children.at(p->children.indexOf(a) + 1);
        // The row above is the lowest one of the previous sibling's open branch: up from A reaches
        // B, then descends to C.
        while (chosen->guiTreeOpen && !chosen->children.isEmpty())
            chosen = chosen->children.first();
    }
    model->selectOnly(chosen);
}

void SkinTree::slotScrollTimer()
{
    constexpr int AutoScrollStep = 50;
    // Aims beyond the visible edge: at position 100 with 400 visible, the target is 50 going up or
    // 550 going down.
    emit signalScrollToYPos(autoScrollUp ? scrollPosition - AutoScrollStep
                                         : scrollPosition + visibleHeight + AutoScrollStep);
}
