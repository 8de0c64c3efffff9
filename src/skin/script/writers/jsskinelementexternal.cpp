/*
 * Generates the script for an element that shows a picture in an img inside its div. The creation
 * code builds the img, defines the functions that load and translate its source, and then picks
 * the first source by the form of the URL. The size-changed code fits the picture into the div and
 * aligns or scrolls it, working from the natural size the browser reports. A hotspot's custom
 * image takes its own path through all of this: its dimensions come from the hotspot, and the
 * initialisation code resizes the div itself to match.
 */
#include "skin/script/writers/jsskinelementexternal.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/script/skinscripthelpers.h"

namespace {

// URL value that stands for the hotspot's own picture instead of a file to load.
constexpr QLatin1String CustomImage("_custom");

// The fit of the picture into the element by fit mode (0 none ... 5 fill).
QStringList fitLines(int mode, bool customImage)
{
    // One side takes the parent's size and the other follows from the aspect ratio: a parent width
    // of 400 and a ratio of 2 give a height of 200. Clearing the other style lets the browser keep
    // the proportions.
    const QStringList byWidth{QStringLiteral("currentWidth = parentWidth;"),
                              QStringLiteral("currentHeight = Math.round(parentWidth / aspectRatioImg);"),
                              QStringLiteral("img.style.width=parentWidth + 'px';"),
                              QStringLiteral("img.style.height='';")};
    const QStringList byHeight{QStringLiteral("currentHeight = parentHeight;"),
                               QStringLiteral("currentWidth = Math.round(parentHeight * aspectRatioImg);"),
                               QStringLiteral("img.style.width='';"),
                               QStringLiteral("img.style.height=parentHeight + 'px';")};
    const auto either = [](const QStringList &first, const QStringList &second) {
        return QStringList{QStringLiteral("if (aspectRatioDiv > aspectRatioImg) {")} + indentLines(first, 1)
               + QStringList{QStringLiteral("} else {")} + indentLines(second, 1) + QStringList{QStringLiteral("};")};
    };
    // For a 400x200 element and a square picture the ratios are 2 and 1. Mode 1 then fits by
    // height and shows the whole picture at 200x200; mode 2 fits by width, so the picture covers
    // the element at 400x400 and overflows it. Modes 3 and 4 fix one side whatever the ratios are,
    // and mode 5 ignores the proportions.
    switch (mode) {
    case 1:
        return either(byHeight, byWidth);
    case 2:
        return either(byWidth, byHeight);
    case 3:
        return byWidth;
    case 4:
        return byHeight;
    case 5:
        return {QStringLiteral("currentWidth = parentWidth;"), QStringLiteral("currentHeight = parentHeight;"),
                QStringLiteral("img.style.width=parentWidth + 'px';"),
                QStringLiteral("img.style.height=parentHeight + 'px';")};
    default:
        // Only the variables needed for placement are set here, because the creation code has
        // already given the img its custom size.
        if (customImage)
            return {QStringLiteral("if ((hotspot) && (hotspot.customimage)) {"),
                    QStringLiteral("\tcurrentWidth  = hotspot.customimagewidth;"),
                    QStringLiteral("\tcurrentHeight = hotspot.customimageheight;"), QStringLiteral("}")};
        return {QStringLiteral("currentWidth = img.naturalWidth;"),
                QStringLiteral("currentHeight = img.naturalHeight;"),
                QStringLiteral("img.style.width = currentWidth + 'px';"),
                QStringLiteral("img.style.height = currentHeight + 'px';")};
    }
}

// Placement along one axis: pinned or centred while the picture fits or nothing
// scrolls, else pinned to the start with the element scrolled to the aligned part.
QStringList placementLines(const QString &e, int part, bool horizontal)
{
    const QString size = horizontal ? QStringLiteral("currentWidth") : QStringLiteral("currentHeight");
    const QString client = horizontal ? QStringLiteral("clientWidth") : QStringLiteral("clientHeight");
    const QString start = horizontal ? QStringLiteral("left") : QStringLiteral("top");
    const QString end = horizontal ? QStringLiteral("right") : QStringLiteral("bottom");
    const QString margin = horizontal ? QStringLiteral("marginLeft") : QStringLiteral("marginTop");
    const QString scroll = horizontal ? QStringLiteral("scrollLeft") : QStringLiteral("scrollTop");
    // The part is 0 for the start, 1 for the middle and 2 for the end of the axis. The comparison
    // is made when the script runs, so one element can change branch as its size changes.
    QStringList lines{QStringLiteral("if (!%1.wzScrollbars || %2 < %1.%3) {").arg(e, size, client)};
    // The opposite side is cleared each time so that an earlier placement does not stay in force.
    // Centring puts the start at 50% and pulls it back by half the picture: a size of 300 gives a
    // margin of -150px.
    if (part == 2)
        lines << QStringLiteral("\timg.style.%1='';").arg(start) << QStringLiteral("\timg.style.%1='0px';").arg(end);
    else if (part == 1)
        lines << QStringLiteral("\timg.style.%1='';").arg(end) << QStringLiteral("\timg.style.%1='50%';").arg(start)
              << QStringLiteral("\timg.style.%1='-' + %2/2 + 'px';").arg(margin, size);
    else
        lines << QStringLiteral("\timg.style.%1='';").arg(end) << QStringLiteral("\timg.style.%1='0px';").arg(start);
    // The margin has to go back to zero here, since the centred branch may have left a negative
    // one that would push the picture's start out of scrolling reach.
    lines << scriptLines(QStringLiteral(R"js(
    } else {
        img.style.%1='';
    )js")
                             .arg(end))
          << QStringLiteral("\timg.style.%1='0px';").arg(start) << QStringLiteral("\timg.style.%1='0px';").arg(margin);
    // For the end, the browser limits the oversized scroll value to the furthest position. For the
    // middle, a picture of 1000 in a client size of 400 scrolls to 500 - 200 = 300. Start
    // alignment leaves the scroll position alone.
    if (part == 2)
        lines << QStringLiteral("\t%1.%2=%3;").arg(e, scroll, size);
    else if (part == 1)
        lines << QStringLiteral("\t%1.%2=%3 / 2 - %1.%4 / 2;").arg(e, scroll, size, client);
    lines << QStringLiteral("}");
    return lines;
}

} // namespace

QMap<QString, QString> JsSkinElementExternal::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementRectangle::cssProperties();
    const auto external = element.dynamicCast<SkinElementExternal>();
    // Without clipping the inherited overflow stays, even if scrollbars are switched on.
    if (external && external->externalClip)
        css.insert(QStringLiteral("overflow"),
                   external->externalScrollbars ? QStringLiteral("auto") : QStringLiteral("hidden"));
    return css;
}

QStringList JsSkinElementExternal::createElementCode() const
{
    QStringList lines = JsSkinElementRectangle::createElementCode();
    const auto external = element.dynamicCast<SkinElementExternal>();
    if (!external)
        return lines;
    const QString id = jsId();
    const QString e = QStringLiteral("me._") + id;
    const QString url = external->url();
    // The hotspot's custom image exists only in a hotspot template's code; elsewhere
    // "hotspot" is undefined and the element stays empty.
    const bool custom = url == CustomImage;
    const bool customInTemplate = custom && isInHotspotTemplate();

    lines << QStringLiteral("els=me._%1__img=document.createElement('img');").arg(id)
          << QStringLiteral("els.className='wzskin wzskin_%1';").arg(typeKey()) << QStringLiteral("hs ='';")
          << QStringLiteral("hs += 'position: absolute;-webkit-user-drag:none;pointer-events:none;%1;';")
                 .arg(innerCssStyles());
    // Must stay before the setAttribute call below, which applies the style text collected in hs
    // and is followed by its reset.
    lines << imageBorderRadiusCode();
    // The natural size is known only after loading, so the position is updated from onload.
    lines << scriptLines(QStringLiteral(R"js(
    els.setAttribute('style', hs);
    els.onload=function() {%1.wzUpdatePosition();}
    el.appendChild(els);
    el.wzSubElement = els;
    hs ='';
    )js")
                             .arg(e));

    lines << QStringLiteral("el.wzAltText=\"%1\";").arg(jsEscapeString(external->altText))
          << QStringLiteral("el.wzScrollbars=%1;")
                 .arg(external->externalScrollbars ? QStringLiteral("true") : QStringLiteral("false"));

    // wzText_untranslated keeps the source as given and wzText the translated one in use. The
    // picture reloads only when the translation differs, so a language change does not reload an
    // unchanged picture. wzUpdateImage first collapses the img to 0px and empties its source,
    // which keeps the old picture from showing while the new one loads.
    lines << scriptLines(QStringLiteral(R"js(
    el.wzUpdateText = function() {
        %1.wzSubElement.setAttribute('alt', player._(%1.wzAltText));
        %1.wzUpdateImageTranslation();
    }
    el.wzSetImage = function(img) {
        %1.wzText_untranslated = img;
        %1.wzUpdateImageTranslation();
    }
    el.wzUpdateImage = function() {
        %1.wzSubElement.style.width = '0px';
        %1.wzSubElement.style.height = '0px';
        %1.wzSubElement.src='';
        %1.wzSubElement.src=%1.wzText;
    }
    el.wzUpdateImageTranslation = function() {
        if (%1.wzText != player._(%1.wzText_untranslated)) {
            %1.wzText = player._(%1.wzText_untranslated);
            %1.wzUpdateImage()
        }
    }
    )js")
                             .arg(e));

    // The URL goes into a double-quoted literal, so it is escaped like every skin text.
    QList<int> updateEvents;
    // Fills updateEvents as well, so it has to run before the listeners are written.
    const QString expression = urlExpression(jsEscapeString(url), updateEvents);
    const QString updateCall = e + QStringLiteral(".wzUpdateImagePlaceholder();");
    lines << updateListenersCode(updateEvents, updateCall);

    if (custom) {
        if (customInTemplate)
            lines << scriptLines(QStringLiteral(R"js(
            if ((hotspot) && (hotspot.customimage)) {
                el.wzText=el.wzText_untranslated=hotspot.customimage;
                els.setAttribute('src', hotspot.customimage);
                els.style.width=hotspot.customimagewidth + 'px';
                els.style.height=hotspot.customimageheight + 'px';
                me.wzUse3d = hotspot.use3D;
                me.wz3dDistance = hotspot.distance3D;
            }
            )js"));
    } else if (url.contains(QLatin1Char('$'))) {
        // The expression is evaluated anew on each call, and the picture is reloaded only if the
        // result has changed.
        lines << QStringLiteral("el.wzUpdateImagePlaceholder = function() {")
              << QStringLiteral("\tif (%1.wzText != \"%2\") {").arg(e, expression)
              << QStringLiteral("\t\t%1.wzText=\"%2\";").arg(e, expression)
              << scriptLines(QStringLiteral(R"js(
                      %1.wzUpdateImage()
                  }
              }
              )js")
                                 .arg(e));
        // Load the picture once now; the listeners only follow later changes.
        lines << QStringLiteral("el.wzUpdateImagePlaceholder();");
    } else if (url.contains(QLatin1Char(':')) || url.startsWith(QLatin1Char('/'))) {
        // A URL with a scheme or a leading slash is used as it stands; a name such as
        // "images/a.png" goes to the last branch and gets basePath in front.
        lines << scriptLines(QStringLiteral(R"js(
        el.wzText=el.wzText_untranslated="%1";
        el.wzUpdateImage();
        )js")
                                 .arg(expression));
    } else {
        lines << scriptLines(QStringLiteral(R"js(
        el.wzText=el.wzText_untranslated=basePath + "%1";
        el.wzUpdateImage();
        )js")
                                 .arg(expression));
    }

    lines << QStringLiteral("els['ondragstart']=function() { return false; };");
    // A custom image outside a hotspot template is given no source above, so it is kept out of the
    // list of pictures to check for loading.
    if (url.size() > 3 && (!custom || customInTemplate))
        lines << QStringLiteral("player.checkLoaded.push(els);");
    // Comes last because it calls functions defined above and compares against the source text set
    // there.
    lines << QStringLiteral("el.wzUpdateText();");
    return lines;
}

void JsSkinElementExternal::eventCode()
{
    const auto external = element.dynamicCast<SkinElementExternal>();
    if (!external)
        return;
    const QString e = QStringLiteral("me._") + jsId();
    QStringList lines{QStringLiteral("var parentWidth = %1.clientWidth;").arg(e),
                      QStringLiteral("var parentHeight = %1.clientHeight;").arg(e),
                      QStringLiteral("var img = %1__img;").arg(e),
                      QStringLiteral("var aspectRatioDiv = %1.clientWidth / %1.clientHeight;").arg(e),
                      QStringLiteral("var aspectRatioImg = img.naturalWidth / img.naturalHeight;")};
    // Caps the available size at the natural size, so a 300 wide picture in a 400 wide element is
    // fitted to 300 and not enlarged. The aspect ratios were taken before this and still describe
    // the real element. Fit mode 0 does not use these variables.
    if (external->externalEnlarge)
        lines << scriptLines(QStringLiteral(R"js(
        if (img.naturalWidth < parentWidth) parentWidth = img.naturalWidth;
        if (img.naturalHeight < parentHeight) parentHeight = img.naturalHeight;
        )js"));
    lines << QStringLiteral("var currentWidth,currentHeight;");
    lines << fitLines(external->externalScaling, external->url() == CustomImage && isInHotspotTemplate());
    // The alignment counts through a 3x3 grid row by row: 5 gives column 2 (right) and row 1
    // (middle). Values outside the grid are clamped to its first or last cell.
    const int alignment = qBound(0, external->externalAlignment, 8);
    lines << placementLines(e, alignment % 3, true) << placementLines(e, alignment / 3, false);
    addSizeChangedCode(lines);
}

// Gives the div the size of the hotspot's custom image, which is known only when the script runs.
// Centred axes then need a new offset, as theirs depends on that size; other anchors keep their
// position.
QStringList JsSkinElementExternal::initCode() const
{
    const auto external = element.dynamicCast<SkinElementExternal>();
    if (!external || external->url() != CustomImage || !isInHotspotTemplate())
        return {};
    const QString e = QStringLiteral("me._") + jsId();
    QStringList lines{QStringLiteral("if ((hotspot) && (hotspot.customimage)) {"),
                      QStringLiteral("\t%1.style.width=hotspot.customimagewidth + 'px';").arg(e),
                      QStringLiteral("\t%1.style.height=hotspot.customimageheight + 'px';").arg(e)};
    const bool centreX = external->horizontalAnchor() == 1;
    if (centreX) {
        // The sign of the offset becomes the operator in calc. With a picture 200 wide, borders
        // totalling 4 and an offset of -20px the result is calc(50% - 102px - 20px).
        lines << QStringLiteral("\tlet d = %1;").arg(scriptNumber(external->x()));
        lines << QStringLiteral("\t%1.style.left='calc(50% - ' + ((hotspot.customimagewidth)/2 + %2) +'px' + ((d<0) ? "
                                "' - ' : ' + ') + Math.abs(d) + '%3)';")
                     .arg(e)
                     .arg(external->horizontalBorderWidth() / 2)
                     .arg(external->xUnitCss());
    }
    if (external->verticalAnchor() == 1) {
        // Both axes share one block, so d is declared here only if the horizontal part has not
        // done so; a second let would be a syntax error.
        lines << QStringLiteral("\t%1d = %2;")
                     .arg(centreX ? QString() : QStringLiteral("let "), scriptNumber(external->y()));
        lines << QStringLiteral("\t%1.style.top='calc(50% - ' + ((hotspot.customimageheight)/2 + %2) +'px' + ((d<0) ? "
                                "' - ' : ' + ') + Math.abs(d) + '%3)';")
                     .arg(e)
                     .arg(external->verticalBorderWidth() / 2)
                     .arg(external->yUnitCss());
    }
    lines << QStringLiteral("}");
    return lines;
}
