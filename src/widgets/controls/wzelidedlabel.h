#pragma once

#include <QLabel>

// A one-line label that gives way: where it is narrower than its text, it shows the text cut
// short with an ellipsis, instead of asking its window for the room.
class WzElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
