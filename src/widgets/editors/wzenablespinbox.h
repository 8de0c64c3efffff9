#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// Spin boxes whose disabled state stands for "not set": a click on the disabled box
// enables it, gives it the focus and reports it.
class WzEnableSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit WzEnableSpinBox(QWidget *parent = nullptr);

signals:
    void signalEnable();

protected:
    bool event(QEvent *event) override;
};

class WzDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit WzDoubleSpinBox(QWidget *parent = nullptr);

signals:
    void signalEnable();

protected:
    bool event(QEvent *event) override;
};
