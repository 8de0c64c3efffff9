/*
 * Builds the panels' icon buttons and picks the value a spin box contributes to an edit.
 */
#include "panels/wzprocpanelhelpers.h"
#include "image/wzbuiltinpicture.h"

#include <QIcon>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

QPushButton *iconButton(const QString &iconPath, const QString &toolTip, bool checkable, QWidget *parent)
{
    auto *button = new QPushButton(WzBuiltIn::icon(iconPath), QString(), parent);
    button->setToolTip(toolTip);
    button->setDefault(false);
    button->setAutoDefault(false);
    if (checkable) {
        button->setCheckable(true);
        button->setStyleSheet(checkedButtonStyle);
    }
    return button;
}

int keepStored(const QSpinBox *spin, int stored)
{
    // Range 0 to 100, stored 150: the box shows 100, so 100 gives back 150, while 40 gives 40.
    return untouchedOrEdited(spin->value(), std::clamp(stored, spin->minimum(), spin->maximum()), stored);
}
