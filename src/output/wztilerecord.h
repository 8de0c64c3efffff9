#pragma once

#include <QMap>
#include <QSet>
#include <QString>

class ImageTiling;
struct WzProcessingSettings;

// What the tiles in a folder were cut from, kept beside them: for each image, a digest of
// everything that decides the bytes of its tiles: its file (path, identity, size, times), the
// processing of its cell (the project's and the cell's own settings, its masks), the tiling and
// the tiler's version. Tiles are kept only when the record says they were cut from this very
// file in this very way: a photograph that changed places with another, was replaced by a file
// with an older date, or got another mask or offset is cut again, and only that one.
class WzTileRecord
{
public:
    // Reads the record of the tiles' folder; none there, or a file that is no record (not a regular
    // file, larger than maxBytes): nothing is known to be kept.
    explicit WzTileRecord(const QString &folder);

    // How the tiles of the cell's image are described in the record; empty when its file
    // cannot be looked at.
    static QString describe(const WzProcessingSettings &settings, const ImageTiling &tiling);
    // Whether the tiles of the image on disk were cut as described.
    bool holds(int imageIndex, const QString &description) const;
    // The tiles of the image on disk are now as described.
    void set(int imageIndex, const QString &description) { m_images.insert(imageIndex, description); }
    // Forgets the images other than those: the output no longer has their tiles.
    void keepOnly(const QSet<int> &imageIndices);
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
