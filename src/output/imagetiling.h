#pragma once

#include "image/wzimage.h"
#include "image/wzprogress.h"
#include "output/wztileinputs.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

class WzOutputFileList;
class WzOutputFolder;
class WzWriteJournal;

// Cuts one image of an object movie into the multi-resolution tiles the web player loads: each
// level is scaled from the one before (with the cell's resampling filter), cut into square tiles
// with an optional border that repeats the neighbouring (or, at the edges, the edge) pixels,
// converted to sRGB when the image has another profile, and written under a file-name pattern
// with placeholders:
//   %c image index, %s "f", %r level index (0 = largest), %l levels - 1 - %r, %x and %y the tile.
// The same names are used for writing and listing the tiles. Every setting that decides the
// bytes of a tile is read from inputs (WzTileInputs), whose key records what they were cut from.
//
// One object serves one image: set the fields, then listTileFiles, and tileImage when the tiles
// on disk cannot be kept. Tiles are written on the image engine's pool while the calling thread
// keeps processing its events.
class ImageTiling
{
public:
    using Placeholders = QMap<QChar, QVariant>;

    ImageTiling();
    virtual ~ImageTiling();
    ImageTiling(const ImageTiling &) = delete;
    ImageTiling &operator=(const ImageTiling &) = delete;

    // What the tiles are cut from and how.
    WzTileInputs inputs;
    // The folder every tile must stay in, and that the pattern is relative to; empty: no limit,
    // the pattern absolute.
    QString outputFolder;
    // Records each tile replaced or made and the folders made for them; may be null.
    WzWriteJournal *journal = nullptr;
    // Writes the tiles into outputFolder, recording them in its journal: one shared by the images
    // of a run looks at each folder once for all of them. When null, tileImage makes its own of
    // outputFolder and journal.
    WzOutputFolder *writer = nullptr;
    // Where listTileFiles registers the tile files; may be null.
    WzOutputFileList *fileList = nullptr;
    // Pattern of the file-list category of the image's tiles.
    QString fileListCategory = QStringLiteral("tiles_t%c");
    // Number of levels at the small end that the player may take from elsewhere; they are
    // written and listed like every other level.
    int embeddedLevels = 0;
    // Flush the image's tiles to disk before tileImage returns. Off for a caller that tiles many
    // images and makes them durable together once (tileFolders, WzSaveFile::syncFileSystems).
    bool syncWhenDone = true;
    // Counts every tile written, for a caller that shows how far many images have come; may be null.
    std::atomic<qint64> *tilesWritten = nullptr;

    // Writes every tile of every level. False when a tile could not be made or saved (the
    // reason is in errorString), when canceled, or when called again while it runs.
    bool tileImage(const WzImageSPtr &image, const WzProgressSPtr &levelProgress, const WzProgressSPtr &tileProgress,
                   int imageIndex);
    // Adds the names of all tiles of all levels to fileList without writing anything.
    // False when the settings allow no tiles (no levels, a tile size of 0 or less).
    bool listTileFiles(int imageIndex);
    // The names of all tiles of all levels, largest level first.
    QStringList tileFileNames(int imageIndex) const;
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
    bool tileLevel(WzOutputFolder &writer, const WzImageSPtr &image, const Placeholders &names,
                   const WzProgressSPtr &tileProgress, int levelIndex);
    void writeTile(LevelRun &run, QPoint position);
    // The file name of a tile from the placeholders of its level and its position.
    QString expandedTileName(Placeholders names, QPoint position) const;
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

    // The folders the tiles of the last tileImage went to, synced to disk once at its end.
    QStringList m_tileFolders;

    mutable QMutex m_errorMutex;
    QString m_error;
    bool m_running = false;
};
