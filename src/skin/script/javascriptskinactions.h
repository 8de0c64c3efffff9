#pragma once

#include "skin/script/skinscripthelpers.h"

#include <QString>
#include <QStringList>

// Small operations of the action code (centredPositionCode and isAbsoluteOrScriptPath
// are shared with the logic block code in skinscripthelpers.h).

// The five lines that give name a CSS transition, or none while the player has
// transitions turned off.
QStringList transitionCode(const QString &name, const QString &duration, const QString &timing, const QString &delay);

// A number read from a script form: one pair of enclosing double quotes dropped, ","
// as decimal point; 0 when it is not a number.
double scriptNumber(const QString &text);
// An integer read from a script form (quotes dropped, base 10); 0 when it is not one.
int scriptInteger(const QString &text, bool *ok = nullptr);

// A raw skin text as part of a script identifier: unchanged when it is made of letters,
// digits, "_" and "$" only; otherwise those other characters become "_" and a suffix
// derived from the whole text keeps different texts apart.
QString scriptIdentifierPart(const QString &text);

// The id of the hotspot a hotspot property belongs to, seen from skin code.
inline constexpr QLatin1String hotspotIdExpression{
    "me.hotspot ? me.hotspot.id : (player.hotspot ? player.hotspot.id : '')"};
