#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class WzTiffIFD;

// Texts the formats store are trimmed the same way everywhere.
QString trimMetadataText(const QString &text);

// Whether the readers take this piece of metadata ("wzimage/exif/<key>"): on unless the user
// turned it off.
bool readsMetadataItem(const char *key);

// A pose angle worth keeping: less than one turn either way.
bool isPoseAngle(double degrees);

// The texts, dates, position, camera pose and raw EXIF/XMP data of one image.
class WzImageMetadata
{
public:
    static constexpr double NoAltitude = -1000000;
    // Altitudes at or below this mean that no altitude is known.
    static constexpr double LowestAltitude = -10000;

    WzImageMetadata();

    void setDescription(const QString &text) { description = trimMetadataText(text); }
    bool hasAltitude() const { return altitude > LowestAltitude; }

    // Takes the values that travel with a copied image; the parsed directories, the XMP
    // document and what only the last import knew (camera, EXIF description) stay behind.
    void assignFrom(const WzImageMetadata &other);

    QString description;
    QString exifDescription;
    QString camera;
    QString title;
    QString author;
    QString copyright;
    QString creationTime;
    QString source;
    QString information;
    QStringList tags;
    QDateTime dateTime;
    QDateTime gpsDateTime;
    double latitude = 0;
    double longitude = 0;
    double altitude = NoAltitude;
    double heading = 0;
    double pitch = 0;
    double roll = 0;
    QSize storedSize;
    QSize fullSize;
    QByteArray xmpData;
    QByteArray exifData;
    QSharedPointer<WzTiffIFD> mainIfd;
    QSharedPointer<WzTiffIFD> exifIfd;
    QSharedPointer<WzTiffIFD> gpsIfd;
};

using WzImageMetadataSPtr = QSharedPointer<WzImageMetadata>;
