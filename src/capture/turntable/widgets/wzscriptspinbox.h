#pragma once

#include "capture/turntable/widgets/wzscriptwidget.h"

#include <QVariant>

class QDoubleSpinBox;
class QSpinBox;

// An integer field with a range; values outside it are clamped.
class WzScriptSpinBox : public WzScriptWidget
{
    Q_OBJECT
    Q_PROPERTY(QJSValue onchange READ onChange WRITE setOnChange)
    Q_PROPERTY(QJSValue onChange READ onChange WRITE setOnChange)
    Q_PROPERTY(QJSValue suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(QJSValue step READ step WRITE setStep)

public:
    WzScriptSpinBox(WzScriptUI *panel, int minimum, int maximum);

    QJSValue onChange() const { return m_onChange.function(); }
    void setOnChange(const QJSValue &handler) { m_onChange.setFunction(handler); }
    QJSValue suffix() const;
    void setSuffix(const QJSValue &suffix);
    QJSValue step() const;
    void setStep(const QJSValue &step);

    Q_INVOKABLE QVariant value() const;
    Q_INVOKABLE void setValue(const QVariant &value);

signals:
    void changed();

private:
    QSpinBox *spinBox() const;
    WzScriptHandler m_onChange;
};

// A decimal field with a range and a number of decimals.
class WzScriptDoubleSpinBox : public WzScriptWidget
{
    Q_OBJECT
    Q_PROPERTY(QJSValue onchange READ onChange WRITE setOnChange)
    Q_PROPERTY(QJSValue onChange READ onChange WRITE setOnChange)
    Q_PROPERTY(QJSValue suffix READ suffix WRITE setSuffix)

public:
    WzScriptDoubleSpinBox(WzScriptUI *panel, double minimum, double maximum, int decimals);

    QJSValue onChange() const { return m_onChange.function(); }
    void setOnChange(const QJSValue &handler) { m_onChange.setFunction(handler); }
    QJSValue suffix() const;
    void setSuffix(const QJSValue &suffix);

    Q_INVOKABLE QVariant value() const;
    Q_INVOKABLE void setValue(const QVariant &value);

signals:
    void changed();

private:
    QDoubleSpinBox *spinBox() const;
    WzScriptHandler m_onChange;
};
