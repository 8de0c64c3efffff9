/*
 * Wraps Qt's integer and decimal spin boxes for scripts, converting script values on the way in
 * and falling back to zero or an empty text once the Qt widget is gone. Both constructors set the
 * range before connecting the change handler, so the setup itself counts as no change.
 */
#include "capture/turntable/widgets/wzscriptspinbox.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

WzScriptSpinBox::WzScriptSpinBox(WzScriptUI *panel, int minimum, int maximum)
    : WzScriptChangingWidget(panel, new QSpinBox)
{
    // A minimum above 0 moves the initial value: with the range 10 to 20 the field starts at 10.
    spinBox()->setRange(minimum, maximum);
    runHandlerOn(spinBox(), &QSpinBox::valueChanged);
}

QSpinBox *WzScriptSpinBox::spinBox() const
{
    return static_cast<QSpinBox *>(widget());
}

QJSValue WzScriptSpinBox::suffix() const
{
    return spinBox() ? spinBox()->suffix() : QString();
}

void WzScriptSpinBox::setSuffix(const QJSValue &suffix)
{
    // Any script value is turned into text, so the number 5 gives the suffix "5".
    if (spinBox())
        spinBox()->setSuffix(suffix.toString());
}

QJSValue WzScriptSpinBox::step() const
{
    return spinBox() ? spinBox()->singleStep() : 0;
}

void WzScriptSpinBox::setStep(const QJSValue &step)
{
    if (spinBox())
        spinBox()->setSingleStep(step.toInt());
}

QVariant WzScriptSpinBox::value() const
{
    return spinBox() ? spinBox()->value() : 0;
}

void WzScriptSpinBox::setValue(const QVariant &value)
{
    // Text that is no number converts to 0 and is then clamped: in the range 1 to 10, "abc" gives
    // 1.
    if (spinBox())
        spinBox()->setValue(value.toInt());
}

WzScriptDoubleSpinBox::WzScriptDoubleSpinBox(WzScriptUI *panel, double minimum, double maximum, int decimals)
    : WzScriptChangingWidget(panel, new QDoubleSpinBox)
{
    // The decimals first: the range is rounded to them.
    spinBox()->setDecimals(decimals);
    spinBox()->setRange(minimum, maximum);
    runHandlerOn(spinBox(), &QDoubleSpinBox::valueChanged);
}

QDoubleSpinBox *WzScriptDoubleSpinBox::spinBox() const
{
    return static_cast<QDoubleSpinBox *>(widget());
}

QJSValue WzScriptDoubleSpinBox::suffix() const
{
    return spinBox() ? spinBox()->suffix() : QString();
}

void WzScriptDoubleSpinBox::setSuffix(const QJSValue &suffix)
{
    if (spinBox())
        spinBox()->setSuffix(suffix.toString());
}

QVariant WzScriptDoubleSpinBox::value() const
{
    return spinBox() ? spinBox()->value() : 0.0;
}

void WzScriptDoubleSpinBox::setValue(const QVariant &value)
{
    // Qt rounds to the field's decimals as well as clamping: with one decimal, 2.34 becomes 2.3.
    if (spinBox())
        spinBox()->setValue(value.toDouble());
}
