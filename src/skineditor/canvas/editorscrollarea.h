#pragma once

#include "skineditor/model/skinmodel2.h"

#include <QScrollArea>
#include <QWeakPointer>

// The view around the skin editor's canvas: scrolls it, lets a pan move it, and reports
// presses beside the canvas (which deselect). Keys travel on to the window; the arrow
// and page keys scroll only while nothing is selected, since they move the selection.
class EditorScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit EditorScrollArea(const SkinModel2SPtr &model, QWidget *parent = nullptr);

public slots:
    // Scrolls by dx, dy along the axes whose scroll bar shows.
    void requestMoveCanvas(int dx, int dy);

signals:
    void signalCanvasClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWeakPointer<SkinModel2> m_model;
};
