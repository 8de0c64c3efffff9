#pragma once

#include "base/wzreaderkinds.h"

#include <QJsonDocument>
#include <QString>

class QByteArray;

// The one road from bytes to a JSON document: text from a file or a peer is parsed within the
// bytes of its kind in the readers' table (base/wzreaderkinds.h). Larger text is refused before the
// parser sees it: the parser builds every value it reads, many times the text's size. A null
// document when the text is refused or is no JSON document, with the reason in error when given.
QJsonDocument parseBoundedJson(const QByteArray &json, WzReadCap cap, QString *error = nullptr);
