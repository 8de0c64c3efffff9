#pragma once

#include "image/wzimage.h"
#include "image/wzprogress.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class WzOutputFileList;
class WzWriteJournal;

// Cuts one image of an object movie into the multi-resolution tiles the web player loads: each
// level is scaled from the one before, cut into square tiles with an optional border that
// repeats the neighbouring (or, at the edges, the edge) pixels, converted to sRGB when the image
// has another profile, and written under a file-name pattern with placeholders:
//   %c image index, %s "f", %r level index (0 = largest), %l levels - 1 - %r, %x and %y the tile.
// The same names are used for writing, listing and checking the tiles.
//
// One object serves one image: set the fields, then listTileFiles, tilesUpToDate, and tileImage
// when the tiles on disk cannot be kept. Tiles are written on the image engine's pool while the
// calling thread keeps processing its events.
class ImageTiling
{
public:
    using Placeholders = QMap<QChar, QVariant>;

    // Raised whenever a change to the tiler or to the writers it uses changes the bytes of a
    // tile: tiles kept from an earlier version are cut again.
    static constexpr qint32 version = 2;

    ImageTiling();
    virtual ~ImageTiling();
    ImageTiling(const ImageTiling &) = delete;
    ImageTiling &operator=(const ImageTiling &) = delete;

    // Absolute file-name pattern of a tile.
    QString tilePattern;
    // The folder every tile must stay in, links resolved; empty: no limit.
    QString outputFolder;
    // Records each tile replaced or made and the folders made for them; may be null.
    WzWriteJournal *journal = nullptr;
    // Where listTileFiles registers the tile files; may be null.
    WzOutputFileList *fileList = nullptr;
    // Pattern of the file-list category of the image's tiles.
    QString fileListCategory = QStringLiteral("tiles_t%c");
    // Level sizes, largest first.
    QList<QSize> levels;
    // Number of levels at the small end that the player may take from elsewhere; they are
    // written and listed like every other level.
    int embeddedLevels = 0;
    // Edge of a tile without the border; must be positive.
    int tileSize = 510;
    int quality = 90;
    // Width of the repeated border around every tile: 0 or 1.
    int overlap = 1;
    // Convert images with a profile other than sRGB to sRGB (setting "output/convertsrgb").
    bool convertToSrgb = true;
    // Flush the image's tiles to disk before tileImage returns. Off for a caller that tiles many
    // images and makes them durable together once (tileFolders, WzSaveFile::syncFileSystems).
    bool syncWhenDone = true;

    // Writes every tile of every level. False when a tile could not be made or saved (the
    // reason is in errorString), when canceled, or when called again while it runs.
    bool tileImage(const WzImageSPtr &image, const WzProgressSPtr &levelProgress, const WzProgressSPtr &tileProgress,
                   int imageIndex);
    // Adds the names of all tiles of all levels to fileList without writing anything.
    // False when the settings allow no tiles (no levels, a tile size of 0 or less).
    bool listTileFiles(int imageIndex);
    // True when the tiles on disk are at least as new as referenceTime and have the expected
    // sizes and quality, so that they can be kept. Looks at no more than three files. An
    // invalid referenceTime leaves their age aside, for a caller that knows what they were cut
    // from (see WzTileRecord).
    bool tilesUpToDate(const QDateTime &referenceTime, int imageIndex);
    // Prepares the conversion of the image's pixels to targetProfile (empty = sRGB).
    bool createColorTransform(const WzImageSPtr &image, const QByteArray &targetProfile);

    // Why the last tileImage failed; empty after a cancel.
    QString errorString() const;
    // The folders the last tileImage wrote tiles into.
    QStringList tileFolders() const;

    // Columns and rows of the tile grid of a level.
    QSize gridSize(const QSize &level) const;
    // Pixel size of tile (x, y) of a level, border included.
    QSize tilePixelSize(const QSize &level, int x, int y) const;
    // The placeholders of a level of the image, without the tile position.
    Placeholders placeholders(int imageIndex, int levelIndex) const;
    // File name of one tile.
    QString tileFileName(int imageIndex, int levelIndex, int x, int y) const;

private:
    struct LevelRun;

    bool settingsUsable();
    bool tileLevel(const WzImageSPtr &image, const Placeholders &names, const WzProgressSPtr &tileProgress,
                   int levelIndex);
    void writeTile(LevelRun &run, QPoint position);
    bool levelUpToDate(int levelIndex, const Placeholders &names, const QDateTime &referenceTime);
    void releaseColorTransform();
    // A transform for the calling pool thread's exclusive use while it converts one tile.
    void *acquireTransform();
    void returnTransform(void *transform);
    void setError(const QString &message);

    QByteArray m_srgbProfile;
    void *m_inputProfile = nullptr;
    void *m_outputProfile = nullptr;
    unsigned m_pixelFormat = 0;
    // Transforms not in use; each tile converts with one taken from here, and the lock is held
    // only to take or give one back, never while converting.
    QMutex m_transformMutex;
    std::vector<void *> m_spareTransforms;

    // The folders the tiles of the running tileImage went to, synced to disk once at its end.
    mutable QMutex m_folderMutex;
    QSet<QString> m_tileFolders;

    mutable QMutex m_errorMutex;
    QString m_error;
    bool m_running = false;
};
