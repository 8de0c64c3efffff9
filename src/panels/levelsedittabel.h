#pragma once

#include "project/wzobjectproject.h"
#include "widgets/table/wzedittable.h"

#include <QWeakPointer>

class RtvConfigObjectOutputItem;

// The widths of an output's multi-resolution levels, one row per level, widest first. The
// table never changes the project: each change is made on a copy of the output, which goes
// out with signalAddOrModifyLevel for the owner to turn into an undo command.
class LevelsEditTabel : public WzEditTable
{
    Q_OBJECT

public:
    LevelsEditTabel(const QSharedPointer<WzObjectProject> &project, QWidget *parent = nullptr);

    void setOutputItem(RtvConfigObjectOutputItem *outputItem);
    EditTableSpinBox *widthEditor() const { return m_widthEditor; }
    int rows() const { return rowCount; }
    int editingRow() const { return m_editingRow; }

signals:
    // Current output, changed copy (the receiver owns it), undo text.
    void signalAddOrModifyLevel(RtvConfigObjectOutputItem *outputConfig,
                                RtvConfigObjectOutputItem *modifiedOutputConfig, QString text);

public slots:
    void levelEdited();

protected:
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;
    void cellClicked(int row, int column) override;

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEditor();

    QWeakPointer<WzObjectProject> m_project;
    RtvConfigObjectOutputItem *m_outputItem = nullptr;
    EditTableSpinBox *m_widthEditor;
    int m_editingRow = -1;
};
