#pragma once

#include "image/wzimagemetadata.h"
#include "image/wzprogress.h"
#include "image/wzresamplefilter.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class WzImage;
using WzImageSPtr = QSharedPointer<WzImage>;

// One pixel or fill colour: red, green, blue, alpha. As a fill colour a negative alpha
// means "do not fill"; any alpha of 0 or more fills, so the all-zero value is transparent black.
struct WzRgbaF
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const WzRgbaF &, const WzRgbaF &) = default;
};

// A rectangle of pixels, all bounds inclusive; -1 in any field means an empty region.
struct WzImageRegion
{
    int minX = -1;
    int maxX = -1;
    int minY = -1;
    int maxY = -1;
};

// The pixels shared by every image that refers to them. The count is atomic so that images
// sharing one block may be released on different threads.
struct WzPixelBlock
{
    QAtomicInt count{1};
    uchar *data = nullptr;
    // Bytes mapped from the system for a large block; 0 when data came from malloc.
    size_t mappedBytes = 0;
};

// An in-memory image: four interleaved components (R, G, B, A) per pixel, row-major,
// at 1 (uint8), 2 (uint16, machine order) or 4 (float, linear light) bytes per component.
// 8 and 16-bit values are gamma encoded; alpha is never premultiplied. Every operation
// reaches pixels through the virtual interface, so code written against WzImage works
// unchanged on a WzTiledImage: lock what you touch, unlock it, trim memory now and then.
class WzImage : public QObject
{
    Q_OBJECT
public:
    WzImage();
    WzImage(int width, int height, int depth, WzRgbaF fill);
    explicit WzImage(const QImage &image);
    // Shares the other's pixels; profile, maps, metadata and state are not taken.
    WzImage(const WzImage &other);
    ~WzImage() override;

    // --- model ---
    void shareDataFrom(const WzImageSPtr &other);
    void copyMetadataFrom(const WzImageSPtr &other);
    void buildLinearTable();

    virtual void releaseData();
    virtual void clear();
    // Sizes the image; a fill alpha of 0 or more fills it. False when no pixels could be had.
    virtual bool create(int width, int height, int depth, WzRgbaF fill);
    virtual bool isComplete() const;
    virtual int width() const;
    virtual int height() const;
    int depth() const { return int(m_depth); }
    QSize size() const { return QSize(m_width, m_height); }

    // Address of the pixel's first component; no bounds check. forWrite marks a tile changed.
    virtual uchar *pixel(int x, int y, bool forWrite);

    virtual QDateTime fileTime() const;
    virtual QDateTime timestamp() const;
    virtual void setTimestamp(const QDateTime &timestamp);
    virtual QImage preview() const;
    virtual void setPreview(const QImage &preview);

    // --- pixel access and conversions ---
    virtual void histogram(int counts[4][256]);
    virtual WzImageSPtr copyRect(const QRect &rect);
    virtual WzImageSPtr copy(int x, int y, int width, int height, WzRgbaF fill);
    virtual void setQImage(const QImage &image, int depth);
    virtual QImage toQImage();
    virtual void paste(int x, int y, const WzImageSPtr &source, bool rotate180, bool mirror);
    virtual void fill(WzRgbaF colour);
    virtual uchar *scanLine(int y);
    virtual void copyFrom(const WzImageSPtr &source, int sourceX, int sourceY, int width = -1, int height = -1,
                          bool rotate180 = false, bool mirror = false);
    virtual void copyRows(const WzImageSPtr &source, int sourceX, int sourceY, int width = -1, int height = -1,
                          int x = 0, int y = 0);
    virtual QRgb pixelRgb(int x, int y);
    virtual WzRgbaF pixelF(int x, int y);
    virtual void setPixel(int x, int y, float r, float g, float b, float a);
    virtual void setPixelF(int x, int y, float r, float g, float b, float a);
    virtual void setPixelRgba(int x, int y, WzRgbaF colour);
    virtual WzImage rotated180();
    virtual void setPixelLinear(int x, int y, float r, float g, float b, float a);
    virtual WzRgbaF pixelLinear(int x, int y);
    virtual void blendPixel(int x, int y, float r, float g, float b, float opacity);
    virtual void blendPixelF(int x, int y, float r, float g, float b, float opacity);

    // --- locking: nothing for a plain image, tiles pinned in memory for a tiled one ---
    virtual void lockRow(int y);
    virtual void unlockRow(int y);
    virtual void lockColumn(int x);
    virtual void unlockColumn(int x);
    virtual void lockTile(int x, int y);
    virtual void unlockTile(int x, int y);
    virtual void lockRegion(int left, int top, int right, int bottom);
    void lockRegionRect(const WzImageRegion &region);
    void lockRegionQRect(const QRect &rect);
    virtual void unlockRegion(int left, int top, int right, int bottom);
    void unlockRegionQRect(const QRect &rect);
    virtual void moveLockedRegion(const WzImageRegion &oldRegion, const WzImageRegion &newRegion);
    virtual void touchRow(int y);
    virtual void touchLevelRow(int level, int y);
    virtual void setAllTileStates(int state);
    virtual void setRowTileStates(int y, int state);
    virtual void logTileStatistics();
    virtual int tilesAcross() const;
    virtual int tilesDown() const;
    virtual int tileCount() const;
    virtual void trimMemory();
    virtual QRect rect();
    virtual bool buildPyramid(const WzProgressSPtr &progress);
    virtual bool hasPyramid() const;

    // --- row converters at the file boundary (in place unless out is given) ---
    void swapRowBytes(void *row, int count) const;
    void invertRowAlpha(void *row, int count) const;
    void unpremultiplyRow(void *row, int count) const;
    void rgbaRowToRgb(void *row, int count) const;
    void premultiplyRow(void *row, int count, void *out = nullptr) const;
    void premultiplyRowToRgb(void *row, int count, void *out = nullptr) const;
    void rgbRowToRgba(void *row, int count) const;

    // --- simple fields ---
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isAborted() const { return m_aborted.loadRelaxed() != 0; }
    void setAborted(bool aborted) { m_aborted.storeRelaxed(aborted ? 1 : 0); }
    void setFileTime(const QDateTime &time) { m_fileTime = time; }
    QString format() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QMap<QString, QString> &properties() { return m_properties; }
    QMap<QByteArray, QVariant> &options() { return m_options; }
    QVariant option(const QByteArray &key, const QVariant &defaultValue = {}) const
    {
        return m_options.value(key, defaultValue);
    }
    void setOption(const QByteArray &key, const QVariant &value) { m_options.insert(key, value); }
    const float *linearTable() const { return m_linearTable; }
    WzImageMetadataSPtr metadata() const { return m_metadata; }
    QByteArray iccProfile() const { return m_iccProfile; }
    void setIccProfile(const QByteArray &profile) { m_iccProfile = profile; }
    WzResampleKernel kernel() const { return m_kernel; }
    float support() const { return m_support; }

    // --- loading, saving and metadata (defined with the file formats) ---
    // format: the file's format by its usual suffix ("jpg"), for a name that does not end in it;
    // empty: the name's suffix.
    bool load(const QString &fileName, const WzProgressSPtr &progress, const QString &format = {});
    // Returns the smallest size a load may decode a file of the given size at.
    using LoadSizeRule = std::function<QSize(const QSize &fileSize)>;
    // Loads the file reduced by 2, 4 or 8 where its format decodes such sizes directly (JPEG,
    // through the decoder's DCT scaling): the largest reduction that still leaves at least
    // minimumSize(size of the file's image) pixels in both directions. Other formats, and files
    // too small for any reduction, load in full.
    bool loadReduced(const QString &fileName, const WzProgressSPtr &progress, const LoadSizeRule &minimumSize,
                     const QString &format = {});
    // The divisor the last load decoded its file with (1: full size) and that file's own size.
    int loadReduction() const { return m_loadReduction; }
    QSize fileImageSize() const { return m_fileImageSize; }
    // For readers: the rule of the running reduced load (null in a full load), and what they took.
    const LoadSizeRule *loadSizeRule() const { return m_loadSizeRule; }
    void setLoadReduction(int reduction, const QSize &fileSize)
    {
        m_loadReduction = reduction;
        m_fileImageSize = fileSize;
    }
    // What the last load found wrong with a file it read all the same (damaged or cut short, the
    // missing part filled in), naming the file; empty for a sound file.
    QString loadWarning() const { return m_loadWarning; }
    void setLoadWarning(const QString &warning) { m_loadWarning = warning; }
    bool loadMetadata(const QString &fileName);
    // Through a temporary file renamed over the target once complete and synced to disk; with
    // the option "nosync" the sync is left to the caller (WzSaveFile::syncFileSystems).
    bool save(const QString &fileName, const WzProgressSPtr &progress);
    bool isFileModified() const;
    bool matchesFullSize() const;
    bool loadFromData(const QByteArray &data, const WzProgressSPtr &progress);
    void setExifData(const QByteArray &exif);
    void setXmpData(const QByteArray &packet);
    QByteArray xmpData(bool fromStored) const;
    QByteArray exifDataForWrite() const;
    QByteArray exifThumbnail(const QSize &size, int maxBytes);

    // --- processing, resampling, transformation and colour (defined with the operations) ---
    // The processing operations return false when canceled or failed; the destination is then unchanged.
    bool levels(const WzImageSPtr &destination, int blackpoint, float gamma, int whitepoint, float neutralRed,
                float neutralGreen, float neutralBlue);
    bool sharpen(const WzImageSPtr &destination, float amount);
    bool gaussianBlur(const WzImageSPtr &destination, float radius, const WzProgressSPtr &progress);
    bool unsharpMask(const WzImageSPtr &destination, float amount, float radius, float threshold);
    bool unsharpMaskDirect(const WzImageSPtr &destination, float amount, float radius, float threshold);
    bool circularCoverBlur(const WzImageSPtr &destination, const WzProgressSPtr &progress);
    bool combineImages(const QList<WzImageSPtr> &sources, const WzProgressSPtr &progress);
    WzRgbaF sample(float x, float y, bool normaliseByWindow);
    WzRgbaF filteredSample(int x0, int y0, int columns, int rows, const float *columnWeights, const float *rowWeights,
                           bool normaliseByWindow, WzImageRegion *lockedRegion);
    WzRgbaF weightedSum(int x0, int y0, int columns, int rows, const float *weights);
    bool scaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height);
    // With the resampling filter of that number (1..16, WzResampleFilter) rather than the setting's.
    bool scaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height, int filter);
    bool scaledNoThread(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height);
    bool scaleImage(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height);
    // The same filter over a part of the source in its pixels, at fractions of a pixel; the
    // source's pixels outside that part still count where the filter's window reaches them.
    bool scaleImage(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height,
                    const QRectF &region);
    bool fastScaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height);
    // matrix: nine floats m0..m8 mapping a destination pixel to its source position.
    bool transform(const WzImageSPtr &source, const float *matrix, const WzProgressSPtr &progress, int interpolate);
    WzImageSPtr rotated(int type, const WzProgressSPtr &progress);
    int orientation() const;
    QString profileDescription() const;
    bool convertColorProfile(const QByteArray &targetProfile);
    QImage toDisplayImage(const QByteArray &targetProfile);
    void assignAdobeRgbProfile();

    // Big-endian bytes of the value's low 16, 32 or 64 bits, for big-endian file formats.
    static QByteArray bigEndian16(int value);
    static QByteArray bigEndian32(int value);
    static QByteArray bigEndian64(qint64 value);

protected:
    // Attaches a fresh block with null data (create, constructors).
    void attachNewBlock();
    // Drops this image's reference to its block, freeing it with the last one.
    void detachBlock();
    void storeSize(int width, int height, int depth);

    int m_width = 0;
    int m_height = 0;
    uint m_depth = 1;
    WzPixelBlock *m_pixels = nullptr;
    WzResampleKernel m_kernel = nullptr;
    float m_support = 2.0f;
    int m_state = 0;
    QAtomicInt m_aborted{0};
    QDateTime m_fileTime;
    QDateTime m_timestamp;
    QImage m_preview;
    QString m_format;
    QString m_filePath;
    QMap<QString, QString> m_properties;
    QMap<QByteArray, QVariant> m_options;
    float *m_linearTable = nullptr;
    WzImageMetadataSPtr m_metadata;
    QByteArray m_iccProfile;
    const LoadSizeRule *m_loadSizeRule = nullptr;
    int m_loadReduction = 1;
    QSize m_fileImageSize;
    QString m_loadWarning;

private:
    void initDefaults();
    // Formats without a writer of ours (BMP and the rest): Qt's writer through the safe save.
    bool saveThroughQt(const QString &path, const WzProgressSPtr &progress);
};

Q_DECLARE_METATYPE(WzImage)

// An image that records size and metadata but never holds pixels (header-only reads).
class WzImageMeta : public WzImage
{
    Q_OBJECT
public:
    WzImageMeta() = default;
    bool create(int width, int height, int depth, WzRgbaF fill) override;
    uchar *pixel(int x, int y, bool forWrite) override;
};
