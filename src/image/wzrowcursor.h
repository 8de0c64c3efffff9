#pragma once

#include "image/wzimage.h"

// Walks the pixels of one row of an image left to right, fetching the pixel pointer again only
// at tile boundaries (every 512 columns) or after a jump. The row must be locked.
class WzRowCursor
{
public:
    WzRowCursor(WzImage *image, int y, bool forWrite)
        : m_image(image)
        , m_y(y)
        , m_forWrite(forWrite)
        , m_bytes(4 * image->depth())
    {
    }

    uchar *at(int x)
    {
        if (!m_p || (x & 511) == 0 || x != m_x + 1)
            m_p = m_image->pixel(x, m_y, m_forWrite);
        else
            m_p += m_bytes;
        m_x = x;
        return m_p;
    }

private:
    WzImage *m_image;
    int m_y;
    bool m_forWrite;
    int m_bytes;
    int m_x = -2;
    uchar *m_p = nullptr;
};
