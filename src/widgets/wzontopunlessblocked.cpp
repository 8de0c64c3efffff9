#include "widgets/wzontopunlessblocked.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void WzOnTopUnlessBlocked::apply(QWidget *window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->installEventFilter(new WzOnTopUnlessBlocked(window));
}

bool WzOnTopUnlessBlocked::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
        // Only the native window changes: the widget's own flags would hide and show it again.
        if (QWindow *handle = static_cast<QWidget *>(watched)->windowHandle())
            handle->setFlag(Qt::WindowStaysOnTopHint, event->type() == QEvent::WindowUnblocked);
    }
    return QObject::eventFilter(watched, event);
}
