#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;
class QDomNode;
class WzImageMetadata;

// Parses an XMP packet into the document (unwrapped down to "rdf:RDF") and takes the pose of
// an equirectangular panorama from it. True when the packet holds an "rdf:RDF" element.
bool readXmp(QDomDocument &document, const QByteArray &packet, WzImageMetadata &metadata);

// The packet to write: the stored one, byte for byte. The document is never serialised back,
// so nothing the program does not understand is lost.
QByteArray writeXmp(const QByteArray &storedPacket);

// The value of one property, in element form or as an attribute of an "rdf:Description".
QString xmpProperty(const QDomDocument &document, const QString &qualifiedName);

void removeProcessingInstructions(QDomNode node);
