/*
 * Accepts the dialog on Ctrl+Alt+T for the tree window or Ctrl+Alt+P for the properties window,
 * and still passes every event on to the base class.
 */
#include "skineditor/window/floatingdialog.h"

#include <QKeyEvent>

FloatingDialog::FloatingDialog(Kind kind, QWidget *parent)
    : WzDialog(parent)
    , m_kind(kind)
{
}

bool FloatingDialog::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
        const int reattachKey = m_kind == TreeWindow ? Qt::Key_T : Qt::Key_P;
        if ((key->modifiers() & both) == both && key->key() == reattachKey)
            accept();
    }
    return WzDialog::event(event);
}
