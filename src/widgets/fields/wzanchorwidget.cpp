/*
 * Draws a grid of nine cells and turns presses and left-button drags into a cell id. The setter
 * and the mouse share that id and signal only real changes, so a handler may write it back without
 * looping. Withholding a centre leaves the current id alone.
 */
#include "widgets/fields/wzanchorwidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int CellStep = 8;
constexpr int CellSize = 7;
} // namespace

WzAnchorWidget::WzAnchorWidget(QWidget *parent)
    : QWidget(parent)
{
    // Three steps of 8 less the gap after the last cell: 3 * 8 - 1 = 23.
    setFixedSize(23, 23);
}

void WzAnchorWidget::setId(int id)
{
    if (id < 0 || id > 8)
        id = -1;
    if (id != m_id) {
        m_id = id;
        emit idChanged(m_id);
    }
    update();
}

void WzAnchorWidget::setCentreOffered(bool column, bool row)
{
    if (column == m_centreColumn && row == m_centreRow)
        return;
    m_centreColumn = column;
    m_centreRow = row;
    update();
}

bool WzAnchorWidget::offered(int cell) const
{
    // Cell 4 needs both flags, cell 1 only the column's, cell 3 only the row's.
    return (m_centreColumn || cell % 3 != 1) && (m_centreRow || cell / 3 != 1);
}

void WzAnchorWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    for (int cell = 0; cell < 9; ++cell) {
        QPalette::ColorRole role = QPalette::Dark;
        // Tested before the selection, so a current id in a withheld centre isn't highlighted.
        if (!isEnabled() || !offered(cell))
            role = QPalette::Mid;
        else if (cell == m_id)
            role = QPalette::WindowText;
        painter.fillRect(QRect((cell % 3) * CellStep, (cell / 3) * CellStep, CellSize, CellSize), colours.brush(role));
    }
}

void WzAnchorWidget::pickAt(const QPoint &pos)
{
    constexpr int Centre = 1;
    // Position (12, 20) gives column 1, row 2: id 7, or 6 with the centre column withheld.
    int column = pos.x() / CellStep;
    int row = pos.y() / CellStep;
    if (column == Centre && !m_centreColumn)
        column = 0;
    if (row == Centre && !m_centreRow)
        row = 0;
    const int index = column + 3 * row;
    // Outside the grid (a drag past its edge) keeps the current anchor.
    if (column >= 0 && column < 3 && row >= 0 && row < 3 && index >= 0 && index <= 8 && index != m_id) {
        m_id = index;
        emit idChanged(m_id);
    }
    update();
}

void WzAnchorWidget::mousePressEvent(QMouseEvent *event)
{
    pickAt(event->position().toPoint());
}

void WzAnchorWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position().toPoint());
}
