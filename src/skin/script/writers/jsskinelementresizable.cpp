#include "skin/script/writers/jsskinelementresizable.h"

#include "image/wztextutils.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/elements/skinelementresizable.h"

QMap<QString, QString> JsSkinElementResizable::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElement::cssProperties();
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (resizable && resizable->mask)
        css.insert(QStringLiteral("overflow"), QStringLiteral("hidden"));
    return css;
}

QString JsSkinElementResizable::widthValue() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (!resizable)
        return JsSkinElement::widthValue();
    if (resizable->useWidthCss)
        return jsEscapeString(spaceCalcOperators(resizable->widthCss));
    if (resizable->widthUnit == 1)
        return scriptNumber(resizable->storedWidth()) + QLatin1Char('%');
    return scriptNumber(resizable->width()) + QStringLiteral("px");
}

QString JsSkinElementResizable::heightValue() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (!resizable)
        return JsSkinElement::heightValue();
    if (resizable->useHeightCss)
        return jsEscapeString(spaceCalcOperators(resizable->heightCss));
    if (resizable->heightUnit == 1)
        return scriptNumber(resizable->storedHeight()) + QLatin1Char('%');
    return scriptNumber(resizable->height()) + QStringLiteral("px");
}

QStringList JsSkinElementResizable::imageBorderRadiusCode() const
{
    const auto resizable = element.dynamicCast<SkinElementResizable>();
    if (!resizable)
        return {};
    if (resizable->splitImageBorderRadius) {
        const QList<int> &r = resizable->imageBorderRadiusSplitValues;
        if (r.size() != 4 || (r[0] < 1 && r[1] < 1 && r[2] < 1 && r[3] < 1))
            return {};
        return {QStringLiteral("hs+='border-radius: %1px %2px %3px %4px;';").arg(r[0]).arg(r[1]).arg(r[2]).arg(r[3])};
    }
    if (resizable->imageBorderRadius >= 1)
        return {QStringLiteral("hs+='border-radius: %1px;';").arg(resizable->imageBorderRadius)};
    return {};
}
