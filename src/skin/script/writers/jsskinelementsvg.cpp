/*
 * Writes the script that builds an SVG element as stacked img elements inside the container from
 * the resizable base, and the mouse code that switches between them. Each picture is either
 * embedded in the script or written as a file, as decided by embedsPicture(). The creation code
 * and the event code test the same over and active data, so handlers refer only to imgs that were
 * created. The generated lines share the script variables el, els and hs, which makes their order
 * important.
 */
#include "skin/script/writers/jsskinelementsvg.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/script/skinscripthelpers.h"

#include <cmath>

// The img must already be stored in its member of "me" when these lines run. An embedded picture
// goes through the script variable hs and overwrites it, so a caller that builds a style in hs has
// to start it afterwards.
void JsSkinElementSvg::svgSourceCode(QStringList &lines, const QByteArray &data, const QString &letter) const
{
    const QString target = QStringLiteral("me._%1__img").arg(jsId()) + letter;
    if (embedsPicture(data)) {
        lines << embeddedImages(QStringLiteral("hs"), data, QStringLiteral("image/svg+xml"));
        lines << QStringLiteral("%1.setAttribute('src',hs);").arg(target);
        return;
    }
    // For an element whose jsId() is "x1", the over picture in the folder "images" becomes
    // images/x1__o.svg, or images/x1__o.png when SVGs are converted. The normal picture has no
    // suffix.
    QString name = imageFolder() + QLatin1Char('/') + jsId();
    if (!letter.isEmpty())
        name += QStringLiteral("__") + letter;
    name += svgToPng() ? QStringLiteral(".png") : QStringLiteral(".svg");
    // The pixel size is the element's size rounded to whole pixels, with halves going up: 40.5 by
    // 20.2 gives 41 by 20.
    const QSize size(int(std::lround(element->width())), int(std::lround(element->height())));
    lines << QStringLiteral("%1.setAttribute('src',basePath + '%2');").arg(target, addSvgOutputFile(name, data, size));
}

QStringList JsSkinElementSvg::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    const auto svg = element.dynamicCast<SkinElementSvg>();
    if (!svg)
        return lines;
    const QString id = jsId();
    const QString inner = innerCssStyles();
    lines << QStringLiteral("els=me._%1__img=document.createElement('img');").arg(id)
          << QStringLiteral("els.className='wzskin wzskin_%1';").arg(typeKey());
    svgSourceCode(lines, svg->normalData, QString());
    // hs may still hold the embedded picture from svgSourceCode(), so it is emptied before the
    // style is collected.
    lines << QStringLiteral("hs ='';")
          << QStringLiteral("hs += 'position: absolute;top: 0px;left: 0px;width: 100%;height: "
                            "100%;-webkit-user-drag:none;pointer-events:none;%1;';")
                 .arg(inner);
    lines << imageBorderRadiusCode();
    // The dragstart handler returns false to keep the browser from dragging the picture. The style
    // has to be complete here, as later additions to hs would not reach the img.
    lines << scriptLines(QStringLiteral(R"js(
    els.setAttribute('style', hs);
    els['ondragstart']=function() { return false; };
    el.appendChild(els);
    el.wzSubElement = els;
    )js"));

    // Over and active pictures: hidden imgs stacked above the normal one.
    const auto stateImg = [&](const QString &var, const QString &letter, const QByteArray &data,
                              const QString &member) {
        lines << QStringLiteral("%1=me._%2__img%3=document.createElement('img');").arg(var, id, letter)
              << QStringLiteral("%1.className='wzskin wzskin_%2';").arg(var, typeKey());
        svgSourceCode(lines, data, letter);
        // The style is passed as a literal, so whatever svgSourceCode() left in hs does not matter
        // here. With pointer-events:none the mouse reaches the container rather than the imgs.
        lines << QStringLiteral("%1.setAttribute('style','position: absolute;top: 0px;left: 0px;width: 100%;height: "
                                "100%;-webkit-user-drag:none;visibility:hidden;pointer-events:none;%2;');")
                     .arg(var, inner)
              << scriptLines(QStringLiteral(R"js(
              %1['ondragstart']=function() { return false; };
              el.appendChild(%1);
              )js")
                                 .arg(var))
              << QStringLiteral("el.%1 = %2;").arg(member, var);
    };
    if (!svg->overData.isEmpty())
        stateImg(QStringLiteral("elo"), QStringLiteral("o"), svg->overData, QStringLiteral("wzSubElementOver"));
    if (!svg->activeData.isEmpty())
        stateImg(QStringLiteral("ela"), QStringLiteral("a"), svg->activeData, QStringLiteral("wzSubElementActive"));

    if (!svg->altText.isEmpty()) {
        // The alt text is escaped because it ends up in script code. The call that follows applies
        // it once at creation.
        lines << altTextUpdateCode(QStringLiteral("me._") + id, jsEscapeString(svg->altText));
        lines << QStringLiteral("me._%1.wzUpdateText();").arg(id);
    }
    return lines;
}

void JsSkinElementSvg::eventCode()
{
    const auto svg = element.dynamicCast<SkinElementSvg>();
    if (!svg)
        return;
    const QString img = QStringLiteral("me._%1__img").arg(jsId());
    const bool over = !svg->overData.isEmpty();
    if (over) {
        // Shown imgs get "inherit" rather than "visible", so they stay hidden when the container
        // itself is hidden.
        addMouseOverCode({img + QStringLiteral(".style.visibility='hidden';"),
                          img + QStringLiteral("o.style.visibility='inherit';")});
        addMouseOutCode({img + QStringLiteral(".style.visibility='inherit';"),
                         img + QStringLiteral("o.style.visibility='hidden';")});
    }
    if (!svg->activeData.isEmpty()) {
        addMouseUpCode(img + QStringLiteral("a.style.visibility='hidden';"));
        addMouseDownCode(img + QStringLiteral("a.style.visibility='inherit';"));
        // The pointer can leave the element while the button is down, so leaving also takes the
        // active picture away.
        addMouseOutCode(img + QStringLiteral("a.style.visibility='hidden';"));
        if (over) {
            // On release a touch device goes back to the normal picture, as no pointer keeps
            // hovering. With a mouse the pointer is still over the element, so the over picture
            // returns.
            addMouseUpCode(QStringList{
                QStringLiteral("if (skin.player.getHasTouch()) {"),
                QStringLiteral("\t") + img + QStringLiteral(".style.visibility='inherit';"), QStringLiteral("} else {"),
                QStringLiteral("\t") + img + QStringLiteral("o.style.visibility='inherit';"), QStringLiteral("}")});
            addMouseDownCode(img + QStringLiteral("o.style.visibility='hidden';"));
        }
    }
}
