#pragma once

#include "widgets/editors/wzinerttextedit.h"

#include <QString>

// A text edit that reports a finished edit when it loses the focus with changed text.
class WzTextEdit : public WzInertTextEdit
{
    Q_OBJECT
public:
    explicit WzTextEdit(QWidget *parent = nullptr);

    // Emits editingFinished when the user changed the text since the focus came or the last
    // commit.
    void commit();

signals:
    void editingFinished();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString textAtFocusIn;
};
