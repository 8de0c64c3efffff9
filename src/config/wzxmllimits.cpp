#include "config/wzxmllimits.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QList>
#include <QXmlStreamReader>

namespace {

// An element whose whole content is white space: its number in document order and that text.
struct SpaceOnlyText
{
    qint64 element;
    QString text;
};

// What the walk over the text found.
struct ScanResult
{
    QString reason; // empty when the text is within the limits
    QList<SpaceOnlyText> spaceOnlyTexts;
};

// An element still open during the walk, while its content may be white space alone.
struct OpenElement
{
    qint64 number;
    bool blank = true;
    QString text;
};

// Walks the text once, without building anything, and stops at the first element beyond a limit.
template <typename Text>
ScanResult scan(const Text &xml, const WzXmlLimits &limits, int *line, int *column)
{
    ScanResult result;
    if (limits.maxBytes > 0 && xml.size() > limits.maxBytes) {
        result.reason = documentTooLargeReason(limits.maxBytes);
        *line = 1;
        *column = 1;
        return result;
    }
    QXmlStreamReader reader(xml);
    QList<OpenElement> open;
    qint64 elements = 0;
    qint64 counted = 0;
    const QLatin1StringView countedName(limits.countedName);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (open.isEmpty())
                break; // malformed: the parser reports it
            const OpenElement closed = open.takeLast();
            if (limits.keepSpaceOnlyTexts && closed.blank && !closed.text.isEmpty())
                result.spaceOnlyTexts.append({closed.number, closed.text});
            continue;
        }
        if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            OpenElement &parent = open.last();
            // The document tree keeps every other text, and drops these.
            if (reader.isCDATA() || !reader.text().trimmed().isEmpty())
                parent.blank = false;
            else if (parent.blank && limits.keepSpaceOnlyTexts)
                parent.text += reader.text();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            if (!open.isEmpty() && token != QXmlStreamReader::Invalid)
                open.last().blank = false; // a comment or an instruction among the content
            continue;
        }
        if (!open.isEmpty())
            open.last().blank = false;
        if (open.size() + 1 > limits.maxDepth)
            result.reason = QCoreApplication::translate("WzXmlLimits", "Elements are nested deeper than %1 levels.")
                                .arg(limits.maxDepth);
        else if (++elements > limits.maxElements)
            result.reason =
                QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements.").arg(limits.maxElements);
        else if (!countedName.isEmpty() && reader.name() == countedName && ++counted > limits.maxCounted)
            result.reason = QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements named \"%2\".")
                                .arg(limits.maxCounted)
                                .arg(countedName);
        if (!result.reason.isEmpty()) {
            *line = int(reader.lineNumber());
            *column = int(reader.columnNumber());
            return result;
        }
        open.append({elements - 1});
    }
    return result; // malformed text is the parser's to report
}

// Gives back the texts of white space the document tree dropped, walking its elements in the
// order the scan numbered them.
void restoreSpaceOnlyTexts(QDomDocument &document, const QList<SpaceOnlyText> &texts)
{
    qint64 number = 0;
    auto next = texts.cbegin();
    QDomElement element = document.documentElement();
    while (!element.isNull() && next != texts.cend()) {
        if (number++ == next->element) {
            element.appendChild(document.createTextNode(next->text));
            ++next;
        }
        QDomElement following = element.firstChildElement();
        // No child: the next sibling of this element or of the nearest ancestor that has one.
        for (QDomElement up = element; following.isNull() && !up.isNull(); up = up.parentNode().toElement())
            following = up.nextSiblingElement();
        element = following;
    }
}

template <typename Text>
bool parse(const Text &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error, int *line, int *column,
           bool *beyondLimits)
{
    int errorLine = 0;
    int errorColumn = 0;
    ScanResult scanned = scan(xml, limits, &errorLine, &errorColumn);
    QString reason = scanned.reason;
    if (beyondLimits)
        *beyondLimits = !reason.isEmpty();
    if (reason.isEmpty()) {
        QDomDocument parsed;
        if (parsed.setContent(xml, false, &reason, &errorLine, &errorColumn)) {
            restoreSpaceOnlyTexts(parsed, scanned.spaceOnlyTexts);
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
                     int *line, int *column, bool *beyondLimits)
{
    return parse(xml, limits, document, error, line, column, beyondLimits);
}

bool parseBoundedXml(const QString &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error, int *line,
                     int *column, bool *beyondLimits)
{
    return parse(xml, limits, document, error, line, column, beyondLimits);
}

QString documentTooLargeReason(qint64 maxBytes)
{
    return QCoreApplication::translate("WzXmlLimits", "The document is larger than %1 MB.").arg(maxBytes >> 20);
}
