#include "config/wzxmllimits.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>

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
    explicit OpenElement(qint64 elementNumber)
        : number(elementNumber)
    {
    }

    qint64 number;
    bool blank = true;
    QString text;
    // What kind of element it is: a counted element, or the child that names a counted
    // element's kind, whose text is gathered.
    enum class Role { Other, Counted, Kind } role = Role::Other;
    QString kind;
};

// Kind names are words: a longer text names no kind, and is not gathered beyond this.
constexpr qsizetype MaxKindLength = 64;

qsizetype find(const QByteArray &text, const char *what, qsizetype from)
{
    return text.indexOf(what, from);
}

qsizetype find(const QString &text, const char *what, qsizetype from)
{
    return text.indexOf(QLatin1StringView(what), from);
}

bool startsWithAt(const QByteArray &text, qsizetype at, const char *what)
{
    return QByteArrayView(text).sliced(at).startsWith(what);
}

bool startsWithAt(const QString &text, qsizetype at, const char *what)
{
    return QStringView(text).sliced(at).startsWith(QLatin1StringView(what));
}

// How much of the text the scan's reader takes at a time.
constexpr qsizetype ScanPiece = 1 << 20;

qsizetype pieceAt(const QByteArray &text, qsizetype at)
{
    return std::min(ScanPiece, text.size() - at);
}

qsizetype pieceAt(const QString &text, qsizetype at)
{
    qsizetype piece = std::min(ScanPiece, text.size() - at);
    // A surrogate pair stays whole, so that its encoding does too.
    if (at + piece < text.size() && piece > 1 && text.at(at + piece - 1).isHighSurrogate())
        --piece;
    return piece;
}

void addPiece(QXmlStreamReader &reader, const QByteArray &text, qsizetype at, qsizetype piece)
{
    reader.addData(text.sliced(at, piece));
}

void addPiece(QXmlStreamReader &reader, const QString &text, qsizetype at, qsizetype piece)
{
    reader.addData(QStringView(text).sliced(at, piece).toUtf8());
}

// Why a run of text, comment or character data is longer than maxRun or other markup (a tag,
// a declaration) longer than maxTag; empty when none is. A look at the characters alone, before
// the parser would hold any of them whole; where a run ends is found as the parser would, near
// enough.
template <typename Text>
QString overlongRun(const Text &xml, qint64 maxRun, qint64 maxTag)
{
    const QString runTooLong =
        QCoreApplication::translate("WzXmlLimits", "A text is longer than %1 MB.").arg(maxRun >> 20);
    qsizetype at = 0;
    while (at < xml.size()) {
        const qsizetype open = find(xml, "<", at);
        if ((open < 0 ? xml.size() : open) - at > maxRun)
            return runTooLong;
        if (open < 0)
            break;
        const bool run = startsWithAt(xml, open, "<![CDATA[") || startsWithAt(xml, open, "<!--");
        const char *end = !run ? ">" : startsWithAt(xml, open, "<!--") ? "-->" : "]]>";
        const qsizetype close = find(xml, end, open);
        const qsizetype next = close < 0 ? xml.size() : close + qsizetype(qstrlen(end));
        if (run && next - open > maxRun)
            return runTooLong;
        if (!run && next - open > maxTag)
            return QCoreApplication::translate("WzXmlLimits", "A tag is longer than %1 bytes.").arg(maxTag);
        at = next;
    }
    return QString();
}

// Walks the text once, without building anything, and stops at the first element beyond a limit.
template <typename Text>
ScanResult scan(const Text &xml, const WzXmlLimits &limits, int *line, int *column)
{
    ScanResult result;
    *line = 1;
    *column = 1;
    if (limits.maxBytes > 0 && xml.size() > limits.maxBytes) {
        result.reason = documentTooLargeReason(limits.maxBytes);
        return result;
    }
    if (limits.maxRunBytes > 0) {
        result.reason = overlongRun(xml, limits.maxRunBytes, limits.maxTagBytes);
        if (!result.reason.isEmpty())
            return result;
    }
    // Fed in pieces: given the whole text, the reader would decode all of it at once.
    QXmlStreamReader reader;
    qsizetype fed = 0;
    const auto feed = [&xml, &fed, &reader] {
        const qsizetype piece = pieceAt(xml, fed);
        addPiece(reader, xml, fed, piece);
        fed += piece;
    };
    feed();
    QList<OpenElement> open;
    qint64 elements = 0;
    qint64 counted = 0;
    qint64 nodes = 0;
    qint64 text = 0;
    const QLatin1StringView countedName(limits.countedName);
    const QLatin1StringView kindName(limits.kindName);
    const auto beyondBudget = [&limits, &nodes, &text]() -> QString {
        if (limits.maxNodes > 0 && nodes > limits.maxNodes)
            return QCoreApplication::translate("WzXmlLimits", "The document holds more than %L1 nodes.")
                .arg(limits.maxNodes);
        if (limits.maxText > 0 && text > limits.maxText)
            return QCoreApplication::translate("WzXmlLimits", "The document holds more than %L1 characters of text.")
                .arg(limits.maxText);
        return {};
    };
    // Whether the walk stops here, for the reason given (none: it goes on).
    const auto stopsFor = [&result, &reader, line, column](const QString &reason) {
        if (reason.isEmpty())
            return false;
        result.reason = reason;
        *line = int(reader.lineNumber());
        *column = int(reader.columnNumber());
        return true;
    };
    while (!reader.atEnd() || (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < xml.size())) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < xml.size()) {
            feed();
            continue;
        }
        // The tree drops texts of white space alone; the others are nodes of it.
        if ((token == QXmlStreamReader::Characters && (reader.isCDATA() || !reader.isWhitespace()))
            || token == QXmlStreamReader::Comment) {
            text += reader.text().size();
            ++nodes;
        } else if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            nodes += 1 + attributes.size() + (limits.elementWeight ? limits.elementWeight(reader.name()) : 0);
            for (const QXmlStreamAttribute &attribute : attributes)
                text += attribute.value().size();
        }
        if (stopsFor(beyondBudget()))
            return result;
        if (token == QXmlStreamReader::EndElement) {
            if (open.isEmpty())
                break; // malformed: the parser reports it
            const OpenElement closed = open.takeLast();
            if (closed.role == OpenElement::Role::Kind && limits.kindWeight) {
                nodes += limits.kindWeight(QStringView(closed.kind).trimmed());
                if (stopsFor(beyondBudget()))
                    return result;
            }
            if (limits.keepSpaceOnlyTexts && closed.blank && !closed.text.isEmpty())
                result.spaceOnlyTexts.append({closed.number, closed.text});
            continue;
        }
        if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            OpenElement &parent = open.last();
            if (parent.role == OpenElement::Role::Kind && parent.kind.size() <= MaxKindLength)
                parent.kind += reader.text().left(MaxKindLength + 1 - parent.kind.size());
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
        QString reason;
        if (open.size() + 1 > limits.maxDepth)
            reason = QCoreApplication::translate("WzXmlLimits", "Elements are nested deeper than %1 levels.")
                         .arg(limits.maxDepth);
        else if (++elements > limits.maxElements)
            reason =
                QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements.").arg(limits.maxElements);
        else if (!countedName.isEmpty() && reader.name() == countedName && ++counted > limits.maxCounted)
            reason = QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements named \"%2\".")
                         .arg(limits.maxCounted)
                         .arg(countedName);
        if (stopsFor(reason))
            return result;
        OpenElement element(elements - 1);
        if (!countedName.isEmpty() && reader.name() == countedName)
            element.role = OpenElement::Role::Counted;
        else if (!kindName.isEmpty() && reader.name() == kindName && !open.isEmpty()
                 && open.last().role == OpenElement::Role::Counted)
            element.role = OpenElement::Role::Kind;
        open.append(element);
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

bool isWithinXmlLimits(const QByteArray &xml, const WzXmlLimits &limits, QString *reason)
{
    int line = 0;
    int column = 0;
    const QString found = scan(xml, limits, &line, &column).reason;
    if (reason)
        *reason = found;
    return found.isEmpty();
}

QString documentTooLargeReason(qint64 maxBytes)
{
    return QCoreApplication::translate("WzXmlLimits", "The document is larger than %1 MB.").arg(maxBytes >> 20);
}
