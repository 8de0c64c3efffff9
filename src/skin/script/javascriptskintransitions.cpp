// The CSS transition list of an element's logic blocks, and the delayed position and
// size updates that run once a transition has ended.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/skinelementlogicblock.h"

namespace {

// The property ids an element's logic can drive, in the order their functions are
// written; 14 belongs to skin variables.
constexpr int elementLogicProperties[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17};

// The state-name suffix each property's function and members carry.
QString logicStateSuffix(int property)
{
    // The index is the property id, so "Variable" has to hold place 14 even though
    // elementLogicProperties leaves 14 out. Without it the later names would shift down by one; as
    // it stands, 15 gives "PdfFile" and 17 gives "CssClasses".
    static const char *const names[] = {
        "Position",
        "Size",
        "Scaling",
        "Angle",
        "Visible",
        "Alpha",
        "BackgroundColor",
        "BorderColor",
        "BorderRadius",
        "ImageBorderRadius",
        "Text",
        "TextColor",
        "ClonerRepeat",
        "ExternalUrl",
        "Variable",
        "PdfFile",
        "TabIndex",
        "CssClasses",
    };
    // Valid ids run from 0 to 17; anything else gets an empty suffix instead of a read past the
    // array.
    if (property < 0 || property >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[property]);
}

// "<property> <time>ms <timing> <delay>ms", all three values taken from the block.
QString timedEntry(const QString &cssProperty, const SkinElementLogicBlock &block)
{
    // The values go in through one multi-argument call, so a percent sign in a value is not taken
    // for a marker. A time of 500 and a delay of 100 for opacity give "opacity 500ms", the timing
    // name, then "100ms".
    return QStringLiteral("%1 %2ms %3 %4ms")
        .arg(cssProperty, QString::number(block.transitionTime),
             skinTimingFunctionCssNames.value(block.transitionTimingFunction), QString::number(block.transitionDelay));
}

// An untimed block still yields an entry, such as "left 0s", which makes that property change at
// once.
QString entry(const QString &cssProperty, const SkinElementLogicBlock &block, bool timed)
{
    return timed ? timedEntry(cssProperty, block) : cssProperty + QStringLiteral(" 0s");
}

// The CSS transition list shared by all logic blocks of the element.
QString logicTransitionList(const SkinElementSPtr &element)
{
    if (!element)
        return {};
    QStringList parts;
    if (const SkinElementLogicBlockSPtr block = element->logicBlock(SkinLogicPosition)) {
        const bool timed = block->transitionEnabled;
        // CSS animates just the property that is named, so the entry follows the side the element
        // is anchored to: anchor 2 means right or bottom, other values mean left or top.
        const QString h = element->horizontalAnchor() == 2 ? QStringLiteral("right") : QStringLiteral("left");
        const QString v = element->verticalAnchor() == 2 ? QStringLiteral("bottom") : QStringLiteral("top");
        parts << entry(h, *block, timed) + QStringLiteral(", ") + entry(v, *block, timed);
    }
    if (const SkinElementLogicBlockSPtr block = element->logicBlock(SkinLogicSize)) {
        if (block->transitionEnabled) {
            QString text = timedEntry(QStringLiteral("width"), *block) + QStringLiteral(", ")
                           + timedEntry(QStringLiteral("height"), *block);
            // On an axis with anchor 1, left or top gets the size block's own timing, so that an
            // offset changed together with the size moves in step with it. These entries come
            // after those of the position block, and CSS lets the later entry for a property win.
            if (element->horizontalAnchor() == 1)
                text += QStringLiteral(", ") + timedEntry(QStringLiteral("left"), *block);
            if (element->verticalAnchor() == 1)
                text += QStringLiteral(", ") + timedEntry(QStringLiteral("top"), *block);
            parts << text;
        } else {
            parts << QStringLiteral("width 0s, height 0s");
        }
    }
    // The order of the rows matters. Scaling and angle both name transform, and CSS uses the last
    // entry for a repeated property, so with both blocks present the angle's timing applies.
    static const struct
    {
        int property;
        const char *css;
    } single[] = {
        {SkinLogicScaling, "transform"},
        {SkinLogicAngle, "transform"},
        {SkinLogicAlpha, "opacity"},
        {SkinLogicBackgroundColor, "background-color"},
        {SkinLogicBorderColor, "border-color"},
    };
    for (const auto &rule : single) {
        if (const SkinElementLogicBlockSPtr block = element->logicBlock(rule.property))
            parts << entry(QString::fromLatin1(rule.css), *block, block->transitionEnabled);
    }
    // Both radius blocks drive the one CSS property: one entry, timed when either is.
    const SkinElementLogicBlockSPtr radius = element->logicBlock(SkinLogicBorderRadius);
    const SkinElementLogicBlockSPtr imageRadius = element->logicBlock(SkinLogicImageBorderRadius);
    if (radius || imageRadius) {
        const bool timed = (radius && radius->transitionEnabled) || (imageRadius && imageRadius->transitionEnabled);
        parts << entry(QStringLiteral("border-radius"), radius ? *radius : *imageRadius, timed);
    }
    if (const SkinElementLogicBlockSPtr block = element->logicBlock(SkinLogicTextColor))
        parts << entry(QStringLiteral("color"), *block, block->transitionEnabled);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The list is built once and the same string goes to each logicBlockCode call. The CSS transition
// property holds one value for the whole element, so a list made from a single block would drop
// the entries of the others.
void JavaScriptSkinBase::elementLogicCode(const SkinElementSPtr &element)
{
    if (!element)
        return;
    const QString transitions = logicTransitionList(element);
    for (const int property : elementLogicProperties) {
        if (const SkinElementLogicBlockSPtr block = element->logicBlock(property))
            logicBlockCode(element, property, block, logicStateSuffix(property), transitions);
    }
}

// Writes script that resolves the element at once but updates it 50 ms after the given duration:
// 500 becomes a timeout of 550. The callback runs later, when "me" may stand for another object,
// so "that" keeps the current one and restores it first.
QStringList JavaScriptSkinBase::updatePositionCode(const QString &elementExpression, double duration)
{
    return {
        QStringLiteral("var that = me;"),
        QStringLiteral("var el = ") + elementExpression + QLatin1Char(';'),
        QStringLiteral("setTimeout(function() {me = that; el.wzUpdatePosition();}, %1);").arg(duration + 50),
    };
}

// Here the element expression sits inside the callback and is evaluated when the timeout fires,
// not before. It is concatenated outside the arg call, so a percent sign in it cannot be mistaken
// for the marker.
QStringList JavaScriptSkinBase::updateSizeCode(const QString &elementExpression, double duration)
{
    return {QStringLiteral("setTimeout(function() {skin.updateSize(") + elementExpression
            + QStringLiteral(");}, %1);").arg(duration + 50)};
}
