// Writing the new colours of a collection back into its skin, and the export's exposed colours.
#include "skin/colors/svgcolorwalk.h"
#include "skin/colors/wzskincolors.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"

#include <QDomDocument>

#include <algorithm>

namespace {

using Ids = SkinPropertyIds;

// As an entry of an id list this stands for every element, both in a colour's exposedElementIds
// and in scopeIds.
const QString rewriteAllElementsId = QStringLiteral("*");
// Significant digits, not decimals, because lottieColorArray() formats with 'g'.
constexpr int lottieFractionPrecision = 6;
constexpr int svgSerialisationIndent = 1;

// A colour property of an element class: how to read and write it, under which property
// identifier the writer copies it, and which kinds of colour it holds.
struct ColorPropertyRow
{
    // Handed to the writer together with a modified clone, so it has to name the same property
    // that read and write reach.
    int property;
    QColor (*read)(const SkinElement &);
    void (*write)(SkinElement &, const QColor &);
    // A colour of any of these kinds may replace the value. Their order here carries no weight:
    // replacementFor() walks the colours, not the kinds.
    QList<int> kinds;
};

// Reads one colour member through a plain function pointer, so that properties of different
// classes fit in one row type. The cast is unchecked: call it only on an element already known to
// be a Kind, which colorPropertyRows() establishes with its dynamic_cast tests.
template <typename Kind, QColor Kind::*Member>
QColor readColorMember(const SkinElement &element)
{
    return static_cast<const Kind &>(element).*Member;
}

// The counterpart of readColorMember(), under the same precondition. A clone of the tested element
// meets it too.
template <typename Kind, QColor Kind::*Member>
void writeColorMember(SkinElement &element, const QColor &color)
{
    static_cast<Kind &>(element).*Member = color;
}

// Pairs the reader and writer of one member, so a row cannot read one property and write another.
template <typename Kind, QColor Kind::*Member>
constexpr auto colorMember()
{
    return std::pair{&readColorMember<Kind, Member>, &writeColorMember<Kind, Member>};
}

using Box = SkinElementAbstractRectangle;

// The rows that hold for an element: its class's colour properties with their kinds.
QList<ColorPropertyRow> colorPropertyRows(const SkinElement &element)
{
    // Background and border are reached through the shared base Box, so the branches below differ
    // only in the kinds they give these two.
    constexpr auto background = colorMember<Box, &Box::backgroundColor>();
    constexpr auto border = colorMember<Box, &Box::borderColor>();
    const auto row = [](int property, auto access, const QList<int> &kinds) {
        return ColorPropertyRow{property, access.first, access.second, kinds};
    };
    // The first matching test decides the rows. SkinElementRectangle is tested last because any
    // class derived from it would match there as well and lose the rows of its own.
    if (dynamic_cast<const SkinElementText *>(&element)) {
        return {row(Ids::PropBackgroundColor, background, {TextBackground}),
                row(Ids::PropBorderColor, border, {TextBorder}),
                row(Ids::PropTextColor, colorMember<SkinElementText, &SkinElementText::textColor>(), {TextText})};
    }
    if (dynamic_cast<const SkinElementScrollarea *>(&element)) {
        using Area = SkinElementScrollarea;
        return {
            row(Ids::PropBackgroundColor, background, {ScrollareaBackground}),
            row(Ids::PropBorderColor, border, {ScrollareaBorder}),
            row(Ids::PropScrollbarBackground, colorMember<Area, &Area::scrollbarBackground>(),
                {ScrollareaScrollbarsBackground}),
            row(Ids::PropScrollbarForeground, colorMember<Area, &Area::scrollbarForeground>(),
                {ScrollareaScrollbarsForeground}),
            row(Ids::PropScrollbarsCorner, colorMember<Area, &Area::scrollbarsCorner>(), {ScrollareaScrollbarsCorner})};
    }
    // Two kinds for one property: a change to a colour collected under either kind reaches this
    // element.
    if (dynamic_cast<const SkinElementExternal *>(&element)) {
        return {row(Ids::PropBackgroundColor, background, {ExternalBackground, RectangleBackground}),
                row(Ids::PropBorderColor, border, {ExternalBorder, RectangleBorder})};
    }
    if (dynamic_cast<const SkinElementSeekbar *>(&element)) {
        using Bar = SkinElementSeekbar;
        return {row(Ids::PropBackgroundColor, background, {SeekbarBackground, RectangleBackground}),
                row(Ids::PropBorderColor, border, {SeekbarBorder, RectangleBorder}),
                row(Ids::PropPlaybackProgressColor, colorMember<Bar, &Bar::playbackProgressColor>(), {SeekbarPlayback}),
                row(Ids::PropDownloadProgressColor, colorMember<Bar, &Bar::downloadProgressColor>(), {SeekbarDownload}),
                row(Ids::PropPlayheadColor, colorMember<Bar, &Bar::playheadColor>(), {SeekbarPlayhead})};
    }
    if (dynamic_cast<const SkinElementRectangle *>(&element)) {
        return {row(Ids::PropBackgroundColor, background, {RectangleBackground}),
                row(Ids::PropBorderColor, border, {RectangleBorder})};
    }
    // An element of another class has no rows, and colorizeProperties() leaves it alone.
    return {};
}

// The kinds of colour a logic block of the property holds on an element of this class.
QList<int> logicBlockKinds(const SkinElement &element, int logicProperty)
{
    // An empty result tells colorizeLogicBlocks() to skip the block, as happens for logic
    // properties that hold no colour handled here.
    const bool background = logicProperty == SkinLogicBackgroundColor;
    const bool border = logicProperty == SkinLogicBorderColor;
    if (dynamic_cast<const SkinElementText *>(&element)) {
        if (background)
            return {TextBackgroundLogic};
        if (border)
            return {TextBorderLogic};
        if (logicProperty == SkinLogicTextColor)
            return {TextTextLogic};
        return {};
    }
    if (dynamic_cast<const SkinElementScrollarea *>(&element)) {
        if (background)
            return {ScrollareaBackgroundLogic};
        if (border)
            return {ScrollareaBorderLogic};
        return {};
    }
    // Tested ahead of SkinElementRectangle for the same reason as in colorPropertyRows(): the
    // wider test would drop the External kinds.
    if (dynamic_cast<const SkinElementExternal *>(&element)) {
        if (background)
            return {ExternalBackgroundLogic, RectangleBackgroundLogic};
        if (border)
            return {ExternalBorderLogic, RectangleBorderLogic};
        return {};
    }
    if (dynamic_cast<const SkinElementRectangle *>(&element)) {
        if (background)
            return {RectangleBackgroundLogic};
        if (border)
            return {RectangleBorderLogic};
    }
    return {};
}

// Writes the form that colorFromLogicValue() reads, four whole numbers with alpha last: opaque red
// becomes "255/0/0/255".
QString logicColorValue(const QColor &color)
{
    return QStringLiteral("%1/%2/%3/%4").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Scales the components from 0..255 to 0..1 for the Lottie data: (255, 128, 0, 255) becomes
// "[1,0.501961,0,1]".
QString lottieColorArray(const QColor &color)
{
    const auto fraction = [](int component) {
        // 'g' switches to exponent form only below 0.0001. The smallest non-zero fraction is
        // 1/255, written 0.00392157, so the output stays in plain decimals.
        return QString::number(component / 255.0, 'g', lottieFractionPrecision);
    };
    return QStringLiteral("[%1,%2,%3,%4]")
        .arg(fraction(color.red()), fraction(color.green()), fraction(color.blue()), fraction(color.alpha()));
}

} // namespace

// The order matters to callers, since replacementFor() takes the first match: ascending keys, and
// within a key the colour inserted last comes first, as QMultiMap iterates.
QList<const WzSkinColor *> WzSkinColors::appliedColors() const
{
    QList<const WzSkinColor *> applied;
    for (const WzSkinColor *color : colorsByName) {
        if (color->kind == ColorMaster)
            continue;
        // Exposed mode keeps unchanged colours too. A Lottie placeholder has to give way to a real
        // colour even when the output kept the original one.
        if (exposedMode || !sameSkinColor(color->newColor, color->originalColor))
            applied.append(color);
    }
    return applied;
}

bool WzSkinColors::coversElement(const WzSkinColor &color, const SkinElement &element) const
{
    // Outside exposed mode the id list is ignored. Within it, a colour with an empty list covers
    // no element.
    return !exposedMode || color.exposedElementIds.contains(rewriteAllElementsId)
           || color.exposedElementIds.contains(element.id());
}

const WzSkinColor *WzSkinColors::replacementFor(const QList<const WzSkinColor *> &applied, const SkinElement &element,
                                                const QList<int> &kinds, const QColor &found) const
{
    for (const WzSkinColor *color : applied) {
        if (!kinds.contains(color->kind) || !coversElement(*color, element))
            continue;
        // The second test passes over colours that would write the value already there, so no
        // needless change is recorded, and a later colour with the same original value still gets
        // its turn.
        if (sameSkinColor(color->originalColor, found) && !sameSkinColor(color->newColor, found))
            return color;
    }
    return nullptr;
}

void WzSkinColors::colorizeElements()
{
    // The strong reference keeps the skin alive until the rewrite ends. With the skin gone or no
    // writer given, nothing happens.
    const QSharedPointer<Skin> strongSkin = skin.toStrongRef();
    if (!strongSkin || !m_writer)
        return;
    const QList<const WzSkinColor *> applied = appliedColors();
    // The exposures as the dialog left them, moved along with the colours they name; they
    // become one undoable step of the macro, from the list as it was when the dialog opened.
    const bool withExposures = externalizedColors && m_exposuresTaken;
    // Has to be worked out before restoreExternalizedColors() below, which puts the list back and
    // would lose the dialog's edits.
    const SkinExposedColorList exposuresAfter = withExposures ? recolouredExposures(applied) : SkinExposedColorList();
    const bool exposuresChanged = withExposures && !sameExposedColors(exposuresAfter, m_exposuresAtStart);
    // Nothing to write makes no empty step in the undo history.
    if (applied.isEmpty() && !exposuresChanged)
        return;
    if (withExposures)
        restoreExternalizedColors();

    // Stored rewrites are told apart by colour pointers, not by the new values behind them. Kept
    // from an earlier run, they would bring back documents with colours that have since been
    // edited.
    m_svgRewrites.clear();
    m_writer->beginChanges(tr("Colorize Elements"));
    for (const SkinElementSPtr &element : std::as_const(scopeElements)) {
        colorizeProperties(*m_writer, applied, element);
        colorizeLogicBlocks(*m_writer, applied, element);
        // Placeholders go by exposure title, so they have a meaning only once colours carry
        // titles.
        if (exposedMode)
            colorizeLottie(*m_writer, applied, element);
    }
    for (const SkinElementSPtr &element : std::as_const(scopeElements))
        colorizeSvg(*m_writer, element);
    if (exposuresChanged)
        m_writer->setExposedColors(exposuresAfter);
    m_writer->endChanges();
}

void WzSkinColors::colorizeProperties(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                                      const SkinElementSPtr &element)
{
    for (const ColorPropertyRow &row : colorPropertyRows(*element)) {
        // Null covers both cases that need no write: no applied colour holds this value for the
        // element, or the one that does would leave it as it is.
        const WzSkinColor *color = replacementFor(applied, *element, row.kinds, row.read(*element));
        if (!color)
            continue;
        // A fresh clone for each row, so that each modification differs from the element in one
        // property only, the one named to the writer.
        const SkinElementSPtr modified = element->clone();
        row.write(*modified, color->newColor);
        writer.modifyElement(element, modified, SkinPropertyIds::PropertiesElements(row.property));
    }
}

void WzSkinColors::colorizeLogicBlocks(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                                       const SkinElementSPtr &element)
{
    // A copy of the blocks first: each modification replaces a block in the element's list.
    const QList<SkinElementLogicBlockSPtr> blocks = element->logicBlocks;
    for (const SkinElementLogicBlockSPtr &block : blocks) {
        const QList<int> kinds = logicBlockKinds(*element, block->logicProperty);
        if (kinds.isEmpty())
            continue;
        // The new values are gathered on a copy, and the block goes to the writer once, however
        // many of its expressions changed.
        auto modified = SkinElementLogicBlockSPtr::create(*block);
        bool changed = false;
        for (const SkinElementLogicExpressionSPtr &expression : modified->expressions) {
            const QColor found = colorFromLogicValue(*expression);
            if (!found.isValid())
                continue;
            // Each expression is looked up once, by the value it held before. With black turning
            // white, "0/0/0/255" becomes "255/255/255/255" and is not looked at again.
            if (const WzSkinColor *color = replacementFor(applied, *element, kinds, found)) {
                expression->newValue = logicColorValue(color->newColor);
                changed = true;
            }
        }
        if (changed)
            writer.modifyLogicBlock(element, modified);
    }
}

// Unlike the other rewrites this one compares no colour values: the title inside the placeholder
// alone picks the colour, and exposedElementIds plays no part.
void WzSkinColors::colorizeLottie(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                                  const SkinElementSPtr &element)
{
    const auto *lottie = dynamic_cast<const SkinElementLottie *>(element.data());
    if (!lottie)
        return;
    QString text = QString::fromUtf8(lottie->lottieData);
    bool changed = false;
    for (const WzSkinColor *color : applied) {
        if (!color->exposed)
            continue;
        const QString placeholder = QStringLiteral("{<wzColor['%1']>}").arg(color->exposedTitle);
        if (!text.contains(placeholder))
            continue;
        // Replaces every occurrence at once. When several applied colours share a title, the first
        // one decides, because the placeholder is gone by the time the next is tried.
        text.replace(placeholder, lottieColorArray(color->newColor));
        changed = true;
    }
    if (!changed)
        return;
    const SkinElementSPtr modified = element->clone();
    static_cast<SkinElementLottie &>(*modified).lottieData = text.toUtf8();
    writer.modifyElement(element, modified, SkinPropertyIds::PropLottieSource);
}

void WzSkinColors::colorizeSvg(SkinColorsWriter &writer, const SkinElementSPtr &element)
{
    const auto *svg = dynamic_cast<const SkinElementSvg *>(element.data());
    if (!svg)
        return;
    struct Look
    {
        // A pointer to the member, so the same look can be read from the element and written to
        // its clone.
        QByteArray SkinElementSvg::*data;
        SkinPropertyIds::PropertiesElements property;
        bool always;
    };
    const Look looks[] = {{&SkinElementSvg::normalData, SkinPropertyIds::PropSvgNormal, true},
                          {&SkinElementSvg::overData, SkinPropertyIds::PropSvgOver, false},
                          {&SkinElementSvg::activeData, SkinPropertyIds::PropSvgActive, false}};
    const SkinElementSPtr modified = element->clone();
    auto &modifiedSvg = static_cast<SkinElementSvg &>(*modified);
    QList<SkinPropertyIds::PropertiesElements> changedLooks;
    for (const Look &look : looks) {
        const QByteArray &data = svg->*look.data;
        // The over and active data are optional and skipped when empty; the normal data is always
        // put through rewrittenSvg().
        if (!look.always && data.isEmpty())
            continue;
        const QByteArray rewritten = rewrittenSvg(data, element);
        // Null means that the document could not be walked or held nothing to change, so the clone
        // keeps its data for this look.
        if (rewritten.isNull() || rewritten == data)
            continue;
        modifiedSvg.*look.data = rewritten;
        changedLooks.append(look.property);
    }
    if (changedLooks.isEmpty())
        return;
    // The rewritten documents are the store's from here on, drawn from one parse each; the
    // writer's own road decides whether the skin takes them.
    modifiedSvg.admitPictures(*element->pictures());
    // The canvas shows the pictures rendered from the new data.
    modifiedSvg.renderImages();
    // One clone carries all the rewritten looks, and each is handed over under its own property.
    // This comes after rendering, so the clone passed on already has its new pictures.
    for (const SkinPropertyIds::PropertiesElements property : std::as_const(changedLooks))
        writer.modifyElement(element, modified, property);
}

// Results are looked up by document and then by the covering colours. Outside exposed mode every
// applied colour covers every element, so two elements with equal data share one rewrite; in
// exposed mode differing id lists can call for a second. Sharing is right only while the walk
// depends on the element through nothing but the colours that cover it.
QByteArray WzSkinColors::rewrittenSvg(const QByteArray &data, const SkinElementSPtr &element)
{
    // Elements that share a document and the colours that cover them get one rewrite, and so the
    // same new document: it is parsed, drawn and stored once for all of them.
    QList<const WzSkinColor *> covering;
    for (const WzSkinColor *color : appliedColors()) {
        if (coversElement(*color, *element))
            covering.append(color);
    }
    // This reference points into the hash and may dangle once another document is inserted, so the
    // walk below must not lead back into this function.
    QList<std::pair<QList<const WzSkinColor *>, QByteArray>> &done = m_svgRewrites[data];
    for (const auto &[colors, rewritten] : std::as_const(done)) {
        // Compares pointers in order. That is enough within one run, during which the colours and
        // their order stay the same.
        if (colors == covering)
            return rewritten;
    }
    QDomDocument document;
    QByteArray rewritten;
    if (parseSvgTree(data, document) && processSvgDocument(document, element, SvgMode::Rewrite))
        rewritten = document.toByteArray(svgSerialisationIndent);
    // A null result is stored as well, so a document that cannot be walked or does not change is
    // not parsed again for the same colours.
    done.append({covering, rewritten});
    return rewritten;
}

// Moves each exposed sub-colour whose kind and value match an applied colour to the new colour.
// When just part of its elements lie in the scope, the sub-colour is split in two, so that the
// exposure still names the colour each element really has.
SkinExposedColorList WzSkinColors::recolouredExposures(const QList<const WzSkinColor *> &applied) const
{
    const bool wholeSkin = scopeIds.contains(rewriteAllElementsId);
    // The sub-colours are edited through their pointers below, so the copy must have sub-colours
    // of its own; otherwise the skin's list would change outside the undo macro.
    SkinExposedColorList exposures = copyOfExposedColors(*externalizedColors);
    for (const auto &exposure : std::as_const(exposures)) {
        QList<QSharedPointer<SkinExternalizedSubColor>> subColors;
        for (const auto &sub : std::as_const(exposure->subColors)) {
            // Added before it is known whether it changes. The list holds the pointer, so later
            // edits to sub show up here, and a sub-colour without a match is kept as it is.
            subColors.append(sub);
            const auto color = std::find_if(applied.cbegin(), applied.cend(), [&sub](const WzSkinColor *candidate) {
                return candidate->kind == sub->category && sameSkinColor(candidate->originalColor, sub->color);
            });
            if (color == applied.cend())
                continue;
            if (wholeSkin) {
                sub->color = (*color)->newColor;
                continue;
            }
            // Only the elements of the scope were recoloured: their ids follow the new colour,
            // the others stay with the colour they still hold.
            QStringList ids = sub->skinElements;
            // The wildcard cannot be split, so it is first spelled out as the ids of the elements
            // that can hold this kind. Say these are A, B and C, the scope is B, and red turns
            // blue: A and C stay on the red sub-colour, and a blue one is added for B.
            if (ids.contains(rewriteAllElementsId)) {
                ids.clear();
                for (const SkinElementSPtr &element : std::as_const(allElements)) {
                    if (kindAppliesToElement(element.data(), sub->category))
                        ids.append(element->id());
                }
            }
            QStringList moved;
            QStringList stayed;
            for (const QString &id : std::as_const(ids))
                (scopeIds.contains(id) ? moved : stayed).append(id);
            // No element of the scope uses this sub-colour. Its id list is left untouched, a
            // wildcard included.
            if (moved.isEmpty())
                continue;
            // All its elements were recoloured, so the sub-colour itself moves and no second one
            // is needed. A wildcard ends up as the explicit ids.
            if (stayed.isEmpty()) {
                sub->color = (*color)->newColor;
                sub->skinElements = moved;
                continue;
            }
            sub->skinElements = stayed;
            // The copy takes over the remaining fields, such as the category; only its colour and
            // ids are then set apart from the original.
            auto recoloured = QSharedPointer<SkinExternalizedSubColor>::create(*sub);
            recoloured->color = (*color)->newColor;
            recoloured->skinElements = moved;
            subColors.append(recoloured);
        }
        exposure->subColors = subColors;
    }
    return exposures;
}

// Marks each collected colour that matches a sub-colour in kind and original value with the
// exposure's title, alpha setting and element ids. Call it before setColorsConfiguration(), which
// finds its colours by these titles.
void WzSkinColors::assignExternalizedColors(const SkinExposedColorList &colors)
{
    exposedMode = true;
    for (const auto &exposure : colors) {
        for (const auto &sub : std::as_const(exposure->subColors)) {
            QList<WzSkinColor *> copies;
            for (WzSkinColor *color : std::as_const(colorsByName)) {
                if (color->kind != sub->category || !sameSkinColor(color->originalColor, sub->color))
                    continue;
                WzSkinColor *target = color;
                // The colour already belongs to an exposure. A copy takes the further one, so each
                // title can receive a value of its own and cover its own elements.
                if (color->exposed) {
                    target = new WzSkinColor(*color);
                    copies.append(target);
                }
                target->exposed = true;
                target->exposedTitle = exposure->title;
                target->exposedWithAlpha = exposure->withAlpha;
                target->exposedElementIds = sub->skinElements;
            }
            // Added only after the loop above: inserting there would change the map while it is
            // being walked, and the copies could be matched again for the same sub-colour.
            for (WzSkinColor *copy : std::as_const(copies)) {
                colorsByName.insert(skinColorKey(copy->originalColor), copy);
                m_ownedColors.emplace_back(copy);
            }
        }
    }
    // Per group: colours that cover every element before those that cover listed ones.
    const QStringList keys = colorsByName.uniqueKeys();
    // A separate list of keys, because the loop removes and inserts entries of the map it goes
    // through.
    for (const QString &key : keys) {
        QList<WzSkinColor *> group;
        for (WzSkinColor *color : colorsByName.values(key)) {
            // Master colours stay out of the group, so the removal below takes them out of the map
            // for good. appliedColors() would skip them anyway.
            if (color->kind != ColorMaster)
                group.append(color);
        }
        QList<qsizetype> coveringAll;
        for (qsizetype i = 0; i < group.size(); ++i) {
            const QStringList &ids = group.at(i)->exposedElementIds;
            if (!ids.isEmpty() && ids.first() == rewriteAllElementsId)
                coveringAll.append(i);
        }
        for (const qsizetype position : std::as_const(coveringAll)) {
            if (position != 0)
                group.swapItemsAt(0, position);
        }
        // Drops only the map's pointers. The colours belong to m_ownedColors, so those held in
        // group remain valid for the insertion.
        colorsByName.remove(key);
        // Each insertion goes in front: insert from the back to keep the order.
        for (auto it = group.crbegin(); it != group.crend(); ++it)
            colorsByName.insert(key, *it);
    }
}

void WzSkinColors::setColorsConfiguration(const QVariantMap &configuration)
{
    for (auto entry = configuration.cbegin(); entry != configuration.cend(); ++entry) {
        bool ok = false;
        // A number is read as ARGB: 4294901760 is 0xFFFF0000, opaque red. A value that does not
        // convert to an unsigned number is tried as CSS colour text next, and skipped if that
        // fails too.
        QColor value = QColor::fromRgba(entry.value().toUInt(&ok));
        if (!ok)
            value = parseCssColor(entry.value().toString());
        if (!value.isValid())
            continue;
        for (WzSkinColor *color : std::as_const(colorsByName)) {
            // Several colours can carry one title, one for each matching sub-colour, so the search
            // goes on after a hit. A title that no colour carries has no effect.
            if (color->exposedTitle != entry.key())
                continue;
            // Without alpha in the exposure, the colour keeps its own: 0x80FF0000 given to a
            // colour with alpha 255 yields opaque red, not a half-transparent one.
            if (color->exposedWithAlpha)
                color->newColor = value;
            else
                color->newColor = QColor(value.red(), value.green(), value.blue(), color->newColor.alpha());
        }
    }
}
