#pragma once

#include <QSlider>

// A slider whose handle jumps back to 0 on a double-click on its lower half, where the
// handle picture of the white-balance sliders hangs below the groove.
class ResetSlider : public QSlider
{
    Q_OBJECT
public:
    using QSlider::QSlider;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
