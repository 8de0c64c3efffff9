#pragma once

#include "panels/wzobjectwidget.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;

// The sharpening of the project: on or off, amount, radius and threshold, each with a
// slider at ten times the value beside its spin box. A slider reports only when released.
class SharpenPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    SharpenPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

public slots:
    void updateValues();
    void slotAmountChangeSlider(double value);
    void slotAmountChangeSpinBox(int value);
    void slotThresholdChangeSlider(double value);
    void slotThresholdChangeSpinBox(int value);
    void slotRadiusChangeSlider(double value);
    void slotRadiusChangeSpinBox(int value);
    void slotPropertyEdited(bool resetSharpen = false);
    void slotResetSharpen();

private:
    void followSpinBox(QSlider *slider, double value);
    void followSlider(QDoubleSpinBox *spinBox, int value);

    QCheckBox *m_enable;
    QPushButton *m_reset;
    QDoubleSpinBox *m_amount;
    QSlider *m_amountSlider;
    QDoubleSpinBox *m_threshold;
    QSlider *m_thresholdSlider;
    QDoubleSpinBox *m_radius;
    QSlider *m_radiusSlider;
    bool m_updating = false;
    // What the spin boxes showed after the last refill.
    double m_shownAmount = 0;
    double m_shownRadius = 0;
    double m_shownThreshold = 0;
};
