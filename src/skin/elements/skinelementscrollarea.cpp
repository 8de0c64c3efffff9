/*
 * Works out how large the content of a scroll area is in pixels, and moves the area's settings
 * between the element and its configuration node. Each inner dimension has its own unit, which
 * decides whether the stored number is taken as it is, scaled from the area's own size, replaced
 * by that size, or measured from the elements inside. Measuring uses canvas positions, so its
 * result follows the current layout of the children. Reading lets the base class go first and, for
 * older skins, overwrites the units and sizes at the end.
 */
#include "skin/elements/skinelementscrollarea.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"

#include <QQueue>

namespace {
constexpr int FirstInnerUnitVersion = 4;
constexpr int UnitPixels = 0;
constexpr int UnitPercent = 1;
constexpr int UnitRawCss = 4;
constexpr int UnitAuto = 5;

// The farthest right (or bottom) pixel of the content, relative to the area; nested
// scroll areas count with their own box only.
template <typename Extent>
float contentExtent(const SkinElement &area, Extent extent)
{
    // Starting from 0 makes an area without children measure 0, and keeps content lying wholly
    // left of or above the area from giving a negative size.
    float result = 0;
    for (const SkinElementSPtr &child : area.children) {
        QQueue<SkinElementSPtr> queue;
        queue.enqueue(child);
        while (!queue.isEmpty()) {
            const SkinElementSPtr e = queue.dequeue();
            result = std::max(result, extent(*e));
            // 10 is this class's own typeId(). Only the children of nested areas are left out: the
            // measured area itself is not queued, so its own children are still walked.
            if (e->typeId() != 10)
                queue.append(e->children);
        }
    }
    return result;
}
} // namespace

SkinElementScrollarea::SkinElementScrollarea(const SkinSPtr &skin)
    : SkinElementAbstractRectangle(skin)
{
}

SkinElementScrollarea::~SkinElementScrollarea() = default;

float SkinElementScrollarea::calculatedInnerWidth() const
{
    // A raw CSS text is not evaluated here, so the area's own width stands in for it.
    if (innerWidthUnit == UnitRawCss)
        return width();
    // For example, a width of 300 with an innerWidth of 150 gives 450.
    if (innerWidthUnit == UnitPercent)
        return width() * innerWidth / 100;
    // Any unit not handled above, not just pixels, returns the stored number unchanged.
    if (innerWidthUnit != UnitAuto)
        return innerWidth;
    const float origin = canvasX();
    return contentExtent(*this, [origin](const SkinElement &e) {
        // The result is the last pixel covered, counted from 0 at the area's left edge: with the
        // origin at 50, an element at 60 that is 100 wide with borders of 4 gives 60 + 100 + 4 -
        // 50 - 1 = 113.
        return e.canvasX() + e.width() + float(e.horizontalBorderWidth()) - origin - 1;
    });
}

float SkinElementScrollarea::calculatedInnerHeight() const
{
    if (innerHeightUnit == UnitRawCss)
        return height();
    if (innerHeightUnit == UnitPercent)
        return height() * innerHeight / 100;
    if (innerHeightUnit != UnitAuto)
        return innerHeight;
    const float origin = canvasY();
    return contentExtent(*this, [origin](const SkinElement &e) {
        return e.canvasY() + e.height() + float(e.verticalBorderWidth()) - origin - 1;
    });
}

void SkinElementScrollarea::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    // The skin's version decides how the sizes are read, so without a skin nothing is read, not
    // even by the base class, and the element keeps its values.
    const SkinSPtr s = skin();
    if (!s)
        return;
    SkinElementAbstractRectangle::readConfig(node, archive);
    innerWidthUnit = skinUnitKeys.id(node->stringValue("innerwidthunit", QStringLiteral("auto")), UnitAuto);
    innerHeightUnit = skinUnitKeys.id(node->stringValue("innerheightunit", QStringLiteral("auto")), UnitPixels);
    innerWidth = node->innerWidth();
    innerHeight = node->innerHeight();
    innerWidthCss = node->innerWidthCss();
    innerHeightCss = node->innerHeightCss();
    // Must come after the reads above, because it replaces the units and sizes they set. The
    // single switch covers both directions: when it is on, width and height both become "auto".
    if (s->version() < FirstInnerUnitVersion) {
        // Older skins stored whole pixels and one switch for an automatic size.
        innerWidth = float(node->innerWidthLegacy());
        innerHeight = float(node->innerHeightLegacy());
        innerWidthUnit = innerHeightUnit = node->innerSizeAuto() ? UnitAuto : UnitPixels;
    }
    alignment = node->alignment();
    horScrollbar = skinScrollbarVisibilityKeys.id(node->stringValue("horscrollbar", QStringLiteral("auto")));
    vertScrollbar = skinScrollbarVisibilityKeys.id(node->stringValue("vertscrollbar", QStringLiteral("auto")));
    scrollbarForeground = node->scrollbarForeground();
    scrollbarBackground = node->scrollbarBackground();
    scrollbarsCorner = node->scrollbarsCorner();
    scrollbarsWidth = node->scrollbarsWidth();
}

void SkinElementScrollarea::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementAbstractRectangle::writeConfig(node, archive, counter);
    // Set after the base call, so that 10 stands even if the base class wrote a type of its own.
    node->setElementType(10);
    // Units are stored as key texts from the same table readConfig looks them up in, so the two
    // must go on using one table.
    node->setStringValue("innerwidthunit", skinUnitKeys.key(innerWidthUnit));
    node->setStringValue("innerheightunit", skinUnitKeys.key(innerHeightUnit));
    node->setInnerWidth(innerWidth);
    node->setInnerHeight(innerHeight);
    node->setInnerWidthCss(innerWidthCss);
    node->setInnerHeightCss(innerHeightCss);
    node->setAlignment(alignment);
    node->setStringValue("horscrollbar", skinScrollbarVisibilityKeys.key(horScrollbar));
    node->setStringValue("vertscrollbar", skinScrollbarVisibilityKeys.key(vertScrollbar));
    node->setScrollbarForeground(scrollbarForeground);
    node->setScrollbarBackground(scrollbarBackground);
    node->setScrollbarsCorner(scrollbarsCorner);
    node->setScrollbarsWidth(scrollbarsWidth);
}
