/*
 * Declares a panel whose public fields are filled from the project's stored control settings and
 * whose slots send changes back through the controller.
 */
#pragma once

#include "panels/propspanel.h"

#include <QButtonGroup>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;

// How the published player starts and how the audience may turn and zoom the object.
class ViewingParametersPropertiesWidget : public PropsPanel
{
    Q_OBJECT
public:
    ViewingParametersPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    QSpinBox *defaultColumn;
    QSpinBox *defaultRow;
    QSpinBox *defaultState;
    QLabel *currentColumn;
    QLabel *currentRow;
    QLabel *currentState;
    QToolButton *resetButton;
    QToolButton *gotoButton;
    QToolButton *setButton;
    QGroupBox *zoomBox;
    QDoubleSpinBox *zoomDefault;
    QRadioButton *unitFactor;
    QRadioButton *unitPixels;
    QDoubleSpinBox *zoomMax;
    QSpinBox *centerX;
    QSpinBox *centerY;
    QCheckBox *autoMove;
    QDoubleSpinBox *panMin;
    QDoubleSpinBox *panMax;
    QDoubleSpinBox *tiltMin;
    QDoubleSpinBox *tiltMax;
    QComboBox *controlType;
    QCheckBox *wrapHorizontal;
    QCheckBox *reverseHorizontal;
    QCheckBox *wrapVertical;
    QCheckBox *reverseVertical;
    QCheckBox *swapAxes;

public slots:
    void viewerChanged();
    void updateValues();
    void slotViewingParametersEdited();
    void slotResetViewingParams();
    void slotGotoViewingParams();
    void slotSetViewingParams();
    // Expects to run while updating is true, as it does inside updateValues, because it changes
    // the zoom field.
    void slotMaxZoomUnitChanged();

private:
    // Makes the two unit buttons exclusive and gives them one common click signal.
    QButtonGroup unitGroup;
    // Caption, field and current value of the row line, hidden together when the project has fewer
    // than two rows.
    QList<QWidget *> rowWidgets;
    QList<QWidget *> stateWidgets;
    // Set while code fills the fields; slotViewingParametersEdited ignores their signals then.
    bool updating = false;
};
