/*
 * Walks an SVG document depth first and either adds the colours it finds to a WzSkinColors
 * collection or writes replacement colours into the DOM. run() starts walk() at the document
 * element; a text/css style element goes to processStyleSheet(), other elements through
 * readAttributes(), which fills a Paint, and then finishElement(), which collects or rewrites from
 * it. Both modes share the reading code, so a rewrite looks a colour up by the same 8-bit value,
 * opacity included, under which it was collected. The CSS helpers report positions instead of
 * copies of the values, so that a value can be replaced without touching the text around it.
 */
#include "skin/colors/svgcolorwalk.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The SVG paint properties, in the order the kinds number them from SvgFill on.
struct SvgPaintProperty
{
    int kind;
    const char *color;
    const char *opacity;
    bool inStyleSheet; // read from CSS rules of style elements
};

// An entry's place must equal its kind minus SvgFill, because svgIndexOfKind() computes the index
// without searching: SvgStopColor is 32 and SvgFill 30, so it has to stand at index 2. The arrays
// in Paint use the same index.
constexpr std::array<SvgPaintProperty, 5> svgPaintProperties{{
    {SvgFill, "fill", "fill-opacity", true},
    {SvgStroke, "stroke", "stroke-opacity", true},
    {SvgStopColor, "stop-color", "stop-opacity", true},
    {SvgFloodColor, "flood-color", "flood-opacity", false},
    // SVG defines no lighting opacity; the attribute is ours.
    {SvgLightingColor, "lighting-color", "lighting-opacity", false},
}};

constexpr int svgIndexOfKind(int kind)
{
    return kind - SvgFill;
}

// Shapes for which readAttributes() notes an implied black fill when nothing gives them a paint.
// An element not listed here contributes just the colours written on it.
const QStringList svgShapeTags{QStringLiteral("path"), QStringLiteral("rect"), QStringLiteral("circle"),
                               QStringLiteral("ellipse"), QStringLiteral("polygon")};

constexpr int svgOpacityPrecision = 6;

QString svgOpacityText(const QColor &color)
{
    // Six significant digits are enough to get the same 8-bit alpha back: 128 is written as
    // 0.501961, and 0.501961 * 255 rounds to 128 again.
    return QString::number(color.alphaF(), 'g', svgOpacityPrecision);
}

// An opacity value: a number limited to 0..1; nothing for a value that is no number.
std::optional<double> parseSvgOpacity(const QString &value)
{
    // A percentage such as "50%" does not convert and yields nothing; each caller decides what
    // that means for it.
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(number, 0.0, 1.0);
}

// Names are compared exactly, and parseCssDeclarations() has put them in lower case, so the name
// asked for must be lower case too.
const CssDeclaration *findDeclaration(const QList<CssDeclaration> &declarations, const QString &name)
{
    // The last declaration of a property is the one that counts.
    for (auto it = declarations.crbegin(); it != declarations.crend(); ++it) {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}
// The result points into the list: a temporary one would leave it dangling.
const CssDeclaration *findDeclaration(QList<CssDeclaration> &&declarations, const QString &name) = delete;

// A replacement in the text of a style sheet, in positions of the unchanged text; a length of 0
// inserts.
struct SvgTextEdit
{
    int position;
    int length;
    QString text;
};

} // namespace

// For "fill: red; stroke:blue" this gives fill with valueStart 6, valueLength 3 and end 10, then
// stroke with valueStart 18, valueLength 4 and end -1. A negative or too large "to" means the end
// of the text.
QList<CssDeclaration> parseCssDeclarations(const QString &text, int from, int to)
{
    if (to < 0 || to > text.size())
        to = int(text.size());
    QList<CssDeclaration> declarations;
    int start = from;
    while (start < to) {
        int stop = int(text.indexOf(QLatin1Char(';'), start));
        // The search runs over the whole text, so a ";" at or beyond "to" belongs to something
        // later, such as the next rule of a sheet; the piece then ends at "to" and counts as
        // unclosed.
        const bool closed = stop >= 0 && stop < to;
        if (!closed)
            stop = to;
        const int colon = int(text.indexOf(QLatin1Char(':'), start));
        // The colon found may also lie in a later declaration; a piece without one of its own is
        // skipped.
        if (colon >= 0 && colon < stop) {
            CssDeclaration declaration;
            declaration.name = text.mid(start, colon - start).trimmed().toLower();
            // Blanks are cut off by moving the two ends, not by trimming a copy, because the
            // positions are later used to replace the value in this very text.
            int valueStart = colon + 1;
            int valueEnd = stop;
            while (valueStart < valueEnd && text.at(valueStart).isSpace())
                ++valueStart;
            while (valueEnd > valueStart && text.at(valueEnd - 1).isSpace())
                --valueEnd;
            declaration.valueStart = valueStart;
            declaration.valueLength = valueEnd - valueStart;
            declaration.end = closed ? stop + 1 : -1;
            if (!declaration.name.isEmpty())
                declarations.append(declaration);
        }
        start = stop + 1;
    }
    return declarations;
}

QColor parseCssColor(const QString &value)
{
    const QString text = value.trimmed().toLower();
    if (text.startsWith(QLatin1Char('#'))) {
        const QString digits = text.mid(1);
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok)
            return {};
        // A single digit stands for itself doubled, which is a multiplication by 0x11: "#f80"
        // gives 15 * 17 = 255, 8 * 17 = 136 and 0.
        const auto nibble = [number](int shift) { return int((number >> shift) & 0xf) * 0x11; };
        const auto byte = [number](int shift) { return int((number >> shift) & 0xff); };
        switch (digits.size()) {
        case 3:
            return QColor(nibble(8), nibble(4), nibble(0));
        case 4:
            return QColor(nibble(12), nibble(8), nibble(4), nibble(0));
        case 6:
            return QColor(byte(16), byte(8), byte(0));
        // Taken apart by hand because CSS puts alpha last, while QColor reads eight digits as
        // #AARRGGBB.
        case 8:
            return QColor(byte(24), byte(16), byte(8), byte(0));
        default:
            return {};
        }
    }
    // Keywords only: QColor would also take forms CSS does not know.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
        return {};
    const QColor color = QColor::fromString(text);
    // Brought to plain 8-bit RGBA, the form in which colours are compared and keyed. Words that
    // name no colour, "none" among them, come out invalid.
    return color.isValid() ? QColor::fromRgba(color.rgba()) : QColor();
}

// Setting fill-opacity to 0.5 in "fill:red" gives "fill:red; fill-opacity:0.5". Where a property
// is declared several times, the last declaration is changed, the one that counts.
void setStyleProperty(QString &text, const QString &name, const QString &value)
{
    const QList<CssDeclaration> declarations = parseCssDeclarations(text);
    if (const CssDeclaration *found = findDeclaration(declarations, name)) {
        // The positions fit the text only until this replacement, so nothing may use the
        // declarations after it.
        text.replace(found->valueStart, found->valueLength, value);
        return;
    }
    const QString trimmed = text.trimmed();
    const QString declaration = name + QLatin1Char(':') + value;
    if (trimmed.isEmpty())
        text = declaration;
    else if (trimmed.endsWith(QLatin1Char(';')))
        text = trimmed + QLatin1Char(' ') + declaration;
    else
        text = trimmed + QStringLiteral("; ") + declaration;
}

// The paint one element (or one CSS rule) gives, per kind: the colour found and its opacity.
struct SvgColorWalk::Paint
{
    // The three arrays are indexed by svgIndexOfKind(). The black and the opacity 1 set by the
    // constructor are mere defaults: a colour is read out just for the kinds in kindsNoted.
    std::array<QColor, svgPaintProperties.size()> color;
    std::array<double, svgPaintProperties.size()> opacity;
    std::array<bool, svgPaintProperties.size()> noted{};
    QList<int> kindsNoted; // in the order found
    // Whether the style attribute gave a valid colour; finishElement() then writes to the style
    // instead of to attributes.
    bool colorsInStyle = false;
    bool hasClass = false;
    bool hasStyle = false;
    // Whether the element states a paint itself, even one that is no colour, such as fill="none";
    // this rules out the implied black.
    bool hasOwnPaint = false;

    Paint()
    {
        color.fill(QColor(Qt::black));
        opacity.fill(1.0);
    }
    // A later call for the same kind replaces the colour but adds no second entry: fill="red" with
    // style="fill:blue" is one use, blue.
    void note(int kind, const QColor &found)
    {
        const int index = svgIndexOfKind(kind);
        color[index] = found;
        if (!noted[index]) {
            noted[index] = true;
            kindsNoted.append(kind);
        }
    }
    // The colour of a kind with its opacity, in 8-bit RGBA like every collected colour.
    QColor effective(int kind) const
    {
        const int index = svgIndexOfKind(kind);
        QColor result = color[index];
        // The colour's own alpha and the separate opacity multiply: alpha 128 with opacity 0.5
        // becomes 64.
        result.setAlpha(qRound(color[index].alphaF() * opacity[index] * 255));
        return QColor::fromRgba(result.rgba());
    }
};

SvgColorWalk::SvgColorWalk(WzSkinColors &colors, const SkinElementSPtr &owner, WzSkinColors::SvgMode mode,
                           const QList<const WzSkinColor *> &applied)
    : m_colors(colors)
    , m_owner(owner)
    , m_mode(mode)
    , m_applied(applied)
{
}

// m_changed is not reset here, so each document needs a walk object of its own.
bool SvgColorWalk::run(QDomDocument &document)
{
    walk(document.documentElement(), false);
    return m_changed;
}

void SvgColorWalk::walk(QDomElement element, bool inheritedFill)
{
    if (element.isNull())
        return;
    bool childrenInheritFill = inheritedFill;
    // The type must be exactly "text/css"; a style element without it is read for its attributes
    // like an ordinary element.
    if (element.tagName() == QLatin1String("style")
        && element.attribute(QStringLiteral("type")) == QLatin1String("text/css")) {
        processStyleSheet(element);
    } else {
        Paint paint;
        // What the children inherit is settled before finishElement() writes anything. Otherwise a
        // fill added by the rewrite would count as inherited, and the children would be read
        // differently than when they were collected.
        childrenInheritFill = readAttributes(element, paint, inheritedFill);
        finishElement(element, paint);
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        walk(child, childrenInheritFill);
}

// The order matters: presentation attributes first, then the style attribute on top of them, then
// the implied black, which depends on both having given nothing.
bool SvgColorWalk::readAttributes(const QDomElement &element, Paint &paint, bool inheritedFill) const
{
    for (const SvgPaintProperty &property : svgPaintProperties) {
        const QString colorName = QLatin1String(property.color);
        if (element.hasAttribute(colorName)) {
            const QString value = element.attribute(colorName);
            // A fill of its own, even "none", keeps a shape from being black; a stroke only when drawn.
            if (property.kind != SvgStroke || value != QLatin1String("none"))
                paint.hasOwnPaint = true;
            const QColor found = parseCssColor(value);
            if (found.isValid())
                paint.note(property.kind, found);
        }
        if (element.hasAttribute(QLatin1String(property.opacity))) {
            // An opacity attribute that is no number counts as 0, whereas an unreadable opacity in
            // the style attribute leaves the value found before it.
            paint.opacity[svgIndexOfKind(property.kind)] =
                parseSvgOpacity(element.attribute(QLatin1String(property.opacity))).value_or(0.0);
        }
    }
    paint.hasClass = element.hasAttribute(QStringLiteral("class"));
    paint.hasStyle = element.hasAttribute(QStringLiteral("style"));
    bool styleGivesFill = false;
    if (paint.hasStyle) {
        // The style attribute overrides presentation attributes, as in CSS.
        const QString style = element.attribute(QStringLiteral("style"));
        const QList<CssDeclaration> declarations = parseCssDeclarations(style);
        for (const SvgPaintProperty &property : svgPaintProperties) {
            if (const CssDeclaration *colorDeclaration = findDeclaration(declarations, QLatin1String(property.color))) {
                const QColor found =
                    parseCssColor(style.mid(colorDeclaration->valueStart, colorDeclaration->valueLength));
                if (found.isValid()) {
                    paint.note(property.kind, found);
                    paint.colorsInStyle = true;
                }
                // Set even when the value is no colour: "fill:none" in a style is passed down to
                // the descendants as well.
                if (property.kind == SvgFill)
                    styleGivesFill = true;
            }
            if (const CssDeclaration *opacity = findDeclaration(declarations, QLatin1String(property.opacity))) {
                if (const auto value = parseSvgOpacity(style.mid(opacity->valueStart, opacity->valueLength)))
                    paint.opacity[svgIndexOfKind(property.kind)] = *value;
            }
        }
        paint.hasOwnPaint = paint.hasOwnPaint || paint.colorsInStyle;
    }

    const bool isShape = svgShapeTags.contains(element.tagName());
    // A class or style attribute alone is enough to suppress the black, whatever it contains.
    // <rect stroke="red"/> yields just its stroke, while <rect stroke="none"/> yields a black
    // fill.
    if (isShape && !paint.hasOwnPaint && !paint.hasClass && !paint.hasStyle && !inheritedFill)
        paint.note(SvgFill, QColor(Qt::black)); // SVG's initial fill

    // A fill given here, by attribute, class or style, reaches every shape below; so does
    // a stroke given on the svg element itself.
    const bool fillsDescendants =
        element.hasAttribute(QStringLiteral("fill")) || paint.hasClass || styleGivesFill
        || (element.tagName() == QLatin1String("svg") && element.hasAttribute(QStringLiteral("stroke"))
            && element.attribute(QStringLiteral("stroke")) != QLatin1String("none"));
    // Once true it stays true for the whole subtree, since walk() hands it down and nothing clears
    // it.
    return inheritedFill || fillsDescendants;
}

// Null means that the colour is to be left as it is; both callers then go on to the next one.
const WzSkinColor *SvgColorWalk::replacement(int kind, const QColor &found) const
{
    return m_colors.replacementFor(m_applied, *m_owner, {kind}, found);
}

void SvgColorWalk::finishElement(QDomElement &element, const Paint &paint)
{
    for (const int kind : paint.kindsNoted) {
        const QColor found = paint.effective(kind);
        if (m_mode == WzSkinColors::SvgMode::Collect) {
            // addColor() takes ownership, also of a colour it drops as a duplicate.
            m_colors.addColor(new WzSkinColor(kind, found));
            continue;
        }
        const WzSkinColor *color = replacement(kind, found);
        if (!color)
            continue;
        const SvgPaintProperty &property = svgPaintProperties[svgIndexOfKind(kind)];
        // HexRgb leaves the alpha out, so it has to go into the opacity. The old opacity must be
        // overwritten even for an opaque colour: it is already part of the colour found and would
        // otherwise take effect a second time.
        const QString colorText = color->newColor.name(QColor::HexRgb);
        const QString opacityText = svgOpacityText(color->newColor);
        // Decided for the element as a whole, not per kind. With stroke="red" style="fill:blue" a
        // new stroke is added to the style too, where it overrides the attribute.
        if (paint.colorsInStyle) {
            // Read again for each kind, because the previous turn may have changed the style.
            QString style = element.attribute(QStringLiteral("style"));
            setStyleProperty(style, QLatin1String(property.color), colorText);
            setStyleProperty(style, QLatin1String(property.opacity), opacityText);
            element.setAttribute(QStringLiteral("style"), style);
        } else {
            element.setAttribute(QLatin1String(property.color), colorText);
            element.setAttribute(QLatin1String(property.opacity), opacityText);
        }
        m_changed = true;
    }
}

// Each rule is handled by itself, with no regard to which elements it selects. Edits are first
// gathered against the unchanged sheet and applied together at the end.
void SvgColorWalk::processStyleSheet(QDomElement &styleElement)
{
    const QString sheet = styleElement.text();
    QList<SvgTextEdit> edits;
    int from = 0;
    while (true) {
        const int open = int(sheet.indexOf(QLatin1Char('{'), from));
        const int close = open < 0 ? -1 : int(sheet.indexOf(QLatin1Char('}'), open));
        if (open < 0 || close < 0)
            break;
        const QList<CssDeclaration> declarations = parseCssDeclarations(sheet, open + 1, close);
        for (const SvgPaintProperty &property : svgPaintProperties) {
            if (!property.inStyleSheet)
                continue;
            const CssDeclaration *colorDeclaration = findDeclaration(declarations, QLatin1String(property.color));
            if (!colorDeclaration)
                continue;
            // A fresh Paint per property, used here just to combine the colour with the opacity of
            // the same rule.
            Paint paint;
            const QColor parsed = parseCssColor(sheet.mid(colorDeclaration->valueStart, colorDeclaration->valueLength));
            if (!parsed.isValid())
                continue;
            paint.note(property.kind, parsed);
            const CssDeclaration *opacity = findDeclaration(declarations, QLatin1String(property.opacity));
            if (opacity) {
                if (const auto value = parseSvgOpacity(sheet.mid(opacity->valueStart, opacity->valueLength)))
                    paint.opacity[svgIndexOfKind(property.kind)] = *value;
            }
            const QColor found = paint.effective(property.kind);
            if (m_mode == WzSkinColors::SvgMode::Collect) {
                m_colors.addColor(new WzSkinColor(property.kind, found));
                continue;
            }
            const WzSkinColor *color = replacement(property.kind, found);
            if (!color)
                continue;
            edits.append(
                {colorDeclaration->valueStart, colorDeclaration->valueLength, color->newColor.name(QColor::HexRgb)});
            const QString opacityText = svgOpacityText(color->newColor);
            // An existing opacity is rewritten in any case; a missing one is added just when the
            // new colour is not opaque. A last "fill:red" that gets alpha 128 becomes
            // "fill:#rrggbb;fill-opacity:0.501961".
            if (opacity) {
                edits.append({opacity->valueStart, opacity->valueLength, opacityText});
            } else if (color->newColor.alpha() < 255) {
                const QString added = QLatin1String(property.opacity) + QLatin1Char(':') + opacityText;
                // After the colour's own ";", or closing the declaration when it is the last one.
                if (colorDeclaration->end >= 0)
                    edits.append({colorDeclaration->end, 0, added + QLatin1Char(';')});
                else
                    edits.append(
                        {colorDeclaration->valueStart + colorDeclaration->valueLength, 0, QLatin1Char(';') + added});
            }
        }
        from = close + 1;
    }
    // Also the way out when collecting, which gathers no edits; the element's nodes then stay as
    // they were.
    if (edits.isEmpty())
        return;
    // From the end backwards, so that every position still points into unchanged text.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const SvgTextEdit &a, const SvgTextEdit &b) { return a.position > b.position; });
    // In "fill:red;stroke:blue" the value at 16 is replaced before the one at 5, so that the
    // longer "#00ff00" in place of "red" does not shift a position still to be used.
    QString rewritten = sheet;
    for (const SvgTextEdit &edit : std::as_const(edits))
        rewritten.replace(edit.position, edit.length, edit.text);
    // The sheet may be spread over several text or CDATA nodes, which text() joined; all of them
    // give way to one node with the new text.
    while (!styleElement.firstChild().isNull())
        styleElement.removeChild(styleElement.firstChild());
    styleElement.appendChild(styleElement.ownerDocument().createTextNode(rewritten));
    m_changed = true;
}
