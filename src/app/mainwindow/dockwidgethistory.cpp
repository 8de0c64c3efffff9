/*
 * Shows the given undo stack in a dock; QUndoView follows the stack by itself, so no refresh code
 * is needed here.
 */
#include "app/mainwindow/dockwidgethistory.h"

#include <QFrame>
#include <QUndoView>
#include <QVBoxLayout>

DockWidgetHistory::DockWidgetHistory(QUndoStack *stack, QWidget *parent)
    : WzDockWidget(tr("History"), QStringLiteral(":/images/Toolbar_History.png"), parent)
{
    setObjectName(QStringLiteral("dockWidgetHistory"));
    auto *frame = new QFrame(this);
    auto *layout = new QVBoxLayout(frame);
    m_view = new QUndoView(stack, frame);
    layout->addWidget(m_view);
    setWidget(frame);
}
