/*
 * Supplies what the actions and modifiers tables share: the listed element, the id lists for
 * completion, the context menu and the hover highlight. menuEntries decides the menu from the row
 * and the clipboard text, and showContextMenu runs it and emits a signal or starts an insert for
 * the chosen entry. The model is held weakly, so a method that needs it takes a strong reference
 * first and gives up when it is gone. An insert above goes through startInsertAbove,
 * openInsertAboveMacro and finishInsertAbove, in that order.
 */
#include "skineditor/logic/edittable.h"

#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinsound.h"
#include "skin/skinvariable.h"
#include "skin/skinxmlroot.h"
#include "skineditor/model/skinmodel2.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>

namespace {

// Kinds whose value Set Value can change: map, text, timer, external, cloner, video,
// seekbar, PDF.
bool takesValue(const SkinElementSPtr &element)
{
    static const QList<int> kinds = {6, 8, 11, 15, 17, 18, 19, 20};
    return element && kinds.contains(element->typeId());
}

// Video types that play from a video site and so are no media element of the player.
constexpr int YouTubeVideo = 2;
constexpr int VimeoVideo = 3;

const QString ActionRowName = QStringLiteral("Action");

} // namespace

EditTable::EditTable(const QSharedPointer<SkinModel2> &model, QWidget *window)
    : WzEditTable(window)
    , m_model(model)
    , m_window(window)
{
    setSelectionMode(true, handleWidth);
    contextMenuEnabled = true;
}

void EditTable::changeElement(const SkinElementSPtr &element)
{
    // Selected rows are indexes into the old element's items, so a new element drops them. The
    // refresh below runs for the same element too, as its items may have changed.
    if (element != m_element) {
        m_element = element;
        selectedRows.clear();
    }
    slotUpdateEditTable();
}

void EditTable::slotUpdateEditTable() {}

void EditTable::updateCompletionLists()
{
    const QSharedPointer<SkinModel2> skin = model();
    // Leaves before the lists are cleared, so without a model the former entries stay.
    if (!skin)
        return;
    elementIds.clear();
    valueElementIds.clear();
    soundIds.clear();
    onlineVideoIds.clear();
    variableNames.clear();

    if (skin->root())
        skin->root()->collectIds(elementIds);
    // Sorted before the two keywords go in, so that these stay on top whatever the ids are.
    elementIds.sort();
    elementIds.insert(0, QStringLiteral("_self"));
    elementIds.insert(1, QStringLiteral("_parent"));

    for (const SkinSoundSPtr &sound : skin->sounds)
        soundIds << sound->id();
    soundIds.sort();
    soundIds = QStringList{QStringLiteral("_main"), QStringLiteral("_background"), QStringLiteral("_videopanorama")}
               + soundIds;
    for (const SkinVariable *variable : skin->variables)
        variableNames << variable->name;
    // Starts as a copy of the sound ids, keywords included; the walk below appends videos and
    // lotties unsorted, in the order it meets them.
    mediaIds = soundIds;

    QList<SkinElementSPtr> queue;
    if (skin->root())
        queue = skin->root()->children;
    // Walks the tree level by level: an element taken from the front puts its children at the
    // back. With A and B under the root and C inside A, the order is A, B, C.
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.takeFirst();
        queue << element->children;
        if (const auto *video = dynamic_cast<const SkinElementVideo *>(element.data())) {
            const bool online = video->videoType == YouTubeVideo || video->videoType == VimeoVideo;
            (online ? onlineVideoIds : mediaIds) << element->id();
        } else if (dynamic_cast<const SkinElementLottie *>(element.data())) {
            mediaIds << element->id();
        }
        if (takesValue(element))
            valueElementIds << element->id();
    }

    // Both keywords go in at index 0, so the parent comes first and _self ends up above it. A
    // parent that is the root gets no entry.
    if (const SkinElementSPtr active = skin->activeElement()) {
        const SkinElementSPtr parent = active->parent();
        if (parent && parent != skin->root() && takesValue(parent))
            valueElementIds.insert(0, QStringLiteral("_parent"));
        if (takesValue(active))
            valueElementIds.insert(0, QStringLiteral("_self"));
    }
    soundIds.removeDuplicates();
    mediaIds.removeDuplicates();
}

EditTableMenuEntries EditTable::menuEntries(int row, const QString &clipboardText) const
{
    EditTableMenuEntries entries;
    // A row equal to rowCount is the add row: it passes here, but paste is all it can be offered.
    if (row < 0 || row > rowCount)
        return entries;
    const bool realRow = row < rowCount;
    entries.copyCut = realRow;
    entries.insertAboveAndDeleteAll = realRow;
    // The clipboard holds what any program put there: its root is looked at in one bounded pass.
    if (const QString root = skinXmlRoot(clipboardText).first; !root.isEmpty()) {
        const bool actions = rowName == ActionRowName;
        entries.pasteFilter = actions && root == QLatin1String("logicblock");
        entries.paste = entries.pasteFilter || (actions && root == QLatin1String("actions"))
                        || (!actions && root == QLatin1String("modifiers"));
    }
    return entries;
}

void EditTable::showContextMenu(QPoint pos)
{
    // The header takes up one row height. With rows of 20 pixels, y 45 gives 45 / 20 - 1 = 1, the
    // second row, and y 5 gives -1, for which there is no menu.
    const int row = pos.y() / rowHeight - 1;
    const EditTableMenuEntries entries = menuEntries(row, QApplication::clipboard()->text());
    if (entries.isEmpty())
        return;
    actionRow = row;

    QMenu menu;
    // An entry that is not offered stays null. The chosen action is tested for null first, so it
    // cannot match one of these.
    QAction *copy = nullptr;
    QAction *cut = nullptr;
    QAction *paste = nullptr;
    QAction *insertAbove = nullptr;
    QAction *deleteAll = nullptr;
    if (entries.copyCut) {
        copy = menu.addAction(QIcon(QStringLiteral(":/images/copy.png")), tr("Copy"));
        cut = menu.addAction(QIcon(QStringLiteral(":/images/cut.png")), tr("Cut"));
    }
    if (entries.paste) {
        if (entries.copyCut)
            menu.addSeparator();
        paste = menu.addAction(QIcon(QStringLiteral(":/images/paste.png")),
                               entries.pasteFilter ? tr("Paste Action Filter") : tr("Paste"));
    }
    const bool modifiers = rowName != ActionRowName;
    if (entries.insertAboveAndDeleteAll) {
        menu.addSeparator();
        insertAbove = menu.addAction(tr("Insert %1 Above").arg(rowName));
        deleteAll = menu.addAction(QIcon(QStringLiteral(":/images/actions/remove.png")),
                                   modifiers ? tr("Delete All Modifiers") : tr("Delete All Actions"));
    }

    QAction *chosen = runContextMenu(menu);
    if (!chosen) {
        return;
    } else if (chosen == copy) {
        emit signalCutCopy(false);
    } else if (chosen == cut) {
        emit signalCutCopy(true);
        selectedRows.clear();
    } else if (chosen == paste) {
        emit signalPaste();
    } else if (chosen == insertAbove) {
        insertRowAbove(row);
    } else if (chosen == deleteAll) {
        emit signalDeleteActionsModifiers(modifiers);
        selectedRows.clear();
    }
    update();
}

void EditTable::cellHovered(int, int) {}

void EditTable::startInsertAbove(const QString &macroText)
{
    m_insertAboveMacro = macroText;
    m_insertAboveMacroOpen = false;
}

void EditTable::openInsertAboveMacro()
{
    // Does nothing without a pending insert or once the macro is open, so one insert emits a
    // single begin at most.
    if (m_insertAboveMacro.isEmpty() || m_insertAboveMacroOpen)
        return;
    emit signalBeginUndoMacro(m_insertAboveMacro);
    m_insertAboveMacroOpen = true;
}

void EditTable::finishInsertAbove()
{
    // An end is emitted only after a begin, so this can also be called for a cancelled editor.
    if (m_insertAboveMacroOpen)
        emit signalEndUndoMacro();
    m_insertAboveMacro.clear();
    m_insertAboveMacroOpen = false;
}

void EditTable::mouseMoveEvent(QMouseEvent *event)
{
    const QSharedPointer<SkinModel2> skin = model();
    if (!skin)
        return;
    setFocus(Qt::MouseFocusReason);
    WzEditTable::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton)
        return; // a row drag or a column resize is under way
    // Cleared on a move without a pressed button; cellHovered may then set a new highlight. Over
    // the handle, the buttons and the add row it stays cleared.
    skin->setHighlightedElement({});
    const int x = int(event->position().x());
    if (x > handleWidth && x < width() - buttonWidth && hoverRow >= 0 && hoverRow < rowCount)
        cellHovered(hoverRow, columnAt(x));
    update();
}

void EditTable::leaveEvent(QEvent *event)
{
    const QSharedPointer<SkinModel2> skin = model();
    if (!skin)
        return;
    skin->setHighlightedElement({});
    WzEditTable::leaveEvent(event);
}
