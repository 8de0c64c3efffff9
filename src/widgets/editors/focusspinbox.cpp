/*
 * Emits the signal before the base class reacts to the focus.
 */
#include "widgets/editors/focusspinbox.h"

void FocusSpinBox::focusInEvent(QFocusEvent *event)
{
    emit focusIn();
    QAbstractSpinBox::focusInEvent(event);
}
