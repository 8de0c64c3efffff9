#pragma once

#include "image/wzimage.h"

#include <QImage>

#include <memory>

// The feathering of a mask's colour fill: the exact Euclidean distance of every pixel to the
// nearest mask pixel (a non-zero grey of the Format_Grayscale8 mask picture), in linear time.
class WzMaskDistanceMap : public QImage
{
public:
    WzMaskDistanceMap() = default;

    void setMask(const QImage &mask);
    void compute();
    // Fills the mask with colour and fades it out over radius pixels around it.
    void applyColor(const WzImageSPtr &destination, float radius, WzRgbaF colour);

    // Distance of a pixel to the nearest mask pixel; valid after compute.
    float distance(int x, int y) const { return m_distances[size_t(y) * m_width + x]; }

private:
    std::unique_ptr<int[]> m_columnDistances;
    std::unique_ptr<float[]> m_distances;
    int m_width = 0;
    int m_height = 0;
};
