#include "widgets/editors/wztextedit.h"

WzTextEdit::WzTextEdit(QWidget *parent) : QTextEdit(parent) {}

void WzTextEdit::focusInEvent(QFocusEvent *event)
{
    textAtFocusIn = toPlainText();
    QTextEdit::focusInEvent(event);
}

void WzTextEdit::focusOutEvent(QFocusEvent *event)
{
    if (toPlainText() != textAtFocusIn)
        emit editingFinished();
    QTextEdit::focusOutEvent(event);
}
