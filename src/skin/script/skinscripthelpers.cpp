/*
 * Turns numbers, colours, positions and fixed blocks of text into the exact spelling that
 * generated script and CSS expect. The functions share no state. Numbers go through
 * finiteScriptValue() and then scriptNumber(), so NaN or an infinity is never printed as such, and
 * rgbaColorString() sends its alpha the same way. The others return finished script lines, or
 * appraise a value before it is placed in such a line.
 */
#include "skin/script/skinscripthelpers.h"

#include "base/wztextutils.h"
#include "project/wzprojecthost.h"
#include "skin/skinlog.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

QStringList scriptLines(const QString &block)
{
    constexpr qsizetype spacesPerTab = 4;
    QStringList lines = block.split(QLatin1Char('\n'));
    // A block without a line break has no closing line to take the margin from, so it gives no
    // lines at all.
    if (lines.size() < 2)
        return {};
    // The closing line is measured by its full length, so it may hold nothing but the spaces of
    // the margin.
    const qsizetype margin = lines.takeLast().size();
    lines.removeFirst();
    for (QString &line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        // With a margin of 8, a line with 14 leading spaces keeps 6, written as one tab and two
        // spaces. A line that starts left of the margin ends at 0 and loses only its own spaces.
        const qsizetype indent = std::max<qsizetype>(spaces - margin, 0);
        line = QString(indent / spacesPerTab, QLatin1Char('\t')) + QString(indent % spacesPerTab, QLatin1Char(' '))
               + line.mid(spaces);
    }
    return lines;
}

QString rgbaColorString(const QColor &color)
{
    return QStringLiteral("rgba(") + QString::number(color.red()) + QLatin1Char(',') + QString::number(color.green())
           + QLatin1Char(',') + QString::number(color.blue()) + QLatin1Char(',')
           + scriptNumber(double(float(color.alphaF()))) + QLatin1Char(')');
}

QColor colorFromSlashText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 3) {
        qCDebug(lcSkin).noquote() << text + QStringLiteral(" is not a color value!");
        return QColor();
    }
    QColor color(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), 255);
    if (parts.size() > 3)
        color.setAlpha(parts.at(3).toInt());
    return color;
}

double finiteScriptValue(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // NaN has to be caught first: its comparisons are all false, so clamp() would hand it back
    // unchanged.
    return std::isnan(value) ? 0.0 : std::clamp(value, -largest, largest);
}

QString scriptNumber(double value)
{
    return QString::number(finiteScriptValue(value), 'g', 6);
}

QStringList hotspotProxyMatchCode(const QString &pattern, const QString &line)
{
    if (pattern == QLatin1String("*"))
        return {line};
    // The pattern is typed in the editor: it goes into a string literal escaped.
    if (pattern.startsWith(QLatin1Char('{')))
        return {QStringLiteral("if (event.url=='") + jsEscapeString(pattern) + QStringLiteral("') {"),
                QLatin1Char('\t') + line, QStringLiteral("}")};
    // The "#" is cut off before the rest becomes the expression. test() also accepts a match in
    // the middle of an id, unless the pattern anchors itself with ^ and $.
    if (pattern.startsWith(QLatin1Char('#')))
        return {QStringLiteral("var pat=new RegExp('") + jsEscapeString(pattern.mid(1)) + QStringLiteral("', '');"),
                QStringLiteral("if (pat.test(event.id)) {"), QLatin1Char('\t') + line, QStringLiteral("}")};
    return {QStringLiteral("if (event.id=='") + jsEscapeString(pattern) + QStringLiteral("') {"),
            QLatin1Char('\t') + line, QStringLiteral("}")};
}

QString skinScriptVersionText()
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
           + QLatin1Char('/') + WzProjectHost::instance()->buildNumber();
}

void centredPositionCode(QStringList &lines, int indent, bool horizontal, const QString &name, const QString &size,
                         int borderTotal, const QString &offset)
{
    const QString side = horizontal ? QStringLiteral("left") : QStringLiteral("top");
    QString line;
    // Zero is recognised only in these two spellings. With another offset the border term is
    // written even when the total is 0, as "(0px / 2)".
    if (offset != QLatin1String("0px") && offset != QLatin1String("0%"))
        line = QStringLiteral("%1.style.%2 = 'calc(50% - (%3 / 2) + (%4px / 2) + %5)';")
                   .arg(name, side, size, QString::number(borderTotal), offset);
    else if (borderTotal != 0)
        line = QStringLiteral("%1.style.%2 = 'calc(50% - (%3 / 2) + (%4px / 2))';")
                   .arg(name, side, size, QString::number(borderTotal));
    else
        line = QStringLiteral("%1.style.%2 = 'calc(50% - (%3 / 2))';").arg(name, side, size);
    lines << QString(indent, QLatin1Char('\t')) + line;
}

bool isAbsoluteOrScriptPath(const QString &value)
{
    if (value.contains(QLatin1Char(':')))
        return true;
    // Script literals carry "/" escaped as "\\/".
    for (const char *start : {"\"/", "\"./", "\"\\/", "\".\\/"}) {
        if (value.startsWith(QLatin1String(start)))
            return true;
    }
    // What is left is either quoted and relative, such as "images/a.png" in quotes, which gives
    // false, or an unquoted script expression, whose path is known only at run time.
    return !value.startsWith(QLatin1Char('"'));
}
