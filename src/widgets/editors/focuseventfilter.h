#pragma once

#include <QObject>

// Reports mouse presses on the object it is installed on; the events go on unchanged.
class FocusEventFilter : public QObject
{
    Q_OBJECT
public:
    FocusEventFilter() = default;

signals:
    void signalFocusIn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
