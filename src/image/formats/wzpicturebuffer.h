#pragma once

#include <QImage>

class WzJobBudget;

// The pixels a reader decodes into, held from the job's budget while the reader runs (and given
// back when it ends, the picture then being the caller's). Every pixel starts as 0.
class WzPictureBuffer
{
public:
    WzPictureBuffer(WzJobBudget &budget, int width, int height, QImage::Format format);
    ~WzPictureBuffer();
    WzPictureBuffer(const WzPictureBuffer &) = delete;
    WzPictureBuffer &operator=(const WzPictureBuffer &) = delete;

    // Null when the budget or the machine does not hold it.
    const QImage &image() const { return m_image; }
    QRgb *row(int y) { return reinterpret_cast<QRgb *>(m_pixels + qsizetype(y) * m_bytesPerLine); }
    uchar *bits() { return m_pixels; }
    qsizetype bytesPerLine() const { return m_bytesPerLine; }

private:
    WzJobBudget &m_budget;
    qint64 m_taken = 0;
    qsizetype m_bytesPerLine = 0;
    uchar *m_pixels = nullptr;
    QImage m_image;
};
