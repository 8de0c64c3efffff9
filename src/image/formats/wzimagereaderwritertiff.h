#pragma once

#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzresourcestack.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSize>

#include <atomic>

struct tiff;

// TIFF and BigTIFF through libtiff, with libtiff's I/O on the reader's device. RGB files of
// 8, 16 or 32-bit float samples are decoded by the reader itself, strip by strip on several
// threads, or tile by tile on demand; every other layout goes through libtiff's own decoding.
// Tiled images are written tiled with one directory per pyramid level, which later reads use
// instead of computing the pyramid.
class WzImageReaderWriterTiff : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterTiff(WzImage *image);
    ~WzImageReaderWriterTiff() override;

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
    bool readTile(WzImageTile *tile) override;
    bool readRows(int firstRow) override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    void close() override;
    bool isLazy() const override { return m_lazy; }

    // Images whose RGBA data passes 2113929216 bytes are written as BigTIFF.
    static bool needsBigTiff(qint64 width, qint64 height, int depth);
    // Why libtiff failed on this object's file: the system's reason for a failed write, else
    // the last message libtiff gave since this object last opened a file.
    QString lastTiffError() const;
    // Keeps a message of libtiff, or with systemReason the system's reason a write failed
    // (which the messages libtiff adds after it do not replace).
    void recordTiffError(const QString &text, bool systemReason);

    // What libtiff's file procedures work on.
    struct TiffClientData
    {
        QIODevice *device = nullptr;
        WzImageReaderWriterTiff *owner = nullptr;
        // The budget of the decode under way, looked at before every read; none for the tiles a
        // tiled image asks for later.
        WzJobBudget *budget = nullptr;
        void fail(const QString &reason) { owner->recordTiffError(reason, true); }
    };

private:
    bool failRead(const WzProgressSPtr &progress, const QString &text);
    void readMetadata(QIODevice *device);
    void surveyDirectories();
    bool switchDirectory(int directory);
    bool ownDecoding() const;

    bool readStripsInParallel(const WzProgressSPtr &progress);
    bool readRowBands(const WzProgressSPtr &progress);
    bool readTilesEagerly(const WzProgressSPtr &progress);
    bool readThroughRgba(const WzProgressSPtr &progress);
    bool readTiled(const WzProgressSPtr &progress);

    bool readRawBytes(qint64 offset, qint64 size, QByteArray &out);
    qint64 decodeOwn(const QByteArray &raw, uchar *out, qint64 outSize) const;
    void finishOwnSamples(uchar *data, int rows, int pixelsPerRow) const;
    void toImageLayout(uchar *data, qint64 pixels) const;
    bool readTileSquare(WzImageTile *tile, int level, int originX, int originY);
    bool readLibTiffTile(int x, int y, QByteArray &buffer);

    // libtiff on the device, its messages kept for this object only.
    tiff *openHandle(const char *name, const char *mode, QIODevice *device);

    // writing
    tiff *openForWriting(QIODevice *device, const QRect &rect, bool bigTiff);
    void setImageTags(tiff *handle, int width, int height);
    void convertForWrite(uchar *row, int count, uchar *out) const;
    bool writeStrips(QIODevice *device, const WzProgressSPtr &progress);
    bool writeTiles(QIODevice *device, const WzProgressSPtr &progress);
    bool writeTilesDeflated(tiff *handle, WzTiledImage *image, int level, const WzProgressSPtr &progress,
                            int progressOffset, std::atomic<bool> &canceled);
    bool writeTilesInOrder(tiff *handle, WzTiledImage *image, int level, const WzProgressSPtr &progress,
                           std::atomic<bool> &canceled);

    tiff *m_handle = nullptr;
    QIODevice *m_device = nullptr;
    QString m_fileName;
    qint64 m_fileSize = 0;
    quint16 m_samplesPerPixel = 0;
    quint32 m_tileWidth = 0;
    quint32 m_tileHeight = 0;
    quint16 m_bitsPerSample = 8;
    quint16 m_sampleFormat = 1;
    quint16 m_photometric = 0;
    quint16 m_planarConfig = 1;
    int m_depth = 1;
    bool m_associatedAlpha = false;
    bool m_writeAlpha = true;
    WzResourceStack<QByteArray> m_bufferPool;
    WzResourceStack<QFile> m_filePool;
    bool m_stripImage = false;
    bool m_tiledImage = false;
    bool m_lazy = false;
    bool m_filePyramid = false;
    bool m_fallback = false;
    bool m_byteSwapped = false;
    QList<QSize> m_levelSizes;
    QString m_compression;
    QMutex m_handleMutex;
    TiffClientData m_client;
    mutable QMutex m_tiffErrorMutex;
    QString m_tiffError;
    QString m_systemError;
    quint32 m_compressionTag = 1;
    quint32 m_predictor = 1;
    int m_currentDirectory = -1;
};
