#pragma once

#include "skin/media/skinsvg.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

// Small helpers shared by the skin script generator and the element writers.

// The lines of a fixed piece of script written as one raw string literal, laid out as it reads:
//
//     return scriptLines(QStringLiteral(R"js(
//         if (me._%1.wzUpdate) {
//             me._%1.wzUpdate();
//         }
//         )js").arg(id));
//
// The text starts on the line after the opening delimiter; the closing delimiter stands on a
// line of its own, and its indentation is the margin that every line loses. Beyond the margin,
// every four spaces of indentation are one tab, as the generated script is indented.
QStringList scriptLines(const QString &block);

// "rgba(r,g,b,a)" with the alpha as a fraction in the general number form.
QString rgbaColorString(const QColor &color);
// "r/g/b" or "r/g/b/a" as a logic block stores colours; invalid when fewer than three parts.
QColor colorFromSlashText(const QString &text);

// A number a received skin may hold (NaN, an infinity, a float that overflowed) made one that
// script can use: NaN is 0, larger magnitudes end at the largest float.
double finiteScriptValue(double value);
// A floating-point number as generated script writes it: %g with six significant digits, of
// its finite value.
QString scriptNumber(double value);

// The lines that run line when a player hotspot matches the hotspot proxy pattern:
// "*" every hotspot, "{node}" a node link, "#regex" a pattern of ids, else an id.
QStringList hotspotProxyMatchCode(const QString &pattern, const QString &line);

// "Rotavista 4.0beta/20533": the program that wrote a skin script.
QString skinScriptVersionText();

// Appends one line, after indent tabs, that centres an element on its parent along
// "left" (horizontal) or "top": half the parent minus half the size, plus half the
// border total and the offset where they are not zero.
void centredPositionCode(QStringList &lines, int indent, bool horizontal, const QString &name, const QString &size,
                         int borderTotal, const QString &offset);
// Whether a script value needs no base path in front: it holds ":", it is no quoted
// text, or it is quoted text that starts with "/" or "./".
bool isAbsoluteOrScriptPath(const QString &value);

// The units a stored length of an element is given in.
namespace SkinLengthUnits {
enum Unit { Pixels = 0, Percent = 1, Rows = 2, Columns = 3, RawCss = 4, Auto = 5 };
}
