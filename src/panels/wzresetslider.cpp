/*
 * Sets the value to 0 on a double-click within the computed handle area.
 */
#include "panels/wzresetslider.h"

#include <QMouseEvent>

void ResetSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (maximum() == minimum())
        return;
    // Width 116, range 0 to 100 and value 50 put the handle at 50 to 66.
    const int handle = int(float(width() - 16) / float(maximum() - minimum()) * float(value() - minimum()));
    const QPoint pos = event->position().toPoint();
    if (pos.x() > handle && pos.x() < handle + 16 && pos.y() > height() / 2)
        setValue(0);
}
