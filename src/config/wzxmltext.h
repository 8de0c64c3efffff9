#pragma once

#include <QString>

class QDomDocument;

// The document as QDomDocument::toString(indent) writes it, with the attributes of each element
// in the order of their names. The document tree keeps attributes in a hash whose order changes
// from run to run: files that users keep under version control would change with each save
// although nothing in them did.
QString orderedXmlText(const QDomDocument &document, int indent);
