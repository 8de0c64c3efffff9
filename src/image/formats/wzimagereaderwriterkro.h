#pragma once

#include "image/formats/wzimagereaderwriter.h"

#include <vector>

// "Kolor Raw": a 20-byte big-endian header and uncompressed RGB or RGBA rows of 8-bit, 16-bit
// or float components, read in bands of 512 rows so the pyramid grows while the file is read.
class WzImageReaderWriterKro : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterKro(WzImage *image);
    ~WzImageReaderWriterKro() override;

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
    bool readRows(int firstRow) override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    void close() override;

    static constexpr int HeaderSize = 20;

private:
    std::vector<uchar> m_row;
    qint64 m_rowBytes = 0;
    int m_channels = 4;
    QIODevice *m_device = nullptr;
};
