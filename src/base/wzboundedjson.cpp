/*
 * Parses JSON only once its size is known to be within the caller's cap, so that an oversized
 * document costs no parsing; a document of exactly the cap is accepted.
 */
#include "base/wzboundedjson.h"

#include <QCoreApplication>
#include <QJsonParseError>

QJsonDocument parseBoundedJson(const QByteArray &json, WzReadCap cap, QString *error)
{
    if (json.size() > cap.maxBytes()) {
        if (error)
            *error = QCoreApplication::translate("WzBoundedJson", "The document is larger than %L1 bytes.")
                         .arg(cap.maxBytes());
        return {};
    }
    QJsonParseError parsed;
    // Within the bytes of its kind, checked just above.
    QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    // Success clears the text, so an old message does not linger in a string used again.
    if (error)
        *error = parsed.error == QJsonParseError::NoError ? QString() : parsed.errorString();
    return document;
}
