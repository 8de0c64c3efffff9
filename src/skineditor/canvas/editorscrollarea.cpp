/*
 * Pans by shifting scroll bar values, turns mouse presses into a signal, and hands keys on to the
 * parent.
 */
#include "skineditor/canvas/editorscrollarea.h"

#include <QKeyEvent>
#include <QScrollBar>

EditorScrollArea::EditorScrollArea(const SkinModel2SPtr &model, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setBackgroundRole(QPalette::Dark);
    setWidgetResizable(false);
}

void EditorScrollArea::requestMoveCanvas(int dx, int dy)
{
    if (horizontalScrollBar()->isVisible())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (verticalScrollBar()->isVisible())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void EditorScrollArea::mousePressEvent(QMouseEvent *)
{
    emit signalCanvasClicked();
}

void EditorScrollArea::keyPressEvent(QKeyEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    if (model->selection.isEmpty())
        QAbstractScrollArea::keyPressEvent(event);
    // Ignored even after scrolling, because the base class may have accepted the key, and an
    // accepted key would not reach the parent widget.
    event->ignore();
}
