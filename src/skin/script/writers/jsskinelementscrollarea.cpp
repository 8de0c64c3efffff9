/*
 * Generates the script for a clipped box whose content div is scrolled by drawn bars, dragging,
 * the wheel or a call. createElementCode emits the divs, scroll functions and handlers; eventCode
 * registers the update code that measures and aligns the content and sizes the bars. Both halves
 * meet in fields on the generated element: visible flags, the visible share per axis and the
 * scroll position, kept as the thumb's offset in track pixels. The handlers end in the wzScrollBy
 * functions, which move the thumb and derive the content's offset from it. Some vertical code is
 * made from horizontal code by text replacement.
 */
#include "skin/script/writers/jsskinelementscrollarea.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/script/skinscripthelpers.h"

namespace {

using namespace SkinLengthUnits;
// BarNo leaves the bar's divs and handlers out of the script, so code that touches them has to be
// left out too. BarYes shows the bar at each update whatever the content size, and BarAuto lets
// the update compare content and box.
enum BarMode { BarNo = 0, BarYes = 1, BarAuto = 2 };

// Rows and columns mean nothing for a scroll area's inner size; such a unit in a skin
// file is measured like "auto", so the update function always has a content size.
int effectiveUnit(int unit)
{
    // The start CSS and the update code both pass their units through here. If one of them did
    // not, the div would begin under one rule and be resized under another.
    return unit == Rows || unit == Columns ? Auto : unit;
}

// The horizontal code turned into its vertical twin.
QStringList toVertical(QStringList lines)
{
    // The pairs are applied in order as plain, case-sensitive text, so a prefix also covers longer
    // names: "wzScrollByX" turns wzScrollByXSmooth into wzScrollByYSmooth, and "wzScrollPosX"
    // covers wzScrollPosXPercent. A horizontal name that is not listed stays as it is, and the
    // vertical bar would then read or write the horizontal state. A new axis-specific name in code
    // that is mirrored therefore needs its own pair here.
    static const QList<QPair<const char *, const char *>> replacements{
        {"wzScrollByX", "wzScrollByY"},
        {"diffX", "diffY"},
        {"wzHorScrollVisible", "wzVertScrollVisible"},
        {"wzHPercentVisible", "wzVPercentVisible"},
        {"wzScrollPosX", "wzScrollPosY"},
        {"__horScroll", "__vertScroll"},
        {"elHorScroll", "elVertScroll"},
        {"offsetLeft", "offsetTop"},
        {"offsetWidth", "offsetHeight"},
        {"style.left", "style.top"},
        {"wzContentWidth", "wzContentHeight"},
        {"wzContentLeftOffset", "wzContentTopOffset"},
        {"wzScrollWidth", "wzScrollHeight"},
        {"e.offsetX", "e.offsetY"},
        {"clientX", "clientY"},
        {"rect.left", "rect.top"},
        {"deltaX", "deltaY"},
        {"_hscrollbg", "_vscrollbg"},
        {"_hscrollfg", "_vscrollfg"},
        {"wzDragLastX", "wzDragLastY"},
        {"wzDragInertiaX", "wzDragInertiaY"},
    };
    for (QString &line : lines)
        for (const auto &[from, to] : replacements)
            line.replace(QLatin1String(from), QLatin1String(to));
    return lines;
}

// The alignment of the content in the box: 0 left (top), 1 centre, 2 right (bottom).
int alignedColumn(const SkinElementScrollarea &area)
{
    return area.alignment % 3;
}

// Together with alignedColumn this reads the alignment as row times three plus column. The value 5
// gives column 5 % 3 = 2, the right, and row 5 / 3 = 1, the vertical centre.
int alignedRow(const SkinElementScrollarea &area)
{
    return area.alignment / 3;
}

// A condition in script text, tested in the browser and not while the skin is generated. Where it
// holds, the touch handlers are also attached to pointer events, and the thumb's mouse handler
// returns at once so that one drag is not followed twice.
const QString WindowsTouch = QStringLiteral("player.getOS() == 1 && navigator.maxTouchPoints > 0");

} // namespace

QMap<QString, QString> JsSkinElementScrollarea::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementAbstractRectangle::cssProperties();
    // Scrolling shifts the content div beneath the box, so whatever sticks out has to be cut off.
    // The insert replaces an overflow value that the base may have set.
    css.insert(QStringLiteral("overflow"), QStringLiteral("hidden"));
    return css;
}

QStringList JsSkinElementScrollarea::resetCode() const
{
    if (!element)
        return {};
    return {QStringLiteral("me._%1.wzUpdatePosition();").arg(jsId())};
}

// The content div's place and size before the update code first runs, worked out from the sizes
// known to the generator. The update code later overwrites position and size with values measured
// in the browser.
QMap<QString, QString> JsSkinElementScrollarea::contentCssProperties() const
{
    QMap<QString, QString> css;
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    if (!area)
        return css;
    const int widthUnit = effectiveUnit(area->innerWidthUnit);
    const int heightUnit = effectiveUnit(area->innerHeightUnit);
    const double w = area->calculatedInnerWidth();
    const double h = area->calculatedInnerHeight();
    const double ew = area->width();
    const double eh = area->height();
    const int column = alignedColumn(*area);
    const int row = alignedRow(*area);
    css.insert(QStringLiteral("position"), QStringLiteral("absolute"));

    // Right and centre alignment apply just while the content is narrower than the box; wider
    // content starts at the left edge, where scrolling begins. For a box of 400 and centred
    // content of 200, left is 50% and the margin 200 * -0.5 = -100px, which puts the div from 100
    // to 300. A raw CSS width goes out as text for the browser to resolve, so it is not compared
    // here and starts at 0px.
    if (column == 2 && w < ew && widthUnit != RawCss) {
        css.insert(QStringLiteral("right"), QStringLiteral("0px"));
    } else if (column == 1 && w < ew && widthUnit != RawCss) {
        css.insert(QStringLiteral("left"), QStringLiteral("50%"));
        css.insert(QStringLiteral("margin-left"), scriptNumber(w * -0.5) + QStringLiteral("px"));
    } else {
        css.insert(QStringLiteral("left"), QStringLiteral("0px"));
    }
    // The same choice for the vertical axis, made independently: content can be centred across
    // while it is too tall and starts at the top.
    if (row == 2 && h < eh && heightUnit != RawCss) {
        css.insert(QStringLiteral("bottom"), QStringLiteral("0px"));
    } else if (row == 1 && h < eh && heightUnit != RawCss) {
        css.insert(QStringLiteral("top"), QStringLiteral("50%"));
        css.insert(QStringLiteral("margin-top"), scriptNumber(h * -0.5) + QStringLiteral("px"));
    } else {
        css.insert(QStringLiteral("top"), QStringLiteral("0px"));
    }

    if (widthUnit == Auto) {
        css.insert(QStringLiteral("overflow-y"), QStringLiteral("visible"));
        css.insert(QStringLiteral("width"), scriptNumber(w) + QStringLiteral("px"));
    } else {
        // Pixel and percent widths both come out as a pixel number here, with the left border's
        // width added: 300 with a border of 2 gives "302px". The percentage itself takes effect in
        // contentSizeCode, against the box's width in the browser.
        css.insert(QStringLiteral("overflow-y"), QStringLiteral("hidden"));
        css.insert(QStringLiteral("width"), widthUnit == RawCss
                                                ? jsEscapeString(area->innerWidthCss)
                                                : scriptNumber(w + area->borderLeftWidth()) + QStringLiteral("px"));
    }
    if (heightUnit == Auto) {
        css.insert(QStringLiteral("overflow-x"), QStringLiteral("visible"));
        css.insert(QStringLiteral("height"), scriptNumber(h) + QStringLiteral("px"));
    } else {
        css.insert(QStringLiteral("overflow-x"), QStringLiteral("hidden"));
        css.insert(QStringLiteral("height"), heightUnit == RawCss
                                                 ? jsEscapeString(area->innerHeightCss)
                                                 : scriptNumber(h + area->borderTopWidth()) + QStringLiteral("px"));
    }
    return css;
}

// One arg() call fills each %1 in the line, however often it occurs. The line must therefore hold
// no other numbered marker that is meant to be filled later with a different value.
QString JsSkinElementScrollarea::withId(const char *line) const
{
    return QString::fromLatin1(line).arg(jsId());
}

// Precondition: the element is a scroll area, since the cast is used without a test.
// createElementCode and contentUpdateCode check the type before they call the methods that lead
// here.
QString JsSkinElementScrollarea::barWidth() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    return QString::number(area->scrollbarsWidth);
}

// For an element of another type the base's code is returned unchanged. The methods called after
// that test rely on it and do not repeat it.
QStringList JsSkinElementScrollarea::createElementCode() const
{
    QStringList lines = JsSkinElementAbstractRectangle::createElementCode();
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    if (!area)
        return lines;
    // contentDivCode has to come first. It points the script variable els at the content div, and
    // contentDragCode later attaches the press handlers through els.
    lines << contentDivCode() << scrollByCode() << scrollIntoViewCode();
    contentDragCode(lines);
    if (area->horScrollbar != BarNo)
        lines << scrollbarCode(true);
    if (area->vertScrollbar != BarNo)
        lines << scrollbarCode(false);
    // One bar is enough to need the corner div: verticalBarUpdateCode sets the corner's visibility
    // in all its branches, even when there is no horizontal bar. Without the div that script would
    // fail on an undefined object.
    if (area->horScrollbar != BarNo || area->vertScrollbar != BarNo)
        lines << cornerCode();
    return lines;
}

QStringList JsSkinElementScrollarea::contentDivCode() const
{
    QStringList lines{withId("els=me._%1__content=document.createElement('div');")};
    lines << scriptLines(QStringLiteral(R"js(
          els.className='wzskin wzskin_subelement wzskin_%1';
          el.wzContent=els;
          el.appendChild(els);
          )js")
                             .arg(typeKey()));
    // Start values for both axes, whichever bars exist, because dragging the content reads both
    // visible shares and calls both scroll functions. With the flags false and the shares at 1.0,
    // those functions return at once until an update has found something to scroll.
    lines << scriptLines(QStringLiteral(R"js(
    el.wzHorScrollVisible = false;
    el.wzVertScrollVisible = false;
    el.wzContentLeftOffset = 0;
    el.wzContentTopOffset = 0;
    el.wzContentWidth = 0;
    el.wzContentHeight = 0;
    el.wzDragInertiaX = 0;
    el.wzDragInertiaY = 0;
    el.wzVPercentVisible = 1.0;
    el.wzHPercentVisible = 1.0;
    el.wzIsDragging = false;
    )js"));

    // The style text is collected in hs and set in one go, and setAttribute replaces the whole
    // style of the div. Any style set on els before that line would be lost.
    lines << QStringLiteral("hs ='';");
    const QMap<QString, QString> css = contentCssProperties();
    for (auto it = css.cbegin(); it != css.cend(); ++it)
        lines << QStringLiteral("hs+='%1 : %2;';").arg(it.key(), it.value());
    // The inner styles come last, so in CSS they win over a generated property of the same name.
    // They are placed in a double-quoted script string, unlike the single-quoted lines above.
    lines << QStringLiteral("hs+=\"") + innerCssStyles() + QStringLiteral("\";");
    lines << QStringLiteral("els.setAttribute('style',hs);");
    return lines;
}

// Moves the thumb within 0 and track minus thumb, then places the content by the same fraction.
// With a track of 200, a thumb of 50, content of 800 and a visible share of 0.25, a step of 30
// from the left gives 30 / 150 = 0.2 and a content offset of -(800 * 0.75 * 0.2) = -120px. The
// stored percentage, 30 / 200 = 0.15, lets an update restore the position on a track of another
// length. A share of 1.0 returns early, as the thumb then fills the track and the divisor would be
// 0. Overlapping smooth scrolls add to the same position.
QStringList JsSkinElementScrollarea::scrollByCode() const
{
    // Scrolling by a number of track pixels, at once and smoothly.
    const QStringList scrollBy = scriptLines(QStringLiteral(R"js(
        me._%1.wzScrollByX = function(diffX) {
            if(!me._%1.wzHorScrollVisible || diffX == 0 || me._%1.wzHPercentVisible >= 1.0) return;
            me._%1.wzScrollPosX = (me._%1__horScrollFg.offsetLeft + diffX);
            me._%1.wzScrollPosX = Math.max(me._%1.wzScrollPosX, 0);
            me._%1.wzScrollPosX = Math.min(me._%1.wzScrollPosX, me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
            me._%1__horScrollFg.style.left = me._%1.wzScrollPosX + 'px';
            let percentScrolled = me._%1.wzScrollPosX / (me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
            me._%1__content.style.left = -(Math.round((me._%1.wzContentWidth * (1.0 - me._%1.wzHPercentVisible)) * percentScrolled)) + me._%1.wzContentLeftOffset + 'px';
            me._%1.wzScrollPosXPercent = (me._%1__horScrollFg.offsetLeft / me._%1__horScrollBg.offsetWidth);
        }
        me._%1.wzScrollByXSmooth = function(diffX) {
            if(!me._%1.wzHorScrollVisible || diffX == 0 || me._%1.wzHPercentVisible >= 1.0) return;
            var scrollPerInterval = diffX / 25;
            var scrollTicks = 0;
            var id = setInterval(function() {
                scrollTicks++;
                me._%1.wzScrollPosX += scrollPerInterval;
                if (diffX > 0 && (scrollTicks >= 25 || me._%1.wzScrollPosX >= me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth)) {
                    me._%1.wzScrollPosX = Math.min(me._%1.wzScrollPosX, me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
                    clearInterval(id);
                }
                if (diffX < 0 && (scrollTicks >= 25 || me._%1.wzScrollPosX <= 0)) {
                    me._%1.wzScrollPosX = Math.max(me._%1.wzScrollPosX, 0);
                    clearInterval(id);
                }
            me._%1__horScrollFg.style.left = me._%1.wzScrollPosX + 'px';
            let percentScrolled = me._%1.wzScrollPosX / (me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
            me._%1__content.style.left = -(Math.round((me._%1.wzContentWidth * (1.0 - me._%1.wzHPercentVisible)) * percentScrolled)) + me._%1.wzContentLeftOffset + 'px';
            me._%1.wzScrollPosXPercent = (me._%1__horScrollFg.offsetLeft / me._%1__horScrollBg.offsetWidth);
            }, 10);
        }
        )js")
                                                 .arg(jsId()));
    // The smooth scroll counts its 25 steps: a sum of 25 fractional steps can fall
    // short of the distance and would add a 26th.
    return scrollBy + toVertical(scrollBy);
}

// Positions are relative to the visible box and in content pixels; the visible share converts them
// to track pixels. In a box of 400 with a vertical bar of 15, an item at 370 with width 65 ends 50
// beyond the visible 385, and at a share of 0.25 that is ceil(12.5) = 13 track pixels. Floor for
// negative and ceil for positive distances both round away from zero, so rounding does not leave
// an edge outside. The near edge is tested first, and an axis without a visible bar is left alone.
QStringList JsSkinElementScrollarea::scrollIntoViewCode() const
{
    return scriptLines(QStringLiteral(R"js(
    me._%1.wzScrollIntoView = function(posX, posY, width, height) {
        if (me._%1.wzHorScrollVisible) {
            if (posX < 0) {
                var diffX = Math.floor(posX * me._%1.wzHPercentVisible);
                me._%1.wzScrollByXSmooth(diffX);
            } else if (posX + width > me._%1.clientWidth - (me._%1.wzVertScrollVisible ? %2 : 0)) {
                var diffX = Math.ceil(((posX + width) - (me._%1.clientWidth - (me._%1.wzVertScrollVisible ? %2 : 0))) * me._%1.wzHPercentVisible);
                me._%1.wzScrollByXSmooth(diffX);
            }
        }
        if (me._%1.wzVertScrollVisible) {
            if (posY < 0) {
                var diffY = Math.floor(posY * me._%1.wzVPercentVisible);
                me._%1.wzScrollByYSmooth(diffY);
            } else if (posY + height > me._%1.clientHeight - (me._%1.wzHorScrollVisible ? %2 : 0)) {
                var diffY = Math.ceil(((posY + height) - (me._%1.clientHeight - (me._%1.wzHorScrollVisible ? %2 : 0))) * me._%1.wzVPercentVisible);
                me._%1.wzScrollByYSmooth(diffY);
            }
        }
    }
    )js")
                           .arg(jsId(), barWidth()));
}

QStringList JsSkinElementScrollarea::scrollbarCode(bool horizontal) const
{
    // The handlers are written for the horizontal bar and mirrored for the vertical one.
    QStringList handlers;
    // These two fields exist just for an axis that has a bar, so other code may read the scroll
    // position only after checking the bar mode, as horizontalPlacementCode does.
    handlers << scriptLines(QStringLiteral(R"js(
        me._%1.wzScrollPosX = 0;
        me._%1.wzScrollPosXPercent = 0.0;
        )js")
                                .arg(jsId()))
             << thumbMouseDragCode() << thumbTouchDragCode() << trackPressCode();
    // The divs come first because the handlers are attached through elHorScrollBg and
    // elHorScrollFg, or their vertical twins. The divs are not mirrored by toVertical: they differ
    // in the edges they stick to and in which side is the thickness, so scrollbarDivsCode writes
    // out both forms.
    return scrollbarDivsCode(horizontal) + (horizontal ? handlers : toVertical(handlers));
}

// Builds a track on the box and a thumb inside the track, so the thumb's offsetLeft is already a
// distance in track pixels. Both start hidden and at the element's full length; the update code
// reveals them and sets the real lengths. They are revealed with "inherit", not "visible", so that
// they stay hidden along with a hidden parent.
QStringList JsSkinElementScrollarea::scrollbarDivsCode(bool horizontal) const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    const QString id = jsId();
    const QString type = typeKey();
    const QString bar = barWidth();
    const QString track = rgbaColorString(area->scrollbarBackground);
    const QString thumb = rgbaColorString(area->scrollbarForeground);
    QStringList lines;
    if (horizontal) {
        const QString pixelWidth = scriptNumber(area->width());
        lines << scriptLines(QStringLiteral(R"js(
            elHorScrollBg = me._%1__horScrollBg = document.createElement('div');
            el.appendChild(elHorScrollBg);
            )js")
                                 .arg(id))
              << QStringLiteral(
                     "elHorScrollBg.setAttribute('style', 'position: absolute; left: 0px; bottom: 0px; visibility: "
                     "hidden; width: %1px; height: %2px; background-color: %3; pointer-events: auto;');")
                     .arg(pixelWidth, bar, track)
              << QStringLiteral("elHorScrollBg.className='wzskin wzskin_%1_hscrollbg';").arg(type)
              << scriptLines(QStringLiteral(R"js(
                  elHorScrollFg = me._%1__horScrollFg = document.createElement('div');
                  elHorScrollBg.appendChild(elHorScrollFg);
                  )js")
                                 .arg(id))
              << QStringLiteral("elHorScrollFg.className='wzskin wzskin_%1_hscrollfg';").arg(type)
              << QStringLiteral(
                     "elHorScrollFg.setAttribute('style', 'position: absolute; left: 0px; top: 0px; visibility: "
                     "hidden; width: %1px; height: %2px; background-color: %3; pointer-events: auto;');")
                     .arg(pixelWidth, bar, thumb);
    } else {
        // The thickness is the width here and the element's height is the length, so the first two
        // arguments change places compared with the horizontal branch.
        const QString pixelHeight = scriptNumber(area->height());
        lines << scriptLines(QStringLiteral(R"js(
            elVertScrollBg = me._%1__vertScrollBg = document.createElement('div');
            el.appendChild(elVertScrollBg);
            )js")
                                 .arg(id))
              << QStringLiteral(
                     "elVertScrollBg.setAttribute('style', 'position: absolute; right: 0px; top: 0px; visibility: "
                     "hidden; width: %1px; height: %2px; background-color: %3; pointer-events: auto;');")
                     .arg(bar, pixelHeight, track)
              << QStringLiteral("elVertScrollBg.className='wzskin wzskin_%1_vscrollbg';").arg(type)
              << scriptLines(QStringLiteral(R"js(
                  elVertScrollFg = me._%1__vertScrollFg = document.createElement('div');
                  elVertScrollBg.appendChild(elVertScrollFg);
                  )js")
                                 .arg(id))
              << QStringLiteral(
                     "elVertScrollFg.setAttribute('style', 'position: absolute; left: 0px; top: 0px; visibility: "
                     "hidden; width: %1px; height: %2px; background-color: %3; pointer-events: auto;');")
                     .arg(bar, pixelHeight, thumb)
              << QStringLiteral("elVertScrollFg.className='wzskin wzskin_%1_vscrollfg';").arg(type);
    }
    return lines;
}

// A press on the thumb puts the move and release handlers on the document, so the drag goes on
// when the pointer leaves the narrow bar. The distance moved is already in track pixels and goes
// to wzScrollByX unscaled. stopPropagation keeps the press from the track, the thumb's parent,
// whose own handler would scroll by a thumb's length. The last distance is kept as the speed for
// the run-out after the release.
QStringList JsSkinElementScrollarea::thumbMouseDragCode() const
{
    const QString id = jsId();
    QStringList lines;
    lines << QStringLiteral("elHorScrollFg.onmousedown = function(e) {")
          << QStringLiteral("\tif (") + WindowsTouch + QStringLiteral(") return;")
          << scriptLines(QStringLiteral(R"js(
                 e = e || window.event;
                 e.preventDefault();
                 e.stopPropagation();
                 me._%1.wzDragLastX = e.clientX;
                 document.onmouseup = function() {
             )js")
                             .arg(id));
    // The run-out lines land inside the onmouseup function, which the text above opens and the
    // text below closes. Moved elsewhere, they would run at the press or break the braces.
    horizontalInertiaCode(lines);
    lines << scriptLines(QStringLiteral(R"js(
                     document.onmouseup = null;
                     document.onmousemove = null;
                 }
                 document.onmousemove = function(e) {
                     e = e || window.event;
                     e.preventDefault();
                     var diffX = e.clientX - me._%1.wzDragLastX;
                     me._%1.wzDragInertiaX = diffX;
                     me._%1.wzDragLastX = e.clientX;
                     me._%1.wzScrollByX(diffX);
                 }
             }
             )js")
                             .arg(id));
    return lines;
}

// One set of handlers serves touch and pointer events: a pointer event has no touches list, so
// clientX is then taken from the event itself. The release clears both kinds of document handlers,
// since either kind may have been in use. The pointer handlers are copies of the touch handlers,
// so each copy must follow the assignment it copies from.
QStringList JsSkinElementScrollarea::thumbTouchDragCode() const
{
    const QString id = jsId();
    QStringList lines = scriptLines(QStringLiteral(R"js(
        elHorScrollFg.ontouchstart = function(e) {
            e = e || window.event;
            e.preventDefault();
            e.stopPropagation();
            var t = e.touches;
            me._%1.wzDragLastX = t ? t[0].clientX : e.clientX;
            document.ontouchend = function() {
        )js")
                                        .arg(id));
    // As in the mouse version, this goes inside the release function that the text above leaves
    // open.
    horizontalInertiaCode(lines);
    lines << scriptLines(QStringLiteral(R"js(
                     document.ontouchend = null;
                     document.ontouchmove = null;
                     document.onpointerup = null;
                     document.onpointermove = null;
                 }
             )js"))
          << QStringLiteral("\tif (") + WindowsTouch + QStringLiteral(") {")
          << scriptLines(QStringLiteral(R"js(
                     document.onpointerup = document.ontouchend;
                 }
                 document.ontouchmove = function(e) {
                     e = e || window.event;
                     e.preventDefault();
                     var t = e.touches;
                     var diffX = (t ? t[0].clientX : e.clientX) - me._%1.wzDragLastX;
                     me._%1.wzDragInertiaX = diffX;
                     me._%1.wzDragLastX = t ? t[0].clientX : e.clientX;
                     me._%1.wzScrollByX(diffX);
                 }
             )js")
                             .arg(id))
          << QStringLiteral("\tif (") + WindowsTouch + QStringLiteral(") {") << scriptLines(QStringLiteral(R"js(
                     document.onpointermove = document.ontouchmove;
                 }
             }
             )js"));
    // This part stands outside the start function and runs once, when the element is created. It
    // has to follow the assignment of ontouchstart, whose value it takes.
    lines << QStringLiteral("if (") + WindowsTouch + QStringLiteral(") {") << scriptLines(QStringLiteral(R"js(
                 elHorScrollFg.onpointerdown = elHorScrollFg.ontouchstart;
             }
             )js"));
    return lines;
}

// With the thumb at 60 and 50 long, a press at 20 lies before it and scrolls by -50. The mouse
// event offers offsetX within the track; a touch has no such field, so the track's left edge is
// subtracted from clientX. The wheel listener sits on the whole box and stops the page from
// scrolling. Its 30 content pixels become track pixels through the visible share, 7.5 at a share
// of 0.25. With two bars each adds a listener for its own axis; an axis that did not turn gives
// sign 0 and the scroll function returns.
QStringList JsSkinElementScrollarea::trackPressCode() const
{
    // A press on the track beside the thumb scrolls a thumb's length towards it; so
    // does the wheel, by a step.
    return scriptLines(QStringLiteral(R"js(
        elHorScrollBg.onmousedown = function(e) {
            e = e || window.event;
            e.preventDefault();
            var diffX = me._%1.wzScrollWidth;
            if (e.offsetX < me._%1.wzScrollPosX) {
                diffX = diffX * -1;
            }
            me._%1.wzScrollByXSmooth(diffX);
        }
        elHorScrollBg.ontouchstart = function(e) {
            e = e || window.event;
            e.preventDefault();
            e.stopPropagation();
            var t = e.touches;
            var rect = me._%1__horScrollBg.getBoundingClientRect();
            var diffX = me._%1.wzScrollWidth;
            if ((t[0].clientX - rect.left) < me._%1.wzScrollPosX) {
                diffX = diffX * -1;
            }
            me._%1.wzScrollByXSmooth(diffX);
        }
        el.addEventListener('wheel', function(e) {
            e.preventDefault();
            var wheelDelta = Math.sign(e.deltaX);
            me._%1.wzScrollByXSmooth(30 * me._%1.wzHPercentVisible * wheelDelta);
        });
        )js")
                           .arg(jsId()));
}

// A square as wide and high as a bar is thick, which fills the gap at the lower right where two
// visible bars meet. It starts hidden, and verticalBarUpdateCode shows it while both bars are
// visible.
QStringList JsSkinElementScrollarea::cornerCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    const QString bar = barWidth();
    QStringList lines = scriptLines(QStringLiteral(R"js(
        elCornerBg = me._%1__cornerBg = document.createElement('div');
        el.appendChild(elCornerBg);
        )js")
                                        .arg(jsId()));
    lines << QStringLiteral("elCornerBg.setAttribute('style', 'position: absolute; right: 0px; bottom: 0px; "
                            "visibility: hidden; width: %1px; height: %2px; background-color: %3;');")
                 .arg(bar, bar, rgbaColorString(area->scrollbarsCorner))
          << QStringLiteral("elCornerBg.className='wzskin wzskin_%1_scrollcorner';").arg(typeKey());
    return lines;
}

// Dragging moves the content with the pointer, so the distance is negated and scaled to track
// pixels: 40 to the left at a visible share of 0.25 gives a diffX of -10 and a scroll of +10. Both
// axes are called each time, and one without a visible bar returns at once. wzIsDragging becomes
// true after more than 10 pixels from the start on either axis and stays so for 100 ms after the
// release. The handlers are stored on the content div because removeEventListener needs the same
// function object that was added.
void JsSkinElementScrollarea::contentDragCode(QStringList &lines) const
{
    const QString id = jsId();
    // The release is also heard on the document, so a drag that ends outside the
    // content still takes its handlers away; over the content, the content's own
    // handler runs first and removes the document's before the event gets there.
    lines << scriptLines(QStringLiteral(R"js(
    me._%1__content.mousetouchend = e => {
        document.removeEventListener('mouseup', me._%1__content.mousetouchend);
        let inertiaInterval = setInterval(function() {
            me._%1.wzDragInertiaX *= 0.65;
            me._%1.wzDragInertiaY *= 0.65;
            me._%1.wzScrollByX(me._%1.wzDragInertiaX);
            me._%1.wzScrollByY(me._%1.wzDragInertiaY);
            if (Math.abs(me._%1.wzDragInertiaX) < 1.0 && Math.abs(me._%1.wzDragInertiaY) < 1.0) {
                clearInterval(inertiaInterval);
            }
            }, 50);
        me._%1__content.onmouseup = null;
        me._%1__content.onmousemove = null;
        me._%1__content.ontouchend = null;
        me._%1__content.ontouchmove = null;
        me._%1__content.onpointerup = null;
        me._%1__content.onpointermove = null;
        setTimeout(function() { me._%1.wzIsDragging = false; }, 100);
    }
    me._%1__content.mousetouchmove = e => {
        e = e || window.event;
        e.preventDefault();
        var t = e.touches;
        var eventX = t ? t[0].clientX : e.clientX;
        var eventY = t ? t[0].clientY : e.clientY;
        if (Math.abs(eventX - me._%1.wzDragStartX) > 10 || Math.abs(eventY - me._%1.wzDragStartY) > 10) me._%1.wzIsDragging = true;
        var diffX = (eventX - me._%1.wzDragLastX) * me._%1.wzHPercentVisible;
        var diffY = (eventY - me._%1.wzDragLastY) * me._%1.wzVPercentVisible;
        me._%1.wzDragInertiaX = -diffX;
        me._%1.wzDragInertiaY = -diffY;
        me._%1.wzDragLastX = eventX;
        me._%1.wzDragLastY = eventY;
        me._%1.wzScrollByX(-diffX);
        me._%1.wzScrollByY(-diffY);
    }
    )js")
                             .arg(id));
    // The press is recorded twice: the last position advances with each move, while the start
    // position stays put for the 10 pixel test. Move and release handlers are attached at the
    // press and removed at the release, so moving over the content without a press does nothing.
    lines << scriptLines(QStringLiteral(R"js(
    me._%1__content.mousetouchstart = e => {
        e = e || window.event;
        var t = e.touches;
        me._%1.wzDragLastX = me._%1.wzDragStartX = t ? t[0].clientX : e.clientX;
        me._%1.wzDragLastY = me._%1.wzDragStartY = t ? t[0].clientY : e.clientY;
        me._%1__content.onmouseup = me._%1__content.mousetouchend;
        me._%1__content.ontouchend = me._%1__content.mousetouchend;
        me._%1__content.onmousemove = me._%1__content.mousetouchmove;
        me._%1__content.ontouchmove = me._%1__content.mousetouchmove;
        document.addEventListener('mouseup', me._%1__content.mousetouchend);
    )js")
                             .arg(id))
          << QStringLiteral("\tif (") + WindowsTouch + QStringLiteral(") {")
          << scriptLines(QStringLiteral(R"js(
                  me._%1__content.onpointerup = me._%1__content.ontouchend;
                  me._%1__content.onpointermove = me._%1__content.ontouchmove;
              }
          }
          )js")
                             .arg(id));
    // Here els must still be the content div from contentDivCode. The three functions were stored
    // on that div just before, so these assignments have to follow them.
    lines << scriptLines(QStringLiteral(R"js(
    els.onmousedown = me._%1__content.mousetouchstart;
    els.ontouchstart = me._%1__content.mousetouchstart;
    )js")
                             .arg(id))
          << QStringLiteral("if (") + WindowsTouch + QStringLiteral(") {")
          << scriptLines(QStringLiteral(R"js(
              els.onpointerdown = me._%1__content.mousetouchstart;
          }
          )js")
                             .arg(id));
}

// Lets a thumb drag run out after the release. Each 50 ms the last distance shrinks to 65% and is
// scrolled, until it falls below one track pixel: 10 gives 6.5, 4.2, 2.7, 1.8, 1.2 and 0.75, so it
// ends at the sixth step, after that step has been applied. It appends to the caller's lines
// because it has to land inside an open release function; for the vertical bar the result is
// mirrored along with the rest.
void JsSkinElementScrollarea::horizontalInertiaCode(QStringList &lines) const
{
    const QString id = jsId();
    lines << scriptLines(QStringLiteral(R"js(
            let inertiaInterval = setInterval(function() {
                me._%1.wzDragInertiaX *= 0.65;
                me._%1.wzScrollByX(me._%1.wzDragInertiaX);
                if (Math.abs(me._%1.wzDragInertiaX) < 1.0) {
                    clearInterval(inertiaInterval);
                }
                }, 50);
    )js")
                             .arg(id));
}

// The base's event code is produced first and kept. The type is tested here so that no
// size-changed code is added for an element that is not a scroll area.
void JsSkinElementScrollarea::eventCode()
{
    JsSkinElementAbstractRectangle::eventCode();
    if (element.dynamicCast<SkinElementScrollarea>())
        addSizeChangedCode(contentUpdateCode());
}

// The marker %1 is the bar's thickness here but the element's id in withId; withIdAndBar uses %1
// for the id and %2 for the thickness. A line passed to the wrong helper still gives text, just
// with the wrong value in it.
QString JsSkinElementScrollarea::withBar(const char *line) const
{
    return QString::fromLatin1(line).arg(barWidth());
}

QString JsSkinElementScrollarea::withIdAndBar(const char *line) const
{
    return QString::fromLatin1(line).arg(jsId(), barWidth());
}

// The order of the parts is fixed. Bounds give minX to maxY, the size code declares contentWidth
// and contentHeight from them, and placement, bar visibility and bar sizes read those variables in
// turn. The parts form one script block: contentBoundsCode opens its brace and the last lines here
// close it.
QStringList JsSkinElementScrollarea::contentUpdateCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    if (!area)
        return {};
    QStringList lines = contentBoundsCode();
    // getBoundingClientRect reports drawn sizes and offsetWidth layout sizes, so their ratio is
    // the scale of the element on screen. A box laid out at 400 and drawn at 800 has scale 2, and
    // content measured as 1000 is stored as 500, the unit that style.left needs in the scroll
    // functions.
    lines << contentSizeCode(area->innerWidthUnit, area->innerWidth, area->innerWidthCss, true)
          << contentSizeCode(area->innerHeightUnit, area->innerHeight, area->innerHeightCss, false)
          << scriptLines(QStringLiteral(R"js(
    var scaleX = this.getBoundingClientRect().width / this.offsetWidth;
        this.wzContentWidth = contentWidth / scaleX;
    var scaleY = this.getBoundingClientRect().height / this.offsetHeight;
        this.wzContentHeight = contentHeight / scaleY;
    )js"));
    // Placement runs before visibility is decided, so it works with the bar flags left by the
    // previous run. The comparison at the end of the block makes up for that by asking for another
    // run.
    lines << horizontalPlacementCode() << verticalPlacementCode() << barVisibilityCode();
    // Tracks, thumbs and the scroll position carried over to the new sizes.
    if (area->horScrollbar != BarNo)
        lines << horizontalBarUpdateCode();
    if (area->vertScrollbar != BarNo)
        lines << verticalBarUpdateCode();
    // If a bar appeared or vanished, the space for the content has changed, so sizes are updated
    // and the position is worked out again. An update that leaves both flags as it found them asks
    // for no further run, which ends the repetition.
    lines << scriptLines(QStringLiteral(R"js(
        if(horScrollWasVisible != me._%1.wzHorScrollVisible || vertScrollWasVisible != me._%1.wzVertScrollVisible) {
            skin.updateSize(me._%1);
            me._%1.wzUpdatePosition();
        }
    }
    )js")
                             .arg(jsId()));
    return lines;
}

// The old bar flags are saved first for the closing comparison, and the div goes back to 0,0 so
// that the scroll position does not distort the measuring. The limits start at 0: a child reaching
// from -20 to 180 gives minX -20, maxX 180 and a left offset of 20. Elements not displayed are
// skipped with their children. One with overflow hidden counts itself but not its children, which
// it cuts off. An element without width and height is not counted, yet its children are still
// visited.
QStringList JsSkinElementScrollarea::contentBoundsCode() const
{
    // The box of every shown descendant, relative to the content div; content that
    // reaches left of or above it moves the div so that it can be scrolled to.
    return scriptLines(QStringLiteral(R"js(
    {
        var horScrollWasVisible = this.wzHorScrollVisible;
        var vertScrollWasVisible = this.wzVertScrollVisible;
        this.wzContent.style.left = '0px';
        this.wzContent.style.top = '0px';
        this.wzContentLeftOffset = 0;
        this.wzContentTopOffset = 0;
        var offsetWidthWithScale = this.getBoundingClientRect().width;
        var domRectContent = this.wzContent.getBoundingClientRect();
        var minX = 0;
        var minY = 0;
        var maxX = 0;
        var maxY = 0;
        var stack=[];
        stack.push(this.wzContent);
        while(stack.length>0) {
            var e=stack.pop();
            if (e!=this.wzContent && e.getBoundingClientRect && e.style['display']!='none' && (e.offsetWidth != 0 || e.offsetHeight != 0)) {
                var domRectChild = e.getBoundingClientRect();
                var diffX = domRectChild.left - domRectContent.left;
                minX = Math.min(minX, diffX);
                maxX = Math.max(maxX, diffX + domRectChild.width);
                var diffY = domRectChild.top - domRectContent.top;
                minY = Math.min(minY, diffY);
                maxY = Math.max(maxY, diffY + domRectChild.height);
            }
            if (e.hasChildNodes() && e.style['display']!='none' && e.style['overflow']!='hidden') {
                for(var i=0;i<e.childNodes.length;i++) {
                    stack.push(e.childNodes[i]);
                }
            }
        }
        if (minX < 0) this.wzContentLeftOffset = -minX;
        if (minY < 0) this.wzContentTopOffset = -minY;
        this.wzContent.style.left = this.wzContentLeftOffset + 'px';
        this.wzContent.style.top = this.wzContentTopOffset + 'px';
    )js"));
}

QStringList JsSkinElementScrollarea::contentSizeCode(int unit, float value, const QString &cssText,
                                                     bool horizontal) const
{
    // The content size, one rule per unit.
    QStringList lines;
    // Each case below has to declare this variable, since the placement and bar code use it under
    // exactly this name.
    const QString var = horizontal ? QStringLiteral("contentWidth") : QStringLiteral("contentHeight");
    const QString prop = horizontal ? QStringLiteral("width") : QStringLiteral("height");
    const QString set = QStringLiteral("\tthis.wzContent.style.%1 = %2 + 'px';").arg(prop, var);
    switch (effectiveUnit(unit)) {
    // A fixed size: the measured bounds play no part, and children beyond it do not enlarge the
    // content size.
    case Pixels:
        lines << QStringLiteral("\tvar %1 = %2;").arg(var, scriptNumber(value)) << set;
        break;
    // The factor is worked out here and the product in the browser, so the content follows the
    // box: 50 gives clientWidth * 0.5, which is 200 for a box of 400 and 300 for one of 600.
    case Percent:
        lines << QStringLiteral("\tvar %1 = me._%2.%3 * %4;")
                     .arg(var, jsId(), horizontal ? QStringLiteral("clientWidth") : QStringLiteral("clientHeight"),
                          scriptNumber(value / 100.0))
              << set;
        break;
    // The order is the reverse of the other cases: the style is set first and the resulting size
    // is read back, because just the browser can resolve the CSS text.
    case RawCss:
        lines << QStringLiteral("\tthis.wzContent.style.%1 = '%2';").arg(prop, jsEscapeString(cssText))
              << QStringLiteral("\tvar %1 = this.wzContent.%2;")
                     .arg(var, horizontal ? QStringLiteral("clientWidth") : QStringLiteral("clientHeight"));
        break;
    // "Auto", and through effectiveUnit also rows and columns. The size spans from the lowest to
    // the highest edge found: a child from -20 to 180 gives 180 - (-20) = 200.
    default:
        lines << QStringLiteral("\tvar %1 = %2;")
                     .arg(var, horizontal ? QStringLiteral("maxX - minX") : QStringLiteral("maxY - minY"))
              << set;
        break;
    }
    return lines;
}

// Places the content for the chosen alignment while it fits beside a visible vertical bar. Content
// that does not fit is placed from the left in all three cases, so that its start can be reached
// by scrolling.
QStringList JsSkinElementScrollarea::horizontalPlacementCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    const int column = alignedColumn(*area);
    QStringList lines;
    if (column == 2) {
        // In a box of 400 with a visible bar of 15, content of 300 fits into 385 and gets right =
        // 15px, so it ends where the bar begins. left has to be emptied: contentBoundsCode has
        // just set it, and with left, width and right all given the browser would ignore right in
        // left-to-right text.
        lines << QStringLiteral("\tvar containerWidth = offsetWidthWithScale;")
              << withBar("\tif (this.wzVertScrollVisible) containerWidth -= %1;")
              << QStringLiteral("\tif (contentWidth < containerWidth) {")
              << withBar("\t\tthis.wzContent.style.right = (this.wzVertScrollVisible ? %1 : 0) + 'px';")
              << scriptLines(QStringLiteral(R"js(
                      this.wzContent.style.left = '';
                      this.wzContent.style.marginRight = '0px';
                  }
                  else {
                      this.wzContent.style.left = this.wzContentLeftOffset + 'px';
                      this.wzContent.style.marginLeft = '0px';
                  }
              )js"));
    } else if (column == 1) {
        // Half the bar's thickness is taken off as well, to centre in the space that is left. For
        // a box of 400, a bar of 15 and content of 300 the margin is -150 - 7.5 = -157.5, so the
        // content starts at 42.5, half of the free 385 - 300.
        lines << QStringLiteral("\tvar containerWidth = offsetWidthWithScale;")
              << withBar("\tif (this.wzVertScrollVisible) containerWidth -= %1;") << scriptLines(QStringLiteral(R"js(
                  if (contentWidth < containerWidth) {
                      this.wzContent.style.left = '50%';
              )js"))
              << withBar("\t\tthis.wzContent.style.marginLeft = ((contentWidth/-2) - (this.wzVertScrollVisible ? "
                         "(%1/2) : 0)) + 'px';")
              << scriptLines(QStringLiteral(R"js(
                  }
                  else {
                      this.wzContent.style.left = this.wzContentLeftOffset + 'px';
                      this.wzContent.style.marginLeft = '0px';
                  }
              )js"));
    } else {
        // Dividing by the visible share turns track pixels back into content pixels: a thumb at 30
        // with a share of 0.25 gives -120px, so an update keeps the content scrolled. Without a
        // bar wzScrollPosX is never set and the result would not be a number, hence the second
        // form.
        if (area->horScrollbar != BarNo)
            lines << withId("\tthis.wzContent.style.left = -(Math.round(me._%1.wzScrollPosX / "
                            "me._%1.wzHPercentVisible)) + this.wzContentLeftOffset + 'px';");
        else
            lines << QStringLiteral("\tthis.wzContent.style.left = this.wzContentLeftOffset + 'px';");
        lines << QStringLiteral("\tthis.wzContent.style.marginLeft = '0px';");
    }
    return lines;
}

// The same three cases for top, centre and bottom, with the horizontal bar as the one that takes
// space away. It is written out instead of mirrored, so a change to the horizontal rules has to be
// repeated here.
QStringList JsSkinElementScrollarea::verticalPlacementCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    const int row = alignedRow(*area);
    QStringList lines;
    // At the bottom, top is emptied for the same reason as left above: a top that is still set
    // would win over bottom.
    if (row == 2) {
        lines << QStringLiteral("\tvar containerHeight = this.clientHeight;")
              << withBar("\tif (this.wzHorScrollVisible) containerHeight -= %1;")
              << QStringLiteral("\tif (contentHeight < containerHeight) {")
              << withBar("\t\tthis.wzContent.style.bottom = (this.wzHorScrollVisible ? %1 : 0) + 'px';")
              << scriptLines(QStringLiteral(R"js(
                      this.wzContent.style.top = '';
                      this.wzContent.style.marginBottom = '0px';
                  }
                  else {
                      this.wzContent.style.top = this.wzContentTopOffset + 'px';
                      this.wzContent.style.marginTop = '0px';
                  }
              )js"));
    } else if (row == 1) {
        // With a box height of 300, a bar of 15 and content of 200 the margin is -100 - 7.5 =
        // -107.5. The content starts at 42.5, half of the free 285 - 200.
        lines << QStringLiteral("\tvar containerHeight = this.clientHeight;")
              << withBar("\tif (this.wzHorScrollVisible) containerHeight -= %1;") << scriptLines(QStringLiteral(R"js(
                  if (contentHeight < containerHeight) {
                      this.wzContent.style.top = '50%';
              )js"))
              << withBar("\t\tthis.wzContent.style.marginTop = ((contentHeight/-2) - (this.wzHorScrollVisible ? "
                         "(%1/2) : 0))  + 'px';")
              << scriptLines(QStringLiteral(R"js(
                  }
                  else {
                      this.wzContent.style.top = this.wzContentTopOffset + 'px';
                      this.wzContent.style.marginTop = '0px';
                  }
              )js"));
    } else {
        // wzScrollPosY exists just when there is a vertical bar, so the bar mode decides whether
        // the scroll position may enter the formula.
        if (area->vertScrollbar != BarNo)
            lines << withId("\tthis.wzContent.style.top = -(Math.round(me._%1.wzScrollPosY / "
                            "me._%1.wzVPercentVisible)) + this.wzContentTopOffset + 'px';");
        else
            lines << QStringLiteral("\tthis.wzContent.style.top = this.wzContentTopOffset + 'px';");
        lines << QStringLiteral("\tthis.wzContent.style.marginTop = '0px';");
    }
    return lines;
}

// The horizontal bar is decided first because the vertical test reads its new flag. A bar with
// BarNo gets no lines, and its flag keeps the false from contentDivCode.
QStringList JsSkinElementScrollarea::barVisibilityCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    // Which bars show: "auto" bars when the content is larger than the box, where a
    // vertical bar can make the horizontal one needed too.
    const QStringList showHor{withId("me._%1__horScrollBg.style.visibility = 'inherit';"),
                              withId("me._%1__horScrollFg.style.visibility = 'inherit';"),
                              withId("me._%1.wzHorScrollVisible = true;")};
    const QStringList hideHor{withId("me._%1__horScrollBg.style.visibility = 'hidden';"),
                              withId("me._%1__horScrollFg.style.visibility = 'hidden';"),
                              withId("me._%1.wzHorScrollVisible = false;")};
    const QStringList showVert = toVertical(showHor);
    const QStringList hideVert = toVertical(hideHor);
    QStringList lines;
    // The box width is rounded up so that a fraction of a pixel does not bring up a bar: content
    // of 400 in a box drawn 399.6 wide counts as fitting.
    if (area->horScrollbar == BarAuto)
        lines << QStringLiteral("\tif (contentWidth > Math.ceil(offsetWidthWithScale)) {") << indentLines(showHor, 2)
              << QStringLiteral("\t} else {") << indentLines(hideHor, 2) << QStringLiteral("\t}");
    else if (area->horScrollbar == BarYes)
        lines << indentLines(showHor, 1);
    // A visible horizontal bar takes height away. In a box of 300 with bars of 15, content of 290
    // needs a vertical bar if the horizontal one shows, as 290 > 285, but not otherwise.
    if (area->vertScrollbar == BarAuto) {
        lines << withIdAndBar("\tif ((me._%1.wzHorScrollVisible && contentHeight > this.clientHeight - %2) || "
                              "(!me._%1.wzHorScrollVisible && contentHeight > this.clientHeight)) {")
              << indentLines(showVert, 2);
        // The new vertical bar narrows the box, so width is tested once more: 390 fits into 400
        // but not into 385. One extra test is enough, since the vertical bar, which a late
        // horizontal bar could make necessary, is already showing.
        if (area->horScrollbar != BarNo)
            lines << withId("\t\tif (!me._%1.wzHorScrollVisible && (contentWidth > offsetWidthWithScale - "
                            "me._%1__vertScrollBg.getBoundingClientRect().width)) {")
                  << indentLines(showHor, 3) << QStringLiteral("\t\t}");
        lines << QStringLiteral("\t} else {") << indentLines(hideVert, 2) << QStringLiteral("\t}");
    } else if (area->vertScrollbar == BarYes) {
        lines << indentLines(showVert, 1);
    }
    return lines;
}

// Sizes the thumb by the visible share and puts the thumb back at the stored percentage of the
// track. With a box of 415, a vertical bar of 15 and content of 1600, 400 are available, the share
// is 0.25 and the thumb 100. A stored 0.15 puts it at 60, which is 60 / 300 = 0.2 of its way, so
// the content moves to -(1600 * 0.75 * 0.2) = -240px.
QStringList JsSkinElementScrollarea::horizontalBarUpdateCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    // The space left beside a vertical bar, the track and thumb, and the content moved to
    // the scroll position.
    QStringList lines;
    // Two widths are kept. The layout width sets the track's length in CSS pixels, and the drawn
    // one is divided by contentWidth for the share. For the drawn width the vertical bar's
    // thickness is read from the horizontal track's height, as both bars are equally thick.
    lines << withId("\tif(me._%1.wzHorScrollVisible) {")
          << withIdAndBar("\t\tme._%1.wzAvailableHeight = me._%1.clientHeight - %2;")
          << withId("\t\tif (me._%1.wzVertScrollVisible) {")
          << withIdAndBar("\t\t\tme._%1.wzAvailableWidth = me._%1.clientWidth - %2;")
          << scriptLines(QStringLiteral(R"js(
                  me._%1.wzAvailableWidthWithScale = me._%1.getBoundingClientRect().width - me._%1__horScrollBg.getBoundingClientRect().height;
              } else {
                  me._%1.wzAvailableWidth = me._%1.clientWidth;
                  me._%1.wzAvailableWidthWithScale = me._%1.getBoundingClientRect().width;
              }
              me._%1__horScrollBg.style.width = me._%1.wzAvailableWidth + 'px';
              me._%1.wzHPercentVisible = contentWidth != 0 ? me._%1.wzAvailableWidthWithScale / contentWidth : 0.0;
              if (me._%1.wzHPercentVisible > 1.0) me._%1.wzHPercentVisible = 1.0;
              me._%1.wzScrollWidth = Math.round(me._%1__horScrollBg.offsetWidth * me._%1.wzHPercentVisible);
              me._%1__horScrollFg.style.width = me._%1.wzScrollWidth + 'px';
              me._%1.wzScrollPosX = me._%1.wzScrollPosXPercent * me._%1.wzAvailableWidth;
              me._%1.wzScrollPosX = Math.min(me._%1.wzScrollPosX, me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
              me._%1__horScrollFg.style.left = me._%1.wzScrollPosX + 'px';
              if (me._%1.wzHPercentVisible < 1.0) {
                  let percentScrolled = me._%1.wzScrollPosX / (me._%1__horScrollBg.offsetWidth - me._%1__horScrollFg.offsetWidth);
                  me._%1__content.style.left = -(Math.round((me._%1.wzContentWidth * (1.0 - me._%1.wzHPercentVisible)) * percentScrolled)) + this.wzContentLeftOffset + 'px';
              }
          } else {
              me._%1.wzAvailableHeight = me._%1.clientHeight;
              me._%1.wzScrollPosX = 0;
              me._%1.wzScrollPosXPercent = 0.0;
      )js")
                             .arg(jsId()));
    // This line belongs to the branch for a hidden bar, which the text above leaves open. Centred
    // and right-aligned content was already placed by horizontalPlacementCode, and a left value
    // set here would undo that.
    if (alignedColumn(*area) == 0)
        lines << withId("\t\tme._%1__content.style.left = this.wzContentLeftOffset + 'px';");
    lines << QStringLiteral("\t}");
    return lines;
}

// When this runs, both visible flags are settled for the current update. It keeps the position
// through the stored percentage: 0.15 puts the thumb at 60 on a track of 400 and at 30 once the
// track shrinks to 200. The clamp then keeps the thumb inside the track if it has grown longer.
QStringList JsSkinElementScrollarea::verticalBarUpdateCode() const
{
    const auto area = element.dynamicCast<SkinElementScrollarea>();
    // The mirror of the horizontal bar, which also shows the corner when both bars show.
    QStringList lines;
    // The corner is switched here and not in the horizontal code, so any new path through this
    // script has to set it as well, or the square could stay on screen after a bar has gone.
    lines << withId("\tif(me._%1.wzVertScrollVisible) {")
          << withIdAndBar("\t\tme._%1.wzAvailableWidth = me._%1.clientWidth - %2;")
          << withId("\t\tif (me._%1.wzHorScrollVisible) {")
          << withIdAndBar("\t\t\tme._%1.wzAvailableHeight = me._%1.clientHeight - %2;")
          << scriptLines(QStringLiteral(R"js(
                  me._%1.wzAvailableHeightWithScale = me._%1.getBoundingClientRect().height - me._%1__vertScrollBg.getBoundingClientRect().width;
                  me._%1__cornerBg.style.visibility = 'inherit';
              } else {
                  me._%1.wzAvailableHeight = me._%1.clientHeight;
                  me._%1.wzAvailableHeightWithScale = me._%1.getBoundingClientRect().height;
                  me._%1__cornerBg.style.visibility = 'hidden';
              }
              me._%1__vertScrollBg.style.height = me._%1.wzAvailableHeight + 'px';
              me._%1.wzVPercentVisible = contentHeight != 0 ? me._%1.wzAvailableHeightWithScale / contentHeight : 0.0;
              if (me._%1.wzVPercentVisible > 1.0) me._%1.wzVPercentVisible = 1.0;
              me._%1.wzScrollHeight =  Math.round(me._%1__vertScrollBg.offsetHeight * me._%1.wzVPercentVisible);
              me._%1__vertScrollFg.style.height = me._%1.wzScrollHeight + 'px';
              me._%1.wzScrollPosY = me._%1.wzScrollPosYPercent * me._%1.wzAvailableHeight;
              me._%1.wzScrollPosY = Math.min(me._%1.wzScrollPosY, me._%1__vertScrollBg.offsetHeight - me._%1__vertScrollFg.offsetHeight);
              me._%1__vertScrollFg.style.top = me._%1.wzScrollPosY + 'px';
              if (me._%1.wzVPercentVisible < 1.0) {
                  let percentScrolled = me._%1.wzScrollPosY / (me._%1__vertScrollBg.offsetHeight - me._%1__vertScrollFg.offsetHeight);
                  me._%1__content.style.top = -(Math.round((me._%1.wzContentHeight * (1.0 - me._%1.wzVPercentVisible)) * percentScrolled)) + me._%1.wzContentTopOffset + 'px';
              }
          } else {
              me._%1.wzAvailableWidth = me._%1.clientWidth;
              me._%1.wzScrollPosY = 0;
              me._%1.wzScrollPosYPercent = 0.0;
      )js")
                             .arg(jsId()));
    // Just top-aligned content goes back to the top when the bar is hidden; the other alignments
    // keep what verticalPlacementCode set.
    if (alignedRow(*area) == 0)
        lines << withId("\t\tme._%1__content.style.top = this.wzContentTopOffset + 'px';");
    // Still inside the branch for a hidden vertical bar: with one bar at most there is no gap to
    // fill. The brace closes the if that this method opened.
    lines << scriptLines(QStringLiteral(R"js(
            me._%1__cornerBg.style.visibility = 'hidden';
        }
    )js")
                             .arg(jsId()));
    return lines;
}
