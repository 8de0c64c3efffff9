/*
 * Ties the table's rows to the point and polygon hotspots of the project and carries choices,
 * title edits and deletions back. updateHotspotsTable fills m_rows, and the other methods turn a
 * row number into a hotspot through that list, so it has to run again after elements come, go or
 * change their order. Selection travels both ways: setActiveHotspot hands the first selected row
 * to the project, activeHotspotChanged reads the active element back, and m_settingActive stops
 * the second from wiping what the first is handing over. Titles and deletions leave through the
 * controller or a signal, and the rows follow at the next refill.
 */
#include "docks/hotspotstable.h"

#include "project/wzobjectprojectcontroller.h"
#include "widgets/controls/wzwidgethelpers.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {

// Index of the title in the order of the addColumn calls below; the cases in cellText count the
// same way.
constexpr int TitleColumn = 2;

} // namespace

HotspotsTable::HotspotsTable(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzEditTable(parent)
    , m_controller(controller)
    , m_titleEditor(new EditTableLineEdit(this))
{
    rowName = tr("Hotspot");
    // No row handles: the list keeps the project's order.
    handleWidth = 1;
    showRowHandles = false;
    tableWidth = handleWidth + buttonWidth + 1;
    // Column widths are shares of the table. The type column's share is the pixels its longest
    // text needs: once the table is as wide as the shares add up to, no type is cut short.
    const int typeWidth =
        qMax(fontMetrics().horizontalAdvance(typeText(1)), fontMetrics().horizontalAdvance(typeText(2)))
        + 2 * cellMargin;
    addColumn(tr("Type"), typeWidth);
    addColumn(tr("ID"), 70);
    addColumn(tr("Title"), 150);
    multiSelection = true;
    showAddRow = false;
    reserveEmptyRow = true;
    connect(this, &WzEditTable::selectionChanged, this, &HotspotsTable::setActiveHotspot);
    m_titleEditor->hide();
    connect(m_titleEditor, &QLineEdit::editingFinished, this, &HotspotsTable::titleEdited);
    updateHeight();
}

HotspotsTable::~HotspotsTable()
{
    // The editor commits when it loses the focus, which it may do while the widgets go away.
    disconnect(m_titleEditor, nullptr, this, nullptr);
    delete m_titleEditor;
    // The QPointer is null if the summary is already gone, and the delete then does nothing.
    delete m_summary;
}

QLineEdit *HotspotsTable::titleEditor() const
{
    return m_titleEditor;
}

void HotspotsTable::editTitle(int row)
{
    // value() gives a null pointer for a row outside the list, so a stale row number ends here.
    const WzObjectElementHotspotSPtr hotspot = m_rows.value(row);
    if (!hotspot)
        return;
    // Has to be set before placeTitleEditor, which finds the row through it.
    m_editedHotspot = hotspot;
    m_titleEditor->setText(hotspot->title);
    m_titleEditor->selectAll();
    placeTitleEditor();
    m_titleEditor->show();
    m_titleEditor->setFocus(Qt::OtherFocusReason);
}

void HotspotsTable::placeTitleEditor()
{
    // Looked up afresh, as a refill may have moved the hotspot; -1 means it left the list.
    const int row = int(m_rows.indexOf(m_editedHotspot));
    if (row < 0) {
        m_titleEditor->hide();
        return;
    }
    // The header takes the first row height, hence row + 1: with rows 20 high, row 2 starts at y =
    // 60.
    m_titleEditor->setGeometry(columnStart(TitleColumn), (row + 1) * rowHeight, columnWidth(TitleColumn), rowHeight);
}

void HotspotsTable::titleEdited()
{
    const WzObjectProjectControllerSPtr c = m_controller.lock();
    // Emptied before the editor is hidden: hiding takes the focus away, which can emit
    // editingFinished again, and that second call then finds no hotspot and returns.
    const WzObjectElementHotspotSPtr hotspot = std::exchange(m_editedHotspot, {});
    m_titleEditor->hide();
    // The hotspot may have gone while its title was typed (an undo, a delete in the viewer).
    if (!c || !hotspot || !m_rows.contains(hotspot) || hotspot->title == m_titleEditor->text())
        return;
    // The copy has to be taken before the title changes, as it is the state handed over as the one
    // before the edit.
    const WzObjectElementHotspotSPtr before = hotspot->clone().staticCast<WzObjectElementHotspot>();
    hotspot->title = m_titleEditor->text();
    c->slotModifyObjectElement(tr("Modify Hotspot"), before, hotspot, ElementHotspotTitle);
}

void HotspotsTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The header comes out as -1: with rows 20 high, y = 45 gives 45 / 20 - 1 = 1, the second
    // hotspot.
    const int row = pos.y() / rowHeight - 1;
    if (row >= 0 && row < rowCount && !columns.isEmpty() && columnAt(pos.x()) == TitleColumn) {
        editTitle(row);
        return;
    }
    WzEditTable::mouseDoubleClickEvent(event);
}

void HotspotsTable::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && selectedRows.size() == 1) {
        editTitle(selectedRows.first());
        return;
    }
    WzEditTable::keyPressEvent(event);
}

void HotspotsTable::resizeEvent(QResizeEvent *event)
{
    WzEditTable::resizeEvent(event);
    // No layout manages the editor, so it has to be moved along with its column here.
    if (m_editedHotspot)
        placeTitleEditor();
}

WzObjectProjectSPtr HotspotsTable::project() const
{
    const WzObjectProjectControllerSPtr c = m_controller.lock();
    return c ? c->project() : WzObjectProjectSPtr();
}

QString HotspotsTable::typeText(int elementType)
{
    // Every value but 1 reads as a polygon; the filter in updateHotspotsTable lets only 1 and 2
    // into the rows.
    return elementType == 1 ? tr("Point Hotspot") : tr("Poly Hotspot");
}

QString HotspotsTable::cellText(int row, int column)
{
    const WzObjectElementHotspotSPtr hotspot = m_rows.value(row);
    if (!hotspot)
        return QString();
    switch (column) {
    case 0:
        return typeText(hotspot->elementType());
    case 1:
        return hotspot->id;
    case 2:
        return hotspot->title;
    default:
        return QString();
    }
}

void HotspotsTable::updateHotspotsTable()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    m_rows.clear();
    for (const WzObjectElementSPtr &element : std::as_const(p->elements())) {
        const auto hotspot = element.dynamicCast<WzObjectElementHotspot>();
        // The cast alone would also admit a hotspot of some other element type, which typeText
        // would then label as a polygon.
        if (hotspot && (hotspot->elementType() == 1 || hotspot->elementType() == 2))
            m_rows.append(hotspot);
    }
    rowCount = int(m_rows.size());
    // Rows past the end would name no hotspot (or, after an undo, another one).
    selectedRows.removeIf([this](int row) { return row >= rowCount; });
    // Needs the refilled m_rows: the editor moves to the hotspot's new row, or hides if the
    // hotspot is gone.
    if (m_editedHotspot)
        placeTitleEditor();
    updateHeight();
    update();
}

void HotspotsTable::activeHotspotChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The table's own choice keeps its selection: a Shift range or Ctrl additions stay selected
    // when their first row becomes the active hotspot.
    if (!m_settingActive) {
        // Changing selectedRows directly emits no selectionChanged, so this does not call
        // setActiveHotspot in turn. The selection stays empty if the active element is no hotspot
        // in the list.
        selectedRows.clear();
        const auto active = p->activeElement().dynamicCast<WzObjectElementHotspot>();
        const int row = active ? int(m_rows.indexOf(active)) : -1;
        if (row >= 0)
            selectedRows.append(row);
    }
    update();
    hideTooltip();
}

void HotspotsTable::setActiveHotspot()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Covers the case that the project reports the change while the call below still runs; the
    // flag falls back on return.
    const QScopedValueRollback settingActive(m_settingActive, true);
    // Only one element can be active, so the first selected row stands for all: with 4, 5 and 6
    // selected in that order, row 4 is used. An empty selection leaves no element active.
    if (selectedRows.isEmpty() || selectedRows.first() >= m_rows.size())
        p->setActiveObjectElement(WzObjectElementSPtr());
    else
        p->setActiveObjectElement(m_rows.at(selectedRows.first()));
}

void HotspotsTable::deleteRow(int row)
{
    const WzObjectElementHotspotSPtr hotspot = m_rows.value(row);
    if (!hotspot)
        return;
    // Only announces the wish; m_rows keeps the hotspot until updateHotspotsTable runs.
    emit signalDeleteHotspot(hotspot->elementType() == 1 ? tr("Delete Point Hotspot") : tr("Delete Polygon Hotspot"),
                             hotspot);
}

void HotspotsTable::deleteSelectedHotspots()
{
    const WzObjectProjectControllerSPtr c = m_controller.lock();
    if (!c || !c->project())
        return;
    // Hotspots are gathered before the first deletion because row numbers may shift during it:
    // once row 1 is gone, the former row 2 is row 1.
    QList<WzObjectElementHotspotSPtr> doomed;
    for (int row : std::as_const(selectedRows)) {
        if (row >= 0 && row < m_rows.size())
            doomed.append(m_rows.at(row));
    }
    if (doomed.isEmpty())
        return;
    // The macro joins several deletions into one undo step. doomed does not change in between, so
    // the same test below closes exactly what was opened here.
    if (doomed.size() > 1)
        c->slotBeginUndoMacro(tr("Delete Hotspots"));
    for (const WzObjectElementHotspotSPtr &hotspot : std::as_const(doomed))
        c->slotDeleteObjectElement(tr("Delete Hotspot"), hotspot);
    if (doomed.size() > 1)
        c->slotEndUndoMacro();
}

void HotspotsTable::showContextMenu(QPoint pos)
{
    const WzObjectProjectControllerSPtr c = m_controller.lock();
    if (!c || !c->project())
        return;
    const int row = pos.y() / rowHeight - 1;
    // A row equal to rowCount passes: it is the space below the last hotspot, where the menu works
    // on the existing selection.
    if (row < 0 || row > rowCount)
        return;
    // A click on a selected row keeps the whole selection, so Delete takes all of it; another row
    // is first selected alone. The direct assignment emits nothing, hence the explicit
    // setActiveHotspot.
    if (row < rowCount && !selectedRows.contains(row)) {
        selectedRows = {row};
        anchorRow = row;
        setActiveHotspot();
    }
    if (selectedRows.isEmpty())
        return;
    QMenu menu;
    QAction *remove = menu.addAction(QIcon(QStringLiteral(":/images/actions/remove.png")), tr("Delete"));
    // exec returns null when the menu is dismissed, which never equals the action.
    if (menu.exec(mapToGlobal(pos)) == remove)
        deleteSelectedHotspots();
}

bool HotspotsTable::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return WzEditTable::event(event);
    const WzObjectProjectSPtr p = project();
    // While a summary exists no second one is built. The event counts as handled even if no row is
    // hovered, so the base class does not see tool tip events.
    if (p && hoverRow >= 0 && hoverRow < m_rows.size() && !m_summary) {
        m_summary = m_rows.at(hoverRow)->createToolTip(p);
        if (m_summary) {
            QPoint at = static_cast<QHelpEvent *>(event)->globalPos();
            const QSize size = m_summary->sizeHint();
            int x = at.x();
            int y = at.y();
            clampToScreen(screen(), x, y, size.width(), size.height(), 20);
            m_summary->move(x + 20, y + 20);
            m_summary->show();
            m_summaryJustShown = true;
        }
    }
    return true;
}

void HotspotsTable::mouseMoveEvent(QMouseEvent *event)
{
    // The first move after the summary appears starts the half second until it goes; clearing the
    // flag keeps further moves from starting more timers.
    if (m_summaryJustShown) {
        m_summaryJustShown = false;
        QTimer::singleShot(500, this, &HotspotsTable::hideTooltip);
    }
    WzEditTable::mouseMoveEvent(event);
}

void HotspotsTable::hideTooltip()
{
    if (m_summary) {
        m_summary->hide();
        // Deleting also nulls the QPointer, which lets event() build the next summary.
        delete m_summary;
    }
}

// Clicking elsewhere in the window keeps the selected hotspot.
void HotspotsTable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
}
