/*
 * Both state pictures are loaded once in the constructor and swapped by setOn(), which a click
 * goes through as well.
 */
#include "widgets/controls/wzswitchwidget.h"

#include "image/widgets/wzhidpipixmap.h"

WzSwitchWidget::WzSwitchWidget(QWidget *parent)
    : QLabel(parent)
{
    onPicture = hiDpiPixmap(this, QStringLiteral(":/images/switch_on.png"), QSize(32, 32));
    offPicture = hiDpiPixmap(this, QStringLiteral(":/images/switch_off.png"), QSize(32, 32));
    setPixmap(offPicture);
}

void WzSwitchWidget::setOn(bool value)
{
    on = value;
    setPixmap(on ? onPicture : offPicture);
}

void WzSwitchWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The state flips before the signal goes out, so a slot that asks isOn() gets the new value.
    setOn(!on);
    emit toggled(on);
}
