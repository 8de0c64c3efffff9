#pragma once

#include "skineditor/logic/edittable.h"

#include <QPixmap>

// The actions of one element: source, action, parameters and target per row, with
// warning icons on references the skin does not have. Actions are edited in
// ActionEditor; every change leaves the table as a signal for the skin controller.
// Elements and sounds dropped on a row become the target of that row's action.
class ActionsTable : public EditTable
{
    Q_OBJECT

public:
    ActionsTable(const QSharedPointer<SkinModel2> &model, QWidget *window);

    void setElement(const SkinElementSPtr &element);
    // The element's actions at the selected rows, in the order they were selected.
    QList<SkinElementActionSPtr> selectedActions() const;
    SkinElementActionSPtr actionAt(int row) const;

    // The warning of a cell, empty when there is none.
    QString cellWarning(int row, int column) const;
    // Whether a drop of this MIME data on the row would change the row's target.
    bool acceptsDrop(int row, const QMimeData *data) const;

signals:
    void signalCreateAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action);
    void signalModifyAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action, int index);
    void signalRearrangeAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action, int index);
    void signalDeleteAction(const SkinElementSPtr &element, const SkinElementActionSPtr &action);

public slots:
    void slotUpdateEditTable() override;
    void slotSendCommitAction(const SkinElementActionSPtr &action);

protected:
    QString cellText(int row, int column) override;
    QPixmap *cellPixmap(int row, int column, int &placement, QString &toolTip) override;
    void insertRow(int row) override;
    void insertRowAbove(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;
    void cellHovered(int row, int column) override;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Sources and actions are shown whole; free texts only up to a point.
    int cellNeed(int row, int column) override;

private:
    QString parametersText(const SkinElementActionSPtr &action) const;
    int rowAt(int y) const;

    QPixmap m_warning;
    int m_editedRow = -1; // set while an editor opened from the table runs
};
