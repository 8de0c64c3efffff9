/*
 * Turns text into the form its destination can take: escaped for HTML, XML or JavaScript,
 * percent-encoded for URLs, expanded from name patterns, or merged into console output. HTML and
 * XML escaping share one pass and differ only in the rules they hand it. Pattern expansion leaves
 * lookup and counting to helpers, and the calc spacing asks a helper about each sign it meets. No
 * state passes from one call to the next, so the functions can be called in any order. Pattern
 * expansion and eliding change the caller's string in place.
 */
#include "base/wztextutils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

QString numericReference(QChar c)
{
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// Upper-case placeholders count from 1: letters go to upper case and each digit to the
// next one, a 9 to "10" so that a one-digit number still counts like an integer.
QString countedFromOne(const QString &text)
{
    // Digits are raised one by one with no carry: "a09" becomes "A110".
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetter())
            result += c.toUpper();
        else if (c.digitValue() == 9)
            result += QStringLiteral("10");
        else if (c.isDigit())
            result += QChar(c.unicode() + 1);
        else
            result += c;
    }
    return result;
}

QString placeholderValue(const QMap<QChar, QVariant> &values, QChar letter)
{
    const auto it = values.constFind(letter.toLower());
    if (it == values.cend())
        return QString();
    const bool fromOne = letter.isUpper();
    // Only a value stored as an int is counted as a whole number: int 12 gives 13 for an
    // upper-case letter, while the string "12" goes digit by digit to "23".
    if (it->typeId() == QMetaType::Int)
        return QString::number(it->toInt() + (fromOne ? 1 : 0));
    return fromOne ? countedFromOne(it->toString()) : it->toString();
}

// Signs belong to the token so that a name is read back whole: in "--gap-2-x" the scan from the
// last hyphen must yield "--gap-2", since "2" alone would look like a number.
bool isTokenCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-' || c == u'+';
}

// Whether the + or - at signPos is a binary operator: it follows a number, a dimension,
// a percentage or a closing parenthesis. A sign after "(", "," or another operator is a
// number's own sign, and a hyphen inside a name such as var(--side-width) is no operator.
bool isBinaryOperator(const QString &value, qsizetype signPos)
{
    qsizetype last = signPos - 1;
    while (last >= 0 && value[last] == u' ')
        --last;
    if (last < 0)
        return false;
    const QChar previous = value[last];
    if (previous == u')' || previous == u'%')
        return true;
    if (!previous.isLetterOrNumber() && previous != u'.')
        return false;
    qsizetype first = last;
    while (first > 0 && isTokenCharacter(value[first - 1]))
        --first;
    QStringView token = QStringView(value).mid(first, last - first + 1);
    // Only one sign is dropped: "-5px" then starts with a digit and counts as a number, while
    // "--side" still starts with a hyphen and does not.
    if (token.startsWith(u'-') || token.startsWith(u'+'))
        token = token.mid(1);
    const bool isNumber = !token.isEmpty() && (token.front().isDigit() || token.front() == u'.');
    // "1e+3" is one number; its sign must stay attached.
    const bool isExponentSign = last == signPos - 1 && token.size() > 1 && (previous == u'e' || previous == u'E')
                                && token[token.size() - 2].isDigit();
    return isNumber && !isExponentSign;
}

} // namespace

namespace {

// How markup text is written: what becomes of an apostrophe, of line breaks and tabs and of other
// control characters, and whether the markup characters stay as they are.
struct MarkupRules
{
    // Has no effect when keepMarkupCharacters is set, as that test comes first.
    QLatin1StringView apostrophe;
    // When false, tabs, line breaks and other control characters pass through unchanged.
    bool flattenLines;
    // Lets quotes, ampersands and angle brackets through, so tags and entities already in the text
    // survive.
    bool keepMarkupCharacters;
};

// Non-ASCII characters always become "&#n;", so that the text is ASCII whatever the page's
// encoding.
QString escapeMarkup(const QString &text, const MarkupRules &rules)
{
    QString result;
    result.reserve(text.size());
    // The order of the tests matters: non-ASCII and line flattening are handled before
    // keepMarkupCharacters, so they still apply to text whose markup is kept.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit > 127)
            result += numericReference(c);
        else if (rules.flattenLines && (unit == u'\t' || unit == u'\n' || unit == u'\r'))
            result += u' ';
        else if (rules.flattenLines && unit < 32)
            continue;
        else if (rules.keepMarkupCharacters)
            result += c;
        else if (unit == u'"')
            result += QStringLiteral("&quot;");
        else if (unit == u'&')
            result += QStringLiteral("&amp;");
        else if (unit == u'\'')
            result += rules.apostrophe;
        else if (unit == u'<')
            result += QStringLiteral("&lt;");
        else if (unit == u'>')
            result += QStringLiteral("&gt;");
        else
            result += c;
    }
    return result;
}

} // namespace

QString htmlEscape(const QString &text)
{
    return escapeMarkup(text, {QLatin1StringView("&#39;"), true, false});
}

QString xmlEscape(const QString &text, bool keepMarkupCharacters)
{
    return escapeMarkup(text, {QLatin1StringView("&apos;"), false, keepMarkupCharacters});
}

QByteArray jsEscape(const QString &text)
{
    QByteArray result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\t':
            result += "\\t";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'"':
            result += "\\\"";
            break;
        case u'\'':
            result += "\\'";
            break;
        // An escaped slash keeps "</script>" in the text from ending the script block of a page
        // that embeds the literal.
        case u'/':
            result += "\\/";
            break;
        case u'\\':
            result += "\\\\";
            break;
        default:
            if (unit > 255)
                result += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
            else if (unit < 32 || unit >= 128)
                result += "\\x" + QByteArray::number(unit, 16).rightJustified(2, '0');
            else
                result += char(unit);
        }
    }
    return result;
}

QString jsEscapeString(const QString &text)
{
    // Nothing is lost here, as jsEscape gives only ASCII.
    return QString::fromLatin1(jsEscape(text));
}

void expandNamePattern(const QMap<QChar, QVariant> &values, QString &pattern)
{
    // Scanning goes on behind each replacement, so a value holding "%" is taken literally.
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = pattern.indexOf(u'%', from);
        if (start < 0)
            return;
        qsizetype letterPos = start + 1;
        while (letterPos < pattern.size() && pattern[letterPos] == u'0')
            ++letterPos;
        // The percent sign counts towards the width along with the zeros: "%n" has width 1 and
        // "%000n" has width 4, so the int 7 gives "0007", and "%000N" gives "0008".
        const qsizetype width = letterPos - start;
        QChar letter;
        qsizetype end = letterPos;
        if (letterPos < pattern.size()) {
            letter = QChar::fromLatin1(pattern[letterPos].toLatin1());
            end = letterPos + 1;
        }
        // Padding never shortens a longer value. A letter the map lacks gives an empty value,
        // which the padding fills with zeros.
        const QString replacement = placeholderValue(values, letter).rightJustified(width, u'0');
        pattern.replace(start, end - start, replacement);
        from = start + replacement.size();
    }
}

QString formatByteSize(qint64 bytes, const QLocale &locale)
{
    struct Unit
    {
        double size;
        const char *name;
    };
    // Largest first, because the search below takes the first unit that fits.
    static constexpr Unit units[] = {{1e12, "TB"}, {1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
    const double count = double(bytes);
    const auto unit =
        std::find_if(std::begin(units), std::end(units), [count](const Unit &u) { return count >= u.size; });
    QString number = unit != std::end(units) ? locale.toString(count / unit->size, 'f', 3) : locale.toString(bytes);
    // Cuts after the rounding to three decimals: 12345678 bytes read "12.346", then "12.34".
    number.truncate(5);
    const QString decimalPoint = locale.decimalPoint();
    // Four digits before the point, as in "1234.000" where the locale does not group digits, leave
    // a bare "1234." after the cut.
    if (number.endsWith(decimalPoint))
        number.chop(decimalPoint.size());
    return number + u' ' + QLatin1String(unit != std::end(units) ? unit->name : "B");
}

QString appendConsoleText(const QString &text, const QString &newOutput)
{
    if (!newOutput.contains(u'\r'))
        return text + newOutput;
    // Output before the first carriage return continues the current line; each carriage
    // return moves back to the line's start, and what follows overwrites it in place.
    QString result = text;
    // Without a line break lastIndexOf gives -1, so the line starts at 0.
    qsizetype lineStart = result.lastIndexOf(u'\n') + 1;
    qsizetype cursor = result.size();
    for (const QChar c : newOutput) {
        if (c == u'\r') {
            cursor = lineStart;
        } else if (c == u'\n') {
            // The break goes to the end of the text, not to the cursor, so "ab\r\n" keeps "ab".
            result += u'\n';
            lineStart = cursor = result.size();
        } else {
            // Only as many characters as arrive are replaced: "abc" followed by "\rX" shows "Xbc".
            if (cursor < result.size())
                result[cursor] = c;
            else
                result += c;
            ++cursor;
        }
    }
    return result;
}

QString encodeUrlPath(const QString &text)
{
    // A percent sign is encoded too, so text that is already encoded gets encoded a second time.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("/")));
}

bool isLinkAddress(const QString &link)
{
    QString seen = link;
    // Must come before the scheme is looked for, or a line break inside "javascript:" would hide
    // the scheme and the link would pass as relative.
    seen.remove(QRegularExpression(QStringLiteral("[\\t\\n\\r]")));
    seen.remove(QRegularExpression(QStringLiteral("^[\\x{0}-\\x{20}]+|[\\x{0}-\\x{20}]+$")));
    // Anchored at the start, so the colon in "docs/a:b.html" makes no scheme; "C:\x" does have
    // one, "c", and is turned down.
    static const QRegularExpression schemePattern(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.\\-]*):"));
    const QRegularExpressionMatch scheme = schemePattern.match(seen);
    if (!scheme.hasMatch())
        return true;
    const QString name = scheme.captured(1).toLower();
    return name == u"http" || name == u"https" || name == u"mailto";
}

QString fileNameOfAnyPath(const QString &path)
{
    // With no separator both searches give -1 and the whole path is returned; a path that ends in
    // one gives an empty name.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

QString removeHtmlTags(const QString &text)
{
    // Needs a character after "<" and a closing ">", so a lone "<" stays. Entities are not
    // decoded.
    static const QRegularExpression tag(QStringLiteral("<(.)[^>]*>"));
    QString result = text;
    result.remove(tag);
    return result;
}

QString spaceCalcOperators(const QString &value)
{
    if (!value.startsWith(QLatin1String("calc")))
        return value;
    QString result = value;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if ((result[i] != u'+' && result[i] != u'-') || !isBinaryOperator(result, i))
            continue;
        // The space behind goes in first, while i still points at the operator. The one in front
        // then moves the operator, and i with it: "calc(100%-5px)" becomes "calc(100% - 5px)".
        if (i + 1 < result.size() && result[i + 1] != u' ')
            result.insert(i + 1, u' ');
        // Reading i - 1 is within range, as isBinaryOperator is true only when something precedes
        // the sign.
        if (result[i - 1] != u' ')
            result.insert(i++, u' ');
    }
    return result;
}

void elideText(QString &text, int width, QPainter *painter)
{
    // Without a painter there is no font to measure with, and the text stays whole.
    if (painter)
        text = painter->fontMetrics().elidedText(text, Qt::ElideRight, width);
}

QStringList indentLines(QStringList lines, int tabs)
{
    // A negative count indents by nothing.
    const QString indent(std::max(0, tabs), u'\t');
    for (QString &line : lines)
        line.prepend(indent);
    return lines;
}
