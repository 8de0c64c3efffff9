/*
 * Turns a resizable element's settings into CSS: clipping from the mask flag, the width and height
 * text, and the radius of its image corners. An element of another type falls back to the base
 * writer's values or, for the radius, to no line.
 */
#include "skin/script/writers/jsskinelementresizable.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/script/skinscripthelpers.h"

QMap<QString, QString> JsSkinElementResizable::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElement::cssProperties();
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (resizable && resizable->mask)
        css.insert(QStringLiteral("overflow"), QStringLiteral("hidden"));
    return css;
}

namespace {

// The CSS size along one axis: the CSS text, a percentage of the parent, or pixels.
QString sizeValue(const SkinElementResizable &r, bool horizontal)
{
    // CSS text wins over the unit. It is escaped because it becomes part of the script's text.
    if (horizontal ? r.useWidthCss : r.useHeightCss)
        return jsEscapeString(spaceCalcOperators(horizontal ? r.widthCss : r.heightCss));
    // A percentage uses the stored number, so a stored 50 becomes "50%", while pixels come from
    // width() and height().
    if ((horizontal ? r.widthUnit : r.heightUnit) == 1)
        return scriptNumber(horizontal ? r.storedWidth() : r.storedHeight()) + QLatin1Char('%');
    return scriptNumber(horizontal ? r.width() : r.height()) + QStringLiteral("px");
}

} // namespace

QString JsSkinElementResizable::widthValue() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    return resizable ? sizeValue(*resizable, true) : JsSkinElement::widthValue();
}

QString JsSkinElementResizable::heightValue() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    return resizable ? sizeValue(*resizable, false) : JsSkinElement::heightValue();
}

QStringList JsSkinElementResizable::imageBorderRadiusCode() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (!resizable)
        return {};
    if (resizable->splitImageBorderRadius) {
        const QList<int> &r = resizable->imageBorderRadiusSplitValues;
        // One radius of 1 or more is enough: {0, 8, 0, 0} gives a line, while all zeros or a list
        // without four entries gives none.
        if (r.size() != 4 || (r[0] < 1 && r[1] < 1 && r[2] < 1 && r[3] < 1))
            return {};
        return {QStringLiteral("hs+='border-radius: %1px %2px %3px %4px;';").arg(r[0]).arg(r[1]).arg(r[2]).arg(r[3])};
    }
    if (resizable->imageBorderRadius >= 1)
        return {QStringLiteral("hs+='border-radius: %1px;';").arg(resizable->imageBorderRadius)};
    return {};
}
