#include "widgets/editors/wztextedit.h"

WzTextEdit::WzTextEdit(QWidget *parent)
    : WzInertTextEdit(parent)
{
}

void WzTextEdit::focusInEvent(QFocusEvent *event)
{
    textAtFocusIn = toPlainText();
    QTextEdit::focusInEvent(event);
}

void WzTextEdit::commit()
{
    // Text set by the program (after an undo) is nothing to hand back.
    if (!document()->isModified())
        return;
    document()->setModified(false);
    const QString text = toPlainText();
    if (text == textAtFocusIn)
        return;
    textAtFocusIn = text;
    emit editingFinished();
}

void WzTextEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QTextEdit::focusOutEvent(event);
}
