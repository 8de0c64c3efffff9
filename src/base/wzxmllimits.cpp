#include "base/wzxmllimits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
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
    QString reason;         // empty when the text is well-formed and within the limits
    bool malformed = false; // the reason is the parser's, not a limit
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

char16_t unitOf(char c)
{
    return uchar(c);
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}

// Whether the text declares a document type, which may declare entities by the million that the
// parser holds before it reads a single element: looked for in the prolog, which holds nothing
// else but the XML declaration, instructions, comments and white space (and a byte order mark).
template <typename Text>
bool declaresDocumentType(const Text &xml)
{
    qsizetype at = 0;
    while (at < xml.size() && unitOf(xml.at(at)) >= 0x80)
        ++at;
    while (at < xml.size()) {
        const char16_t unit = unitOf(xml.at(at));
        if (unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n') {
            ++at;
            continue;
        }
        const char *end = startsWithAt(xml, at, "<?") ? "?>" : startsWithAt(xml, at, "<!--") ? "-->" : nullptr;
        if (!end)
            return startsWithAt(xml, at, "<!DOCTYPE");
        const qsizetype close = find(xml, end, at + 2);
        if (close < 0)
            return false;
        at = close + qsizetype(qstrlen(end));
    }
    return false;
}

// The document tree's parser reads names as they are written, prefixes and all: a prefix no
// declaration binds is no error to it.
constexpr bool NamespaceProcessing = false;

// A reader that takes the text as the document tree's parser does: bytes in the encoding they
// declare, read from a device a piece at a time (whole, the reader would decode all of it at
// once), a text already decoded as it is.
class TreeTextReader
{
public:
    explicit TreeTextReader(const QByteArray &xml)
    {
        m_device.setData(xml);
        m_device.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_device);
        m_reader.setNamespaceProcessing(NamespaceProcessing);
    }

    explicit TreeTextReader(const QString &xml)
        : m_reader(xml)
    {
        m_reader.setNamespaceProcessing(NamespaceProcessing);
    }

    QXmlStreamReader &reader() { return m_reader; }

private:
    QBuffer m_device;
    QXmlStreamReader m_reader;
};

// Walks the text once, without building anything, and stops at the first node beyond a limit or
// at the first error of the parser.
// The visitor of a walk that builds nothing else; none for a scan before parsing.
using NodeVisitor = std::function<void(const QXmlStreamReader &)>;

template <typename Text>
ScanResult scan(const Text &xml, const WzXmlLimits &limits, int *line, int *column, const NodeVisitor &visit = {})
{
    ScanResult result;
    QElapsedTimer clock;
    clock.start();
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
    const QString documentTypeDeclared = documentTypeReason();
    if (declaresDocumentType(xml)) {
        result.reason = documentTypeDeclared;
        return result;
    }
    TreeTextReader source(xml);
    QXmlStreamReader &reader = source.reader();
    QList<OpenElement> open;
    qint64 elements = 0;
    qint64 counted = 0;
    qint64 nodes = 0;
    qint64 text = 0;
    // White space gathered in elements still open, which becomes their text if nothing else does.
    qint64 pendingSpace = 0;
    const QLatin1StringView countedName(limits.countedName);
    const QLatin1StringView kindName(limits.kindName);
    const auto beyondBudget = [&limits, &nodes, &text, &pendingSpace]() -> QString {
        if (limits.maxNodes > 0 && nodes > limits.maxNodes)
            return QCoreApplication::translate("WzXmlLimits", "The document holds more than %L1 nodes.")
                .arg(limits.maxNodes);
        if (limits.maxText > 0 && text + pendingSpace > limits.maxText)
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
    // An element with more than white space in it: the tree drops its white space.
    const auto notBlank = [&pendingSpace](OpenElement &element) {
        pendingSpace -= element.text.size();
        element.text.clear();
        element.blank = false;
    };
    const QString tooSlow = QCoreApplication::translate("WzXmlLimits", "Reading the document took longer than %L1 ms.")
                                .arg(limits.maxMilliseconds);
    while (!reader.atEnd()) {
        if (limits.maxMilliseconds > 0 && clock.hasExpired(limits.maxMilliseconds) && stopsFor(tooSlow))
            return result;
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Every node the tree holds: texts but those of white space alone, which it drops;
        // comments and instructions, the XML declaration among them; elements and their attributes.
        if ((token == QXmlStreamReader::Characters && (reader.isCDATA() || !reader.isWhitespace()))
            || token == QXmlStreamReader::Comment) {
            text += reader.text().size();
            ++nodes;
        } else if (token == QXmlStreamReader::ProcessingInstruction) {
            text += reader.processingInstructionTarget().size() + reader.processingInstructionData().size();
            ++nodes;
        } else if (token == QXmlStreamReader::StartDocument && !reader.documentVersion().isEmpty()) {
            ++nodes;
        } else if (token == QXmlStreamReader::StartElement) {
            // The tree holds each name as a text of its own, as costly as a value of that length.
            const QXmlStreamAttributes attributes = reader.attributes();
            nodes += 1 + attributes.size() + (limits.elementWeight ? limits.elementWeight(reader.qualifiedName()) : 0);
            text += reader.qualifiedName().size();
            for (const QXmlStreamAttribute &attribute : attributes)
                text += attribute.qualifiedName().size() + attribute.value().size();
        }
        if (stopsFor(token == QXmlStreamReader::DTD ? documentTypeDeclared : beyondBudget()))
            return result;
        if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            const OpenElement closed = open.takeLast();
            if (closed.role == OpenElement::Role::Kind && limits.kindWeight)
                nodes += limits.kindWeight(QStringView(closed.kind).trimmed());
            if (closed.blank && !closed.text.isEmpty()) {
                pendingSpace -= closed.text.size();
                text += closed.text.size();
                ++nodes;
                result.spaceOnlyTexts.append({closed.number, closed.text});
            }
            if (stopsFor(beyondBudget()))
                return result;
            if (visit)
                visit(reader);
            continue;
        }
        if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            OpenElement &parent = open.last();
            if (parent.role == OpenElement::Role::Kind && parent.kind.size() <= MaxKindLength)
                parent.kind += reader.text().left(MaxKindLength + 1 - parent.kind.size());
            // The document tree keeps every other text, and drops these.
            if (reader.isCDATA() || !reader.text().trimmed().isEmpty()) {
                notBlank(parent);
            } else if (parent.blank && limits.keepSpaceOnlyTexts) {
                parent.text += reader.text();
                pendingSpace += reader.text().size();
                if (stopsFor(beyondBudget()))
                    return result;
            }
            if (visit)
                visit(reader);
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            if (!open.isEmpty() && token != QXmlStreamReader::Invalid)
                notBlank(open.last()); // a comment or an instruction among the content
            if (visit && token != QXmlStreamReader::Invalid)
                visit(reader);
            continue;
        }
        if (!open.isEmpty())
            notBlank(open.last());
        const QStringView name = reader.qualifiedName();
        QString reason;
        if (open.size() + 1 > limits.maxDepth)
            reason = QCoreApplication::translate("WzXmlLimits", "Elements are nested deeper than %1 levels.")
                         .arg(limits.maxDepth);
        else if (++elements > limits.maxElements)
            reason =
                QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements.").arg(limits.maxElements);
        else if (!countedName.isEmpty() && name == countedName && ++counted > limits.maxCounted)
            reason = QCoreApplication::translate("WzXmlLimits", "There are more than %1 elements named \"%2\".")
                         .arg(limits.maxCounted)
                         .arg(countedName);
        if (stopsFor(reason))
            return result;
        OpenElement element(elements - 1);
        if (!countedName.isEmpty() && name == countedName)
            element.role = OpenElement::Role::Counted;
        else if (!kindName.isEmpty() && name == kindName && !open.isEmpty()
                 && open.last().role == OpenElement::Role::Counted)
            element.role = OpenElement::Role::Kind;
        open.append(element);
        if (visit)
            visit(reader);
    }
    // Malformed text is refused here, with the parser's own words, before anything is built.
    if (reader.hasError()) {
        stopsFor(reader.errorString());
        result.malformed = true;
    }
    return result;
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
        *beyondLimits = !reason.isEmpty() && !scanned.malformed;
    if (reason.isEmpty()) {
        QDomDocument parsed;
        if (parsed.setContent(xml, NamespaceProcessing, &reason, &errorLine, &errorColumn)) {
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

template <typename Text>
bool walk(const Text &xml, const WzXmlLimits &limits, const NodeVisitor &visit, QString *reason, bool *beyondLimits)
{
    int line = 0;
    int column = 0;
    const ScanResult walked = scan(xml, limits, &line, &column, visit);
    if (reason)
        *reason = walked.reason;
    if (beyondLimits)
        *beyondLimits = !walked.reason.isEmpty() && !walked.malformed;
    return walked.reason.isEmpty();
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

bool walkBoundedXml(const QByteArray &xml, const WzXmlLimits &limits, const NodeVisitor &visit, QString *reason,
                    bool *beyondLimits)
{
    return walk(xml, limits, visit, reason, beyondLimits);
}

bool walkBoundedXml(const QString &xml, const WzXmlLimits &limits, const NodeVisitor &visit, QString *reason,
                    bool *beyondLimits)
{
    return walk(xml, limits, visit, reason, beyondLimits);
}

QString documentTooLargeReason(qint64 maxBytes)
{
    return QCoreApplication::translate("WzXmlLimits", "The document is larger than %1 MB.").arg(maxBytes >> 20);
}

QString documentTypeReason()
{
    return QCoreApplication::translate("WzXmlLimits", "The document declares a document type, which is not read.");
}
