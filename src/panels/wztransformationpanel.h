#pragma once

#include "panels/wzobjectwidget.h"

#include <array>

class FocusSpinBox;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The geometric transformations of the project. For images: the offset of the image in the
// current view, the dewobble and the row offset of its row and state, with four buttons
// that put the viewer into a drag mode (at most one checked). For a 3D model: its
// translation, rotation and scale.
class TransformationPropertiesWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    TransformationPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    void updateControlStates();

signals:
    void toggleIndividualTransformMode(bool on);
    void toggleDewobbleMajorMode(bool on);
    void toggleDewobbleMinorMode(bool on);
    void toggleRowOffsetMode(bool on);

public slots:
    void updateValues();
    void turnOffTransformModes();
    void focusDewobbleAnchorImage();
    void slotPropertyEdited();
    void slotToggleIndTransform();
    void slotToggleDewobbleMajor();
    void slotToggleDewobbleMinor();
    void slotToggleRowOffset();
    void slotIndTransformMode();
    void slotDewobbleMajorMode();
    void slotDewobbleMinorMode();
    void slotRowOffsetMode();

private:
    QGroupBox *addVectorGroup(const QString &title, QDoubleSpinBox *&x, QDoubleSpinBox *&y, QDoubleSpinBox *&z,
                              double minimum, double maximum);
    void modeChanged(QPushButton *button, void (TransformationPropertiesWidget::*signal)(bool));
    std::array<int, 7> dewobbleFields() const;
    std::array<double, 7> fields3d() const;

    QVBoxLayout *m_layout;
    QCheckBox *m_enable;
    QPushButton *m_individualMode;
    QGroupBox *m_individualGroup;
    FocusSpinBox *m_individualX;
    FocusSpinBox *m_individualY;
    QPushButton *m_majorMode;
    QPushButton *m_minorMode;
    QPushButton *m_rowOffsetMode;
    QGroupBox *m_dewobbleGroup;
    FocusSpinBox *m_majorX;
    FocusSpinBox *m_majorY;
    FocusSpinBox *m_minorX;
    FocusSpinBox *m_minorY;
    FocusSpinBox *m_anchor;
    QGroupBox *m_rowOffsetGroup;
    FocusSpinBox *m_rowX;
    FocusSpinBox *m_rowY;
    QGroupBox *m_translationGroup;
    QDoubleSpinBox *m_translationX;
    QDoubleSpinBox *m_translationY;
    QDoubleSpinBox *m_translationZ;
    QGroupBox *m_rotationGroup;
    QDoubleSpinBox *m_rotationX;
    QDoubleSpinBox *m_rotationY;
    QDoubleSpinBox *m_rotationZ;
    QLabel *m_scaleLabel;
    QDoubleSpinBox *m_scale;
    bool m_updating = false;
    // What the fields showed after the last refill.
    std::array<int, 2> m_shownIndividual{};
    std::array<int, 7> m_shownDewobble{};
    std::array<double, 7> m_shown3d{};
};
