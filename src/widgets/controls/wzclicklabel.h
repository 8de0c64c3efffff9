#pragma once

#include <QLabel>

// A label that reports double-clicks.
class WzClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void mouseDoubleClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
