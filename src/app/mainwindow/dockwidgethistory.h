#pragma once

#include "widgets/wzdockwidget.h"

class QUndoStack;
class QUndoView;

// The undo history of one window: every command of its project's undo stack by its text;
// clicking an entry undoes or redoes up to it.
class DockWidgetHistory : public WzDockWidget
{
    Q_OBJECT
public:
    DockWidgetHistory(QUndoStack *stack, QWidget *parent);

    QUndoView *undoView() const { return m_view; }

private:
    QUndoView *m_view = nullptr;
};
