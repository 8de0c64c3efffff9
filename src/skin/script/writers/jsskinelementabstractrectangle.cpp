/*
 * Turns the background and border settings of a rectangle element into CSS properties.
 * cssProperties starts from the properties of the resizable base and lays those of
 * rectangleCssProperties over them, so on a shared name the rectangle's value wins. One
 * transparent colour in the border changes how the whole border is written, which is why that test
 * runs before the colour texts are built.
 */
#include "skin/script/writers/jsskinelementabstractrectangle.h"

#include "skin/elements/skinelementabstractrectangle.h"

#include "skin/script/skinscripthelpers.h"

namespace {

// The border colour in use is not fully opaque.
bool hasTransparentBorder(const SkinElementAbstractRectangle &r)
{
    // Only the colours in use count: with split colours on, the single border colour is ignored
    // here, and the other way round.
    if (!r.splitBorderColor)
        return r.borderColor.alpha() < 255;
    const QList<QColor> colors = r.borderColorSplitValues();
    for (const QColor &c : colors)
        if (c.alpha() < 255)
            return true;
    return false;
}

QString colorText(const QColor &color, bool transparent)
{
    // One transparent side puts all sides into rgba form. An invalid colour without transparency
    // gives an empty text.
    if (transparent)
        return rgbaColorString(color);
    return color.isValid() ? color.name() : QString();
}

} // namespace

int JsSkinElementAbstractRectangle::borderWidth() const
{
    const auto r = element.dynamicCast<SkinElementAbstractRectangle>();
    return r ? r->borderWidth() : 0;
}

QMap<QString, QString> JsSkinElementAbstractRectangle::rectangleCssProperties() const
{
    QMap<QString, QString> css;
    const auto r = element.dynamicCast<SkinElementAbstractRectangle>();
    if (!r)
        return css;
    if (r->backgroundEnabled && r->backgroundColor.isValid())
        css.insert(QStringLiteral("background"),
                   r->backgroundColor.alpha() < 255 ? rgbaColorString(r->backgroundColor) : r->backgroundColor.name());
    const bool transparent = hasTransparentBorder(*r);
    QString widths = QStringLiteral("%1px").arg(r->borderWidth());
    if (r->splitBorderWidth) {
        // CSS reads four widths as top, right, bottom, left, so the list must have that order.
        // Missing entries count as 0 and negative ones are raised to 0: 1, -2, 3 gives "1px 0px
        // 3px 0px".
        const QList<int> w = r->borderWidthSplitValues();
        widths = QStringLiteral("%1px %2px %3px %4px")
                     .arg(qMax(0, w.value(0)))
                     .arg(qMax(0, w.value(1)))
                     .arg(qMax(0, w.value(2)))
                     .arg(qMax(0, w.value(3)));
    }
    QString colors = colorText(r->borderColor, transparent);
    if (r->splitBorderColor) {
        QStringList texts;
        const QList<QColor> c = r->borderColorSplitValues();
        for (int i = 0; i < 4; ++i)
            texts << colorText(c.value(i), transparent);
        colors = texts.join(QLatin1Char(' '));
    }
    // The border shorthand takes one width and one colour, so a split of either needs the separate
    // properties.
    if (!r->splitBorderWidth && !r->splitBorderColor) {
        css.insert(QStringLiteral("border"), QStringLiteral("%1 solid %2").arg(widths, colors));
    } else {
        css.insert(QStringLiteral("border-style"), QStringLiteral("solid"));
        css.insert(QStringLiteral("border-width"), widths);
        css.insert(QStringLiteral("border-color"), colors);
    }
    // Without this clip the background would also be painted under the border and show through it.
    if (transparent)
        css.insert(QStringLiteral("@background-clip"), QStringLiteral("padding-box"));
    return css;
}

QMap<QString, QString> JsSkinElementAbstractRectangle::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementResizable::cssProperties();
    css.insert(rectangleCssProperties());
    return css;
}
