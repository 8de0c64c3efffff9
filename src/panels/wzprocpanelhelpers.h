#pragma once

#include <QString>

class QPushButton;
class QSpinBox;
class QWidget;

// The checked look of the panels' tool buttons (eyedroppers, viewer mode switches).
inline const QString checkedButtonStyle =
    QStringLiteral("QPushButton:checked { background:#3B4533; border:1px solid #73b233; border-radius: 2px; }");

// A push button showing only an icon, never default: a Return in a field must not press it.
// Checkable buttons get the checked look.
QPushButton *iconButton(const QString &iconPath, const QString &toolTip, bool checkable, QWidget *parent = nullptr);

// A widget shows a stored value clamped to its range or rounded to its precision. An edit of
// another field must write the stored value back untouched, so a field the user left alone
// contributes the stored value, not what its widget shows.
template <typename T>
T untouchedOrEdited(const T &widgetValue, const T &shownForStored, const T &stored)
{
    return widgetValue == shownForStored ? stored : widgetValue;
}

// The value a spin box contributes: the stored one while the user left the box alone.
int keepStored(const QSpinBox *spin, int stored);
