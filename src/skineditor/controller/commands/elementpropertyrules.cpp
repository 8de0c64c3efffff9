/*
 * Supplies, for a property identifier, the rule that copies that property from the element
 * carrying an edit to a target element. The small factories at the top each return a callable that
 * first checks that both elements are of the property's kind. makeRules() combines these callables
 * with a merge mode and a warnings flag into one hash, which elementPropertyRule() builds on its
 * first call and then only reads. Rules that must keep several members consistent, or that
 * recompute sizes, have hand-written bodies instead of a plain member copy. Changing an element ID
 * also goes through renameExposedColorElement(), so that the exposed colours follow.
 */
#include "skineditor/controller/commands/elementpropertyrules.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinpropertyids.h"
#include "skineditor/model/skinmodel2.h"

#include <QHash>

namespace {

using Ids = SkinPropertyIds;
using Merge = ElementPropertyRule::Merge;
using Apply = decltype(ElementPropertyRule::apply);

// These numbers are compared directly with the unit members of the elements, so they have to stay
// equal to what the elements store. Percent, raw CSS and auto are used for sizes, rows and columns
// for the repeat unit of a cloner.
constexpr int UnitPercent = 1;
constexpr int UnitRows = 2;
constexpr int UnitColumns = 3;
constexpr int UnitRawCss = 4;
constexpr int UnitAuto = 5;
constexpr int ClonerHorizontal = 0;
constexpr int ClonerVertical = 1;

// The class a pointer to a member belongs to.
template <typename Pointer>
struct MemberClass;
// Matches a data member. The type of a pointer to an inherited member names the class that
// declares it, not the class written in front of it. A rule for such a member is therefore checked
// against the declaring base class and also reaches other kinds derived from it.
template <typename Kind, typename Type>
struct MemberClass<Type Kind::*>
{
    using type = Kind;
};
// Matches a member function with one argument, which is the shape of a setter. The form above
// would fit as well, with a function type in place of the value type, but this one is more
// specialised and is preferred.
template <typename Kind, typename Result, typename Argument>
struct MemberClass<Result (Kind::*)(Argument)>
{
    using type = Kind;
};

// Wraps a body written for one kind into the signature that the rule stores. The body is copied
// into the closure, so what it captures must outlive this call: capture values, never references
// to locals of the factory.
template <typename Kind, typename Body>
Apply forKind(Body body)
{
    return [body](SkinElement &target, const SkinElement &carrier, SkinModel2 &model) {
        // Both casts have to succeed. In a mixed selection an element of another kind is passed
        // over silently, which lets one edit run over all targets without sorting them first. For
        // SkinElement itself the casts succeed for every element.
        auto *own = dynamic_cast<Kind *>(&target);
        const auto *given = dynamic_cast<const Kind *>(&carrier);
        if (own && given)
            body(*own, *given, model);
    };
}

// A value kept in a public member of its kind.
template <auto Member>
Apply field()
{
    using Kind = typename MemberClass<decltype(Member)>::type;
    // The member is a template argument, so the lambda captures nothing. The value is assigned
    // directly and no setter runs, so a property whose setter does further work needs accessor()
    // or a body of its own.
    return forKind<Kind>([](Kind &own, const Kind &given, SkinModel2 &) { own.*Member = given.*Member; });
}

// A value read and written through a getter and a setter.
template <auto Getter, auto Setter>
Apply accessor()
{
    using Kind = typename MemberClass<decltype(Setter)>::type;
    // The kind is taken from the setter, not the getter. What the getter returns on the carrier is
    // passed straight on, so the setter must accept the getter's representation of the value.
    return forKind<Kind>([](Kind &own, const Kind &given, SkinModel2 &) { (own.*Setter)((given.*Getter)()); });
}

// A split flag and the rule that goes with it: setting it spreads the single value over
// the four sides, clearing it takes the first side's value as the single one.
template <typename Kind, typename Value>
Apply splitValues(bool Kind::*flag, Value (*single)(const Kind &), void (*setSingle)(Kind &, const Value &),
                  QList<Value> (*sides)(const Kind &), void (*setSides)(Kind &, const QList<Value> &))
{
    // Only the flag comes from the carrier; the values are the target's own, so targets with
    // different values keep their differences. Setting the flag with a single value of 5 gives 5,
    // 5, 5, 5. Clearing it with sides 3, 5, 7, 9 gives 3. An empty list of sides gives a default
    // value, which is 0 for int.
    return forKind<Kind>([=](Kind &own, const Kind &given, SkinModel2 &) {
        own.*flag = given.*flag;
        if (own.*flag)
            setSides(own, QList<Value>(4, single(own)));
        else
            setSingle(own, sides(own).value(0));
    });
}

// A size unit: the stored value is converted from the other unit with the given whole
// (percent of it, or pixels of it), unless the unit is one that has no number.
float convertedSize(float stored, int newUnit, double whole)
{
    // Only the new unit is known here, and the stored number is taken to be in the opposite one.
    // With a whole of 200, 50 pixels become 25 percent. Calling this for a value that is already
    // in the new unit would convert it a second time.
    if (newUnit == UnitPercent)
        return float(skinPercentOf(stored, whole));
    // The way back: 25 percent of a whole of 200 gives 200 * 25 / 100 = 50 pixels. The result is
    // rounded, so switching to pixels and back to percent need not return exactly the same
    // percentage.
    return float(skinRoundWhole(whole * stored / 100));
}

// Changes the unit of the width or the height and converts the stored number along with it, so
// that the element keeps its size on the canvas apart from rounding.
Apply sizeUnit(bool horizontal)
{
    return forKind<SkinElementResizable>(
        [horizontal](SkinElementResizable &own, const SkinElementResizable &given, SkinModel2 &) {
            const SkinElementSPtr parent = own.parent();
            // Percentages refer to the parent's size along the same axis. An element without a
            // parent has no such size, so 0 stands in for it and a conversion to pixels multiplies
            // by 0.
            const double whole = parent ? (horizontal ? parent->width() : parent->height()) : 0;
            if (horizontal) {
                own.widthUnit = given.widthUnit;
                // Raw CSS has no number to convert, so the stored width stays as it was and is
                // still there when another unit is chosen later. The second argument forces the
                // value, because a converted percentage can be smaller than the setter would
                // otherwise accept.
                if (own.widthUnit != UnitRawCss)
                    own.setWidth(convertedSize(own.storedWidth(), own.widthUnit, whole), true);
            } else {
                own.heightUnit = given.heightUnit;
                if (own.heightUnit != UnitRawCss)
                    own.setHeight(convertedSize(own.storedHeight(), own.heightUnit, whole), true);
            }
        });
}

// Width or height forced to the carried value; with the aspect locked, the other side
// follows the carried ratio.
Apply size(bool horizontal)
{
    // The carried number is taken in the target's own unit: the unit isn't copied here, so 50
    // means 50 percent on one target and 50 pixels on another.
    return forKind<SkinElementResizable>(
        [horizontal](SkinElementResizable &own, const SkinElementResizable &given, SkinModel2 &model) {
            if (horizontal) {
                own.setWidth(given.storedWidth(), true);
                // The ratio is width divided by height, and it is applied to the pixel size read
                // back after the setter ran, not to the carried number. With a ratio of 1.5 a
                // width of 300 pixels gives a height of 200, and in the other branch a height of
                // 200 gives a width of 300. The cast to int drops any fraction.
                if (model.keepAspectRatio)
                    own.setHeightFromPixels(int(own.width() / given.aspectRatio));
            } else {
                own.setHeight(given.storedHeight(), true);
                if (model.keepAspectRatio)
                    own.setWidthFromPixels(int(own.height() * given.aspectRatio));
            }
        });
}

// Tells whether a size in this unit is determined without the stored number, in which case
// converting that number would be meaningless.
bool hasNoNumber(int unit)
{
    return unit == UnitRawCss || unit == UnitAuto;
}

Apply innerSizeUnit(bool horizontal)
{
    return forKind<SkinElementScrollarea>(
        [horizontal](SkinElementScrollarea &own, const SkinElementScrollarea &given, SkinModel2 &) {
            // A reference, because the unit is read below to decide on the conversion and written
            // at the end. Picking the axis once here lets the rest of the body serve both width
            // and height.
            int &unit = horizontal ? own.innerWidthUnit : own.innerHeightUnit;
            float &inner = horizontal ? own.innerWidth : own.innerHeight;
            const int newUnit = horizontal ? given.innerWidthUnit : given.innerHeightUnit;
            // The whole is the scroll area's own stored size, not that of its parent. With a
            // stored width of 200, an inner width of 150 percent becomes 300 pixels. If either the
            // old or the new unit has no number, the inner size is kept unchanged.
            if (!hasNoNumber(unit) && !hasNoNumber(newUnit))
                inner = convertedSize(inner, newUnit, horizontal ? own.storedWidth() : own.storedHeight());
            // Must come after the test above, which needs the old unit; unit refers to the member
            // itself, so assigning it earlier would make the test compare the new unit with
            // itself.
            unit = newUnit;
        });
}

// The contents of one image record; the target keeps its record object.
template <typename Kind>
Apply imageLook(int look)
{
    // Assigns through the pointers, so anything that refers to the target's record sees the new
    // contents and the two elements don't come to share one record. A look past the end of either
    // list is ignored. The index must not be negative, as only the upper bound is tested.
    return forKind<Kind>([look](Kind &own, const Kind &given, SkinModel2 &) {
        if (look < own.images.size() && look < given.images.size())
            *own.images.at(look) = *given.images.at(look);
    });
}

// The file name, the data and the image describe the same look and are replaced together. Copying
// only some of them would leave an element that shows one graphic and names another. The three
// member pointers select which look is meant and must belong to the same one.
Apply svgLook(QString SkinElementSvg::*source, QByteArray SkinElementSvg::*data, QImage SkinElementSvg::*image)
{
    return forKind<SkinElementSvg>([=](SkinElementSvg &own, const SkinElementSvg &given, SkinModel2 &) {
        own.*source = given.*source;
        own.*data = given.*data;
        own.*image = given.*image;
    });
}

// Fills the table once. Which factory a row uses depends on the property: field() for a plain
// member, accessor() where a getter and setter exist, and a lambda where more than one member
// changes.
QHash<int, ElementPropertyRule> makeRules()
{
    QHash<int, ElementPropertyRule> rules;
    // Inserting an existing key replaces its rule, so a property listed twice would silently keep
    // only the later entry. Warnings are off unless a row asks for them, and the callable is moved
    // into the table.
    const auto add = [&rules](int property, Merge merge, Apply apply, bool collectsWarnings = false) {
        rules.insert(property, ElementPropertyRule{merge, collectsWarnings, std::move(apply)});
    };
    // The second argument of each row states whether successive edits of that property may be
    // merged. Flags and choices are mostly marked no, while many values that can be typed or
    // dragged, such as positions and sizes, are marked yes.
    const Merge yes = Merge::Always;
    const Merge no = Merge::Never;
    constexpr bool warnings = true;

    // Every kind
    add(
        Ids::PropId, yes,
        [](SkinElement &own, const SkinElement &given, SkinModel2 &model) {
            // This has to happen before setId(): the old ID is still read from the element here,
            // and once it is overwritten the entries in the exposed colours could no longer be
            // found.
            renameExposedColorElement(model, own.id(), given.id());
            own.setId(given.id());
        },
        warnings);
    add(Ids::PropHighlightColor, no, field<&SkinElement::highlightColor>());
    add(Ids::PropX, yes, forKind<SkinElement>([](SkinElement &own, const SkinElement &given, SkinModel2 &) {
            own.setX(given.editX());
        }));
    add(Ids::PropY, yes, forKind<SkinElement>([](SkinElement &own, const SkinElement &given, SkinModel2 &) {
            own.setY(given.editY());
        }));
    add(Ids::PropXPosCss, yes, accessor<&SkinElement::xPosCss, &SkinElement::setXPosCss>());
    add(Ids::PropYPosCss, yes, accessor<&SkinElement::yPosCss, &SkinElement::setYPosCss>());
    add(Ids::PropUseXPosCss, no, accessor<&SkinElement::useXPosCss, &SkinElement::setUseXPosCss>());
    add(Ids::PropUseYPosCss, no, accessor<&SkinElement::useYPosCss, &SkinElement::setUseYPosCss>());
    // The unit is handed to convertXUnit() and convertYUnit() in the place of a setter, so these
    // two rows don't assign the unit on their own. The width and height units further down use
    // sizeUnit() for their conversion.
    add(Ids::PropXUnit, no, accessor<&SkinElement::xUnit, &SkinElement::convertXUnit>());
    add(Ids::PropYUnit, no, accessor<&SkinElement::yUnit, &SkinElement::convertYUnit>());
    add(Ids::PropAnchor, no, accessor<&SkinElement::anchor, &SkinElement::setAnchor>());
    add(Ids::PropScaleX, yes, field<&SkinElement::scaleX>());
    add(Ids::PropScaleY, yes, field<&SkinElement::scaleY>());
    add(Ids::PropCenter, yes, field<&SkinElement::center>());
    add(Ids::PropAngle, yes, field<&SkinElement::angle>());
    add(Ids::PropVisible, yes, field<&SkinElement::visible>());
    add(Ids::PropAlpha, yes, field<&SkinElement::alpha>());
    // One property covers two members. They are copied as a pair so that handCursor can't disagree
    // with the cursor it was set with.
    add(Ids::PropCursor, no, forKind<SkinElement>([](SkinElement &own, const SkinElement &given, SkinModel2 &) {
            own.cursor = given.cursor;
            own.handCursor = given.handCursor;
        }));
    add(Ids::PropZIndex, yes, field<&SkinElement::zIndex>());
    add(Ids::PropPermeable, no, field<&SkinElement::permeable>());
    add(Ids::PropHotspotProxy, yes, field<&SkinElement::hotspotProxy>());
    add(Ids::PropCssClasses, yes, field<&SkinElement::cssClasses>());
    add(Ids::PropCssStyles, yes, field<&SkinElement::cssStyles>());
    add(Ids::PropCssStylesInner, yes, field<&SkinElement::cssStylesInner>());
    // The key code and its text describe one key, so both have to come from the same carrier.
    add(Ids::PropKey, yes, forKind<SkinElement>([](SkinElement &own, const SkinElement &given, SkinModel2 &) {
            own.keyCode = given.keyCode;
            own.keyText = given.keyText;
        }));
    add(Ids::PropNoTranslation, no, field<&SkinElement::noTranslation>());
    add(Ids::PropTabIndex, yes, field<&SkinElement::tabIndex>());
    add(Ids::PropAriaLabel, no, field<&SkinElement::ariaLabel>());
    add(Ids::PropAriaDescription, no, field<&SkinElement::ariaDescription>());
    add(Ids::PropAriaDetails, no, field<&SkinElement::ariaDetails>());
    add(Ids::PropAriaRole, no, field<&SkinElement::ariaRole>());
    add(Ids::PropAriaHidden, no, field<&SkinElement::ariaHidden>());
    add(Ids::PropNotes, no, field<&SkinElement::notes>());

    // Sized kinds
    add(Ids::PropWidth, yes, size(true));
    add(Ids::PropHeight, yes, size(false));
    add(Ids::PropWidthCss, yes, field<&SkinElementResizable::widthCss>());
    add(Ids::PropHeightCss, yes, field<&SkinElementResizable::heightCss>());
    add(Ids::PropUseWidthCss, no, field<&SkinElementResizable::useWidthCss>());
    add(Ids::PropUseHeightCss, no, field<&SkinElementResizable::useHeightCss>());
    // The CSS flags and texts above are independent of these units: changing a unit leaves
    // useWidthCss and widthCss alone, and changing those doesn't convert any stored size.
    add(Ids::PropWUnit, no, sizeUnit(true));
    add(Ids::PropHUnit, no, sizeUnit(false));
    add(Ids::PropMask, yes, field<&SkinElementResizable::mask>());
    add(Ids::PropImageBorderRadius, yes, field<&SkinElementResizable::imageBorderRadius>());
    // Kind and value type are written out because a lambda can't be used to deduce them from a
    // function pointer parameter. The lambdas must stay free of captures, otherwise they no longer
    // convert to the plain function pointers that splitValues() takes. Their order is: read
    // single, write single, read sides, write sides.
    add(Ids::PropSplitImageBorderRadius, no,
        splitValues<SkinElementResizable, int>(
            &SkinElementResizable::splitImageBorderRadius,
            [](const SkinElementResizable &e) { return e.imageBorderRadius; },
            [](SkinElementResizable &e, const int &v) { e.imageBorderRadius = v; },
            [](const SkinElementResizable &e) { return e.imageBorderRadiusSplitValues; },
            [](SkinElementResizable &e, const QList<int> &v) { e.imageBorderRadiusSplitValues = v; }));
    add(Ids::PropImageBorderRadiusSplitValues, yes, field<&SkinElementResizable::imageBorderRadiusSplitValues>());

    // Containers fill their parent in its safe area.
    add(Ids::PropUseSafeArea, no,
        forKind<SkinElementContainer>([](SkinElementContainer &own, const SkinElementContainer &given, SkinModel2 &) {
            // Switching the safe area off ends here, so the container keeps the full size and the
            // position it was given and doesn't return to earlier ones.
            own.useSafeArea = given.useSafeArea;
            if (!own.useSafeArea)
                return;
            // CSS sizes are switched off and both units set to percent before the setters run, so
            // that the 100 below means the whole parent and not 100 pixels.
            own.useWidthCss = false;
            own.useHeightCss = false;
            own.widthUnit = UnitPercent;
            own.heightUnit = UnitPercent;
            own.setWidth(100);
            own.setHeight(100);
            // The top left corner of the parent's content: the canvas origin for an
            // element of the root.
            const SkinElementSPtr parent = own.parent();
            // The parent's canvas position is that of its outer edge, so the border is added to
            // reach the content. A parent at 40 with a left border of 5 puts the container at 45.
            own.setCanvasX(parent ? parent->canvasX() + float(parent->borderLeftWidth()) : 0);
            own.setCanvasY(parent ? parent->canvasY() + float(parent->borderTopWidth()) : 0);
        }));

    // Framed and rounded kinds
    using Box = SkinElementAbstractRectangle;
    using Rounded = SkinElementRectangle;
    add(Ids::PropBackgroundEnabled, yes, field<&Box::backgroundEnabled>());
    add(Ids::PropBackgroundColor, yes, field<&Box::backgroundColor>());
    add(Ids::PropBorderWidth, yes, accessor<&Box::borderWidth, &Box::setBorderWidth>());
    // Border width and its sides are reached through methods on both ends, unlike the border
    // colour below, whose single value is a public member.
    add(Ids::PropSplitBorderWidth, no,
        splitValues<Box, int>(
            &Box::splitBorderWidth, [](const Box &e) { return e.borderWidth(); },
            [](Box &e, const int &v) { e.setBorderWidth(v); }, [](const Box &e) { return e.borderWidthSplitValues(); },
            [](Box &e, const QList<int> &v) { e.setBorderWidthSplitValues(v); }));
    add(Ids::PropBorderWidthSplitValues, yes,
        accessor<&Box::borderWidthSplitValues, &Box::setBorderWidthSplitValues>());
    add(Ids::PropBorderRadius, yes, field<&Rounded::borderRadius>());
    add(Ids::PropSplitBorderRadius, no,
        splitValues<Rounded, int>(
            &Rounded::splitBorderRadius, [](const Rounded &e) { return e.borderRadius; },
            [](Rounded &e, const int &v) { e.borderRadius = v; },
            [](const Rounded &e) { return e.borderRadiusSplitValues; },
            [](Rounded &e, const QList<int> &v) { e.setBorderRadiusSplitValues(v); }));
    add(Ids::PropBorderRadiusSplitValues, yes, field<&Rounded::borderRadiusSplitValues>());
    add(Ids::PropBorderColor, yes, field<&Box::borderColor>());
    // Works like the numeric splits. If the list of sides is empty when the flag is cleared, the
    // single colour becomes a default QColor, which is an invalid colour and not black.
    add(Ids::PropSplitBorderColor, no,
        splitValues<Box, QColor>(
            &Box::splitBorderColor, [](const Box &e) { return e.borderColor; },
            [](Box &e, const QColor &v) { e.borderColor = v; }, [](const Box &e) { return e.borderColorSplitValues(); },
            [](Box &e, const QList<QColor> &v) { e.setBorderColorSplitValues(v); }));
    add(Ids::PropBorderColorSplitValues, yes,
        accessor<&Box::borderColorSplitValues, &Box::setBorderColorSplitValues>());

    // Text
    using Text = SkinElementText;
    add(Ids::PropText, yes, accessor<&Text::text, &Text::setText>());
    add(Ids::PropTextColor, yes, field<&Text::textColor>());
    add(Ids::PropDefaultFont, no, field<&Text::defaultFont>());
    add(Ids::PropFontSize, yes, field<&Text::fontSize>());
    add(Ids::PropFontWeight, no, field<&Text::fontWeight>());
    add(Ids::PropTextAlign, no, field<&Text::textAlign>());
    add(Ids::PropTextAlignVert, no, field<&Text::textAlignVert>());
    add(Ids::PropWordWrap, no, field<&Text::wordWrap>());
    add(Ids::PropAutoSize, no, field<&Text::autoSize>());
    add(Ids::PropScrollbar, no, field<&Text::scrollBar>());
    add(Ids::PropElide, no, field<&Text::elide>());
    add(Ids::PropPadding, yes, field<&Text::padding>());
    // The single padding and the four side values are stored separately. Each branch of the split
    // writes only one of them, so the other stays in the element unchanged.
    add(Ids::PropSplitPadding, no,
        splitValues<Text, int>(
            &Text::splitPadding, [](const Text &e) { return e.padding; }, [](Text &e, const int &v) { e.padding = v; },
            [](const Text &e) { return e.paddingSplitValues; },
            [](Text &e, const QList<int> &v) { e.setPaddingSplitValues(v); }));
    add(Ids::PropPaddingSplitValues, yes, field<&Text::paddingSplitValues>());

    // Image and button
    using Image = SkinElementImage;
    // Declared for the image kind although the index comes from the button's enumeration. The
    // normal look thus works for an image too, as long as its list has an entry at that index.
    add(Ids::PropImageNormal, no, imageLook<Image>(SkinElementButton::NormalLook));
    add(Ids::PropImageFirstFrame, yes, field<&Image::firstFrame>());
    add(Ids::PropImageFormat, yes, field<&Image::imageFormat>());
    add(Ids::PropImageQuality, yes, field<&Image::quality>());
    add(Ids::PropImageAltText, yes, field<&Image::altText>());
    add(Ids::PropLazyLoading, no, field<&Image::lazyLoading>());
    // These two looks require a button on both sides. An element of another kind fails the cast
    // and keeps its images.
    add(Ids::PropImageOver, no, imageLook<SkinElementButton>(SkinElementButton::OverLook));
    add(Ids::PropImageActive, no, imageLook<SkinElementButton>(SkinElementButton::PressedLook));

    // SVG
    using Svg = SkinElementSvg;
    // Each SVG look has its own three members, so replacing one look leaves the other two as they
    // are. The source, data and image passed in one row must all carry the same prefix.
    add(Ids::PropSvgNormal, no, svgLook(&Svg::normalSourceFile, &Svg::normalData, &Svg::normalImage));
    add(Ids::PropSvgOver, no, svgLook(&Svg::overSourceFile, &Svg::overData, &Svg::overImage));
    add(Ids::PropSvgActive, no, svgLook(&Svg::activeSourceFile, &Svg::activeData, &Svg::activeImage));
    add(Ids::PropSvgFirstFrame, yes, field<&Svg::firstFrame>());
    add(Ids::PropSvgAltText, yes, field<&Svg::altText>());

    // External image
    using External = SkinElementExternal;
    add(Ids::PropExternalUrl, yes, accessor<&External::url, &External::setUrl>());
    add(Ids::PropExternalScaling, yes, field<&External::externalScaling>());
    add(Ids::PropExternalEnlarge, yes, field<&External::externalEnlarge>());
    add(Ids::PropExternalClip, yes, field<&External::externalClip>());
    add(Ids::PropExternalScrollbars, yes, field<&External::externalScrollbars>());
    add(Ids::PropExternalAlignment, yes, field<&External::externalAlignment>());
    add(Ids::PropExternalAltText, yes, field<&External::altText>());
    add(Ids::PropExternalUnloadOnHide, yes, field<&External::unloadOnHide>());

    // Hotspot template and node marker
    add(Ids::PropDistort, yes, field<&SkinElementHotspot::distort>());
    add(Ids::PropDistortDistance, yes, field<&SkinElementHotspot::distortDistance>());
    using Marker = SkinElementMarker;
    add(Ids::PropMarkerNodeId, yes, accessor<&Marker::nodeId, &Marker::setNodeId>());
    // The two clone IDs refer to other elements, so changing them can make a warning appear or
    // disappear. The node ID above doesn't ask for the warnings to be collected again.
    add(Ids::PropMarkerNormalCloneId, yes, accessor<&Marker::normalCloneId, &Marker::setNormalCloneId>(), warnings);
    add(Ids::PropMarkerActiveCloneId, yes, accessor<&Marker::activeCloneId, &Marker::setActiveCloneId>(), warnings);

    // Scroll area
    using Scroll = SkinElementScrollarea;
    // The inner sizes are copied as bare numbers without looking at the unit. Conversion takes
    // place only in the two unit rows below, so the number is read in whatever unit the target
    // has.
    add(Ids::PropInnerWidth, yes, field<&Scroll::innerWidth>());
    add(Ids::PropInnerHeight, yes, field<&Scroll::innerHeight>());
    add(Ids::PropInnerWidthCss, no, field<&Scroll::innerWidthCss>());
    add(Ids::PropInnerHeightCss, no, field<&Scroll::innerHeightCss>());
    add(Ids::PropInnerWidthUnit, no, innerSizeUnit(true));
    add(Ids::PropInnerHeightUnit, no, innerSizeUnit(false));
    add(Ids::PropScrollAlignment, yes, field<&Scroll::alignment>());
    add(Ids::PropHorScrollbar, yes, field<&Scroll::horScrollbar>());
    add(Ids::PropVertScrollbar, yes, field<&Scroll::vertScrollbar>());
    add(Ids::PropScrollbarForeground, no, field<&Scroll::scrollbarForeground>());
    add(Ids::PropScrollbarBackground, no, field<&Scroll::scrollbarBackground>());
    add(Ids::PropScrollbarsCorner, no, field<&Scroll::scrollbarsCorner>());
    add(Ids::PropScrollbarsWidth, yes, field<&Scroll::scrollbarsWidth>());

    // Cloner
    using Cloner = SkinElementCloner;
    add(Ids::PropClonerDirection, no, forKind<Cloner>([](Cloner &own, const Cloner &given, SkinModel2 &) {
            // Repeating by rows only makes sense along a row, by columns along a column.
            own.clonerDirection = given.clonerDirection;
            // Fits the repeat unit to the new direction. Columns with a horizontal direction
            // become rows, and rows with a vertical direction become columns. At most one of the
            // two tests applies, since each needs a different direction. Other repeat units are
            // kept.
            if (own.clonerDirection == ClonerHorizontal && own.clonerRepeatUnit == UnitColumns)
                own.clonerRepeatUnit = UnitRows;
            if (own.clonerRepeatUnit == UnitRows && own.clonerDirection == ClonerVertical)
                own.clonerRepeatUnit = UnitColumns;
        }));
    add(Ids::PropClonerInvert, no, field<&Cloner::clonerInvert>());
    add(Ids::PropClonerInvertOrder, no, field<&Cloner::clonerInvertOrder>());
    add(Ids::PropClonerAutoSize, no, field<&Cloner::clonerAutoSize>());
    add(Ids::PropClonerCenter, no, field<&Cloner::clonerCenter>());
    add(Ids::PropClonerTransition, no, field<&Cloner::clonerTransition>());
    add(Ids::PropClonerTransitionTime, yes, field<&Cloner::clonerTransitionTime>());
    add(Ids::PropClonerRepeat, yes, field<&Cloner::clonerRepeat>());
    add(Ids::PropClonerRepeatUnit, no, field<&Cloner::clonerRepeatUnit>());
    add(Ids::PropClonerSource, no, field<&Cloner::clonerSource>());
    // The filter tags and the titles go through getters and setters, while the neighbouring cloner
    // values are plain members.
    add(Ids::PropClonerFilterTags, no, accessor<&Cloner::clonerFilterTags, &Cloner::setClonerFilterTags>());
    add(Ids::PropClonerFilterHsSkinId, yes, field<&Cloner::clonerFilterHsSkinId>());
    add(Ids::PropClonerTitles, no, accessor<&Cloner::clonerTitles, &Cloner::setClonerTitles>());
    add(Ids::PropClonerExpose, no, field<&Cloner::clonerExpose>());
    add(Ids::PropClonerExposeDescription, yes, field<&Cloner::clonerExposeDescription>());
    add(Ids::PropClonerInheritTags, no, field<&Cloner::clonerInheritTags>());
    add(Ids::PropClonerSkipEmpty, no, field<&Cloner::clonerSkipEmpty>());
    add(Ids::PropClonerScrollToView, no, field<&Cloner::clonerScrollToView>());

    // Timer
    add(Ids::PropTimeout, yes, field<&SkinElementTimer::timeout>());
    add(Ids::PropTimerType, yes, field<&SkinElementTimer::timerType>());
    add(Ids::PropTimerRepeat, yes, field<&SkinElementTimer::timerRepeat>());

    // Video
    using Video = SkinElementVideo;
    add(Ids::PropVideoType, no, forKind<Video>([](Video &own, const Video &given, SkinModel2 &) {
            // A source of one type means nothing to another.
            own.videoType = given.videoType;
            // Only the type comes from the carrier. The address, the ID and the poster end up
            // empty whatever the carrier holds, and also when the type is the same as before. A
            // rule that sets a source therefore has to run after this one.
            own.setFileOrUrl(QString());
            own.videoId.clear();
            own.setPosterFile(QString());
        }));
    add(Ids::PropVideoFileOrUrl, yes, accessor<&Video::fileOrUrl, &Video::setFileOrUrl>(), warnings);
    // An ID is copied together with the address it belongs to. Merging is limited to carriers with
    // the same source, so that an edit made for one video isn't folded into an edit made for
    // another.
    add(Ids::PropVideoId, Merge::SameVideoSource, forKind<Video>([](Video &own, const Video &given, SkinModel2 &) {
            own.videoId = given.videoId;
            own.setFileOrUrl(given.fileOrUrl());
        }));
    // The poster names a file, so the warnings are collected again, as for the video file itself.
    // The playback flags below refer to nothing outside the element and don't need that.
    add(Ids::PropVideoPosterFile, yes, accessor<&Video::posterFile, &Video::setPosterFile>(), warnings);
    add(Ids::PropVideoAutoplay, no, field<&Video::autoplay>());
    add(Ids::PropVideoControls, no, field<&Video::videoControls>());
    add(Ids::PropVideoLoop, no, field<&Video::loop>());
    add(Ids::PropVideoMuted, no, field<&Video::muted>());
    add(Ids::PropVideoUnloadOnHide, no, field<&Video::unloadOnHide>());

    // Seek bar
    using Seekbar = SkinElementSeekbar;
    add(Ids::PropDownloadProgressColor, no, field<&Seekbar::downloadProgressColor>());
    add(Ids::PropPlaybackProgressColor, no, field<&Seekbar::playbackProgressColor>());
    add(Ids::PropPlayheadEnabled, no, field<&Seekbar::playheadEnabled>());
    add(Ids::PropPlayheadColor, no, field<&Seekbar::playheadColor>());
    add(Ids::PropPlayheadSize, yes, field<&Seekbar::playheadSize>());
    add(Ids::PropMediaElement, no, field<&Seekbar::mediaElement>());

    // PDF
    using Pdf = SkinElementPdf;
    // The only PDF row that affects the warnings, because it names a file. It is never merged, so
    // each choice of a file stays a separate edit.
    add(Ids::PropPdfFile, no, field<&Pdf::pdfFile>(), warnings);
    add(Ids::PropPdfToolbar, no, field<&Pdf::pdfToolbar>());
    add(Ids::PropPdfSidebar, no, field<&Pdf::pdfSidebar>());
    add(Ids::PropPdfTextSearch, no, field<&Pdf::pdfTextSearch>());
    add(Ids::PropPdfAllowFullscreen, no, field<&Pdf::pdfAllowFullscreen>());
    add(Ids::PropPdfAllowPrinting, no, field<&Pdf::pdfAllowPrinting>());
    add(Ids::PropPdfAllowDownload, no, field<&Pdf::pdfAllowDownload>());
    add(Ids::PropPdfTools, no, field<&Pdf::pdfTools>());
    add(Ids::PropPdfEnableLinks, no, field<&Pdf::pdfEnableLinks>());
    add(Ids::PropPdfStartPage, yes, field<&Pdf::pdfStartPage>());
    add(Ids::PropPdfUnloadOnHide, no, field<&Pdf::unloadOnHide>());

    // Lottie animation
    using Lottie = SkinElementLottie;
    // The data and outsideFontsRemoved belong to the file they were loaded from. All three are
    // copied in one step so that undoing a change of file can't leave the flag of one animation
    // beside the data of another.
    add(Ids::PropLottieSource, no, forKind<Lottie>([](Lottie &own, const Lottie &given, SkinModel2 &) {
            own.lottieSourceFile = given.lottieSourceFile;
            own.lottieData = given.lottieData;
            own.outsideFontsRemoved = given.outsideFontsRemoved;
        }),
        warnings);
    add(Ids::PropLottieAutoplay, no, field<&Lottie::lottieAutoPlay>());
    add(Ids::PropLottieLoop, yes, field<&Lottie::lottieLoop>());
    add(Ids::PropLottieHoverAction, no, field<&Lottie::lottieHoverAction>());
    add(Ids::PropLottieBackground, no, field<&Lottie::lottieBackground>());
    add(Ids::PropLottieBackwards, no, field<&Lottie::lottieBackwards>());
    add(Ids::PropLottieSpeed, yes, field<&Lottie::lottieSpeed>());
    add(Ids::PropLottieScaling, no, field<&Lottie::lottieScaling>());
    add(Ids::PropLottieAlignment, no, field<&Lottie::lottieAlignment>());

    // Code element
    using Code = SkinElementCode;
    // The code text, the file and the switch between them are separate properties. Turning
    // codeFromFile on or off keeps both the text and the file name, so switching back loses
    // nothing.
    add(Ids::PropCode, yes, field<&Code::code>());
    add(Ids::PropCodeFile, no, field<&Code::codeFile>());
    add(Ids::PropCodeFromFile, no, field<&Code::codeFromFile>());
    // Values, types and defaults are replaced as a set. Copying only the values could leave them
    // beside types or defaults that came from a different set of properties.
    add(Ids::PropCodeProperties, no, forKind<Code>([](Code &own, const Code &given, SkinModel2 &) {
            own.codeProps = given.codeProps;
            own.codePropsTypes = given.codePropsTypes;
            own.codePropsDefaults = given.codePropsDefaults;
        }));
    return rules;
}

} // namespace

const ElementPropertyRule *elementPropertyRule(int property)
{
    // Built on the first call; the language guarantees that this happens once even if several
    // threads arrive together. The table is const, so its entries don't move and a returned
    // pointer stays valid until the program's statics are destroyed.
    static const QHash<int, ElementPropertyRule> rules = makeRules();
    const auto found = rules.constFind(property);
    // An unknown identifier gives null instead of an empty rule, so the caller has to test the
    // pointer before using merge or apply.
    return found == rules.cend() ? nullptr : &found.value();
}

void renameExposedColorElement(SkinModel2 &model, const QString &oldId, const QString &newId)
{
    // std::as_const keeps the range loop from detaching the implicitly shared lists, which are
    // only read at these two levels. The ID lists inside are changed in place, so the innermost
    // loop takes its entries by reference.
    for (const auto &color : std::as_const(model.externalizedColors)) {
        for (const auto &sub : std::as_const(color->subColors)) {
            // Every occurrence is replaced: renaming a to c turns a, b, a into c, b, c. Calling
            // this again with the two IDs swapped restores the lists, provided that newId wasn't
            // in them before. IDs have to match exactly, including upper and lower case.
            for (QString &id : sub->skinElements) {
                if (id == oldId)
                    id = newId;
            }
        }
    }
}
