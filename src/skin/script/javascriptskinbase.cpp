/*
 * Builds player JavaScript as lists of lines: references to skin elements, code that shows, hides,
 * loads or unloads them, and live CSS transforms. Code goes one of two ways: opacityVisibilityCode
 * and mediaVisibilityCode hand lines back for the caller to place, while modifierCode and the add
 * functions file theirs through appendCode in playerEventCode, keyed by event name. Skin, project,
 * element writers and observed variables are looked up through owner, which may be null; the
 * lookups then give null or empty results. References depend on scopeKind, so it must be set
 * before code is built.
 */
#include "skin/script/javascriptskinbase.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skin.h"
#include "skin/skinelementmodifier.h"

#include "base/wztextutils.h"

// imageFolder is copied once here, so a later change of the folder in owner does not reach this
// object.
JavaScriptSkinBase::JavaScriptSkinBase(JavaScriptSkin *owner)
    : owner(owner)
    , imageFolder(owner ? owner->imageFolder : QString())
{
}

JavaScriptSkinBase::~JavaScriptSkinBase() = default;

// ---- accessors ----

JsSkinElement *JavaScriptSkinBase::elementWriter(const SkinElementSPtr &element) const
{
    if (!owner)
        return nullptr;
    return owner->elementWriters.value(element, nullptr);
}

// The owner's reference is weak, so the result is null without an owner and also once the skin is
// gone; test it before use.
SkinSPtr JavaScriptSkinBase::currentSkin() const
{
    return owner ? owner->skin.toStrongRef() : SkinSPtr();
}

QSharedPointer<WzProject> JavaScriptSkinBase::currentProject() const
{
    return owner ? owner->project.toStrongRef() : QSharedPointer<WzProject>();
}

QStringList JavaScriptSkinBase::extraCodeLines(const QString &) const
{
    return {};
}

// Notes a key once, with the first value that differs from currentValue. A later, different value
// for a key already in the list changes neither the list nor currentValue. Without a list nothing
// is recorded at all.
void JavaScriptSkinBase::noteChangedProperty(QList<int> *changedKeys, int key, const QString &newValue,
                                             QString &currentValue)
{
    if (!changedKeys || newValue == currentValue || changedKeys->contains(key))
        return;
    changedKeys->append(key);
    currentValue = newValue;
}

// Position and size in whole pixels, relative to the parent; an empty rectangle for a null
// element.
QRect JavaScriptSkinBase::elementRect(const SkinElementSPtr &element)
{
    if (!element)
        return {};
    int dx = 0;
    int dy = 0;
    if (const SkinElementSPtr parent = element->parent()) {
        // Inside a rectangle parent the child moves left and up by half the border width, rounded
        // up: a border of 3 gives (3 + 1) / 2 = 2, so dx is -2. Other parents cause no shift.
        if (dynamic_cast<SkinElementRectangle *>(parent.data())) {
            dx = -((parent->borderLeftWidth() + 1) / 2);
            dy = -((parent->borderTopWidth() + 1) / 2);
        }
    }
    // x and y pass through float before being cut to int, so a double just below a whole number,
    // such as 9.9999999999, ends as 10. Width and height are cut directly.
    return QRect(int(float(element->x())) + dx, int(float(element->y())) + dy, int(element->width()),
                 int(element->height()));
}

QString JavaScriptSkinBase::elementReference(const SkinElementSPtr &element) const
{
    // Code in a cloner instance always reaches elements through skin. In a hotspot template only
    // elements outside the hotspot do; those inside, and a null element, get the "me._" prefix.
    const bool skinObject = scopeKind == ScopeClonerInstance
                            || (scopeKind == ScopeHotspotTemplate && element && !element->isInsideHotspot());
    return (skinObject ? QStringLiteral("skin._") : QStringLiteral("me._")) + (element ? element->jsId() : QString());
}

// ---- code sections ----

void JavaScriptSkinBase::appendCode(const QString &key, const QStringList &lines)
{
    // Returning early matters because operator[] below would otherwise create an entry for an
    // event that has no code.
    if (lines.isEmpty())
        return;
    playerEventCode[key].append(lines);
}

void JavaScriptSkinBase::addInitCode(const QStringList &lines)
{
    appendCode(QStringLiteral("_init"), lines);
}

void JavaScriptSkinBase::addLateInitCode(const QStringList &lines)
{
    appendCode(QStringLiteral("_lateinit"), lines);
}

void JavaScriptSkinBase::addTimerCode(const QStringList &lines)
{
    appendCode(QStringLiteral("_timer"), lines);
}

void JavaScriptSkinBase::addHsProxyClickCode(const QStringList &lines)
{
    appendCode(QStringLiteral("hsproxyclick"), lines);
}

void JavaScriptSkinBase::addHsProxyDblClickCode(const QStringList &lines)
{
    appendCode(QStringLiteral("hsproxydblclick"), lines);
}

void JavaScriptSkinBase::addHsProxyOverCode(const QStringList &lines)
{
    appendCode(QStringLiteral("hsproxyover"), lines);
}

void JavaScriptSkinBase::addHsProxyOutCode(const QStringList &lines)
{
    appendCode(QStringLiteral("hsproxyout"), lines);
}

// Ids from 100 up stand for observed variables, lower ones for player events. A variable named foo
// files its lines under "varchanged_foo". An id that is not found in its table drops the lines
// silently.
void JavaScriptSkinBase::addEventCode(int eventId, const QStringList &lines)
{
    QString name;
    if (eventId >= 100) {
        const QString variable = owner ? owner->observedVariables.value(eventId) : QString();
        if (variable.isEmpty())
            return;
        name = QStringLiteral("varchanged_") + variable;
    } else {
        name = skinPlayerEventNames.value(eventId);
        if (name.isEmpty())
            return;
    }
    appendCode(name, lines);
}

void JavaScriptSkinBase::addOutputFile(const QString &name, const QByteArray &bytes)
{
    if (owner)
        owner->addOutputFile(name, bytes);
}

// ---- visibility and media ----

QStringList JavaScriptSkinBase::opacityVisibilityCode(const SkinElementSPtr &element, double opacity,
                                                      const QString &name)
{
    const QString n = name.isEmpty() ? elementReference(element) : name;
    QStringList lines;
    lines << n + QStringLiteral(".style.opacity='") + scriptNumber(opacity) + QStringLiteral("';");
    // Above zero the visibility still follows wzVisible, so raising the opacity does not reveal an
    // element that was hidden on purpose. At zero the element is hidden outright, as a merely
    // transparent one would still take mouse input.
    if (opacity > 0) {
        lines << n + QStringLiteral(".style.visibility=") + n + QStringLiteral(".wzVisible?'inherit':'hidden';");
        lines << mediaVisibilityCode(element, true, false, n);
    } else {
        lines << n + QStringLiteral(".style.visibility='hidden';");
        lines << mediaVisibilityCode(element, false, false, n);
    }
    return lines;
}

// Gives no lines for elements other than external, video and pdf. With toggle set, visible is
// ignored and both branches are written, chosen in the player by wzVisible; that flag must
// therefore already hold the new state when the code runs.
QStringList JavaScriptSkinBase::mediaVisibilityCode(const SkinElementSPtr &element, bool visible, bool toggle,
                                                    const QString &name)
{
    auto *external = dynamic_cast<SkinElementExternal *>(element.data());
    auto *video = dynamic_cast<SkinElementVideo *>(element.data());
    auto *pdf = dynamic_cast<SkinElementPdf *>(element.data());
    if (!external && !video && !pdf)
        return {};
    const QString n = name.isEmpty() ? elementReference(element) : name;
    QStringList lines;
    if (toggle)
        lines << QStringLiteral("if (") + n + QStringLiteral(".wzVisible) {");
    if (visible || toggle) {
        QStringList load;
        // An external element is reloaded from wzText only if hiding clears its source; otherwise
        // its content was kept and a reload would restart it. Video and pdf are instead guarded by
        // their not-loaded flags, so showing them twice does not load them twice.
        if (external && external->unloadOnHide)
            load << n + QStringLiteral(".wzSubElement.src=") + n + QStringLiteral(".wzText;");
        if (video)
            load << QStringLiteral("if (") + n + QStringLiteral(".wzVideoNotLoaded) {")
                 << QStringLiteral("\t") + n + QStringLiteral(".wzInitMedia(") + n + QStringLiteral(".wzVideoSource);")
                 << QStringLiteral("}");
        if (pdf)
            load << QStringLiteral("if (") + n + QStringLiteral(".wzPdfNotLoaded) {")
                 << QStringLiteral("\t") + n + QStringLiteral(".wzInitPdf(") + n + QStringLiteral(".wzPdfSource);")
                 << QStringLiteral("}");
        if (toggle)
            lines << indentLines(load, 1) << QStringLiteral("} else {");
        else
            lines << load;
    }
    if (!visible || toggle) {
        QStringList unload;
        if (external && external->unloadOnHide)
            unload << n + QStringLiteral(".wzSubElement.src='';");
        if (video && video->unloadOnHide)
            unload << n + QStringLiteral(".wzInitMedia('');");
        if (pdf && pdf->unloadOnHide)
            unload << QStringLiteral("if (") + n + QStringLiteral(".wzInitPdf) ") + n + QStringLiteral(".wzInitPdf();");
        // unload may be empty here, for example for a video that keeps its media; the else branch
        // is then an empty block, which is still valid script.
        if (toggle)
            lines << indentLines(unload, 1) << QStringLiteral("}");
        else
            lines << unload;
    }
    return lines;
}

// ---- modifiers ----

void JavaScriptSkinBase::modifierCode(const SkinElementSPtr &element)
{
    if (!element)
        return;
    // Indexed by modifier source, with %1 as factor and %2 as offset. Slot 0 is a null
    // placeholder, so the range check in the loop must change along with the table.
    static const char *const sources[] = {
        nullptr,
        "%1 * player.getPanN() + %2",
        "%1 * player.getPanNorth() + %2",
        "Math.cos(%1*player.getPan()*Math.PI/180.0 + %2)",
        "%1 * player.getTilt() + %2",
        "Math.cos(%1*player.getTilt()*Math.PI/180.0 + %2)",
        "%1 * player.getFov() + %2",
        "Math.tan(player.getFov()/2.0*Math.PI/180.0)*%1 + %2",
        "1.0/Math.tan(player.getFov()/2.0*Math.PI/180.0)*%1 + %2",
        "%1 * player.mouse.x + %2",
        "%1 * player.mouse.y + %2",
        "%1 * player.getPercentLoaded() + %2",
        "%1 * player.getRoll() + %2",
    };
    // Indexed by modifier type. Each text closes and reopens the single-quoted script string
    // around %1, so it only works inside the quotes that the loop adds.
    static const char *const types[] = {
        nullptr,
        "rotate(' + (-1.0*%1) + 'deg)",
        "scale(' + %1 + ')",
        "scale(' + %1 + ',1.0)",
        "scale(1.0,' + %1 + ')",
        "translate(' + %1 + 'px,0px)",
        "translate(0px,' + %1 + 'px)",
    };
    QStringList parts;
    for (const SkinElementModifierSPtr &modifier : std::as_const(element->modifiers)) {
        if (!modifier || modifier->source < 1 || modifier->source > 12 || modifier->type < 1 || modifier->type > 6)
            continue;
        const QString value = QString::fromLatin1(sources[modifier->source])
                                  .arg(scriptNumber(double(modifier->factor)), scriptNumber(double(modifier->offset)));
        // The parentheses keep the sum together amid string joins and the -1.0 factor. With factor
        // 2, offset 5 and an input of 10, 'scale(' + (2*10 + 5) yields scale(25, but without them
        // the 5 would be joined as text, giving scale(205.
        const QString part =
            QString::fromLatin1(types[modifier->type]).arg(QLatin1Char('(') + value + QLatin1Char(')'));
        parts << QStringLiteral("hs+='") + part + QStringLiteral(" ';");
    }
    if (parts.isEmpty())
        return;
    const QString n = element->jsId();
    QStringList lines;
    // CSS transforms depend on their order: the element's own parameter comes first, then the
    // modifiers in list order. The finished text replaces style.transform as a whole, so leaving
    // wzParameter out would lose the element's own transform.
    lines << QStringLiteral("var hs='';") << QStringLiteral("if (me._") + n + QStringLiteral(".wzParameter) {")
          << QStringLiteral("\ths+=parameterToTransform(me._") + n + QStringLiteral(".wzParameter) + ' ';")
          << QStringLiteral("}") << parts << QStringLiteral("me._") + n + QStringLiteral(".style.transform=hs;");
    // Filed as timer code because the expressions read live player values such as pan and field of
    // view, and have to be evaluated again as these change.
    addTimerCode(lines);
}

// ---- written by the action, logic and template code ----
