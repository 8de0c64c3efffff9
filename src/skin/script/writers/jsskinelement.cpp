/*
 * Writes the script that builds one skin element in the player, from its div and style to the
 * functions that report its node and active state. propertiesCode() starts with
 * createElementCode(), adds the element's wz members and ends with styleCode(), which turns the
 * map from cssProperties() into text. The positions in that map come from offsetValue(), which
 * also centres an element. Handler code takes another path: the add methods collect lines in
 * eventHandlerCode by event key, and the has methods ask whether a key holds lines. The variable
 * el in the written script stands for the element being built, so the lines that use it must
 * follow createElementCode().
 */
#include "skin/script/writers/jsskinelement.h"

#include "base/wztextutils.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtext.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skineventnames.h"

#include <QKeySequence>

namespace {

// Triggers of actions that the active-state check reacts to.
constexpr int ActivateSource = 17;
constexpr int DeactivateSource = 18;
// Logic property of a tab index block.
constexpr int TabIndexLogicProperty = 16;

// "' + expr + '" for a value that is script code, so it is spliced into the quoted style text.
QString styleValue(const QString &value)
{
    // A leading "!" marks script code. "!me.w" for width becomes hs+='width : ' + me.w + ';'; in
    // cssStyleLines(), so the value is worked out when the script runs.
    if (value.startsWith(QLatin1Char('!')))
        return QStringLiteral("' + ") + value.mid(1) + QStringLiteral(" + '");
    return value;
}

} // namespace

QStringList cssStyleLines(const QMap<QString, QString> &css)
{
    QStringList lines;
    // The map iterates in key order, so the declarations come out sorted by name and not in the
    // order they were inserted.
    for (auto it = css.cbegin(); it != css.cend(); ++it) {
        const QString value = styleValue(it.value());
        // A key with "@" is written twice, first with the browser prefix and then plain. As later
        // declarations win in CSS, the plain one takes effect where the browser knows it.
        if (it.key().startsWith(QLatin1Char('@'))) {
            const QString name = it.key().mid(1);
            lines << QStringLiteral("hs+=cssPrefix + '%1 : %2;';").arg(name, value)
                  << QStringLiteral("hs+='%1 : %2;';").arg(name, value);
        } else {
            lines << QStringLiteral("hs+='%1 : %2;';").arg(it.key(), value);
        }
    }
    return lines;
}

// Without an element or a skin the member stays null, and the methods below answer that with empty
// results. The parameter hides the member of the same name, hence the this-> in the assignment.
JsSkinElement::JsSkinElement(JavaScriptSkinBase *generator, const SkinElementSPtr &element)
    : generator(generator)
{
    // Only an element that still belongs to a living skin is written.
    if (element && element->skin())
        this->element = element;
}

JsSkinElement::~JsSkinElement() = default;

// ---- Identity and ancestry ----

QString JsSkinElement::jsId() const
{
    return element ? element->jsId() : QString();
}

QString JsSkinElement::typeKey() const
{
    return element ? skinElementTypeKeys.key(element->typeId()) : QString();
}

bool JsSkinElement::isInHotspotTemplate() const
{
    // The walk starts at the element itself, so a hotspot counts as part of its own template.
    for (SkinElementSPtr e = element; e; e = e->parent())
        if (e.dynamicCast<SkinElementHotspot>())
            return true;
    return false;
}

bool JsSkinElement::isInMarkerTemplate() const
{
    for (SkinElementSPtr e = element; e; e = e->parent())
        if (e->markerTarget)
            return true;
    return false;
}

bool JsSkinElement::isInCloner() const
{
    return enclosingClonerSource() != 5;
}

// The nearest cloner wins, and a cloner finds itself first. The 5 returned when there is none is
// the number isInCloner() compares with, so both must change together.
int JsSkinElement::enclosingClonerSource() const
{
    for (SkinElementSPtr e = element; e; e = e->parent())
        if (const auto cloner = e.dynamicCast<SkinElementCloner>())
            return cloner->clonerSource;
    return 5;
}

QSharedPointer<SkinElementScrollarea> JsSkinElement::parentScrollarea() const
{
    if (!element || !element->skin())
        return {};
    return element->enclosingScrollArea().dynamicCast<SkinElementScrollarea>();
}

// ---- Creation and common members ----

QStringList JsSkinElement::createElementCode() const
{
    QStringList lines;
    if (!element)
        return lines;
    const QString id = jsId();
    // Sets both the lasting member me._id and the short-lived el, which the lines of
    // propertiesCode() and styleCode() go on using.
    lines << QStringLiteral("el=me._%1=document.createElement('div');").arg(id);
    // The written function climbs from the element to the top of the document and reports whether
    // an ancestor is being dragged. The loop moves to the parent before its first test, so the
    // element's own flag is not looked at.
    if (isInsideScrollarea()) {
        lines << scriptLines(QStringLiteral(R"js(
        el.isDragging = function() {
            let scrollerParent = me._%1;
            while ((scrollerParent = scrollerParent.parentNode) != null) {
                if (scrollerParent.hasOwnProperty('wzIsDragging') && scrollerParent.wzIsDragging == true) return true;
            }
            return false;
        }
        )js")
                                 .arg(id));
    }
    // styleCode() repeats this condition before it writes the call to wzUpdateAria(). If the two
    // differed, the script could call a function that was never defined.
    if (!element->ariaLabel.isEmpty() || !element->ariaDescription.isEmpty() || !element->ariaDetails.isEmpty()) {
        lines << QStringLiteral("el.wzUpdateAria = function() {");
        const QList<QPair<QString, QString>> attributes{{QStringLiteral("aria-label"), element->ariaLabel},
                                                        {QStringLiteral("aria-description"), element->ariaDescription},
                                                        {QStringLiteral("aria-details"), element->ariaDetails}};
        // The texts pass through player._() inside the function, so each call of wzUpdateAria()
        // looks them up again. Attributes with an empty text are left out.
        for (const auto &[name, text] : attributes)
            if (!text.isEmpty())
                lines << QStringLiteral("\tme._%1.setAttribute('%2', player._('%3'));")
                             .arg(id, name, jsEscapeString(text));
        lines << QStringLiteral("}");
    }
    return lines;
}

QStringList JsSkinElement::propertiesCode() const
{
    QStringList lines = createElementCode();
    if (!element)
        return lines;
    lines << QStringLiteral("el.wzId=\"%1\";").arg(jsEscapeString(element->id()));
    // Anchor 1 is the centred one, as in offsetValue(). Its offset is kept as a bare number
    // without its unit.
    if (element->horizontalAnchor() == 1)
        lines << QStringLiteral("el.wzDx=%1;").arg(scriptNumber(element->x()));
    if (element->verticalAnchor() == 1)
        lines << QStringLiteral("el.wzDy=%1;").arg(scriptNumber(element->y()));

    // A value such as "rotate(5deg);" loses its semicolon and gains a space, so that more
    // transform functions can follow it in the same string. The map built by cssProperties() here
    // has no "transform" entry, which leaves def empty.
    QString defaultTransform = cssProperties().value(QStringLiteral("transform"));
    if (!defaultTransform.isEmpty()) {
        if (defaultTransform.endsWith(QLatin1Char(';')))
            defaultTransform.chop(1);
        defaultTransform += QLatin1Char(' ');
    }
    // Has to come before styleCode(), whose last line may read el.wzParameter to set the initial
    // transform.
    lines << QStringLiteral("el.wzParameter={ rx:0,ry:0,a:%1,sx:%2,sy:%3,def:'%4' };")
                 .arg(scriptNumber(element->angle), scriptNumber(element->scaleX), scriptNumber(element->scaleY),
                      defaultTransform);
    lines
        << QStringLiteral("el.wzVisible=%1;").arg(element->visible ? QStringLiteral("true") : QStringLiteral("false"));
    QString classes = element->cssClasses;
    // "a, b" first becomes "a" and "b" with two spaces between them, and simplified() then reduces
    // these to the single space that className needs.
    classes.replace(QLatin1Char(','), QLatin1Char(' '));
    lines
        << QStringLiteral("el.className=\"wzskin wzskin_%1 %2\";").arg(typeKey(), jsEscapeString(classes.simplified()));
    lines << QStringLiteral("el.wzType='%1';").arg(typeKey());
    lines << styleCode();
    return lines;
}

// ---- Style ----

QMap<QString, QString> JsSkinElement::cssProperties() const
{
    QMap<QString, QString> css;
    if (!element)
        return css;
    // Only when both custom positions are switched on and empty is the element left to the normal
    // page flow. If just one is empty, the element is still absolute and only that side is
    // missing.
    const bool noPosition =
        element->useXPosCss() && element->xPosCss().isEmpty() && element->useYPosCss() && element->yPosCss().isEmpty();
    if (!noPosition) {
        css.insert(QStringLiteral("position"), QStringLiteral("absolute"));
        const QString left = leftPositionExpression();
        // With anchor 2 the same offset is measured from the opposite edge, so only the property
        // name changes: "right" here and "bottom" below.
        if (!left.isEmpty())
            css.insert(element->horizontalAnchor() == 2 ? QStringLiteral("right") : QStringLiteral("left"), left);
        const QString top = topPositionExpression();
        if (!top.isEmpty())
            css.insert(element->verticalAnchor() == 2 ? QStringLiteral("bottom") : QStringLiteral("top"), top);
    }
    const QString width = widthValue();
    if (!width.isEmpty())
        css.insert(QStringLiteral("width"), width);
    const QString height = heightValue();
    if (!height.isEmpty())
        css.insert(QStringLiteral("height"), height);
    // Full opacity is the CSS default and needs no declaration.
    if (element->alpha != 1.0f)
        css.insert(QStringLiteral("opacity"), scriptNumber(element->alpha));
    // "inherit" is used instead of "visible" because a visible child would show through a hidden
    // parent. An element with alpha 0 is hidden as well, which also keeps it from catching the
    // mouse.
    css.insert(QStringLiteral("visibility"),
               element->visible && element->alpha > 0 ? QStringLiteral("inherit") : QStringLiteral("hidden"));
    // 3 leaves the cursor to the surrounding CSS, 2 is the pointer, and other values give the
    // default arrow.
    if (element->cursor != 3)
        css.insert(QStringLiteral("cursor"),
                   element->cursor == 2 ? QStringLiteral("pointer") : QStringLiteral("default"));
    return css;
}

QStringList JsSkinElement::styleCode() const
{
    QStringList lines;
    if (!element)
        return lines;
    const QMap<QString, QString> css = cssProperties();
    // The style text is gathered in hs and set in one go further down. The order of the appended
    // parts matters, because a later declaration of the same property overrides an earlier one.
    lines << QStringLiteral("hs ='';");
    // -10000 stands for no z-index of its own.
    if (element->zIndex != -10000)
        lines << QStringLiteral("hs+='z-index: %1;';").arg(element->zIndex);
    lines << cssStyleLines(css);
    lines << (element->permeable ? QStringLiteral("hs+='pointer-events:none;';")
                                 : QStringLiteral("hs+='pointer-events:auto;';"));
    // The custom styles come last in hs, so they can override the position, size, visibility and
    // pointer-events written before them.
    if (!element->cssStyles.isEmpty()) {
        QString styles = jsEscapeString(element->cssStyles.simplified());
        // A single quote would end the script literal around the styles. CSS accepts either kind,
        // so font-family: 'Arial' works just as well with double quotes.
        styles.replace(QLatin1Char('\''), QLatin1Char('"'));
        lines << QStringLiteral("hs+='%1';").arg(styles);
    }
    // Setting the attribute replaces the whole inline style. Assignments to el.style, such as the
    // transform lines below, must therefore come after it or they would be lost.
    lines << QStringLiteral("el.setAttribute('style',hs);");

    const bool hasTabIndexLogic = !element->logicBlock(TabIndexLogicProperty).isNull();
    const auto text = element.dynamicCast<SkinElementText>();
    // With a tab index logic block the attribute is written even for -1, giving the element a
    // starting value. Text elements with a scroll bar get none here.
    if ((element->tabIndex != -1 || hasTabIndexLogic) && !(text && text->scrollBar))
        lines << QStringLiteral("el.setAttribute('tabindex', '%1');").arg(element->tabIndex);
    if (!element->ariaLabel.isEmpty() || !element->ariaDescription.isEmpty() || !element->ariaDetails.isEmpty())
        lines << QStringLiteral("el.wzUpdateAria();");
    if (element->ariaHidden)
        lines << QStringLiteral("el.setAttribute('aria-hidden', 'true');");
    if (!element->ariaRole.isEmpty())
        lines << QStringLiteral("el.setAttribute('role', '%1');").arg(jsEscapeString(element->ariaRole));
    // -1 means no shortcut. PortableText gives the same key names whatever the language or
    // platform the editor runs on, for instance "Ctrl+A".
    if (element->keyCode != -1)
        lines << QStringLiteral("el.setAttribute('aria-keyshortcuts', '%1');")
                     .arg(QKeySequence(element->keyCode).toString(QKeySequence::PortableText));
    const int origin[3] = {0, 50, 100};
    // The nine positions count row by row from the top left: the remainder by 3 is the column and
    // the quotient the row. For 5 that is column 2 and row 1, so '100% 50%', the middle of the
    // right edge. The bound keeps a stray value from reading outside origin.
    const int center = qBound(0, element->center, 8);
    lines << QStringLiteral("el.style.transformOrigin='%1% %2%';").arg(origin[center % 3]).arg(origin[center / 3]);
    // The transform is written only when angle or scale differ from their neutral values.
    if (element->angle != 0.0f || element->scaleX != 1.0f || element->scaleY != 1.0f)
        lines << QStringLiteral("el.style.transform=parameterToTransform(el.wzParameter);");
    return lines;
}

int JsSkinElement::innerOffset() const
{
    return 0;
}

QString JsSkinElement::innerCssStyles() const
{
    return element ? jsEscapeString(element->cssStylesInner.simplified()) : QString();
}

QStringList JsSkinElement::embeddedImages(const QString &target, const QByteArray &data, const QString &mimeType) const
{
    // The data is cut into pieces of 450 characters to keep the script lines short. 1000 bytes
    // make 1336 base64 characters and so three lines, with 450, 450 and 436 characters.
    constexpr int PieceLength = 450;
    const QString base64 = QString::fromLatin1(data.toBase64());
    QStringList lines;
    const QString first = base64.left(PieceLength);
    // Without a target the result is a bare expression with no semicolon at its end, ready to
    // stand inside a larger statement.
    if (target.isEmpty())
        lines << QStringLiteral("'data:%1;base64,%2'").arg(mimeType, first);
    else
        lines << QStringLiteral("%1='data:%2;base64,%3'").arg(target, mimeType, first);
    for (qsizetype start = PieceLength; start < base64.size(); start += PieceLength) {
        // The "+" goes on the line before the new piece, so the last line never ends in a dangling
        // operator.
        lines.last() += QLatin1Char('+');
        lines << QStringLiteral("\t'%1'").arg(base64.mid(start, PieceLength));
    }
    if (!target.isEmpty())
        lines.last() += QLatin1Char(';');
    return lines;
}

// ---- Code of the generator's later phases ----

QStringList JsSkinElement::updateCode() const
{
    return {};
}

QStringList JsSkinElement::initCode() const
{
    return {};
}

QStringList JsSkinElement::resetCode() const
{
    return {};
}

bool JsSkinElement::prepare(const QSharedPointer<WzProgress> &)
{
    return true;
}

void JsSkinElement::eventCode() {}

// ---- Active state and node ----

QStringList JsSkinElement::isActiveCode() const
{
    QStringList lines;
    if (!element)
        return lines;
    // The written function calls wzElementNodeId() for markers and hotspots, so the code of
    // elementNodeIdCode() has to reach the script too.
    lines << QStringLiteral("me._%1.wzIsActive=function() {").arg(jsId());
    if (element->markerTarget || element.dynamicCast<SkinElementHotspot>()) {
        lines << QStringLiteral("\treturn player.getCurrentNode()==this.wzElementNodeId();");
    } else {
        const SkinElementSPtr parent = element->parent();
        // An element directly below the top one has nobody to ask and is not active. Deeper ones
        // pass the question to their parent, until it reaches a marker or hotspot that can compare
        // nodes.
        if (parent && parent->parent())
            lines << scriptLines(QStringLiteral(R"js(
                if ((this.parentNode) && (this.parentNode.wzIsActive)) {
                    return this.parentNode.wzIsActive();
                }
            )js"));
        lines << QStringLiteral("\treturn false;");
    }
    lines << QStringLiteral("}");
    return lines;
}

QStringList JsSkinElement::elementNodeIdCode() const
{
    QStringList lines;
    if (!element)
        return lines;
    lines << QStringLiteral("el.wzElementNodeId=function() {");
    const SkinElementSPtr parent = element->parent();
    // The parent's answer comes first, so the elements nested in one template agree on a node. The
    // lines after this are the fallback for when the parent has no such function.
    if (parent && parent->parent())
        lines << scriptLines(QStringLiteral(R"js(
            if ((this.parentNode) && (this.parentNode.wzElementNodeId)) {
                return this.parentNode.wzElementNodeId();
            }
        )js"));
    // Inside a marker or hotspot template the node is the one stored in me.wzNodeId. Elsewhere it
    // is whichever node the player shows at the time of the call.
    if (isInMarkerTemplate() || isInHotspotTemplate())
        lines << QStringLiteral("\treturn me.wzNodeId;");
    else
        lines << QStringLiteral("\treturn player.getCurrentNode();");
    lines << QStringLiteral("}");
    return lines;
}

void JsSkinElement::activeChangeCode()
{
    if (!element)
        return;
    bool reacts = false;
    // The check is written only for elements with an activate or deactivate action; for others it
    // would have no handler to serve.
    for (const SkinElementActionSPtr &action : element->actions)
        reacts = reacts || (action && (action->source == ActivateSource || action->source == DeactivateSource));
    if (!reacts)
        return;
    const QString e = QStringLiteral("me._") + jsId();
    // The last state is compared and stored before a handler runs, so a handler is called on a
    // change and not at every event. As long as wzLastIsActive is undefined it differs from both
    // true and false, so the first check then counts as a change. The inner tests allow for an
    // element that has only one of the two handlers.
    addConfigLoadedCode(
        {QStringLiteral("if (") + e + QStringLiteral(".wzLastIsActive!=") + e + QStringLiteral(".wzIsActive()) {"),
         QStringLiteral("\t") + e + QStringLiteral(".wzLastIsActive=") + e + QStringLiteral(".wzIsActive();"),
         QStringLiteral("\tif (") + e + QStringLiteral(".wzIsActive()) {"),
         QStringLiteral("\t\tif (") + e + QStringLiteral(".wzActivate) ") + e + QStringLiteral(".wzActivate();"),
         QStringLiteral("\t} else {"),
         QStringLiteral("\t\tif (") + e + QStringLiteral(".wzDeactivate) ") + e + QStringLiteral(".wzDeactivate();"),
         QStringLiteral("\t}"), QStringLiteral("}")});
}

// ---- Geometry ----

QRect JsSkinElement::rect() const
{
    return element ? element->rect() : QRect();
}

int JsSkinElement::parentBorderWidth() const
{
    const SkinElementSPtr parent = element ? element->parent() : SkinElementSPtr();
    // A missing parent, or one that is no rectangle, fails the cast and counts as having no
    // border.
    const auto rectangle = parent.dynamicCast<SkinElementAbstractRectangle>();
    return rectangle ? rectangle->borderWidth() : 0;
}

int JsSkinElement::borderWidth() const
{
    return 0;
}

QString JsSkinElement::offsetValue(bool horizontal) const
{
    if (!element)
        return {};
    const bool useCss = horizontal ? element->useXPosCss() : element->useYPosCss();
    // A custom CSS position wins over anchor and number. spaceCalcOperators() prepares it because
    // CSS accepts + and - inside calc() only with spaces around them.
    if (useCss)
        return jsEscapeString(spaceCalcOperators(horizontal ? element->xPosCss() : element->yPosCss()));
    const double offset = horizontal ? element->x() : element->y();
    const QString unit = horizontal ? element->xUnitCss() : element->yUnitCss();
    const bool centred = (horizontal ? element->horizontalAnchor() : element->verticalAnchor()) == 1;
    // Moves the element back by half its outer size, border included. A width of 100px with a
    // border of 4 and an offset of -10px gives calc(50% - ((100px + 4px) / 2) - 10px). The sign
    // becomes the operator and the number is written without it.
    if (centred)
        return QStringLiteral("calc(50% - ((%1 + %2px) / 2) %3 %4%5)")
            .arg(horizontal ? widthValue() : heightValue())
            .arg(horizontal ? element->horizontalBorderWidth() : element->verticalBorderWidth())
            .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"), scriptNumber(qAbs(offset)), unit);
    return scriptNumber(offset) + unit;
}

QString JsSkinElement::leftPosition() const
{
    return offsetValue(true);
}

QString JsSkinElement::topPosition() const
{
    return offsetValue(false);
}

QString JsSkinElement::widthValue() const
{
    return element ? scriptNumber(element->width()) + QStringLiteral("px") : QString();
}

QString JsSkinElement::heightValue() const
{
    return element ? scriptNumber(element->height()) + QStringLiteral("px") : QString();
}

QString JsSkinElement::leftPositionExpression() const
{
    const QString value = leftPosition();
    // Only values with a "$" can hold placeholders, so others skip the expansion. leftPosition()
    // itself keeps returning the unexpanded text.
    return value.contains(QLatin1Char('$')) ? expandCssPlaceholders(value) : value;
}

QString JsSkinElement::topPositionExpression() const
{
    const QString value = topPosition();
    return value.contains(QLatin1Char('$')) ? expandCssPlaceholders(value) : value;
}

// ---- Event code ----

void JsSkinElement::addEventCode(const QString &key, const QStringList &lines)
{
    // The first use of a key creates its list and later calls append to it, so the code of several
    // callers runs in the order it was added.
    eventHandlerCode[key] += lines;
}

bool JsSkinElement::hasEventCode(const QString &key) const
{
    // Tests for lines and not for the key, since adding an empty list also creates an entry.
    // value() reads without inserting one.
    return !eventHandlerCode.value(key).isEmpty();
}

// This method and the similar ones down to addSizeChangedCode() only choose the key and leave the
// rest to addEventCode(), so calling one repeatedly adds code and replaces nothing.
void JsSkinElement::addActivateCode(const QStringList &lines)
{
    addEventCode(SkinEvent::Activate, lines);
}
void JsSkinElement::addBeforeChangeNodeCode(const QStringList &lines)
{
    addEventCode(SkinEvent::BeforeChangeNode, lines);
}
void JsSkinElement::addChangeNodeCode(const QStringList &lines)
{
    addEventCode(SkinEvent::ChangeNode, lines);
}
void JsSkinElement::addClickCode(const QStringList &lines)
{
    addEventCode(SkinEvent::Click, lines);
}
void JsSkinElement::addCTimerCode(const QStringList &lines)
{
    addEventCode(SkinEvent::ClonerTimer, lines);
}
void JsSkinElement::addDeactivateCode(const QStringList &lines)
{
    addEventCode(SkinEvent::Deactivate, lines);
}
void JsSkinElement::addDblClickCode(const QStringList &lines)
{
    addEventCode(SkinEvent::DblClick, lines);
}
void JsSkinElement::addFullscreenEnterCode(const QStringList &lines)
{
    addEventCode(SkinEvent::FullscreenEnter, lines);
}
void JsSkinElement::addEnterVrCode(const QStringList &lines)
{
    addEventCode(SkinEvent::EnterVr, lines);
}
void JsSkinElement::addFullscreenExitCode(const QStringList &lines)
{
    addEventCode(SkinEvent::FullscreenExit, lines);
}
void JsSkinElement::addExitVrCode(const QStringList &lines)
{
    addEventCode(SkinEvent::ExitVr, lines);
}
void JsSkinElement::addImagesReadyCode(const QStringList &lines)
{
    addEventCode(SkinEvent::ImagesReady, lines);
}
void JsSkinElement::addLateInitCode(const QStringList &lines)
{
    addEventCode(SkinEvent::LateInit, lines);
}
void JsSkinElement::addConfigLoadedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::ConfigLoaded, lines);
}
void JsSkinElement::addTilesReadyCode(const QStringList &lines)
{
    addEventCode(SkinEvent::TilesReady, lines);
}
void JsSkinElement::addMediaEndedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MediaEnded, lines);
}
void JsSkinElement::addMouseDownCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MouseDown, lines);
}
void JsSkinElement::addMouseOverCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MouseOver, lines);
}
void JsSkinElement::addMouseHoverCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MouseHover, lines);
}
void JsSkinElement::addMouseOutCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MouseOut, lines);
}
void JsSkinElement::addMouseUpCode(const QStringList &lines)
{
    addEventCode(SkinEvent::MouseUp, lines);
}
void JsSkinElement::addPlayerClickCode(const QStringList &lines)
{
    addEventCode(SkinEvent::PlayerClick, lines);
}
void JsSkinElement::addPlayerDblClickCode(const QStringList &lines)
{
    addEventCode(SkinEvent::PlayerDblClick, lines);
}
void JsSkinElement::addPlayerDownCode(const QStringList &lines)
{
    addEventCode(SkinEvent::PlayerDown, lines);
}
void JsSkinElement::addPlayerStateChangedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::PlayerStateChanged, lines);
}
void JsSkinElement::addPlayerUpCode(const QStringList &lines)
{
    addEventCode(SkinEvent::PlayerUp, lines);
}
void JsSkinElement::addPressedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::Pressed, lines);
}
void JsSkinElement::addTilesRequestedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::TilesRequested, lines);
}
void JsSkinElement::addTimerCode(const QStringList &lines)
{
    addEventCode(SkinEvent::Timer, lines);
}
void JsSkinElement::addSizeChangedCode(const QStringList &lines)
{
    addEventCode(SkinEvent::SizeChanged, lines);
}

// The variable's name is part of the key, so each variable has a list of its own and a change of
// one does not run the code of another.
void JsSkinElement::addVarChangedCode(const QString &variable, const QStringList &lines)
{
    addEventCode(QString(SkinEvent::VarChangedPrefix) + variable, lines);
}

// Either list is enough, because the check written by activeChangeCode() tests for each handler
// separately.
bool JsSkinElement::hasActivationCode() const
{
    return hasEventCode(SkinEvent::Activate) || hasEventCode(SkinEvent::Deactivate);
}

bool JsSkinElement::hasMouseOverCode() const
{
    return hasEventCode(SkinEvent::MouseOver);
}

bool JsSkinElement::hasMouseHoverCode() const
{
    return hasEventCode(SkinEvent::MouseHover);
}

bool JsSkinElement::hasPressedCode() const
{
    return hasEventCode(SkinEvent::Pressed);
}
