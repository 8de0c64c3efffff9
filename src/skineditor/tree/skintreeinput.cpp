// The element tree's mouse and keys: selecting with plain, Ctrl and Shift clicks, the
// eye, lock and fold toggles, the Sounds section, renaming in place, entering a scroll
// area or cloner, the arrow keys, dragging rows to rearrange them, dragging a sound out,
// and the context menus.

#include "skineditor/tree/skintree.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/media/skinsound.h"
#include "skin/skin.h"
#include "skin/skinxmlroot.h"
#include "skineditor/controller/wzskincontroller.h"
#include "widgets/controls/wzhighlightcolormenu.h"
#include "widgets/editors/wzpendingedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <memory>

namespace {

// Turns mouse and key events on the tree into changes of the model's flags and selection, or into
// calls on the controller. A press only records pressPos and pressedElement; a long enough move
// makes it a row drag, for which dragRows keeps dropTarget and dropPosition up to date; the
// release then drops, toggles, selects or handles the Sounds section, and clears the drag state.
// dragRows also reads firstRowElement, lastRowElement and endZoneTop, which the last painting
// left. Renaming and colouring pass the controller the original and a changed copy. Model and
// controller are held weakly, so handlers take strong references first and give up without them.
constexpr int IconColumnRight = 23; // the last x of the eye and lock column
constexpr int SelectableFrom = 25;  // presses left of this never start a row drag
// Serves twice: a press must move farther than this to become a row drag, and dragRows probes this
// far above and below the pointer to tell "between two rows" from "on a row".
constexpr int RowDragDistance = 5;
// Height of the strips at the top and bottom of the visible part where a row drag scrolls the
// tree.
constexpr int AutoScrollMargin = 50;
constexpr int SoundTriangleLeft = 25;
constexpr int SoundTriangleRight = 39;
constexpr int SoundRowsFrom = 24; // a sound row reacts right of the icon column
constexpr int EditorHeight = 20;
constexpr int EditorRightGap = 5;
constexpr int LevelIndent = 20;

// The casts also match classes derived from these two, and a null element gives false.
bool isExpandable(const SkinElementSPtr &e)
{
    return dynamic_cast<const SkinElementScrollarea *>(e.data()) || dynamic_cast<const SkinElementCloner *>(e.data());
}

} // namespace

std::pair<QString, int> SkinTree::clipboardXmlRoot()
{
    // Asked whenever a menu shows: the clipboard's text is walked once, and nothing is built.
    return skinXmlRoot(QApplication::clipboard()->text());
}

// Selects nothing yet: that waits for the release, so that pressing on one of several selected
// rows can start a drag of them all.
void SkinTree::mousePressEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    // Only the right button is turned away, as it belongs to the context menu; a middle click
    // works like a left one.
    if (!model || event->button() == Qt::RightButton)
        return;
    pressPos = event->position().toPoint();
    const SkinElementSPtr e = elementAt(pressPos.x(), pressPos.y());
    // The icon column and the fold triangle are left out, since a press there is a toggle. The
    // test is strict: x = 25 does not arm a drag, x = 26 does.
    if (e && pressPos.x() > SelectableFrom && !inFoldZone(*e, pressPos.x()))
        pressedElement = e;
}

void SkinTree::mouseReleaseEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || event->button() == Qt::RightButton)
        return;
    // A double click arrives as press, release, double click, release. The first release has
    // already selected the row; the last one is swallowed here, or it would act as another click.
    if (ignoreNextRelease) {
        ignoreNextRelease = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    const SkinElementSPtr e = elementAt(pos.x(), pos.y());
    // The drag is tested first, because it may end over an icon column or a fold triangle, where
    // the release would otherwise toggle something.
    if (moving)
        dropRows(*model);
    else if (e && (pos.x() <= IconColumnRight || inFoldZone(*e, pos.x())))
        toggleFlags(*model, e, pos.x(), event->modifiers());
    else if (e)
        selectByClick(*model, e, pos, event->modifiers());
    else
        clickSounds(*model, pos);
    // The drag state is cleared whichever branch ran, and only now, because dropRows still reads
    // dropTarget.
    setCursor(Qt::ArrowCursor);
    moving = false;
    dropTarget.reset();
    pressedElement.reset();
    autoScrollTimer.stop();
    update();
}

void SkinTree::toggleFlags(SkinModel2 &model, const SkinElementSPtr &e, int x, Qt::KeyboardModifiers modifiers)
{
    // Every target takes the opposite of the clicked element's state, so that a mixed
    // selection ends up alike.
    const QList<SkinElementSPtr> targets = model.selection.contains(e) ? model.selection : QList<SkinElementSPtr>{e};
    // The caller lets through only the icon column and the fold zone, so anything right of the
    // column is the triangle.
    const bool fold = x > IconColumnRight;
    // Eye and lock share one column: a click on a locked element unlocks it, Alt locks an unlocked
    // one, and otherwise the click changes visibility.
    const bool lock = e->guiLock || modifiers.testFlag(Qt::AltModifier);
    const bool open = !e->guiTreeOpen;
    const bool locked = !e->guiLock;
    const bool shown = !e->guiVisible;
    for (const SkinElementSPtr &target : targets) {
        if (fold)
            target->guiTreeOpen = open;
        else if (target->guiLock || lock)
            target->guiLock = locked;
        else
            target->guiVisible = shown;
    }
    keepScrollOnce = true;
    model.emitChanged();
    emit model.activeElementStateChanged();
}

// Ctrl adds or removes one row, Shift takes the range from the anchor, and a plain click selects
// one row. Ctrl is tested first, so it wins when both are held. anchorPos is the fixed end of
// Shift ranges, and a Shift click leaves it alone while there is an active element, so that
// repeated Shift clicks grow or shrink from the same row.
void SkinTree::selectByClick(SkinModel2 &model, const SkinElementSPtr &e, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (ctrl && model.selection.contains(e)) {
        model.deselectElement(e);
        // Removing the active element passes its role to the first one still selected. The anchor
        // follows to the middle of that row; its x does not matter, as ranges use only y.
        if (model.activeElement() == e) {
            if (model.selection.isEmpty()) {
                model.setActiveElement({});
            } else {
                model.setActiveElement(model.selection.first());
                anchorPos = QPoint(0, rowCenter(model.selection.first()));
            }
        }
    } else if (ctrl) {
        // Adding a row keeps the active element and the anchor; the new row takes both roles only
        // when nothing was active.
        if (!model.activeElement()) {
            model.setActiveElement(e);
            anchorPos = pos;
        }
        model.selectElement(e);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        // The range replaces the selection instead of adding to it.
        model.selection = collectElementsInRange(anchorPos.y(), pos.y());
        if (!model.activeElement()) {
            model.setActiveElement(e);
            anchorPos = pos;
        }
    } else {
        model.selectOnly(e);
        anchorPos = pos;
    }
    // Clicking an element lets go of the sound; otherwise the Delete key would still go to the
    // sound, which keyPressEvent tests first.
    selectedSound.reset();
    model.setSelectedSound({});
    emit signalSelectionChanged();
}

// Keeps the tree's own selectedSound and the model's in step. The tree's copy decides which row is
// painted as selected and what the Delete key removes; a null sound clears both.
void SkinTree::selectSound(SkinModel2 &model, const SkinSoundSPtr &sound)
{
    selectedSound = sound;
    model.setSelectedSound(sound);
}

void SkinTree::clickSounds(SkinModel2 &model, QPoint pos)
{
    // Row 0 is the heading "Sounds" and the sounds start at row 1, hence row - 1 as the index into
    // model.sounds. A negative row is outside the section.
    const int row = soundRowAt(pos.y());
    if (row == 0) {
        if (pos.x() >= SoundTriangleLeft && pos.x() <= SoundTriangleRight) {
            soundsOpen = !soundsOpen;
            slotUpdateTree();
        }
        selectSound(model, {});
    } else if (row > 0 && pos.x() > SoundRowsFrom) {
        // The elements are let go before the sound is taken, as in createContextMenu.
        emit signalDeselect();
        selectSound(model, model.sounds.at(row - 1));
        model.emitChanged();
    }
}

// On the ID text this opens the editor; elsewhere on the row of a scroll area or cloner it enters
// that element. On a sound row only the ID reacts.
void SkinTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || event->button() == Qt::RightButton)
        return;
    ignoreNextRelease = true;
    // slotIdEdited renames whatever these two hold, so leftovers from an earlier double click must
    // go first.
    renamedElement.reset();
    renamedSound.reset();
    const QFontMetrics metrics = fontMetrics();
    const QPoint pos = event->position().toPoint();
    if (const SkinElementSPtr e = elementAt(pos.x(), pos.y())) {
        // Counts the steps up to the shown root, so that its direct children are at level 1, the
        // depth at which paintEvent draws them.
        int level = 0;
        for (SkinElementSPtr up = e; up && up != model->shownRoot(); up = up->parent())
            ++level;
        // Must match the place where paintElementRow draws the ID: 20 per level, then 22 to the
        // picture, the picture itself and a gap of 4, hence 26. At level 1 that is iconSize + 46.
        const int idX = iconSize + LevelIndent * level + 26;
        // The clickable part ends with the ID or 5 pixels before the position text, whichever
        // comes first. When no room is left the width is negative and no x passes the test below.
        const int zone = std::min(metrics.horizontalAdvance(e->id()),
                                  width() - (idX + metrics.horizontalAdvance(positionText(e)) + 5));
        renamedElement = e;
        if (pos.x() > idX && pos.x() < idX + zone) {
            openIdEditor(idX, rowCenter(e), e->id());
        } else if (isExpandable(e)) {
            emit signalDeselect();
            model->setExpandedElement(e);
        }
        return;
    }
    const int row = soundRowAt(pos.y());
    // Leaves out the heading as well as places outside the section.
    if (row <= 0)
        return;
    const SkinSoundSPtr sound = model->sounds.at(row - 1);
    // The same 61 as SoundTextLeft in paintSounds; the 66 below adds a gap of 5 before the level
    // text.
    const int idX = iconSize + 61;
    const int zone = std::min(metrics.horizontalAdvance(sound->id()),
                              width() - (metrics.horizontalAdvance(soundLevelText(*sound)) + iconSize + 66));
    renamedSound = sound;
    if (pos.x() > idX && pos.x() < idX + zone) {
        // The heading takes the first row height, so the row number needs no minus one. With a
        // rowHeight of 20, row 2 starts 40 below the top of the section and has its middle at 50.
        const int center = soundsTop(*model) + row * rowHeight + rowHeight / 2;
        openIdEditor(idX, center, sound->id());
    }
}

// One editor serves elements and sounds. The caller sets renamedElement or renamedSound
// beforehand, since the text alone does not tell slotIdEdited what is being renamed. It covers the
// row from the start of the ID to 5 pixels before the right edge, over the position or level text.
void SkinTree::openIdEditor(int x, int center, const QString &text)
{
    idEditor->setFixedWidth(width() - x - EditorRightGap);
    idEditor->setFixedHeight(EditorHeight);
    idEditor->move(x, center - EditorHeight / 2);
    idEditor->setText(text);
    idEditor->selectAll();
    idEditor->show();
    idEditor->setFocus();
}

// Finishes a rename for whichever of element or sound is pending. A second call finds both empty
// and changes nothing.
void SkinTree::slotIdEdited()
{
    // Taken before the editor hides: hiding takes its focus, which finishes the editing
    // a second time.
    const SkinElementSPtr element = std::exchange(renamedElement, {});
    const SkinSoundSPtr sound = std::exchange(renamedSound, {});
    const QString text = idEditor->text();
    idEditor->hide();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (element) {
        // An unchanged ID never reaches the controller, so leaving the editor without typing is no
        // modification.
        if (text == element->id())
            return;
        if (!SkinModel2::isValidElementId(text)) {
            QMessageBox::warning(this, tr("Warning"),
                                 tr("The Element ID cannot contain line breaks, and can only be 50 characters long."));
            noteRefusedEdit();
            return;
        }
        if (controller) {
            // The element itself stays untouched here; the controller gets it together with a
            // renamed copy and the ID of the property that differs.
            const SkinElementSPtr copy = element->clone();
            copy->setId(text);
            controller->slotModifyElement(element, copy, SkinPropertyIds::PropId);
        }
    } else if (sound) {
        if (text == sound->id() || !controller)
            return;
        const auto copy = SkinSoundSPtr::create(*sound);
        copy->setId(text);
        controller->slotModifySound(sound, copy, SkinPropertyIds::PropSoundId);
    }
}

// The answer false makes QWidget::event go on to keyPressEvent with the Tab press; after true it
// would count as dealt with and never get there.
bool SkinTree::focusNextPrevChild(bool)
{
    // Tab hands the focus to the canvas (keyPressEvent), not along the focus chain.
    return false;
}

void SkinTree::keyPressEvent(QKeyEvent *event)
{
    // Ignored at the start, so that the event also travels on to the parent widget. Only Tab, Up
    // and Down are accepted below; Space, Delete, Left and Right act here and still travel on.
    event->ignore();
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    const SkinElementSPtr active = model->activeElement();
    switch (event->key()) {
    case Qt::Key_Space:
        if (active) {
            active->guiTreeOpen = !active->guiTreeOpen;
            model->emitChanged();
        }
        break;
    case Qt::Key_Tab:
        emit signalFocusCanvas();
        event->accept();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef()) {
            // A selected sound takes precedence over selected elements.
            if (selectedSound)
                controller->slotDeleteSound(selectedSound);
            else
                controller->slotDeleteSelectedElements();
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Acts only when the branch is not yet in the wanted state: Right opens a closed one and
        // Left closes an open one, while Right on an open branch sends no change.
        if (active && active->guiTreeOpen != (event->key() == Qt::Key_Right)) {
            active->guiTreeOpen = event->key() == Qt::Key_Right;
            model->emitChanged();
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        selectNeighbour(event->key() == Qt::Key_Down);
        event->accept();
        break;
    default:
        break;
    }
}

void SkinTree::mouseMoveEvent(QMouseEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    QToolTip::hideText();
    const QPoint pos = event->position().toPoint();
    // Measured from the press, not from the previous move, so a slow drag adds up and starts too.
    const QPoint moved = pos - pressPos;
    // The larger of the two distances counts: 5 pixels do not start a drag, 6 do. No button test
    // is needed, since pressedElement is set by a press and cleared by the release.
    if (pressedElement && std::max(std::abs(moved.x()), std::abs(moved.y())) > RowDragDistance)
        dragRows(*model, pos);
    // startSoundDrag reads the sound at soundRow - 1 without a check of its own, so both bounds
    // are tested here.
    const int soundRow = soundRowAt(pos.y());
    if (event->buttons().testFlag(Qt::LeftButton) && soundRow >= 1 && soundRow - 1 < model->sounds.size()
        && moved.manhattanLength() >= QApplication::startDragDistance())
        startSoundDrag(*model, soundRow, pos);
}

// Runs on each move of a drag: it sees to the selection, starts or stops scrolling at the edges,
// and works out dropTarget and dropPosition for the painting and for dropRows.
void SkinTree::dragRows(const SkinModel2 &model, QPoint pos)
{
    moving = true;
    setCursor(Qt::DragMoveCursor);
    // Dragging an unselected row selects just that row; dragging a selected one takes the whole
    // selection along. The model is const here, so the change goes through m_model.
    if (!model.selection.contains(pressedElement))
        m_model.toStrongRef()->selectOnly(pressedElement);
    const int y = pos.y();
    // With scrollPosition 200 and visibleHeight 400, the tree scrolls up while y is below 250 and
    // down while it is above 550. A running timer is not started again, as QTimer::start would
    // begin its interval anew with each move and put off the next step.
    if (y < scrollPosition + AutoScrollMargin) {
        autoScrollUp = true;
        if (!autoScrollTimer.isActive())
            autoScrollTimer.start();
    } else if (y > scrollPosition + visibleHeight - AutoScrollMargin) {
        autoScrollUp = false;
        if (!autoScrollTimer.isActive())
            autoScrollTimer.start();
    } else {
        autoScrollTimer.stop();
    }
    const SkinElementSPtr at = elementAt(pos.x(), y);
    // Two different rows mean the pointer is near a border, so the drop goes between them; the
    // same row twice means a drop into it. For a row from 40 to 59, y = 50 probes 45 and 55 and
    // drops into it, while y = 57 probes 52 and 62 and drops above the next row.
    SkinElementSPtr above = elementAt(pos.x(), y - RowDragDistance);
    SkinElementSPtr below = elementAt(pos.x(), y + RowDragDistance);
    // Outside the visible part the ends of the whole tree stand in for the probes: above it the
    // first row, below it the last row with nothing underneath, which leads to DropAtEnd.
    if (y < scrollPosition) {
        below = firstRowElement;
    } else if (y > scrollPosition + visibleHeight) {
        above = lastRowElement;
        below.reset();
    }
    if (above != below) {
        if (below) {
            dropTarget = below;
            dropPosition = DropAbove;
        } else {
            dropTarget = above;
            // There is a row above but none below. In the end zone or under the visible part the
            // drop leaves the open branches; just under the last row it stays beside that row.
            dropPosition = y > endZoneTop || y > scrollPosition + visibleHeight ? DropAtEnd : DropBelow;
        }
    } else if (above) {
        dropTarget = at;
        dropPosition = DropInto;
    }
    update();
}

void SkinTree::startSoundDrag(SkinModel2 &model, int soundRow, QPoint)
{
    const SkinSoundSPtr sound = model.sounds.at(soundRow - 1);
    selectSound(model, sound);
    auto *data = new QMimeData;
    // Only the sound's ID travels, as UTF-8, so the receiver has to look the sound up by it.
    data->setData(QStringLiteral("helixar/skinsound"), sound->id().toUtf8());
    auto *drag = new QDrag(this);
    // The drag takes over the mime data, so nothing is deleted here; exec returns only after the
    // drag has ended.
    drag->setMimeData(data);
    drag->setDragCursor(QCursor(Qt::ArrowCursor).pixmap(), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
}

// Children are stored bottom row first, so a higher index is higher on screen. With children a, b,
// c shown as c, b, a, a drop above b passes index 2, between b and c, and a drop below b passes 1,
// between a and b.
void SkinTree::dropRows(const SkinModel2 &model)
{
    updatesSuspended = true;
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinElementSPtr t = dropTarget;
    const SkinElementSPtr p = t ? t->parent() : SkinElementSPtr();
    // A selected row cannot be the reference for its own move, nor may the selection go under one
    // of its own descendants. At the end of the tree the target is only where the climb below
    // starts, so a selected one is fine there.
    const bool ontoSelection = t && model.selection.contains(t) && dropPosition != DropAtEnd;
    if (controller && p && !ontoSelection && !model.isParentSelected(t)) {
        const int index = int(p->children.indexOf(t));
        switch (dropPosition) {
        case DropAbove:
            controller->slotRearrangeSelectedElements(p, index + 1);
            break;
        case DropBelow:
            controller->slotRearrangeSelectedElements(p, index);
            break;
        case DropInto:
            // The elements go inside the target with no sibling to place them against, so -1 is
            // passed instead of an index.
            controller->slotRearrangeSelectedElements(t, -1);
            break;
        case DropAtEnd: {
            // The lowest place among the shown root's children, out of the open branches.
            SkinElementSPtr c = t;
            // Climbs from the last row to the branch directly under the shown root. If that row is
            // d inside an open group g, c ends at g and the drop goes below g, not into it. The
            // last condition keeps c->parent() from becoming null, which the lines after the loop
            // rely on.
            while (c->parent() && c->parent()->guiTreeOpen && c->parent() != model.shownRoot() && c->parent()->parent())
                c = c->parent();
            const SkinElementSPtr q = c->parent();
            controller->slotRearrangeSelectedElements(q, int(q->children.indexOf(c)));
            break;
        }
        default:
            break;
        }
    }
    updatesSuspended = false;
    slotUpdateTree();
}

// Finds an action of the editor window by its object name; null when there is no window or no such
// action, and the callers then leave the entry out.
QAction *SkinTree::windowAction(const char *name) const
{
    return editorWindow ? editorWindow->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

// The menu has no parent, so the caller owns it. The window's actions are only shown in it and
// outlive it, as QMenu::addAction does not take ownership of an existing action.
QMenu *SkinTree::createElementMenu(SkinModel2 &model, const SkinElementSPtr &e)
{
    // A right click outside the selection moves the selection to that row; inside it, the whole
    // selection is kept for the menu's commands.
    if (!model.selection.contains(e)) {
        model.selectOnly(e);
        emit signalSelectionChanged();
    }
    // One selected element with actions or modifiers is enough to offer their deletion.
    bool withActions = false;
    bool withModifiers = false;
    for (const SkinElementSPtr &selected : std::as_const(model.selection)) {
        withActions = withActions || !selected->actions.isEmpty();
        withModifiers = withModifiers || !selected->modifiers.isEmpty();
    }
    auto *menu = new QMenu;
    const auto add = [this, menu](const char *name) {
        if (QAction *action = windowAction(name))
            menu->addAction(action);
    };
    const QPointer<SkinTree> self(this);
    // Wraps a controller call so that the tree and the controller are looked up when the entry is
    // chosen, not when the menu is built; if either is gone, the entry does nothing.
    const auto controlled = [self](auto call) {
        return [self, call] {
            if (self)
                if (const QSharedPointer<WzSkinController> controller = self->m_controller.toStrongRef())
                    call(*controller);
        };
    };
    add("actionCopy");
    add("actionCut");
    menu->addSeparator();
    add("SkinEditor_HideCanvas");
    add("SkinEditor_LockCanvas");
    menu->addSeparator();
    add("SkinEditor_RevealCanvas");
    add("SkinEditor_FindElementUsage");
    add("SkinEditor_RenameElement");
    auto *colors = new WzHighlightColorMenu(menu);
    menu->addMenu(colors);
    connect(colors, &WzHighlightColorMenu::colorSelected, this, &SkinTree::slotElementColorSelected);

    const auto [root, children] = clipboardXmlRoot();
    const QMap<QString, std::pair<QString, QString>> pasteTexts{
        {QStringLiteral("actions"), {tr("Paste Action"), tr("Paste Actions")}},
        {QStringLiteral("modifiers"), {tr("Paste Modifier"), tr("Paste Modifiers")}},
        {QStringLiteral("skin"), {tr("Paste Element"), tr("Paste Elements")}},
    };
    // Any other root name, or a clipboard without one, leaves out the paste entry.
    if (pasteTexts.contains(root)) {
        menu->addSeparator();
        const auto &[one, many] = pasteTexts.value(root);
        menu->addAction(QIcon(QStringLiteral(":/images/paste.png")), children == 1 ? one : many,
                        controlled([](WzSkinController &c) { c.slotPaste(true); }));
    }
    if (withActions || withModifiers)
        menu->addSeparator();
    const QIcon remove(QStringLiteral(":/images/actions/remove.png"));
    if (withActions) {
        menu->addAction(remove, tr("Delete All Actions"),
                        controlled([](WzSkinController &c) { c.slotDeleteActionsModifiers(false); }));
    }
    if (withModifiers) {
        menu->addAction(remove, tr("Delete All Modifiers"),
                        controlled([](WzSkinController &c) { c.slotDeleteActionsModifiers(true); }));
    }
    if (isExpandable(e)) {
        menu->addSeparator();
        // The entry holds the element strongly but the model weakly, so an open menu does not keep
        // the model alive.
        const QWeakPointer<SkinModel2> weakModel = m_model;
        menu->addAction(QIcon(QStringLiteral(":/images/expand.png")), tr("Expand Element"), this, [this, weakModel, e] {
            emit signalDeselect();
            if (const SkinModel2SPtr alive = weakModel.toStrongRef())
                alive->setExpandedElement(e);
        });
    }
    menu->addSeparator();
    if (QAction *component = windowAction("SkinEditor_ComponentSelection")) {
        component->setEnabled(true);
        menu->addAction(component);
    }
    return menu;
}

// Returns null where there is nothing to offer: beside the rows, on the heading of the sounds and
// in the icon column of a sound row. A right click on a sound also selects it, letting go of the
// elements first.
QMenu *SkinTree::createContextMenu(const QPoint &pos)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return nullptr;
    if (const SkinElementSPtr e = elementAt(pos.x(), pos.y()))
        return createElementMenu(*model, e);
    const int row = soundRowAt(pos.y());
    if (row < 1 || pos.x() <= SoundRowsFrom)
        return nullptr;
    emit signalDeselect();
    const SkinSoundSPtr sound = model->sounds.at(row - 1);
    selectSound(*model, sound);
    update();
    auto *menu = new QMenu;
    const QWeakPointer<WzSkinController> weakController = controller;
    menu->addAction(QIcon(QStringLiteral(":/images/actions/remove.png")), tr("Delete"), menu, [weakController, sound] {
        if (const QSharedPointer<WzSkinController> c = weakController.toStrongRef())
            c->slotDeleteSound(sound);
    });
    return menu;
}

void SkinTree::showContextMenu(const QPoint &pos)
{
    // The caller's side of the ownership: the menu is deleted at the end of this block, after exec
    // has returned. The repaint shows what the right click or the chosen entry changed.
    if (const std::unique_ptr<QMenu> menu(createContextMenu(pos)); menu) {
        menu->exec(mapToGlobal(pos));
        update();
    }
}

// Colours the active element only, not the rest of the selection, through a changed copy as in
// slotIdEdited.
void SkinTree::slotElementColorSelected(const QString &color)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinElementSPtr active = model ? model->activeElement() : SkinElementSPtr();
    if (!active || !controller)
        return;
    const SkinElementSPtr copy = active->clone();
    // A name that makes no colour gives an invalid one, which removes the tag.
    copy->highlightColor = QColor::fromString(color);
    controller->slotModifyElement(active, copy, SkinPropertyIds::PropHighlightColor);
}
