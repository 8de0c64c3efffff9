#pragma once

#include "widgets/table/wzedittable.h"

#include <QList>
#include <QPair>

class QLineEdit;

// A row table whose cells are edited by editors laid over them: each editor belongs to a
// column, opens over the cell of the edited row and follows it when the table resizes.
class CellEditorTable : public WzEditTable
{
    Q_OBJECT

public:
    explicit CellEditorTable(QWidget *parent = nullptr);

    int editedRow() const { return m_editedRow; }

protected:
    // The editor is placed over its column's cell in each relayout; the table owns it.
    void registerEditor(QWidget *editor, int column);
    void setEditedRow(int row) { m_editedRow = row; }
    // Places the editor over its cell of the edited row, shows it and gives it the focus.
    void openEditor(QWidget *editor);
    QRect cellRect(int row, int column) const;
    bool anyEditorVisible() const;
    // Refuses the text typed into editor: the stored text goes back into it before the
    // warning, because the warning takes the focus and the editor would otherwise report
    // the refused text a second time.
    void refuseEdit(QLineEdit *editor, const QString &stored, const QString &message);

    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QPair<QWidget *, int>> m_editors;
    int m_editedRow = -1;
};
