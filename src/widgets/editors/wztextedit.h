#pragma once

#include <QString>
#include <QTextEdit>

// A text edit that reports a finished edit when it loses the focus with changed text.
class WzTextEdit : public QTextEdit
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
