#pragma once

#include "capture/turntable/widgets/wzscriptwidget.h"

#include <QVariant>

class QDoubleSpinBox;
class QSpinBox;

// An integer field with a range; values outside it are clamped. Its value is read and set with
// the methods value() and setValue() (a property of the same name would hide them).
class WzScriptSpinBox : public WzScriptChangingWidget
{
    Q_OBJECT
    Q_PROPERTY(QJSValue suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(QJSValue step READ step WRITE setStep)

public:
    WzScriptSpinBox(WzScriptUI *panel, int minimum, int maximum);

    QJSValue suffix() const;
    void setSuffix(const QJSValue &suffix);
    QJSValue step() const;
    void setStep(const QJSValue &step);

    Q_INVOKABLE QVariant value() const;
    Q_INVOKABLE void setValue(const QVariant &value);

private:
    QSpinBox *spinBox() const;
};

// A decimal field with a range and a number of decimals.
class WzScriptDoubleSpinBox : public WzScriptChangingWidget
{
    Q_OBJECT
    Q_PROPERTY(QJSValue suffix READ suffix WRITE setSuffix)

public:
    WzScriptDoubleSpinBox(WzScriptUI *panel, double minimum, double maximum, int decimals);

    QJSValue suffix() const;
    void setSuffix(const QJSValue &suffix);

    Q_INVOKABLE QVariant value() const;
    Q_INVOKABLE void setValue(const QVariant &value);

private:
    QDoubleSpinBox *spinBox() const;
};
