#pragma once

#include <QDoubleSpinBox>

// A number field that may be left empty: the empty text stands for the minimum, which the
// owner reads as "use the default value".
class DefaultValueSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DefaultValueSpinBox(QWidget *parent = nullptr);

    void setEmptyAllowed(bool allowed);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    bool emptyAllowed = false;
};
