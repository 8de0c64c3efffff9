#pragma once

#include "widgets/editors/wzinerttextedit.h"

// A text edit that reports every loss of focus as a finished edit.
class SkinPropsTextEdit : public WzInertTextEdit
{
    Q_OBJECT
public:
    explicit SkinPropsTextEdit(QWidget *parent = nullptr)
        : WzInertTextEdit(parent)
    {
    }

signals:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
