#pragma once

#include <QString>
#include <QtGlobal>

class QByteArray;
class QDomDocument;

// How much XML from a file someone else may have made is taken in: how deep elements nest and
// how many there are. A document tree is built node by node, and every reader of the tree
// walks it again; a file of a million nested elements would keep both busy for good.
struct WzXmlLimits
{
    int maxDepth = 0;
    qint64 maxElements = 0;
    // Elements of one name that cost far more than others once read (a skin's "element"),
    // and how many of them there may be; no such limit with an empty name.
    const char *countedName = "";
    qint64 maxCounted = 0;
    // Whether an element whose whole content is white space keeps it as its text (a value of
    // " " written by the program), where the document tree would drop it.
    bool keepSpaceOnlyTexts = false;
    // Bounds that keep a document tree to what its counted elements need; 0 for none. The
    // text itself in bytes (UTF-16 units for a text already decoded): the tree costs many times
    // its text. One run of text, comment or character data, and one tag: the parser holds each
    // whole, and compares the attributes of a tag with each other. Nodes (elements and
    // attributes) and characters of text per counted element, with room for as many more
    // counted elements as the document may fill with keys of its own.
    qint64 maxBytes = 0;
    qint64 maxRunBytes = 0;
    qint64 maxTagBytes = 0;
    qint64 nodesPerCounted = 0;
    qint64 textPerCounted = 0;
};

// Parses the text into the document when it is well-formed and within the limits. Otherwise
// returns false with the reason, line and column (from 1) of the first element beyond a limit
// or of the parser's error, and whether it was a limit; the document is then left as it was.
bool parseBoundedXml(const QByteArray &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column, bool *beyondLimits = nullptr);
bool parseBoundedXml(const QString &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error, int *line,
                     int *column, bool *beyondLimits = nullptr);

// The reason given for a document beyond the limit of maxBytes.
QString documentTooLargeReason(qint64 maxBytes);
