#include "image/wzimagemetadata.h"

#include <QDomDocument>

QString trimMetadataText(const QString& text)
{
    return text.trimmed();
}

WzImageMetadata::WzImageMetadata() : xmpDocument(QSharedPointer<QDomDocument>::create()) {}

void WzImageMetadata::assignFrom(const WzImageMetadata& other)
{
    description = other.description;
    title = other.title;
    author = other.author;
    copyright = other.copyright;
    creationTime = other.creationTime;
    source = other.source;
    tags = other.tags;
    dateTime = other.dateTime;
    latitude = other.latitude;
    longitude = other.longitude;
    altitude = other.altitude;
    heading = other.heading;
    pitch = other.pitch;
    roll = other.roll;
    xmpData = other.xmpData;
    exifData = other.exifData;
    storedSize = other.storedSize;
    fullSize = other.fullSize;
}
