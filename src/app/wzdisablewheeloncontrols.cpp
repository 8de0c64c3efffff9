/*
 * Filters events so that an unfocused spin or combo box ignores the wheel and its parent can
 * scroll.
 */
#include "app/wzdisablewheeloncontrols.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

bool WzDisableWheelOnControls::eventFilter(QObject *obj, QEvent *event)
{
    QWidget *box = qobject_cast<QAbstractSpinBox *>(obj);
    if (!box)
        box = qobject_cast<QComboBox *>(obj);
    if (!box)
        return QObject::eventFilter(obj, event);
    // Done before the wheel is looked at: a policy of WheelFocus would let the wheel itself focus
    // the box.
    if (box->focusPolicy() != Qt::StrongFocus)
        box->setFocusPolicy(Qt::StrongFocus);
    if (event->type() == QEvent::Wheel) {
        if (box->hasFocus()) {
            event->accept();
            return false;
        }
        // Left to the parent, a scroll area for example.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(obj, event);
}
