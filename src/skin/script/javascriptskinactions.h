#pragma once

#include <QString>
#include <QStringList>

class JavaScriptSkinBase;

// Small operations of the action code that the logic block code uses as well.

// The five lines that give name a CSS transition, or none while the player has
// transitions turned off.
QStringList transitionCode(const QString &name, const QString &duration, const QString &timing,
                           const QString &delay);

// Appends the line that centres name on its parent along one axis ("left" when
// horizontal, else "top"), preceded by indent tabs; size and offset are CSS texts.
void centredPositionCode(JavaScriptSkinBase *generator, QStringList &lines, int indent, bool horizontal,
                         const QString &name, const QString &size, int borderTotal, const QString &offset);

// False only for a quoted relative path, which the caller prefixes with the skin's basePath.
bool isAbsoluteOrScriptPath(const QString &value);

// A number read from a script form: one pair of enclosing double quotes dropped, ","
// as decimal point; 0 when it is not a number.
double scriptNumber(const QString &text);
// An integer read from a script form (quotes dropped, base 10); 0 when it is not one.
int scriptInteger(const QString &text, bool *ok = nullptr);

// A raw skin text as part of a script identifier: unchanged when it is made of letters,
// digits, "_" and "$" only; otherwise those other characters become "_" and a suffix
// derived from the whole text keeps different texts apart.
QString scriptIdentifierPart(const QString &text);
