/*
 * Paints a table of equally high rows by hand and turns mouse input into calls of virtual methods,
 * through which a derived class supplies the cell contents and carries out inserts, deletes, moves
 * and clicks. Painting and mouse handling share one geometry: handle strip, columns, button strip,
 * with the header as row -1 and the add row as row rowCount. Column widths are worked out from
 * weights whenever the widget is resized, and a drag of a border renews the weights. The small
 * editor classes at the end report the end of editing when they lose the focus and then hide,
 * ready to be shown again.
 */
#include "widgets/table/wzedittable.h"

#include "image/wzimageutils.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/editors/wzfieldplace.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace {

// Narrower, a table shows nothing of its cells.
constexpr int MinimumTableWidth = 100;

QPixmap fadedCopy(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    multiplyAlpha(image, 0.5f);
    return QPixmap::fromImage(image);
}

// Width of a cell pixmap in logical pixels, without the painting cap.
int logicalWidth(const QPixmap *pixmap)
{
    return pixmap ? int(pixmap->width() / pixmap->devicePixelRatio()) : 0;
}

} // namespace

WzEditTable::WzEditTable(QWidget *parent)
    : QWidget(parent)
    , rowName(QStringLiteral("Row"))
    , m_scrollTarget(parent)
    , m_scrollTimer(this)
{
    // The columns get what tableWidth leaves beside the two strips. The extra pixel ends up in the
    // first column: adding one of 100 makes 101 available, so relayout widens it to 101.
    tableWidth = handleWidth + buttonWidth + 1;
    setMinimumWidth(MinimumTableWidth);
    setMinimumHeight(rowHeight);
    m_handle = QPixmap(QStringLiteral(":/images/rowhandle.png"));
    m_handleFaded = fadedCopy(m_handle);
    m_deleteInactive = QPixmap(QStringLiteral(":/images/deleterow_inactive.png"));
    m_deleteInactiveFaded = fadedCopy(m_deleteInactive);
    m_deleteActive = QPixmap(QStringLiteral(":/images/deleterow_active.png"));
    m_addInactive = QPixmap(QStringLiteral(":/images/addrow_inactive.png"));
    m_addActive = QPixmap(QStringLiteral(":/images/addrow_active.png"));
    // Without tracking, moves arrive only while a button is held, and the hovered row, the cursor
    // shapes and the button tips would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &WzEditTable::showContextMenu);
    m_scrollTimer.setInterval(100);
    connect(&m_scrollTimer, &QTimer::timeout, this, &WzEditTable::scrollParent);
    // A value a cell's editor did not take belongs to that cell; showing it opens the editor there
    // again.
    const QPointer<WzEditTable> table = this;
    // The cell travels as a QPoint with the row in x and the column in y, as m_clickedCell keeps
    // it. The subject holds its own copy, so a later click elsewhere does not change which cell it
    // names, and it lives as long as the table exists and still has that row. The guarded pointer
    // covers a table deleted in the meantime.
    setFieldPlace(this, {[table] {
                             const QPoint cell = table ? table->m_clickedCell : QPoint(-1, -1);
                             return WzFieldSubject{QVariant(cell), [table, cell] {
                                                       return table && cell.x() >= 0 && cell.x() < table->rowCount;
                                                   }};
                         },
                         [table](QWidget *field, const WzFieldSubject &subject) {
                             const QPoint cell = subject.key.toPoint();
                             // An editor already visible on that cell is left alone, so that what
                             // the user typed is not replaced by opening it again.
                             if (!table || !subject.lives() || (field->isVisible() && table->m_clickedCell == cell))
                                 return;
                             table->m_clickedCell = cell;
                             table->cellClicked(cell.x(), cell.y());
                         }});
}

WzEditTable::~WzEditTable() = default;

void WzEditTable::addColumn(const QString &title, int width)
{
    ++columnCount;
    tableWidth += width;
    columns.append({width, 0.0f, title});
    relayout();
}

// Scales the columns to fill tableWidth between the strips and derives their weights from the
// widths they had. Widths 30 and 70 with 200 available become 60 and 140, with weights 0.3 and
// 0.7. When the sum already equals the available width, only the weights change.
void WzEditTable::relayout()
{
    const int available = tableWidth - buttonWidth - handleWidth;
    int sum = 0;
    for (const WzEditTableColumn &column : std::as_const(columns))
        sum += column.width;
    if (sum <= 0)
        return;
    for (WzEditTableColumn &column : columns) {
        // Integer arithmetic: a float share times the sum can land just below a whole
        // width and lose a pixel on every relayout.
        column.weight = float(column.width) / float(sum);
        column.width = int(qint64(available) * column.width / sum);
    }
}

// One row is for the header, one for the add row if shown, and one for the blank row an empty
// table may reserve. Three records with an add row take five row heights plus 2 pixels. Call it
// after each change of rowCount, since the height is fixed.
void WzEditTable::updateHeight()
{
    int extra = 1;
    if (showAddRow)
        ++extra;
    if (rowCount == 0 && reserveEmptyRow)
        ++extra;
    setFixedHeight((rowCount + extra) * rowHeight + 2);
    update();
}

void WzEditTable::setSelectionMode(bool multi, int handles)
{
    multiSelection = multi;
    showRowHandles = handles > 1;
    // Must come before handleWidth is overwritten: tableWidth grows by the difference between the
    // new and the old strip, so the room for the columns stays the same and relayout does not
    // squeeze them.
    tableWidth += handles - handleWidth;
    handleWidth = handles;
    relayout();
    update();
}

QPixmap *WzEditTable::cellPixmap(int, int, int &, QString &)
{
    return nullptr;
}
// -1 means the cell has no check box, 1 is a checked one, and other values are painted unchecked.
int WzEditTable::cellCheckState(int, int)
{
    return -1;
}
bool WzEditTable::isCellCheckable(int, int)
{
    return true;
}
void WzEditTable::insertRowAbove(int) {}
void WzEditTable::moveRow(int, int) {}
void WzEditTable::cellClicked(int, int) {}
void WzEditTable::cellPixmapClicked(int, int) {}

int WzEditTable::columnStart(int column) const
{
    int x = handleWidth;
    for (int i = 0; i < column && i < columns.size(); ++i)
        x += columns.at(i).width;
    return x;
}

// A position exactly on a border belongs to the column on its right: with a handle strip of 20 and
// widths 50 and 60, x = 70 gives column 1. Positions past the end give the last column and those
// over the handles the first; without columns the result is -1, so callers check for that before
// indexing.
int WzEditTable::columnAt(int x) const
{
    int right = handleWidth;
    for (int i = 0; i < columns.size(); ++i) {
        right += columns.at(i).width;
        if (right > x)
            return i;
    }
    return columns.size() - 1;
}

// Gives the column to the left of a border within 2 pixels of x, or -1. The right edge of the last
// column is left out, because a resize trades width with the last column.
int WzEditTable::borderAt(int x) const
{
    int found = -1;
    int right = handleWidth;
    for (int i = 0; i + 1 < columns.size(); ++i) {
        right += columns.at(i).width;
        if (qAbs(x - right) < 3)
            found = i;
    }
    return found;
}

// Left edge of the pixmap, relative to its column. Placement 1 puts it at the left margin, and so
// does 4 if the cell has text; 4 without text centres it, and other values put it at the right
// margin. In the left case a pixmap too wide for the column moves left: with a margin of 4, a
// width of 19 and a column of 20 the offset is 4 - 3 = 1.
int WzEditTable::cellPixmapOffset(int row, int column)
{
    int placement = 0;
    QString toolTip;
    const QPixmap *pixmap = cellPixmap(row, column, placement, toolTip);
    const int width = logicalWidth(pixmap);
    const int columnWidth = columns.at(column).width;
    if (placement == 1 || (placement == 4 && !cellText(row, column).isEmpty()))
        return cellMargin - qMax(0, cellMargin + width - columnWidth);
    if (placement == 4)
        return qMax(0, (columnWidth - width) / 2);
    return qMax(0, columnWidth - cellMargin - width);
}

void WzEditTable::callInsert(int row)
{
    // actionRow names the row only while the derived class handles the insert; outside such a call
    // it is -1.
    actionRow = row;
    insertRow(row);
    actionRow = -1;
}

void WzEditTable::mousePressEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    // The header takes the first row height, hence the -1: with rows 20 high, y = 45 is row 1, y =
    // 10 is the header (-1), and the row after the last record is rowCount.
    const int row = y / rowHeight - 1;
    hoverRow = row;

    if (event->buttons() & Qt::RightButton) {
        // A right click outside the selection selects just its row, while one inside keeps a
        // multiple selection, so the context menu opens on rows that are shown selected.
        if (isRecordRow(row) && !selectedRows.contains(row)) {
            selectedRows.clear();
            selectedRows.append(row);
        }
        return;
    }
    if (!showAddRow && row >= rowCount)
        return;
    // Only the start is noted here; the move is carried out on release, from m_dragSource, and the
    // two y values let the painted copy follow the mouse.
    if (x < handleWidth && isRecordRow(row)) {
        m_dragging = true;
        m_dragSource = row;
        m_dragPressY = y;
        m_dragCurrentY = y;
        return;
    }
    // The upper limit includes the add row, which ends at (rowCount + 2) row heights, counting the
    // header.
    if (x > tableWidth - buttonWidth && y > rowHeight && y < (rowCount + 2) * rowHeight) {
        actionRow = row;
        if (row >= rowCount) {
            insertRow(row);
        } else {
            // The row leaves the selection first, while its index still means this record; after
            // deleteRow the same index may belong to the next one.
            selectedRows.removeAll(row);
            deleteRow(row);
        }
        actionRow = -1;
        return;
    }
    const bool modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // A border can be dragged from the header, or over a record with Ctrl or Shift held. A press
    // with these keys opens no cell, which leaves the click to the selection made on release.
    if (modifiers || row < 0 || row >= rowCount) {
        const int border = borderAt(x);
        if (border >= 0) {
            m_resizing = true;
            m_resizeColumn = border;
            m_resizePressX = x;
            // The widths at the press are kept because each move computes from them and the total
            // distance; adding up single moves would drift once the limits are hit.
            m_resizeStartWidth = columns.at(border).width;
            m_resizeLastStartWidth = columns.last().width;
        }
        return;
    }
    if (columns.isEmpty())
        return;
    const int column = columnAt(x);
    int placement = 0;
    QString toolTip;
    const QPixmap *pixmap = cellPixmap(row, column, placement, toolTip);
    const int left = columnStart(column) + cellPixmapOffset(row, column);
    // A hit on the pixmap is reported apart from one on the rest of the cell and leaves
    // m_clickedCell alone, so that field goes on naming the cell last opened through cellClicked.
    if (pixmap && x > left && x < left + logicalWidth(pixmap)) {
        cellPixmapClicked(row, column);
    } else {
        m_clickedCell = {row, column};
        cellClicked(row, column);
    }
}

void WzEditTable::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x();
    const int y = pos.y();
    const int row = y / rowHeight - 1;
    hoverRow = row;
    if (!showAddRow && row >= rowCount) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_dragging) {
        m_dragCurrentY = y;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(m_scrollTarget.data())) {
            const QPoint inArea = mapTo(area, pos);
            // Dragged out of the visible part of the scroll area, the table keeps scrolling by
            // timer, even while the mouse rests. The distance from the edge sets the speed in
            // scrollParent.
            if (inArea.y() < 0 || inArea.y() > area->height()) {
                m_scrollUp = inArea.y() < 0;
                m_scrollDown = !m_scrollUp;
                m_scrollDistance = m_scrollUp ? -inArea.y() : inArea.y() - area->height();
                // Starting a running timer begins its interval anew, so frequent moves would keep
                // putting the scroll off.
                if (!m_scrollTimer.isActive())
                    m_scrollTimer.start();
            } else {
                m_scrollUp = m_scrollDown = false;
                m_scrollTimer.stop();
            }
        }
    } else if (m_resizing) {
        int delta = x - m_resizePressX;
        // The last column pays for what the dragged one gains, and both keep at least 20 pixels.
        // From widths 100 and 80 the change is held between -80 and 60, so the far right gives 160
        // and 20. The sum does not change, so relayout keeps these widths and takes over the new
        // weights.
        delta = qMin(delta, m_resizeLastStartWidth - 20);
        delta = qMax(delta, -(m_resizeStartWidth - 20));
        columns[m_resizeColumn].width = m_resizeStartWidth + delta;
        columns.last().width = m_resizeLastStartWidth - delta;
        relayout();
    } else {
        buttonHover = false;
        setToolTip(QString());
        if (x > 0 && x < handleWidth && isRecordRow(row)) {
            setCursor(Qt::SizeVerCursor);
        } else if (x > tableWidth - buttonWidth && x < tableWidth && y > rowHeight && y < (rowCount + 2) * rowHeight) {
            buttonHover = true;
            setCursor(Qt::PointingHandCursor);
            setToolTip(row >= rowCount ? tr("Add ") + rowName : tr("Delete ") + rowName);
        } else {
            setCursor(borderAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        }
    }
    update();
}

void WzEditTable::mouseReleaseEvent(QMouseEvent *event)
{
    // The press has already settled the selection for the right button.
    if (event->button() == Qt::RightButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = pos.y() / rowHeight - 1;
    hoverRow = row;
    setCursor(Qt::ArrowCursor);
    if (m_resizing) {
        m_resizing = false;
        return;
    }
    if (m_dragging) {
        // The target is the position to insert before, counted with the dragged row still in
        // place. Row 1 dropped on row 3 gives moveRow(1, 4), and row 3 dropped on row 1 gives
        // moveRow(3, 1). A drop on the add row yields rowCount + 1, so an override of moveRow must
        // accept targets beyond the end.
        int to = row > m_dragSource ? row + 1 : row;
        to = qBound(0, to, rowCount + 1);
        // The last record dropped at or below the end is where it already was.
        const bool lastBelow = m_dragSource == rowCount - 1 && to >= rowCount;
        m_dragging = false;
        m_scrollTimer.stop();
        m_scrollUp = m_scrollDown = false;
        if (to != m_dragSource && !lastBelow)
            moveRow(m_dragSource, to);
        update();
        return;
    }
    // Clicks on the handles and the buttons have their own meaning and leave the selection as it
    // is.
    if (pos.x() <= handleWidth || pos.x() >= tableWidth - buttonWidth)
        return;
    if (!isRecordRow(row)) {
        // Shift selects from the anchor to this row and leaves the anchor, so a second Shift click
        // spans anew from the same row. Ctrl toggles one row and moves the anchor only when a
        // single row remains selected. A plain click, or a table without multiple selection,
        // selects this row alone and makes it the anchor.
        selectedRows.clear();
    } else if ((event->modifiers() & Qt::ShiftModifier) && anchorRow >= 0 && multiSelection) {
        selectedRows.clear();
        for (int r = qMin(anchorRow, row); r <= qMax(anchorRow, row); ++r)
            selectedRows.append(r);
    } else if ((event->modifiers() & Qt::ControlModifier) && multiSelection) {
        if (selectedRows.contains(row))
            selectedRows.removeAll(row);
        else
            selectedRows.append(row);
        if (selectedRows.size() == 1)
            anchorRow = selectedRows.first();
    } else {
        selectedRows = {row};
        anchorRow = row;
    }
    emit selectionChanged();
    update();
}

void WzEditTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = pos.y() / rowHeight - 1;
    // If the first click opened an editor that took the focus, the double click belongs to that
    // editor and must not insert a row.
    if ((!showAddRow && row >= rowCount) || !hasFocus())
        return;
    if (row >= 0 && pos.x() > handleWidth && pos.x() < tableWidth - buttonWidth && selectedRows.size() <= 1)
        callInsert(row);
}

void WzEditTable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Opening the context menu takes the focus away too, and the rows it was opened for must stay
    // selected.
    if (m_menuOpen || keepSelectionOnFocusOut)
        return;
    selectedRows.clear();
    update();
}

void WzEditTable::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hoverRow = -1;
    update();
}

void WzEditTable::scrollParent()
{
    auto *area = qobject_cast<QAbstractScrollArea *>(m_scrollTarget.data());
    if (!area)
        return;
    // Runs on each timer tick: 10 units, or 20 once the mouse is more than 50 pixels outside the
    // area.
    const int step = m_scrollDistance > 50 ? 20 : 10;
    QScrollBar *bar = area->verticalScrollBar();
    if (m_scrollUp)
        bar->setValue(bar->value() - step);
    else if (m_scrollDown)
        bar->setValue(bar->value() + step);
}

bool WzEditTable::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int x = help->pos().x();
    // The event has only a position, so the row comes from the last mouse move; the button strip
    // keeps the ordinary tip set there.
    if (x > tableWidth - buttonWidth || !isRecordRow(hoverRow) || columns.isEmpty())
        return QWidget::event(event);
    const int column = columnAt(x);
    int placement = 0;
    QString pixmapToolTip;
    const QPixmap *pixmap = cellPixmap(hoverRow, column, placement, pixmapToolTip);
    const int pixmapWidth = logicalWidth(pixmap);
    const QString text = cellText(hoverRow, column);
    const int textWidth = columns.at(column).width - 2 * cellMargin - (pixmap ? pixmapWidth + cellMargin : 0);
    const QString elided = fontMetrics().elidedText(text, Qt::ElideRight, textWidth);
    QString tip;
    // A cell's text becomes a tip only when it had to be shortened. A tip of the pixmap takes its
    // place while the mouse is over the pixmap.
    if (elided != text)
        tip = text;
    const int left = columnStart(column) + cellPixmapOffset(hoverRow, column);
    if (pixmap && !pixmapToolTip.isEmpty() && x > left && x < left + pixmapWidth)
        tip = pixmapToolTip;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        WzRichTextGuard::showToolTip(help->globalPos(), tip, this);
    return true;
}

void WzEditTable::showContextMenu(QPoint pos)
{
    const int row = pos.y() / rowHeight - 1;
    if (!contextMenuEnabled || !isRecordRow(row))
        return;
    QMenu menu;
    QAction *insert = menu.addAction(tr("Insert %1 Above").arg(rowName));
    // A dismissed menu returns null, which never equals the action, so nothing is inserted.
    if (runContextMenu(menu) == insert)
        insertRowAbove(row);
}

QAction *WzEditTable::runContextMenu(QMenu &menu)
{
    // The menu takes the focus; the selection must survive that.
    m_menuOpen = true;
    QAction *chosen = menu.exec(QCursor::pos());
    m_menuOpen = false;
    setFocus(Qt::OtherFocusReason);
    return chosen;
}

QStringList WzEditTable::columnTitles() const
{
    QStringList titles;
    for (const WzEditTableColumn &column : columns)
        titles.append(column.title);
    return titles;
}

// Measuring and painting of the titles both go through this font; if one used another, titles
// would be cut although their column was sized for them.
QFont WzEditTable::headerFont()
{
    QFont bold = QApplication::font();
    bold.setWeight(QFont::Bold);
    return bold;
}

void WzEditTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

void WzEditTable::setColumnNeeds(const QList<int> &needs)
{
    // Unchanged, the columns keep the widths the user may have dragged them to.
    if (needs == m_columnNeeds)
        return;
    // Stored before the minimum is computed, because leastColumnWidths reads it. With
    // keepCellsWhole the table cannot be made narrower than both strips and the least widths
    // together: 20 + 20 + 90 + 150 gives 280.
    m_columnNeeds = needs;
    if (keepCellsWhole) {
        int least = handleWidth + buttonWidth;
        for (const int width : leastColumnWidths())
            least += width;
        setMinimumWidth(qMax(MinimumTableWidth, least));
    }
    layoutColumns();
    update();
}

QList<int> WzEditTable::leastColumnWidths() const
{
    const QFontMetrics header(headerFont());
    QList<int> least;
    // A column without a recorded need counts as 0, so its title alone decides.
    for (int i = 0; i < columns.size(); ++i)
        least.append(qMax(header.horizontalAdvance(columns.at(i).title) + cellMargin, int(m_columnNeeds.value(i))));
    return least;
}

int WzEditTable::cellNeed(int row, int column)
{
    // Rounded up: the text is cut short (elided) where its exact width, a fraction of a pixel
    // more than the rounded one, exceeds the room.
    int need = qCeil(QFontMetricsF(font()).horizontalAdvance(cellText(row, column))) + 2 * cellMargin;
    if (cellCheckState(row, column) != -1 && isCellCheckable(row, column))
        need += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + cellMargin;
    return need;
}

// Measures each cell of the table, so the cost grows with rows times columns; call it when
// contents change, not while painting. An empty table gives needs of 0, which leaves the titles to
// set the widths.
void WzEditTable::fitColumnsToCells()
{
    QList<int> needs(columnCount, 0);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column)
            needs[column] = qMax(needs.at(column), cellNeed(row, column));
    }
    setColumnNeeds(needs);
}

void WzEditTable::layoutColumns()
{
    if (columns.isEmpty())
        return;
    const int available = width() - buttonWidth - handleWidth;
    // The columns share the width by weight. Where that would cut a title (or cells that need
    // room) short in a table with room for all of them, each column first gets what it needs,
    // and what is left goes by weight.
    const QFontMetrics header(headerFont());
    QList<int> titles;
    const QList<int> least = leastColumnWidths();
    int titlesWidth = 0;
    int leastWidth = 0;
    // With known cell needs the least widths are served first in any case; without them, only when
    // sharing by weight would cut a title.
    bool cut = !m_columnNeeds.isEmpty();
    for (int i = 0; i < columns.size(); ++i) {
        titles.append(header.horizontalAdvance(columns.at(i).title) + cellMargin);
        titlesWidth += titles.last();
        leastWidth += least.at(i);
        cut = cut || int(float(available) * columns.at(i).weight) < least.at(i);
    }
    QList<int> widths(columns.size(), 0);
    const bool leastFirst = cut && leastWidth <= available;
    if (cut && !leastFirst && !m_columnNeeds.isEmpty()) {
        // Too narrow for all: every title first where they all fit, then the columns whose cells
        // need least more get it, and the others share the rest.
        const bool titlesFirst = titlesWidth <= available;
        QList<int> more(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            widths[i] = titlesFirst ? titles.at(i) : 0;
            // Never negative, since a column's least width is at least that of its title.
            more[i] = least.at(i) - widths.at(i);
        }
        QList<int> order(columns.size());
        std::iota(order.begin(), order.end(), 0);
        // Serving the smallest wishes first lets what they leave over go to the larger ones. With
        // 100 left and wishes of 10, 60 and 80, the first gets 10 of its share of 33, the second
        // 45 of the remaining 90, and the third the last 45. The stable sort keeps equal wishes in
        // column order.
        std::stable_sort(order.begin(), order.end(), [&more](int a, int b) { return more.at(a) < more.at(b); });
        int left = titlesFirst ? available - titlesWidth : available;
        for (qsizetype served = 0; served < order.size(); ++served) {
            const int column = order.at(served);
            const int given = qMin(more.at(column), left / int(order.size() - served));
            widths[column] += given;
            left -= given;
        }
    } else {
        const int shared = leastFirst ? available - leastWidth : available;
        // With 300 available, least widths 80 and 120 and equal weights, the spare 100 is split
        // into 50 each, giving 130 and 170. If even the titles do not fit and no needs are known,
        // weight alone decides.
        for (int i = 0; i < columns.size(); ++i)
            widths[i] = (leastFirst ? least.at(i) : 0) + int(float(shared) * columns.at(i).weight);
    }
    int used = 0;
    for (int i = 0; i + 1 < columns.size(); ++i) {
        columns[i].width = widths.at(i);
        used += widths.at(i);
    }
    // The last column absorbs what rounding dropped, so the columns end exactly at the button
    // strip. The weights are not touched here, so widening a narrowed table brings the former
    // proportions back.
    columns.last().width = available - used;
    tableWidth = width();
}

void WzEditTable::paintCells(QPainter &painter, int row, int y, const QColor &color, qreal opacity)
{
    int x = handleWidth;
    for (int c = 0; c < columns.size(); ++c) {
        const int columnWidth = columns.at(c).width;
        // The add row and the reserved blank row have no record to ask for; they get only the
        // column lines.
        if (row < rowCount) {
            painter.save();
            painter.setOpacity(opacity);
            const int check = cellCheckState(row, c);
            // A cell with a check box shows neither text nor pixmap.
            if (check != -1 && isCellCheckable(row, c)) {
                QStyleOptionButton option;
                option.state = QStyle::State_Enabled | (check == 1 ? QStyle::State_On : QStyle::State_Off);
                const QSize box(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                                style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
                option.rect = QRect(QPoint(x + columnWidth / 2 - 6, y + (rowHeight - box.height()) / 2), box);
                style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
            } else {
                int placement = 0;
                QString toolTip;
                const QPixmap *pixmap = cellPixmap(row, c, placement, toolTip);
                // Pixmaps are painted as squares of at most 19 pixels, scaled down if larger, and
                // the text gives up that much room plus a margin.
                const int size = qMin(19, logicalWidth(pixmap));
                const QString text = cellText(row, c);
                if (!text.isEmpty()) {
                    const int textWidth = columnWidth - 2 * cellMargin - (pixmap ? size + cellMargin : 0);
                    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideRight, textWidth);
                    const bool pixmapLeft = pixmap && (placement == 1 || placement == 4);
                    const int textX = x + (pixmapLeft ? cellMargin + size + cellMargin : cellMargin);
                    painter.setPen(color);
                    painter.drawText(QRect(textX, y, textWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, elided);
                }
                if (pixmap)
                    painter.drawPixmap(
                        QRect(x + cellPixmapOffset(row, c), y + qMax(0, (rowHeight - size) / 2), size, size), *pixmap);
            }
            painter.restore();
        }
        x += columnWidth;
        painter.setPen(Qt::lightGray);
        painter.drawLine(x, y, x, y + rowHeight - 1);
    }
}

void WzEditTable::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::lightGray);
    const int right = tableWidth - buttonWidth;

    // Header
    painter.drawLine(handleWidth, 0, right, 0);
    painter.drawLine(handleWidth - 1, 0, handleWidth - 1, rowHeight);
    const QFont bold = headerFont();
    int x = handleWidth;
    for (const WzEditTableColumn &column : std::as_const(columns)) {
        painter.save();
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QString title = QFontMetrics(bold).elidedText(column.title, Qt::ElideRight, column.width);
        painter.drawText(QRect(x, 0, column.width, rowHeight), Qt::AlignCenter, title);
        painter.restore();
        x += column.width;
        painter.drawLine(x, 0, x, rowHeight);
    }
    painter.drawLine(handleWidth, rowHeight, right, rowHeight);

    // Rows and the add row: only those in the part to paint, which a scroll area keeps to what
    // is in view however many rows there are.
    const qreal opacity = m_dragging ? 0.2 : 1.0;
    // With rows 20 high and a part from y = 100 to 199, the rows are 4 to 9, one more than the
    // part strictly holds. Index rowCount stands for the add row, so the clamp allows it.
    const int firstRow = std::clamp(event->rect().top() / rowHeight - 1, 0, rowCount);
    const int lastRow = std::clamp(event->rect().bottom() / rowHeight, 0, rowCount);
    int y = rowHeight * (firstRow + 1);
    for (int i = firstRow; i <= lastRow; ++i) {
        const bool addRow = i == rowCount;
        // The extra row is painted as an add row or as the blank row of an empty table; otherwise
        // the records end the loop.
        if (addRow && !showAddRow && !(reserveEmptyRow && rowCount == 0))
            break;
        if (!addRow && showRowHandles)
            painter.drawPixmap(QRect(0, y, handleWidth, rowHeight), m_handle);
        else
            painter.drawLine(handleWidth - 1, y, handleWidth - 1, y + rowHeight - 1);
        QColor background = palette().color(QPalette::Base);
        if (!addRow && selectedRows.contains(i))
            background = palette().color(QPalette::Highlight);
        else if (i == hoverRow)
            background = background.lighter(150);
        painter.fillRect(QRectF(handleWidth - 0.5, y + 0.5, right - handleWidth, rowHeight), background);
        painter.drawLine(handleWidth - 1, y + rowHeight, right, y + rowHeight);
        paintCells(painter, i, y, palette().color(QPalette::Text), opacity);
        const QRect button(columnStart(columns.size()), y, buttonWidth, rowHeight);
        const bool active = i == hoverRow && buttonHover;
        if (!addRow && showDeleteButtons)
            painter.drawPixmap(button, active ? m_deleteActive : m_deleteInactive);
        else if (addRow && showAddRow)
            painter.drawPixmap(button, active ? m_addActive : m_addInactive);
        y += rowHeight;
    }

    // Drag feedback
    if (m_dragging && rowCount > 0) {
        const int dropRow = qBound(0, hoverRow, rowCount - 1);
        const int top =
            qBound(rowHeight, (m_dragSource + 1) * rowHeight + (m_dragCurrentY - m_dragPressY), rowCount * rowHeight);
        painter.setPen(Qt::black);
        painter.drawLine(handleWidth, (dropRow + 1) * rowHeight + 1, right, (dropRow + 1) * rowHeight + 1);
        painter.drawLine(handleWidth, (dropRow + 2) * rowHeight - 1, right, (dropRow + 2) * rowHeight - 1);
        painter.setPen(Qt::lightGray);
        painter.drawPixmap(QRect(0, top + 1, handleWidth, rowHeight), m_handleFaded);
        painter.drawLine(handleWidth, top, right, top);
        painter.drawLine(handleWidth, top + rowHeight - 1, right, top + rowHeight - 1);
        paintCells(painter, m_dragSource, top + 1, Qt::black, 1.0);
        painter.drawPixmap(QRect(columnStart(columns.size()), top + 1, buttonWidth, rowHeight), m_deleteInactiveFaded);
    }
}

// ---- cell editors

EditTableComboBox::EditTableComboBox(WzEditTable *table)
    : QComboBox(table)
{
}

void EditTableComboBox::focusOutEvent(QFocusEvent *event)
{
    const bool viewFocus = view() && view()->hasFocus();
    const bool editFocus = lineEdit() && lineEdit()->hasFocus();
    // The focus may just have moved to the popup list or the line edit, which are still parts of
    // this editor. Only when none of them has it is editing over.
    if (!hasFocus() && !viewFocus && !editFocus) {
        emit editingFinished();
        hide();
    }
    QComboBox::focusOutEvent(event);
}

EditTableLineEdit::EditTableLineEdit(WzEditTable *table)
    : QLineEdit(table)
{
}

void EditTableLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return) {
        // Hiding the editor costs it the focus; the flag stops focusOutEvent from announcing the
        // same edit a second time.
        m_returnPending = true;
        emit editingFinished();
        hide();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditTableLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        m_menuPending = true;
    QLineEdit::mousePressEvent(event);
}

void EditTableLineEdit::focusInEvent(QFocusEvent *event)
{
    m_returnPending = false;
    m_menuPending = false;
    QLineEdit::focusInEvent(event);
}

void EditTableLineEdit::focusOutEvent(QFocusEvent *)
{
    if (m_returnPending || m_menuPending)
        return;
    emit editingFinished();
    hide();
}

EditTableSpinBox::EditTableSpinBox(WzEditTable *table)
    : QSpinBox(table)
{
}

void EditTableSpinBox::focusOutEvent(QFocusEvent *)
{
    emit editingFinished();
    hide();
}

EditTableDoubleSpinBox::EditTableDoubleSpinBox(WzEditTable *table)
    : QDoubleSpinBox(table)
{
}

QMenu *EditTableDoubleSpinBox::createStandardContextMenu()
{
    // The line edit inside builds the menu, and whoever calls this owns it and must delete it.
    return lineEdit()->createStandardContextMenu();
}

void EditTableDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Its own context menu leaves the editor open.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    emit editingFinished();
    hide();
}

void EditTableDoubleSpinBox::showEvent(QShowEvent *)
{
    // The editor is hidden, not deleted, when editing ends, so this is sent anew for each showing
    // and not just for the first.
    emit signalShowing();
}
