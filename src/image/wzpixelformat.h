#pragma once

#include "image/wzimage.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// The exact value conventions of the three depths, shared by the plain and the tiled image.
// 8 and 16-bit values are read and written on a scale of 256 and 65536; gamma conversions
// use 255 and 65535 and the exponent 2.2.
namespace WzPixelFormat {

inline constexpr float kGammaEncode = 0.45454544f;

inline float roundHalfUp(float x)
{
    return std::floor(x + 0.5f);
}

template <typename T>
inline T capped(float x, float top)
{
    return T(std::min(x, top));
}

inline WzRgbaF readDirect(const uchar *p, uint depth)
{
    switch (depth) {
    case 1:
        return {p[0] / 256.0f, p[1] / 256.0f, p[2] / 256.0f, p[3] / 256.0f};
    case 2: {
        auto c = reinterpret_cast<const quint16 *>(p);
        return {c[0] / 65536.0f, c[1] / 65536.0f, c[2] / 65536.0f, c[3] / 65536.0f};
    }
    default: {
        auto c = reinterpret_cast<const float *>(p);
        return {c[0], c[1], c[2], c[3]};
    }
    }
}

inline WzRgbaF nonNegative(WzRgbaF v)
{
    return {std::max(v.r, 0.0f), std::max(v.g, 0.0f), std::max(v.b, 0.0f), std::max(v.a, 0.0f)};
}

inline void writeDirect(uchar *p, uint depth, WzRgbaF v)
{
    v = nonNegative(v);
    switch (depth) {
    case 1:
        for (int i = 0; i < 4; ++i)
            p[i] = capped<uchar>(roundHalfUp((&v.r)[i] * 256.0f), 255.0f);
        break;
    case 2: {
        auto c = reinterpret_cast<quint16 *>(p);
        for (int i = 0; i < 4; ++i)
            c[i] = capped<quint16>(roundHalfUp((&v.r)[i] * 65536.0f), 65535.0f);
        break;
    }
    default: {
        auto c = reinterpret_cast<float *>(p);
        c[0] = v.r, c[1] = v.g, c[2] = v.b, c[3] = v.a;
    }
    }
}

inline WzRgbaF readLinear(const uchar *p, uint depth, const float *table)
{
    switch (depth) {
    case 1:
        return {table[p[0]], table[p[1]], table[p[2]], p[3] / 256.0f};
    case 2: {
        auto c = reinterpret_cast<const quint16 *>(p);
        return {table[c[0]], table[c[1]], table[c[2]], c[3] / 65536.0f};
    }
    default:
        return readDirect(p, depth);
    }
}

inline void writeLinear(uchar *p, uint depth, WzRgbaF v)
{
    v = nonNegative(v);
    switch (depth) {
    case 1:
        for (int i = 0; i < 3; ++i)
            p[i] = capped<uchar>(roundHalfUp(std::pow((&v.r)[i], kGammaEncode) * 255.0f), 255.0f);
        p[3] = capped<uchar>(roundHalfUp(v.a * 256.0f), 255.0f);
        break;
    case 2: {
        auto c = reinterpret_cast<quint16 *>(p);
        for (int i = 0; i < 3; ++i)
            c[i] = capped<quint16>(roundHalfUp(std::pow((&v.r)[i], kGammaEncode) * 65535.0f), 65535.0f);
        c[3] = capped<quint16>(roundHalfUp(v.a * 65536.0f), 65535.0f);
        break;
    }
    default:
        writeDirect(p, depth, v);
    }
}

// A float component as 0..255 without gamma (pixelRgb).
inline int floatToByte(float v)
{
    const float x = std::floor(v * 256.0f);
    return x >= 255.0f ? 255 : (x > 0.0f ? int(x) : 0);
}

// A linear float component gamma encoded to 0..255 (toQImage, histogram).
inline int floatToDisplayByte(float v)
{
    const float x = std::pow(v, kGammaEncode) * 255.0f;
    if (x >= 255.0f)
        return 255;
    if (!(x > 0.0f)) // also catches the NaN of a negative component
        return 0;
    return int(roundHalfUp(x));
}

// The four components as bytes, in R, G, B, A order; float values through toByte.
template <typename FloatToByte>
inline void toBytes(const uchar *p, uint depth, int out[4], FloatToByte toByte)
{
    switch (depth) {
    case 1:
        for (int i = 0; i < 4; ++i)
            out[i] = p[i];
        break;
    case 2: {
        auto c = reinterpret_cast<const quint16 *>(p);
        for (int i = 0; i < 4; ++i)
            out[i] = c[i] >> 8;
        break;
    }
    default: {
        auto c = reinterpret_cast<const float *>(p);
        for (int i = 0; i < 4; ++i)
            out[i] = toByte(c[i]);
    }
    }
}

inline QRgb toRgb(const uchar *p, uint depth)
{
    int c[4];
    toBytes(p, depth, c, floatToByte);
    return qRgba(c[0], c[1], c[2], c[3]);
}

inline QRgb toDisplayRgb(const uchar *p, uint depth)
{
    int c[4];
    toBytes(p, depth, c, floatToDisplayByte);
    return qRgba(c[0], c[1], c[2], c[3]);
}

// One pixel of an ARGB32 picture stored at the given depth: bytes, bytes x 256, or bytes / 255.
inline void fromArgb(uchar *p, uint depth, QRgb rgb)
{
    const int c[4] = {qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(rgb)};
    for (int i = 0; i < 4; ++i) {
        switch (depth) {
        case 1:
            p[i] = uchar(c[i]);
            break;
        case 2:
            reinterpret_cast<quint16 *>(p)[i] = quint16(c[i] * 256);
            break;
        default:
            reinterpret_cast<float *>(p)[i] = float(c[i] / 255.0);
            break;
        }
    }
}

// The stored form of a fill colour: truncated, not rounded.
inline void fillPattern(uchar *p, uint depth, WzRgbaF v)
{
    for (int i = 0; i < 4; ++i) {
        const float c = (&v.r)[i];
        switch (depth) {
        case 1:
            p[i] = uchar(std::clamp(std::floor(c * 256.0f), 0.0f, 255.0f));
            break;
        case 2:
            reinterpret_cast<quint16 *>(p)[i] = quint16(std::clamp(std::floor(c * 65536.0f), 0.0f, 65535.0f));
            break;
        default:
            reinterpret_cast<float *>(p)[i] = c;
            break;
        }
    }
}

} // namespace WzPixelFormat
