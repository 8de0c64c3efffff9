/*
 * Writes the script for a text element as two nested divs: the outer one from the rectangle base
 * gives position and size, the inner one holds the text, its font, padding and scrolling.
 * createElementCode() puts the inner div into the script variable els, and propertiesCode()
 * styles, fills and appends it, so its lines must run while els still refers to that div. With
 * automatic size, the background and border move from the outer to the inner div, and the size
 * functions, the CSS properties and the inner style all have to agree on this.
 */
#include "skin/script/writers/jsskinelementtext.h"

#include "base/wztextutils.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzproject.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"

#include "skin/script/skinscripthelpers.h"

#include <algorithm>

QStringList JsSkinElementText::createElementCode() const
{
    QStringList lines = JsSkinElementRectangle::createElementCode();
    const auto text = element.dynamicCast<SkinElementText>();
    if (!text)
        return lines;
    lines << QStringLiteral("els=me._%1__text=document.createElement('div');").arg(jsId())
          << QStringLiteral("el.className='wzskin wzskin_textdiv';");
    // Only a text that can scroll gets a tab stop on the inner div, and -1 stands for no tab
    // index.
    if (text->tabIndex != -1 && text->scrollBar)
        lines << QStringLiteral("els.setAttribute('tabindex', '%1');").arg(text->tabIndex);
    lines << QStringLiteral("el.wzTextDiv=els;");
    return lines;
}

// Extra padding that keeps the text away from rounded corners: a quarter of the largest radius in
// whole pixels. A radius of 10 gives 2, and split radii of 4, 20, 8 and 0 give 5.
int JsSkinElementText::innerOffset() const
{
    const auto text = element.dynamicCast<SkinElementText>();
    if (!text)
        return 0;
    int radius = text->borderRadius;
    if (text->splitBorderRadius) {
        radius = 0;
        for (const int r : text->borderRadiusSplitValues)
            radius = std::max(radius, r);
    }
    return radius / 4;
}

QMap<QString, QString> JsSkinElementText::cssProperties() const
{
    const auto text = element.dynamicCast<SkinElementText>();
    if (!text)
        return JsSkinElementRectangle::cssProperties();
    QMap<QString, QString> css;
    if (!text->autoSize) {
        css = JsSkinElementRectangle::cssProperties();
    } else {
        // Background, border and radius go on the inner div then.
        css = JsSkinElement::cssProperties();
        // The automatic size starts from the plain element's properties, so the clipping of a mask
        // is added here.
        if (text->mask)
            css.insert(QStringLiteral("overflow"), QStringLiteral("hidden"));
    }
    css.insert(QStringLiteral("color"),
               text->textColor.isValid() ? rgbaColorString(text->textColor) : QStringLiteral("#000000"));
    if (text->autoSize) {
        if (!text->wordWrap)
            css.insert(QStringLiteral("width"), QStringLiteral("auto"));
        css.insert(QStringLiteral("height"), QStringLiteral("auto"));
        // The final size is known only to the browser, so centring is done by shifting the div by
        // half its own size. Wrapped text keeps its set width and is therefore shifted only
        // vertically.
        const bool h = text->horizontalAnchor() == 1 && !text->wordWrap;
        const bool v = text->verticalAnchor() == 1;
        if (h || v)
            css.insert(QStringLiteral("transform"), QStringLiteral("translate(%1, %2);")
                                                        .arg(h ? QStringLiteral("-50%") : QStringLiteral("0px"),
                                                             v ? QStringLiteral("-50%") : QStringLiteral("0px")));
    }
    return css;
}

QString JsSkinElementText::widthValue() const
{
    const auto text = element.dynamicCast<SkinElementText>();
    if (!text || !text->autoSize)
        return JsSkinElementRectangle::widthValue();
    if (!text->wordWrap)
        return QStringLiteral("0px");
    const QString width = JsSkinElementRectangle::widthValue();
    const int borders = text->horizontalBorderWidth();
    // The inner div carries the border and uses border-box sizing, so its borders would take room
    // from the text. A width of 200px with borders of 4 in total becomes calc(200px + 4px), which
    // leaves the text its 200 pixels.
    return borders >= 1 ? QStringLiteral("calc(%1 + %2px)").arg(width).arg(borders) : width;
}

QString JsSkinElementText::heightValue() const
{
    const auto text = element.dynamicCast<SkinElementText>();
    if (text && text->autoSize)
        return QStringLiteral("0px");
    return JsSkinElementRectangle::heightValue();
}

QStringList JsSkinElementText::propertiesCode() const
{
    QStringList lines = JsSkinElementRectangle::propertiesCode();
    const auto text = element.dynamicCast<SkinElementText>();
    if (!text)
        return lines;
    // From here the style of the inner div is collected in hs and set in one go below. Later
    // entries win over earlier ones for the same CSS property.
    lines << scriptLines(QStringLiteral(R"js(
    hs ='';
    hs += 'box-sizing: border-box;';
    )js"));
    lines << (!text->autoSize || text->wordWrap ? QStringLiteral("hs+='width: 100%;';")
                                                : QStringLiteral("hs+='width: auto;';"));
    // Text aligned to the top fills the full height. Text aligned to the middle or bottom is only
    // as tall as its content, so that it can be positioned below, and max-height stops it from
    // outgrowing the box.
    if (text->autoSize)
        lines << QStringLiteral("hs+='height: auto;';");
    else if (text->textAlignVert <= 0)
        lines << QStringLiteral("hs+='height: 100%;';");
    else
        lines << scriptLines(QStringLiteral(R"js(
        hs+='height: auto;';
        hs+='max-height: 100%;';
        )js"));
    if (text->permeable)
        lines << QStringLiteral("hs+='pointer-events: none;';");
    if (text->autoSize)
        lines << rectangleStyleCode();
    if (!text->defaultFont)
        lines << QStringLiteral("hs+='font-size: %1px;';").arg(text->fontSize)
              << QStringLiteral("hs+='font-weight: %1;';").arg(skinFontWeightKeys.key(text->fontWeight));
    static const QStringList alignments{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                                        QStringLiteral("justify")};
    // An alignment outside 0 to 3 yields an empty value instead of reading past the list.
    lines << QStringLiteral("hs+='text-align: %1;';").arg(alignments.value(text->textAlign));
    if (!text->autoSize && text->textAlignVert > 0) {
        lines << QStringLiteral("hs+='position: absolute;';");
        // For the middle, the top edge is put at half the box and the div moved up by half its own
        // height. For the bottom, it is pinned to the lower edge.
        if (text->textAlignVert == 1)
            lines << scriptLines(QStringLiteral(R"js(
            hs+='top: 50%;';
            hs+='transform: translate(0, -50%);';
            )js"));
        else if (text->textAlignVert == 2)
            lines << QStringLiteral("hs+='bottom: 0px;';");
    }
    // Wrapped text keeps its line breaks but collapses runs of spaces. Elided text is forced onto
    // one line, while the remaining case keeps spaces and breaks exactly.
    lines << QStringLiteral("hs+='white-space: %1;';")
                 .arg(text->wordWrap ? QStringLiteral("pre-line")
                      : text->elide  ? QStringLiteral("nowrap")
                                     : QStringLiteral("pre"));
    const int offset = innerOffset();
    if (text->splitPadding) {
        // The values are in CSS order: top, right, bottom, left. Missing ones count as 0 and
        // negative ones are raised to 0 before the offset is added, so -3 with an offset of 2
        // gives 2px.
        const QList<int> &p = text->paddingSplitValues;
        lines << QStringLiteral("hs+='padding: %1px %2px %3px %4px;';")
                     .arg(std::max(0, p.value(0)) + offset)
                     .arg(std::max(0, p.value(1)) + offset)
                     .arg(std::max(0, p.value(2)) + offset)
                     .arg(std::max(0, p.value(3)) + offset);
    } else {
        lines << QStringLiteral("hs+='padding: %1px;';").arg(text->padding + offset);
    }
    lines << QStringLiteral("hs+='overflow: hidden;';");
    // Must follow the general overflow entry, which it overrides for the vertical direction only.
    if (text->scrollBar)
        lines << QStringLiteral("hs+='overflow-y: auto;';");
    // An ellipsis needs a single line and a fixed width, which wrapped or automatically sized text
    // does not have.
    if (text->elide && !text->wordWrap && !text->autoSize)
        lines << QStringLiteral("hs+='text-overflow: ellipsis;';");
    // Comes last so that the element's own inner styles can override everything above.
    if (!text->cssStylesInner.isEmpty())
        lines << QStringLiteral("hs+=\"%1\";").arg(innerCssStyles());
    lines << QStringLiteral("els.setAttribute('style',hs);");

    // The prefix is 11 characters long, so "javascript: a+b" becomes the statement hs=a+b; with
    // the semicolon added if absent. This branch expands no placeholders and registers no update
    // listeners.
    QString content = text->text();
    if (content.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        // Script text by design: the author's expression runs once at creation. What it gives
        // (a title, a description) is someone else's text all the same.
        QString code = content.mid(11).trimmed();
        if (!code.endsWith(QLatin1Char(';')))
            code += QLatin1Char(';');
        lines << QStringLiteral("hs=%1").arg(code) << QStringLiteral("player.setSanitizedHtml(els,hs);");
    } else {
        const SkinSPtr skin = text->skin();
        const QSharedPointer<WzProject> project = skin ? skin->project() : QSharedPointer<WzProject>();
        // The project's processing runs first, so the note on left-out markup and the placeholder
        // expansion both see the processed text. textContentCode() expects the escaped text with
        // its quotes.
        if (project)
            content = project->processText(content);
        noteLeftOutMarkup(content);
        lines << textContentCode(QLatin1Char('"') + QString::fromLatin1(jsEscape(content)) + QLatin1Char('"'));
    }
    lines << QStringLiteral("el.appendChild(els);");
    return lines;
}
