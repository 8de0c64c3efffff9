// The writers' calls into the generator that writes their element.
#include "skin/script/writers/jsskinelement.h"

#include "base/wzpagemarkup.h"
#include "config/vocabulary/skinvocabulary.h"

#include "skin/media/lottiebounds.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/jstextexpression.h"

// The text is flagged as single-quoted before the player expands its placeholders, so the flag has
// to be set first. Without a generator the text comes back with its placeholders untouched.
QString JsSkinElement::expandCssPlaceholders(const QString &text) const
{
    if (generator) {
        // CSS texts end up inside the single-quoted style strings.
        JsTextExpression expression(text);
        expression.singleQuoted = true;
        generator->expandPlayerPlaceholders(expression);
        return expression.script;
    }
    return text;
}

QString JsSkinElement::imageFolder() const
{
    if (generator)
        return generator->imageFolder;
    return QStringLiteral("images");
}

// The limit belongs to the generator's owner, so both pointers are tested. The fallback of 10000
// is a size in bytes, which embedsPicture() compares with the data.
int JsSkinElement::inlineImageLimit() const
{
    if (generator && generator->owner)
        return generator->owner->inlineImageLimit;
    return 10000;
}

bool JsSkinElement::svgToPng() const
{
    if (generator && generator->owner)
        return generator->owner->svgToPng;
    return false;
}

void JsSkinElement::addOutputFile(const QString &name, const QByteArray &bytes) const
{
    if (generator)
        generator->addOutputFile(name, bytes);
}

// Callers must write the returned name into their code, not the one they passed in. Without an
// owner no file is written and the name comes back unchanged.
QString JsSkinElement::addSharedOutputFile(const QString &name, const QByteArray &bytes) const
{
    if (generator && generator->owner)
        return generator->owner->addSharedOutputFile(name, bytes);
    return name;
}

QString JsSkinElement::addSvgOutputFile(const QString &name, const QByteArray &svg, const QSize &pixelSize) const
{
    if (generator && generator->owner)
        return generator->owner->addSvgOutputFile(name, svg, pixelSize, elementId());
    return name;
}

// The fallback comparison is strict: with the limit of 10000, a picture of 9999 bytes is embedded
// and one of 10000 bytes becomes a file.
bool JsSkinElement::embedsPicture(const QByteArray &data) const
{
    if (generator && generator->owner)
        return generator->owner->embedsPicture(data);
    return data.size() < inlineImageLimit();
}

// Without an owner the picture is encoded directly and the requested quality is reported as the
// one used.
JavaScriptSkin::Encoding JsSkinElement::encodedPicture(const QImage &picture, int jpegQuality) const
{
    if (generator && generator->owner)
        return generator->owner->encodedPicture(picture, jpegQuality, elementId());
    return {encodePicture(picture, jpegQuality), jpegQuality};
}

void JsSkinElement::leaveOut(const QString &reason) const
{
    if (generator && generator->owner)
        generator->owner->leaveOut(elementId(), reason);
}

void JsSkinElement::noteRemovedFonts() const
{
    if (generator && generator->owner)
        generator->owner->noteRemovedFonts(elementId());
}

void JsSkinElement::noteLeftOutMarkup(const QString &html) const
{
    // The markup is examined first, and the owner hears of it only if something was dropped.
    const QStringList parts = WzPageMarkup::dropped(html);
    if (!parts.isEmpty() && generator && generator->owner)
        generator->owner->noteLeftOutMarkup(elementId(), parts);
}

void JsSkinElement::noteMissingAnimation(const QString &sourceFile) const
{
    if (generator && generator->owner)
        generator->owner->noteMissingAnimation(elementId(), sourceFile);
}

QString JsSkinElement::animationRefusal(const QByteArray &json) const
{
    if (generator && generator->owner)
        return generator->owner->animationRefusal(json);
    return lottieBeyondBounds(json);
}

// The result points to an object reached through the owner, so callers must not delete it and must
// expect null when there is no owner.
LottieReads *JsSkinElement::lottieReads() const
{
    return generator && generator->owner ? &generator->owner->lottieReads() : nullptr;
}

bool JsSkinElement::embedsAnimations() const
{
    return generator && generator->owner && generator->owner->embedAnimations;
}

QString JsSkinElement::elementId() const
{
    return element ? element->id() : QString();
}

QStringList JsSkinElement::altTextUpdateCode(const QString &elementExpression, const QString &escapedAltText) const
{
    if (generator)
        return generator->altTextUpdateCode(elementExpression, escapedAltText);
    return {};
}

namespace {

// The placeholders of the scopes the element lies in: hotspot template (or, when asked,
// a cloner of hotspots), cloner, marker clone; each followed by simplification.
void expandScopePlaceholders(const JsSkinElement &writer, JsTextExpression &expression, bool hotspotCloners)
{
    constexpr int HotspotsSource = 3;
    // Used unchecked: textContentCode() and urlExpression() both return before this call when
    // there is no generator.
    JavaScriptSkinBase *generator = writer.generator;
    // A cloner of hotspots counts only for texts, since urlExpression() passes false. Such an
    // element can still go through the cloner pass below as well.
    if (writer.isInHotspotTemplate() || (hotspotCloners && writer.enclosingClonerSource() == HotspotsSource)) {
        generator->expandHotspotPlaceholders(expression);
        expression.simplify();
    }
    if (writer.isInCloner()) {
        generator->expandClonerPlaceholders(expression);
        expression.simplify();
    }
    if (writer.isInMarkerTemplate()) {
        generator->expandMarkerPlaceholders(expression);
        expression.simplify();
    }
}

} // namespace

// The literal must arrive escaped and with its quotes, because it is pasted into the script as it
// is. Without a generator the content is set once and no update function or listener is written.
QStringList JsSkinElement::textContentCode(const QString &quotedLiteral) const
{
    const QString call = QStringLiteral("me._%1.wzUpdateText();").arg(jsId());
    if (!generator)
        return {QStringLiteral("player.setSanitizedHtml(els,%1);").arg(quotedLiteral)};
    JsTextExpression expression(quotedLiteral);
    expandScopePlaceholders(*this, expression, true);
    // The test looks at the original literal, so a text without a dollar sign skips the player
    // pass altogether.
    if (quotedLiteral.contains(QLatin1Char('$'))) {
        generator->expandPlayerPlaceholders(expression);
        expression.simplify();
    }
    QStringList lines = generator->textUpdateCode(QStringLiteral("me._") + jsId(), expression);
    // The order matters: the update code comes first, then one direct call that fills in the text
    // at creation, then listeners that repeat the same call on each event the expression depends
    // on.
    lines << call << updateListenersCode(expression.updateEvents, call);
    return lines;
}

QString JsSkinElement::urlExpression(const QString &url, QList<int> &updateEvents) const
{
    // Cleared before the early return, so a list reused by the caller never keeps events of an
    // earlier URL.
    updateEvents.clear();
    if (!generator)
        return url;
    JsTextExpression expression(url);
    expandScopePlaceholders(*this, expression, false);
    // The URL is used as the whole literal's body: no simplification after the player's values.
    generator->expandPlayerPlaceholders(expression);
    updateEvents = expression.updateEvents;
    return expression.script;
}

QStringList JsSkinElement::updateListenersCode(const QList<int> &updateEvents, const QString &call) const
{
    constexpr int TimerEvent = 5;
    constexpr int FirstVariable = 100;
    // The timer event replaces all others: {1, 5, 102} becomes {5} and gives one listener, while
    // {1, 102} gives two.
    const QList<int> events = updateEvents.contains(TimerEvent) ? QList<int>{TimerEvent} : updateEvents;
    QStringList lines;
    for (const int id : events) {
        QString name;
        // Ids below 100 are looked up among the player's event names. From 100 on the full id, not
        // its distance from 100, is the key of the observed variable whose name follows the
        // prefix.
        if (id < FirstVariable) {
            name = skinPlayerEventNames.value(id);
        } else {
            name = QStringLiteral("varchanged_");
            if (generator && generator->owner)
                name += generator->owner->observedVariables.value(id);
        }
        lines << QStringLiteral("player.addListener('%1', function() {").arg(name) << QStringLiteral("\t") + call
              << QStringLiteral("});");
    }
    return lines;
}
