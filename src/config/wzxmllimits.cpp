#include "config/wzxmllimits.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

// Walks the text once, without building anything, and stops at the first element beyond a limit.
template <typename Text>
QString beyondLimits(const Text &xml, const WzXmlLimits &limits, int *line, int *column)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    qint64 elements = 0;
    qint64 counted = 0;
    const QLatin1StringView countedName(limits.countedName);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        QString reason;
        if (++depth > limits.maxDepth)
            reason = QCoreApplication::translate("WzXmlLimits", "Elements are nested deeper than %1 levels.").arg(limits.maxDepth);
        else if (++elements > limits.maxElements)
            reason = QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements.").arg(limits.maxElements);
        else if (!countedName.isEmpty() && reader.name() == countedName && ++counted > limits.maxCounted)
            reason = QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements named \"%2\".")
                         .arg(limits.maxCounted)
                         .arg(countedName);
        if (!reason.isEmpty()) {
            *line = int(reader.lineNumber());
            *column = int(reader.columnNumber());
            return reason;
        }
    }
    return QString();  // malformed text is the parser's to report
}

template <typename Text>
bool parse(const Text &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error, int *line, int *column)
{
    int errorLine = 0;
    int errorColumn = 0;
    QString reason = beyondLimits(xml, limits, &errorLine, &errorColumn);
    if (reason.isEmpty()) {
        QDomDocument parsed;
        if (parsed.setContent(xml, false, &reason, &errorLine, &errorColumn)) {
            *document = parsed;
            return true;
        }
    }
    if (error)
        *error = reason;
    if (line)
        *line = errorLine;
    if (column)
        *column = errorColumn;
    return false;
}

} // namespace

bool parseBoundedXml(const QByteArray &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column)
{
    return parse(xml, limits, document, error, line, column);
}

bool parseBoundedXml(const QString &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column)
{
    return parse(xml, limits, document, error, line, column);
}
