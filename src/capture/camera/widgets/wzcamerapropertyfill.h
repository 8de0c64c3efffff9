#pragma once

class QAbstractSlider;
class QComboBox;
class WzCameraProperty;

// Loads a setting's values into a combo box (texts, the values as item data) and selects the
// current one. The camera's updating flag is held meanwhile, so that the box's index changes are
// not sent to the camera; it has its earlier value afterwards.
void fillComboBox(WzCameraProperty *property, QComboBox *comboBox);
// A slider over the setting's values: 0 to the number of values minus 1, at the current one.
void setupSlider(WzCameraProperty *property, QAbstractSlider *slider);
