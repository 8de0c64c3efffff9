/*
 * Paints through Qt's "fusion" style, except that items of the menu with the accessible name
 * "categoriesMenu" start left of their widget.
 */
#include "app/wzcustomstyle.h"

#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

WzCustomStyle::WzCustomStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
{
}

void WzCustomStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == CE_MenuItem && widget && widget->accessibleName() == QLatin1String("categoriesMenu")) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            QStyleOptionMenuItem shifted(*item);
            // Only the left edge moves, so the item grows wider: a small icon of 16 pixels gives
            // -20.
            shifted.rect.setLeft(-(pixelMetric(PM_SmallIconSize, option, widget) + 4));
            QProxyStyle::drawControl(element, &shifted, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
