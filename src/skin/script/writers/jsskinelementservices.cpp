// The writers' calls into the generator that writes their element.
#include "skin/script/writers/jsskinelement.h"

#include "skin/vocabulary/skinvocabulary.h"

#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/jstextexpression.h"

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

void JsSkinElement::addSvgOutputFile(const QString &name, const QByteArray &svg, const QSize &pixelSize) const
{
    if (generator)
        generator->addSvgOutputFile(name, svg, pixelSize);
}

QStringList JsSkinElement::altTextUpdateCode(const QString &elementExpression, const QString &escapedAltText) const
{
    if (generator)
        return generator->altTextUpdateCode(elementExpression, escapedAltText);
    return {};
}

QStringList JsSkinElement::textContentCode(const QString &quotedLiteral) const
{
    const QString call = QStringLiteral("me._%1.wzUpdateText();").arg(jsId());
    if (generator) {
        JsTextExpression expression(quotedLiteral);
        constexpr int HotspotsSource = 3;
        if (isInHotspotTemplate() || enclosingClonerSource() == HotspotsSource) {
            generator->expandHotspotPlaceholders(expression);
            expression.simplify();
        }
        if (isInCloner()) {
            generator->expandClonerPlaceholders(expression);
            expression.simplify();
        }
        if (isInMarkerTemplate()) {
            generator->expandMarkerPlaceholders(expression);
            expression.simplify();
        }
        if (quotedLiteral.contains(QLatin1Char('$'))) {
            generator->expandPlayerPlaceholders(expression);
            expression.simplify();
        }
        QStringList lines = generator->textUpdateCode(QStringLiteral("me._") + jsId(), expression);
        lines << call << updateListenersCode(expression.updateEvents, call);
        return lines;
    }
    return {QStringLiteral("els.innerHTML=%1;").arg(quotedLiteral)};
}

QString JsSkinElement::urlExpression(const QString &url, QList<int> &updateEvents) const
{
    if (generator) {
        JsTextExpression expression(url);
        if (isInHotspotTemplate()) {
            generator->expandHotspotPlaceholders(expression);
            expression.simplify();
        }
        if (isInCloner()) {
            generator->expandClonerPlaceholders(expression);
            expression.simplify();
        }
        if (isInMarkerTemplate()) {
            generator->expandMarkerPlaceholders(expression);
            expression.simplify();
        }
        generator->expandPlayerPlaceholders(expression);
        updateEvents = expression.updateEvents;
        return expression.script;
    }
    updateEvents.clear();
    return url;
}

QStringList JsSkinElement::updateListenersCode(const QList<int> &updateEvents, const QString &call) const
{
    constexpr int TimerEvent = 5;
    constexpr int FirstVariable = 100;
    const QList<int> events = updateEvents.contains(TimerEvent) ? QList<int>{TimerEvent} : updateEvents;
    QStringList lines;
    for (const int id : events) {
        QString name;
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
