/*
 * Extends the resizable element's code with a flag for containers that are not permeable and, on
 * request, with a position and size taken from the browser's safe area insets.
 */
#include "skin/script/writers/jsskinelementcontainer.h"

#include "skin/elements/skinelementcontainer.h"

QStringList JsSkinElementContainer::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    if (element && !element->permeable)
        lines << QStringLiteral("el.wzPermeable=false;");
    return lines;
}

QMap<QString, QString> JsSkinElementContainer::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementResizable::cssProperties();
    const auto container = element.dynamicCast<SkinElementContainer>();
    // These values replace the inherited position and size. Both insets are subtracted from each
    // dimension: 800px wide with insets of 44px on either side leaves 712px, starting at 44px.
    if (container && container->useSafeArea) {
        css.insert(QStringLiteral("left"), QStringLiteral("env(safe-area-inset-left)"));
        css.insert(QStringLiteral("top"), QStringLiteral("env(safe-area-inset-top)"));
        css.insert(QStringLiteral("width"),
                   QStringLiteral("calc(100% - env(safe-area-inset-left) - env(safe-area-inset-right))"));
        css.insert(QStringLiteral("height"),
                   QStringLiteral("calc(100% - env(safe-area-inset-top) - env(safe-area-inset-bottom))"));
    }
    return css;
}
