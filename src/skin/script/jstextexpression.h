#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class JavaScriptSkin;
class SkinVariable;

// One skin text in script form: the script expression that builds the text in the
// player, the translation template with numbered markers ("%1", "%2" ...) and the
// script expression behind each marker, and the player events after which the text
// has to be rebuilt (ids below 100 are player events, ids from 100 skin variables).
struct JsTextExpression
{
    JsTextExpression() = default;
    explicit JsTextExpression(const QString &text)
        : source(text)
        , script(text)
        , translationTemplate(text)
    {
    }

    QString source;
    QString script;
    QString translationTemplate;
    QStringList parameters;
    QList<int> updateEvents;
    bool singleQuoted = false; // the literal in script is delimited by ' instead of "

    // Replaces "$(code)" and "$code" in the script by the expression, spliced into the
    // surrounding literal when asScript is set (inserted as it is otherwise), and gives
    // the placeholder a marker of the translation template.
    void replacePlaceholder(const QString &code, const QString &expression, bool asScript);
    // Both patterns hold "%" where one digit 0-9 goes ("hDm:%").
    void replacePrecisionPlaceholder(const QString &codePattern, const QString &expressionPattern);
    void replacePlaceholderOnEvent(const QString &code, const QString &expression, int eventId);
    void replacePrecisionPlaceholderOnEvent(const QString &codePattern, const QString &expressionPattern, int eventId);
    // "$(*name)" and "$(;name)" of a skin variable; records the variable's change event.
    void replaceVariable(const SkinVariable &variable, const QString &expression, const JavaScriptSkin &owner);
    // Drops an empty literal joined by "+" at either end of the script.
    void simplify();

    void addUpdateEvent(int eventId);
};
