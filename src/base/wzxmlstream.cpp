/*
 * Streams a document through a callback token by token, so a reader can take values from it
 * without a tree being built.
 */
#include "base/wzxmlstream.h"

#include "base/wzreaderkinds.h"
#include "base/wzxmllimits.h"

#include <QXmlStreamReader>

bool walkXmlStream(const QByteArray &xml, const WzReadCap &cap,
                   const std::function<WzXmlStep(const QXmlStreamReader &)> &visit, QString *reason)
{
    if (xml.size() > cap.maxBytes()) {
        if (reason)
            *reason = documentTooLargeReason(cap.maxBytes());
        return false;
    }
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        reader.readNext();
        const WzXmlStep step = visit(reader);
        // Stopping early still returns true with an empty reason, unless the parser had already
        // failed; malformed text further on goes unnoticed.
        if (step == WzXmlStep::Stop)
            break;
        if (step == WzXmlStep::SkipElement && reader.isStartElement())
            reader.skipCurrentElement();
    }
    if (reason)
        *reason = reader.hasError() ? reader.errorString() : QString();
    return !reader.hasError();
}
