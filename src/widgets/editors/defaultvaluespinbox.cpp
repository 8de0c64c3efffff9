/*
 * Ties the empty text to the minimum in the three conversions a spin box relies on: showing,
 * reading and checking. One flag switches all three, so they must keep to the same rule.
 */
#include "widgets/editors/defaultvaluespinbox.h"

#include <QLineEdit>

DefaultValueSpinBox::DefaultValueSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setEmptyAllowed(true);
}

void DefaultValueSpinBox::setEmptyAllowed(bool allowed)
{
    emptyAllowed = allowed;
    setToolTip(allowed ? tr("You can leave this field empty.\nWhen left empty, the default value will be used.")
                       : QString());
    // Show the current value by the new rule.
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
}

QString DefaultValueSpinBox::textFromValue(double value) const
{
    // Anything less than 1 above the minimum shows as empty: with a minimum of -1, both -1 and
    // -0.5 do, while 0 shows as a number.
    if (emptyAllowed && value < minimum() + 1)
        return QString();
    return QDoubleSpinBox::textFromValue(value);
}

double DefaultValueSpinBox::valueFromText(const QString &text) const
{
    if (emptyAllowed && text.trimmed().isEmpty())
        return minimum();
    return QDoubleSpinBox::valueFromText(text);
}

QValidator::State DefaultValueSpinBox::validate(QString &input, int &pos) const
{
    // The base class calls an empty text unfinished, and the box would then put a value back on
    // losing the focus.
    if (emptyAllowed && input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QDoubleSpinBox::validate(input, pos);
}
