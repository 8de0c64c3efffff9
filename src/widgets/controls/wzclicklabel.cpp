/*
 * Lets QLabel handle a double-click first, then emits the signal.
 */
#include "widgets/controls/wzclicklabel.h"

void WzClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit mouseDoubleClick();
}
