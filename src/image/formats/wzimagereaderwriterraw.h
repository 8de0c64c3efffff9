#pragma once

#include "image/formats/wzimagereaderwriter.h"

#include <vector>

// Headerless pixel dumps: the size comes from the image options "width" and "height", the
// pixel layout from the file size. Multi-byte components in machine order, alpha inverted.
class WzImageReaderWriterRaw : public WzImageReaderWriter
{
public:
    explicit WzImageReaderWriterRaw(WzImage *image);
    ~WzImageReaderWriterRaw() override;

    QString formatName() const override;
    bool read(QIODevice *device, const WzProgressSPtr &progress) override;
    bool write(QIODevice *device, const WzProgressSPtr &progress) override;
    bool readRows(int firstRow) override;
    bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly) override;
    void close() override;

private:
    std::vector<uchar> m_row;
    qint64 m_fileRowBytes = 0;
    int m_components = 4;
    QIODevice *m_device = nullptr;
};
