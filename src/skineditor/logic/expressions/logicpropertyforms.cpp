/*
 * Decides which skin elements a logic property can act on and whether its change may be animated,
 * and converts property values between stored text and usable form. Eligibility rests on dynamic
 * casts, so an element of a derived class qualifies as well. logicColorFromText reverses
 * logicColorText with the help of logicValueParts.
 */
#include "skineditor/logic/expressions/logicpropertyforms.h"

#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementlogicblock.h"

namespace {
constexpr int LogicColorParts = 4;
} // namespace

bool logicPropertyAllowsTransition(int property)
{
    switch (property) {
    case SkinLogicVisible:
    case SkinLogicText:
    case SkinLogicClonerRepeat:
    case SkinLogicExternalUrl:
    case SkinLogicPdfFile:
    case SkinLogicTabIndex:
    case SkinLogicCssClasses:
        return false;
    // Any number not listed counts as animatable, so a new property without in-between values has
    // to be added above.
    default:
        return true;
    }
}

bool logicPropertyAppliesTo(int property, const SkinElement *element)
{
    if (!element)
        return false;
    switch (property) {
    case SkinLogicSize:
    case SkinLogicImageBorderRadius:
        return dynamic_cast<const SkinElementResizable *>(element);
    case SkinLogicBackgroundColor:
    case SkinLogicBorderRadius:
        return dynamic_cast<const SkinElementRectangle *>(element);
    case SkinLogicBorderColor:
        return dynamic_cast<const SkinElementAbstractRectangle *>(element);
    case SkinLogicText:
    case SkinLogicTextColor:
        return dynamic_cast<const SkinElementText *>(element);
    case SkinLogicClonerRepeat:
        return dynamic_cast<const SkinElementCloner *>(element);
    case SkinLogicExternalUrl:
        return dynamic_cast<const SkinElementExternal *>(element);
    case SkinLogicPdfFile:
        return dynamic_cast<const SkinElementPdf *>(element);
    case SkinLogicVariable:
        return false;
    default:
        return true;
    }
}

QStringList logicValueParts(const QString &text, int count, QChar separator)
{
    const QStringList parts = text.split(separator);
    // Empty parts are kept and counted: "1//3" passes for a count of 3, while "1/2" gives an empty
    // list for a count of 4.
    return parts.size() == count ? parts : QStringList();
}

QString logicCssPart(const QString &css)
{
    // A slash left in the CSS would add a part when the pair is split again, so "1px/2px" is
    // stored as "1px|2px".
    return css.isEmpty() ? QStringLiteral("-") : QString(css).replace(QLatin1Char('/'), QLatin1Char('|'));
}

QString cssFromLogicPart(const QString &part)
{
    return part == QLatin1String("-") ? QString() : QString(part).replace(QLatin1Char('|'), QLatin1Char('/'));
}

QString logicColorText(const QColor &color)
{
    return QStringLiteral("%1/%2/%3/%4").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor logicColorFromText(const QString &text)
{
    const QStringList parts = logicValueParts(text, LogicColorParts);
    if (parts.isEmpty())
        return {};
    int channels[LogicColorParts];
    for (int index = 0; index < LogicColorParts; ++index) {
        bool ok = false;
        channels[index] = parts.at(index).toInt(&ok);
        if (!ok)
            return {};
    }
    // Four integers are not enough for a valid colour: QColor turns invalid when a channel lies
    // outside 0 to 255.
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}
