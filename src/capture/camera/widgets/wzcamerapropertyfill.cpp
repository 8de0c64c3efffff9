/*
 * Loads a camera setting's values into widgets by index, so that position i in a box or slider
 * stands for value i of the property.
 */
#include "capture/camera/widgets/wzcamerapropertyfill.h"

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameraproperty.h"

#include <QAbstractSlider>
#include <QComboBox>

void fillComboBox(WzCameraProperty *property, QComboBox *comboBox)
{
    // Clearing, adding and selecting can each change the box's index, so the guard has to live
    // until the function ends.
    WzFlagGuard updating(property->camera()->updating);
    comboBox->setUpdatesEnabled(false);
    comboBox->clear();
    for (const QVariant &value : property->values())
        comboBox->addItem(QIcon(), property->valueText(value), value);
    const int current = property->currentIndex();
    if (current >= 0)
        comboBox->setCurrentIndex(current);
    comboBox->setUpdatesEnabled(true);
}

void setupSlider(WzCameraProperty *property, QAbstractSlider *slider)
{
    // The range comes before the value because a slider clamps its value to it: five values give 0
    // to 4.
    slider->setMinimum(0);
    slider->setMaximum(int(property->values().size()) - 1);
    const int current = property->currentIndex();
    if (current >= 0)
        slider->setValue(current);
}
