#include "panels/wzprocpanelhelpers.h"

#include <QIcon>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

QPushButton *iconButton(const QString &iconPath, const QString &toolTip, bool checkable, QWidget *parent)
{
    // file-gate: a built-in icon or picture of the program (a ":/" resource held in a constant), no document names it
    auto *button = new QPushButton(QIcon(iconPath), QString(), parent);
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
    return untouchedOrEdited(spin->value(), std::clamp(stored, spin->minimum(), spin->maximum()), stored);
}
