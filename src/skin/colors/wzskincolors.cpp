/*
 * Collects the colours used by a skin's elements, grouped by value, and keeps the list of exposed
 * colours in step with them. The constructors choose the elements in scope and run
 * collectColors(), which sends each one through collectElementColors() and, for SVG pictures,
 * through SvgColorWalk; what they find ends up in addColor(). setExternalizedColors() comes after
 * that, since it marks colours already collected. externalizeColor() and unexternalizeColor() then
 * edit the caller's exposure list and the marks on the colours together, for the elements named by
 * scopeIds.
 */
#include "skin/colors/wzskincolors.h"

#include "base/wzxmllimits.h"
#include "skin/colors/svgcolorwalk.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinsvg.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"

#include <QDomDocument>

#include <algorithm>

namespace {

// A logic colour is written as four numbers, red/green/blue/alpha.
constexpr int logicColorParts = 4;
constexpr int maxColorComponent = 255;
// Stands for the whole skin, both in scopeIds and in the element list of an exposure.
const QString allElementsId = QStringLiteral("*");

// The first element with exactly this id below the element, depth first.
SkinElementSPtr findElementBelow(const SkinElementSPtr &element, const QString &id)
{
    // The starting element itself is not compared. Where an id occurs more than once, the first
    // match in depth decides, which need not be the first in elementsBreadthFirst().
    for (const SkinElementSPtr &child : element->children) {
        if (child->id() == id)
            return child;
        if (SkinElementSPtr found = findElementBelow(child, id))
            return found;
    }
    return {};
}

// dynamic_cast also succeeds for derived classes, so text, external and seekbar elements have to
// be ruled out by name; they have colour kinds of their own.
bool isPlainRectangle(const SkinElement *element)
{
    return dynamic_cast<const SkinElementRectangle *>(element) && !dynamic_cast<const SkinElementText *>(element)
           && !dynamic_cast<const SkinElementExternal *>(element) && !dynamic_cast<const SkinElementSeekbar *>(element);
}

} // namespace

// The checks work on ranges of SkinColorKind and so depend on the kinds of one element class being
// numbered without a gap. A new kind put inside a range is taken to belong to that class.
bool kindAppliesToElement(const SkinElement *element, int kind)
{
    // Must come before the null check: the colour as a whole applies even without an element.
    if (kind == ColorMaster)
        return true;
    if (!element)
        return false;
    if (kind >= RectangleBackground && kind <= RectangleBorderLogic)
        return isPlainRectangle(element);
    if (kind >= TextBackground && kind <= TextTextLogic)
        return dynamic_cast<const SkinElementText *>(element);
    if (kind >= ScrollareaBackground && kind <= ScrollareaBorderLogic)
        return dynamic_cast<const SkinElementScrollarea *>(element);
    if (kind >= ExternalBackground && kind <= ExternalBorderLogic)
        return dynamic_cast<const SkinElementExternal *>(element);
    if (kind >= SeekbarBackground && kind <= SeekbarPlayhead)
        return dynamic_cast<const SkinElementSeekbar *>(element);
    if (kind >= SvgFill && kind <= SvgLightingColor)
        return dynamic_cast<const SkinElementSvg *>(element);
    // Reached by the map kinds, 22 to 24, and by numbers outside the enumeration.
    return false;
}

QList<SkinElementSPtr> WzSkinColors::elementsBreadthFirst(const Skin &skin)
{
    // The root itself is left out. A root with children A and B, where A contains C, gives A, B,
    // C.
    QList<SkinElementSPtr> elements;
    if (!skin.root())
        return elements;
    QList<SkinElementSPtr> level = skin.root()->children;
    while (!level.isEmpty()) {
        elements += level;
        QList<SkinElementSPtr> next;
        for (const SkinElementSPtr &element : std::as_const(level))
            next += element->children;
        level = next;
    }
    return elements;
}

WzSkinColors::WzSkinColors(std::unique_ptr<SkinColorsWriter> writer, const QSharedPointer<Skin> &skin)
    : skin(skin)
    , m_writer(std::move(writer))
{
    // This is the parameter, which hides the member of the same name. The member is a weak
    // reference and would have to be locked before use.
    if (skin)
        scopeElements = elementsBreadthFirst(*skin);
    collectColors();
}

WzSkinColors::WzSkinColors(std::unique_ptr<SkinColorsWriter> writer, const QSharedPointer<Skin> &skin,
                           const QList<SkinElementSPtr> &elements)
    : skin(skin)
    , scopeElements(elements)
    , m_writer(std::move(writer))
{
    // Colours are collected just from the given elements, but the whole skin is still needed to
    // turn "all elements" into a list of ids.
    if (skin)
        allElements = elementsBreadthFirst(*skin);
    collectColors();
}

WzSkinColors::~WzSkinColors() = default;

// Takes ownership of the colour, which must not be null. It is deleted on return if it is invalid
// or if its kind is already present in the group, so a caller must not use the pointer afterwards.
void WzSkinColors::addColor(WzSkinColor *color)
{
    std::unique_ptr<WzSkinColor> owned(color);
    // A text without a colour of its own (the page's colour) has nothing to recolour.
    if (!color->originalColor.isValid())
        return;
    // The key contains the alpha, so the same red with two different opacities forms two groups.
    const QString key = skinColorKey(color->originalColor);
    for (auto it = colorsByName.constFind(key); it != colorsByName.cend() && it.key() == key; ++it) {
        if ((*it)->kind == color->kind && sameSkinColor((*it)->originalColor, color->originalColor))
            return;
    }
    // QMultiMap puts a new value in front of those already stored under its key.
    colorsByName.insert(key, color);
    // The map holds bare pointers; this list keeps the objects alive, so an entry must not leave
    // it while the map still refers to it.
    m_ownedColors.push_back(std::move(owned));
}

QColor WzSkinColors::colorFromLogicValue(const SkinElementLogicExpression &expression)
{
    return colorFromLogicValue(expression.newValue);
}

// "255/128/0/300" gives 255, 128, 0 and alpha 255. A wrong number of parts or a part that is no
// integer makes the whole colour invalid, and collectLogicColors() then skips it.
QColor WzSkinColors::colorFromLogicValue(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() != logicColorParts)
        return {};
    std::array<int, logicColorParts> components{};
    for (int i = 0; i < logicColorParts; ++i) {
        bool ok = false;
        const int number = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
        // Limited because QColor turns invalid when a component lies outside 0 to 255.
        components[i] = std::clamp(number, 0, maxColorComponent);
    }
    return QColor(components[0], components[1], components[2], components[3]);
}

void WzSkinColors::collectColors()
{
    for (const SkinElementSPtr &element : std::as_const(scopeElements))
        collectElementColors(element);
    // A copy of the keys, since the loop inserts into the map. It has to run after the elements:
    // each group needs its ColorMaster entry, and being inserted last it stands at the front of
    // the group.
    const QStringList keys = colorsByName.uniqueKeys();
    for (const QString &key : keys)
        addColor(new WzSkinColor(ColorMaster, QColor::fromString(key)));
}

void WzSkinColors::collectElementColors(const SkinElementSPtr &element)
{
    const auto add = [this](int kind, const QColor &color) { addColor(new WzSkinColor(kind, color)); };
    // The first matching class decides: a text element is also a rectangle.
    if (const auto *text = dynamic_cast<const SkinElementText *>(element.data())) {
        add(TextBackground, text->backgroundColor);
        add(TextBorder, text->borderColor);
        add(TextText, text->textColor);
        for (const SkinElementLogicBlockSPtr &block : element->logicBlocks) {
            // ColorMaster serves as the mark for "no colour property" here; blocks for other
            // properties are passed over.
            const int kind = block->logicProperty == SkinLogicBackgroundColor ? TextBackgroundLogic
                             : block->logicProperty == SkinLogicBorderColor   ? TextBorderLogic
                             : block->logicProperty == SkinLogicTextColor     ? TextTextLogic
                                                                              : ColorMaster;
            // This call goes through the element's blocks again, so two blocks of the same
            // property are read twice; addColor() drops the repeats.
            if (kind != ColorMaster)
                collectLogicColors(element, block->logicProperty, kind);
        }
    } else if (const auto *area = dynamic_cast<const SkinElementScrollarea *>(element.data())) {
        add(ScrollareaBackground, area->backgroundColor);
        add(ScrollareaBorder, area->borderColor);
        add(ScrollareaScrollbarsBackground, area->scrollbarBackground);
        add(ScrollareaScrollbarsForeground, area->scrollbarForeground);
        add(ScrollareaScrollbarsCorner, area->scrollbarsCorner);
        collectLogicColors(element, SkinLogicBackgroundColor, ScrollareaBackgroundLogic);
        collectLogicColors(element, SkinLogicBorderColor, ScrollareaBorderLogic);
    } else if (const auto *external = dynamic_cast<const SkinElementExternal *>(element.data())) {
        add(ExternalBackground, external->backgroundColor);
        add(ExternalBorder, external->borderColor);
        collectLogicColors(element, SkinLogicBackgroundColor, ExternalBackgroundLogic);
        collectLogicColors(element, SkinLogicBorderColor, ExternalBorderLogic);
    } else if (const auto *seekbar = dynamic_cast<const SkinElementSeekbar *>(element.data())) {
        // Seekbars have no logic kinds, so their logic blocks are not looked at. This branch has
        // to stand before the rectangle one, which would also match.
        add(SeekbarBackground, seekbar->backgroundColor);
        add(SeekbarBorder, seekbar->borderColor);
        add(SeekbarPlayback, seekbar->playbackProgressColor);
        add(SeekbarDownload, seekbar->downloadProgressColor);
        add(SeekbarPlayhead, seekbar->playheadColor);
    } else if (const auto *rectangle = dynamic_cast<const SkinElementRectangle *>(element.data())) {
        add(RectangleBackground, rectangle->backgroundColor);
        add(RectangleBorder, rectangle->borderColor);
        collectLogicColors(element, SkinLogicBackgroundColor, RectangleBackgroundLogic);
        collectLogicColors(element, SkinLogicBorderColor, RectangleBorderLogic);
    } else if (const auto *svg = dynamic_cast<const SkinElementSvg *>(element.data())) {
        // Up to three pictures of one element; identical data is skipped in collectSvgData().
        collectSvgData(element, svg->normalData);
        if (!svg->overData.isEmpty())
            collectSvgData(element, svg->overData);
        if (!svg->activeData.isEmpty())
            collectSvgData(element, svg->activeData);
    }
}

void WzSkinColors::collectLogicColors(const SkinElementSPtr &element, int logicProperty, int kind)
{
    for (const SkinElementLogicBlockSPtr &block : element->logicBlocks) {
        if (block->logicProperty != logicProperty)
            continue;
        for (const SkinElementLogicExpressionSPtr &expression : block->expressions) {
            // The colour is the value an expression sets, not its condition; an expression whose
            // value is no colour adds nothing.
            const QColor color = colorFromLogicValue(*expression);
            if (color.isValid())
                addColor(new WzSkinColor(kind, color));
        }
    }
}

// The document may be walked just when this returns true.
bool WzSkinColors::parseSvgTree(const QByteArray &data, QDomDocument &document)
{
    // The walk goes down the tree by calling itself: a document nested deeper than a skin's SVG
    // may be drawn is not walked.
    // Cap: the document of a skin's picture, whose reader took it within the picture's bounds; this
    // walk only keeps it from nesting deeper than its drawing may.
    constexpr WzXmlLimits svgLimits{MaxSvgDepth, MaxSkinPictureBytes, "", 0, false, MaxSkinPictureBytes};
    return parseBoundedXml(data, svgLimits, &document, nullptr, nullptr, nullptr);
}

void WzSkinColors::collectSvgData(const SkinElementSPtr &element, const QByteArray &data)
{
    // The colours a document holds are the same whichever element shows it.
    if (m_collectedSvgs.contains(data))
        return;
    // Noted before parsing, so that data which cannot be parsed is not tried again for the next
    // element.
    m_collectedSvgs.insert(data);
    QDomDocument document;
    if (parseSvgTree(data, document))
        processSvgDocument(document, element, SvgMode::Collect);
}

// Returns false when collecting, because the walk reports a change just for what it rewrites. The
// applied colours are looked up for a rewrite alone.
bool WzSkinColors::processSvgDocument(QDomDocument &document, const SkinElementSPtr &element, SvgMode mode)
{
    return SvgColorWalk(*this, element, mode, mode == SvgMode::Rewrite ? appliedColors() : QList<const WzSkinColor *>())
        .run(document);
}

SkinElementSPtr WzSkinColors::firstElementWithId(const QString &id) const
{
    // The strong reference keeps the skin alive during the search; once the skin is gone the
    // result is null.
    const QSharedPointer<Skin> strongSkin = skin.toStrongRef();
    return strongSkin && strongSkin->root() ? findElementBelow(strongSkin->root(), id) : SkinElementSPtr();
}

// Exposures -----------------------------------------------------------------------------

void WzSkinColors::setExternalizedColors(SkinExposedColorList *colors)
{
    // The list stays the caller's and is edited in place, so it must outlive its use here. Null
    // switches exposing off: the methods that edit exposures then return without doing anything to
    // them.
    externalizedColors = colors;
    if (!colors)
        return;
    // The list holds shared pointers, so a plain copy would share its entries and change along
    // with later edits; restoring needs separate objects.
    m_exposuresAtStart = copyOfExposedColors(*colors);
    m_exposuresTaken = true;
    for (const auto &exposure : std::as_const(*colors)) {
        exposedTitles.append(exposure->title);
        for (const auto &sub : std::as_const(exposure->subColors)) {
            // With elements a and b in scope, the list [a] gives covered and partly, [a, b] just
            // covered, and [x] just partly.
            bool covered = false;
            bool partly = false;
            for (const QString &id : std::as_const(sub->skinElements)) {
                if (id == allElementsId) {
                    covered = true;
                    partly = false;
                    continue;
                }
                for (const SkinElementSPtr &element : std::as_const(scopeElements)) {
                    if (sub->skinElements.contains(element->id()))
                        covered = true;
                    else
                        partly = true;
                }
            }
            // An exposure without elements marks no colour.
            if (sub->skinElements.isEmpty())
                continue;
            for (WzSkinColor *color : std::as_const(colorsByName)) {
                // A colour already exposed within the scope keeps its first exposure; one exposed
                // just elsewhere may still be taken over by a later entry.
                if ((color->exposed && color->exposedHere) || color->kind != sub->category
                    || !sameSkinColor(color->originalColor, sub->color))
                    continue;
                color->exposed = true;
                color->exposedTitle = exposure->title;
                color->exposedWithAlpha = exposure->withAlpha;
                color->exposedElementIds = sub->skinElements;
                color->exposedPartly = partly;
                color->exposedHere = covered;
            }
        }
    }
}

void WzSkinColors::restoreExternalizedColors()
{
    // Copied once more instead of handed over, so that the state at the start survives later edits
    // and can be restored again. The marks on the colours are not touched.
    if (externalizedColors && m_exposuresTaken)
        *externalizedColors = copyOfExposedColors(m_exposuresAtStart);
}

// Works as a switch: a colour already exposed in this scope loses its exposure instead. The title
// must then be that of its exposure, because unexternalizeColor() searches by title.
void WzSkinColors::externalizeColor(WzSkinColor *color, const QString &title, bool withAlpha)
{
    if (!externalizedColors)
        return;
    if (color->exposed && color->exposedHere) {
        unexternalizeColor(color, title);
        return;
    }
    color->exposed = true;
    color->exposedTitle = title;
    color->exposedHere = true;
    // Just the elements in scope that can carry this kind; a text colour, for example, is not
    // filed for a rectangle.
    const QStringList idsOfKind = elementIdsForKind(color->kind);
    // Exposures are filed under the colour as the skin holds it now; applying the dialog
    // moves them to the new colour together with the elements.
    const auto exposure = std::find_if(externalizedColors->cbegin(), externalizedColors->cend(),
                                       [&title](const auto &candidate) { return candidate->title == title; });
    // The title is already in use, so the colour joins that exposure. withAlpha has no effect
    // then: the setting of the existing exposure stays.
    if (exposure != externalizedColors->cend()) {
        const auto &subColors = (*exposure)->subColors;
        const auto sub = std::find_if(subColors.cbegin(), subColors.cend(), [color](const auto &candidate) {
            return sameSkinColor(candidate->color, color->originalColor) && candidate->category == color->kind;
        });
        // With the whole skin in scope the new list replaces the old one, since it already names
        // the elements of this kind.
        if (sub != subColors.cend() && scopeIds.contains(allElementsId)) {
            (*sub)->skinElements = idsOfKind;
            color->exposedPartly = false;
        } else if (sub != subColors.cend()) {
            // Elements exposed earlier outside the scope must stay: [a, b] joined with [b, c]
            // becomes [a, b, c].
            QStringList ids = (*sub)->skinElements + idsOfKind;
            ids.removeDuplicates();
            (*sub)->skinElements = ids;
            color->exposedElementIds = ids;
            color->exposedPartly = true;
        } else {
            // The exposure exists but does not hold this colour with this kind yet.
            auto added = QSharedPointer<SkinExternalizedSubColor>::create();
            added->color = color->originalColor;
            added->category = color->kind;
            added->skinElements = idsOfKind;
            (*exposure)->subColors.append(added);
            color->exposedElementIds = scopeIds;
        }
        return;
    }
    // A new title: the exposure starts with this one colour and kind.
    exposedTitles.append(title);
    auto created = QSharedPointer<SkinExternalizedColor>::create();
    created->title = title;
    created->withAlpha = withAlpha;
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->color = color->originalColor;
    sub->category = color->kind;
    sub->skinElements = idsOfKind;
    created->subColors.append(sub);
    externalizedColors->append(created);
    color->exposedElementIds = scopeIds;
}

// Takes the scope's elements out of the exposure, and removes entries and exposures that this
// leaves empty. The colour counts as unexposed once its entry is gone; until then it is exposed,
// but not here.
void WzSkinColors::unexternalizeColor(WzSkinColor *color, const QString &title)
{
    if (!externalizedColors)
        return;
    const bool wholeSkin = scopeIds.contains(allElementsId);
    for (auto exposure = externalizedColors->begin(); exposure != externalizedColors->end();) {
        if ((*exposure)->title != title) {
            ++exposure;
            continue;
        }
        auto &subColors = (*exposure)->subColors;
        for (auto sub = subColors.begin(); sub != subColors.end();) {
            // An exposure may hold several colours and kinds; just the entry matching both is
            // changed.
            if (!sameSkinColor((*sub)->color, color->originalColor) || (*sub)->category != color->kind) {
                ++sub;
                continue;
            }
            QStringList &ids = (*sub)->skinElements;
            if (wholeSkin) {
                // erase() returns the next entry, which is why the iterator is not advanced here.
                sub = subColors.erase(sub);
                clearExternalization(color);
                continue;
            }
            // "*" cannot express "all but these", so it is written out as the ids of the other
            // elements that carry this kind: with texts a, b and c and b in scope, it becomes a
            // and c.
            if (ids.contains(allElementsId)) {
                ids.clear();
                for (const SkinElementSPtr &element : std::as_const(allElements)) {
                    if (!scopeIds.contains(element->id()) && kindAppliesToElement(element.data(), color->kind))
                        ids.append(element->id());
                }
                color->exposedHere = false;
                color->exposedElementIds = ids;
                ++sub;
                continue;
            }
            // From [a, b] with a in scope, b remains and the entry stays; from [a] nothing remains
            // and the entry goes.
            for (const QString &id : std::as_const(scopeIds))
                ids.removeAll(id);
            if (!ids.isEmpty()) {
                color->exposedHere = false;
                color->exposedElementIds = ids;
                ++sub;
            } else {
                sub = subColors.erase(sub);
                clearExternalization(color);
            }
        }
        if (subColors.isEmpty())
            exposure = externalizedColors->erase(exposure);
        else
            ++exposure;
    }
}

bool WzSkinColors::renameExternalizedColor(const QString &oldTitle, const QString &newTitle)
{
    // An empty title is refused; an unchanged one counts as success without any work.
    if (newTitle.isEmpty() || newTitle == oldTitle)
        return !newTitle.isEmpty();
    // Exposures are found by title, so two must not share one. Checked before anything is changed,
    // so that a refusal leaves both the colours and the list as they were.
    if (externalizedColors
        && std::any_of(externalizedColors->cbegin(), externalizedColors->cend(),
                       [&newTitle](const auto &exposure) { return exposure->title == newTitle; }))
        return false;
    for (WzSkinColor *color : std::as_const(colorsByName)) {
        if (color->exposedTitle == oldTitle)
            color->exposedTitle = newTitle;
    }
    if (externalizedColors) {
        for (const auto &exposure : std::as_const(*externalizedColors)) {
            if (exposure->title == oldTitle)
                exposure->title = newTitle;
        }
    }
    return true;
}

// exposedHere may remain set: externalizeColor() and setExternalizedColors() test it together with
// exposed.
void WzSkinColors::clearExternalization(WzSkinColor *color)
{
    color->exposed = false;
    color->exposedTitle.clear();
    color->exposedElementIds.clear();
}

// Turns the scope into concrete element ids, in the order of the skin for "*" and otherwise in the
// order of scopeIds. The result does not contain "*" when the scope is the whole skin.
QStringList WzSkinColors::elementIdsForKind(int kind) const
{
    QStringList ids;
    if (scopeIds.contains(allElementsId)) {
        for (const SkinElementSPtr &element : allElements) {
            if (kindAppliesToElement(element.data(), kind))
                ids.append(element->id());
        }
        return ids;
    }
    for (const QString &id : scopeIds) {
        // For the colour as a whole the id is taken without a lookup; for other kinds an id that
        // no element has is dropped, since a null element carries none of them.
        if (kind == ColorMaster || kindAppliesToElement(firstElementWithId(id).data(), kind))
            ids.append(id);
    }
    return ids;
}
