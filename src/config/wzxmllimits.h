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
};

// Parses the text into the document when it is well-formed and within the limits. Otherwise
// returns false with the reason, line and column (from 1) of the first element beyond a limit
// or of the parser's error; the document is then left as it was.
bool parseBoundedXml(const QByteArray &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column);
bool parseBoundedXml(const QString &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column);
