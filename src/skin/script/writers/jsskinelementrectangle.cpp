/*
 * Puts the rounded corners on top of the CSS that the abstract rectangle base supplies, and turns
 * the finished map into style lines for the generated script.
 */
#include "skin/script/writers/jsskinelementrectangle.h"

#include "skin/elements/skinelementrectangle.h"

QMap<QString, QString> JsSkinElementRectangle::rectangleCssProperties() const
{
    QMap<QString, QString> css = JsSkinElementAbstractRectangle::rectangleCssProperties();
    const auto r = element.dynamicCast<SkinElementRectangle>();
    if (!r)
        return css;
    // A short list counts its missing corners as 0 and negative radii are raised to 0, so {5, -2}
    // gives "5px 0px 0px 0px".
    if (r->splitBorderRadius) {
        const QList<int> &v = r->borderRadiusSplitValues;
        css.insert(QStringLiteral("border-radius"), QStringLiteral("%1px %2px %3px %4px")
                                                        .arg(qMax(0, v.value(0)))
                                                        .arg(qMax(0, v.value(1)))
                                                        .arg(qMax(0, v.value(2)))
                                                        .arg(qMax(0, v.value(3))));
    } else if (r->borderRadius > 0) {
        css.insert(QStringLiteral("border-radius"), QStringLiteral("%1px").arg(r->borderRadius));
    }
    return css;
}

QStringList JsSkinElementRectangle::rectangleStyleCode() const
{
    return cssStyleLines(rectangleCssProperties());
}
