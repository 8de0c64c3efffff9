#pragma once

#include "image/formats/wzimagereaderwriter.h"
#include "image/formats/wzresourcestack.h"

#include <QList>
#include <QMutex>

#include <atomic>

// PackBits decoding as PSD and TIFF use it. Returns the bytes written, never more than
// destinationSize.
int unpackBits(const uchar *source, int sourceLength, uchar *destination, int destinationSize);

// Photoshop documents in both layouts, PSD (version 1) and PSB (version 2). Reads the merged
// composite of RGB and greyscale documents, raw or RLE, at 8, 16 or 32 bits per channel, in
// parallel chunks of rows; writes a flat RGB document without layers.
class WzImageReaderWriterPsb : public WzImageReaderWriter
{
public:
    WzImageReaderWriterPsb(WzImage *image, int version);
    ~WzImageReaderWriterPsb() override;

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
    bool readRows(int firstRow) override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    void close() override;
    bool isLazy() const override { return m_lazy; }

    // Decodes rows start .. start + count - 1 into the image; safe on several threads at once.
    bool readChunk(int start, int count);

private:
    enum ColourMode { Greyscale = 1, Rgb = 3 };

    bool fail(const WzProgressSPtr &progress, const QString &text);
    bool readPlaneRows(int plane, int start, int count, QByteArray &compressed, QByteArray &decoded);
    void storeComponent(int component, int start, int count, const uchar *samples);
    void fillComponent(int component, int start, int count);
    void unmatte(int start, int count, const uchar *alphaSamples);
    int bytesPerComponent() const;

    WzResourceStack<QByteArray> m_compressedPool;
    WzResourceStack<QByteArray> m_decodedPool;
    bool m_lazy = false;
    int m_version;
    int m_depthBits = 8;
    int m_colourMode = Rgb;
    int m_compression = 0;
    int m_channelCount = 3;
    QList<int> m_rleCounts;
    QList<qint64> m_rleOffsets;
    qint64 m_dataOffset = 0;
    QMutex m_deviceMutex;
    QIODevice *m_device = nullptr;
    qint64 m_fileSize = 0;
};
