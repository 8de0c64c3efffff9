#pragma once

#include <QSpinBox>

// A spin box that reports when it gains the focus.
class FocusSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit FocusSpinBox(QWidget *parent = nullptr)
        : QSpinBox(parent)
    {
    }

signals:
    void focusIn();

protected:
    void focusInEvent(QFocusEvent *event) override;
};
