/*
 * Takes zeroed pixel memory against a job's budget and lends it to a QImage, which frees it with
 * its last copy.
 */
#include "image/formats/wzpicturebuffer.h"

#include "base/wzjobbudget.h"

#include <cstdlib>

WzPictureBuffer::WzPictureBuffer(WzJobBudget &budget, int width, int height, QImage::Format format)
    : m_budget(budget)
{
    if (width <= 0 || height <= 0 || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32))
        return;
    m_bytesPerLine = qsizetype(width) * 4;
    const qint64 bytes = qint64(m_bytesPerLine) * height;
    if (!budget.take(bytes))
        return;
    // Noted before allocating, so the destructor gives the bytes back even when calloc fails.
    m_taken = bytes;
    m_pixels = static_cast<uchar *>(std::calloc(std::size_t(bytes), 1));
    if (!m_pixels)
        return;
    m_image = QImage(m_pixels, width, height, m_bytesPerLine, format, std::free, m_pixels);
}

WzPictureBuffer::~WzPictureBuffer()
{
    // Without a valid QImage nobody else frees the pixels.
    if (m_pixels && m_image.isNull())
        std::free(m_pixels);
    m_budget.give(m_taken);
}
