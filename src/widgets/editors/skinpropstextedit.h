#pragma once

#include <QTextEdit>

// A text edit that reports every loss of focus as a finished edit.
class SkinPropsTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit SkinPropsTextEdit(QWidget *parent = nullptr)
        : QTextEdit(parent)
    {
    }

signals:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
