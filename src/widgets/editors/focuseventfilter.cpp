/*
 * Turns mouse presses into the signal; focus gained by the keyboard sends none.
 */
#include "widgets/editors/focuseventfilter.h"

#include <QEvent>

bool FocusEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit signalFocusIn();
    return QObject::eventFilter(watched, event);
}
