#pragma once

#include <QObject>

class QWidget;

// Keeps a window that stays on top of the others (a log that must stay in sight) below every
// modal dialog: while one blocks it, the window stays on top no longer, so that the window
// manager shows the dialog in front of it; when the dialog closes, it stays on top again.
class WzOnTopUnlessBlocked : public QObject
{
public:
    // Makes window stay on top; the filter is the window's child.
    static void apply(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
