#pragma once

#include "panels/wzeyedropperpanel.h"

#include <QColor>
#include <QString>
#include <QTimer>

class HistogramWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ResetSlider;

// The levels settings of the project: black point, gamma and white point (also draggable on
// the histogram) and the white balance, stored as a neutral colour and shown as temperature
// and tint. Drags of the histogram handles and of the white-balance sliders only mark an edit
// as pending; a 200 ms timer applies it, so a drag makes at most five edits a second.
class LevelsPropertiesWidget : public WzEyedropperPanel
{
    Q_OBJECT

public:
    LevelsPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    bool isEditPending() const { return m_pendingEdit; }

public slots:
    void updateValues();
    void setSampledColor(const QColor &originalColor, const QColor &processedColor);
    void slotHistogramChanged(int black, double gamma, int white);
    void slotPropertyEdited(bool resetLevels);
    void slotPropertyEdited() { slotPropertyEdited(false); }
    void slotResetLevels();
    void slotTempTintChanged();
    void slotTimer();

private:
    HistogramWidget *m_histogram;
    QLineEdit *m_black;
    QLineEdit *m_gamma;
    QLineEdit *m_white;
    ResetSlider *m_temperatureSlider;
    ResetSlider *m_tintSlider;
    QSpinBox *m_temperature;
    QSpinBox *m_tint;
    QCheckBox *m_enable;
    QPushButton *m_reset;
    bool m_updating = false;
    bool m_pendingEdit = false;
    QTimer m_timer;
    // What the gamma edit and the white-balance spin boxes showed after the last refill.
    QString m_shownGamma;
    int m_shownTemperature = 0;
    int m_shownTint = 0;
};
