#pragma once

#include "panels/wzobjectwidget.h"

class QPushButton;

// A panel with an eyedropper button: while the button is checked the panel takes the colours
// sampled in the viewer. Hiding the panel switches the eyedropper off, and the viewer hears
// of every switch through signalEyedropperMode.
class WzEyedropperPanel : public WzObjectWidget
{
    Q_OBJECT

public:
    bool eyedropperMode() const { return m_eyedropperMode; }
    QPushButton *eyedropperButton() const { return m_eyedropper; }

signals:
    void signalEyedropperMode(bool on);

public slots:
    void slotEyedropperToggled(bool on);

protected:
    WzEyedropperPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent);
    // The panel's one eyedropper button, unchecked.
    QPushButton *createEyedropperButton(const QString &toolTip);
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *m_eyedropper = nullptr;
    bool m_eyedropperMode = false;
};
