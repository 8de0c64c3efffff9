/*
 * Trims metadata texts, asks the user's settings which items to read, checks pose angles and
 * copies one image's metadata values to another.
 */
#include "image/wzimagemetadata.h"

#include <QSettings>

QString trimMetadataText(const QString &text)
{
    return text.trimmed();
}

bool readsMetadataItem(const char *key)
{
    // An item without a stored setting counts as on.
    return QSettings().value(QStringLiteral("wzimage/exif/") + QLatin1String(key), true).toBool();
}

bool isPoseAngle(double degrees)
{
    // Both limits are excluded, and NaN fails too.
    return degrees > -360 && degrees < 360;
}

WzImageMetadata::WzImageMetadata() = default;

void WzImageMetadata::assignFrom(const WzImageMetadata &other)
{
    // Fields not assigned here, such as information and gpsDateTime, keep their old values.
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
