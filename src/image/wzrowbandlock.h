#pragma once

#include "image/wzimage.h"

// Keeps the tile row (512-row band) of the current pixel row of an image locked while a
// row loop walks it, in any order, and unlocks what it still holds when it goes.
class WzRowBandLock
{
public:
    explicit WzRowBandLock(WzImage *image)
        : m_image(image)
    {
    }
    ~WzRowBandLock() { release(); }
    WzRowBandLock(const WzRowBandLock &) = delete;
    WzRowBandLock &operator=(const WzRowBandLock &) = delete;

    void moveTo(int y)
    {
        if ((y >> 9) == m_band)
            return;
        release();
        m_image->lockRow(y);
        m_band = y >> 9;
    }

    void release()
    {
        if (m_band < 0)
            return;
        m_image->unlockRow(m_band << 9);
        m_band = -1;
    }

private:
    WzImage *m_image;
    int m_band = -1;
};
