#pragma once

#include <QByteArray>
#include <QString>

class WzImageMetadata;

// Takes the pose of an equirectangular panorama from an XMP packet whose root is "rdf:RDF",
// bare or inside "x:xmpmeta"; true when it is. The packet comes inside a photograph from anyone:
// it is walked as it streams past within XmpXmlLimits, and nothing of it is kept but the values
// taken. A packet beyond the limits is not read: false,
// with the reason in refusal (left empty for a packet that is merely malformed or of another kind).
bool readXmp(const QByteArray &packet, WzImageMetadata &metadata, QString *refusal = nullptr);

// The packet to write: the stored one, byte for byte. Nothing read is serialised back, so
// nothing the program does not understand is lost.
QByteArray writeXmp(const QByteArray &storedPacket);
