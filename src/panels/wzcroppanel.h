#pragma once

#include "panels/wzobjectwidget.h"
#include "project/wzprocessingcommands.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class WzColorButton;

// The crop settings of the project: whether cropping is on, the crop rectangle, the rotation
// of all images and the background colour, with a reset to the current image and an
// eyedropper for the background.
class CropPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    CropPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // The edit routine: one command for the widgets' values, or none when nothing changed.
    void applyEdits(bool reset);
    bool eyedropperMode() const { return m_eyedropperMode; }

signals:
    void signalEyedropperMode(bool on);

public slots:
    void updateValues();
    void setSampledColor(const QColor &originalColor, const QColor &processedColor);
    void slotPropertyEdited();
    void slotResetCrop();
    void slotEyedropperToggled(bool on);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    WzObjectCrop widgetValues() const;

    QCheckBox *m_enable;
    QSpinBox *m_x;
    QSpinBox *m_y;
    QSpinBox *m_width;
    QSpinBox *m_height;
    QComboBox *m_orientation;
    WzColorButton *m_bgColor;
    QCheckBox *m_transparent;
    QPushButton *m_reset;
    QPushButton *m_eyedropper;
    bool m_eyedropperMode = false;
    bool m_updating = false;
    // What the widgets showed after the last refill.
    WzObjectCrop m_shown;
};
