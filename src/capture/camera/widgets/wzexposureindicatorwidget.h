#pragma once

#include <QWidget>

// A light-meter scale from -2 to +2 EV in thirds, with a marker at the exposure value (at the
// scale's end, pointing outwards, beyond it) and a dotted line from the centre to the marker.
class WzExposureIndicatorWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 140;
    static constexpr int kHeight = 25;

    explicit WzExposureIndicatorWidget(QWidget *parent = nullptr);

    float value() const { return m_value; }
    void setValue(float ev);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_value = 0.0f;
};
