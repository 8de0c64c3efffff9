#pragma once

#include "capture/turntable/wzturntableposition.h"

#include <QColor>
#include <QWidget>

class WzObjectProject;

// The small picture of a capture in the capture dock: one ring of dots per row of the shooting
// grid, one dot per column, coloured by how far the download has come, a larger grey marker where
// the turntable stands and the progress in per cent in the middle. It only paints.
class WzTurnTableView2 : public QWidget
{
    Q_OBJECT

public:
    explicit WzTurnTableView2(const QSharedPointer<WzObjectProject> &project, QWidget *parent = nullptr);

    // The progress as shown: "%1 %" with one decimal; empty when there is no grid.
    QString progressText() const;
    // Where the centre of the dot of a grid cell lies, for a grid of that many rows and columns.
    QPointF dotCentre(int row, int column, int rows, int columns) const;

public slots:
    void currentImageChanged(int column, int row, int state);
    void currentTableChanged(int column, int row, int state);
    void updateRowsColumns();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const WzTurntablePosition &tablePosition() const;
    const WzTurntablePosition &downloadPosition() const;
    void drawDot(class QPainter &painter, const QPointF &centre, int diameter, const QColor &colour) const;

    QWeakPointer<WzObjectProject> m_project;
    WzTurntablePosition m_ownPosition;
    bool m_darkTheme = true;
};
