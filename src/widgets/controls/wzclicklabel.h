#pragma once

#include <QLabel>

// A label that reports presses and double-clicks.
class WzClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void mouseDoubleClick();
    void mousePress();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
