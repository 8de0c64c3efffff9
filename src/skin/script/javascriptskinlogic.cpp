// Element logic blocks: one function per block that picks the expression whose
// conditions hold and applies its value to the element's property, the calls that run
// it on the events its conditions depend on, and the lines that reset its state.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/jstextexpression.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"

#include "base/wztextutils.h"

#include <algorithm>

namespace {

// The indent of a value line: such lines stand inside the changed-state test and, within it, the
// branch of one expression. logicBlockFunctionCode() adds one more level for the function itself.
const QString tabs2 = QStringLiteral("\t\t");

// A number typed into a value; 0 when the text is none.
double numberOf(const QString &text)
{
    bool ok = false;
    // The text is read in the C locale whatever the system uses: " 1.5 " gives 1.5, while "1,5" is
    // no number and gives 0.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// A whole number typed into a value; 0 when the text is none.
int integerOf(const QString &text)
{
    bool ok = false;
    // A fraction is not cut down to its whole part: "3" gives 3, but "3.7" fails to parse and
    // gives 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString number(double value)
{
    return scriptNumber(value);
}

// The member path, after "me.", of the object whose content a property styles: the
// inner text box of an auto-sized text, else the element itself.
QString contentTarget(const SkinElementSPtr &element)
{
    // For an element with the id "title" this gives "_title__text" if it is an auto-sized text and
    // "_title" if not. The cast yields null for other element types, which then take the plain
    // path.
    auto *text = dynamic_cast<SkinElementText *>(element.data());
    return QLatin1Char('_') + element->jsId() + (text && text->autoSize ? QStringLiteral("__text") : QString());
}

bool isAutoSizedText(const SkinElementSPtr &element)
{
    auto *text = dynamic_cast<SkinElementText *>(element.data());
    return text && text->autoSize;
}

// Decides, together with the auto size, whether a text has a width of its own. An auto-sized text
// that wraps keeps its set width and grows in height only; without wrapping both dimensions follow
// the content.
bool wordWraps(const SkinElementSPtr &element)
{
    auto *text = dynamic_cast<SkinElementText *>(element.data());
    return text && text->wordWrap;
}

// The member path whose CSS transition a property's function sets.
QString styleTarget(const SkinElementSPtr &element, int property)
{
    // The path comes without "me.", which the caller puts in front. The sub-element of an image
    // carries its corner radius, so the transition has to be set there and not on the div around
    // it.
    switch (property) {
    case SkinLogicSize:
    case SkinLogicBackgroundColor:
    case SkinLogicBorderColor:
    case SkinLogicTextColor:
        return contentTarget(element);
    case SkinLogicImageBorderRadius:
        return QLatin1Char('_') + element->jsId() + QStringLiteral(".wzSubElement");
    default:
        return QLatin1Char('_') + element->jsId();
    }
}

// The configured width and height in the element's own unit.
double configuredWidth(const SkinElementSPtr &element)
{
    // With widthUnit 1 the stored number is a percentage, so it has to be paired with
    // widthUnitSuffix(): a stored 50 becomes "50%". The pixel width from width() would be wrong
    // beside that suffix.
    if (auto *resizable = dynamic_cast<SkinElementResizable *>(element.data()))
        return double(resizable->storedWidth());
    return double(element->width());
}

double configuredHeight(const SkinElementSPtr &element)
{
    if (auto *resizable = dynamic_cast<SkinElementResizable *>(element.data()))
        return double(resizable->storedHeight());
    return double(element->height());
}

// Unit 1 is percent; any other unit, and an element that is not resizable, counts as pixels.
QString widthUnitSuffix(const SkinElementSPtr &element)
{
    auto *resizable = dynamic_cast<SkinElementResizable *>(element.data());
    return resizable && resizable->widthUnit == 1 ? QStringLiteral("%") : QStringLiteral("px");
}

QString heightUnitSuffix(const SkinElementSPtr &element)
{
    auto *resizable = dynamic_cast<SkinElementResizable *>(element.data());
    return resizable && resizable->heightUnit == 1 ? QStringLiteral("%") : QStringLiteral("px");
}

// When this holds, the width is a CSS text such as a calc() term. It then cannot take part in
// sums, which is why the additive code tests it before using a delta.
bool usesWidthCss(const SkinElementSPtr &element)
{
    auto *resizable = dynamic_cast<SkinElementResizable *>(element.data());
    return resizable && resizable->useWidthCss;
}

bool usesHeightCss(const SkinElementSPtr &element)
{
    auto *resizable = dynamic_cast<SkinElementResizable *>(element.data());
    return resizable && resizable->useHeightCss;
}

// "a|b|c|d" as four parts, or the first part alone.
QStringList cornerParts(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('|'));
    // "5|5|0|0" gives four parts. With any other count only the first is kept, so "5|8" gives "5",
    // and an empty text gives one empty part. The result therefore has either one entry or four,
    // which radius() and borderColor() rely on.
    return parts.size() == 4 ? parts : QStringList{parts.value(0)};
}

// The configured corner radii as texts: the four corners when split, else the one value.
QStringList configuredRadii(bool split, const QList<int> &corners, int radius)
{
    if (!split)
        return {QString::number(radius)};
    // value() returns 0 past the end of the list, so a short list still gives four texts: 4 and 8
    // become "4", "8", "0", "0".
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(corners.value(i));
    return parts;
}

// A corner radius typed into a value, as it goes between the quotes of a CSS text.
QString radiusText(const QString &part)
{
    // The part stays a text and is not parsed as a number, so it has to be escaped before it goes
    // between quotes. The unit is left out because radius() appends "px".
    return jsEscapeString(part.trimmed());
}

} // namespace

// ---- the value of one property: expression lines and default lines ----

namespace {

// Writes the lines that apply a property value, for one block of one element.
class LogicValueWriter
{
public:
    // Element and writer must not be null, as the initialisers already use them; logicBlockCode()
    // checks both before it builds one. The block is held by reference, so this object must not
    // outlive it. The id is declared before the path built from it, and that order has to stay,
    // because members are initialised in the order of their declaration.
    LogicValueWriter(JavaScriptSkinBase *generator, const SkinElementSPtr &element, const SkinElementLogicBlock &block,
                     JsSkinElement *writer)
        : g(generator)
        , e(element)
        , b(block)
        , w(writer)
        , n(element->jsId())
        , me(QStringLiteral("me._") + n)
        , t(contentTarget(element))
        , additive(block.additiveMode)
    {
    }

    // Gives an empty list when the value does not have the form its property needs, and the branch
    // in the script is then left empty.
    QStringList expressionLines(const QString &value) const;
    QStringList defaultLines() const;

private:
    QStringList position(const QString &value) const;
    QStringList positionDefault() const;
    QStringList size(const QString &value) const;
    QStringList sizeDefault() const;
    QStringList sizeUpdate() const;
    QStringList scaling(double sx, double sy) const;
    QStringList angle(double degrees, bool isDefault) const;
    QStringList visibility(bool visible) const;
    QStringList alpha(double opacity, bool isDefault) const;
    QStringList borderColor(const QList<QColor> &colors) const;
    QStringList radius(const QStringList &parts, bool image) const;
    QStringList text(const QString &value) const;
    QStringList externalUrl(const QString &value) const;
    // A CSS text typed by the user, "|" standing for "/", as the body of a quoted literal.
    QString cssPart(const QString &part) const;

    JavaScriptSkinBase *g;
    SkinElementSPtr e;
    const SkinElementLogicBlock &b;
    JsSkinElement *w;
    QString n;
    QString me;
    // Comes without the leading "me." and differs from the element's own path only for an
    // auto-sized text, whose inner box takes the size and the colours.
    QString t;
    // In additive mode the position, size and angle expressions only add to delta variables, and
    // the default lines then apply configured value plus delta. Otherwise each branch sets the
    // property outright.
    bool additive;
};

QString LogicValueWriter::cssPart(const QString &part) const
{
    // The values of both axes are divided at "/", so a division inside a CSS text has to be stored
    // with "|". "calc(100%|3)/20" is first split into two parts, and only here does the first
    // become "calc(100%/3)".
    QString css = part;
    css.replace(QLatin1Char('|'), QLatin1Char('/'));
    // The user's text is escaped before placeholders are expanded, so that script put in for a
    // placeholder is not escaped along with it.
    JsTextExpression expression(jsEscapeString(css));
    expression.singleQuoted = true;
    g->expandPlayerPlaceholders(expression);
    return expression.script;
}

// Turns the stored text of one expression into script lines. The text form depends on the
// property: two parts divided by "/" for position, size and scaling, up to four parts divided by
// "|" for corners, and a single value for the rest.
QStringList LogicValueWriter::expressionLines(const QString &value) const
{
    switch (b.logicProperty) {
    case SkinLogicPosition:
        return position(value);
    case SkinLogicSize:
        return size(value);
    case SkinLogicScaling: {
        // A "-" keeps the configured factor of that axis. With a configured vertical scale of 1,
        // "2/-" gives sx 2 and sy 1. A value without "/" yields no lines.
        const QStringList parts = value.split(QLatin1Char('/'));
        if (parts.size() < 2)
            return {};
        const double sx = parts.at(0) == QLatin1String("-") ? double(e->scaleX) : numberOf(parts.at(0));
        const double sy = parts.at(1) == QLatin1String("-") ? double(e->scaleY) : numberOf(parts.at(1));
        return scaling(sx, sy);
    }
    case SkinLogicAngle:
        return angle(numberOf(value), false);
    case SkinLogicVisible:
        // Any text other than exactly "true" hides the element.
        return visibility(value == QLatin1String("true"));
    case SkinLogicAlpha:
        return alpha(numberOf(value), false);
    case SkinLogicBackgroundColor:
        return {
            tabs2
            + QStringLiteral("me.%1.style.backgroundColor=\"%2\";").arg(t, rgbaColorString(colorFromSlashText(value)))};
    case SkinLogicBorderColor: {
        QList<QColor> colors;
        for (const QString &part : cornerParts(value))
            colors << colorFromSlashText(part);
        return borderColor(colors);
    }
    case SkinLogicBorderRadius:
        return radius(cornerParts(value), false);
    case SkinLogicImageBorderRadius:
        return radius(cornerParts(value), true);
    case SkinLogicText:
        return text(value);
    case SkinLogicTextColor:
        return {tabs2
                + QStringLiteral("me._%1.style.color=\"%2\";").arg(n, rgbaColorString(colorFromSlashText(value)))};
    case SkinLogicClonerRepeat:
        // wzUpdate() has to follow the assignment, since it is the call that makes the cloner take
        // up the new count.
        return {tabs2 + QStringLiteral("me._%1.wzNumRepeat = %2;").arg(n, QString::number(integerOf(value))),
                tabs2 + QStringLiteral("me._%1.wzUpdate();").arg(n)};
    case SkinLogicExternalUrl:
        return externalUrl(value);
    case SkinLogicPdfFile:
        return {tabs2 + QStringLiteral("me._%1.wzInitPdf('%2');").arg(n, jsEscapeString(value))};
    case SkinLogicTabIndex:
        return {tabs2
                + QStringLiteral("me._%1.setAttribute('tabindex', '%2');").arg(n, QString::number(integerOf(value)))};
    case SkinLogicCssClasses: {
        QString classes = value;
        // Class names may be divided by commas, spaces or both: "big, red" becomes "big red".
        // Assigning className replaces the whole attribute, so the two base classes have to be
        // written again each time.
        classes.replace(QLatin1Char(','), QLatin1Char(' '));
        return {tabs2
                + QStringLiteral("me._%1.className = 'wzskin wzskin_%2 %3';")
                      .arg(n, skinElementTypeKeys.key(e->typeId()), jsEscapeString(classes.simplified()))};
    }
    default:
        return {};
    }
}

// Writes the configured value of the property in the same form as expressionLines(). A selective
// block runs these lines when no condition holds; an additive block runs them after its
// expressions, to apply the sum. An element whose type lacks the property gives no lines.
QStringList LogicValueWriter::defaultLines() const
{
    switch (b.logicProperty) {
    case SkinLogicPosition:
        return positionDefault();
    case SkinLogicSize:
        return sizeDefault();
    case SkinLogicScaling:
        return scaling(double(e->scaleX), double(e->scaleY));
    case SkinLogicAngle:
        return angle(double(e->angle), true);
    case SkinLogicVisible:
        return visibility(e->visible);
    case SkinLogicAlpha:
        return alpha(double(e->alpha), true);
    case SkinLogicBackgroundColor: {
        auto *rectangle = dynamic_cast<SkinElementAbstractRectangle *>(e.data());
        if (!rectangle)
            return {};
        return {tabs2
                + QStringLiteral("me.%1.style.backgroundColor=\"%2\";")
                      .arg(t, rgbaColorString(rectangle->backgroundColor))};
    }
    case SkinLogicBorderColor: {
        auto *rectangle = dynamic_cast<SkinElementAbstractRectangle *>(e.data());
        if (!rectangle)
            return {};
        // Passes four colours or one, the two forms that borderColor() writes.
        return borderColor(rectangle->splitBorderColor ? rectangle->borderColorSplitValues()
                                                       : QList<QColor>{rectangle->borderColor});
    }
    case SkinLogicBorderRadius: {
        auto *rectangle = dynamic_cast<SkinElementRectangle *>(e.data());
        if (!rectangle)
            return {};
        return radius(
            configuredRadii(rectangle->splitBorderRadius, rectangle->borderRadiusSplitValues, rectangle->borderRadius),
            false);
    }
    case SkinLogicImageBorderRadius: {
        auto *resizable = dynamic_cast<SkinElementResizable *>(e.data());
        if (!resizable)
            return {};
        return radius(configuredRadii(resizable->splitImageBorderRadius, resizable->imageBorderRadiusSplitValues,
                                      resizable->imageBorderRadius),
                      true);
    }
    case SkinLogicText: {
        auto *textElement = dynamic_cast<SkinElementText *>(e.data());
        return textElement ? text(textElement->text()) : QStringList();
    }
    case SkinLogicTextColor: {
        auto *textElement = dynamic_cast<SkinElementText *>(e.data());
        if (!textElement)
            return {};
        return {tabs2 + QStringLiteral("me._%1.style.color=\"%2\";").arg(n, rgbaColorString(textElement->textColor))};
    }
    case SkinLogicClonerRepeat: {
        auto *cloner = dynamic_cast<SkinElementCloner *>(e.data());
        if (!cloner)
            return {};
        return {tabs2 + QStringLiteral("me._%1.wzNumRepeat = %2;").arg(n, number(double(cloner->clonerRepeat))),
                tabs2 + QStringLiteral("me._%1.wzUpdate();").arg(n)};
    }
    case SkinLogicExternalUrl: {
        auto *external = dynamic_cast<SkinElementExternal *>(e.data());
        return external ? externalUrl(external->url()) : QStringList();
    }
    case SkinLogicPdfFile: {
        auto *pdf = dynamic_cast<SkinElementPdf *>(e.data());
        if (!pdf)
            return {};
        // Only the file name is kept, since the script looks for the file under "media/".
        // "docs\guide.pdf" becomes "media/guide.pdf". Backslashes are turned first so that one
        // search finds the last separator; without a separator it returns -1 and the whole name
        // stays.
        QString file = pdf->pdfFile;
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        return {tabs2
                + QStringLiteral("me._%1.wzInitPdf('%2');").arg(n, jsEscapeString(QStringLiteral("media/") + file))};
    }
    case SkinLogicTabIndex:
        return {tabs2 + QStringLiteral("me._%1.setAttribute('tabindex', '%2');").arg(n, QString::number(e->tabIndex))};
    case SkinLogicCssClasses: {
        QString classes = e->cssClasses;
        classes.replace(QLatin1Char(','), QLatin1Char(' '));
        return {tabs2
                + QStringLiteral("me._%1.className = 'wzskin wzskin_%2 %3';")
                      .arg(n, skinElementTypeKeys.key(e->typeId()), jsEscapeString(classes.simplified()))};
    }
    default:
        return {};
    }
}

QStringList LogicValueWriter::position(const QString &value) const
{
    // Horizontal and vertical part, such as "10/20". A value without "/" gives no lines, and the
    // element then keeps its place.
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    QStringList lines;
    // One axis: its CSS text (selective) or its delta (additive).
    const auto axis = [&](const QString &part, bool horizontal) -> QString {
        const bool css = horizontal ? e->useXPosCss() : e->useYPosCss();
        // A CSS axis has no number to add, so in additive mode it contributes no delta.
        if (css) {
            if (additive)
                return {};
            QString text = part == QLatin1String("-")
                               ? (horizontal ? w->expandedLeftPosition() : w->expandedTopPosition())
                               : cssPart(part);
            // In calc() a plus or minus needs a space on both sides: "calc(50%+10px)" is invalid
            // and the browser would drop the whole declaration, while "calc(50% + 10px)" works.
            if (text.contains(QLatin1String("calc")))
                text = spaceCalcOperators(text);
            return text;
        }
        const double v = part == QLatin1String("-") ? (horizontal ? e->x() : e->y()) : numberOf(part);
        // Here the result is the line added to the list, for a part of 5 "deltaX += 5;". The
        // returned text stays empty and is not used, because the anchor code below runs only in
        // selective mode.
        if (additive) {
            lines << tabs2
                         + (horizontal ? QStringLiteral("deltaX += %1;") : QStringLiteral("deltaY += %1;"))
                               .arg(number(v));
            return {};
        }
        return number(v) + (horizontal ? e->xUnitSuffix() : e->yUnitSuffix());
    };
    const QString h = axis(parts.at(0), true);
    if (!additive) {
        // Anchor 0 measures from the left and 1 from the centre, and the rest measure from the
        // right. A centred element also needs its width and borders, because its offset depends on
        // half of its extent.
        switch (e->horizontalAnchor()) {
        case 0:
            lines << tabs2 + QStringLiteral("me._%1.style.left='%2';").arg(n, h);
            break;
        case 1:
            centredPositionCode(lines, 2, true, me, w->widthValue(), e->horizontalBorderTotal(), h);
            break;
        default:
            lines << tabs2 + QStringLiteral("me._%1.style.right='%2';").arg(n, h);
            break;
        }
    }
    const QString v = axis(parts.at(1), false);
    if (!additive) {
        // Same scheme as for the horizontal axis: 0 is the top, 1 the middle, anything else the
        // bottom.
        switch (e->verticalAnchor()) {
        case 0:
            lines << tabs2 + QStringLiteral("me._%1.style.top='%2';").arg(n, v);
            break;
        case 1:
            centredPositionCode(lines, 2, false, me, w->heightValue(), e->verticalBorderTotal(), v);
            break;
        default:
            lines << tabs2 + QStringLiteral("me._%1.style.bottom='%2';").arg(n, v);
            break;
        }
    }
    return lines;
}

QStringList LogicValueWriter::positionDefault() const
{
    QStringList lines;
    // In selective mode the writer's expanded position is used as it is. A centred element is set
    // through left and top like anchor 0, and only anchor 2 switches to right or bottom.
    if (!additive) {
        lines << tabs2
                     + QStringLiteral("me._%1.style.%2='%3';")
                           .arg(n, e->horizontalAnchor() == 2 ? QStringLiteral("right") : QStringLiteral("left"),
                                w->expandedLeftPosition());
        lines << tabs2
                     + QStringLiteral("me._%1.style.%2='%3';")
                           .arg(n, e->verticalAnchor() == 2 ? QStringLiteral("bottom") : QStringLiteral("top"),
                                w->expandedTopPosition());
        return lines;
    }
    const QString x = number(e->x());
    const QString y = number(e->y());
    // centredPositionCode() puts the text between single quotes, so this one closes the literal,
    // adds a term and opens it again. The parentheses are needed: with x 10 and a delta of 5, '' +
    // (10+deltaX) + 'px' gives "15px", whereas without them the script would join texts to
    // "105px".
    if (e->horizontalAnchor() == 1)
        centredPositionCode(lines, 2, true, me, w->widthValue(), e->horizontalBorderTotal(),
                            QStringLiteral("' + (%1+deltaX) + '%2").arg(x, e->xUnitSuffix()));
    else
        lines << tabs2
                     + QStringLiteral("me._%1.style.%2=(%3+deltaX) + '%4';")
                           .arg(n, e->horizontalAnchor() == 2 ? QStringLiteral("right") : QStringLiteral("left"), x,
                                e->xUnitSuffix());
    // The vertical term breaks out of the quoted literal in the same way, with deltaY and the
    // vertical unit.
    if (e->verticalAnchor() == 1)
        centredPositionCode(lines, 2, false, me, w->heightValue(), e->verticalBorderTotal(),
                            QStringLiteral("' + (%1+deltaY) + '%2").arg(y, e->yUnitSuffix()));
    else
        lines << tabs2
                     + QStringLiteral("me._%1.style.%2=(%3+deltaY) + '%4';")
                           .arg(n, e->verticalAnchor() == 2 ? QStringLiteral("bottom") : QStringLiteral("top"), y,
                                e->yUnitSuffix());
    return lines;
}

QStringList LogicValueWriter::sizeUpdate() const
{
    // With a transition the size keeps changing after the style has been set, so a single update
    // would measure an intermediate state. The span passed is time plus delay: 500 and 200 give
    // 700, the moment when the transition ends.
    if (b.transitionEnabled)
        return indentLines(g->updateSizeCode(me, double(b.transitionTime) + double(b.transitionDelay)), 2);
    return {tabs2 + QStringLiteral("skin.updateSize(me._%1);").arg(n)};
}

QStringList LogicValueWriter::size(const QString &value) const
{
    // Width and height, such as "200/-", where "-" stands for the configured dimension. A value
    // without "/" gives no lines.
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    const bool autoSized = isAutoSizedText(e);
    // One dimension: its CSS text and, where it has one, its number.
    struct Dimension
    {
        QString css;
        double number = 0;
        bool isCss = false;
    };
    const auto dimension = [&](const QString &part, bool horizontal) {
        Dimension d;
        const bool css = horizontal ? usesWidthCss(e) : usesHeightCss(e);
        const bool keep = part == QLatin1String("-");
        d.number = keep ? (horizontal ? configuredWidth(e) : configuredHeight(e)) : numberOf(part);
        // For a CSS dimension the text and the number come from different places: the text from
        // the value, or from the writer for "-", and the number from the element.
        if (css) {
            d.isCss = true;
            d.css = keep ? (horizontal ? w->widthValue() : w->heightValue()) : cssPart(part);
            d.css = spaceCalcOperators(d.css);
            // A CSS size has no number of its own: the pixels the skin gives it.
            d.number = horizontal ? double(e->width()) : double(e->height());
        } else {
            d.css = scriptNumber(d.number) + (horizontal ? widthUnitSuffix(e) : heightUnitSuffix(e));
        }
        return d;
    };
    const Dimension width = dimension(parts.at(0), true);
    const Dimension height = dimension(parts.at(1), false);
    QStringList lines;
    // Only deltas are written here. The size itself, the centring and the update follow once, in
    // sizeDefault(), after the deltas of all matching expressions have been added. A CSS dimension
    // adds none.
    if (additive) {
        if (!width.isCss)
            lines << tabs2 + QStringLiteral("deltaW += %1;").arg(number(width.number));
        if (!height.isCss)
            lines << tabs2 + QStringLiteral("deltaH += %1;").arg(number(height.number));
        return lines;
    }
    // A cloner is given plain numbers in wzWidth and wzHeight instead of styles on its div. Both
    // have to be set before wzUpdate(), which works with them.
    if (dynamic_cast<SkinElementCloner *>(e.data())) {
        lines << tabs2 + QStringLiteral("me._%1.wzWidth=%2;").arg(n, number(width.number))
              << tabs2 + QStringLiteral("me._%1.wzHeight=%2;").arg(n, number(height.number))
              << tabs2 + QStringLiteral("me._%1.wzUpdate();").arg(n);
    } else {
        lines << tabs2 + QStringLiteral("me.%1.style.width='%2';").arg(t, width.css)
              << tabs2 + QStringLiteral("me.%1.style.height='%2';").arg(t, height.css);
    }
    // A centred element has to be placed anew, as its offset depends on the size that has just
    // changed. An auto dimension has no set size to reckon with and is skipped: a wrapping
    // auto-sized text is centred anew across but not down.
    if (e->horizontalAnchor() == 1 && !(autoSized && !wordWraps(e)))
        centredPositionCode(lines, 2, true, me, width.css, e->horizontalBorderTotal(),
                            number(e->x()) + e->xUnitSuffix());
    if (e->verticalAnchor() == 1 && !autoSized)
        centredPositionCode(lines, 2, false, me, height.css, e->verticalBorderTotal(),
                            number(e->y()) + e->yUnitSuffix());
    // Comes last, so that the update sees the new size and position.
    lines << sizeUpdate();
    return lines;
}

QStringList LogicValueWriter::sizeDefault() const
{
    const bool autoSized = isAutoSizedText(e);
    const bool autoWidth = autoSized && !wordWraps(e);
    QStringList lines;
    // These two texts serve the centring below. In additive mode they are replaced by terms
    // holding the delta, so that the offset follows the size actually applied.
    QString widthText = w->widthValue();
    QString heightText = w->heightValue();
    if (additive) {
        // Closes the quoted literal around it, adds the sum and opens it again. With a configured
        // width of 100 pixels and a delta of 20 the script gets "120px"; the parentheses keep it
        // from joining texts to "10020px".
        if (!usesWidthCss(e))
            widthText = QStringLiteral("' + (%1+deltaW) +'%2").arg(number(configuredWidth(e)), widthUnitSuffix(e));
        if (!usesHeightCss(e))
            heightText = QStringLiteral("' + (%1+deltaH) +'%2").arg(number(configuredHeight(e)), heightUnitSuffix(e));
    }
    // An auto-sized text without wrapping goes back to "auto", even in additive mode, because its
    // content decides the width. A CSS width cannot take a delta and is restored unchanged by the
    // last branch.
    if (autoWidth)
        lines << tabs2 + QStringLiteral("me._%1__text.style.width='auto';").arg(n);
    else if (additive && !usesWidthCss(e))
        lines << tabs2
                     + QStringLiteral("me.%1.style.width=(%2+deltaW) + '%3';")
                           .arg(t, number(configuredWidth(e)), widthUnitSuffix(e));
    else
        lines << tabs2 + QStringLiteral("me.%1.style.width='%2';").arg(t, w->widthValue());
    // Wrapping plays no part in the height: each auto-sized text takes its height from its
    // content.
    if (autoSized)
        lines << tabs2 + QStringLiteral("me._%1__text.style.height='auto';").arg(n);
    else if (additive && !usesHeightCss(e))
        lines << tabs2
                     + QStringLiteral("me.%1.style.height=(%2+deltaH) + '%3';")
                           .arg(t, number(configuredHeight(e)), heightUnitSuffix(e));
    else
        lines << tabs2 + QStringLiteral("me.%1.style.height='%2';").arg(t, w->heightValue());
    // The same exceptions as in size(): an auto dimension has no known extent to centre by.
    if (e->horizontalAnchor() == 1 && !autoWidth)
        centredPositionCode(lines, 2, true, me, widthText, e->horizontalBorderTotal(),
                            number(e->x()) + e->xUnitSuffix());
    if (e->verticalAnchor() == 1 && !autoSized)
        centredPositionCode(lines, 2, false, me, heightText, e->verticalBorderTotal(),
                            number(e->y()) + e->yUnitSuffix());
    lines << sizeUpdate();
    return lines;
}

QStringList LogicValueWriter::scaling(double sx, double sy) const
{
    // The factors are stored in wzParameter and the transform is rebuilt from the whole object. An
    // angle that angle() has stored there is therefore kept; writing a scale straight to the style
    // would wipe it out.
    QStringList lines{
        tabs2 + QStringLiteral("me._%1.wzParameter.sx = %2;").arg(n, number(sx)),
        tabs2 + QStringLiteral("me._%1.wzParameter.sy = %2;").arg(n, number(sy)),
        tabs2 + QStringLiteral("me._%1.style.transform=parameterToTransform(me._%1.wzParameter);").arg(n),
    };
    // A scroll area needs its position code run as well. The script tests for wzUpdatePosition
    // because eventHandlerCode() writes that function only after the element's logic, so an early
    // call may come before it exists.
    if (dynamic_cast<SkinElementScrollarea *>(e.data())) {
        if (b.transitionEnabled)
            lines << indentLines(g->updatePositionCode(me, double(b.transitionTime)), 2);
        else
            lines << tabs2 + QStringLiteral("if (me._%1.wzUpdatePosition) me._%1.wzUpdatePosition();").arg(n);
    }
    lines << sizeUpdate();
    return lines;
}

QStringList LogicValueWriter::angle(double degrees, bool isDefault) const
{
    const QString transform = QStringLiteral("me._%1.style.transform=parameterToTransform(me._%1.wzParameter);").arg(n);
    // An additive expression adds its degrees only; the transform is written once by the default
    // lines. With a configured angle of 30 and matching expressions of 10 and 15 the element ends
    // at 55.
    if (!isDefault) {
        if (additive)
            return {tabs2 + QStringLiteral("deltaAngle += %1;").arg(number(degrees))};
        return {tabs2 + QStringLiteral("me._%1.wzParameter.a = %2;").arg(n, number(degrees)), tabs2 + transform};
    }
    // The sum replaces the stored angle and is not added to it, so repeated runs do not turn the
    // element further and further.
    if (additive)
        return {QStringLiteral("\tme._%1.wzParameter.a = %2 + deltaAngle;").arg(n, number(degrees)),
                QStringLiteral("\t") + transform};
    return {tabs2 + QStringLiteral("me._%1.wzParameter.a = %2;").arg(n, number(degrees)), tabs2 + transform};
}

QStringList LogicValueWriter::visibility(bool visible) const
{
    QStringList lines;
    // An element whose opacity is 0 stays hidden although it is made visible. The second test is
    // needed because an opacity that was not set is an empty text, which Number() turns into 0.
    // "inherit" is used in place of "visible" so that a child does not show inside a hidden
    // parent.
    if (visible)
        lines << tabs2
                     + QStringLiteral("me._%1.style.visibility=(Number(me._%1.style.opacity)>0||!me._%1.style.opacity)?"
                                      "'inherit':'hidden';")
                           .arg(n);
    else
        lines << tabs2 + QStringLiteral("me._%1.style.visibility=\"hidden\";").arg(n);
    lines << indentLines(g->mediaVisibilityCode(e, visible, false, me), 2);
    // Remembers the wanted visibility apart from the style, so that alpha() can bring it back when
    // the opacity rises above 0.
    lines << tabs2
                 + QStringLiteral("me._%1.wzVisible=%2;")
                       .arg(n, visible ? QStringLiteral("true") : QStringLiteral("false"));
    return lines;
}

QStringList LogicValueWriter::alpha(double opacity, bool isDefault) const
{
    QStringList lines;
    // Opacity above 0 does not show an element that was switched off: wzVisible decides. Only then
    // can visibility and alpha logic act on the same element without undoing each other.
    if (opacity > 0) {
        lines << tabs2 + QStringLiteral("me._%1.style.visibility=me._%1.wzVisible?'inherit':'hidden';").arg(n)
              << indentLines(g->mediaVisibilityCode(e, true, false, me), 2);
    } else if (!isDefault || opacity == 0) {
        // Hiding at once would cut off the fade, so it waits for delay plus time plus 5
        // milliseconds: 200 and 500 give 705. By then other logic may have raised the opacity
        // again, which is why the script tests it once more before it hides the element.
        if (b.transitionEnabled)
            lines << tabs2
                         + QStringLiteral("setTimeout(function() { if (me._%1.style.opacity == 0.0) { "
                                          "me._%1.style.visibility=\"hidden\"; } }, %2);")
                               .arg(n, QString::number(b.transitionDelay + b.transitionTime + 5));
        else
            lines << tabs2 + QStringLiteral("me._%1.style.visibility=\"hidden\";").arg(n);
        lines << indentLines(g->mediaVisibilityCode(e, false, false, me), 2);
    }
    lines << tabs2 + QStringLiteral("me._%1.style.opacity=%2;").arg(n, number(opacity));
    return lines;
}

QStringList LogicValueWriter::borderColor(const QList<QColor> &colors) const
{
    // CSS reads the four colours as top, right, bottom and left. Any other count falls back to the
    // first colour.
    if (colors.size() == 4)
        return {tabs2
                + QStringLiteral("me.%1.style.borderColor=\"%2 %3 %4 %5\";")
                      .arg(t, rgbaColorString(colors.at(0)), rgbaColorString(colors.at(1)),
                           rgbaColorString(colors.at(2)), rgbaColorString(colors.at(3)))};
    return {tabs2 + QStringLiteral("me.%1.style.borderColor=\"%2\";").arg(t, rgbaColorString(colors.value(0)))};
}

QStringList LogicValueWriter::radius(const QStringList &parts, bool image) const
{
    // An image's radius goes on the sub-element that holds the picture, since rounding the div
    // around it would not clip the picture by itself.
    const QString target = image ? t + QStringLiteral(".wzSubElement") : t;
    // CSS reads the four radii from the top left corner clockwise. A part of "5" becomes "5px", so
    // the value must not bring a unit of its own.
    if (parts.size() == 4)
        return {tabs2
                + QStringLiteral("me.%1.style.borderRadius=\"%2px %3px %4px %5px\";")
                      .arg(target, radiusText(parts.at(0)), radiusText(parts.at(1)), radiusText(parts.at(2)),
                           radiusText(parts.at(3)))};
    return {tabs2 + QStringLiteral("me.%1.style.borderRadius=\"%2px\";").arg(target, radiusText(parts.value(0)))};
}

QStringList LogicValueWriter::text(const QString &value) const
{
    // The text is handed over unescaped, unlike in cssPart() and externalUrl(), as
    // buildTextExpression() makes the script expression from the raw value.
    JsTextExpression expression(value);
    g->buildTextExpression(expression, true);
    QStringList lines;
    // The script changes the text only where wzUpdateText exists, and calls it directly afterwards
    // so that the new text shows at once. Otherwise it updates the position alone, if there is a
    // function for that.
    lines << tabs2 + QStringLiteral("if (me._%1.wzUpdateText) {").arg(n)
          << indentLines(g->textUpdateCode(me, expression), 2)
          << tabs2 + QStringLiteral("me._%1.wzUpdateText();").arg(n) << tabs2 + QStringLiteral("} else {")
          << tabs2 + QStringLiteral("\tif (me._%1.wzUpdatePosition) me._%1.wzUpdatePosition();").arg(n)
          << tabs2 + QStringLiteral("}");
    return lines;
}

QStringList LogicValueWriter::externalUrl(const QString &value) const
{
    JsTextExpression expression(jsEscapeString(value));
    g->expandPlayerPlaceholders(expression);
    // The value is a file name as the element's own URL is: relative names are
    // relative to the skin's base path.
    if (isAbsoluteOrScriptPath(QLatin1Char('"') + value))
        return {tabs2 + QStringLiteral("me._%1.wzSetImage(\"%2\");").arg(n, expression.script)};
    // A relative name such as "images/a.png" becomes basePath + "images/a.png", so it is resolved
    // against the skin's folder and not the page.
    return {tabs2 + QStringLiteral("me._%1.wzSetImage(basePath + \"%2\");").arg(n, expression.script)};
}

} // namespace

// ---- the block's function ----

void JavaScriptSkinBase::logicBlockCode(const SkinElementSPtr &element, int property,
                                        const SkinElementLogicBlockSPtr &block, const QString &stateName,
                                        const QString &transitions)
{
    // Writes a function that works out which expressions hold, compares the result with the one
    // stored on the element and touches the property only if it differs. It can therefore be
    // called from many events without restarting transitions. A selective block stores the index
    // of one expression, an additive block a list of indexes.
    JsSkinElement *writer = elementWriter(element);
    // A block without expressions (only a hand-edited file holds one) has nothing to
    // choose from; its function would be an if-less else.
    if (!element || !block || !writer || block->expressions.isEmpty())
        return;
    // The property is taken from the block itself.
    Q_UNUSED(property);
    // Ends up in the names of the state variables on the element. It has to match the suffix that
    // logicStateInitCode() uses for the same property, or that method would reset a variable
    // nobody reads.
    const QString &s = stateName;
    const QString n = element->jsId();
    const LogicValueWriter values(this, element, *block, writer);
    // Written ahead of the value lines, so that the change of value already runs with the block's
    // transition.
    const QString transitionLine =
        QStringLiteral("\tme.%1.style.transition='%2';").arg(styleTarget(element, block->logicProperty), transitions);
    const QList<SkinElementLogicExpressionSPtr> &expressions = block->expressions;
    QStringList body;
    if (!block->additiveMode) {
        body << QStringLiteral("var newLogicState%1;").arg(s);
        // From the second expression on the test is chained with "else", so the first one that
        // holds wins. If expressions 0 and 2 both hold, the state is 0; if none holds, the closing
        // branch sets -1.
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            conditionChainCode(body, expressions.at(i), element, i > 0);
            body << QStringLiteral("{") << QStringLiteral("\tnewLogicState%1 = %2;").arg(s, QString::number(i))
                 << QStringLiteral("}");
        }
        body << scriptLines(QStringLiteral(R"js(
        else {
            newLogicState%1 = -1;
        }
        )js")
                                .arg(s));
        // Before anything is stored the current state is undefined, which differs from every
        // number, so such a first call applies a value even if no condition holds.
        body << QStringLiteral("if (me._%1.wzCurrentLogicState%2 != newLogicState%2) {").arg(n, s)
             << QStringLiteral("\tme._%1.wzCurrentLogicState%2 = newLogicState%2;").arg(n, s) << transitionLine;
        // The branches use the same indexes as the condition chain above, so both loops must walk
        // the list in the same order. An expression that is null counts as one with an empty
        // value.
        for (qsizetype j = 0; j < expressions.size(); ++j) {
            body << QStringLiteral("\t%1 (me._%2.wzCurrentLogicState%3 == %4) {")
                        .arg(j == 0 ? QStringLiteral("if") : QStringLiteral("else if"), n, s, QString::number(j))
                 << values.expressionLines(expressions.at(j) ? expressions.at(j)->newValue : QString())
                 << QStringLiteral("\t}");
        }
        // Reached with state -1: the property goes back to its configured value.
        body << QStringLiteral("\telse {") << values.defaultLines() << scriptLines(QStringLiteral(R"js(
            }
        }
        )js"));
    } else {
        // Collects the index of every expression that holds, in ascending order, so equal sets
        // always give equal lists.
        body << QStringLiteral("var newConditionsTrue%1 = [];").arg(s);
        // The names must be the ones that position(), size() and angle() write to. The variables
        // start at 0 in each call, so deltas of an earlier call do not pile up.
        switch (block->logicProperty) {
        case SkinLogicPosition:
            body << scriptLines(QStringLiteral(R"js(
            var deltaX = 0;
            var deltaY = 0;
            )js"));
            break;
        case SkinLogicSize:
            body << scriptLines(QStringLiteral(R"js(
            var deltaW = 0;
            var deltaH = 0;
            )js"));
            break;
        case SkinLogicAngle:
            body << QStringLiteral("var deltaAngle = 0;");
            break;
        default:
            break;
        }
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            // Not chained with "else": each expression is tested on its own and several may hold
            // at once.
            conditionChainCode(body, expressions.at(i), element, false);
            body << QStringLiteral("{") << QStringLiteral("\tnewConditionsTrue%1.push(%2);").arg(s, QString::number(i))
                 << QStringLiteral("}");
        }
        // Comparing two arrays with != would compare their identity and be true on each call, so
        // their JSON texts are compared: [0,2] equals a new [0,2].
        body << QStringLiteral(
                    "if (JSON.stringify(me._%1.wzConditionsTrue%2) != JSON.stringify(newConditionsTrue%2)) {")
                    .arg(n, s)
             << QStringLiteral("\tme._%1.wzConditionsTrue%2 = newConditionsTrue%2;").arg(n, s) << transitionLine;
        // Each matching expression adds its share. For a configured x of 10 and expressions 0 and
        // 2 adding 5 and 20, deltaX becomes 25 and the default lines set 35.
        for (qsizetype j = 0; j < expressions.size(); ++j) {
            body << QStringLiteral("\tif (me._%1.wzConditionsTrue%2.includes(%3)) {").arg(n, s, QString::number(j))
                 << values.expressionLines(expressions.at(j) ? expressions.at(j)->newValue : QString())
                 << QStringLiteral("\t}");
        }
        // Stands behind the expressions, outside any branch, because it applies the sum. When the
        // list has become empty the deltas are 0 and the configured value returns.
        body << values.defaultLines() << QStringLiteral("}");
    }
    logicBlockFunctionCode(element, block, body);
}

void JavaScriptSkinBase::logicBlockFunctionCode(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block,
                                                const QStringList &body)
{
    JsSkinElement *writer = elementWriter(element);
    if (!writer || !element || !block)
        return;
    const QString n = element->jsId();
    // eventHandlerCode() builds the calls to a child's logic from the same table, so the name of
    // the function must not be formed in another way here.
    const QString key = skinLogicPropertyKeys.key(block->logicProperty);
    QStringList function;
    function << QStringLiteral("me._%1.logicBlock_%2 = function() {").arg(n, key) << indentLines(body, 1)
             << QStringLiteral("}");
    const QString call = QStringLiteral("me._%1.logicBlock_%2();").arg(n, key);
    // The function has to be defined before the first call. That call runs during init, and a
    // second one in late init picks up conditions that have changed in the meantime.
    addInitCode(function);
    addInitCode({call});
    addLateInitCode({call});

    // The set's own order is a hash order; ascending ids keep the script the same
    // from one run to the next.
    const QSet<int> triggerSet = block->collectTriggers(owner ? owner->observedVariables : QMap<int, QString>());
    QList<int> triggers(triggerSet.cbegin(), triggerSet.cend());
    std::sort(triggers.begin(), triggers.end());
    const SkinElementSPtr &blockOwner = element;
    for (const int id : std::as_const(triggers)) {
        // Ids 18 and 19 hang on the element's own mouse. The call is added to the ending events
        // too, so that the property returns to its former value: 18 runs on over and out, 19 on
        // down, up and out.
        switch (id) {
        case 18:
            writer->addMouseOverCode(call);
            writer->addMouseOutCode(call);
            break;
        case 19:
            writer->addMouseDownCode(call);
            writer->addMouseUpCode(call);
            writer->addMouseOutCode(call);
            break;
        case 20:
        case 21:
            // The parent's mouse handlers call this function.
            break;
        case 22: {
            // The event depends on the element's type: a timer uses its own timer code, a marker
            // event 10, and videos and seek bars event 11 together with the media events.
            const bool isSeekbar = dynamic_cast<SkinElementSeekbar *>(blockOwner.data()) != nullptr;
            if (dynamic_cast<SkinElementTimer *>(blockOwner.data())) {
                writer->addCTimerCode({call});
            } else if (dynamic_cast<SkinElementMarker *>(blockOwner.data())) {
                addEventCode(10, {call});
            } else if (dynamic_cast<SkinElementVideo *>(blockOwner.data())) {
                addEventCode(11, {call});
                // The media events concern any video, so the call runs only if the event names
                // this element's own video, or if there are no arguments at all. The typeof test
                // also works where args is not declared, when a plain comparison would throw.
                const QString guarded =
                    QStringLiteral("if (typeof args == 'undefined' || args['video'] == me._%1__vid) { %2 };")
                        .arg(blockOwner->jsId(), call);
                for (const int media : {25, 24, 23})
                    addEventCode(media, {guarded});
            }
            // A seek bar compares with the media element it is attached to. It does not get event
            // 22, which the other types receive in addition to whatever was added for them above.
            if (isSeekbar) {
                addEventCode(11, {call});
                const QString guarded =
                    QStringLiteral("if (typeof args == 'undefined' || args['video'] == me._%1.mediaEl) { %2 };")
                        .arg(blockOwner->jsId(), call);
                for (const int media : {25, 24, 23})
                    addEventCode(media, {guarded});
            } else {
                addEventCode(22, {call});
            }
            break;
        }
        // Other ids are numbers of events themselves and are passed on unchanged.
        default:
            addEventCode(id, {call});
            break;
        }
    }
}

void JavaScriptSkinBase::scopeVariablesLogicCode()
{
    const SkinSPtr skin = currentSkin();
    if (!skin)
        return;
    for (SkinVariable *variable : std::as_const(skin->variables)) {
        if (!variable || !variable->logicBlock)
            continue;
        const bool hotspotProperty = variable->propertyType == SkinVariablePropertyHotspot;
        // The template scope takes the variables of hotspot type and the skin scope takes the
        // rest, so no variable's logic is written in both. Any other scope kind writes none, which
        // the second test ensures, as the first alone would let it pass like the skin scope.
        if ((scopeKind == ScopeHotspotTemplate) == hotspotProperty
            && (scopeKind == ScopeSkin || scopeKind == ScopeHotspotTemplate))
            variableLogicCode(variable);
    }
}

QStringList JavaScriptSkinBase::logicStateInitCode(const SkinElementSPtr &element)
{
    if (!element)
        return {};
    // Runs parallel to the suffixes below: property 10 stands at the ninth place and so does
    // "Text". The numbers have gaps, so the place in the list and not the number picks the suffix;
    // an entry must be added to both lists at the same position.
    static const int properties[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 15, 16, 17};
    static const char *const suffixes[] = {
        "Position", "Size",      "Scaling",      "Angle",       "Visible", "Alpha",    "BackgroundColor", "BorderColor",
        "Text",     "TextColor", "ClonerRepeat", "ExternalUrl", "PdfFile", "TabIndex", "CssClasses",
    };
    const QString n = element->jsId();
    QStringList lines;
    for (size_t i = 0; i < std::size(properties); ++i) {
        const SkinElementLogicBlockSPtr block = element->logicBlock(properties[i]);
        if (!block)
            continue;
        const QString s = QString::fromLatin1(suffixes[i]);
        // Position, size and angle are the properties that have delta variables in
        // logicBlockCode(), and for them an additive block remembers a list of indexes.
        const bool keepsList = block->additiveMode
                               && (properties[i] == SkinLogicPosition || properties[i] == SkinLogicSize
                                   || properties[i] == SkinLogicAngle);
        // The empty list and -1 are the results for "no condition holds". After this reset the
        // next call leaves the property alone unless some expression holds.
        if (keepsList)
            lines << QStringLiteral("me._%1.wzConditionsTrue%2 = [];").arg(n, s);
        else
            lines << QStringLiteral("me._%1.wzCurrentLogicState%2 = -1;").arg(n, s);
    }
    return lines;
}
