#pragma once

#include <QString>
#include <QTextEdit>

// A text edit that reports a finished edit when it loses the focus with changed text.
class WzTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit WzTextEdit(QWidget *parent = nullptr);

signals:
    void editingFinished();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString textAtFocusIn;
};
