#include "widgets/editors/wzenablespinbox.h"

#include <QEvent>

namespace {
// Disabled widgets still receive mouse events through event(); a release there turns the
// box on. Returns whether it did.
bool enableOnRelease(QWidget *box, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease || box->isEnabled())
        return false;
    box->setEnabled(true);
    box->setFocus(Qt::OtherFocusReason);
    return true;
}
} // namespace

WzEnableSpinBox::WzEnableSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

bool WzEnableSpinBox::event(QEvent *event)
{
    if (enableOnRelease(this, event))
        emit signalEnable();
    return QSpinBox::event(event);
}

WzDoubleSpinBox::WzDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

bool WzDoubleSpinBox::event(QEvent *event)
{
    if (enableOnRelease(this, event))
        emit signalEnable();
    return QDoubleSpinBox::event(event);
}
