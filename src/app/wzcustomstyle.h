#pragma once

#include <QProxyStyle>

// The program's widget style: Qt's "fusion" with one change, the menu of the categories combo
// box draws its items without the empty icon column.
class WzCustomStyle : public QProxyStyle
{
    Q_OBJECT
public:
    WzCustomStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
