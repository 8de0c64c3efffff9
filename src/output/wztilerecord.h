#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

class ImageTiling;

// What the tiles in a folder were cut from, kept beside them: for each image, a digest of its file
// (path, identity, size, times), the processing stamp and the tiling settings. Tiles are kept
// only when the record says they were cut from this very file with these settings: a photograph
// that changed places with another, or was replaced by a file with an older date, is cut again.
class WzTileRecord
{
public:
    // Reads the record of the tiles' folder; none there, or a file that is no record (not a regular
    // file, larger than maxBytes): nothing is known to be kept.
    explicit WzTileRecord(const QString &folder);

    // How the tiles of an image cut from the file source are described in the record; empty
    // when the file cannot be looked at.
    static QString describe(const QString &source, const QDateTime &processingStamp, const ImageTiling &tiling);
    // Whether the tiles of the image on disk were cut as described.
    bool holds(int imageIndex, const QString &description) const;
    // The tiles of the image on disk are now as described.
    void set(int imageIndex, const QString &description) { m_images.insert(imageIndex, description); }
    // The record's text; set() only changes it.
    QByteArray text() const;
    QString filePath() const { return m_path; }

    static constexpr char fileName[] = ".rotavista-tiles";
    // Far more than the lines of any output's images; a larger file is not a record.
    static constexpr qint64 maxBytes = qint64(16) << 20;

private:
    QString m_path;
    QMap<int, QString> m_images;
};
