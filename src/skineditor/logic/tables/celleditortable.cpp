/*
 * Lays hidden editors over the cells of a table. A subclass registers each editor with its column;
 * on a click it sets the edited row first, then fills the editor and calls openEditor, which
 * places it by that row.
 */
#include "skineditor/logic/tables/celleditortable.h"

#include "widgets/editors/wzpendingedit.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>

CellEditorTable::CellEditorTable(QWidget *parent)
    : WzEditTable(parent)
{
}

void CellEditorTable::registerEditor(QWidget *editor, int column)
{
    editor->hide();
    m_editors.append({editor, column});
}

void CellEditorTable::refuseEdit(QLineEdit *editor, const QString &stored, const QString &message)
{
    editor->setText(stored);
    QMessageBox::warning(this, tr("Warning"), message);
    noteRefusedEdit();
}

QRect CellEditorTable::cellRect(int row, int column) const
{
    // One row height stays free above row 0, so row 2 starts at 3 * rowHeight.
    return {columnStart(column), (row + 1) * rowHeight, columnWidth(column), rowHeight};
}

void CellEditorTable::openEditor(QWidget *editor)
{
    for (const auto &entry : std::as_const(m_editors)) {
        if (entry.first == editor)
            editor->setGeometry(cellRect(m_editedRow, entry.second));
    }
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
}

bool CellEditorTable::anyEditorVisible() const
{
    for (const auto &entry : m_editors) {
        if (entry.first->isVisible())
            return true;
    }
    return false;
}

void CellEditorTable::mouseMoveEvent(QMouseEvent *event)
{
    WzEditTable::mouseMoveEvent(event);
    // Runs after the base class so that the arrow replaces whatever cursor that has set.
    if (anyEditorVisible())
        setCursor(Qt::ArrowCursor);
}

void CellEditorTable::resizeEvent(QResizeEvent *event)
{
    WzEditTable::resizeEvent(event);
    // Before the first edit the row is -1, for which cellRect would give the strip above row 0.
    if (m_editedRow < 0)
        return;
    for (const auto &entry : std::as_const(m_editors))
        entry.first->setGeometry(cellRect(m_editedRow, entry.second));
}
