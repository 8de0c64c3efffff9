/*
 * Emits the signal before the base class handles the loss, whether or not the text changed.
 */
#include "widgets/editors/skinpropstextedit.h"

void SkinPropsTextEdit::focusOutEvent(QFocusEvent *event)
{
    emit editingFinished();
    QTextEdit::focusOutEvent(event);
}
