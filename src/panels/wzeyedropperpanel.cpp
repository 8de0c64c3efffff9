/*
 * Keeps the eyedropper mode in step with one checkable button: each toggle, by click or by code,
 * stores the mode and then signals it.
 */
#include "panels/wzeyedropperpanel.h"

#include "panels/wzprocpanelhelpers.h"

#include <QPushButton>

WzEyedropperPanel::WzEyedropperPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
{
}

QPushButton *WzEyedropperPanel::createEyedropperButton(const QString &toolTip)
{
    m_eyedropper = iconButton(QStringLiteral(":/images/eyedropper.png"), toolTip, true);
    m_eyedropper->setObjectName(QStringLiteral("eyedropper"));
    connect(m_eyedropper, &QPushButton::toggled, this, &WzEyedropperPanel::slotEyedropperToggled);
    return m_eyedropper;
}

void WzEyedropperPanel::slotEyedropperToggled(bool on)
{
    // The flag is set before the signal, so a receiver that asks eyedropperMode() gets the new
    // state.
    m_eyedropperMode = on;
    emit signalEyedropperMode(on);
}

void WzEyedropperPanel::hideEvent(QHideEvent *event)
{
    // Unchecking runs slotEyedropperToggled, which tells the viewer.
    if (m_eyedropperMode && m_eyedropper)
        m_eyedropper->setChecked(false);
    WzObjectWidget::hideEvent(event);
}
