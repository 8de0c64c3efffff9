#include "skin/skincodeheader.h"

namespace {

const QLatin1String headerStart("/*!");
const QLatin1String styleOpen("<style>");
const QLatin1String styleClose("</style>");

// Separates header and body of a code text whose first three characters open the
// header comment; false when the comment (or one nested in it) is not closed.
bool separate(const QString &code, QString &header, QString &body)
{
    QString text = code.mid(3);
    for (qsizetype start = text.indexOf(QLatin1String("/*")); start >= 0; start = text.indexOf(QLatin1String("/*"))) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), start);
        if (end < 0)
            return false;
        // The nested comment goes together with the one character after it.
        text.remove(start, end - start + 3);
    }
    const qsizetype end = text.indexOf(QLatin1String("*/"));
    if (end < 0)
        return false;
    header = text.left(end);
    body = text.mid(end + 2);
    return true;
}

// The header comment of a code text; false when it has none.
bool codeHeader(const QString &code, QString &header)
{
    QString body;
    return code.startsWith(headerStart) && separate(code, header, body);
}

QString styleOf(const QString &header)
{
    const qsizetype open = header.indexOf(styleOpen);
    if (open < 0)
        return {};
    const qsizetype from = open + styleOpen.size();
    const qsizetype close = header.indexOf(styleClose, from);
    return close < 0 ? header.mid(from) : header.mid(from, close - from);
}

} // namespace

void splitCodeHeader(const QString &code, QString &header, QString &body)
{
    QString newHeader;
    QString newBody;
    if (separate(code, newHeader, newBody)) {
        header = newHeader;
        body = newBody;
    }
}

QString codeHeaderStyle(const QString &code)
{
    QString header;
    if (!codeHeader(code, header))
        return {};
    return styleOf(header);
}

QString codeHeaderJsonBlock(const QString &code, const QString &name)
{
    QString header;
    if (!codeHeader(code, header))
        return {};
    if (header.contains(styleOpen)) {
        const QString style = styleOf(header);
        if (!style.isEmpty())
            header.remove(style);
    }
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const qsizetype start = header.indexOf(quoted);
    if (start < 0)
        return {};
    const qsizetype open = header.indexOf(QLatin1Char('['), start);
    if (open < 0)
        return {};
    // Brackets inside JSON strings (a label such as "[x]") do not count.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = open; i < header.size(); ++i) {
        const QChar c = header.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return QLatin1Char('{') + header.mid(start, i - start + 1) + QLatin1Char('}');
        }
    }
    return {};
}

QString codePropertiesJson(const QString &code)
{
    return codeHeaderJsonBlock(code, QStringLiteral("wzproperties"));
}

QString codeHeaderVariables(const QString &code)
{
    return codeHeaderJsonBlock(code, QStringLiteral("wzvariables"));
}
